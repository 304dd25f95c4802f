// The OpenCL inventory: "OpenCL.dll" loaded by name, platforms and devices
// read through ClApi, and the queries over the records.
#include "opencl/ClInventory.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/TextField.h"
#include "opengl/ExtensionText.h"

namespace Pelicornm {

namespace {

std::vector<ClPlatformInfo> g_platforms;

// Texts go through a buffer of at least 1024 bytes.
constexpr size_t kTextBuffer = 1024;
// Work-item dimensions asked for in one go; a device claiming more is read
// through the size query like any large value.
constexpr size_t kMaxDimensionsAtOnce = 64;

// One parameter query: (value size, value buffer, size answered). Reads
// into a zero-filled buffer of `first` bytes (asking for `first - slack`);
// when the runtime refuses because its value is larger, asks the value's size
// and reads it whole into a buffer of that size (plus slack), so a large value
// is cut afterwards and never written past a field. (Wine's OpenCL answers
// some values, CL_DEVICE_EXECUTION_CAPABILITIES among them, only to a query
// of their exact size.) A size above kClValueMax is refused.
template <typename Query>
bool readBytes(Query&& query, std::vector<unsigned char>* out, size_t first, size_t slack) {
    out->assign(first, 0);
    if (query(first - slack, out->data(), nullptr) == CL_SUCCESS) return true;
    size_t size = 0;
    if (query(0, nullptr, &size) != CL_SUCCESS || size <= first - slack || size > kClValueMax) return false;
    out->assign(size + slack, 0);
    return query(size, out->data(), nullptr) == CL_SUCCESS;
}

// A text parameter through a 1024-byte buffer (at most 1023 bytes asked
// for): the field gets its first 127 characters, only when the query
// answered.
template <typename Query>
bool readText(Query&& query, char* field, size_t fieldSize) {
    std::vector<unsigned char> buffer;
    if (!readBytes(query, &buffer, kTextBuffer, 1)) return false;
    copyText(field, fieldSize, reinterpret_cast<const char*>(buffer.data()));
    return true;
}

// Extensions: their size, then the text into a zero-filled buffer one byte
// longer, split at blanks.
template <typename Query>
void readExtensions(Query&& query, std::vector<std::string>* out) {
    size_t size = 0;
    if (query(0, nullptr, &size) != CL_SUCCESS || size == 0 || size > kClValueMax) return;
    std::vector<char> buffer(size + 1, '\0');
    if (query(size, buffer.data(), nullptr) != CL_SUCCESS) return;
    buffer[size] = '\0';
    splitExtensionString(buffer.data(), out);
}

// A numeric parameter read with its own OpenCL type T; the field keeps its
// value when the query fails. A larger answer is cut to T.
template <typename T, typename Query>
bool readValue(Query&& query, T* out) {
    std::vector<unsigned char> buffer;
    if (!readBytes(query, &buffer, sizeof(T), 0)) return false;
    T v{};
    std::memcpy(&v, buffer.data(), sizeof(T));
    *out = v;
    return true;
}

class DeviceReader {
public:
    explicit DeviceReader(cl_device_id device) : device_(device) {}

    auto query(cl_device_info param) const {
        const cl_device_id device = device_;
        return [device, param](size_t size, void* value, size_t* sizeRet) {
            return ClApi::clGetDeviceInfo(device, param, size, value, sizeRet);
        };
    }
    bool text(cl_device_info param, char* field, size_t size) const { return readText(query(param), field, size); }
    template <typename T>
    bool value(cl_device_info param, T* out) const {
        return readValue(query(param), out);
    }
    bool boolean(cl_device_info param, bool* out) const {
        cl_bool v = 0;
        if (!value(param, &v)) return false;
        *out = v != 0;
        return true;
    }
    // One size per dimension of the device: read them all (a buffer for
    // `dimensions` of them, or as large as the runtime asks), keep the first
    // `count`.
    void sizes(cl_device_info param, size_t dimensions, size_t* out, size_t count) const {
        std::vector<unsigned char> buffer;
        const size_t atOnce = std::min(dimensions, kMaxDimensionsAtOnce);
        if (!readBytes(query(param), &buffer, std::max(atOnce, count) * sizeof(size_t), 0)) return;
        std::memcpy(out, buffer.data(), count * sizeof(size_t));
    }

private:
    cl_device_id device_;
};

void fillDevice(cl_device_id handle, ClDeviceInfo& d) {
    const DeviceReader r(handle);
    r.text(CL_DEVICE_NAME, d.name, sizeof(d.name));
    r.text(CL_DEVICE_VENDOR, d.vendor, sizeof(d.vendor));
    r.text(CL_DEVICE_VERSION, d.version, sizeof(d.version));
    r.text(CL_DRIVER_VERSION, d.driverVersion, sizeof(d.driverVersion));
    r.text(CL_DEVICE_PROFILE, d.profile, sizeof(d.profile));

    r.value<cl_device_type>(CL_DEVICE_TYPE, &d.type);
    r.value<cl_uint>(CL_DEVICE_VENDOR_ID, &d.vendorId);
    r.value<cl_uint>(CL_DEVICE_MAX_COMPUTE_UNITS, &d.maxComputeUnits);
    r.value<cl_uint>(CL_DEVICE_MAX_CLOCK_FREQUENCY, &d.maxClockMHz);
    r.value<cl_uint>(CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, &d.maxWorkItemDimensions);
    r.sizes(CL_DEVICE_MAX_WORK_ITEM_SIZES, d.maxWorkItemDimensions, d.maxWorkItemSizes, 3);
    r.value<size_t>(CL_DEVICE_MAX_WORK_GROUP_SIZE, &d.maxWorkGroupSize);
    r.value<cl_uint>(CL_DEVICE_ADDRESS_BITS, &d.addressBits);
    r.value<cl_ulong>(CL_DEVICE_MAX_MEM_ALLOC_SIZE, &d.maxMemAllocSize);
    r.value<cl_ulong>(CL_DEVICE_GLOBAL_MEM_SIZE, &d.globalMemSize);
    r.value<size_t>(CL_DEVICE_MAX_PARAMETER_SIZE, &d.maxParameterSize);
    r.value<cl_uint>(CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE, &d.globalMemCachelineSize);
    r.value<cl_ulong>(CL_DEVICE_GLOBAL_MEM_CACHE_SIZE, &d.globalMemCacheSize);
    r.boolean(CL_DEVICE_ERROR_CORRECTION_SUPPORT, &d.errorCorrectionSupport);
    {
        cl_device_local_mem_type memType = 0;
        if (r.value(CL_DEVICE_LOCAL_MEM_TYPE, &memType))
            copyText(d.localMemTypeText, memType == CL_LOCAL ? "Local (scratchpad)" : "Global");
    }
    r.value<cl_ulong>(CL_DEVICE_LOCAL_MEM_SIZE, &d.localMemSize);
    r.value<cl_ulong>(CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, &d.maxConstantBufferSize);
    r.value<cl_command_queue_properties>(CL_DEVICE_QUEUE_PROPERTIES, &d.queueProperties);
    {
        cl_device_exec_capabilities caps = 0;
        if (r.value(CL_DEVICE_EXECUTION_CAPABILITIES, &caps))
            d.nativeKernelSupported = (caps & CL_EXEC_NATIVE_KERNEL) != 0 ? 1 : 0;
    }
    r.boolean(CL_DEVICE_IMAGE_SUPPORT, &d.imageSupport);
    r.value<cl_uint>(CL_DEVICE_MAX_READ_IMAGE_ARGS, &d.maxReadImageArgs);
    r.value<cl_uint>(CL_DEVICE_MAX_WRITE_IMAGE_ARGS, &d.maxWriteImageArgs);
    r.value<size_t>(CL_DEVICE_IMAGE2D_MAX_WIDTH, &d.image2dMaxWidth);
    r.value<size_t>(CL_DEVICE_IMAGE2D_MAX_HEIGHT, &d.image2dMaxHeight);
    r.value<size_t>(CL_DEVICE_IMAGE3D_MAX_WIDTH, &d.image3dMaxWidth);
    r.value<size_t>(CL_DEVICE_IMAGE3D_MAX_HEIGHT, &d.image3dMaxHeight);
    r.value<size_t>(CL_DEVICE_IMAGE3D_MAX_DEPTH, &d.image3dMaxDepth);
    r.value<cl_uint>(CL_DEVICE_MAX_SAMPLERS, &d.maxSamplers);
    readExtensions(r.query(CL_DEVICE_EXTENSIONS), &d.extensions);
    if (extensionListed(d.extensions, "cl_nv_device_attribute_query")) {
        r.value<cl_uint>(CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV, &d.nvComputeCapabilityMajor);
        r.value<cl_uint>(CL_DEVICE_COMPUTE_CAPABILITY_MINOR_NV, &d.nvComputeCapabilityMinor);
        r.value<cl_uint>(CL_DEVICE_REGISTERS_PER_BLOCK_NV, &d.nvRegistersPerBlock);
        r.value<cl_uint>(CL_DEVICE_WARP_SIZE_NV, &d.nvWarpSize);
        r.value<cl_uint>(CL_DEVICE_GPU_OVERLAP_NV, &d.nvGpuOverlap);
        r.value<cl_uint>(CL_DEVICE_KERNEL_EXEC_TIMEOUT_NV, &d.nvKernelExecTimeout);
        r.value<cl_uint>(CL_DEVICE_INTEGRATED_MEMORY_NV, &d.nvIntegratedMemory);
    }
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR, &d.preferredVectorWidthChar);
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT, &d.preferredVectorWidthShort);
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT, &d.preferredVectorWidthInt);
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG, &d.preferredVectorWidthLong);
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT, &d.preferredVectorWidthFloat);
    r.value<cl_uint>(CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE, &d.preferredVectorWidthDouble);
}

void fillPlatform(cl_platform_id handle, ClPlatformInfo& p) {
    if (clApiHas(ClEntry::GetPlatformInfo)) {
        auto query = [handle](cl_platform_info param) {
            return [handle, param](size_t size, void* value, size_t* sizeRet) {
                return ClApi::clGetPlatformInfo(handle, param, size, value, sizeRet);
            };
        };
        if (readText(query(CL_PLATFORM_VENDOR), p.vendor, sizeof(p.vendor))) p.id = handle;
        readText(query(CL_PLATFORM_NAME), p.name, sizeof(p.name));
        readText(query(CL_PLATFORM_VERSION), p.version, sizeof(p.version));
        readText(query(CL_PLATFORM_PROFILE), p.profile, sizeof(p.profile));
        readExtensions(query(CL_PLATFORM_EXTENSIONS), &p.extensions);
    }
    if (!clApiHas(ClEntry::GetDeviceIDs)) return;
    cl_uint count = 0;
    if (ClApi::clGetDeviceIDs(handle, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count == 0) return;
    count = std::min<cl_uint>(count, kClMaxDevices);
    p.deviceCount = count;
    p.devices.resize(count);
    std::vector<cl_device_id> handles(count, nullptr);
    if (ClApi::clGetDeviceIDs(handle, CL_DEVICE_TYPE_ALL, count, handles.data(), nullptr) != CL_SUCCESS) return;
    if (!clApiHas(ClEntry::GetDeviceInfo)) return;
    for (cl_uint i = 0; i < count; ++i) fillDevice(handles[i], p.devices[i]);
}

const ClPlatformInfo* namedPlatform(int p) {
    if (p < 0 || p >= clPlatformCount()) return nullptr;
    const ClPlatformInfo& platform = g_platforms[static_cast<size_t>(p)];
    return platform.name[0] != '\0' ? &platform : nullptr;
}

int countOfType(int p, uint64_t type) {
    const ClPlatformInfo* platform = namedPlatform(p);
    if (!platform) return 0;
    return static_cast<int>(std::count_if(platform->devices.begin(), platform->devices.end(),
                                          [type](const ClDeviceInfo& d) { return d.type == type; }));
}

const ClDeviceInfo* firstOfType(int p, uint64_t type) {
    const ClPlatformInfo* platform = namedPlatform(p);
    if (!platform) return nullptr;
    for (const ClDeviceInfo& d : platform->devices)
        if (d.type == type) return &d;
    return nullptr;
}

// Unloads the library ClApi is bound to, if any, and forgets its addresses.
void unloadModule() {
    HMODULE module = static_cast<HMODULE>(clApiModule());
    setClApiModule(nullptr);
    if (module) FreeLibrary(module);
}

}  // namespace

int fillClInventoryFromApi() {
    g_platforms.clear();
    cl_uint count = 0;
    if (ClApi::clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0) return 0;
    count = std::min<cl_uint>(count, kClMaxPlatforms);
    std::vector<cl_platform_id> handles(count, nullptr);
    std::vector<ClPlatformInfo> platforms(count);
    if (ClApi::clGetPlatformIDs(count, handles.data(), nullptr) == CL_SUCCESS)
        for (cl_uint i = 0; i < count; ++i) fillPlatform(handles[i], platforms[i]);
    g_platforms = std::move(platforms);
    return clPlatformCount();
}

int probeClInventory(bool keepLoaded) {
    releaseClInventory();
    HMODULE module = LoadLibraryA("OpenCL.dll");
    if (!module) return 0;
    setClApiModule(module);  // ClApi binds from this module
    if (!clApiHas(ClEntry::GetPlatformIDs) || fillClInventoryFromApi() == 0) {
        g_platforms.clear();
        unloadModule();
        return 0;
    }
    if (!keepLoaded) unloadModule();
    return clPlatformCount();
}

void releaseClInventory() {
    g_platforms.clear();
    g_platforms.shrink_to_fit();
    unloadModule();
}

void setClInventory(std::vector<ClPlatformInfo> platforms) { g_platforms = std::move(platforms); }

const ClPlatformInfo* clPlatforms() { return g_platforms.empty() ? nullptr : g_platforms.data(); }
int clPlatformCount() { return static_cast<int>(g_platforms.size()); }
void* openClModule() { return clApiModule(); }

cl_platform_id clPlatformHandle(int p) {
    const ClPlatformInfo* platform = namedPlatform(p);
    return platform ? platform->id : nullptr;
}

bool clHasGpuDevice(int p) { return clCountGpuDevices(p) > 0; }
bool clHasCpuDevice(int p) { return clCountCpuDevices(p) > 0; }
int clCountGpuDevices(int p) { return countOfType(p, CL_DEVICE_TYPE_GPU); }
int clCountCpuDevices(int p) { return countOfType(p, CL_DEVICE_TYPE_CPU); }
const ClDeviceInfo* clFirstGpuDevice(int p) { return firstOfType(p, CL_DEVICE_TYPE_GPU); }
const ClDeviceInfo* clFirstCpuDevice(int p) { return firstOfType(p, CL_DEVICE_TYPE_CPU); }

bool clDeviceHasExtension(int p, int d, const char* name) {
    const ClPlatformInfo* platform = namedPlatform(p);
    if (!platform || d < 0 || d >= static_cast<int>(platform->devices.size())) return false;
    return clDeviceInfoHasExtension(&platform->devices[static_cast<size_t>(d)], name);
}

bool clDeviceInfoHasExtension(const ClDeviceInfo* device, const char* name) {
    return device && extensionListed(device->extensions, name);
}

std::string clProgramBuildLog(cl_program program, cl_device_id device) {
    size_t size = 0;
    if (ClApi::clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) != CL_SUCCESS ||
        size == 0 || size > kClValueMax)
        return std::string();
    std::vector<char> text(size + 1, '\0');
    if (ClApi::clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, text.data(), nullptr) != CL_SUCCESS)
        return std::string();
    return std::string(text.data());
}

bool clFirstPlatformHasDevices() { return clPlatformCount() > 0 && g_platforms[0].deviceCount > 0; }

}  // namespace Pelicornm

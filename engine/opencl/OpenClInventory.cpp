// The OpenCL inventory: platform and device records filled through an
// OpenClRuntime, and the queries over them.
#include "opencl/OpenClInventory.h"

#include <cstring>

#include "core/TextField.h"
#include "opencl/ClTypes.h"
#include "opengl/ExtensionText.h"

namespace Pelicornm {

namespace {

using namespace cl;

// One byte less than this is offered to the runtime, so the buffer's last byte stays zero even
// when the runtime fills all it is given without a terminator.
constexpr size_t kTextBuffer = 1024;
// Per the runtime rule noted in fillDevice, a device with more dimensions than this would refuse
// the buffer, and its maxWorkItemSizes would stay zero.
constexpr size_t kMaxWorkItemDimensionsRead = 64;

// Texts are read through a 1024-byte buffer (at most 1023 bytes asked for);
// the field gets the first 127 characters, and only when the query answered.
template <typename Query>
bool readText(Query&& query, char* field, size_t fieldSize) {
    char buffer[kTextBuffer] = {};
    // The length is not needed, so the size pointer is null. On failure the field is left
    // untouched and keeps its zero default.
    if (query(kTextBuffer - 1, buffer, nullptr) != CL_SUCCESS) return false;
    copyText(field, fieldSize, buffer);
    return true;
}

// Extensions: the size first, then the text into a zero-filled buffer one
// byte longer, split at blanks.
template <typename Query>
void readExtensions(Query&& query, std::vector<std::string>* out) {
    size_t size = 0;
    // A reported size of 0 means there is nothing to read, and out is left as it was.
    if (query(0, nullptr, &size) != CL_SUCCESS || size == 0) return;
    // The extra byte is the terminator. The runtime writes at most size bytes, so the split always
    // stops inside the buffer even if the text lacks its own zero.
    std::vector<char> buffer(size + 1, '\0');
    if (query(size, buffer.data(), nullptr) != CL_SUCCESS) return;
    buffer[size] = '\0';
    splitExtensionString(buffer.data(), out);
}

// Binds a runtime and a device handle, so each query needs only the parameter name. The call
// operator takes the (size, value, sizeRet) arguments that readText and readExtensions pass, with
// the parameter appended.
class DeviceReader {
public:
    DeviceReader(OpenClRuntime& rt, void* device) : rt_(rt), device_(device) {}

    // Returns the runtime's status unchanged; callers compare it with CL_SUCCESS.
    int operator()(size_t size, void* value, size_t* sizeRet, unsigned param) const {
        return rt_.getDeviceInfo(device_, param, size, value, sizeRet);
    }
    bool text(unsigned param, char* field, size_t fieldSize) const {
        return readText([&](size_t s, void* v, size_t* r) { return (*this)(s, v, r, param); }, field, fieldSize);
    }
    // Reads a value of the parameter's own type; the field keeps its value
    // when the query fails.
    template <typename T>
    bool value(unsigned param, T* out) const {
        // Exactly sizeof(T) bytes are offered, so T must have the width the runtime uses for the
        // parameter. The local copy means a failing call never writes into the field.
        T v{};
        if ((*this)(sizeof(T), &v, nullptr, param) != CL_SUCCESS) return false;
        *out = v;
        return true;
    }
    bool boolean(unsigned param, bool* out) const {
        // The runtime answers a boolean as a four-byte cl_bool. A one-byte bool would offer the
        // wrong size, so the answer is read into v and then converted.
        cl_bool v = 0;
        if (!value(param, &v)) return false;
        *out = v != 0;
        return true;
    }
    void extensions(std::vector<std::string>* out) const {
        readExtensions([&](size_t s, void* v, size_t* r) { return (*this)(s, v, r, CL_DEVICE_EXTENSIONS); }, out);
    }

private:
    OpenClRuntime& rt_;
    void* device_;
};

// Each property is queried on its own, so one failed query leaves only its field at the default.
// Extensions must be read before the vendor block, because that block is gated on them.
void fillDevice(OpenClRuntime& rt, void* handle, OpenClDeviceInfo& d) {
    const DeviceReader r(rt, handle);
    r.text(CL_DEVICE_NAME, d.name, sizeof(d.name));
    r.text(CL_DEVICE_VENDOR, d.vendor, sizeof(d.vendor));
    r.text(CL_DEVICE_VERSION, d.version, sizeof(d.version));
    r.text(CL_DRIVER_VERSION, d.driverVersion, sizeof(d.driverVersion));
    r.text(CL_DEVICE_PROFILE, d.profile, sizeof(d.profile));

    cl_device_type type = 0;
    // The answer goes through a cl_device_type local, which is 64 bits wide like the field.
    if (r.value(CL_DEVICE_TYPE, &type)) d.type = type;
    r.value(CL_DEVICE_VENDOR_ID, &d.vendorId);
    r.value(CL_DEVICE_MAX_COMPUTE_UNITS, &d.maxComputeUnits);
    r.value(CL_DEVICE_MAX_CLOCK_FREQUENCY, &d.maxClockMHz);
    r.value(CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, &d.maxWorkItemDimensions);
    {
        // The runtime answers one size per dimension and refuses a buffer
        // smaller than that: read them all, keep the first three.
        size_t sizes[kMaxWorkItemDimensionsRead] = {};
        // For example, a device with 3 dimensions writes 3 sizes and sizes[3..63] stay zero. A
        // device with fewer than three dimensions copies zeros into the remaining entries.
        if (r(sizeof(sizes), sizes, nullptr, CL_DEVICE_MAX_WORK_ITEM_SIZES) == CL_SUCCESS)
            for (int i = 0; i < 3; ++i) d.maxWorkItemSizes[i] = sizes[i];
    }
    r.value(CL_DEVICE_MAX_WORK_GROUP_SIZE, &d.maxWorkGroupSize);
    r.value(CL_DEVICE_ADDRESS_BITS, &d.addressBits);
    r.value(CL_DEVICE_MAX_MEM_ALLOC_SIZE, &d.maxMemAllocSize);
    r.value(CL_DEVICE_GLOBAL_MEM_SIZE, &d.globalMemSize);
    r.value(CL_DEVICE_MAX_PARAMETER_SIZE, &d.maxParameterSize);
    r.value(CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE, &d.globalMemCachelineSize);
    r.value(CL_DEVICE_GLOBAL_MEM_CACHE_SIZE, &d.globalMemCacheSize);
    r.boolean(CL_DEVICE_ERROR_CORRECTION_SUPPORT, &d.errorCorrectionSupport);
    {
        cl_device_local_mem_type memType = 0;
        // Only CL_LOCAL gives "Local (scratchpad)"; any other value gives "Global". If the query
        // fails, the text stays empty.
        if (r.value(CL_DEVICE_LOCAL_MEM_TYPE, &memType))
            copyText(d.localMemTypeText, memType == CL_LOCAL ? "Local (scratchpad)" : "Global");
    }
    r.value(CL_DEVICE_LOCAL_MEM_SIZE, &d.localMemSize);
    r.value(CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, &d.maxConstantBufferSize);
    {
        cl_command_queue_properties props = 0;
        if (r.value(CL_DEVICE_QUEUE_PROPERTIES, &props)) d.queueProperties = props;
    }
    {
        cl_device_exec_capabilities caps = 0;
        // For example, caps 3 (kernel and native) has bit 2 set and gives 1, while caps 1 gives 0.
        // If the query fails, the field stays 0.
        if (r.value(CL_DEVICE_EXECUTION_CAPABILITIES, &caps))
            d.nativeKernelSupported = (caps & CL_EXEC_NATIVE_KERNEL) != 0 ? 1 : 0;
    }
    r.boolean(CL_DEVICE_IMAGE_SUPPORT, &d.imageSupport);
    r.value(CL_DEVICE_MAX_READ_IMAGE_ARGS, &d.maxReadImageArgs);
    r.value(CL_DEVICE_MAX_WRITE_IMAGE_ARGS, &d.maxWriteImageArgs);
    r.value(CL_DEVICE_IMAGE2D_MAX_WIDTH, &d.image2dMaxWidth);
    r.value(CL_DEVICE_IMAGE2D_MAX_HEIGHT, &d.image2dMaxHeight);
    r.value(CL_DEVICE_IMAGE3D_MAX_WIDTH, &d.image3dMaxWidth);
    r.value(CL_DEVICE_IMAGE3D_MAX_HEIGHT, &d.image3dMaxHeight);
    r.value(CL_DEVICE_IMAGE3D_MAX_DEPTH, &d.image3dMaxDepth);
    r.value(CL_DEVICE_MAX_SAMPLERS, &d.maxSamplers);
    // This must precede the check below, which looks up the name in d.extensions.
    r.extensions(&d.extensions);
    if (extensionListed(d.extensions, "cl_nv_device_attribute_query")) {
        r.value(CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR, &d.nvComputeCapabilityMajor);
        r.value(CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR, &d.nvComputeCapabilityMinor);
        r.value(CL_NV_DEVICE_REGISTERS_PER_BLOCK, &d.nvRegistersPerBlock);
        r.value(CL_NV_DEVICE_WARP_SIZE, &d.nvWarpSize);
        r.value(CL_NV_DEVICE_GPU_OVERLAP, &d.nvGpuOverlap);
        r.value(CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT, &d.nvKernelExecTimeout);
        r.value(CL_NV_DEVICE_INTEGRATED_MEMORY, &d.nvIntegratedMemory);
    }
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR, &d.preferredVectorWidthChar);
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT, &d.preferredVectorWidthShort);
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT, &d.preferredVectorWidthInt);
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG, &d.preferredVectorWidthLong);
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT, &d.preferredVectorWidthFloat);
    r.value(CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE, &d.preferredVectorWidthDouble);
}

// Each of the three runtime entry points is checked before use. If one is absent, the matching
// part of the record keeps its defaults: texts empty, id null, no devices.
void fillPlatform(OpenClRuntime& rt, void* handle, OpenClPlatformInfo& p) {
    if (rt.hasPlatformInfo()) {
        auto query = [&](unsigned param) {
            return [&rt, handle, param](size_t s, void* v, size_t* r) {
                return rt.getPlatformInfo(handle, param, s, v, r);
            };
        };
        // The handle is stored only when the vendor query succeeds, so a platform whose info
        // queries fail keeps a null id, and clPlatformHandle returns null for it.
        if (readText(query(CL_PLATFORM_VENDOR), p.vendor, sizeof(p.vendor))) p.id = handle;
        readText(query(CL_PLATFORM_NAME), p.name, sizeof(p.name));
        readText(query(CL_PLATFORM_VERSION), p.version, sizeof(p.version));
        readText(query(CL_PLATFORM_PROFILE), p.profile, sizeof(p.profile));
        readExtensions(query(CL_PLATFORM_EXTENSIONS), &p.extensions);
    }
    if (!rt.hasDeviceIds()) return;
    unsigned count = 0;
    // This is the count-first call. A failure or a count of 0 leaves deviceCount at 0 and devices
    // empty.
    if (rt.getDeviceIds(handle, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count == 0) return;
    // The count and the records are set before the handles are fetched. For example, if count is 2
    // and the next call fails, deviceCount stays 2 with two all-zero records of type 0, which no
    // GPU or CPU query matches.
    p.deviceCount = count;
    p.devices.resize(count);
    std::vector<void*> handles(count, nullptr);
    if (rt.getDeviceIds(handle, CL_DEVICE_TYPE_ALL, count, handles.data(), nullptr) != CL_SUCCESS) return;
    if (!rt.hasDeviceInfo()) return;
    for (unsigned i = 0; i < count; ++i) fillDevice(rt, handles[i], p.devices[i]);
}

// Only a platform whose name query gave text counts as present. An empty name makes every lookup
// below treat the platform as absent.
const OpenClPlatformInfo* namedPlatform(const OpenClInventory& inv, int p) {
    if (p < 0 || p >= static_cast<int>(inv.platforms.size())) return nullptr;
    const OpenClPlatformInfo& platform = inv.platforms[static_cast<size_t>(p)];
    return platform.name[0] != '\0' ? &platform : nullptr;
}

}  // namespace

// On destruction, the inventory is handed to releaseOpenClInventory.
OpenClInventory::~OpenClInventory() { releaseOpenClInventory(*this); }

bool fillOpenClInventory(OpenClRuntime& rt, OpenClInventory& inv) {
    // The records are cleared first, so a failed fill returns false with no platforms left from an
    // earlier fill.
    inv.platforms.clear();
    unsigned count = 0;
    if (rt.getPlatformIds(0, nullptr, &count) != CL_SUCCESS || count == 0) return false;
    std::vector<void*> handles(count, nullptr);
    // If this call fails, platforms is still empty, because the resize comes after it.
    if (rt.getPlatformIds(count, handles.data(), nullptr) != CL_SUCCESS) return false;
    inv.platforms.resize(count);
    for (unsigned i = 0; i < count; ++i) fillPlatform(rt, handles[i], inv.platforms[i]);
    return true;
}

bool openClInventoryHasDevice(const OpenClInventory& inv) {
    // Only platform 0 is checked, so devices on platform 1 alone give false. deviceCount counts
    // listed devices even when their details could not be read.
    return !inv.platforms.empty() && inv.platforms[0].deviceCount > 0;
}

const char* openClPlatformProfile(const OpenClInventory& inv, int i) {
    // Unlike the queries below, this function and openClPlatformVersion do not require a name, and
    // may return an empty field.
    if (i < 0 || i >= static_cast<int>(inv.platforms.size())) return nullptr;
    return inv.platforms[static_cast<size_t>(i)].profile;
}

const char* openClPlatformVersion(const OpenClInventory& inv, int i) {
    if (i < 0 || i >= static_cast<int>(inv.platforms.size())) return nullptr;
    return inv.platforms[static_cast<size_t>(i)].version;
}

void* openClPlatformHandle(const OpenClInventory& inv, int p) {
    const OpenClPlatformInfo* platform = namedPlatform(inv, p);
    return platform ? platform->id : nullptr;
}

// The comparison is exact equality. For example, type 6 (CPU and GPU) is counted neither for 2 nor
// for 4.
int openClCountDevicesOfType(const OpenClInventory& inv, int p, uint64_t type) {
    const OpenClPlatformInfo* platform = namedPlatform(inv, p);
    if (!platform) return 0;
    int n = 0;
    for (const auto& d : platform->devices)
        if (d.type == type) ++n;
    return n;
}

const OpenClDeviceInfo* openClFirstDeviceOfType(const OpenClInventory& inv, int p, uint64_t type) {
    const OpenClPlatformInfo* platform = namedPlatform(inv, p);
    if (!platform) return nullptr;
    for (const auto& d : platform->devices)
        if (d.type == type) return &d;
    return nullptr;
}

// This calls the count, so it scans every device even after the first match.
bool openClHasGpuDevice(const OpenClInventory& inv, int p) { return openClCountGpuDevices(inv, p) > 0; }
bool openClHasCpuDevice(const OpenClInventory& inv, int p) { return openClCountCpuDevices(inv, p) > 0; }
int openClCountGpuDevices(const OpenClInventory& inv, int p) {
    return openClCountDevicesOfType(inv, p, CL_DEVICE_TYPE_GPU);
}
int openClCountCpuDevices(const OpenClInventory& inv, int p) {
    return openClCountDevicesOfType(inv, p, CL_DEVICE_TYPE_CPU);
}
const OpenClDeviceInfo* openClFirstGpuDevice(const OpenClInventory& inv, int p) {
    return openClFirstDeviceOfType(inv, p, CL_DEVICE_TYPE_GPU);
}
const OpenClDeviceInfo* openClFirstCpuDevice(const OpenClInventory& inv, int p) {
    return openClFirstDeviceOfType(inv, p, CL_DEVICE_TYPE_CPU);
}

bool openClDeviceHasExtension(const OpenClInventory& inv, int p, int d, const char* name) {
    const OpenClPlatformInfo* platform = namedPlatform(inv, p);
    // An index beyond the stored records, or a platform absent by name, gives false.
    if (!platform || d < 0 || d >= static_cast<int>(platform->devices.size())) return false;
    return openClDeviceInfoHasExtension(&platform->devices[static_cast<size_t>(d)], name);
}

bool openClDeviceInfoHasExtension(const OpenClDeviceInfo* device, const char* name) {
    // A null device gives false without a lookup.
    return device && extensionListed(device->extensions, name);
}

}  // namespace Pelicornm

// Simulated OpenCL runtime (OpenCL.dll). It answers the four query entry
// points from the profile (keys in standins/README.md): platforms from the
// [opencl-platform] sections, devices from the [opencl-device] sections.
// Without an [opencl] section the library refuses to load, as on a machine
// without OpenCL. It behaves as a conforming runtime: a value buffer smaller
// than the value gives CL_INVALID_VALUE and nothing is written.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AmdSim.h"
#include "SimProfile.h"

#if defined(_WIN64)
#define CL_CALL
#else
#define CL_CALL __stdcall
#endif

namespace {

typedef int32_t cl_int;
typedef uint32_t cl_uint;
typedef uint64_t cl_ulong;

constexpr cl_int CL_SUCCESS = 0;
constexpr cl_int CL_DEVICE_NOT_FOUND = -1;
constexpr cl_int CL_INVALID_VALUE = -30;
constexpr cl_int CL_INVALID_PLATFORM = -32;
constexpr cl_int CL_INVALID_DEVICE = -33;
constexpr cl_int CL_PLATFORM_NOT_FOUND_KHR = -1001;

// Handles are tagged numbers; the runtime never hands out real pointers.
constexpr uintptr_t kPlatformTag = 0x51C10000;
constexpr uintptr_t kDeviceTag = 0x51CD0000;

std::vector<const sim::Section*> platforms() { return sim::profile().all("opencl-platform"); }

// Devices of platform p, in profile order (`platform` key, default 0).
std::vector<const sim::Section*> devicesOf(size_t p) {
    std::vector<const sim::Section*> out;
    for (const sim::Section* s : sim::profile().all("opencl-device"))
        if (static_cast<size_t>(s->integer("platform", 0)) == p) out.push_back(s);
    return out;
}

const sim::Section* platformOf(void* handle, size_t* index) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    const std::vector<const sim::Section*> all = platforms();
    if (v < kPlatformTag || v >= kPlatformTag + all.size()) return nullptr;
    *index = v - kPlatformTag;
    return all[*index];
}

const sim::Section* deviceOf(void* handle) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    const std::vector<const sim::Section*> all = sim::profile().all("opencl-device");
    if (v < kDeviceTag || v >= kDeviceTag + all.size()) return nullptr;
    return all[v - kDeviceTag];
}

void* deviceHandle(const sim::Section* s) { return reinterpret_cast<void*>(kDeviceTag + static_cast<uintptr_t>(s->ordinal)); }

// Answers a value of `size` bytes the conforming way.
cl_int answer(const void* data, size_t size, size_t valueSize, void* value, size_t* sizeRet) {
    if (value) {
        if (valueSize < size) return CL_INVALID_VALUE;
        std::memcpy(value, data, size);
    }
    if (sizeRet) *sizeRet = size;
    return CL_SUCCESS;
}

cl_int answerText(const std::string& text, size_t valueSize, void* value, size_t* sizeRet) {
    return answer(text.c_str(), text.size() + 1, valueSize, value, sizeRet);
}

enum class Kind { Text, U32, U64, Size, Bool, Sizes, LocalMemType };

struct Param {
    cl_uint id;
    const char* key;
    Kind kind;
    const char* def;
};

// Every device parameter the stand-in answers, with its profile key and the
// default of a modest GPU.
const Param kDeviceParams[] = {
    {0x1000, "type", Kind::U64, "4"},
    {0x1001, "vendor_id", Kind::U32, "0x10DE"},
    {0x1002, "max_compute_units", Kind::U32, "8"},
    {0x1003, "max_work_item_dimensions", Kind::U32, "3"},
    {0x1004, "max_work_group_size", Kind::Size, "512"},
    {0x1005, "max_work_item_sizes", Kind::Sizes, "512, 512, 64"},
    {0x1006, "preferred_vector_width_char", Kind::U32, "1"},
    {0x1007, "preferred_vector_width_short", Kind::U32, "1"},
    {0x1008, "preferred_vector_width_int", Kind::U32, "1"},
    {0x1009, "preferred_vector_width_long", Kind::U32, "1"},
    {0x100A, "preferred_vector_width_float", Kind::U32, "1"},
    {0x100B, "preferred_vector_width_double", Kind::U32, "0"},
    {0x100C, "max_clock_frequency", Kind::U32, "1000"},
    {0x100D, "address_bits", Kind::U32, "32"},
    {0x100E, "max_read_image_args", Kind::U32, "128"},
    {0x100F, "max_write_image_args", Kind::U32, "8"},
    {0x1010, "max_mem_alloc_size", Kind::U64, "134217728"},
    {0x1011, "image2d_max_width", Kind::Size, "8192"},
    {0x1012, "image2d_max_height", Kind::Size, "8192"},
    {0x1013, "image3d_max_width", Kind::Size, "2048"},
    {0x1014, "image3d_max_height", Kind::Size, "2048"},
    {0x1015, "image3d_max_depth", Kind::Size, "2048"},
    {0x1016, "image_support", Kind::Bool, "yes"},
    {0x1017, "max_parameter_size", Kind::Size, "4352"},
    {0x1018, "max_samplers", Kind::U32, "16"},
    {0x101D, "global_mem_cacheline_size", Kind::U32, "0"},
    {0x101E, "global_mem_cache_size", Kind::U64, "0"},
    {0x101F, "global_mem_size", Kind::U64, "536870912"},
    {0x1020, "max_constant_buffer_size", Kind::U64, "65536"},
    {0x1022, "local_mem_type", Kind::LocalMemType, "local"},
    {0x1023, "local_mem_size", Kind::U64, "16384"},
    {0x1024, "error_correction_support", Kind::Bool, "no"},
    {0x1029, "execution_capabilities", Kind::U64, "1"},
    {0x102A, "queue_properties", Kind::U64, "3"},
    {0x102B, "name", Kind::Text, "Simulated GPU"},
    {0x102C, "vendor", Kind::Text, "NVIDIA Corporation"},
    {0x102D, "driver_version", Kind::Text, "260.89"},
    {0x102E, "profile", Kind::Text, "FULL_PROFILE"},
    {0x102F, "version", Kind::Text, "OpenCL 1.0 CUDA"},
    {0x1030, "extensions", Kind::Text, ""},
    {0x4000, "nv_compute_capability_major", Kind::U32, "1"},
    {0x4001, "nv_compute_capability_minor", Kind::U32, "0"},
    {0x4002, "nv_registers_per_block", Kind::U32, "8192"},
    {0x4003, "nv_warp_size", Kind::U32, "32"},
    {0x4004, "nv_gpu_overlap", Kind::U32, "1"},
    {0x4005, "nv_kernel_exec_timeout", Kind::U32, "1"},
    {0x4006, "nv_integrated_memory", Kind::U32, "0"},
};

bool listsExtension(const std::string& extensions, const char* name) {
    const size_t n = std::strlen(name);
    size_t pos = 0;
    while ((pos = extensions.find(name, pos)) != std::string::npos) {
        const bool startOk = pos == 0 || extensions[pos - 1] == ' ';
        const bool endOk = pos + n == extensions.size() || extensions[pos + n] == ' ';
        if (startOk && endOk) return true;
        pos += n;
    }
    return false;
}

cl_ulong number(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 0); }

bool truth(const std::string& s) { return s == "1" || s == "yes" || s == "on" || s == "true"; }

}  // namespace

extern "C" {

cl_int CL_CALL clGetPlatformIDs(cl_uint num_entries, void** platforms_out, cl_uint* num_platforms) {
    if ((num_entries == 0 && platforms_out) || (!platforms_out && !num_platforms)) return CL_INVALID_VALUE;
    const std::vector<const sim::Section*> all = platforms();
    if (all.empty()) return CL_PLATFORM_NOT_FOUND_KHR;
    if (platforms_out)
        for (cl_uint i = 0; i < num_entries && i < all.size(); ++i)
            platforms_out[i] = reinterpret_cast<void*>(kPlatformTag + i);
    if (num_platforms) *num_platforms = static_cast<cl_uint>(all.size());
    return CL_SUCCESS;
}

cl_int CL_CALL clGetPlatformInfo(void* platform, cl_uint param, size_t size, void* value, size_t* size_ret) {
    size_t index = 0;
    const sim::Section* s = platformOf(platform, &index);
    if (!s) return CL_INVALID_PLATFORM;
    switch (param) {
    case 0x0900: return answerText(s->str("profile", "FULL_PROFILE"), size, value, size_ret);
    case 0x0901: return answerText(s->str("version", "OpenCL 1.0"), size, value, size_ret);
    case 0x0902: return answerText(s->str("name", "Simulated Platform"), size, value, size_ret);
    case 0x0903: return answerText(s->str("vendor", "Simulated Vendor"), size, value, size_ret);
    case 0x0904: return answerText(s->str("extensions", ""), size, value, size_ret);
    default: return CL_INVALID_VALUE;
    }
}

cl_int CL_CALL clGetDeviceIDs(void* platform, cl_ulong type, cl_uint num_entries, void** devices,
                              cl_uint* num_devices) {
    size_t index = 0;
    if (!platformOf(platform, &index)) return CL_INVALID_PLATFORM;
    if ((num_entries == 0 && devices) || (!devices && !num_devices)) return CL_INVALID_VALUE;
    std::vector<const sim::Section*> matching;
    for (const sim::Section* d : devicesOf(index))
        if ((number(d->str("type", "4")) & type) != 0) matching.push_back(d);
    if (matching.empty()) return CL_DEVICE_NOT_FOUND;
    if (devices)
        for (cl_uint i = 0; i < num_entries && i < matching.size(); ++i) devices[i] = deviceHandle(matching[i]);
    if (num_devices) *num_devices = static_cast<cl_uint>(matching.size());
    return CL_SUCCESS;
}

cl_int CL_CALL clGetDeviceInfo(void* device, cl_uint param, size_t size, void* value, size_t* size_ret) {
    const sim::Section* s = deviceOf(device);
    if (!s) return CL_INVALID_DEVICE;
    const Param* p = nullptr;
    for (const Param& candidate : kDeviceParams)
        if (candidate.id == param) p = &candidate;
    if (!p) return CL_INVALID_VALUE;
    if (param >= 0x4000 && !listsExtension(s->str("extensions", ""), "cl_nv_device_attribute_query"))
        return CL_INVALID_VALUE;
    const std::string text = s->str(p->key, p->def);
    switch (p->kind) {
    case Kind::Text: return answerText(text, size, value, size_ret);
    case Kind::U32: {
        const cl_uint v = static_cast<cl_uint>(number(text));
        return answer(&v, sizeof(v), size, value, size_ret);
    }
    case Kind::U64: {
        const cl_ulong v = number(text);
        return answer(&v, sizeof(v), size, value, size_ret);
    }
    case Kind::Size: {
        const size_t v = static_cast<size_t>(number(text));
        return answer(&v, sizeof(v), size, value, size_ret);
    }
    case Kind::Bool: {
        const cl_uint v = truth(text) ? 1 : 0;
        return answer(&v, sizeof(v), size, value, size_ret);
    }
    case Kind::LocalMemType: {
        const cl_uint v = text == "local" ? 1 : text == "global" ? 2 : static_cast<cl_uint>(number(text));
        return answer(&v, sizeof(v), size, value, size_ret);
    }
    case Kind::Sizes: {
        // One size per dimension: as many as the device's dimension count.
        sim::Section list;
        list.values.push_back({"v", text});
        std::vector<size_t> sizes;
        for (const std::string& item : list.list("v")) sizes.push_back(static_cast<size_t>(number(item)));
        const size_t dims = static_cast<size_t>(number(s->str("max_work_item_dimensions", "3")));
        sizes.resize(dims, 1);
        return answer(sizes.data(), sizes.size() * sizeof(size_t), size, value, size_ret);
    }
    }
    return CL_INVALID_VALUE;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const sim::Section* s = sim::profile().first("opencl");
    if (!s) return FALSE;  // no OpenCL runtime on this machine
    amdsim::hideExports(instance, s->list("missing"));
    return TRUE;
}

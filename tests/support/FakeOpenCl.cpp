#include "FakeOpenCl.h"

#include <cstdint>

#include "opencl/ClApi.h"

namespace fakecl {

namespace {

Runtime* g_rt = nullptr;

constexpr uintptr_t kPlatformBase = 0x100;
constexpr uintptr_t kDeviceBase = 0x100000;
constexpr uintptr_t kDevicesPerPlatform = 0x1000;

const Platform* platformOf(cl_platform_id handle) {
    const uintptr_t i = reinterpret_cast<uintptr_t>(handle) - kPlatformBase;
    return g_rt && i < g_rt->platforms.size() ? &g_rt->platforms[i] : nullptr;
}

cl_int answer(const Answer& a, size_t size, void* value, size_t* sizeRet) {
    if (!value) {
        if (a.sizeError != CL_SUCCESS) return a.sizeError;
        if (sizeRet) *sizeRet = a.sizeLies ? a.sizeAnswered : a.bytes.size();
        return CL_SUCCESS;
    }
    if (a.readError != CL_SUCCESS) return a.readError;
    if (size < a.bytes.size() || (a.exactSizeOnly && size != a.bytes.size())) return CL_INVALID_VALUE;
    if (!a.bytes.empty()) std::memcpy(value, a.bytes.data(), a.bytes.size());
    if (sizeRet) *sizeRet = a.bytes.size();
    return CL_SUCCESS;
}

cl_int answerParam(const std::map<cl_uint, Answer>& params, cl_uint param, size_t size, void* value,
                   size_t* sizeRet) {
    auto it = params.find(param);
    return it == params.end() ? CL_INVALID_VALUE : answer(it->second, size, value, sizeRet);
}

cl_int CL_API_CALL getPlatformIDs(cl_uint n, cl_platform_id* out, cl_uint* count) {
    if (g_rt->platformIdsError != CL_SUCCESS) return g_rt->platformIdsError;
    if (g_rt->platforms.empty() && !g_rt->countLies) return -1001;  // CL_PLATFORM_NOT_FOUND_KHR
    for (size_t i = 0; out && i < n && i < g_rt->platforms.size(); ++i) out[i] = platformHandle(i);
    if (count) *count = g_rt->countLies ? g_rt->countAnswered : static_cast<cl_uint>(g_rt->platforms.size());
    return CL_SUCCESS;
}

cl_int CL_API_CALL getPlatformInfo(cl_platform_id platform, cl_platform_info param, size_t size, void* value,
                                   size_t* sizeRet) {
    const Platform* p = platformOf(platform);
    return p ? answerParam(p->params, param, size, value, sizeRet) : CL_INVALID_PLATFORM;
}

cl_int CL_API_CALL getDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint n, cl_device_id* out,
                                cl_uint* count) {
    const Platform* p = platformOf(platform);
    if (!p) return CL_INVALID_PLATFORM;
    if (type != CL_DEVICE_TYPE_ALL) return CL_INVALID_VALUE;
    if (p->deviceIdsError != CL_SUCCESS) return p->deviceIdsError;
    if (p->devices.empty() && !p->countLies) return CL_DEVICE_NOT_FOUND;
    const size_t index = reinterpret_cast<uintptr_t>(platform) - kPlatformBase;
    for (size_t d = 0; out && d < n && d < p->devices.size(); ++d) out[d] = deviceHandle(index, d);
    if (count) *count = p->countLies ? p->countAnswered : static_cast<cl_uint>(p->devices.size());
    return CL_SUCCESS;
}

cl_int CL_API_CALL getDeviceInfo(cl_device_id handle, cl_device_info param, size_t size, void* value,
                                 size_t* sizeRet) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(handle) - kDeviceBase;
    const size_t p = h / kDevicesPerPlatform, d = h % kDevicesPerPlatform;
    if (!handle || p >= g_rt->platforms.size() || d >= g_rt->platforms[p].devices.size()) return CL_INVALID_DEVICE;
    g_rt->deviceParamsAsked.insert(param);
    return answerParam(g_rt->platforms[p].devices[d].params, param, size, value, sizeRet);
}

cl_int CL_API_CALL getProgramBuildInfo(cl_program, cl_device_id, cl_program_build_info param, size_t size,
                                       void* value, size_t* sizeRet) {
    return param == CL_PROGRAM_BUILD_LOG ? answer(g_rt->buildLog, size, value, sizeRet) : CL_INVALID_VALUE;
}

}  // namespace

Answer bytes(const void* data, size_t size) {
    Answer a;
    const unsigned char* b = static_cast<const unsigned char*>(data);
    a.bytes.assign(b, b + size);
    return a;
}

Answer text(const std::string& s) { return bytes(s.c_str(), s.size() + 1); }

Answer failing(cl_int error) {
    Answer a;
    a.sizeError = a.readError = error;
    return a;
}

cl_platform_id platformHandle(size_t platform) { return reinterpret_cast<cl_platform_id>(kPlatformBase + platform); }

cl_device_id deviceHandle(size_t platform, size_t device) {
    return reinterpret_cast<cl_device_id>(kDeviceBase + platform * kDevicesPerPlatform + device);
}

void* lookup(const char* name) {
    if (!g_rt) return nullptr;
    ++g_rt->lookups;
    const std::string n = name;
    if (g_rt->missing.count(n)) return nullptr;
    if (n == "clGetPlatformIDs") return reinterpret_cast<void*>(&getPlatformIDs);
    if (n == "clGetPlatformInfo") return reinterpret_cast<void*>(&getPlatformInfo);
    if (n == "clGetDeviceIDs") return reinterpret_cast<void*>(&getDeviceIDs);
    if (n == "clGetDeviceInfo") return reinterpret_cast<void*>(&getDeviceInfo);
    if (n == "clGetProgramBuildInfo") return reinterpret_cast<void*>(&getProgramBuildInfo);
    return nullptr;
}

void use(Runtime* rt) {
    g_rt = rt;
    Pelicornm::setClProcResolver(rt ? &lookup : nullptr);
}

}  // namespace fakecl

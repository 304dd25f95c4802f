// Simulated CUDA driver API (nvcuda.dll): the device queries answer from the
// profile's [cuda-device] sections (keys in standins/README.md). Without a
// [cuda] section the library refuses to load, as on a machine without it.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "AmdSim.h"
#include "cuda/CudaApi.h"
#include "SimProfile.h"

namespace {

using namespace cudaapi;

bool g_initialised = false;

const sim::Section* cuda() { return sim::profile().first("cuda"); }

std::vector<const sim::Section*> devices() { return sim::profile().all("cuda-device"); }

int deviceCount() {
    const sim::Section* s = cuda();
    return static_cast<int>(s->integer("device_count", static_cast<long long>(devices().size())));
}

// The device of a handle (handles are the ordinals), null when unknown.
const sim::Section* device(int handle) {
    const std::vector<const sim::Section*> all = devices();
    if (handle < 0 || handle >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(handle)];
}

CUresult check(int handle, const void* out, const sim::Section** s) {
    if (!g_initialised) return CUDA_ERROR_NOT_INITIALIZED;
    if (!out) return CUDA_ERROR_INVALID_VALUE;
    *s = device(handle);
    return *s ? CUDA_SUCCESS : CUDA_ERROR_INVALID_DEVICE;
}

// Total memory in bytes: `total_mem_mb` (default 1024 MB) or `total_mem_bytes`.
uint64_t totalBytes(const sim::Section& s) {
    if (s.has("total_mem_bytes")) return static_cast<uint64_t>(s.integer("total_mem_bytes"));
    return static_cast<uint64_t>(s.integer("total_mem_mb", 1024)) << 20;
}

void triple(const sim::Section& s, const char* key, int def, int out[3]) {
    const std::vector<std::string> items = s.list(key);
    for (size_t i = 0; i < 3; ++i) out[i] = i < items.size() ? std::atoi(items[i].c_str()) : def;
}

int fieldResult(const sim::Section& s, const char* key) { return static_cast<int>(s.integer(key, 0)); }

}  // namespace

extern "C" {

CUresult CUDA_API_CALL cuInit(unsigned int flags) {
    if (flags != 0) return CUDA_ERROR_INVALID_VALUE;
    // A hanging driver: the first call does not come back for this long.
    const long long delay = cuda()->integer("init_delay_ms", 0);
    if (delay > 0) Sleep(static_cast<DWORD>(delay < 600000 ? delay : 600000));
    const CUresult r = static_cast<CUresult>(cuda()->integer("init_result", 0));
    g_initialised = r == CUDA_SUCCESS;
    return r;
}

CUresult CUDA_API_CALL cuDeviceGetCount(int* count) {
    if (!g_initialised) return CUDA_ERROR_NOT_INITIALIZED;
    if (!count) return CUDA_ERROR_INVALID_VALUE;
    const CUresult r = static_cast<CUresult>(cuda()->integer("count_result", 0));
    if (r != CUDA_SUCCESS) return r;
    *count = deviceCount();
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceGet(int* handle, int ordinal) {
    if (!g_initialised) return CUDA_ERROR_NOT_INITIALIZED;
    if (!handle) return CUDA_ERROR_INVALID_VALUE;
    const sim::Section* s = device(ordinal);
    if (!s || ordinal >= deviceCount()) return CUDA_ERROR_INVALID_DEVICE;
    if (const int r = fieldResult(*s, "get_result")) return r;
    *handle = ordinal;
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceGetName(char* name, int len, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, name, &s);
    if (r != CUDA_SUCCESS) return r;
    if (len <= 0) return CUDA_ERROR_INVALID_VALUE;
    const std::string text = s->str("name", "GeForce GPU");
    const size_t n = std::min(text.size(), static_cast<size_t>(len - 1));
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return CUDA_SUCCESS;
}

// The first form: 32 bits, so a card of 4 GiB or more wraps.
CUresult CUDA_API_CALL cuDeviceTotalMem(unsigned int* bytes, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, bytes, &s);
    if (r != CUDA_SUCCESS) return r;
    *bytes = static_cast<unsigned int>(totalBytes(*s) & 0xFFFFFFFFu);
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceTotalMem_v2(size_t* bytes, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, bytes, &s);
    if (r != CUDA_SUCCESS) return r;
    *bytes = static_cast<size_t>(totalBytes(*s));
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceGetProperties(CUdevprop* prop, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, prop, &s);
    if (r != CUDA_SUCCESS) return r;
    if ((r = fieldResult(*s, "properties_result")) != CUDA_SUCCESS) return r;
    prop->maxThreadsPerBlock = static_cast<int>(s->integer("max_threads_per_block", 512));
    triple(*s, "max_threads_dim", 64, prop->maxThreadsDim);
    triple(*s, "max_grid_size", 65535, prop->maxGridSize);
    prop->sharedMemPerBlock = static_cast<int>(s->integer("shared_mem_per_block", 16384));
    prop->totalConstantMemory = static_cast<int>(s->integer("total_constant_memory", 65536));
    prop->SIMDWidth = static_cast<int>(s->integer("simd_width", 32));
    prop->memPitch = static_cast<int>(s->integer("mem_pitch", 2147483647));
    prop->regsPerBlock = static_cast<int>(s->integer("regs_per_block", 8192));
    prop->clockRate = static_cast<int>(s->integer("clock_rate_khz", 1000000));
    prop->textureAlign = static_cast<int>(s->integer("texture_align", 256));
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceComputeCapability(int* major, int* minor, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, major, &s);
    if (r != CUDA_SUCCESS) return r;
    if (!minor) return CUDA_ERROR_INVALID_VALUE;
    const std::string cc = s->str("compute_capability", "1.0");
    *major = std::atoi(cc.c_str());
    const size_t dot = cc.find('.');
    *minor = dot == std::string::npos ? 0 : std::atoi(cc.c_str() + dot + 1);
    return CUDA_SUCCESS;
}

CUresult CUDA_API_CALL cuDeviceGetAttribute(int* value, int attribute, int handle) {
    const sim::Section* s = nullptr;
    CUresult r = check(handle, value, &s);
    if (r != CUDA_SUCCESS) return r;
    switch (attribute) {
    case CU_DEVICE_ATTRIBUTE_WARP_SIZE: *value = static_cast<int>(s->integer("warp_size", 32)); return CUDA_SUCCESS;
    case CU_DEVICE_ATTRIBUTE_CLOCK_RATE:
        *value = static_cast<int>(s->integer("clock_rate_attribute", s->integer("clock_rate_khz", 1000000)));
        return CUDA_SUCCESS;
    case CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT: *value = static_cast<int>(s->integer("multiprocessor_count", 1)); return CUDA_SUCCESS;
    default: return CUDA_ERROR_INVALID_VALUE;
    }
}

}  // extern "C"

// Each entry point has the type the callers look it up as.
static_assert(std::is_same<decltype(&cuInit), PFN_cuInit>::value, "cuInit");
static_assert(std::is_same<decltype(&cuDeviceGetCount), PFN_cuDeviceGetCount>::value, "cuDeviceGetCount");
static_assert(std::is_same<decltype(&cuDeviceGet), PFN_cuDeviceGet>::value, "cuDeviceGet");
static_assert(std::is_same<decltype(&cuDeviceGetName), PFN_cuDeviceGetName>::value, "cuDeviceGetName");
static_assert(std::is_same<decltype(&cuDeviceTotalMem), PFN_cuDeviceTotalMem>::value, "cuDeviceTotalMem");
static_assert(std::is_same<decltype(&cuDeviceTotalMem_v2), PFN_cuDeviceTotalMem_v2>::value, "cuDeviceTotalMem_v2");
static_assert(std::is_same<decltype(&cuDeviceGetProperties), PFN_cuDeviceGetProperties>::value,
              "cuDeviceGetProperties");
static_assert(std::is_same<decltype(&cuDeviceComputeCapability), PFN_cuDeviceComputeCapability>::value,
              "cuDeviceComputeCapability");
static_assert(std::is_same<decltype(&cuDeviceGetAttribute), PFN_cuDeviceGetAttribute>::value,
              "cuDeviceGetAttribute");

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const sim::Section* s = cuda();
    if (!s) return FALSE;  // no CUDA driver on this machine
    amdsim::hideExports(instance, s->list("missing"));
    return TRUE;
}

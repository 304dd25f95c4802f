// The CUDA inventory through the CUDA driver API of "nvcuda.dll".
#include "inventory/CudaInventory.h"

#include <windows.h>

#include <cstring>

namespace quarvel {

namespace {

#if defined(_WIN32) && !defined(_WIN64)
#define QUARVEL_CUDA_CALL __stdcall
#else
#define QUARVEL_CUDA_CALL
#endif

typedef int CUresult;
typedef int CUdevice;
constexpr CUresult kCudaSuccess = 0;
constexpr int kAttrWarpSize = 10;
constexpr int kAttrMultiprocessorCount = 16;
constexpr int kAttrClockRate = 13;

// The driver's device-properties record.
struct CudaDevProp {
    int maxThreadsPerBlock;
    int maxThreadsDim[3];
    int maxGridSize[3];
    int sharedMemPerBlock;
    int totalConstantMemory;
    int SIMDWidth;
    int memPitch;
    int regsPerBlock;
    int clockRate;
    int textureAlign;
};

typedef CUresult(QUARVEL_CUDA_CALL* InitFn)(unsigned int);
typedef CUresult(QUARVEL_CUDA_CALL* GetCountFn)(int*);
typedef CUresult(QUARVEL_CUDA_CALL* GetFn)(CUdevice*, int);
typedef CUresult(QUARVEL_CUDA_CALL* GetNameFn)(char*, int, CUdevice);
typedef CUresult(QUARVEL_CUDA_CALL* TotalMemFn)(unsigned int*, CUdevice);
typedef CUresult(QUARVEL_CUDA_CALL* TotalMem64Fn)(size_t*, CUdevice);
typedef CUresult(QUARVEL_CUDA_CALL* GetPropertiesFn)(CudaDevProp*, CUdevice);
typedef CUresult(QUARVEL_CUDA_CALL* ComputeCapabilityFn)(int*, int*, CUdevice);
typedef CUresult(QUARVEL_CUDA_CALL* GetAttributeFn)(int*, int, CUdevice);

std::vector<CudaDeviceInfo> g_devices;

// An entry point resolved once, on first use.
template <typename Fn>
class Lazy {
public:
    Lazy(CudaProcLookup lookup, void* context, const char* name) : lookup_(lookup), context_(context), name_(name) {}
    Fn get() {
        if (!resolved_) {
            fn_ = reinterpret_cast<Fn>(lookup_(context_, name_));
            resolved_ = true;
        }
        return fn_;
    }

private:
    CudaProcLookup lookup_;
    void* context_;
    const char* name_;
    Fn fn_ = nullptr;
    bool resolved_ = false;
};

void* moduleLookup(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

} // namespace

std::vector<CudaDeviceInfo> readCudaDevices(CudaProcLookup lookup, void* context) {
    std::vector<CudaDeviceInfo> out;
    if (!lookup) return out;
    auto init = reinterpret_cast<InitFn>(lookup(context, "cuInit"));
    if (!init || init(0) != kCudaSuccess) return out;
    int count = 0;
    auto getCount = reinterpret_cast<GetCountFn>(lookup(context, "cuDeviceGetCount"));
    if (!getCount || getCount(&count) != kCudaSuccess || count < 0) count = 0;
    if (count == 0) return out;
    out.resize(static_cast<size_t>(count));

    auto getDevice = reinterpret_cast<GetFn>(lookup(context, "cuDeviceGet"));
    if (!getDevice) return out;
    Lazy<GetNameFn> getName(lookup, context, "cuDeviceGetName");
    Lazy<TotalMemFn> totalMem(lookup, context, "cuDeviceTotalMem");
    Lazy<TotalMem64Fn> totalMem64(lookup, context, "cuDeviceTotalMem_v2");
    Lazy<GetPropertiesFn> getProperties(lookup, context, "cuDeviceGetProperties");
    Lazy<ComputeCapabilityFn> computeCapability(lookup, context, "cuDeviceComputeCapability");
    Lazy<GetAttributeFn> getAttribute(lookup, context, "cuDeviceGetAttribute");

    for (int i = 0; i < count; ++i) {
        CUdevice device = 0;
        if (getDevice(&device, i) != kCudaSuccess) continue;
        CudaDeviceInfo& d = out[static_cast<size_t>(i)];
        if (auto fn = getName.get()) {
            char name[sizeof(d.name)] = {};
            if (fn(name, static_cast<int>(sizeof(name)) - 1, device) == kCudaSuccess) {
                name[sizeof(name) - 1] = '\0';
                std::memcpy(d.name, name, sizeof(d.name));
            }
        }
        if (auto fn = totalMem.get()) {
            unsigned int bytes = 0;
            if (fn(&bytes, device) == kCudaSuccess) d.totalMemBytes = bytes;
        }
        d.totalMemBytes64 = d.totalMemBytes;
        if (auto fn = totalMem64.get()) {
            size_t bytes = 0;
            if (fn(&bytes, device) == kCudaSuccess) d.totalMemBytes64 = bytes;
        }
        if (auto fn = getProperties.get()) {
            CudaDevProp prop = {};
            if (fn(&prop, device) == kCudaSuccess) {
                d.maxThreadsPerBlock = prop.maxThreadsPerBlock;
                for (int k = 0; k < 3; ++k) {
                    d.maxThreadsDim[k] = prop.maxThreadsDim[k];
                    d.maxGridSize[k] = prop.maxGridSize[k];
                }
                d.sharedMemPerBlock = prop.sharedMemPerBlock;
                d.totalConstantMemory = prop.totalConstantMemory;
                d.simdWidth = prop.SIMDWidth;
                d.memPitch = prop.memPitch;
                d.regsPerBlock = prop.regsPerBlock;
                d.clockRateKHz = prop.clockRate;
                d.textureAlign = prop.textureAlign;
            }
        }
        if (auto fn = computeCapability.get()) {
            int major = 0, minor = 0;
            if (fn(&major, &minor, device) == kCudaSuccess) {
                d.computeMajor = major;
                d.computeMinor = minor;
            }
        }
        if (auto fn = getAttribute.get()) {
            int v = 0;
            if (fn(&v, kAttrWarpSize, device) == kCudaSuccess) d.warpSize = v;
            if (fn(&v, kAttrMultiprocessorCount, device) == kCudaSuccess) d.multiProcessorCount = v;
            if (fn(&v, kAttrClockRate, device) == kCudaSuccess) d.clockRateKHz = v;
        }
    }
    return out;
}

void probeCuda() {
    g_devices.clear();
    HMODULE module = LoadLibraryA("nvcuda.dll");
    if (!module) return;
    g_devices = readCudaDevices(moduleLookup, module);
    FreeLibrary(module);
}

void releaseCudaInventory() {
    g_devices.clear();
    g_devices.shrink_to_fit();
}

void setCudaInventory(std::vector<CudaDeviceInfo> devices) { g_devices = std::move(devices); }

const CudaDeviceInfo* cudaDevices() { return g_devices.empty() ? nullptr : g_devices.data(); }
int cudaDeviceCount() { return static_cast<int>(g_devices.size()); }

} // namespace quarvel

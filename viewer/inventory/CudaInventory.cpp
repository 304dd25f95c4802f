// The CUDA inventory through the CUDA driver API of "nvcuda.dll".
#include "inventory/CudaInventory.h"

#include <windows.h>

#include <cstring>

#include "cuda/CudaApi.h"

namespace quarvel {

namespace {

using namespace cudaapi;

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
    auto init = reinterpret_cast<PFN_cuInit>(lookup(context, "cuInit"));
    if (!init || init(0) != CUDA_SUCCESS) return out;
    int count = 0;
    auto getCount = reinterpret_cast<PFN_cuDeviceGetCount>(lookup(context, "cuDeviceGetCount"));
    if (!getCount || getCount(&count) != CUDA_SUCCESS || count < 0) count = 0;
    if (count == 0) return out;
    out.resize(static_cast<size_t>(count));

    auto getDevice = reinterpret_cast<PFN_cuDeviceGet>(lookup(context, "cuDeviceGet"));
    if (!getDevice) return out;
    Lazy<PFN_cuDeviceGetName> getName(lookup, context, "cuDeviceGetName");
    Lazy<PFN_cuDeviceTotalMem> totalMem(lookup, context, "cuDeviceTotalMem");
    Lazy<PFN_cuDeviceTotalMem_v2> totalMem64(lookup, context, "cuDeviceTotalMem_v2");
    Lazy<PFN_cuDeviceGetProperties> getProperties(lookup, context, "cuDeviceGetProperties");
    Lazy<PFN_cuDeviceComputeCapability> computeCapability(lookup, context, "cuDeviceComputeCapability");
    Lazy<PFN_cuDeviceGetAttribute> getAttribute(lookup, context, "cuDeviceGetAttribute");

    for (int i = 0; i < count; ++i) {
        CUdevice device = 0;
        if (getDevice(&device, i) != CUDA_SUCCESS) continue;
        CudaDeviceInfo& d = out[static_cast<size_t>(i)];
        if (auto fn = getName.get()) {
            char name[sizeof(d.name)] = {};
            if (fn(name, static_cast<int>(sizeof(name)) - 1, device) == CUDA_SUCCESS) {
                name[sizeof(name) - 1] = '\0';
                std::memcpy(d.name, name, sizeof(d.name));
            }
        }
        if (auto fn = totalMem.get()) {
            unsigned int bytes = 0;
            if (fn(&bytes, device) == CUDA_SUCCESS) d.totalMemBytes = bytes;
        }
        d.totalMemBytes64 = d.totalMemBytes;
        if (auto fn = totalMem64.get()) {
            size_t bytes = 0;
            if (fn(&bytes, device) == CUDA_SUCCESS) d.totalMemBytes64 = bytes;
        }
        if (auto fn = getProperties.get()) {
            CUdevprop prop = {};
            if (fn(&prop, device) == CUDA_SUCCESS) {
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
            if (fn(&major, &minor, device) == CUDA_SUCCESS) {
                d.computeMajor = major;
                d.computeMinor = minor;
            }
        }
        if (auto fn = getAttribute.get()) {
            int v = 0;
            if (fn(&v, CU_DEVICE_ATTRIBUTE_WARP_SIZE, device) == CUDA_SUCCESS) d.warpSize = v;
            if (fn(&v, CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT, device) == CUDA_SUCCESS) d.multiProcessorCount = v;
            if (fn(&v, CU_DEVICE_ATTRIBUTE_CLOCK_RATE, device) == CUDA_SUCCESS) d.clockRateKHz = v;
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

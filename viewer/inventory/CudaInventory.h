// The viewer's CUDA inventory: one record per CUDA device, taken once at
// start-up through "nvcuda.dll" (loaded by name, unloaded again at the end
// of the probe: the records hold copies) and read-only afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace quarvel {

// One CUDA device; every field starts at zero and keeps it when its query is
// missing or fails.
struct CudaDeviceInfo {
    char name[128] = {};
    uint32_t totalMemBytes = 0;  // cuDeviceTotalMem, the 32-bit form (wraps at 4 GiB)
    // The driver's device-properties record, field by field.
    int maxThreadsPerBlock = 0;
    int maxThreadsDim[3] = {};
    int maxGridSize[3] = {};
    int sharedMemPerBlock = 0;
    int totalConstantMemory = 0;
    int simdWidth = 0;
    int memPitch = 0;
    int regsPerBlock = 0;
    int clockRateKHz = 0;  // overwritten by the clock-rate attribute (13)
    int textureAlign = 0;
    int computeMajor = 0;
    int computeMinor = 0;
    int warpSize = 0;             // attribute 10
    int multiProcessorCount = 0;  // attribute 16
    // The true memory size: cuDeviceTotalMem_v2 where the driver exports it,
    // else the 32-bit value above. The page shows this one.
    uint64_t totalMemBytes64 = 0;
};

// The CUDA driver entry points by name; null when the library lacks one.
typedef void* (*CudaProcLookup)(void* context, const char* name);

// Takes the inventory through the entry points that lookup finds (the steps
// after loading the library). Empty when cuInit is missing or fails.
std::vector<CudaDeviceInfo> readCudaDevices(CudaProcLookup lookup, void* context);

// Loads "nvcuda.dll", fills the inventory and unloads the library.
void probeCuda();
// Frees the records; cudaDeviceCount() becomes 0.
void releaseCudaInventory();
// Replaces the inventory (tests, simulation).
void setCudaInventory(std::vector<CudaDeviceInfo> devices);

const CudaDeviceInfo* cudaDevices();  // cudaDeviceCount() records
int cudaDeviceCount();

} // namespace quarvel

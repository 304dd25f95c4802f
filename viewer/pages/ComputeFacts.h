// What the adapter page shows of the OpenCL and CUDA inventories, gathered
// into one plain record (the inventories are filled once at start-up).
#pragma once

namespace quarvel {

struct ComputeDeviceFacts {
    int computeUnits = 0;
    int clockMHz = 0;
};

struct ComputeFacts {
    // OpenCL
    int clPlatformCount = 0;
    int clDeviceTotal = 0;              // devices of all types, all platforms
    char clPlatform0Version[128] = {};  // platform 0's version text
    bool clPlatform0HasGpu = false;     // a device whose type is exactly GPU
    ComputeDeviceFacts clPlatform0FirstGpu;
    int clPlatform0DeviceCount = 0;
    ComputeDeviceFacts clPlatform0FirstDevice;
    bool clAnyGpu = false;  // some platform has a device of type exactly GPU
    bool clAnyCpu = false;  // ... exactly CPU
    // CUDA
    int cudaDeviceCount = 0;
    int cuda0Major = 0;
    int cuda0Minor = 0;
    int cuda0MultiProcessors = 0;
    int cuda0ClockKHz = 0;
};

// Reads the viewer's OpenCL and CUDA inventories; an inventory whose probe
// is still running is left out (read as empty), never read.
ComputeFacts gatherComputeFacts(bool withOpenCl = true, bool withCuda = true);

} // namespace quarvel

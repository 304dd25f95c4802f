// The adapter page's compute facts from the viewer's OpenCL and CUDA
// inventories (taken once at start-up, read-only afterwards).
#include <cstdio>

#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"
#include "pages/ComputeFacts.h"

namespace quarvel {

namespace {
constexpr uint64_t kClDeviceTypeCpuBits = 2;
constexpr uint64_t kClDeviceTypeGpuBits = 4;
} // namespace

ComputeFacts gatherComputeFacts(bool withOpenCl, bool withCuda)
{
    ComputeFacts facts;
    const ClPlatformInfo* platforms = withOpenCl ? clPlatforms() : nullptr;
    facts.clPlatformCount = platforms ? clPlatformCount() : 0;
    for (int p = 0; p < facts.clPlatformCount; ++p) {
        const ClPlatformInfo& platform = platforms[p];
        facts.clDeviceTotal += static_cast<int>(platform.deviceCount);
        for (const ClDeviceInfo& device : platform.devices) {
            if (device.type == kClDeviceTypeGpuBits)
                facts.clAnyGpu = true;
            if (device.type == kClDeviceTypeCpuBits)
                facts.clAnyCpu = true;
        }
    }
    if (facts.clPlatformCount > 0) {
        const ClPlatformInfo& first = platforms[0];
        snprintf(facts.clPlatform0Version, sizeof facts.clPlatform0Version, "%s", first.version);
        facts.clPlatform0DeviceCount = static_cast<int>(first.devices.size());
        for (const ClDeviceInfo& device : first.devices) {
            if (device.type == kClDeviceTypeGpuBits) {
                facts.clPlatform0HasGpu = true;
                facts.clPlatform0FirstGpu = {static_cast<int>(device.maxComputeUnits),
                                             static_cast<int>(device.maxClockMHz)};
                break;
            }
        }
        if (!first.devices.empty())
            facts.clPlatform0FirstDevice = {static_cast<int>(first.devices[0].maxComputeUnits),
                                            static_cast<int>(first.devices[0].maxClockMHz)};
    }
    const CudaDeviceInfo* cuda = withCuda ? cudaDevices() : nullptr;
    facts.cudaDeviceCount = cuda ? cudaDeviceCount() : 0;
    if (facts.cudaDeviceCount > 0) {
        facts.cuda0Major = cuda[0].computeMajor;
        facts.cuda0Minor = cuda[0].computeMinor;
        facts.cuda0MultiProcessors = cuda[0].multiProcessorCount;
        facts.cuda0ClockKHz = cuda[0].clockRateKHz;
    }
    return facts;
}

} // namespace quarvel

// The device columns of the benchmark row, from the inventory's device
// records (ClDeviceInfo).
#include "BenchmarkDevice.h"

#include <cstdio>

#include "inventory/ClInventory.h"

namespace quarvel {

bool describeBenchmarkDevice(int deviceType, BenchmarkDevice* out)
{
    if (!out)
        return false;
    const ClDeviceInfo* device = deviceType == 2 ? clFirstCpuDevice(0) : clFirstGpuDevice(0);
    if (!device)
        return false;
    snprintf(out->name, sizeof out->name, "%s", device->name);
    out->computeUnits = device->maxComputeUnits;
    out->clockMHz = device->maxClockMHz;
    snprintf(out->driverVersion, sizeof out->driverVersion, "%s", device->driverVersion);
    return true;
}

} // namespace quarvel

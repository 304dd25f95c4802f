// The device columns of the benchmark row. The inventory's device records
// (ClDeviceInfo) are read here once their definition is part of the viewer;
// until then every row takes the short format, as for a machine without a
// device of the logged type.
#include "BenchmarkDevice.h"

#include "inventory/ClInventory.h"

namespace quarvel {

bool describeBenchmarkDevice(int deviceType, BenchmarkDevice* out)
{
    if (!out)
        return false;
    const ClDeviceInfo* device = deviceType == 2 ? clFirstCpuDevice(0) : clFirstGpuDevice(0);
    if (!device)
        return false;
    // The record's fields are not visible to this file yet: report no device.
    return false;
}

} // namespace quarvel

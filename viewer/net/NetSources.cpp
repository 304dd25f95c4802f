// The two values of the validation record that other parts of the viewer
// own: the CPU speed read once at start-up, and the OpenCL devices of
// platform 0 from the viewer's OpenCL inventory.
#include "CpuSpeed.h"
#include "inventory/ClInventory.h"
#include "net/Validation.h"

namespace quarvel {

int validationCpuSpeedMHz()
{
    return viewerCpuSpeedMHz();
}

void readValidationClDevices(ValidationSources& sources)
{
    sources.clFirstPlatformHasDevices = clFirstPlatformHasDevices();
    sources.clDevices.clear();
    if (clPlatformCount() <= 0)
        return;
    for (const ClDeviceInfo& d : clPlatforms()[0].devices) {
        ValidationClDevice device;
        device.type = d.type;
        device.version = d.version;
        device.computeUnits = static_cast<int>(d.maxComputeUnits);
        device.clockMHz = static_cast<int>(d.maxClockMHz);
        sources.clDevices.push_back(device);
    }
}

} // namespace quarvel

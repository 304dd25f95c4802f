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
    // The inventory's per-device records (type, version, compute units,
    // clock) are read here once its device list is published to the viewer.
}

} // namespace quarvel

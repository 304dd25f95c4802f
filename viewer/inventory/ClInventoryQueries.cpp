// Placeholder until the OpenCL inventory lands: no platform.
#include "ClInventory.h"

namespace quarvel {

bool clHasGpuDevice(int) { return false; }
bool clHasCpuDevice(int) { return false; }
int clCountGpuDevices(int) { return 0; }
int clCountCpuDevices(int) { return 0; }
const ClDeviceInfo* clFirstGpuDevice(int) { return nullptr; }
const ClDeviceInfo* clFirstCpuDevice(int) { return nullptr; }
bool clFirstPlatformHasDevices() { return false; }

} // namespace quarvel

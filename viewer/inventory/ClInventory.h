// The OpenCL inventory's queries as the rest of the viewer uses them. All
// return false, 0 or null for a platform index at or beyond the platform
// count or a platform whose name is empty.
#pragma once

namespace quarvel {

struct ClDeviceInfo;

bool clHasGpuDevice(int platform);
bool clHasCpuDevice(int platform);
int clCountGpuDevices(int platform);
int clCountCpuDevices(int platform);
const ClDeviceInfo* clFirstGpuDevice(int platform);
const ClDeviceInfo* clFirstCpuDevice(int platform);
bool clFirstPlatformHasDevices();

} // namespace quarvel

// OpenCL platforms and devices as the OpenCL runtime reports them.
#pragma once

#include <string>
#include <vector>

namespace Pelicornm {

struct OpenClDeviceInfo;
struct OpenClPlatformInfo;

// The monitor's inventory: loads OpenCL.dll for the probe only.
struct OpenClInventory {
    std::vector<OpenClPlatformInfo*> platforms;  // owned
    void* library = nullptr;
    ~OpenClInventory();
};

// Fills the inventory; false when the library or clGetPlatformIDs is missing
// or no platform is reported. The library is unloaded at the end.
bool probeOpenClInventory(OpenClInventory& inv);
void releaseOpenClInventory(OpenClInventory& inv);
bool openClInventoryHasDevice(const OpenClInventory& inv);
const char* openClPlatformProfile(const OpenClInventory& inv, int i);
const char* openClPlatformVersion(const OpenClInventory& inv, int i);

}  // namespace Pelicornm

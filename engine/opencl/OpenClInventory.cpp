// Placeholder until the OpenCL inventory lands: no runtime.
#include "opencl/OpenClInventory.h"

namespace Pelicornm {

OpenClInventory::~OpenClInventory() = default;
bool probeOpenClInventory(OpenClInventory&) { return false; }
void releaseOpenClInventory(OpenClInventory&) {}
bool openClInventoryHasDevice(const OpenClInventory&) { return false; }
const char* openClPlatformProfile(const OpenClInventory&, int) { return nullptr; }
const char* openClPlatformVersion(const OpenClInventory&, int) { return nullptr; }

}  // namespace Pelicornm

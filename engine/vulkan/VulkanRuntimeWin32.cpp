// "vulkan-1.dll" loaded by name; every other entry point comes through its
// vkGetInstanceProcAddr.
#include <windows.h>

#include "vulkan/VulkanInventory.h"

namespace Pelicornm {

bool probeVulkanInventory(VulkanInventory& inv) {
    inv = VulkanInventory();
    HMODULE module = LoadLibraryA("vulkan-1.dll");
    if (!module) return false;
    VulkanApi api;
    api.getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(
        reinterpret_cast<void*>(GetProcAddress(module, "vkGetInstanceProcAddr")));
    bindVulkanGlobals(api);
    const bool found = fillVulkanInventory(api, inv);
    // The records hold copies: the library is not needed after the probe.
    FreeLibrary(module);
    return found;
}

}  // namespace Pelicornm

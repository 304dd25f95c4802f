// The Vulkan inventory as grouped text lines ("[Limits]", then one
// "\tname: value" line each): the viewer's detailed window and the full
// report show the same lines. Texts of the runtime stay UTF-8.
#pragma once

#include <string>
#include <vector>

#include "vulkan/VulkanInventory.h"

namespace Pelicornm {

// The instance: version, extensions, layers.
std::vector<std::string> vulkanInstanceLines(const VulkanInventory& inv);
// One device: properties, limits, features, memory, queues, extensions.
std::vector<std::string> vulkanDeviceLines(const VulkanDeviceInfo& d);
// The instance, then every device under "[Device N]".
std::vector<std::string> vulkanDetailLines(const VulkanInventory& inv);

}  // namespace Pelicornm

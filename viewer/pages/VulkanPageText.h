// What the "Vulkan" tab, its detailed window, the adapter page's Vulkan row
// and the report's Vulkan section show, as plain data made from the
// inventory records. The dialog procedures only write it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pages/PageFill.h"
#include "vulkan/VulkanInventory.h"

namespace quarvel {

// The page's own texts and enables: the device count (or "No Vulkan
// support", or "..." while the probe runs), the instance line, and without a
// device every control disabled.
void fillVulkanPage(const Pelicornm::VulkanInventory& inv, bool probeDone, PageFill* fill);
// The fields of one device.
void fillVulkanDevice(const Pelicornm::VulkanDeviceInfo& d, PageFill* fill);
// "1: llvmpipe (LLVM 15.0.6, 256 bits)"
std::string vulkanDeviceItem(int index, const Pelicornm::VulkanDeviceInfo& d);

// The adapter page's Vulkan row: "1.3.230 - <first device>", "No Vulkan
// support", or "..." while the probe runs.
std::string adapterVulkanText(const Pelicornm::VulkanInventory& inv, bool probeDone);

// Grouped lines of the instance and of one device ("[Limits]", then one
// "\tname: value" line each), shared by the detailed window and the report.
std::vector<std::string> vulkanInstanceLines(const Pelicornm::VulkanInventory& inv);
std::vector<std::string> vulkanDeviceLines(const Pelicornm::VulkanDeviceInfo& d);
// The detailed window: the instance, then every device.
std::vector<std::string> vulkanDetailLines(const Pelicornm::VulkanInventory& inv);
// "Quarvel - Vulkan Information"
std::string vulkanDetailsCaption();

// The page's short forms (the details list every heap and family):
// "3 heaps: 24402 MB local, 32676 MB other", "1 heap: 2048 MB local";
std::string vulkanHeapsText(const Pelicornm::VulkanDeviceInfo& d);
// "5 families, 27 queues (16 graphics, 24 compute)".
std::string vulkanQueuesText(const Pelicornm::VulkanDeviceInfo& d);

} // namespace quarvel

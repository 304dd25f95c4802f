// What the "Vulkan" tab and the adapter page's Vulkan row show, as plain
// data made from the inventory records (the detailed window's lines are the
// report's: vulkan/VulkanLines.h). The dialog procedures only write it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pages/PageFill.h"
#include "vulkan/VulkanInventory.h"

namespace quarvel {

// The page's own texts and enables: the device count (or "No Vulkan
// support", or "..." while the probe runs), the instance line, and while the
// probe runs or without a device every device control disabled. Texts of
// the runtime stay UTF-8 (PageFill with TextCoding::Utf8 writes them).
void fillVulkanPage(const Pelicornm::VulkanInventory& inv, bool probeDone, PageFill* fill);
// The fields of one device.
void fillVulkanDevice(const Pelicornm::VulkanDeviceInfo& d, PageFill* fill);
// "1: llvmpipe (LLVM 15.0.6, 256 bits)"
std::string vulkanDeviceItem(int index, const Pelicornm::VulkanDeviceInfo& d);

// The adapter page's Vulkan row: "1.3.230 - <first device>"; for an
// instance without devices its version and the count, "1.3.0 - 0 devices";
// "No Vulkan support"; "..." while the probe runs.
std::string adapterVulkanText(const Pelicornm::VulkanInventory& inv, bool probeDone);

// "Quarvel - Vulkan Information"
std::string vulkanDetailsCaption();

// The page's short forms (the details list every heap and family):
// "3 heaps: 24402 MB local, 32676 MB other", "1 heap: 2048 MB local";
std::string vulkanHeapsText(const Pelicornm::VulkanDeviceInfo& d);
// "5 families, 27 queues (16 graphics, 24 compute)".
std::string vulkanQueuesText(const Pelicornm::VulkanDeviceInfo& d);

} // namespace quarvel

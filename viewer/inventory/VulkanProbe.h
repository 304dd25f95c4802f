// The viewer's Vulkan inventory: taken once (one of the start-up probes runs
// it on a worker thread, so that the main window does not wait for the
// Vulkan loader), complete and read-only from then on. Windows that show it
// fill in when the start-up probes report it done; a reader that comes first
// takes it on its own thread, or waits (bounded) for the one taking it.
#pragma once
#include <windows.h>

#include "vulkan/VulkanInventory.h"

namespace quarvel {

// Takes the inventory unless it is taken already; with another thread at
// it, waits for that one (at most kVulkanProbeWaitMs). With the probe
// switched off ("/disable_vulkan_support") nothing is loaded and the
// inventory is empty.
void probeVulkan();
constexpr DWORD kVulkanProbeWaitMs = 10000;
// True once the inventory is complete (never waits).
bool vulkanProbeDone();
// The inventory, taken first if need be (probeVulkan); empty when the
// loader did not answer in time.
const Pelicornm::VulkanInventory& vulkanInventory();
// Shutdown: forgets the inventory (kept when a probe still runs).
void releaseVulkanInventory();
// Replaces the inventory (tests, previews); marks it complete.
void setVulkanInventory(const Pelicornm::VulkanInventory& inventory);

} // namespace quarvel

// The viewer's Vulkan inventory: taken once (one of the start-up probes runs
// it on a worker thread, so that no window waits for the Vulkan loader),
// complete and read-only from then on. Windows that show it fill in when the
// start-up probes report it done; reading it never takes it nor waits.
#pragma once
#include <windows.h>

#include "vulkan/VulkanInventory.h"

namespace quarvel {

// Takes the inventory unless it is taken already or being taken (the
// start-up probe's work). With the probe switched off
// ("/disable_vulkan_support") nothing is loaded and the inventory is empty.
void probeVulkan();
// How long setVulkanInventory waits for a probe that is still running.
constexpr DWORD kVulkanProbeWaitMs = 10000;
// True once the inventory is complete (never waits).
bool vulkanProbeDone();
// The inventory once complete; empty (not available) before that.
const Pelicornm::VulkanInventory& vulkanInventory();
// Shutdown: forgets the inventory (kept when a probe still runs).
void releaseVulkanInventory();
// Replaces the inventory (tests, previews); marks it complete.
void setVulkanInventory(const Pelicornm::VulkanInventory& inventory);

} // namespace quarvel

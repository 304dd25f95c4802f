// The viewer's Vulkan inventory: taken once, on a worker thread that start-up
// begins, so that the main window does not wait for the Vulkan loader. The
// inventory is complete and read-only once the probe has finished; readers
// that need it wait for it (bounded), windows that only show it ask to be
// told when it is there.
#pragma once
#include <windows.h>

#include "vulkan/VulkanInventory.h"

namespace quarvel {

// Posted to the windows that asked (notifyWhenVulkanReady) when the
// inventory is complete.
constexpr UINT kVulkanReadyMessage = WM_APP + 25;

// Starts the probe on its worker thread (once). With the probe switched off
// ("/disable_vulkan_support") nothing is loaded and the inventory is empty at
// once.
void startVulkanProbe();
// True once the inventory is complete (never waits).
bool vulkanProbeDone();
// The inventory: waits for the probe (at most kVulkanProbeWaitMs; an empty
// inventory when it does not finish in time). Runs the probe on the calling
// thread when none was started.
const Pelicornm::VulkanInventory& vulkanInventory();
constexpr DWORD kVulkanProbeWaitMs = 10000;
// Asks for kVulkanReadyMessage to be posted to window when the probe
// finishes. False when it has finished already (nothing will be posted; read
// the inventory now).
bool notifyWhenVulkanReady(HWND window);
// Shutdown: waits (bounded) for the worker and forgets the inventory.
void releaseVulkanInventory();
// Replaces the inventory (tests, previews); marks the probe done.
void setVulkanInventory(const Pelicornm::VulkanInventory& inventory);

} // namespace quarvel

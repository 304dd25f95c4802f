// The six pages of the main window's tab control: their dialog procedures
// and what the main window calls of them.
#pragma once
#include <windows.h>

#include <cstddef>

namespace quarvel {

INT_PTR CALLBACK adapterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK openGlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK toolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK cudaPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK openClPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK vulkanPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK d3dPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The adapter page's Vulkan row: the first device's API version, or "..."
// until the Vulkan probe is done (the page then gets kFactsArrivedMessage and
// calls this again).
void showAdapterVulkanRow(HWND page);
// The adapter page's Direct3D row: the first adapter's Direct3D 12 feature
// level and shader model (or its Direct3D 11 level), "..." until the probe is
// done.
void showAdapterD3dRow(HWND page);

// The adapter page's live values (fan, load, clocks, voltage): every tick of
// the main window's timer.
void refreshAdapterPageLive(HWND page);

// The adapter page's renderer name, which the Tools page matches its web
// links against (empty without a primary adapter, and until the page is
// filled). Its driver text is the one of DriverText.h.
const char* adapterRendererName();

// The vendor logo's bitmap resource for a PCI vendor ID.
int vendorLogoResource(int vendorId);
// The monitor program "gpu.exe" in the viewer's own folder (appDirectory;
// the program's folder when that is empty).
void monitorProgramPath(char* out, size_t size, const char* appDirectory);

// Shutdown: destroys the OpenGL page's extension list window if it was ever
// opened.
void destroyExtensionListWindow();

} // namespace quarvel

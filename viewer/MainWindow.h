// The main window (dialog 129): a tab control carrying the six pages, the
// demo group with its two combo boxes and Start buttons, the build line and
// "Quit". Its one-second timer shows the GPU temperature in the caption and
// refreshes the adapter page's live values.
#pragma once
#include <windows.h>

#include <cstddef>

namespace quarvel {

struct MainWindowState {
    HWND mainWindow = nullptr;
    HWND tabControl = nullptr;
    HWND adapterPage = nullptr;
    HWND openGlPage = nullptr;
    HWND cudaPage = nullptr;
    HWND openClPage = nullptr;
    HWND vulkanPage = nullptr;
    HWND d3dPage = nullptr;
    HWND toolsPage = nullptr;
    HWND aboutPage = nullptr;
    int selectedGlDemo = 0;
    int selectedClDemo = 0;
    UINT_PTR refreshTimerId = 1;
    bool titleTemperatureEnabled = true;  // the adapter page clears it without an adapter
    bool titleLongForm = true;            // false while minimised
};

MainWindowState& mainWindowState();

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The splash window the main window's initialisation closes.
void setSplashWindow(HWND splash);

// Reads the title temperature of GPU gpu; for GPU 0 and a non-zero value
// also writes it into the caption (long or short form). Returns it (0: no
// sensor, caption unchanged).
float updateTitleTemperature(int gpu);
// The adapter page's temperature field (control 1015) from
// updateTitleTemperature(0).
void refreshTemperatureField();

// Texts of the window (the degree sign is byte 0xB0 of the ANSI code page).
// "Brindlo Quarvel"
void formatMainCaption(char* out, size_t size);
// "Brindlo Quarvel - GPU: 51°C", or "GPU: 51°C" in the short form; the
// temperature is truncated toward zero.
void formatTemperatureCaption(char* out, size_t size, bool longForm, float celsius);
// "51.9°C / 125.4°F"
void formatTemperatureField(char* out, size_t size, float celsius);
// "Build: 1.11.1 [Mar 30 2011 @ 20:39:41]"
void formatBuildLine(char* out, size_t size);

// Tab item parameters: 0 adapter, 1 OpenGL, 3 CUDA, 4 OpenCL, 5 Tools,
// 6 About.
enum TabPage { kTabAdapter = 0, kTabOpenGl = 1, kTabCuda = 3, kTabOpenCl = 4, kTabTools = 5, kTabAbout = 6, kTabVulkan = 7, kTabD3d = 8 };
// The page a tab item parameter shows (an unknown one shows the OpenGL
// page): its dialog resource, and the page window once the main window made it.
int pageResourceForTabParameter(LPARAM parameter);
HWND pageForTabParameter(LPARAM parameter);

} // namespace quarvel

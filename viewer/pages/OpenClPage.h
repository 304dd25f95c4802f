// The OpenCL page's state that other code reads: the platform and device it
// shows last (the "OpenCL detailed information" window shows that device).
#pragma once
#include <windows.h>

namespace quarvel {

int shownClPlatform();
int shownClDevice();

// The "OpenCL detailed information" window (dialog 181).
INT_PTR CALLBACK clDetailsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace quarvel

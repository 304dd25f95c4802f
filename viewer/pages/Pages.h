// The six pages of the main window's tab control: their dialog procedures
// and what the main window calls of them.
#pragma once
#include <windows.h>

namespace quarvel {

INT_PTR CALLBACK adapterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK openGlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK toolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK cudaPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK openClPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The adapter page's live values (fan, load, clocks, voltage): every tick of
// the main window's timer.
void refreshAdapterPageLive(HWND page);

// Shutdown: destroys the OpenGL page's extension list window if it was ever
// opened.
void destroyExtensionListWindow();

} // namespace quarvel

// The "OpenGL Extensions List" window (dialog 134, modeless, made once and
// then only shown and hidden) and the "OpenGL Extension" window (dialog 136,
// modal over the list) that a double-click on a name opens.
#pragma once

#include <windows.h>

namespace quarvel {

// "Show All": creates the list window on first use (owned by owner, the
// OpenGL page) and shows it; later calls show the same window with the same
// list state. driverText is the adapter page's driver line.
void showExtensionsListWindow(HWND owner, const char* driverText);

// Shutdown: destroys the list window if it exists (the shell calls
// destroyExtensionListWindow of Pages.h, which is this).
void destroyExtensionsListWindow();

// The list window, null until "Show All" is first pressed and again once it
// is destroyed, by shutdown or with its owner (for tests).
HWND extensionsListWindow();
// Its keys go through the dialog manager whichever loop fetched them (the
// main dialog's, which runs none for it): Esc and Enter hide it, Tab moves
// the focus.

// Fills list 1047 of the list window: every row of the built-in table when
// showAll, else every extension the driver reports; sets label 1046.
void fillExtensionList(HWND window, bool showAll);

// Dialog procedures of resources 134 and 136.
INT_PTR CALLBACK extensionListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK extensionInfoProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The maker's page about OpenGL extensions (button 1142).
const char* makerExtensionsPageUrl();

}  // namespace quarvel

// The buttons of the About and Tools pages that talk to the maker's server,
// and the "Check For Update" window. The pages route their button ids here.
#pragma once
#include <windows.h>

namespace quarvel {

// The About page's "Check For Updates..." handler: the button says
// "Checking..." during the exchange; up to date gives the information box,
// anything else the "Check For Update" window owned by the page.
void onCheckForUpdates(HWND aboutPage);
// Dialog procedure of the "Check For Update" window (resource 140).
INT_PTR CALLBACK updateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Tools page's "Validation" box at the page's fill: the name edit says
// "Anonymous"; both edits take at most 127 characters.
void initValidationBox(HWND toolsPage);
// The Tools page's "Submit" handler.
void onSubmit(HWND toolsPage);

} // namespace quarvel

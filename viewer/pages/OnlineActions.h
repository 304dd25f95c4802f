// The two page buttons that talk to the maker's web server: the Tools page's
// validation "Submit" and the About page's "Check For Updates...".
#pragma once
#include <windows.h>

namespace quarvel {

// "Submit" (Tools page, button 1139): reads edits 1140 and 1141 of the page.
void onSubmit(HWND toolsPage);
// "Check For Updates..." (About page, button 1141).
void onCheckForUpdates(HWND aboutPage);

} // namespace quarvel

// The full report window (text report and XML export), opened from the Tools
// page's "Full XML Export" button.
#pragma once
#include <windows.h>

namespace quarvel {

// Runs the report window modally, owned by owner.
void openReportWindow(HWND owner);

} // namespace quarvel

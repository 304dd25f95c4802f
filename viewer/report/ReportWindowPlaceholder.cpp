// Placeholder until the report window lands: opens nothing.
#include "report/Report.h"

namespace quarvel {

void openReportWindow(HWND /*owner*/) {}

} // namespace quarvel

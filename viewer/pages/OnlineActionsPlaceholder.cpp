// Placeholder until the HTTP client lands: both buttons do nothing.
#include "pages/OnlineActions.h"

namespace quarvel {

void onSubmit(HWND /*toolsPage*/) {}
void onCheckForUpdates(HWND /*aboutPage*/) {}

} // namespace quarvel

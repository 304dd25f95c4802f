// Placeholder until the HTTP client lands: both buttons do nothing.
#include "pages/OnlineActions.h"

namespace quarvel {

void submitValidation(HWND /*toolsPage*/) {}
void checkForUpdates(HWND /*owner*/) {}

} // namespace quarvel

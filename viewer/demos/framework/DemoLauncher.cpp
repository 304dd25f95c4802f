// Placeholder until the demo framework lands: no demo starts.
#include "DemoLauncher.h"

namespace quarvel {

bool startGlDemo(HWND, int) { return false; }
bool startClDemo(HWND, int) { return false; }
bool startDemoFromCommandLine(HWND) { return false; }
void stopAllDemos() {}
void createDemoLock() {}
void deleteDemoLock() {}

} // namespace quarvel

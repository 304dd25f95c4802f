// Orvane's main window: start-up, menu commands, timers, painting and exit.
#pragma once

namespace orvane {

// Runs the monitor and returns the process exit code. When the collector does
// not stop in time at exit, the process ends inside this call.
int runMonitor(void* instance, int showCommand);

}  // namespace orvane

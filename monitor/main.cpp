// gpu.exe: Orvane, the GPU monitor.
#include <windows.h>

#include "MonitorWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return orvane::runMonitor(instance, showCommand);
}

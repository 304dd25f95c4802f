#include "CpuSpeed.h"

#include <windows.h>

#include <mutex>

#include "Pelicor.h"
#include "ViewerSettings.h"

namespace quarvel {

namespace {
std::mutex g_mutex;
HANDLE g_worker = nullptr;
bool g_done = false;

DWORD WINAPI measure(void*)
{
    Pelicor* engine = Pelicor::getInstance();
    startupSettings().cpuSpeedMHz = engine ? engine->getCpuSpeedMHz() : 0;
    return 0;
}
} // namespace

void startCpuSpeedMeasurement()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_worker || g_done)
        return;
    g_worker = CreateThread(nullptr, 0, measure, nullptr, 0, nullptr);
}

int viewerCpuSpeedMHz()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_done) {
        if (g_worker) {
            WaitForSingleObject(g_worker, INFINITE);
            CloseHandle(g_worker);
            g_worker = nullptr;
        } else {
            measure(nullptr);
        }
        g_done = true;
    }
    return startupSettings().cpuSpeedMHz;
}

} // namespace quarvel

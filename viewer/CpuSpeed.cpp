#include "CpuSpeed.h"

#include <mutex>

#include "Pelicor.h"
#include "StartupProbes.h"
#include "ViewerSettings.h"

namespace quarvel {

namespace {
std::mutex g_mutex;
bool g_measuredHere = false;
} // namespace

void measureCpuSpeed(const std::atomic<bool>* stop)
{
    Pelicor* engine = Pelicor::getInstance();
    startupSettings().cpuSpeedMHz = engine ? engine->getCpuSpeedMHz(stop) : 0;
}

int viewerCpuSpeedMHz()
{
    ProbeSet& probes = startupProbes();
    if (probes.started())
        return probes.wait(kProbeCpuSpeed, kFactsWaitMs) ? startupSettings().cpuSpeedMHz : 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_measuredHere) {
        measureCpuSpeed();
        g_measuredHere = true;
    }
    return startupSettings().cpuSpeedMHz;
}

} // namespace quarvel

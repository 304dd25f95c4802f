#include "StartupProbes.h"

#include <atomic>
#include <cstdio>

#include "CommandLine.h"
#include "CpuSpeed.h"
#include "MessageBoxes.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "inventory/Inventory.h"
#include "inventory/D3dProbe.h"
#include "inventory/VulkanProbe.h"
#include "physx/PhysxProbe.h"

namespace quarvel {

namespace {

// The CPU speed spins a core for a second: it waits for the other probes
// (at most this long) so that it does not slow them.
constexpr DWORD kCpuSpeedHoldMs = 3000;
constexpr DWORD kCpuSpeedHoldSliceMs = 10;
std::atomic<bool> g_cpuSpeedStop{false};

void runOpenGl()
{
    Pelicor* engine = Pelicor::getInstance();
    if (!engine)
        return;
    engine->probeOpenGl();
    limitDemoWindowSize(engine->getMaxViewportSize());
}

bool openClEnabled() { return startupSettings().openClProbeEnabled; }
void runPhysx() { probePhysxHardware(); }

void runCpuSpeed()
{
    const unsigned others = kAllFacts & ~probeBit(kProbeCpuSpeed);
    for (DWORD held = 0; held < kCpuSpeedHoldMs && !g_cpuSpeedStop.load(); held += kCpuSpeedHoldSliceMs)
        if (startupProbes().waitAll(others, kCpuSpeedHoldSliceMs))
            break;
    if (!g_cpuSpeedStop.load())
        measureCpuSpeed(&g_cpuSpeedStop);
}

// Quitting does not wait for the measurement: nobody reads it any more.
void stopCpuSpeed() { g_cpuSpeedStop.store(true); }

// One row per StartupProbe, in its order.
const ProbeRow kProbes[] = {
    {"opengl", nullptr, runOpenGl, nullptr},
    {"opencl", openClEnabled, probeOpenCl, nullptr},
    {"cuda", nullptr, probeCuda, nullptr},
    {"physx", nullptr, runPhysx, nullptr},
    {"vulkan", nullptr, probeVulkan, nullptr},
    {"d3d", nullptr, probeD3d, nullptr},
    {"cpuspeed", nullptr, runCpuSpeed, stopCpuSpeed},
};
static_assert(sizeof kProbes / sizeof kProbes[0] == kStartupProbeCount, "one row per probe");

int g_waiting = 0;

} // namespace

ProbeSet& startupProbes()
{
    static ProbeSet probes(kProbes, kStartupProbeCount);
    return probes;
}

void startStartupProbes()
{
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    const int cores = static_cast<int>(info.dwNumberOfProcessors);
    startupProbes().setConcurrency(cores > 2 ? cores - 1 : 1);
    startupProbes().start();
}

void allProbesMayRun() { startupProbes().setConcurrency(0); }

// Without started probes (a tool or a test that sets the facts itself) every
// fact counts as there.
bool factsReady(StartupProbe probe)
{
    const ProbeSet& probes = startupProbes();
    return !probes.started() || probes.isDone(probe);
}

bool waitingForFacts() { return g_waiting > 0; }

void formatPendingProbes(char* out, size_t size, unsigned mask)
{
    if (!out || size == 0)
        return;
    out[0] = '\0';
    const unsigned left = startupProbes().pending(mask);
    size_t used = 0;
    for (int i = 0; i < kStartupProbeCount && used < size; ++i) {
        if (!(left & (1u << i)))
            continue;
        const int n = snprintf(out + used, size - used, "%s%s", used ? ", " : "", kProbes[i].name);
        if (n < 0)
            break;
        used += static_cast<size_t>(n);
    }
}

bool waitForFacts(unsigned mask, HWND owner)
{
    ProbeSet& probes = startupProbes();
    if (!probes.started() || probes.pending(mask) == 0)
        return true;
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    ++g_waiting;
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    const DWORD begin = GetTickCount();
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        const unsigned left = probes.pending(mask);
        const DWORD spent = GetTickCount() - begin;
        if (left == 0 || spent >= kFactsWaitMs || quit)
            break;
        HANDLE events[ProbeSet::kMaxProbes];
        DWORD n = 0;
        for (int i = 0; i < kStartupProbeCount; ++i)
            if (left & (1u << i))
                events[n++] = probes.doneEvent(i);
        const DWORD result = MsgWaitForMultipleObjects(n, events, FALSE, kFactsWaitMs - spent, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + n)
            continue;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (quit)
        PostQuitMessage(quitCode);
    --g_waiting;
    SetCursor(previous);
    if (disable)
        EnableWindow(owner, TRUE);
    return probes.pending(mask) == 0;
}

bool waitForFactsOrWarn(unsigned mask, HWND owner)
{
    if (waitForFacts(mask, owner))
        return true;
    char names[128];
    formatPendingProbes(names, sizeof names, mask);
    showWarning("Still gathering the facts this needs (%s). Please try again in a moment.", names);
    return false;
}

} // namespace quarvel

#include "DemoThread.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "BenchmarkLog.h"
#include "DemoCatalogue.h"
#include "MessageBoxes.h"
#include "TestFaults.h"
#include "ViewerSettings.h"

namespace quarvel {

namespace {
int64_t counterNow()
{
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

// Appends "test name,frames,loop ms,GL ms" to the file the environment names
// (the benchmark script's split of the frame time).
void writeProfile(const DemoSlot& slot, const char* testName)
{
    char path[MAX_PATH] = {};
    if (!slot.profile.enabled || !GetEnvironmentVariableA("QUARVEL_DEMO_PROFILE", path, sizeof path))
        return;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    double toMs = 1000.0 / static_cast<double>(f.QuadPart);
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    fprintf(file, "%s,%u,%.3f,%.3f\n", testName, slot.profile.frames,
            static_cast<double>(slot.profile.loopTicks) * toMs, static_cast<double>(slot.profile.glTicks) * toMs);
    fclose(file);
}
} // namespace

void demoSetCaption(DemoSlot& slot, const char* format, ...)
{
    char caption[512];
    va_list args;
    va_start(args, format);
    vsnprintf(caption, sizeof caption, format, args);
    va_end(args);
    SetWindowTextA(slot.window, caption);
}

bool demoCreateGlWindow(DemoSlot& slot, GlWindow& glWindow, GlContextVersion version)
{
    RECT client = {};
    GetClientRect(slot.window, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (!glWindow.create(slot.window, width, height, slot.msaaSamples, version)) {
        glWindow.release();
        return false;
    }
    slot.viewportWidth = width;
    slot.viewportHeight = height;
    slot.msaaReported = glWindow.samplesInUse;
    if (failOnceForTest("demo_setup_alloc"))
        throw std::bad_alloc();
    demoSetCaption(slot, "%s - %s - [ThreadID=%d]", kProductName, slot.info ? slot.info->title : "",
                   static_cast<int>(GetCurrentThreadId()));
    slot.windowReady = 1;
    return true;
}

void demoLoopStart(DemoSlot& slot)
{
    char path[8];
    slot.profile.enabled = GetEnvironmentVariableA("QUARVEL_DEMO_PROFILE", path, sizeof path) > 0;
    slot.timer.start();
    slot.stats.lastTimeMs = slot.timer.elapsedMs();
}

bool demoFrameBegin(DemoSlot& slot, uint32_t* deltaMs)
{
    FrameProfile& p = slot.profile;
    if (p.enabled) {
        int64_t now = counterNow();
        if (p.frameStart)
            p.loopTicks += now - p.frameStart;
        p.frameStart = now;
    }
    if (slot.stopRequested.load()) {
        if (failOnceForTest("demo_stop_hang")) {
            // As a thread stuck in its driver's draw call: under the demo
            // lock, deaf to its stop.
            DemoLockGuard hold;
            Sleep(kStopHangMs);
        }
        return false;
    }
    uint32_t before = slot.stats.lastTimeMs;
    advanceFrameClock(slot.stats, slot.timer.elapsedMs());
    if (deltaMs)
        *deltaMs = slot.stats.lastTimeMs - before;
    unsigned duration = demoSettings().benchDurationMs;
    if (duration != 0 && slot.stats.elapsedMs >= duration)
        return false;
    if (p.enabled)
        p.glStart = counterNow();
    return true;
}

bool demoFrameEnd(DemoSlot& slot)
{
    FrameProfile& p = slot.profile;
    if (p.enabled) {
        p.glTicks += counterNow() - p.glStart;
        p.frames += 1;
    }
    return countFrame(slot.stats);
}

void demoFrameSleep()
{
    int ms = demoSettings().frameSleepMs;
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}

void demoEndRun(DemoSlot& slot, const char* testName)
{
    writeBenchmarkRow(slot, testName);
    writeProfile(slot, testName);
}

void demoCloseWindows(DemoSlot& slot, bool closeApp)
{
    // The window may be destroyed as soon as the flag is up (its slot entry
    // then cleared): read it first.
    HWND window = slot.window;
    slot.windowReleased = 1;
    SendMessageA(window, WM_CLOSE, 0, 0);
    if (closeApp && demoSettings().closeAppAtEnd && slot.mainWindow)
        SendMessageA(slot.mainWindow, WM_CLOSE, 0, 0);
}

void demoFail(DemoSlot& slot, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showMessageV(MessageKind::Error, format, args);
    va_end(args);
    demoCloseWindows(slot, false);
}

int demoShaderVersion(int, int minor)
{
    return minor >= 2 ? 150 : 140;
}

bool demoContextIsGl31(int major, int minor)
{
    return major >= 4 || (major == 3 && minor >= 1);
}

bool demoContextIsGl40(int major, int /*minor*/)
{
    return major >= 4;
}

bool demoOpenContext(DemoSlot& slot, GlWindow& glWindow, GlContextVersion version, const char* creationMessage,
                     bool (*versionOk)(int major, int minor), const char* versionMessage, int* major, int* minor)
{
    if (!demoCreateGlWindow(slot, glWindow, version)) {
        demoFail(slot, "%s", creationMessage);
        return false;
    }
    *major = 0;
    *minor = 0;
    if (!glWindow.queryContextVersion(major, minor) || !versionOk(*major, *minor)) {
        showError("%s", versionMessage);
        glWindow.release();
        demoCloseWindows(slot, false);
        return false;
    }
    return true;
}

} // namespace quarvel

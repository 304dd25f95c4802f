// The launcher, the demo window and the thread contract with real windows and
// threads, and the three raw-OpenGL demos on the machine's OpenGL (under
// Wine: Mesa's llvmpipe), each in a window of its own made by this test;
// last, two OpenGL 2 demos side by side on the engine the viewer starts.
#include <windows.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MessageBoxes.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "demos/framework/BenchmarkLog.h"
#include "demos/framework/DemoCatalogue.h"
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/framework/GlWindow.h"
#include "demos/gl2/FurDemo.h"
#include "demos/gl2/Gl2DemoCommon.h"
#include "demos/gl2/Gl2DemoFacts.h"
#include "demos/gl2/ToonDemo.h"
#include "demos/gl34/Gl34Demos.h"
#include "demos/gl34/Gl34Scene.h"
#include "nuvra/Nuvra.h"
#include "inventory/ClInventory.h"

using namespace quarvel;

namespace {

// Progress unbuffered: a run stopped by its time-out still shows the test
// that was running.
const int g_unbufferedOutput = setvbuf(stdout, nullptr, _IONBF, 0);

// The demo window from an in-memory template (the test program carries no
// resources): a captioned popup without controls on demoWindowProc.
HWND makeDemoWindow(HWND parent)
{
    alignas(4) WORD buffer[64] = {};
    DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t->cx = 200;
    t->cy = 200;
    // menu, class and title: three empty words after the header
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t, parent, demoWindowProc, 0);
}

std::atomic<int> g_optionsCalls{0};
std::atomic<int> g_windowCalls{0};
INT_PTR g_optionsResult = IDOK;
int g_optionsWidth = 0;

INT_PTR fakeOptions(HWND, int* width, int* height)
{
    ++g_optionsCalls;
    if (g_optionsResult == IDOK && g_optionsWidth) {
        *width = g_optionsWidth;
        *height = g_optionsWidth;
    }
    return g_optionsResult;
}

HWND countedWindow(HWND parent)
{
    ++g_windowCalls;
    return makeDemoWindow(parent);
}

const LaunchUi kTestUi = {fakeOptions, countedWindow};

std::vector<std::string> g_errors;
void collectMessages(MessageKind kind, const char*, const char* text)
{
    if (kind == MessageKind::Error)
        g_errors.push_back(text);
}

// Pumps this thread's messages until done() or the timeout; true when done.
template <typename Done>
bool pumpUntil(Done done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

bool slotEnded(DemoSlot& slot)
{
    return !IsWindow(slot.window) && reapDemoSlot(slot) && !slot.threadHandle;
}

// A demo that keeps the contract but draws nothing: waits for its stop, or
// for its release event when it ignores stops.
HANDLE g_release = nullptr;
std::atomic<int> g_runs{0};
void politeDemo(DemoSlot& slot)
{
    ++g_runs;
    demoLoopStart(slot);
    while (demoFrameBegin(slot)) {
        Sleep(5);
        demoFrameEnd(slot);
    }
    slot.finished = 1;
    demoCloseWindows(slot, true);
}
void stubbornDemo(DemoSlot& slot)
{
    ++g_runs;
    WaitForSingleObject(g_release, 10000);
    slot.finished = 1;
    demoCloseWindows(slot, false);
}

// A demo slow to let go of its window after its stop (as one still in its
// last frame or releasing its surface): after its stop it sets its caption
// (a message the UI thread must answer), then waits for its release event
// before closing its window; lingerAfterClose waits after the close request
// instead, the window already let go of.
std::atomic<int> g_lingerAfterClose{0};
void slowToLetGoDemo(DemoSlot& slot)
{
    ++g_runs;
    demoLoopStart(slot);
    while (demoFrameBegin(slot)) {
        Sleep(5);
        demoFrameEnd(slot);
    }
    demoSetCaption(slot, "stopping");
    if (!g_lingerAfterClose)
        WaitForSingleObject(g_release, 10000);
    slot.finished = 1;
    demoCloseWindows(slot, false);
    if (g_lingerAfterClose)
        WaitForSingleObject(g_release, 10000);
}

class DemoThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettingsToDefaults();
        setLaunchUi(&kTestUi);
        setMessageHook(collectMessages);
        g_errors.clear();
        g_optionsCalls = 0;
        g_windowCalls = 0;
        g_optionsResult = IDOK;
        g_optionsWidth = 0;
        g_runs = 0;
        g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        snprintf(workDir_, sizeof workDir_, "%squarvel_demo_%lu", dir, GetCurrentProcessId());
        CreateDirectoryA(workDir_, nullptr);
        GetCurrentDirectoryA(sizeof oldDir_, oldDir_);
        SetCurrentDirectoryA(workDir_);
        DeleteFileA("bench_result.csv");
    }
    void TearDown() override
    {
        SetEvent(g_release);
        EXPECT_TRUE(pumpUntil([] { return !demoThreadsRunning(); }, 10000));
        for (int n = 1; n <= kDemoSlotCount; ++n)
            if (IsWindow(demoSlot(n)->window))
                DestroyWindow(demoSlot(n)->window);
        CloseHandle(g_release);
        DeleteFileA("bench_result.csv");
        SetCurrentDirectoryA(oldDir_);
        RemoveDirectoryA(workDir_);
        setLaunchUi(nullptr);
        setMessageHook(nullptr);
    }
    char workDir_[MAX_PATH] = {};
    char oldDir_[MAX_PATH] = {};
};

std::vector<std::string> readLines(const char* path)
{
    std::ifstream f(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> splitPlain(const std::string& row)
{
    std::vector<std::string> out;
    std::stringstream s(row);
    std::string field;
    while (std::getline(s, field, ','))
        out.push_back(field);
    if (!row.empty() && row.back() == ',')
        out.push_back("");
    return out;
}

TEST_F(DemoThreads, BusySlotIsRefusedUntilItsThreadHasReallyEnded)
{
    DemoSlot& slot = *demoSlot(3);
    HWND window = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, slot, 2, stubbornDemo, &window, false));
    EXPECT_EQ(g_optionsCalls, 0);
    EXPECT_EQ(slot.window, window);
    EXPECT_EQ(slot.stats.minFps, 10000u);
    HWND second = nullptr;
    EXPECT_FALSE(launchDemo(nullptr, slot, 2, stubbornDemo, &second, false));
    // stopDemo waits 100 ms; the thread ignores it and keeps the slot busy
    EXPECT_TRUE(stopDemo(slot));
    EXPECT_NE(slot.threadHandle, nullptr);
    EXPECT_FALSE(launchDemo(nullptr, slot, 2, stubbornDemo, &second, false));
    EXPECT_EQ(g_runs, 1);
    SetEvent(g_release);
    ASSERT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 5000));
    ResetEvent(g_release);
    EXPECT_FALSE(stopDemo(slot));  // no thread any more
    EXPECT_TRUE(launchDemo(nullptr, slot, 2, politeDemo, &second, false));
    EXPECT_TRUE(stopDemo(slot));
    EXPECT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 5000));
}

TEST_F(DemoThreads, CancelledOptionsOrMissingRoutineMakeNothing)
{
    DemoSlot& slot = *demoSlot(2);
    HWND window = nullptr;
    g_optionsResult = IDCANCEL;
    EXPECT_FALSE(launchDemo(nullptr, slot, 1, politeDemo, &window, true));
    EXPECT_EQ(g_optionsCalls, 1);
    EXPECT_EQ(g_windowCalls, 0);
    EXPECT_EQ(slot.threadHandle, nullptr);
    EXPECT_FALSE(launchDemo(nullptr, slot, 1, nullptr, &window, false));
    EXPECT_FALSE(launchDemo(nullptr, slot, 1, politeDemo, nullptr, false));
    EXPECT_EQ(g_windowCalls, 0);
    EXPECT_EQ(window, nullptr);
    // OpenCL: a device type the platform lacks is refused with its box; a
    // demo whose routine does not exist yet makes nothing either
    for (int type : {kClDeviceTypeCpu, kClDeviceTypeGpu}) {
        g_errors.clear();
        EXPECT_FALSE(launchClDemo(kClJulia, nullptr, type, false));
        bool present = type == kClDeviceTypeCpu ? clHasCpuDevice(0) : clHasGpuDevice(0);
        if (!present) {
            ASSERT_EQ(g_errors.size(), 1u);
            EXPECT_EQ(g_errors[0], type == kClDeviceTypeCpu
                                       ? "OpenCL CPU not supported on the selected platform.\n\rBye..."
                                       : "OpenCL GPU not supported on the selected platform.\n\rBye...");
        } else {
            EXPECT_TRUE(g_errors.empty());
        }
    }
    EXPECT_EQ(g_windowCalls, 0);
    EXPECT_EQ(demoSettings().clDeviceType.load(), kClDeviceTypeGpu);  // unchanged by refused launches
}

TEST_F(DemoThreads, OptionsSizeIsUsedAndNeverBelowOnePixel)
{
    DemoSlot& slot = *demoSlot(2);
    HWND window = nullptr;
    g_optionsWidth = -7;  // what a typed "-7" would give
    ASSERT_TRUE(launchDemo(nullptr, slot, 1, politeDemo, &window, true));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_GE(r.right - r.left, 1);
    EXPECT_GE(r.bottom - r.top, 1);
    stopDemo(slot);
    ASSERT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 5000));
    g_optionsWidth = 320;
    ASSERT_TRUE(launchDemo(nullptr, slot, 1, politeDemo, &window, true));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 320);
    stopDemo(slot);
    ASSERT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 5000));
}

TEST_F(DemoThreads, EscapeStopsOneDemoWhileAnotherRuns)
{
    HWND a = nullptr, b = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(2), 1, politeDemo, &a, false));
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(3), 2, politeDemo, &b, false));
    char caption[256] = {};
    GetWindowTextA(a, caption, sizeof caption);
    EXPECT_STREQ(caption, "Quarvel - GL 3.x - Illuminated Torus - Initialization in progress...");
    PostMessageA(a, WM_CHAR, 27, 0);
    ASSERT_TRUE(pumpUntil([&] { return slotEnded(*demoSlot(2)); }, 5000));
    // The destroyed window's handle is gone from its slot: a new window that
    // gets the same value later is no one's demo window.
    EXPECT_EQ(demoSlot(2)->window.load(), nullptr);
    EXPECT_EQ(demoSlot(3)->window.load(), b);
    EXPECT_TRUE(IsWindow(b));
    EXPECT_NE(demoSlot(3)->threadHandle, nullptr);
    EXPECT_EQ(WaitForSingleObject(demoSlot(3)->threadHandle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(stopAllDemos());
    EXPECT_FALSE(demoThreadsRunning());
}

TEST_F(DemoThreads, EscapeNeverDestroysTheWindowUnderItsRunningThread)
{
    struct Case {
        bool lingerAfterClose;
        bool windowLivesUntilRelease;  // hidden meanwhile
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.lingerAfterClose ? "lingers after its close request" : "slow to close its window");
        g_lingerAfterClose = c.lingerAfterClose;
        ResetEvent(g_release);
        DemoSlot& slot = *demoSlot(4);
        HWND window = nullptr;
        ASSERT_TRUE(launchDemo(nullptr, slot, 3, slowToLetGoDemo, &window, false));
        EXPECT_TRUE(IsWindowVisible(window));
        PostMessageA(window, WM_CHAR, 27, 0);
        // hidden at once; the caption the thread sets after its stop is answered
        auto stoppingShown = [&] {
            char caption[64] = {};
            GetWindowTextA(window, caption, sizeof caption);
            return !IsWindow(window) || strcmp(caption, "stopping") == 0;
        };
        ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(window) && stoppingShown(); }, 5000));
        // the thread has not ended: the slot stays busy either way
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(WaitForSingleObject(slot.threadHandle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        HWND second = nullptr;
        EXPECT_FALSE(launchDemo(nullptr, slot, 3, politeDemo, &second, false));
        EXPECT_EQ(IsWindow(window) != FALSE, c.windowLivesUntilRelease);
        EXPECT_FALSE(IsWindowVisible(window));
        SetEvent(g_release);
        ASSERT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 5000));
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_EQ(g_runs, 2);
}

TEST_F(DemoThreads, CommandLineStartsTheFirstDemoOfTheListOnly)
{
    bool* flags = demoOptions().startDemo;
    flags[kStartGl3Triangle] = true;
    flags[kStartGl3Torus] = true;
    flags[kStartGl2Toon] = true;
    demoSettings().benchDurationMs = 60000;
    ASSERT_TRUE(startDemoFromCommandLine(nullptr));
    EXPECT_EQ(g_optionsCalls, 0);  // no options dialog
    EXPECT_NE(demoSlot(2)->threadHandle, nullptr);  // the torus, first of the list
    EXPECT_EQ(demoSlot(3)->threadHandle, nullptr);
    EXPECT_EQ(demoSlot(10)->threadHandle, nullptr);
    char caption[256] = {};
    GetWindowTextA(demoSlot(2)->window, caption, sizeof caption);
    EXPECT_NE(strstr(caption, "GL 3.x - Illuminated Torus"), nullptr) << caption;
    EXPECT_TRUE(stopAllDemos());
    // An OpenCL start option comes before every OpenGL one: when its device
    // is missing nothing else starts.
    if (!clHasGpuDevice(0)) {
        flags[kStartClParticles] = true;
        g_errors.clear();
        EXPECT_FALSE(startDemoFromCommandLine(nullptr));
        EXPECT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(demoSlot(2)->threadHandle, nullptr);
    }
}

TEST_F(DemoThreads, ShutdownWaitIsBoundedAndReportsAThreadThatStillRuns)
{
    HWND a = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(5), 4, stubbornDemo, &a, false));
    DWORD start = GetTickCount();
    EXPECT_FALSE(stopAllDemos());
    DWORD spent = GetTickCount() - start;
    EXPECT_GE(spent, kDemoShutdownWaitMs - 100);
    EXPECT_LT(spent, kDemoShutdownWaitMs + 2000);
    EXPECT_TRUE(demoThreadsRunning());
}

// Demos whose routine ends by an exception: in their set-up (before their
// loop), mid-run, or after they let go of their window.
void outOfMemoryInSetUp(DemoSlot&)
{
    ++g_runs;
    throw std::bad_alloc();  // as new does for a model larger than the address space
}
void failsMidRun(DemoSlot& slot)
{
    ++g_runs;
    demoLoopStart(slot);
    demoFrameBegin(slot);
    throw std::runtime_error("a demo's own fault");
}
void failsAfterItsWindow(DemoSlot& slot)
{
    ++g_runs;
    demoCloseWindows(slot, false);
    throw std::bad_alloc();
}

TEST_F(DemoThreads, ADemoEndedByAnExceptionShowsItsErrorAndReleasesItsWindow)
{
    struct Case {
        const char* name;
        DemoThreadRoutine routine;
        const char* error;  // the error's end; null: no box
    } cases[] = {
        {"out of memory in its set-up", outOfMemoryInSetUp, ": not enough memory to go on; the demo was stopped."},
        {"an exception mid-run", failsMidRun, ": an unexpected error stopped the demo."},
        {"out of memory after its window", failsAfterItsWindow, nullptr},
    };
    for (const Case& c : cases) {
        g_errors.clear();
        DemoSlot& slot = *demoSlot(4);
        HWND window = nullptr;
        ASSERT_TRUE(launchDemo(nullptr, slot, 3, c.routine, &window, false)) << c.name;
        ASSERT_TRUE(pumpUntil([&] { return slotEnded(slot); }, 10000)) << c.name;
        EXPECT_FALSE(IsWindow(window)) << c.name;
        if (!c.error) {
            EXPECT_TRUE(g_errors.empty()) << c.name << ": " << (g_errors.empty() ? "" : g_errors[0]);
            continue;
        }
        ASSERT_EQ(g_errors.size(), 1u) << c.name;
        const std::string expected = std::string(GlDemoCatalogue[3].title) + c.error;
        EXPECT_EQ(g_errors[0], expected) << c.name;
    }
    // The slot takes the next demo.
    HWND window = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(4), 3, politeDemo, &window, false));
    EXPECT_TRUE(stopDemo(*demoSlot(4)));
    EXPECT_TRUE(pumpUntil([&] { return slotEnded(*demoSlot(4)); }, 5000));
    EXPECT_EQ(g_runs, 4);
}

// ---------------------------------------------------------------- real demos

struct DemoCase {
    int glIndex;
    DemoThreadRoutine routine;
    const char* testName;
    const char* captionPart;
};

void runTimedDemo(const DemoCase& c, int durationMs)
{
    DemoSettings& settings = demoSettings();
    settings.benchDurationMs = static_cast<unsigned>(durationMs);
    settings.logResults = true;
    DemoSlot& slot = *demoSlot(glDemoSlotNumber(c.glIndex));
    HWND window = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, slot, c.glIndex, c.routine, &window, false));
    std::string lastCaption;
    bool ended = pumpUntil(
        [&] {
            char caption[256] = {};
            if (IsWindow(window) && GetWindowTextA(window, caption, sizeof caption) && strstr(caption, "FPS="))
                lastCaption = caption;
            return slotEnded(slot);
        },
        static_cast<DWORD>(durationMs) + 20000);
    ASSERT_TRUE(ended) << c.testName;
    for (const std::string& e : g_errors)
        ADD_FAILURE() << c.testName << ": " << e;
    ASSERT_TRUE(g_errors.empty());
    EXPECT_EQ(slot.finished.load(), 1);
    EXPECT_NE(lastCaption.find(c.captionPart), std::string::npos) << lastCaption;
    EXPECT_EQ(lastCaption.find("Quarvel - "), 0u) << lastCaption;

    std::vector<std::string> lines = readLines("bench_result.csv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\n", std::string(kBenchmarkHeader));
    std::vector<std::string> f = splitPlain(lines[1]);
    ASSERT_EQ(f.size(), 19u) << lines[1];
    EXPECT_EQ(f[7], c.testName);
    EXPECT_EQ(f[9], std::to_string(slot.viewportWidth));
    EXPECT_EQ(f[10], std::to_string(slot.viewportHeight));
    EXPECT_GT(slot.viewportWidth, 0);
    EXPECT_EQ(f[18], "NULL");
    int avg = atoi(f[15].c_str()), mn = atoi(f[16].c_str()), mx = atoi(f[17].c_str());
    EXPECT_GT(avg, 0);
    EXPECT_LE(mn, avg);
    EXPECT_GE(mx, avg);
    printf("%s: %s\n", c.testName, lines[1].c_str());
}

TEST_F(DemoThreads, TriangleRunsTimedAndLogsOneRow)
{
    runTimedDemo({2, triangleDemoThread, "GL3_TriangleOfDeath", "Triangle of Death - ThreadID="}, 2500);
}

TEST_F(DemoThreads, TorusRunsTimedAndLogsOneRow)
{
    runTimedDemo({1, torusDemoThread, "GL3_IlluminatedTorus", "Illuminated Torus - ThreadID="}, 2500);
}

TEST_F(DemoThreads, TessellationRunsTimedAndLogsOneRow)
{
    demoOptions().tessLevelOuter = 100.0f;
    demoOptions().tessLevelInner = 0.5f;
    runTimedDemo({0, tessellationDemoThread, "GL4_Tessellation", "Tessellation of Death - ThreadID="}, 2500);
    // clamped in place to the driver's range (llvmpipe: 64)
    EXPECT_LE(demoOptions().tessLevelOuter, 64.0f);
    EXPECT_GE(demoOptions().tessLevelOuter, 32.0f);
    EXPECT_FLOAT_EQ(demoOptions().tessLevelInner, 1.0f);
}

TEST_F(DemoThreads, TwoRawDemosRunSideBySide)
{
    DemoSettings& settings = demoSettings();
    settings.benchDurationMs = 2000;
    settings.logResults = true;
    HWND a = nullptr, b = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(2), 1, torusDemoThread, &a, false));
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(3), 2, triangleDemoThread, &b, false));
    ASSERT_TRUE(pumpUntil([] { return slotEnded(*demoSlot(2)) && slotEnded(*demoSlot(3)); }, 30000));
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    std::vector<std::string> lines = readLines("bench_result.csv");
    ASSERT_EQ(lines.size(), 3u);
    std::string both = lines[1] + "|" + lines[2];
    EXPECT_NE(both.find(",GL3_IlluminatedTorus,"), std::string::npos);
    EXPECT_NE(both.find(",GL3_TriangleOfDeath,"), std::string::npos);
}

// Two demos' frames never overlap: a raw OpenGL demo whose frame stays a few
// milliseconds in its drawing and counts the frames it found another demo
// drawing at the same time. (Two threads drawing at once can stop both for
// good inside Mesa's llvmpipe under Wine.)
std::atomic<int> g_drawing{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_probeFrames{0};
void overlapProbeDemo(DemoSlot& slot)
{
    Gl34Scene scene;
    if (!gl34OpenGl31(slot, scene) || !gl34AddLogo(slot, scene, demoShaderVersion(scene.major, scene.minor), false))
        return;
    static const Gl34Demo kProbe = {"GL3_Probe", "Probe", false, {0, 0, 0}};
    gl34Run(slot, scene, kProbe, [](float) {
        if (++g_drawing > 1)
            ++g_overlaps;
        Sleep(4);
        ++g_probeFrames;
        --g_drawing;
    });
}

TEST_F(DemoThreads, TwoDemosNeverDrawAtTheSameTime)
{
    demoSettings().benchDurationMs = 1500;
    HWND a = nullptr, b = nullptr;
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(2), 1, overlapProbeDemo, &a, false));
    ASSERT_TRUE(launchDemo(nullptr, *demoSlot(3), 2, overlapProbeDemo, &b, false));
    ASSERT_TRUE(pumpUntil([] { return slotEnded(*demoSlot(2)) && slotEnded(*demoSlot(3)); }, 30000));
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    EXPECT_GT(g_probeFrames.load(), 40);  // both ran for 1.5 s at up to 250 frames a second
    EXPECT_EQ(g_overlaps.load(), 0);
}

// ---------------------------------------------------------------- GL window

TEST(GlWindowSearch, SimultaneousMultisampleSearchesAllSucceed)
{
    // Each search registers a throw-away window class; searches of several
    // threads at once must not unregister each other's class.
    int single = findMultisamplePixelFormat(4);
    if (single == 0)
        GTEST_SKIP() << "no multisample pixel format on this driver";
    for (int round = 0; round < 3; ++round) {
        std::vector<int> results(6, -1);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&results, i] { results[i] = findMultisamplePixelFormat(4); });
        for (auto& t : threads)
            t.join();
        for (int r : results)
            EXPECT_EQ(r, single) << "round " << round;
    }
}

TEST(GlWindowSearch, ContextVersionsAndTheTessellationStages)
{
    HWND window = CreateWindowExA(0, "STATIC", "gl", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    GlWindow gl;
    ASSERT_TRUE(gl.create(window, 64, 64, 0, 4));
    int major = 0, minor = 0;
    ASSERT_TRUE(gl.queryContextVersion(&major, &minor));
    EXPECT_GE(major, 4);
    // The shipped control stage compiles; the same stage with a write to the
    // compatibility built-in gl_FrontColor is printed for the record.
    const char* withFrontColor =
        "#version 400 core\nlayout(vertices = 3) out;\nout vec4 Colors[];\nvoid main()\n{\n"
        "gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
        "gl_out[gl_InvocationID].gl_FrontColor = vec4(1.0);\nColors[gl_InvocationID] = vec4(1.0);\n"
        "gl_TessLevelOuter[0] = 2.0;\ngl_TessLevelInner[0] = 2.0;\n}";
    GpuProgram probe;
    bool accepted = probe.addStage(3, withFrontColor);
    printf("a control stage writing gl_FrontColor: %s %s\n", accepted ? "accepted" : "rejected", probe.lastLog());
    probe.destroy();
    gl.release();
    EXPECT_FALSE(gl.created);
    // An unknown version code makes nothing.
    GlWindow none;
    EXPECT_FALSE(none.create(window, 64, 64, 0, 9));
    EXPECT_FALSE(none.created);
    DestroyWindow(window);
}

} // namespace

// ------------------------------------------------- OpenGL 2 demos side by side

namespace {

// Width of GL texture `id` in the objects the render windows share, read
// through a window of the test's own under the demo lock (0: no texture).
int sharedTextureWidth(unsigned id)
{
    using namespace Kalidor_nsp;
    EnterCriticalSection(demoLock());
    HWND wnd = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    kdRenderer* r = kdRenderer::getInstance();
    kdRenderWindow* probe = r->createRenderWindow(wnd, 16, 16, 32, 24, 8, 0, KD_DOUBLE_BUFFER, KD_WINDOWED, 0);
    GLint width = 0;
    if (probe && glIsTexture(id)) {
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (probe)
        r->destroyRenderWindow(probe);
    DestroyWindow(wnd);
    LeaveCriticalSection(demoLock());
    return width;
}

}  // namespace

// Fur, closed; the toon demo started; fur again beside it: the fur demo's
// textures of its first run are gone with that run, and its second start
// deletes nothing of the toon's (its logo keeps its picture).
TEST_F(DemoThreads, FurRestartLeavesTheOtherRunningDemosTexturesAlone)
{
    EXPECT_FALSE(Gl2EngineFacts().hasCapability(25));  // no engine yet: no facts
    createDemoLock();  // the OpenGL 2 demos draw under it
    // The engine as the viewer starts it (its OpenGL probe included).
    ASSERT_TRUE(Pelicor::getInstance()->init(0, 0, 64, 64, startupSettings().glMajor, startupSettings().glMinor));
    ASSERT_TRUE(Gl2EngineFacts().hasCapability(25)) << "no OpenGL 2.0 on this machine";
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    *strrchr(exe, '\\') = 0;
    snprintf(startupSettings().appDirectory, sizeof startupSettings().appDirectory, "%s\\", exe);
    DemoSlot& fur = *demoSlot(glDemoSlotNumber(3));
    DemoSlot& toon = *demoSlot(glDemoSlotNumber(9));
    auto start = [&](DemoSlot& slot, int glIndex, DemoThreadRoutine routine) {
        HWND window = nullptr;
        EXPECT_TRUE(launchDemo(nullptr, slot, glIndex, routine, &window, false));
        EXPECT_TRUE(pumpUntil([&] { return slot.windowReady.load() == 1 || slotEnded(slot); }, 60000));
        pumpUntil([] { return false; }, 300);  // a few frames
        return window;
    };

    HWND first = start(fur, 3, furDemoThread);
    ASSERT_EQ(fur.windowReady.load(), 1) << (g_errors.empty() ? "" : g_errors[0]);
    PostMessageA(first, WM_CHAR, 27, 0);
    ASSERT_TRUE(pumpUntil([&] { return slotEnded(fur); }, 20000));
    char shell[64], color[MAX_PATH];
    snprintf(shell, sizeof shell, "FurShellTex9_%d", fur.demoId);
    gl2MediaPath("media/textures/fur_color.jpg", color, sizeof color);
    for (const char* name : {shell, color})
        EXPECT_EQ(Kalidor_nsp::kdTextureMgr::getInstance()->getTextureByName(name), nullptr) << name << " outlived its run";

    HWND toonWindow = start(toon, 9, toonDemoThread);
    ASSERT_EQ(toon.windowReady.load(), 1);
    const Gl2DemoObjects* toonData = static_cast<const Gl2DemoObjects*>(toon.demoData);
    ASSERT_TRUE(toonData && toonData->logoTexture);
    const unsigned logo = toonData->logoTexture->getGlId();
    const int logoWidth = sharedTextureWidth(logo);
    ASSERT_GT(logoWidth, 0);

    HWND second = start(fur, 3, furDemoThread);
    ASSERT_EQ(fur.windowReady.load(), 1);
    EXPECT_EQ(sharedTextureWidth(logo), logoWidth) << "the toon's logo texture was deleted or replaced";
    EXPECT_TRUE(g_errors.empty()) << g_errors[0];
    PostMessageA(second, WM_CHAR, 27, 0);
    PostMessageA(toonWindow, WM_CHAR, 27, 0);
    EXPECT_TRUE(pumpUntil([&] { return slotEnded(fur) && slotEnded(toon); }, 20000));
    Pelicor::getInstance()->shutdown();
}

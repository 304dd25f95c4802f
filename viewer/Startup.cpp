#include "Startup.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PagesDump.h"
#include "StartupProbes.h"
#include "StartupTrace.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"
#include "inventory/Inventory.h"
#include "inventory/VulkanProbe.h"
#include "nuvra/Nuvra.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_resource.h"
#include "report/Report.h"

namespace quarvel {

const char* const kSplashMessage = "Scanning graphics hardware in progress.\n\rPlease wait...";
const char* const kEngineInitFailedMessage = "Could not initialize Pelicor. Quarvel startup failed. Bye!";

namespace {

HINSTANCE g_instance = nullptr;

// The engine's probe window: origin and size.
constexpr int kProbeX = 0, kProbeY = 0, kProbeWidth = 64, kProbeHeight = 64;

void fillAppDirectory()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    char drive[_MAX_DRIVE] = {};
    char directory[_MAX_DIR] = {};
    if (_splitpath_s(path, drive, sizeof drive, directory, sizeof directory, nullptr, 0, nullptr, 0) != 0)
        return;
    snprintf(startupSettings().appDirectory, sizeof startupSettings().appDirectory, "%s%s", drive, directory);
}

INT_PTR CALLBACK splashProc(HWND splash, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        char text[128];
        formatSplashProduct(text, sizeof text);
        SetDlgItemTextA(splash, IDC_SPLASH_PRODUCT, text);
        SetDlgItemTextA(splash, IDC_SPLASH_MESSAGE, kSplashMessage);
        return FALSE;  // no focus: giving it would activate the splash
    }
    case WM_CLOSE:
        DestroyWindow(splash);
        setSplashWindow(nullptr);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND showSplash()
{
    HWND splash = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_SPLASH), nullptr, splashProc, 0);
    if (!splash)
        return nullptr;
    // Shown without taking the activation: the main window takes it when it
    // appears, and a splash that never was the active window goes away at
    // once (X11 window managers are not asked to withdraw it first).
    ShowWindow(splash, SW_SHOWNOACTIVATE);
    UpdateWindow(splash);
    RedrawWindow(splash, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return splash;
}

int environmentNumber(const char* name)
{
    char value[32] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return 0;
    return atoi(value);
}

// Test hook: keeps the splash up (answering its messages) for a while.
void holdSplash(HWND splash)
{
    const int ms = environmentNumber(kSplashHoldVariable);
    if (ms <= 0 || !splash)
        return;
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    while (static_cast<int>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(splash, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        Sleep(20);
    }
}

// The adapters' part of the engine's start (the OpenGL probe follows on a
// worker thread); all of it at once for the test hook of the old order.
bool initEngine(Pelicor* engine, bool allAtOnce)
{
    if (!engine || environmentNumber(kFailEngineInitVariable) != 0)
        return false;
    const ViewerStartupSettings& st = startupSettings();
    if (allAtOnce)
        return engine->init(kProbeX, kProbeY, kProbeWidth, kProbeHeight, st.glMajor, st.glMinor);
    return engine->initAdapters(kProbeX, kProbeY, kProbeWidth, kProbeHeight, st.glMajor, st.glMinor);
}

// A thread stuck in a driver may still use the engine, the 3D engine, the
// demo lock, OpenCL or CUDA, and may hold the driver's or the loader's locks:
// nothing is released under it and the process ends at once, not through
// the loader (whose detach of every library could wait on such a lock). The
// reason goes to the trace log and the standard error, the start-up trace
// to its file.
void endProcessNow(int exitCode, const char* reason, const char* traceName)
{
    logMessage(MessageKind::Warning, "%s", reason);
    traceMoment(traceName);
    writeStartupTrace();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
}

void shutdownViewer(Pelicor* engine, int exitCode)
{
    if (!stopAllDemos())
        endProcessNow(exitCode, "A demo did not stop in time (it may be inside its driver); Quarvel ends without "
                                "releasing the drivers.", "demos-stuck");
    if (!startupProbes().join(kProbeJoinMs))
        endProcessNow(exitCode, "A start-up probe is still inside its driver; Quarvel ends without releasing "
                                "the drivers.", "probes-stuck");
    destroyExtensionListWindow();
    releaseClInventory();
    clearClApi();
    engine->shutdown();
    if (Kalidor_nsp::Kalidor* nuvra = Kalidor_nsp::Kalidor::getInstance()) {
        // An OpenGL 2 demo thread that outlived the stop wait may still be in
        // a frame: the 3D engine is released only between its engine calls
        // (it then sees its stop request and only releases).
        EnterCriticalSection(demoLock());
        nuvra->shutdown(nullptr);
        LeaveCriticalSection(demoLock());
    }
    releaseCudaInventory();
    releaseVulkanInventory();
}

} // namespace

void walkGpuList(Pelicor* engine)
{
    if (!engine)
        return;
    const int count = engine->getGpuCount();
    for (int g = 0; g < count; ++g) {
        engine->getGpuName(g);
        float gpuC = 0, boardC = 0, memoryC = 0, supplyC = 0;
        engine->getGpuTemperatures(g, &gpuC, &boardC, &memoryC, &supplyC);
        engine->getGpuDriverString(g);
        engine->refreshPerfStates(g);
    }
}

void formatSplashProduct(char* out, size_t size)
{
    snprintf(out, size, "%s %d.%d.%d", kProductName, kVersionMajor, kVersionMinor, kVersionPatch);
}

void initViewerDefaults()
{
    resetSettingsToDefaults();
    fillAppDirectory();
    // Nuvra's trace log lives in the viewer's folder.
    if (startupSettings().appDirectory[0]) {
        char path[MAX_PATH];
        snprintf(path, sizeof path, "%s%s", startupSettings().appDirectory,
                 Kalidor_nsp::kdTraceMgr::kDefaultLogFile);
        if (Kalidor_nsp::kdTraceMgr* trace = Kalidor_nsp::kdTraceMgr::getInstance())
            trace->setLogFile(path);
    }
    createCaptionBrush();
    createDemoLock();
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    demoSettings().cpuCount = info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

int viewerMain(HINSTANCE instance, const char* commandLine)
{
    beginStartupTrace();
    initViewerDefaults();

    g_instance = instance;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);

    parseCommandLine(commandLine);
    if (unattendedDemoRun())
        setUnattendedMessages();

    // The headless export writes the report files and ends without a window.
    const ViewerStartupSettings& st = startupSettings();
    const bool headless = st.headlessExportRequested();
    HWND splash = nullptr;
    if (!headless) {
        TraceStep step("splash");
        splash = showSplash();
    }
    setSplashWindow(splash);
    holdSplash(splash);

    Pelicor* engine = Pelicor::getInstance();
    const bool syncProbes = environmentNumber(kSyncProbesVariable) != 0;
    bool engineStarted = false;
    {
        TraceStep step("engine.adapters");
        engineStarted = initEngine(engine, syncProbes);
    }
    if (!engineStarted) {
        if (splash && IsWindow(splash))
            DestroyWindow(splash);
        setSplashWindow(nullptr);
        if (headless)
            return 1;  // no window for a script: the exit code tells
        showError("%s", kEngineInitFailedMessage);
        return unattendedErrorLogged() ? 1 : 0;
    }
    engine->sortGpusByBusId();
    // The slower facts (OpenGL, OpenCL, CUDA, PhysX, the CPU speed) are
    // gathered beside the rest of the start-up; the pages fill as they come.
    startStartupProbes();
    if (headless || syncProbes)
        allProbesMayRun();  // no window to make first
    if (syncProbes)
        startupProbes().waitAll(kPageFacts, INFINITE);
    if (Kalidor_nsp::Kalidor* nuvra = Kalidor_nsp::Kalidor::getInstance()) {
        TraceStep step("nuvra");
        nuvra->startup(startupSettings().glMajor, startupSettings().glMinor, nullptr);
    }
    startupSettings().isVistaFlag = engine->isVista();
    startupSettings().physxVersion = engine->getPhysxVersion();
    setCaptionColours(captionColoursForVendor(engine->getVendorKind()));

    int exitCode = 0;
    if (headless) {
        walkGpuList(engine);
        exitCode = waitForFacts(kAllFacts, nullptr) && runHeadlessExport(st.exportReportPath, st.exportXmlPath) ? 0 : 1;
    } else if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, mainWindowProc, 0) ==
               kMainWindowFailed) {
        exitCode = 1;
    }
    if (unattendedErrorLogged())
        exitCode = 1;  // an unattended run whose errors went to the standard error

    shutdownViewer(engine, exitCode);
    writeStartupTrace();
    return exitCode;
}

} // namespace quarvel

#include "DemoLauncher.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "DemoCatalogue.h"
#include "DemoThread.h"
#include "MessageBoxes.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "demos/gl2/Gl2Demos.h"
#include "demos/gl34/Gl34Demos.h"
#include "demos/opencl/ClDemos.h"
#include "inventory/ClInventory.h"
#include "nuvra/kdKma.h"
#include "quarvel_demos_ids.h"

namespace quarvel {

// ---------------------------------------------------------------- slots

namespace {
DemoSlot g_slots[kDemoSlotCount];
CRITICAL_SECTION g_demoLock;
} // namespace

DemoMousePos demoMousePos;
int spreadCounter = 0;

void DemoSlot::reset()
{
    this->~DemoSlot();
    new (this) DemoSlot();
}

DemoSlot* demoSlot(int number)
{
    if (number < 1 || number > kDemoSlotCount)
        return nullptr;
    return &g_slots[number - 1];
}

CRITICAL_SECTION* demoLock()
{
    // Never deleted: a demo thread that outlived the shutdown wait may still
    // enter it.
    static CRITICAL_SECTION* const lock = [] {
        InitializeCriticalSection(&g_demoLock);
        return &g_demoLock;
    }();
    return lock;
}

void createDemoLock()
{
    demoLock();
    spreadCounter = 0;
}

// ---------------------------------------------------------------- pure rules

int parseWindowDimension(const char* text, int maxViewport)
{
    int value = text ? atoi(text) : 0;
    if (maxViewport > 0 && value > maxViewport)
        value = maxViewport;
    return value;
}

int clampWindowDimension(int value)
{
    return value < 1 ? 1 : value;
}

int msaaSamplesForItem(int item, const int* modeSamples, int modeCount)
{
    if (item <= 0 || item > modeCount || !modeSamples)
        return 0;
    return modeSamples[item - 1];
}

const char* glDemoRefusal(int glIndex, const DemoRequirementFacts& f)
{
    switch (glIndex) {
    case 3:
    case 9:
        return f.hasCapability(25) ? nullptr : "This demo requires the support of OpenGL 2.0.";
    case 4:
        return f.hasCapability(25) && f.maxDrawBuffers() > 1
                   ? nullptr
                   : "This demo requires the support of OpenGL 2.0 and two render targets.";
    case 5:
        return f.hasCapability(29) && f.isExtensionSupported("GL_EXT_gpu_shader4")
                   ? nullptr
                   : "This demo requires the support of GL_EXT_gpu_shader4 / GL_ARB_draw_instanced / "
                     "GL_EXT_draw_instanced.";
    case 6:
        return f.hasCapability(25) && f.hasCapability(20) ? nullptr
                                                           : "This demo requires the support of OpenGL 2.0 and FBO.";
    case 7:
        return f.hasCapability(25) && f.hasCapability(24)
                   ? nullptr
                   : "This demo requires the support of OpenGL 2.0 and Point Sprite.";
    case 8:
        return f.hasCapability(25) && f.maxVertexTextureImageUnits() != 0
                   ? nullptr
                   : "This demo requires the support of OpenGL 2.0 and one vertex texture unit.";
    default:
        return nullptr;
    }
}

DemoThreadRoutine glDemoRoutine(int glIndex)
{
    switch (glIndex) {
    case 0: return &tessellationDemoThread;
    case 1: return &torusDemoThread;
    case 2: return &triangleDemoThread;
    case 3: return gl2FurryCubeDemoThread;
    case 4: return gl2HdrDofDemoThread;
    case 5: return gl2InstancingDemoThread;
    case 6: return gl2SoftShadowsDemoThread;
    case 7: return gl2PointSpritesDemoThread;
    case 8: return gl2DisplacementDemoThread;
    case 9: return gl2ToonDemoThread;
    case 10: return gl2SimpleTorusDemoThread;
    default: return nullptr;
    }
}

int glDemoSlotNumber(int glIndex)
{
    return glIndex >= 0 && glIndex < kGlDemoCount ? glIndex + 1 : 0;
}

// ---------------------------------------------------------------- options dialog

namespace {

struct OptionsResult {
    int width;
    int height;
};

INT_PTR runOptionsDialog(HWND parent, int* width, int* height)
{
    OptionsResult result = {*width, *height};
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DEMO_STARTUP_OPTIONS), parent,
                                startupOptionsProc, reinterpret_cast<LPARAM>(&result));
    if (r == IDOK) {
        *width = result.width;
        *height = result.height;
    }
    return r;
}

HWND createDemoWindow(HWND parent)
{
    return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DEMO_WINDOW), parent, demoWindowProc,
                              0);
}

const LaunchUi kRealUi = {runOptionsDialog, createDemoWindow};
const LaunchUi* g_ui = &kRealUi;

int dialogInt(HWND dialog, int id, int maxViewport)
{
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return parseWindowDimension(text, maxViewport);
}

} // namespace

void setLaunchUi(const LaunchUi* ui)
{
    g_ui = ui ? ui : &kRealUi;
}

INT_PTR CALLBACK startupOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Pelicor* engine = Pelicor::getInstance();
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const DemoInfo* e = currentDemoInfo();
        SetWindowTextA(dialog, e ? e->title : "");
        SetDlgItemTextA(dialog, IDC_DEMO_OPT_DESCRIPTION,
                        e && e->description[0] ? e->description : "No description available for this demo.");
        if (e && e->benchmarkLink[0]) {
            SetDlgItemTextA(dialog, IDC_DEMO_OPT_LINK_LABEL, "A full-featured benchmark of this demo is available here:");
            SetDlgItemTextA(dialog, IDC_DEMO_OPT_LINK, e->benchmarkLink);
            EnableWindow(GetDlgItem(dialog, IDC_DEMO_OPT_OPEN_LINK), TRUE);
        } else {
            SetDlgItemTextA(dialog, IDC_DEMO_OPT_LINK_LABEL, "No benchmark is available for this demo.");
            SetDlgItemTextA(dialog, IDC_DEMO_OPT_LINK, "");
            EnableWindow(GetDlgItem(dialog, IDC_DEMO_OPT_OPEN_LINK), FALSE);
        }
        char text[32];
        snprintf(text, sizeof text, "%d", demoSettings().windowWidth);
        SetDlgItemTextA(dialog, IDC_DEMO_OPT_WIDTH, text);
        snprintf(text, sizeof text, "%d", demoSettings().windowHeight);
        SetDlgItemTextA(dialog, IDC_DEMO_OPT_HEIGHT, text);
        HWND combo = GetDlgItem(dialog, IDC_DEMO_OPT_MSAA);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("NONE"));
        int modes = engine ? engine->getMsaaModeCount() : 0;
        for (int i = 0; i < modes; ++i) {
            snprintf(text, sizeof text, "%dX", engine->getMsaaModeSamples(i));
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        demoSettings().msaaSamples = 0;
        // Focus on "Go!" (the description edit would show all its text selected).
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            auto* result = reinterpret_cast<OptionsResult*>(GetWindowLongPtrA(dialog, DWLP_USER));
            int maxViewport = engine ? engine->getMaxViewportSize() : 0;
            if (result) {
                result->width = dialogInt(dialog, IDC_DEMO_OPT_WIDTH, maxViewport);
                result->height = dialogInt(dialog, IDC_DEMO_OPT_HEIGHT, maxViewport);
            }
            int item = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DEMO_OPT_MSAA, CB_GETCURSEL, 0, 0));
            int modes[32];
            int modeCount = engine ? engine->getMsaaModeCount() : 0;
            if (modeCount > 32)
                modeCount = 32;
            for (int i = 0; i < modeCount; ++i)
                modes[i] = engine->getMsaaModeSamples(i);
            demoSettings().msaaSamples = msaaSamplesForItem(item, modes, modeCount);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_DEMO_OPT_OPEN_LINK: {
            const DemoInfo* e = currentDemoInfo();
            if (e && e->benchmarkLink[0])
                ShellExecuteA(dialog, "open", e->benchmarkLink, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        }
        case IDC_DEMO_OPT_MSAA:
            if (HIWORD(wParam) == CBN_SELCHANGE &&
                SendDlgItemMessageA(dialog, IDC_DEMO_OPT_MSAA, CB_GETCURSEL, 0, 0) == 0)
                demoSettings().msaaSamples = 0;
            return TRUE;
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- demo window

namespace {

DemoSlot* slotOfWindow(HWND window)
{
    if (!window)
        return nullptr;
    for (DemoSlot& s : g_slots)
        if (s.window == window)
            return &s;
    return nullptr;
}

// Escape, the close box or the demo thread's own close request. The window
// is destroyed only once its thread has ended or has let go of it (released
// its GL surface, sent no more captions): destroying a window whose drawable
// another thread still renders into can block both threads in the GL/X11
// layer under Wine. A thread still running after stopDemo's wait gets its
// window hidden instead; the close request it sends at the end of its run
// destroys it. A thread that never ends leaves only a hidden window.
void closeDemoWindow(HWND window)
{
    // A demo thread that sends the close request waits for the answer: let
    // it go on at once, so that stopDemo's wait sees it end.
    if (InSendMessage())
        ReplyMessage(0);
    if (DemoSlot* slot = slotOfWindow(window)) {
        stopDemo(*slot);
        if (slot->threadHandle && !slot->windowReleased.load()) {
            ShowWindow(window, SW_HIDE);
            return;
        }
    }
    DestroyWindow(window);
}

} // namespace

INT_PTR CALLBACK demoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const DemoInfo* e = currentDemoInfo();
        char caption[400];
        snprintf(caption, sizeof caption, "%s - %s - Initialization in progress...", kProductName, e ? e->title : "");
        SetWindowTextA(window, caption);
        return TRUE;
    }
    case WM_CLOSE:
        closeDemoWindow(window);
        return TRUE;
    case WM_CHAR:
        if (wParam == 27) {
            closeDemoWindow(window);
            return TRUE;
        }
        break;
    case WM_COMMAND:
        // The dialog manager turns Escape into IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) {
            closeDemoWindow(window);
            return TRUE;
        }
        break;
    case WM_ERASEBKGND: {
        DemoSlot* slot = slotOfWindow(window);
        if (slot && slot->windowReady.load()) {
            SetWindowLongPtrA(window, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        if (DemoSlot* slot = slotOfWindow(window))
            slot->window = nullptr;
        break;
    case WM_MOUSEMOVE:
        demoMousePos.x = static_cast<short>(LOWORD(lParam));
        demoMousePos.y = static_cast<short>(HIWORD(lParam));
        break;
    }
    return FALSE;
}

// ---------------------------------------------------------------- stop

bool reapDemoSlot(DemoSlot& slot)
{
    if (!slot.threadHandle)
        return true;
    if (WaitForSingleObject(slot.threadHandle, 0) != WAIT_OBJECT_0)
        return false;
    CloseHandle(slot.threadHandle);
    slot.threadHandle = nullptr;
    return true;
}

bool stopDemo(DemoSlot& slot)
{
    if (!slot.threadHandle)
        return false;
    slot.stopRequested = 1;
    WaitForSingleObject(slot.threadHandle, 100);
    reapDemoSlot(slot);
    return true;
}

bool demoThreadsRunning()
{
    for (DemoSlot& s : g_slots)
        if (!reapDemoSlot(s))
            return true;
    return false;
}

bool stopAllDemos()
{
    for (DemoSlot& s : g_slots)
        if (s.threadHandle)
            s.stopRequested = 1;
    DWORD start = GetTickCount();
    for (;;) {
        HANDLE handles[kDemoSlotCount];
        DWORD count = 0;
        for (DemoSlot& s : g_slots)
            if (!reapDemoSlot(s))
                handles[count++] = s.threadHandle;
        DWORD spent = GetTickCount() - start;
        if (count == 0 || spent >= kDemoShutdownWaitMs)
            return count == 0;
        // A demo thread may be waiting for this thread to answer a message
        // it sent (its caption, its close request): answer those meanwhile.
        DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, kDemoShutdownWaitMs - spent, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0 + count) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (r == WAIT_TIMEOUT || r == WAIT_FAILED) {
            return !demoThreadsRunning();
        }
    }
}

// ---------------------------------------------------------------- launch

namespace {

// A demo that ends by an exception (its set-up ran out of memory, say, in
// a 32-bit process after a very large model): what it made on its stack is
// already released; its error is shown and its window closed, unless it had
// let go of the window before, and the viewer goes on.
void abandonDemo(DemoSlot& slot, const char* why)
{
    const char* title = slot.info ? slot.info->title : "The demo";
    if (slot.windowReleased.load()) {
        logMessage(MessageKind::Error, "%s: %s", title, why);
        return;
    }
    demoFail(slot, "%s: %s", title, why);
}

DWORD WINAPI demoThreadEntry(LPVOID parameter)
{
    DemoSlot* slot = static_cast<DemoSlot*>(parameter);
    try {
        slot->routine(*slot);
    } catch (const std::bad_alloc&) {
        abandonDemo(*slot, kDemoOutOfMemoryMessage);
    } catch (...) {
        abandonDemo(*slot, kDemoFailedMessage);
    }
    // An unattended benchmark whose demo failed: the viewer quits as at the
    // end of a run (its error is on the standard error).
    if (slot->fromCommandLine && demoSettings().closeAppAtEnd && !slot->finished.load() && slot->mainWindow)
        PostMessageA(slot->mainWindow, WM_CLOSE, 0, 0);
    return 0;
}

// Steps 3 to 7 of a launch (the catalogue and index are set); false leaves
// no window and no thread.
// clDeviceType: the OpenCL launchers' device type, stored in the settings
// once the thread exists and before it runs (-1: an OpenGL launch).
bool runLaunch(HWND parent, DemoSlot& slot, DemoThreadRoutine routine, bool showOptions, HWND* outWindow,
               int clDeviceType)
{
    int width = demoSettings().windowWidth;
    int height = demoSettings().windowHeight;
    if (showOptions && g_ui->runOptions(parent, &width, &height) != IDOK)
        return false;
    width = clampWindowDimension(width);
    height = clampWindowDimension(height);

    HWND window = g_ui->createWindow(parent);
    if (!window)
        return false;
    Pelicor* engine = Pelicor::getInstance();
    int displayWidth = engine ? engine->getDisplayWidth() : GetSystemMetrics(SM_CXSCREEN);
    int displayHeight = engine ? engine->getDisplayHeight() : GetSystemMetrics(SM_CYSCREEN);
    if (displayWidth <= 0)
        displayWidth = GetSystemMetrics(SM_CXSCREEN);
    if (displayHeight <= 0)
        displayHeight = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(window, nullptr, displayWidth / 2 - width / 2, displayHeight / 2 - height / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    slot.reset();
    slot.window = window;
    slot.demoId = Kalidor_nsp::kdKma::genId();
    slot.msaaSamples = demoSettings().msaaSamples;
    slot.stats.minFps = 10000;
    slot.stats.maxFps = 0;
    slot.routine = routine;
    slot.info = currentDemoInfo();
    slot.mainWindow = parent;
    slot.fromCommandLine = !showOptions;

    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, demoThreadEntry, &slot, CREATE_SUSPENDED, &threadId);
    if (!thread) {
        slot.window = nullptr;
        DestroyWindow(window);
        return false;
    }
    slot.threadId = threadId;
    slot.threadHandle = thread;
    if (clDeviceType >= 0)
        demoSettings().clDeviceType = clDeviceType;
    ShowWindow(window, SW_SHOW);
    ResumeThread(thread);
    if (outWindow)
        *outWindow = window;
    return true;
}

struct ClLauncher {
    int slotNumber;
    int baseIndex;
    DemoThreadRoutine* routine;
};
const ClLauncher kClLaunchers[kClDemoKindCount] = {
    {12, 0, &clJuliaDemoThread},
    {13, 2, &clParticlesDemoThread},
    {14, 4, &clDeformerDemoThread},
    {15, 6, &clPostFxDemoThread},
};

class EngineFacts : public DemoRequirementFacts {
public:
    explicit EngineFacts(const Pelicor* e) : e_(e) {}
    bool hasCapability(int cap) const override { return e_ && e_->hasCapability(cap); }
    bool isExtensionSupported(const char* name) const override { return e_ && e_->isExtensionSupported(name); }
    int maxDrawBuffers() const override { return e_ ? e_->getMaxDrawBuffers() : 0; }
    int maxVertexTextureImageUnits() const override { return e_ ? e_->getMaxVertexTextureImageUnits() : 0; }

private:
    const Pelicor* e_;
};

} // namespace

bool launchDemo(HWND parent, DemoSlot& slot, int catalogueIndex, DemoThreadRoutine routine, HWND* outWindow,
                bool showOptions)
{
    if (!reapDemoSlot(slot) || !routine || !outWindow)
        return false;
    currentCatalogue = GlDemoCatalogue;
    currentDemoIndex = catalogueIndex;
    return runLaunch(parent, slot, routine, showOptions, outWindow, -1);
}

bool launchClDemo(ClDemoKind kind, HWND parent, int deviceType, bool showOptions)
{
    if (kind < 0 || kind >= kClDemoKindCount)
        return false;
    const ClLauncher& l = kClLaunchers[kind];
    int platform = clDemoSettings().platformIndex;
    if (deviceType == kClDeviceTypeGpu && !clHasGpuDevice(platform)) {
        showError("OpenCL GPU not supported on the selected platform.\n\rBye...");
        return false;
    }
    if (deviceType == kClDeviceTypeCpu && !clHasCpuDevice(platform)) {
        showError("OpenCL CPU not supported on the selected platform.\n\rBye...");
        return false;
    }
    DemoSlot& slot = *demoSlot(l.slotNumber);
    if (!reapDemoSlot(slot))
        return false;
    DemoThreadRoutine routine = *l.routine;
    if (!routine)
        return false;
    currentCatalogue = ClDemoCatalogue;
    currentDemoIndex = l.baseIndex + (deviceType == kClDeviceTypeCpu ? 1 : 0);
    HWND window = nullptr;
    return runLaunch(parent, slot, routine, showOptions, &window, deviceType);
}

bool launchClJuliaDemo(HWND parent, int deviceType, bool showOptions)
{
    return launchClDemo(kClJulia, parent, deviceType, showOptions);
}
bool launchClParticlesDemo(HWND parent, int deviceType, bool showOptions)
{
    return launchClDemo(kClParticles, parent, deviceType, showOptions);
}
bool launchClDeformerDemo(HWND parent, int deviceType, bool showOptions)
{
    return launchClDemo(kClDeformer, parent, deviceType, showOptions);
}
bool launchClPostFxDemo(HWND parent, int deviceType, bool showOptions)
{
    return launchClDemo(kClPostFx, parent, deviceType, showOptions);
}

// ---------------------------------------------------------------- Start

bool startGlDemo(HWND mainWindow, int glIndex)
{
    int slotNumber = glDemoSlotNumber(glIndex);
    if (!slotNumber)
        return false;
    EngineFacts facts(Pelicor::getInstance());
    if (const char* refusal = glDemoRefusal(glIndex, facts)) {
        showError("%s", refusal);
        return false;
    }
    HWND window = nullptr;
    return launchDemo(mainWindow, *demoSlot(slotNumber), glIndex, glDemoRoutine(glIndex), &window, true);
}

bool startClDemo(HWND mainWindow, int clIndex)
{
    if (clIndex < 0 || clIndex >= kClDemoCount)
        return false;
    int deviceType = clIndex % 2 ? kClDeviceTypeCpu : kClDeviceTypeGpu;
    return launchClDemo(static_cast<ClDemoKind>(clIndex / 2), mainWindow, deviceType, true);
}

bool commandLineDemoRequested()
{
    for (bool flag : demoOptions().startDemo)
        if (flag)
            return true;
    return false;
}

bool unattendedDemoRun()
{
    return commandLineDemoRequested() && demoSettings().closeAppAtEnd;
}

bool startDemoFromCommandLine(HWND mainWindow)
{
    const bool* flags = demoOptions().startDemo;
    static const ClDemoKind clOrder[4] = {kClDeformer, kClPostFx, kClParticles, kClJulia};
    for (int i = 0; i < 4; ++i)
        if (flags[kStartClDeformer + i])
            return launchClDemo(clOrder[i], mainWindow, demoSettings().clDeviceType, false);
    for (int flag = kStartGl3Torus; flag <= kStartGl2SimpleTorus; ++flag)
        if (flags[flag]) {
            int glIndex = 1 + (flag - kStartGl3Torus);
            HWND window = nullptr;
            return launchDemo(mainWindow, *demoSlot(glDemoSlotNumber(glIndex)), glIndex, glDemoRoutine(glIndex),
                              &window, false);
        }
    return false;
}

} // namespace quarvel

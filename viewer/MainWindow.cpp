#include "MainWindow.h"

#include <commctrl.h>

#include <cstdio>

#include "MessageBoxes.h"
#include "PagesDump.h"
#include "Pelicor.h"
#include "Startup.h"
#include "StartupProbes.h"
#include "StartupTrace.h"
#include "TitleTemperature.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoCatalogue.h"
#include "demos/framework/DemoLauncher.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_resource.h"
#include "quarvel_d3d_ids.h"
#include "quarvel_vulkan_ids.h"

namespace quarvel {

namespace {

constexpr UINT kRefreshPeriodMs = 1000;
constexpr int kMinimisedFrameSleepMs = 50;
constexpr int kPageTop = 20;
constexpr int kPageMargin = 4;
constexpr int kTabPaddingX = 4;
constexpr int kTabPaddingY = 3;
// Controls of the OpenCL page whose selections the OpenCL Start reads.
constexpr int kClGpuDeviceIndexBox = 1237;
constexpr int kClCpuDeviceIndexBox = 1238;
constexpr int kAdapterTemperatureField = 1015;
// Posted by the initialisation, in this order: the window shows once the
// dialog's initialisation has returned, and the demo of the command line
// starts once the window is up (and the facts it reads are in).
constexpr UINT kShowMessage = WM_APP + 0x42;
constexpr UINT kStartCommandLineDemoMessage = WM_APP + 0x41;
// Posted by the start-up probes: one or more of them are done
// (startupProbes().takeNotified() says which).
constexpr UINT kProbesDoneMessage = WM_APP + 0x43;
// Once the pages' facts are in (or at the first refresh, whichever comes
// first), this timer walks the GPU list (first tick) and then makes the
// pages behind the other tabs, one per tick: the first moments after the
// window shows stay free for the user's first click or key, and timer
// messages come after input, so no input waits for more than one page. A
// tab chosen earlier makes its page at once.
constexpr UINT_PTR kPagesTimerId = 2;
constexpr UINT kPagesTimerMs = 10;

MainWindowState g_state;
HWND g_splash = nullptr;
unsigned g_arrivedFacts = 0;  // the probes whose facts the pages have taken
bool g_gpuListWalked = false;
bool g_pagesTimerStarted = false;

// The pages in the order they are created.
struct PageRow {
    int resource;
    DLGPROC procedure;
    HWND MainWindowState::*handle;
    int tabParameter;
    const char* traceName;  // the start-up trace's step
};
const PageRow kPages[] = {
    {IDD_ADAPTER_PAGE, adapterPageProc, &MainWindowState::adapterPage, kTabAdapter, "page.adapter"},
    {IDD_OPENGL_PAGE, openGlPageProc, &MainWindowState::openGlPage, kTabOpenGl, "page.opengl"},
    {IDD_TOOLS_PAGE, toolsPageProc, &MainWindowState::toolsPage, kTabTools, "page.tools"},
    {IDD_CUDA_PAGE, cudaPageProc, &MainWindowState::cudaPage, kTabCuda, "page.cuda"},
    {IDD_OPENCL_PAGE, openClPageProc, &MainWindowState::openClPage, kTabOpenCl, "page.opencl"},
    {IDD_VULKAN_PAGE, vulkanPageProc, &MainWindowState::vulkanPage, kTabVulkan, "page.vulkan"},
    {IDD_D3D_PAGE, d3dPageProc, &MainWindowState::d3dPage, kTabD3d, "page.d3d"},
    {IDD_ABOUT_PAGE, aboutPageProc, &MainWindowState::aboutPage, kTabAbout, "page.about"},
};

// The tabs, in the order they read.
struct TabRow {
    const char* text;
    int parameter;
};
const TabRow kTabs[] = {
    {"GPU", kTabAdapter}, {"OpenGL", kTabOpenGl}, {"CUDA", kTabCuda},
    {"OpenCL", kTabOpenCl}, {"Vulkan", kTabVulkan}, {"Direct3D", kTabD3d}, {"Tools", kTabTools}, {"About", kTabAbout},
};

const int kMainCaptionGroups[] = {IDC_MAIN_DEMO_GROUP};
const PageStyle kMainStyle = {kMainCaptionGroups, 1, nullptr, 0, true};

void showSelectedPage();

// Makes the page of row (once), placed inside the tab control and hidden
// unless it is the adapter page; a page made after some probes have ended
// reads their facts as it fills itself.
HWND createPage(HWND window, const PageRow& row)
{
    if (g_state.*row.handle)
        return g_state.*row.handle;
    TraceStep step(row.traceName);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    RECT client = {};
    GetClientRect(g_state.tabControl, &client);
    const int width = client.right - client.left - kPageMargin;
    const int height = client.bottom - client.top - kPageMargin;
    HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(row.resource), g_state.tabControl, row.procedure, 0);
    g_state.*row.handle = page;
    if (!page)
        return nullptr;
    SetWindowPos(page, nullptr, 0, kPageTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(page, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(page, row.resource == IDD_ADAPTER_PAGE ? SW_SHOW : SW_HIDE);
    return page;
}

// The next page not made yet, one a call; false when every page exists.
bool createNextPage(HWND window)
{
    for (const PageRow& row : kPages) {
        if (!(g_state.*row.handle)) {
            createPage(window, row);
            return true;
        }
    }
    return false;
}

// The pages timer: the GPU list first, then one page a tick.
void onPagesTick(HWND window)
{
    if (!g_gpuListWalked) {
        g_gpuListWalked = true;
        TraceStep step("gpuwalk");
        walkGpuList(Pelicor::getInstance());
        return;
    }
    if (!createNextPage(window))
        KillTimer(window, kPagesTimerId);
}

void startPagesTimer(HWND window)
{
    if (g_pagesTimerStarted)
        return;
    g_pagesTimerStarted = true;
    SetTimer(window, kPagesTimerId, kPagesTimerMs, nullptr);
}

void createAllPages(HWND window)
{
    while (createNextPage(window)) {
    }
    KillTimer(window, kPagesTimerId);
}

void insertTabs()
{
    // Eight tabs fit the window's width in one row with a narrower padding
    // beside each text than the control's default.
    SendMessageA(g_state.tabControl, TCM_SETPADDING, 0, MAKELPARAM(kTabPaddingX, kTabPaddingY));
    int position = 0;
    for (const TabRow& row : kTabs) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(row.text);
        item.lParam = row.parameter;
        SendMessageA(g_state.tabControl, TCM_INSERTITEMA, position++, reinterpret_cast<LPARAM>(&item));
    }
}

void fillDemoBox(HWND window, int id, const DemoInfo* catalogue, int count)
{
    HWND box = GetDlgItem(window, id);
    for (int i = 0; i < count; ++i) {
        LRESULT at = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(catalogue[i].title));
        if (at >= 0)
            SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    SendMessageA(box, CB_SETCURSEL, 0, 0);
}

// The item data of a combo box's selection, or fallback without one.
int selectedItemData(HWND box, int fallback)
{
    if (!box)
        return fallback;
    LRESULT at = SendMessageA(box, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return fallback;
    return static_cast<int>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void showSelectedPage()
{
    LRESULT at = SendMessageA(g_state.tabControl, TCM_GETCURSEL, 0, 0);
    TCITEMA item = {};
    item.mask = TCIF_PARAM;
    item.lParam = -1;
    if (at >= 0)
        SendMessageA(g_state.tabControl, TCM_GETITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    const int resource = pageResourceForTabParameter(item.lParam);
    for (const PageRow& row : kPages)
        if (row.resource == resource)
            createPage(g_state.mainWindow, row);
    HWND shown = pageForTabParameter(item.lParam);
    for (const PageRow& row : kPages) {
        HWND page = g_state.*row.handle;
        if (page && page != shown)
            ShowWindow(page, SW_HIDE);
    }
    if (shown)
        ShowWindow(shown, SW_SHOW);
}

void initialise(HWND window)
{
    g_state.mainWindow = window;
    char text[256];
    formatMainCaption(text, sizeof text);
    SetWindowTextA(window, text);
    formatBuildLine(text, sizeof text);
    SetDlgItemTextA(window, IDC_MAIN_BUILD, text);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    if (HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUARVEL)))
        SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));

    g_state.tabControl = GetDlgItem(window, IDC_MAIN_TABS);
    createPage(window, kPages[0]);  // the adapter page, behind the first tab
    insertTabs();
    SetTimer(window, g_state.refreshTimerId, kRefreshPeriodMs, nullptr);

    fillDemoBox(window, IDC_MAIN_GL_DEMOS, GlDemoCatalogue, kGlDemoCount);
    fillDemoBox(window, IDC_MAIN_CL_DEMOS, ClDemoCatalogue, kClDemoCount);
    g_state.selectedGlDemo = 0;
    g_state.selectedClDemo = 0;

    if (g_splash)
        PostMessageA(g_splash, WM_CLOSE, 0, 0);
    // The first focus: the tabs, so that the arrow keys turn the pages.
    SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(g_state.tabControl), TRUE);
    PostMessageA(window, kShowMessage, 0, 0);
    PostMessageA(window, kStartCommandLineDemoMessage, 0, 0);
}

// The window shows as soon as its initialisation has returned (not when the
// dialog's queue first runs empty, which the probes' messages could delay);
// from then on the probes have every core, their results come in, and the
// other pages are made in the idle moments.
void onShow(HWND window)
{
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    allProbesMayRun();
    startupProbes().notify(window, kProbesDoneMessage);
}

// Test hook: the pages' texts once final, then the window closes.
void dumpPagesForTest(HWND window)
{
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kPagesDumpVariable, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    createAllPages(window);
    HWND pages[sizeof kPages / sizeof kPages[0]];
    int resources[sizeof kPages / sizeof kPages[0]];
    int count = 0;
    for (const PageRow& row : kPages) {
        pages[count] = g_state.*row.handle;
        resources[count++] = row.resource;
    }
    dumpPages(path, pages, resources, count);
    PostMessageA(g_state.mainWindow, WM_CLOSE, 0, 0);
}

// Every probe done since the last time: each page that exists hears of each
// (a page made later reads them as it fills itself).
void onProbesDone(HWND window)
{
    const unsigned done = startupProbes().takeNotified();
    const unsigned before = g_arrivedFacts;
    for (int probe = 0; probe < kStartupProbeCount; ++probe) {
        if (!(done & (1u << probe)))
            continue;
        for (const PageRow& row : kPages)
            if (HWND page = g_state.*row.handle)
                SendMessageA(page, kFactsArrivedMessage, static_cast<WPARAM>(probe), 0);
        g_arrivedFacts |= 1u << probe;
    }
    if ((before & kPageFacts) != kPageFacts && (g_arrivedFacts & kPageFacts) == kPageFacts) {
        traceMoment("final");
        startPagesTimer(window);
        dumpPagesForTest(window);
    }
}

void end(HWND window, INT_PTR result)
{
    KillTimer(window, kPagesTimerId);
    KillTimer(window, g_state.refreshTimerId);
    EndDialog(window, result);
}

// The demo of the command line, once the facts it needs are in. A run from
// the command line is unattended (a benchmark script): when they do not come
// in time, nothing waits for a person; the reason goes to the trace log and
// the standard error and the viewer ends with a non-zero code.
void startCommandLineDemo(HWND window)
{
    if (waitForFacts(kDemoFacts, window)) {
        if (!startDemoFromCommandLine(window) && unattendedDemoRun()) {
            logMessage(MessageKind::Error, "The command-line demo could not be started.");
            end(window, kMainWindowFailed);
        }
        return;
    }
    char names[128];
    formatPendingProbes(names, sizeof names, kDemoFacts);
    logMessage(MessageKind::Error, "The command-line demo was not started: no answer within %u s from: %s.",
               static_cast<unsigned>(kFactsWaitMs / 1000), names);
    end(window, kMainWindowFailed);
}

void onCommand(HWND window, int id, int code)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        end(window, id);
        break;
    case IDC_MAIN_GL_DEMOS:
        if (code == CBN_DROPDOWN)
            traceMoment("dropdown");
        if (code == CBN_SELCHANGE)
            g_state.selectedGlDemo = selectedItemData(GetDlgItem(window, id), g_state.selectedGlDemo);
        break;
    case IDC_MAIN_CL_DEMOS:
        if (code == CBN_SELCHANGE)
            g_state.selectedClDemo = selectedItemData(GetDlgItem(window, id), g_state.selectedClDemo);
        break;
    case IDC_MAIN_GL_START:
        if (code == BN_CLICKED && waitForFactsOrWarn(kDemoFacts, window))
            startGlDemo(window, g_state.selectedGlDemo);
        break;
    case IDC_MAIN_CL_START:
        if (code == BN_CLICKED && waitForFactsOrWarn(kDemoFacts, window)) {
            ClDemoSettings& cl = clDemoSettings();
            if (g_state.openClPage) {
                cl.gpuDeviceIndex = selectedItemData(GetDlgItem(g_state.openClPage, kClGpuDeviceIndexBox), cl.gpuDeviceIndex);
                cl.cpuDeviceIndex = selectedItemData(GetDlgItem(g_state.openClPage, kClCpuDeviceIndexBox), cl.cpuDeviceIndex);
            }
            startClDemo(window, g_state.selectedClDemo);
        }
        break;
    default:
        break;
    }
}

} // namespace

MainWindowState& mainWindowState() { return g_state; }

void setSplashWindow(HWND splash) { g_splash = splash; }

void formatMainCaption(char* out, size_t size)
{
    snprintf(out, size, "Brindlo %s", kProductName);
}

void formatTemperatureCaption(char* out, size_t size, bool longForm, float celsius)
{
    const int degrees = static_cast<int>(celsius);
    if (longForm)
        snprintf(out, size, "Brindlo %s - GPU: %d\xB0" "C", kProductName, degrees);
    else
        snprintf(out, size, "GPU: %d\xB0" "C", degrees);
}

void formatTemperatureField(char* out, size_t size, float celsius)
{
    snprintf(out, size, "%.1f\xB0" "C / %.1f\xB0" "F", celsius, celsius * 1.8 + 32.0);
}

void formatBuildLine(char* out, size_t size)
{
    snprintf(out, size, "Build: %d.%d.%d [%s @ %s]", kVersionMajor, kVersionMinor, kVersionPatch, kBuildDate,
             kBuildTime);
}

int pageResourceForTabParameter(LPARAM parameter)
{
    for (const PageRow& row : kPages)
        if (row.tabParameter == parameter)
            return row.resource;
    return IDD_OPENGL_PAGE;
}

HWND pageForTabParameter(LPARAM parameter)
{
    const int resource = pageResourceForTabParameter(parameter);
    for (const PageRow& row : kPages)
        if (row.resource == resource)
            return g_state.*row.handle;
    return nullptr;
}

float updateTitleTemperature(int gpu)
{
    Pelicor* engine = Pelicor::getInstance();
    const float t = engine ? engine->getGpuTemperatureForTitle(gpu) : 0.0f;
    if (t == 0.0f)
        return 0.0f;
    if (gpu != 0)
        return t;
    if (g_state.mainWindow) {
        char caption[256];
        formatTemperatureCaption(caption, sizeof caption, g_state.titleLongForm, t);
        SetWindowTextA(g_state.mainWindow, caption);
    }
    return t;
}

void setTitleTemperatureEnabled(bool enabled)
{
    g_state.titleTemperatureEnabled = enabled;
}

void refreshTemperatureField()
{
    const float t = updateTitleTemperature(0);
    if (!g_state.adapterPage)
        return;
    char text[64];
    formatTemperatureField(text, sizeof text, t);
    SetDlgItemTextA(g_state.adapterPage, kAdapterTemperatureField, text);
}

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kMainStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG: {
        TraceStep step("dialog");
        initialise(window);
        return FALSE;  // the focus is set
    }
    case kShowMessage:
        onShow(window);
        return TRUE;
    case kProbesDoneMessage:
        onProbesDone(window);
        return TRUE;
    case kStartCommandLineDemoMessage:
        if (commandLineDemoRequested())
            startCommandLineDemo(window);
        return TRUE;
    case WM_SETCURSOR:
        if (waitingForFacts()) {
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_SHOWWINDOW:
        if (wParam)
            traceMoment("shown");
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == g_state.tabControl && header->code == TCN_SELCHANGE)
            showSelectedPage();
        return FALSE;
    }
    case WM_TIMER:
        if (wParam == kPagesTimerId)
            onPagesTick(window);
        if (wParam == g_state.refreshTimerId) {
            startPagesTimer(window);
            if (g_state.titleTemperatureEnabled)
                refreshTemperatureField();
            if (g_state.adapterPage)
                refreshAdapterPageLive(g_state.adapterPage);
        }
        return TRUE;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            demoSettings().frameSleepMs = kMinimisedFrameSleepMs;
            g_state.titleLongForm = false;
        } else {
            demoSettings().frameSleepMs = 0;
            g_state.titleLongForm = true;
        }
        updateTitleTemperature(0);
        return TRUE;
    case WM_COMMAND:
        onCommand(window, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        end(window, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace quarvel

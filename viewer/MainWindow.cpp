#include "MainWindow.h"

#include <commctrl.h>

#include <cstdio>

#include "PagesDump.h"
#include "Pelicor.h"
#include "StartupProbes.h"
#include "StartupTrace.h"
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
// Posted by the initialisation: the demo of the command line starts once the
// window is up (and the facts it reads are in).
constexpr UINT kStartCommandLineDemoMessage = WM_APP + 0x41;
// Posted by the initialisation: the pages behind the first tab are made once
// the window shows.
constexpr UINT kCreateHiddenPagesMessage = WM_APP + 0x42;

MainWindowState g_state;
HWND g_splash = nullptr;
unsigned g_arrivedFacts = 0;  // the probes whose facts the pages have taken

// The pages in the order they are created.
struct PageRow {
    int resource;
    DLGPROC procedure;
    HWND MainWindowState::*handle;
    int tabParameter;
};
const PageRow kPages[] = {
    {IDD_ADAPTER_PAGE, adapterPageProc, &MainWindowState::adapterPage, kTabAdapter},
    {IDD_OPENGL_PAGE, openGlPageProc, &MainWindowState::openGlPage, kTabOpenGl},
    {IDD_TOOLS_PAGE, toolsPageProc, &MainWindowState::toolsPage, kTabTools},
    {IDD_CUDA_PAGE, cudaPageProc, &MainWindowState::cudaPage, kTabCuda},
    {IDD_OPENCL_PAGE, openClPageProc, &MainWindowState::openClPage, kTabOpenCl},
    {IDD_VULKAN_PAGE, vulkanPageProc, &MainWindowState::vulkanPage, kTabVulkan},
    {IDD_D3D_PAGE, d3dPageProc, &MainWindowState::d3dPage, kTabD3d},
    {IDD_ABOUT_PAGE, aboutPageProc, &MainWindowState::aboutPage, kTabAbout},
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

// The first tab's page (first set) or the others.
void createPages(HWND window, bool first)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    RECT client = {};
    GetClientRect(g_state.tabControl, &client);
    const int width = client.right - client.left - kPageMargin;
    const int height = client.bottom - client.top - kPageMargin;
    // A page gives the focus to its first control as it is made: the
    // window is already up, so the focus stays where the user put it.
    HWND focus = first ? nullptr : GetFocus();
    for (const PageRow& row : kPages) {
        if ((row.resource == IDD_ADAPTER_PAGE) != first || g_state.*row.handle)
            continue;
        HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(row.resource), g_state.tabControl, row.procedure, 0);
        g_state.*row.handle = page;
        if (!page)
            continue;
        SetWindowPos(page, nullptr, 0, kPageTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(page, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(page, row.resource == IDD_ADAPTER_PAGE ? SW_SHOW : SW_HIDE);
    }
    if (first)
        return;
    showSelectedPage();  // a tab chosen meanwhile
    if (focus && IsWindow(focus) && GetFocus() != focus)
        SetFocus(focus);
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
    createPages(window, true);
    insertTabs();
    SetTimer(window, g_state.refreshTimerId, kRefreshPeriodMs, nullptr);

    fillDemoBox(window, IDC_MAIN_GL_DEMOS, GlDemoCatalogue, kGlDemoCount);
    fillDemoBox(window, IDC_MAIN_CL_DEMOS, ClDemoCatalogue, kClDemoCount);
    g_state.selectedGlDemo = 0;
    g_state.selectedClDemo = 0;

    if (g_splash)
        PostMessageA(g_splash, WM_CLOSE, 0, 0);
    // Ahead of the probes' messages, so that every page hears them.
    PostMessageA(window, kCreateHiddenPagesMessage, 0, 0);
    // Each probe that ends from now on (or has ended) fills its fields.
    startupProbes().notify(window, kFactsArrivedMessage);
    PostMessageA(window, kStartCommandLineDemoMessage, 0, 0);
    // Shown now rather than when the dialog's queue first runs empty: the
    // pages' paints and the probes' messages would keep it hidden meanwhile.
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

// Test hook: the pages' texts once final, then the window closes.
void dumpPagesForTest()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kPagesDumpVariable, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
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

bool commandLineDemoRequested()
{
    for (bool flag : demoOptions().startDemo)
        if (flag)
            return true;
    return false;
}

void onFactsArrived(WPARAM probe)
{
    for (const PageRow& row : kPages)
        if (HWND page = g_state.*row.handle)
            SendMessageA(page, kFactsArrivedMessage, probe, 0);
    const unsigned before = g_arrivedFacts;
    if (probe < kStartupProbeCount)
        g_arrivedFacts |= 1u << probe;
    if ((before & kPageFacts) != kPageFacts && (g_arrivedFacts & kPageFacts) == kPageFacts) {
        traceMoment("final");
        dumpPagesForTest();
    }
}

void end(HWND window, INT_PTR result)
{
    KillTimer(window, g_state.refreshTimerId);
    EndDialog(window, result);
}

void onCommand(HWND window, int id, int code)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        end(window, id);
        break;
    case IDC_MAIN_GL_DEMOS:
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
        return TRUE;
    }
    case kCreateHiddenPagesMessage: {
        {
            TraceStep step("pages");
            createPages(window, false);
        }
        allProbesMayRun();
        return TRUE;
    }
    case kFactsArrivedMessage:
        onFactsArrived(wParam);
        return TRUE;
    case kStartCommandLineDemoMessage:
        if (commandLineDemoRequested() && waitForFactsOrWarn(kDemoFacts, window))
            startDemoFromCommandLine(window);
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
        if (wParam == g_state.refreshTimerId) {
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

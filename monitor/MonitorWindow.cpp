// The thin Win32 layer of the monitor: everything shown is built by
// MonitorView / MonitorTexts; this file only draws it and routes messages.
#include "MonitorWindow.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../resources/orvane_resource.h"
#include "MonitorCollector.h"
#include "MonitorEngine.h"
#include "MonitorTexts.h"
#include "MonitorView.h"
#include "OrvaneProduct.h"
#include "Pelicor.h"

namespace orvane {
namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT_PTR kMemoryTimer = 2;
constexpr UINT_PTR kMemoryDialogTimer = 2;
constexpr unsigned kCollectorExitWaitMs = 2000;

struct MonitorState {
    HINSTANCE instance = nullptr;
    MonitorEngine* engine = nullptr;
    RecordStore* store = nullptr;
    bool detailed = false;
    bool openClProbed = false;
    unsigned elapsedSeconds = 0;
    int scrollOffset = 0;
    int lineHeight = 16;
    HWND window = nullptr;
    HWND memoryDialog = nullptr;
    HDC windowDc = nullptr;
    HDC backDc = nullptr;
    HBITMAP backBitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HBRUSH backgroundBrush = nullptr;
    MemoryCounters memory;  // record 0's memory fields (timer 2)
    std::vector<MonitorGpuRecord> paintRecords;
};

MonitorState g;  // the one window of this program

std::string commandLineUtf8() {
    const wchar_t* wide = GetCommandLineW();
    if (!wide) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

std::string titleText() {
    char title[128];
    std::snprintf(title, sizeof title, "%s v%d.%d.%d", kProductName, kVersionMajor, kVersionMinor, kVersionPatch);
    return title;
}

void setModeMenuText(HWND window, bool detailed) {
    HMENU menu = GetMenu(window);
    if (!menu) return;
    ModifyMenuA(menu, IDM_ORVANE_TOGGLE_MODE, MF_BYCOMMAND | MF_STRING, IDM_ORVANE_TOGGLE_MODE,
                modeMenuText(detailed));
    DrawMenuBar(window);
}

void openLink(const LinkEntry* link) {
    if (!link) return;
    ShellExecuteA(nullptr, "open", linkUrl(link->redirectId).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// ------------------------------------------------------------------ drawing

void drawList(HDC dc, const DrawList& items) {
    SetBkMode(dc, TRANSPARENT);
    for (const DrawItem& item : items) {
        const COLORREF colour = RGB(item.colour.r, item.colour.g, item.colour.b);
        if (item.kind == DrawItem::kRect) {
            HBRUSH brush = CreateSolidBrush(colour);
            RECT r{item.x, item.y, item.right, item.bottom};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        } else {
            SetTextColor(dc, colour);
            if (item.clipRight > item.x) {
                RECT clip{item.x, item.y, item.clipRight, item.y + 32};
                ExtTextOutA(dc, item.x, item.y, ETO_CLIPPED, &clip, item.text.c_str(),
                            static_cast<UINT>(item.text.size()), nullptr);
            } else {
                TextOutA(dc, item.x, item.y, item.text.c_str(), static_cast<int>(item.text.size()));
            }
        }
    }
}

DrawList currentView() {
    ViewState state;
    state.detailed = g.detailed;
    state.elapsedSeconds = g.elapsedSeconds;
    state.scrollOffset = g.scrollOffset;
    const int gpuCount = g.engine->getGpuCount();
    FallbackFacts fallback;
    if (gpuCount == 0) {
        fallback = gatherFallbackFacts(*g.engine, g.openClProbed);
        return buildMonitorView(state, 0, nullptr, 0, fallback);
    }
    if (!g.store->snapshot(g.paintRecords)) return buildMonitorView(state, gpuCount, nullptr, 0, fallback);
    MonitorGpuRecord& first = g.paintRecords[0];
    first.memTotalMB = g.memory.totalMB;
    first.memAvailableMB = g.memory.availableMB;
    first.memUsedMB = g.memory.usedMB;
    return buildMonitorView(state, gpuCount, g.paintRecords.data(), static_cast<int>(g.paintRecords.size()),
                            fallback);
}

void replaceBackBitmap() {
    if (!g.backDc || !g.windowDc) return;
    RECT client;
    GetClientRect(g.window, &client);
    HBITMAP bitmap = CreateCompatibleBitmap(g.windowDc, client.right > 0 ? client.right : 1,
                                            client.bottom > 0 ? client.bottom : 1);
    if (!bitmap) return;
    SelectObject(g.backDc, bitmap);
    if (g.backBitmap) DeleteObject(g.backBitmap);
    g.backBitmap = bitmap;
}

void paint() {
    if (!g.window) return;
    RECT client;
    GetClientRect(g.window, &client);
    if (!g.windowDc) {
        g.windowDc = GetDC(g.window);
        if (!g.windowDc) return;
        g.backDc = CreateCompatibleDC(g.windowDc);
        g.backBitmap = CreateCompatibleBitmap(g.windowDc, client.right > 0 ? client.right : 1,
                                              client.bottom > 0 ? client.bottom : 1);
        g.previousBitmap = SelectObject(g.backDc, g.backBitmap);
    }
    FillRect(g.backDc, &client, g.backgroundBrush);
    HGDIOBJ previousFont = SelectObject(g.backDc, GetStockObject(SYSTEM_FONT));
    if (previousFont) {
        drawList(g.backDc, currentView());
        SelectObject(g.backDc, previousFont);
    }
    BitBlt(g.windowDc, 0, 0, client.right, client.bottom, g.backDc, 0, 0, SRCCOPY);
}

void releasePaintResources() {
    if (g.backDc) {
        if (g.previousBitmap) SelectObject(g.backDc, g.previousBitmap);
        DeleteDC(g.backDc);
        g.backDc = nullptr;
    }
    if (g.backBitmap) {
        DeleteObject(g.backBitmap);
        g.backBitmap = nullptr;
    }
    if (g.windowDc) {
        ReleaseDC(g.window, g.windowDc);
        g.windowDc = nullptr;
    }
}

// ------------------------------------------------------------------ scrolling

void updateScrollPage() {
    RECT client;
    GetClientRect(g.window, &client);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = static_cast<UINT>(client.bottom / (g.lineHeight > 0 ? g.lineHeight : 1));
    SetScrollInfo(g.window, SB_VERT, &si, TRUE);
}

void onVerticalScroll(WPARAM wParam) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(g.window, SB_VERT, &si);
    const int old = si.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: si.nPos -= 1; break;
    case SB_LINEDOWN: si.nPos += 1; break;
    case SB_PAGEUP: si.nPos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: si.nPos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK: si.nPos = si.nTrackPos; break;
    case SB_TOP: si.nPos = si.nMin; break;
    case SB_BOTTOM: si.nPos = si.nMax; break;
    default: break;  // thumb position, end of scroll
    }
    si.fMask = SIF_POS;
    SetScrollInfo(g.window, SB_VERT, &si, TRUE);
    GetScrollInfo(g.window, SB_VERT, &si);
    if (si.nPos != old) {
        const int delta = (old - si.nPos) * g.lineHeight;
        g.scrollOffset += delta;
        ScrollWindow(g.window, 0, delta, nullptr, nullptr);
        UpdateWindow(g.window);
    }
}

// ------------------------------------------------------------------ dialogs

void fillMemoryDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_MEMORY_TEXT, buildMemoryInfoText(gatherMemoryFacts(*g.engine)).c_str());
}

INT_PTR CALLBACK memoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        char caption[128];
        std::snprintf(caption, sizeof caption, "%s - OpenGL GPU Memory Info", kProductName);
        SetWindowTextA(dialog, caption);
        fillMemoryDialog(dialog);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kMemoryDialogTimer && g.memoryDialog) fillMemoryDialog(g.memoryDialog);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(dc, &client, g.backgroundBrush);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(g.backgroundBrush);
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(g.backgroundBrush);
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) DestroyWindow(dialog);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, kMemoryDialogTimer);
        if (g.memoryDialog == dialog) g.memoryDialog = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

void openMemoryDialog() {
    HWND dialog = CreateDialogParamA(g.instance, MAKEINTRESOURCEA(IDD_ORVANE_MEMORY), g.window,
                                     memoryDialogProc, 0);
    if (!dialog) return;
    g.memoryDialog = dialog;
    ShowWindow(dialog, SW_SHOW);
    SetTimer(dialog, kMemoryDialogTimer, 2000, nullptr);
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        char line[256];
        std::snprintf(line, sizeof line, "%s v%d.%d.%d [%s@%s]", kProductName, kVersionMajor, kVersionMinor,
                      kVersionPatch, __DATE__, __TIME__);
        SetDlgItemTextA(dialog, IDC_ABOUT_PRODUCT_LINE, line);
        SetDlgItemTextA(dialog, IDC_ABOUT_NOTICE_LINE, kNoticeLine);
        SetDlgItemTextA(dialog, IDC_ABOUT_TRIBUTE_LINE, kTributeLine);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ABOUT_HOME_BUTTON:
        case IDC_ABOUT_ENGINE_BUTTON:
            openLink(findLink(LOWORD(wParam), true));
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void showVersionsMessage() {
    const std::string text = buildVersionsMessage(gatherVersionsFacts(*g.engine, g.openClProbed));
    MessageBoxA(g.window, text.c_str(), kProductName, MB_OK | MB_ICONINFORMATION);
}

void toggleMode() {
    g.detailed = !g.detailed;
    setModeMenuText(g.window, g.detailed);
    const WindowSize size = toggledWindowSize(g.engine->getGpuCount(), g.detailed);
    SetWindowPos(g.window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    replaceBackBitmap();
    InvalidateRect(g.window, nullptr, TRUE);
}

void onCommand(HWND window, int command) {
    switch (command) {
    case IDM_ORVANE_EXIT:
        KillTimer(window, kRepaintTimer);
        releasePaintResources();
        DestroyWindow(window);
        return;
    case IDM_ORVANE_TOGGLE_MODE: toggleMode(); return;
    case IDM_ORVANE_VERSIONS: showVersionsMessage(); return;
    case IDM_ORVANE_MEMORY_INFO: openMemoryDialog(); return;
    case IDM_ORVANE_ABOUT:
        DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_ORVANE_ABOUT), window, aboutDialogProc, 0);
        return;
    default:
        openLink(findLink(command, false));
        return;
    }
}

// ------------------------------------------------------------------ window

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        g.window = window;
        HDC dc = GetDC(window);
        TEXTMETRICA tm{};
        if (dc && GetTextMetricsA(dc, &tm)) g.lineHeight = tm.tmHeight + tm.tmExternalLeading;
        if (g.lineHeight <= 0) g.lineHeight = 16;
        if (dc) ReleaseDC(window, dc);
        SetWindowTextA(window, titleText().c_str());
        setModeMenuText(window, g.detailed);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepaintTimer) {
            ++g.elapsedSeconds;
            paint();
        } else if (wParam == kMemoryTimer) {
            if (g.store->hasRecords() && g.engine->hasNvxGpuMemoryInfo())
                g.memory = memoryCountersFromKB(g.engine->getNvxTotalAvailableMemoryKB(),
                                                g.engine->getNvxCurrentAvailableMemoryKB());
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (!g.store->ready) drawList(dc, buildInitialisationView());
        EndPaint(window, &ps);
        if (g.store->ready) paint();
        return 0;
    }
    case WM_SIZE:
        if (g.backDc) replaceBackBitmap();
        updateScrollPage();
        return 0;
    case WM_VSCROLL:
        onVerticalScroll(wParam);
        return 0;
    case WM_COMMAND:
        onCommand(window, LOWORD(wParam));
        return 0;
    case WM_DESTROY:
        KillTimer(window, kRepaintTimer);
        KillTimer(window, kMemoryTimer);
        releasePaintResources();
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int runMonitor(void* instance, int showCommand) {
    g.instance = static_cast<HINSTANCE>(instance);
    g.detailed = commandLineWantsDetailedView(commandLineUtf8());

    Pelicor* engine = Pelicor::getInstance();
    if (!engine || !engine->initDefaultWindow(4, 1)) {
        MessageBoxA(nullptr, "Pelicor Error!", kProductName, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    engine->sortGpusByBusId();
    g.engine = &pelicorMonitorEngine();
    // Lives until the process ends when the collector has to be abandoned at exit.
    RecordStore* store = new RecordStore();
    g.store = store;
    g.backgroundBrush = CreateSolidBrush(RGB(0, 0, 0));

    char className[128] = {};
    if (LoadStringA(g.instance, IDS_ORVANE_WINDOW_CLASS, className, sizeof className) <= 0)
        std::snprintf(className, sizeof className, "%s", "OrvaneMonitorWindow");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = g.instance;
    wc.hIcon = LoadIconA(g.instance, MAKEINTRESOURCEA(IDI_ORVANE_LARGE));
    wc.hIconSm = LoadIconA(g.instance, MAKEINTRESOURCEA(IDI_ORVANE_SMALL));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = g.backgroundBrush;
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_ORVANE_MENU);
    wc.lpszClassName = className;
    RegisterClassExA(&wc);

    const WindowSize size = initialWindowSize(g.engine->getGpuCount(), g.detailed);
    HWND window = CreateWindowExA(0, className, kProductName, WS_OVERLAPPEDWINDOW | WS_VSCROLL, CW_USEDEFAULT,
                                  CW_USEDEFAULT, size.width, size.height, nullptr, nullptr, g.instance, nullptr);
    if (!window) {
        engine->shutdown();
        DeleteObject(g.backgroundBrush);
        delete store;
        g.store = nullptr;
        return 0;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    SetTimer(window, kRepaintTimer, 1000, nullptr);
    SetTimer(window, kMemoryTimer, 1000, nullptr);

    HACCEL accelerators = LoadAcceleratorsA(g.instance, MAKEINTRESOURCEA(IDR_ORVANE_MENU));
    auto* collector = new CollectorThread(*g.engine, *store);
    collector->start();

    MSG msg{};
    int code = 0;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) break;
        if (accelerators && TranslateAcceleratorA(window, accelerators, &msg)) continue;
        if (g.memoryDialog && IsDialogMessageA(g.memoryDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    if (g.memoryDialog) {
        KillTimer(g.memoryDialog, kMemoryDialogTimer);
        DestroyWindow(g.memoryDialog);
        g.memoryDialog = nullptr;
    }
    const bool stopped = collector->stopAndWait(kCollectorExitWaitMs);
    const ExitPlan plan = planExit(stopped, g.openClProbed);
    if (plan.releaseOpenCl) engine->releaseOpenCl();
    if (plan.shutdownEngine) engine->shutdown();
    DeleteObject(g.backgroundBrush);
    g.backgroundBrush = nullptr;
    if (!plan.freeRecords) {
        // The collector is still inside the engine or about to publish: end the
        // process here, before any destructor could free what it reads.
        ExitProcess(static_cast<UINT>(code));
    }
    delete collector;
    delete store;
    g.store = nullptr;
    return code;
}

}  // namespace orvane

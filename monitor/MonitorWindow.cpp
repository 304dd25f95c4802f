// The thin Win32 layer of the monitor: everything shown is built by
// MonitorView / MonitorTexts; this file only draws it and routes messages.
#include "MonitorWindow.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "../resources/orvane_resource.h"
#include "MonitorCollector.h"
#include "MonitorEngine.h"
#include "MonitorGraphs.h"
#include "MonitorLog.h"
#include "MonitorTexts.h"
#include "MonitorView.h"
#include "SensorLog.h"
#include "OrvaneProduct.h"
#include "Pelicor.h"

namespace orvane {
namespace {

constexpr UINT_PTR kRepaintTimer = 1;  // ticks while a nested message loop runs
constexpr UINT_PTR kMemoryTimer = 2;
constexpr UINT_PTR kMemoryDialogTimer = 2;
constexpr unsigned kCollectorExitWaitMs = 2000;
constexpr unsigned kClassicPassMs = 1000;
constexpr unsigned kTickPeriodMs = 1000;
constexpr unsigned kTickSlackMs = 20;  // a tick this close to its time is not put off
constexpr UINT kMsgLogFailed = WM_APP + 1;     // the collector could not write the log
constexpr UINT kMsgPassDone = WM_APP + 2;      // the pass a view change asked for is published
constexpr UINT kMsgGraphsGrew = WM_APP + 4;     // a GPU's graph column gained a box: the window grows
constexpr UINT kMsgStartLog = WM_APP + 3;      // "/log=FILE": start once the loop runs

struct MonitorState {
    HINSTANCE instance = nullptr;
    MonitorEngine* engine = nullptr;
    RecordStore* store = nullptr;
    bool detailed = false;
    bool graphs = false;  // the history graphs instead of a text view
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
    HGDIOBJ previousFont = nullptr;
    HGDIOBJ backFont = nullptr;  // the font selected into backDc
    HBRUSH backgroundBrush = nullptr;
    MemoryCounters memory;  // record 0's memory fields (timer 2)
    std::vector<MonitorGpuRecord> paintRecords;
    std::vector<GpuHistory> paintHistory;  // the graphs' copy of the history
    int graphBoxes = kClassicGraphBoxes;   // the tallest graph column the window is sized for
    uint64_t historyGeneration = ~0ull;
    CollectorThread* collector = nullptr;
    SensorLog* log = nullptr;
    MonitorOptions options;
    struct FontBox {
        LONG height = 16, maxCharWidth = 16, overhang = 0;
    } fonts[2];  // the system font and the small GUI font, measured once
    HPEN linePens[kHistorySensorCount] = {};  // kept for the life of the window
    DrawList drawn;  // what the back buffer holds
    std::vector<PixelBox> drawnBounds;
    std::vector<bool> changedItems;  // kept between paints, as are the areas
    std::vector<PixelBox> areas;
    int drawnScroll = 0;
    bool backValid = false;  // false: the next paint redraws everything
    uint64_t nextTickMs = 0;  // when the next once-a-second tick is due
    int modalDepth = 0;       // nested message loops (menus, dialogs, size/move) running
};

using FontBox = MonitorState::FontBox;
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

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

// The classic title, and the file's name while a log runs.
void updateTitle() {
    std::wstring title = widen(titleText());
    if (g.log && g.log->active()) {
        const std::wstring path = g.log->path();
        const size_t slash = path.find_last_of(L"\\/");
        title += L" - logging to " + (slash == std::wstring::npos ? path : path.substr(slash + 1));
    }
    SetWindowTextW(g.window, title.c_str());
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

HGDIOBJ fontOf(const DrawItem& item) {
    return GetStockObject(item.font == DrawItem::kSmallFont ? DEFAULT_GUI_FONT : SYSTEM_FONT);
}

// Selecting a font is not free under every display driver: a DC keeps the
// one it has until an item needs the other.
void useFont(HDC dc, HGDIOBJ& current, HGDIOBJ font) {
    if (current == font) return;
    SelectObject(dc, font);
    current = font;
}

// Where an item may draw, in client coordinates, from the font's largest
// character: no text is measured.
RECT boundsOf(const DrawItem& item) {
    RECT r{item.x, item.y, item.right, item.bottom};
    if (item.kind == DrawItem::kText) {
        const FontBox& font = g.fonts[item.font == DrawItem::kSmallFont ? 1 : 0];
        const LONG width = font.maxCharWidth * static_cast<LONG>(item.text.size()) + font.overhang;
        r.left = item.alignRight ? item.x - width : item.x;
        r.right = item.alignRight ? item.x + 1 : item.x + width;
        if (item.clipRight > item.x && r.right > item.clipRight) r.right = item.clipRight;
        r.bottom = item.y + font.height;
    } else if (item.kind == DrawItem::kPolyline) {
        r = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const DrawPoint& p : item.points) {
            r.left = std::min<LONG>(r.left, p.x - 2);
            r.top = std::min<LONG>(r.top, p.y - 2);
            r.right = std::max<LONG>(r.right, p.x + 3);
            r.bottom = std::max<LONG>(r.bottom, p.y + 3);
        }
    }
    return r;
}

void drawItem(HDC dc, HGDIOBJ& font, const DrawItem& item) {
    const COLORREF colour = RGB(item.colour.r, item.colour.g, item.colour.b);
    switch (item.kind) {
    case DrawItem::kRect: {
        // The DC brush: no brush object made per rectangle.
        SetDCBrushColor(dc, colour);
        RECT r{item.x, item.y, item.right, item.bottom};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        break;
    }
    case DrawItem::kPolyline: {
        HPEN pen = nullptr;
        for (int s = 0; s < kHistorySensorCount; ++s)
            if (colours::kGraphLines[s] == item.colour) pen = g.linePens[s];
        HGDIOBJ previous = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(DC_PEN));
        SetDCPenColor(dc, colour);
        std::vector<POINT> points;
        points.reserve(item.points.size());
        for (const DrawPoint& p : item.points) points.push_back(POINT{p.x, p.y});
        Polyline(dc, points.data(), static_cast<int>(points.size()));
        SelectObject(dc, previous);
        break;
    }
    case DrawItem::kText:
        useFont(dc, font, fontOf(item));
        SetTextColor(dc, colour);
        SetTextAlign(dc, item.alignRight ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
        if (item.clipRight > item.x) {
            RECT clip{item.x, item.y, item.clipRight, item.y + 32};
            ExtTextOutA(dc, item.x, item.y, ETO_CLIPPED, &clip, item.text.c_str(),
                        static_cast<UINT>(item.text.size()), nullptr);
        } else {
            TextOutA(dc, item.x, item.y, item.text.c_str(), static_cast<int>(item.text.size()));
        }
        break;
    }
}

void drawList(HDC dc, HGDIOBJ& font, const DrawList& items) {
    SetBkMode(dc, TRANSPARENT);
    for (const DrawItem& item : items) drawItem(dc, font, item);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

DrawList currentView() {
    ViewState state;
    state.detailed = g.detailed;
    state.elapsedSeconds = g.elapsedSeconds;
    state.scrollOffset = g.scrollOffset;
    const int gpuCount = g.engine->getGpuCount();
    FallbackFacts fallback;
    if (g.graphs) {
        if (gpuCount == 0 || !g.store->snapshot(g.paintRecords))
            return buildGraphView(state, gpuCount, nullptr, nullptr, 0);
        g.store->historySnapshot(g.paintHistory, g.historyGeneration);
        const int count = static_cast<int>(std::min(g.paintRecords.size(), g.paintHistory.size()));
        const int boxes = graphBoxCount(g.paintHistory.data(), count);
        if (boxes > g.graphBoxes) {
            // Grown once, after this paint: a window is not resized while it paints.
            g.graphBoxes = boxes;
            PostMessageA(g.window, kMsgGraphsGrew, 0, 0);
        }
        return buildGraphView(state, gpuCount, g.paintRecords.data(), g.paintHistory.data(), count);
    }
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
    g.backValid = false;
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

PixelBox boxOf(const RECT& r) { return PixelBox{r.left, r.top, r.right, r.bottom}; }

// The areas of the client area to draw again; false when the whole area
// has to be drawn again.
bool changedAreas(const DrawList& now, const std::vector<PixelBox>& bounds, const RECT& client,
                  std::vector<PixelBox>& areas) {
    if (!g.backValid || now.size() != g.drawn.size() || g.drawnBounds.size() != now.size()) return false;
    g.changedItems.assign(now.size(), false);
    for (size_t i = 0; i < now.size(); ++i) g.changedItems[i] = !(now[i] == g.drawn[i]);
    planRedraw(g.drawnBounds, bounds, g.changedItems, boxOf(client), areas);
    long pixels = 0;
    for (const PixelBox& a : areas) pixels += static_cast<long>(a.right - a.left) * (a.bottom - a.top);
    // Beyond half the window one full drawing is cheaper.
    return pixels * 2 < static_cast<long>(client.right) * client.bottom;
}

// Builds the view and brings the back buffer and the window up to date:
// only what changed is drawn again and copied to the screen.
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
        g.previousFont = SelectObject(g.backDc, GetStockObject(SYSTEM_FONT));
        g.backFont = GetStockObject(SYSTEM_FONT);
        g.backValid = false;
    }
    DrawList now = currentView();
    std::vector<PixelBox> bounds;
    bounds.reserve(now.size());
    for (const DrawItem& item : now) bounds.push_back(boxOf(boundsOf(item)));
    std::vector<PixelBox>& areas = g.areas;
    if (changedAreas(now, bounds, client, areas)) {
        // Every item that touches an area lies wholly inside it: no clipping.
        SetBkMode(g.backDc, TRANSPARENT);
        PixelBox all = areas.empty() ? PixelBox() : areas[0];
        long pixels = 0;
        for (const PixelBox& area : areas) {
            const RECT r{area.left, area.top, area.right, area.bottom};
            FillRect(g.backDc, &r, g.backgroundBrush);
            for (size_t i = 0; i < now.size(); ++i)
                if (bounds[i].left < area.right && area.left < bounds[i].right && bounds[i].top < area.bottom &&
                    area.top < bounds[i].bottom)
                    drawItem(g.backDc, g.backFont, now[i]);
            all = PixelBox{std::min(all.left, area.left), std::min(all.top, area.top),
                           std::max(all.right, area.right), std::max(all.bottom, area.bottom)};
            pixels += static_cast<long>(area.right - area.left) * (area.bottom - area.top);
        }
        SetTextAlign(g.backDc, TA_LEFT | TA_TOP);
        // To the screen: the areas one by one when they cover much less than
        // the box around them (lines far apart), else that box in one copy.
        const long allPixels = static_cast<long>(all.right - all.left) * (all.bottom - all.top);
        if (pixels * 2 < allPixels) {
            for (const PixelBox& a : areas)
                BitBlt(g.windowDc, a.left, a.top, a.right - a.left, a.bottom - a.top, g.backDc, a.left, a.top,
                       SRCCOPY);
        } else if (!areas.empty()) {
            BitBlt(g.windowDc, all.left, all.top, all.right - all.left, all.bottom - all.top, g.backDc, all.left,
                   all.top, SRCCOPY);
        }
    } else {
        FillRect(g.backDc, &client, g.backgroundBrush);
        drawList(g.backDc, g.backFont, now);
        BitBlt(g.windowDc, 0, 0, client.right, client.bottom, g.backDc, 0, 0, SRCCOPY);
        g.backValid = true;
    }
    g.drawn = std::move(now);
    g.drawnBounds = std::move(bounds);
}

void releasePaintResources() {
    g.backValid = false;
    if (g.backDc) {
        if (g.previousBitmap) SelectObject(g.backDc, g.previousBitmap);
        if (g.previousFont) SelectObject(g.backDc, g.previousFont);
        g.previousFont = g.backFont = nullptr;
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
        g.backValid = false;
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

// The collector reads what the view on screen shows; after a change it runs
// a pass at once and the window is drawn again when that pass is in.
void applyViewQuery() {
    g.store->liveQuery = liveQueryForView(g.detailed, g.graphs);
    if (g.collector) g.collector->requestPass(g.window, kMsgPassDone);
}

void resizeForView(const WindowSize& size) {
    SetWindowPos(g.window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    replaceBackBitmap();
    InvalidateRect(g.window, nullptr, TRUE);
}

void setGraphsChecked() {
    if (HMENU menu = GetMenu(g.window))
        CheckMenuItem(menu, IDM_ORVANE_GRAPH_VIEW, MF_BYCOMMAND | (g.graphs ? MF_CHECKED : MF_UNCHECKED));
}

void toggleMode() {
    // From the graphs the mode item goes back to the text views.
    g.graphs = false;
    setGraphsChecked();
    g.detailed = !g.detailed;
    setModeMenuText(g.window, g.detailed);
    applyViewQuery();
    resizeForView(toggledWindowSize(g.engine->getGpuCount(), g.detailed));
}

void toggleGraphs() {
    g.graphs = !g.graphs;
    setGraphsChecked();
    applyViewQuery();
    const int n = g.engine->getGpuCount();
    resizeForView(g.graphs ? graphWindowSize(n, g.graphBoxes) : toggledWindowSize(n, g.detailed));
}

// ------------------------------------------------------------------ the tick

// Once a second: the elapsed time and the values of the last pass are drawn.
// The program's own message loop waits for the tick with its time-out, which
// under Wine costs one server request a second where a window timer costs
// three (the timer's message, an empty look at the queue, the wait). While a
// nested loop runs (a menu, a dialog, a message box, moving or sizing, the
// scroll bar) a one-shot window timer keeps the ticks coming.
void tick() {
    g.nextTickMs = nextTickMs(g.nextTickMs, GetTickCount64(), kTickPeriodMs);
    ++g.elapsedSeconds;
    // A minimised window shows nothing: it is drawn again when restored.
    if (IsIconic(g.window))
        g.backValid = false;
    else
        paint();
}

bool tickDue() { return GetTickCount64() + kTickSlackMs >= g.nextTickMs; }

void armModalTimer() {
    const uint64_t now = GetTickCount64();
    const UINT delay = g.nextTickMs > now ? static_cast<UINT>(g.nextTickMs - now) : USER_TIMER_MINIMUM;
    SetTimer(g.window, kRepaintTimer, delay, nullptr);
}

void beginNestedLoop() {
    if (g.modalDepth++ == 0 && g.window) armModalTimer();
}

void endNestedLoop() {
    if (g.modalDepth > 0 && --g.modalDepth == 0 && g.window) KillTimer(g.window, kRepaintTimer);
}

// Around a call that may run a nested message loop.
struct NestedLoop {
    NestedLoop() { beginNestedLoop(); }
    ~NestedLoop() { endNestedLoop(); }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
};

// ------------------------------------------------------------------ sensor log

void updateLogMenu() {
    HMENU menu = GetMenu(g.window);
    if (!menu) return;
    const bool active = g.log->active();
    ModifyMenuW(menu, IDM_ORVANE_LOGGING, MF_BYCOMMAND | MF_STRING, IDM_ORVANE_LOGGING,
                active ? L"Stop logging" : L"Start logging...");
    DrawMenuBar(g.window);
}

void showLogError(const wchar_t* what, const std::wstring& path, unsigned long error, const wchar_t* outcome) {
    const std::wstring text = std::wstring(what) + L"\n\nFile: " + path + L"\nReason: " + systemErrorText(error) +
                              L"\n\n" + outcome;
    MessageBoxW(g.window, text.c_str(), widen(kProductName).c_str(), MB_OK | MB_ICONERROR);
}

// The common save dialog; empty when the user cancels.
std::wstring askLogPath(const std::wstring& suggestion) {
    wchar_t file[MAX_PATH] = {};
    const std::wstring start = suggestion.empty() ? widen(kDefaultLogFileName) : suggestion;
    wcsncpy(file, start.c_str(), MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g.window;
    ofn.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Start logging";
    ofn.lpstrDefExt = L"csv";
    // No overwrite prompt: a file with this log's header is appended to, any
    // other is asked about below.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return std::wstring();
    return file;
}

void startLog(std::wstring path) {
    bool overwrite = false;
    while (!path.empty()) {
        const SensorLog::OpenResult r = g.log->start(path, g.options.logIntervalMs, overwrite);
        if (r.status == SensorLog::OpenStatus::kOk) {
            if (g.collector) g.collector->scheduleChanged();  // the first row at once
            break;
        }
        if (r.status == SensorLog::OpenStatus::kFailed) {
            showLogError(L"The sensor log could not be opened.", path, r.error,
                         L"Nothing is logged; the monitor keeps running.");
            break;
        }
        const std::wstring question = path +
                                      L"\n\nThis file holds something else than this monitor's sensor log "
                                      L"(its first line is not the log's header).\n\n"
                                      L"Yes: overwrite it\nNo: choose another name\nCancel: do not log";
        const int answer = MessageBoxW(g.window, question.c_str(), widen(kProductName).c_str(),
                                       MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer == IDYES) {
            overwrite = true;
        } else if (answer == IDNO) {
            overwrite = false;
            path = askLogPath(path);
        } else {
            break;
        }
    }
    updateLogMenu();
    updateTitle();
}

void stopLog() {
    g.log->stop();
    updateLogMenu();
    updateTitle();
}

void onLogFailed() {
    std::wstring path;
    const unsigned long error = g.log->takeFailure(&path);
    stopLog();
    if (error)
        showLogError(L"The sensor log could not be written.", path, error,
                     L"Logging has stopped; the monitor keeps running.");
}

void onCommand(HWND window, int command) {
    const NestedLoop nested;  // dialogs, message boxes and the save dialog
    switch (command) {
    case IDM_ORVANE_EXIT:
        KillTimer(window, kRepaintTimer);
        releasePaintResources();
        DestroyWindow(window);
        return;
    case IDM_ORVANE_TOGGLE_MODE: toggleMode(); return;
    case IDM_ORVANE_GRAPH_VIEW: toggleGraphs(); return;
    case IDM_ORVANE_LOGGING:
        if (g.log->active())
            stopLog();
        else
            startLog(askLogPath(std::wstring()));
        return;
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
        for (int f = 0; f < 2 && dc; ++f) {
            HGDIOBJ previous = SelectObject(dc, GetStockObject(f == 0 ? SYSTEM_FONT : DEFAULT_GUI_FONT));
            if (GetTextMetricsA(dc, &tm))
                g.fonts[f] = FontBox{tm.tmHeight + tm.tmExternalLeading, tm.tmMaxCharWidth, tm.tmOverhang + 2};
            SelectObject(dc, previous);
        }
        if (dc) ReleaseDC(window, dc);
        SetWindowTextA(window, titleText().c_str());
        setModeMenuText(window, g.detailed);
        setGraphsChecked();
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepaintTimer) {
            // Only while a nested loop runs; the message loop ticks otherwise.
            if (g.modalDepth > 0) {
                if (tickDue()) tick();
                armModalTimer();
            } else {
                KillTimer(window, kRepaintTimer);
            }
        } else if (wParam == kMemoryTimer) {
            if (g.store->hasRecords() && g.engine->hasNvxGpuMemoryInfo()) {
                g.memory = memoryCountersFromKB(g.engine->getNvxTotalAvailableMemoryKB(),
                                                g.engine->getNvxCurrentAvailableMemoryKB());
                g.store->mainMemoryUsedMB = g.memory.usedMB;
            }
        }
        return 0;
    case WM_PAINT: {
        // A window uncovered shows the back buffer as it is; after a change
        // of view, size or scrolling the view is drawn again.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        const bool ready = g.store->ready;
        const bool copy = ready && g.backValid;
        if (!ready) {
            HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            HGDIOBJ selected = GetStockObject(SYSTEM_FONT);
            drawList(dc, selected, buildInitialisationView());
            SelectObject(dc, font);
            g.backValid = false;  // the next timer paint covers this text
        } else if (copy) {
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, g.backDc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        }
        EndPaint(window, &ps);
        if (ready && !copy) paint();
        return 0;
    }
    case kMsgGraphsGrew:
        if (g.graphs) resizeForView(graphWindowSize(g.engine->getGpuCount(), g.graphBoxes));
        return 0;
    case kMsgPassDone:
        if (g.store->ready) paint();
        return 0;
    case kMsgLogFailed: {
        const NestedLoop nested;
        onLogFailed();
        return 0;
    }
    case kMsgStartLog: {
        const NestedLoop nested;
        startLog(widen(g.options.logPath));
        return 0;
    }
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        beginNestedLoop();
        return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        endNestedLoop();
        return 0;
    case WM_SYSCOMMAND: {
        // The window menu, moving, sizing and the scroll bar track in loops of their own.
        const NestedLoop nested;
        return DefWindowProcA(window, message, wParam, lParam);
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
    const std::string commandLine = commandLineUtf8();
    g.detailed = commandLineWantsDetailedView(commandLine);
    g.options = parseMonitorOptions(commandLine);
    g.graphs = g.options.graphView;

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

    const WindowSize size = g.graphs ? graphWindowSize(g.engine->getGpuCount())
                                     : initialWindowSize(g.engine->getGpuCount(), g.detailed);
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
    g.nextTickMs = GetTickCount64() + kTickPeriodMs;
    // The OpenGL memory counters exist or not for the whole run: without
    // them timer 2 would only wake the window for nothing.
    if (g.engine->hasNvxGpuMemoryInfo()) SetTimer(window, kMemoryTimer, 1000, nullptr);

    HACCEL accelerators = LoadAcceleratorsA(g.instance, MAKEINTRESOURCEA(IDR_ORVANE_MENU));
    for (int s = 0; s < kHistorySensorCount; ++s) {
        const Rgb c = colours::kGraphLines[s];
        g.linePens[s] = CreatePen(PS_SOLID, 2, RGB(c.r, c.g, c.b));
    }
    // The log is written by the collector; both live until the process ends
    // when the collector has to be abandoned at exit.
    auto* log = new SensorLog();
    g.log = log;
    log->setFailureNotice(window, kMsgLogFailed);
    store->liveQuery = liveQueryForView(g.detailed, g.graphs);
    auto* collector = new CollectorThread(*g.engine, *store, kClassicPassMs, log);
    g.collector = collector;
    collector->start();
    if (!g.options.logPath.empty()) PostMessageA(window, kMsgStartLog, 0, 0);

    // The message loop, which also ticks once a second (see tick()). The
    // queue is emptied before every wait that follows a message (also before
    // the first: "/log=" has posted one); after a wait that ended for the
    // tick nothing came in, so it waits again at once.
    MSG msg{};
    int code = 0;
    bool drain = true;
    for (;;) {
        if (drain) {
            bool quit = false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    code = static_cast<int>(msg.wParam);
                    quit = true;
                    break;
                }
                if (accelerators && TranslateAcceleratorA(window, accelerators, &msg)) continue;
                if (g.memoryDialog && IsDialogMessageA(g.memoryDialog, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (quit) break;
            // Input that kept the loop busy does not hold the tick back.
            if (tickDue()) tick();
        }
        const uint64_t now = GetTickCount64();
        const DWORD wait = g.nextTickMs > now ? static_cast<DWORD>(g.nextTickMs - now) : 0;
        const DWORD woken = MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        drain = woken != WAIT_TIMEOUT;
        if (woken == WAIT_TIMEOUT) tick();
        if (woken == WAIT_FAILED) Sleep(wait);  // never a busy loop
    }

    if (g.memoryDialog) {
        KillTimer(g.memoryDialog, kMemoryDialogTimer);
        DestroyWindow(g.memoryDialog);
        g.memoryDialog = nullptr;
    }
    const bool stopped = collector->stopAndWait(kCollectorExitWaitMs);
    g.collector = nullptr;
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
    delete log;
    g.log = nullptr;
    for (HPEN& pen : g.linePens) {
        if (pen) DeleteObject(pen);
        pen = nullptr;
    }
    delete store;
    g.store = nullptr;
    return code;
}

}  // namespace orvane

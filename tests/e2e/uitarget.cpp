// uitarget.exe: a small Win32 program that the UI driver's own tests drive.
// It has what the real programs have: a menu with a toggled item, an
// accelerator table (Alt+"?" and Alt+"/" open the About box, as in the
// monitor), buttons, an edit control, a list box and a combo box with
// non-ASCII items, a coloured header bar, a once-a-second repaint driven by a
// timer, message boxes and a chosen exit code.
//
//   uitarget.exe [--title TEXT] [--exit-code N] [--detailed] [--no-timer]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Menu items, accelerators and buttons all arrive by these ids in one WM_COMMAND switch, so every
// value must be distinct.
enum : int {
    kCmdExit = 105,
    kCmdToggle = 32771,
    kCmdMessage = 32772,
    kCmdAbout = 104,
    kIdButtonMessage = 1001,
    kIdStatus = 1002,
    kIdList = 1003,
    kIdCombo = 1004,
    kIdEdit = 1005,
    kIdButtonCount = 1006,
    kIdButtonQuit = 1007,
};

const COLORREF kHeaderFill = RGB(118, 185, 0);
const COLORREF kHeaderBorder = RGB(80, 80, 80);

// Shared by WinMain and the window procedure. The command line fills title, exitCode, detailed and
// timer before the window exists, and window is set on WM_CREATE, so setStatus works only from
// then on.
struct State {
    std::wstring title = L"UiTarget";
    int exitCode = 0;
    bool detailed = false;
    bool timer = true;
    // Counted by the once-a-second timer and shown in the painted text; it stays 0 under
    // --no-timer.
    unsigned ticks = 0;
    // Incremented before it is shown, so the first press of Count reads "Clicks: 1".
    int clicks = 0;
    HWND window = nullptr;
    HMENU viewMenu = nullptr;
} g;

void setStatus(const wchar_t* text) { SetDlgItemTextW(g.window, kIdStatus, text); }

// The item names the mode it would switch to, so in detailed mode it reads "Simplified mode".
// FALSE makes kCmdToggle a command id rather than a position.
void setModeMenuText() {
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING;
    mi.dwTypeData = const_cast<wchar_t*>(g.detailed ? L"Simplified mode" : L"Detailed mode");
    SetMenuItemInfoW(g.viewMenu, kCmdToggle, FALSE, &mi);
}

// Runs as an argument of CreateWindowExW, so g.viewMenu exists before WM_CREATE calls
// setModeMenuText, which replaces the "Detailed Mode" text set here.
HMENU buildMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kCmdExit, L"E&xit");
    g.viewMenu = CreatePopupMenu();
    AppendMenuW(g.viewMenu, MF_STRING, kCmdToggle, L"Detailed Mode");
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, kCmdMessage, L"Temperature \x00B0" L"C message");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, kCmdAbout, L"&About ...");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(g.viewMenu), L"&View");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

HACCEL buildAccelerators() {
    // Ctrl+T is a virtual-key entry that toggles the mode. The two Alt entries are character
    // entries that open the About box.
    ACCEL keys[] = {
        {FALT, '?', kCmdAbout},
        {FALT, '/', kCmdAbout},
        {FVIRTKEY | FCONTROL, 'T', kCmdToggle},
    };
    return CreateAcceleratorTableW(keys, 3);
}

void createControls(HWND w) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The control id goes through the hMenu argument, as child windows take it. Each control gets
    // the stock GUI font without a redraw.
    auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int cx, int cy, int id) {
        HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    make(L"BUTTON", L"Show message", BS_PUSHBUTTON, 10, 80, 110, 24, kIdButtonMessage);
    make(L"BUTTON", L"Count", BS_PUSHBUTTON, 130, 80, 70, 24, kIdButtonCount);
    make(L"BUTTON", L"Quit", BS_PUSHBUTTON, 210, 80, 70, 24, kIdButtonQuit);
    make(L"STATIC", L"Ready", SS_LEFT, 10, 110, 300, 18, kIdStatus);
    HWND list = make(L"LISTBOX", L"", WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS, 10, 132, 150, 60, kIdList);
    // The literal is split after \x00B0 because the following C is a hex digit and would otherwise
    // extend the escape; the b after \x00DC below needs the same split.
    const wchar_t* items[] = {L"GeForce GTX 580", L"Radeon HD 6970", L"Temperature 54.0\x00B0" L"C"};
    for (const wchar_t* s : items) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    HWND combo = make(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 170, 132, 150, 120, kIdCombo);
    const wchar_t* modes[] = {L"Simplified", L"Detailed", L"\x00DC" L"bersicht"};
    for (const wchar_t* s : modes) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Selects the second item, "Detailed", whatever g.detailed holds.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    make(L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, 10, 200, 200, 22, kIdEdit);
}

void paint(HWND w, HDC dc) {
    RECT rc;
    GetClientRect(w, &rc);
    // Fills the whole client area itself, which lets WM_ERASEBKGND skip erasing without leaving
    // old pixels behind.
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Header bar: border then fill, like the monitor's GPU blocks.
    HBRUSH border = CreateSolidBrush(kHeaderBorder);
    HBRUSH fill = CreateSolidBrush(kHeaderFill);
    // The border rectangle is one pixel larger on each side than the fill, so after both fills a
    // one-pixel grey frame remains around the coloured bar.
    RECT b = {9, 37, 311, 59};
    RECT f = {10, 38, 310, 58};
    FillRect(dc, &b, border);
    FillRect(dc, &f, fill);
    DeleteObject(border);
    DeleteObject(fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    wchar_t line[128];
    swprintf(line, 128, L"Ticks: %u  Mode: %ls", g.ticks, g.detailed ? L"detailed" : L"simplified");
    TextOutW(dc, 10, 10, line, static_cast<int>(wcslen(line)));
}

// Erases and repaints at once, so the text shows the new mode without waiting for a timer tick.
void toggleMode() {
    g.detailed = !g.detailed;
    setModeMenuText();
    InvalidateRect(g.window, nullptr, TRUE);
}

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        g.window = w;
        createControls(w);
        setModeMenuText();
        return 0;
    case WM_TIMER:
        ++g.ticks;
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        paint(w, dc);
        EndPaint(w, &ps);
        return 0;
    }
    // Reports the background as erased, so it is not cleared separately before each repaint; paint
    // covers every pixel.
    case WM_ERASEBKGND:
        return 1;
    // The coordinates are the signed 16-bit halves of lp, cast through short so positions left of
    // or above the client area come out negative. Clicks on child controls go to those controls,
    // not here.
    case WM_LBUTTONDOWN: {
        wchar_t text[64];
        swprintf(text, 64, L"Click at %d,%d", static_cast<int>(static_cast<short>(LOWORD(lp))),
                 static_cast<int>(static_cast<short>(HIWORD(lp))));
        setStatus(text);
        return 0;
    }
    case WM_COMMAND:
        // The low word is the id for menus, accelerators and controls alike. Ids not handled here
        // leave the switch and go to DefWindowProcW.
        switch (LOWORD(wp)) {
        case kCmdExit:
            DestroyWindow(w);
            return 0;
        case kCmdToggle:
            toggleMode();
            return 0;
        case kCmdMessage:
            MessageBoxW(w, L"- GPU temp.: 54.0\x00B0" L"C\n\r- Fan speed: 40.0%", L"UiTarget", MB_ICONINFORMATION);
            return 0;
        case kCmdAbout:
            MessageBoxW(w, L"UiTarget v1.0\nA window for the UI driver's tests.", L"About UiTarget", MB_OK);
            return 0;
        case kIdButtonMessage:
            // Buttons send other notifications too, so only BN_CLICKED acts.
            if (HIWORD(wp) == BN_CLICKED) {
                int r = MessageBoxW(w, L"Save the changes?", L"UiTarget Question", MB_YESNO | MB_ICONQUESTION);
                setStatus(r == IDYES ? L"Answer: yes" : L"Answer: no");
            }
            return 0;
        case kIdButtonCount:
            if (HIWORD(wp) == BN_CLICKED) {
                wchar_t text[64];
                swprintf(text, 64, L"Clicks: %d", ++g.clicks);
                setStatus(text);
            }
            return 0;
        case kIdButtonQuit:
            if (HIWORD(wp) == BN_CLICKED) DestroyWindow(w);
            return 0;
        }
        break;
    // The exit code travels in WM_QUIT, whose wParam WinMain returns once the message loop ends.
    case WM_DESTROY:
        PostQuitMessage(g.exitCode);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void readCommandLine() {
    int argc = 0;
    // Unknown arguments are skipped, and a flag missing its value is ignored. "--exit-code abc"
    // gives 0, since _wtoi returns 0 when there are no digits. The array is freed with LocalFree,
    // as CommandLineToArgvW requires.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--title" && i + 1 < argc) {
            g.title = argv[++i];
        } else if (a == L"--exit-code" && i + 1 < argc) {
            g.exitCode = _wtoi(argv[++i]);
        } else if (a == L"--detailed") {
            g.detailed = true;
        } else if (a == L"--no-timer") {
            g.timer = false;
        }
    }
    LocalFree(argv);
}

}  // namespace

// Returns 3 if the class cannot be registered and 4 if the window cannot be created; otherwise it
// returns the --exit-code value.
int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    readCommandLine();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"UiTargetWindow";
    if (!RegisterClassExW(&wc)) return 3;
    // Bottom right and topmost: tests that run beside ours open their windows
    // at the top left, and pixel checks must see this window's own pixels.
    const int x = GetSystemMetrics(SM_CXSCREEN) - 410, y = GetSystemMetrics(SM_CYSCREEN) - 310;
    // On a 1920x1080 screen the 400x300 window opens at 1510,770. On a screen smaller than 410x310
    // the position is clamped to 0.
    HWND w = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, g.title.c_str(), WS_OVERLAPPEDWINDOW, x > 0 ? x : 0,
                             y > 0 ? y : 0, 400, 300, nullptr, buildMenu(), inst, nullptr);
    if (!w) return 4;
    ShowWindow(w, show);
    UpdateWindow(w);
    // Timer id 1 fires every 1000 ms. Without it, the window repaints only when something else
    // invalidates it.
    if (g.timer) SetTimer(w, 1, 1000, nullptr);
    HACCEL accel = buildAccelerators();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Key messages are turned into WM_COMMAND for w whichever child has focus. A translated
        // message is not dispatched again.
        if (!TranslateAcceleratorW(w, accel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyAcceleratorTable(accel);
    // GetMessageW returns 0 on WM_QUIT and leaves msg holding it, so wParam is the code given to
    // PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

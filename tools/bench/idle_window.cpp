// idle_window.exe: the benchmark's baseline. A plain top-level window with a
// message loop and nothing else, so that its CPU time under Wine is what any
// idle Win32 window costs.
//
// With "/tick" it is the least a live window can be instead: it wakes once a
// second from a timer and redraws one short line of text (the seconds
// since it started), which is the floor under any once-a-second view's cost.
//
// With "/combo=ID" it also holds a drop-down list (control ID, a few items):
// the bare window of the start-up benchmark's time to interactive, the least
// a click on a list costs from the moment a window shows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT_PTR kTickTimer = 1;
RECT g_line = {8, 8, 200, 28};
unsigned g_seconds = 0;

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        if (wp == kTickTimer) {
            ++g_seconds;
            InvalidateRect(w, &g_line, TRUE);
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        char text[32];
        int n = snprintf(text, sizeof text, "%u s", g_seconds);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, g_line.left, g_line.top, text, n);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmdLine, int show) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"IdleWindow";
    if (!RegisterClassExW(&wc)) return 1;
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Idle window", WS_OVERLAPPEDWINDOW | WS_VSCROLL, CW_USEDEFAULT,
                             CW_USEDEFAULT, 350, 250, nullptr, nullptr, inst, nullptr);
    if (!w) return 1;
    if (cmdLine && strstr(cmdLine, "/tick")) SetTimer(w, kTickTimer, 1000, nullptr);
    if (const char* combo = cmdLine ? strstr(cmdLine, "/combo=") : nullptr) {
        const int id = atoi(combo + 7);
        HWND box = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                                   8, 40, 200, 150, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst,
                                   nullptr);
        static const wchar_t* const kItems[] = {L"First", L"Second", L"Third"};
        for (const wchar_t* item : kItems)
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(box, CB_SETCURSEL, 0, 0);
    }
    ShowWindow(w, show);
    UpdateWindow(w);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

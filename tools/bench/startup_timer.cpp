// startup_timer.exe: how long a GUI program takes from its process start to
// its main window being visible. Starts the program once per run, polls every 5
// ms for a visible top-level window of that process whose title
// begins with the given text (at most --timeout ms, default 60000), prints
// "sample <ms>", lets the program run on
// for --hold ms (so that what it does after its window appears is done too),
// closes the window and waits for the process to end (its exit code must be
// 0).
//
// With --click-id ID it also measures the time to interactive: as soon as the
// window is visible it brings it to the front, moves the pointer to the
// centre of its drop-down list ID and presses the left button (real input,
// SendInput), then polls until the list has opened (CB_GETDROPPEDSTATE) and
// prints "interactive <ms>", counted from the process start like the sample;
// Escape closes the list again.
//
// A program that ends before its window shows is reported with its exit code
// ("ended before its window"), one that shows none in time as "no visible
// window".
//
//   startup_timer.exe [--runs N] [--title TEXT] [--hold MS] [--timeout MS] [--click-id ID] PROGRAM [ARGS...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct Search {
    DWORD pid;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM lp)
{
    Search* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || !IsWindowVisible(window))
        return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (wcsncmp(text, s->title, wcslen(s->title)) != 0)
        return TRUE;
    s->found = window;
    return FALSE;
}

double elapsedMs(const LARGE_INTEGER& from, const LARGE_INTEGER& frequency)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Brings the window to the front (Wine may need a few tries while the
// program activates itself); false after about two seconds.
bool toFront(HWND window)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (GetForegroundWindow() == window)
            return true;
        SetForegroundWindow(window);
        Sleep(10);
    }
    return GetForegroundWindow() == window;
}

void sendKey(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// Clicks the centre of the window's drop-down list id and waits until its
// list is open; the moment in ms since start, or a negative number (the text
// of what failed in why).
double clickAndWaitOpen(HWND window, int id, HANDLE process, const LARGE_INTEGER& start,
                        const LARGE_INTEGER& frequency, const wchar_t** why)
{
    HWND box = GetDlgItem(window, id);
    if (!box) {
        *why = L"no control with that id";
        return -1;
    }
    if (!toFront(window)) {
        *why = L"the window did not come to the front";
        return -1;
    }
    RECT r = {};
    GetWindowRect(box, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(2, in, sizeof(INPUT)) != 2) {
        *why = L"SendInput failed";
        return -1;
    }
    for (;;) {
        DWORD_PTR dropped = 0;
        const bool answered = SendMessageTimeoutW(box, CB_GETDROPPEDSTATE, 0, 0, SMTO_NORMAL, 50, &dropped) != 0;
        const double ms = elapsedMs(start, frequency);
        if (answered && dropped) {
            sendKey(VK_ESCAPE);
            return ms;
        }
        if (ms > 60000 || WaitForSingleObject(process, 1) == WAIT_OBJECT_0) {
            *why = L"the list did not open";
            return -1;
        }
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = 1;
    int holdMs = 0;
    const wchar_t* title = L"";
    int clickId = 0;
    int timeoutMs = 60000;
    int i = 1;
    for (; i < argc; ++i) {
        if (wcscmp(argv[i], L"--runs") == 0 && i + 1 < argc)
            runs = _wtoi(argv[++i]);
        else if (wcscmp(argv[i], L"--title") == 0 && i + 1 < argc)
            title = argv[++i];
        else if (wcscmp(argv[i], L"--hold") == 0 && i + 1 < argc)
            holdMs = _wtoi(argv[++i]);
        else if (wcscmp(argv[i], L"--timeout") == 0 && i + 1 < argc)
            timeoutMs = _wtoi(argv[++i]);
        else if (wcscmp(argv[i], L"--click-id") == 0 && i + 1 < argc)
            clickId = _wtoi(argv[++i]);
        else
            break;
    }
    if (i >= argc || runs < 1 || holdMs < 0 || timeoutMs < 1) {
        fwprintf(stderr, L"usage: startup_timer.exe [--runs N] [--title TEXT] [--hold MS] [--timeout MS] [--click-id ID] PROGRAM [ARGS...]\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[i]) + L"\"";
    for (int a = i + 1; a < argc; ++a)
        commandLine += L" " + std::wstring(argv[a]);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < runs; ++run) {
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::wstring mutableLine = commandLine;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            fwprintf(stderr, L"startup_timer: cannot start %ls (error %lu)\n", argv[i], GetLastError());
            return 1;
        }
        Search s = {pi.dwProcessId, title, nullptr};
        double ms = 0;
        bool ended = false;
        while (!s.found) {
            EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&s));
            ms = elapsedMs(start, frequency);
            if (s.found || ms > timeoutMs)
                break;
            if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0) {
                ended = true;
                break;
            }
        }
        if (ended) {
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            fwprintf(stderr, L"startup_timer: the program ended before its window showed, exit code 0x%lx (run %d)\n",
                     code, run + 1);
            return 1;
        }
        if (!s.found) {
            fwprintf(stderr, L"startup_timer: no visible window \"%ls\" within %d ms (run %d)\n", title, timeoutMs,
                     run + 1);
            TerminateProcess(pi.hProcess, 1);
            return 1;
        }
        printf("sample %.1f\n", ms);
        fflush(stdout);
        if (clickId > 0) {
            const wchar_t* why = L"";
            const double interactive = clickAndWaitOpen(s.found, clickId, pi.hProcess, start, frequency, &why);
            if (interactive < 0) {
                fwprintf(stderr, L"startup_timer: click on control %d: %ls (run %d)\n", clickId, why, run + 1);
                TerminateProcess(pi.hProcess, 1);
                return 1;
            }
            printf("interactive %.1f\n", interactive);
            fflush(stdout);
        }
        if (holdMs > 0)
            WaitForSingleObject(pi.hProcess, static_cast<DWORD>(holdMs));
        PostMessageW(s.found, WM_CLOSE, 0, 0);
        DWORD exitCode = 1;
        if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 1);
            fwprintf(stderr, L"startup_timer: the program did not end after its window was closed\n");
            return 1;
        }
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        if (exitCode != 0) {
            fwprintf(stderr, L"startup_timer: exit code 0x%lx after the window showed\n", exitCode);
            return 1;
        }
    }
    return 0;
}

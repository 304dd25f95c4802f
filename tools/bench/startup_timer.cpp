// startup_timer.exe: how long a GUI program takes from its process start to
// its main window being visible. Starts the program once per run, polls every 5
// ms for a visible top-level window of that process whose title
// begins with the given text, prints "sample <ms>", lets the program run on
// for --hold ms (so that what it does after its window appears is done too),
// closes the window and waits for the process to end (its exit code must be
// 0).
//
//   startup_timer.exe [--runs N] [--title TEXT] [--hold MS] PROGRAM [ARGS...]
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

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = 1;
    int holdMs = 0;
    const wchar_t* title = L"";
    int i = 1;
    for (; i < argc; ++i) {
        if (wcscmp(argv[i], L"--runs") == 0 && i + 1 < argc)
            runs = _wtoi(argv[++i]);
        else if (wcscmp(argv[i], L"--title") == 0 && i + 1 < argc)
            title = argv[++i];
        else if (wcscmp(argv[i], L"--hold") == 0 && i + 1 < argc)
            holdMs = _wtoi(argv[++i]);
        else
            break;
    }
    if (i >= argc || runs < 1 || holdMs < 0) {
        fwprintf(stderr, L"usage: startup_timer.exe [--runs N] [--title TEXT] [--hold MS] PROGRAM [ARGS...]\n");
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
        while (!s.found) {
            EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&s));
            ms = elapsedMs(start, frequency);
            if (s.found || WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0 || ms > 60000)
                break;
        }
        if (!s.found) {
            fwprintf(stderr, L"startup_timer: no visible window \"%ls\" (run %d)\n", title, run + 1);
            TerminateProcess(pi.hProcess, 1);
            return 1;
        }
        printf("sample %.1f\n", ms);
        fflush(stdout);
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
            fwprintf(stderr, L"startup_timer: exit code %lu\n", exitCode);
            return 1;
        }
    }
    return 0;
}

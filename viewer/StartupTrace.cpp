#include "StartupTrace.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace quarvel {

namespace {

bool g_enabled = false;
HANDLE g_file = INVALID_HANDLE_VALUE;
CRITICAL_SECTION g_fileLock;
LARGE_INTEGER g_frequency = {};
LARGE_INTEGER g_origin = {};   // the performance counter at beginStartupTrace
double g_originMs = 0.0;       // milliseconds from the process creation to it

double nowMs()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return g_originMs + 1000.0 * static_cast<double>(now.QuadPart - g_origin.QuadPart) /
                            static_cast<double>(g_frequency.QuadPart);
}

// One line, written through at once: a start-up that ends in a crash or
// never shows its window still leaves every step it began.
void writeLine(const char* line, int length)
{
    if (length <= 0)
        return;
    EnterCriticalSection(&g_fileLock);
    if (g_file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(g_file, line, static_cast<DWORD>(length), &written, nullptr);
    }
    LeaveCriticalSection(&g_fileLock);
}

int boundedLength(int n, size_t size)
{
    return n < 0 ? 0 : (n < static_cast<int>(size) ? n : static_cast<int>(size) - 1);
}

void record(const char* name, double begin, double end)
{
    char line[160];
    writeLine(line, boundedLength(snprintf(line, sizeof line, "step %s %.1f %.1f\n", name, begin, end), sizeof line));
}

unsigned long long fileTimeValue(const FILETIME& t)
{
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

void beginStartupTrace()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kStartupTraceVariable, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    g_file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_file == INVALID_HANDLE_VALUE)
        return;
    InitializeCriticalSection(&g_fileLock);
    QueryPerformanceFrequency(&g_frequency);
    QueryPerformanceCounter(&g_origin);
    FILETIME created = {}, exited = {}, kernel = {}, user = {}, now = {};
    GetSystemTimeAsFileTime(&now);
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) &&
        fileTimeValue(now) > fileTimeValue(created))
        g_originMs = static_cast<double>(fileTimeValue(now) - fileTimeValue(created)) / 10000.0;
    g_enabled = true;
    record("winmain", 0.0, g_originMs);
}

TraceStep::TraceStep(const char* name) : name_(name), begin_(g_enabled ? nowMs() : 0.0)
{
    if (g_enabled) {
        char line[160];
        writeLine(line, boundedLength(snprintf(line, sizeof line, "begin %s %.1f\n", name_, begin_), sizeof line));
    }
}

TraceStep::~TraceStep()
{
    if (g_enabled)
        record(name_, begin_, nowMs());
}

void traceMoment(const char* name)
{
    if (!g_enabled)
        return;
    const double t = nowMs();
    record(name, t, t);
}

void writeStartupTrace()
{
    if (!g_enabled)
        return;
    g_enabled = false;
    EnterCriticalSection(&g_fileLock);
    CloseHandle(g_file);
    g_file = INVALID_HANDLE_VALUE;
    LeaveCriticalSection(&g_fileLock);
}

} // namespace quarvel

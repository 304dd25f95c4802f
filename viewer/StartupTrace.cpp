#include "StartupTrace.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace quarvel {

namespace {

struct StepRecord {
    const char* name;
    double begin;
    double end;
};

constexpr int kMaxSteps = 64;
StepRecord g_steps[kMaxSteps];
std::atomic<int> g_reserved{0};
std::atomic<int> g_written{0};
bool g_enabled = false;
char g_path[MAX_PATH] = {};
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

void record(const char* name, double begin, double end)
{
    const int at = g_reserved.fetch_add(1);
    if (at >= kMaxSteps)
        return;
    g_steps[at] = {name, begin, end};
    g_written.fetch_add(1, std::memory_order_release);
}

unsigned long long fileTimeValue(const FILETIME& t)
{
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

void beginStartupTrace()
{
    const DWORD length = GetEnvironmentVariableA(kStartupTraceVariable, g_path, sizeof g_path);
    if (length == 0 || length >= sizeof g_path)
        return;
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

TraceStep::TraceStep(const char* name) : name_(name), begin_(g_enabled ? nowMs() : 0.0) {}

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
    FILE* file = fopen(g_path, "w");
    if (!file)
        return;
    const int count = g_written.load(std::memory_order_acquire);
    for (int i = 0; i < count && i < kMaxSteps; ++i)
        fprintf(file, "step %s %.1f %.1f\n", g_steps[i].name, g_steps[i].begin, g_steps[i].end);
    fclose(file);
}

} // namespace quarvel

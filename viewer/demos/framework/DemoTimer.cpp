#include "DemoTimer.h"

namespace quarvel {

uint32_t counterTicksToMs(int64_t ticks, int64_t frequency)
{
    if (frequency <= 0)
        return 0;
    return static_cast<uint32_t>((ticks * 1000) / frequency);
}

void DemoTimer::start()
{
    startClock = clock();
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    frequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    startCounter = value.QuadPart;
    startTick = GetTickCount();
    lastDelta = 0;
    readCount = 0;
    affinityRestored = false;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    thread = GetCurrentThread();
}

uint32_t DemoTimer::elapsedMs()
{
    // The performance counter is consistent across processors on every
    // Windows this program runs on, so the reading is not pinned to CPU 0
    // (moving the thread there and back on every frame waits for CPU 0 and
    // cost a fifth of a frame on a busy two-core machine). The first reading
    // still puts the thread back on the whole process mask, which ends the
    // start-up spreading of the 3D-engine demos as before.
    if (!affinityRestored) {
        affinityRestored = true;
        if (processMask)
            SetThreadAffinityMask(GetCurrentThread(), processMask);
    }
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (++readCount >= 200) {
        readCount = 0;
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        frequency = f.QuadPart;
    }
    lastDelta = counter.QuadPart - startCounter;
    return counterTicksToMs(lastDelta, frequency);
}

void advanceFrameClock(FrameStats& s, uint32_t nowMs)
{
    uint32_t step = nowMs - s.lastTimeMs;
    s.elapsedMs += step;
    s.intervalMs += step;
    s.lastTimeMs = nowMs;
}

bool countFrame(FrameStats& s)
{
    s.frameCount += 1;
    s.intervalFrames += 1;
    if (s.intervalMs > 999) {
        updateFrameStats(s);
        return true;
    }
    return false;
}

void updateFrameStats(FrameStats& s)
{
    s.currentFps = s.intervalFrames;
    s.intervalFrames = 0;
    s.intervalMs = 0;
    if (s.hasFpsSample) {
        if (s.currentFps < s.minFps)
            s.minFps = s.currentFps;
        if (s.currentFps > s.maxFps)
            s.maxFps = s.currentFps;
        s.fpsSamples += 1;
        s.fpsSum += s.currentFps;
        s.avgFps = s.fpsSum / s.fpsSamples;
    } else {
        s.minFps = s.currentFps;
        s.maxFps = s.currentFps;
        s.fpsSum = s.currentFps;
        s.avgFps = s.currentFps;
        s.fpsSamples = 1;
        s.hasFpsSample = 1;
    }
    s.fpsUpdated = 1;
}

} // namespace quarvel

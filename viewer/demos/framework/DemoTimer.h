// The demos' millisecond clock on the performance counter, and the frame
// statistics every demo slot keeps.
#pragma once
#include <windows.h>

#include <cstdint>
#include <ctime>

namespace quarvel {

class DemoTimer {
public:
    // Records the start clock, tick, counter and frequency, the process's
    // affinity masks and the current-thread pseudo-handle.
    void start();
    // Milliseconds since start, from the performance counter (the frequency
    // read again every 200 readings). The first reading after start sets the
    // calling thread's affinity back to the process mask.
    uint32_t elapsedMs();

    clock_t startClock = 0;
    uint32_t startTick = 0;
    int64_t lastDelta = 0;
    int64_t startCounter = 0;
    int64_t frequency = 1;
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    HANDLE thread = nullptr;
    int readCount = 0;
    bool affinityRestored = false;
};

// Counter ticks to whole milliseconds, computed in 64 bits and truncated to 32.
uint32_t counterTicksToMs(int64_t ticks, int64_t frequency);

struct FrameStats {
    uint32_t elapsedMs;
    uint32_t frameCount;
    uint32_t lastTimeMs;
    uint32_t intervalFrames;
    uint32_t intervalMs;
    uint32_t currentFps;
    uint32_t minFps;
    uint32_t maxFps;
    uint32_t fpsSum;
    uint32_t avgFps;
    uint32_t fpsSamples;
    uint32_t fpsUpdated;
    uint32_t hasFpsSample;
};

// Before drawing: advances elapsedMs and intervalMs by now - lastTimeMs.
void advanceFrameClock(FrameStats& stats, uint32_t nowMs);
// After presenting: counts the frame; when the interval passed 999 ms, closes
// it (updateFrameStats) and returns true.
bool countFrame(FrameStats& stats);
// Closes a measuring interval: currentFps := its frames (the excess over
// 1000 ms is dropped), then min, max and the integer average.
void updateFrameStats(FrameStats& stats);

} // namespace quarvel

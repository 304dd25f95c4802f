// The demo slots: fifteen of them for the process lifetime, one demo per slot
// at a time. A slot is written by its launcher (UI thread) and afterwards only
// by its demo thread, except stopRequested (UI thread) and the thread handle
// (launcher and stopDemo, UI thread).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "DemoTimer.h"

namespace quarvel {

struct DemoInfo;
struct DemoSlot;

// A demo's thread entry, given its slot. The routine returns when the demo
// has closed its window; the thread then ends with code 0.
using DemoThreadRoutine = void (*)(DemoSlot& slot);

constexpr int kDemoSlotCount = 15;

// Time split of the frame loop, measured when the environment variable
// QUARVEL_DEMO_PROFILE names a file (the benchmark script sets it): counter
// ticks spent between the start of drawing and the end of present (the GL
// driver's share) against the whole loop.
struct FrameProfile {
    bool enabled = false;
    int64_t loopTicks = 0;
    int64_t glTicks = 0;
    int64_t frameStart = 0;
    int64_t glStart = 0;
    uint32_t frames = 0;
};

struct DemoSlot {
    DemoTimer timer;
    DWORD threadId = 0;
    HANDLE threadHandle = nullptr;
    int demoId = 0;
    std::atomic<int> stopRequested{0};
    std::atomic<int> finished{0};
    // The demo window; null again once it is destroyed (the UI thread clears
    // it while the demo thread may still read it), so a later window that
    // gets the same handle value is never taken for this slot's.
    std::atomic<HWND> window{nullptr};
    int viewportWidth = 0;
    int viewportHeight = 0;
    int msaaSamples = 0;
    std::atomic<int> windowReady{0};
    // Set by the demo thread once it no longer draws into or talks to its
    // window, just before its close request: from then on the UI thread may
    // destroy the window even though the thread has not ended yet.
    std::atomic<int> windowReleased{0};
    FrameStats stats = {};

    // Set by the launcher for the thread: the entry routine, the catalogue
    // entry the demo was launched as, and the main window it may close.
    DemoThreadRoutine routine = nullptr;
    const DemoInfo* info = nullptr;
    HWND mainWindow = nullptr;
    // Started by its command-line option (no options dialog).
    bool fromCommandLine = false;
    // The multisample count the demo's surface really got (the MSAA column of
    // the benchmark row).
    int msaaReported = 0;
    FrameProfile profile;
    // The demo's own data (owned and released by the demo thread).
    void* demoData = nullptr;

    // Puts every field back to its initial value (a launch does this first).
    void reset();
};

// Slot 1 .. 15 (the numbering of the catalogue); null outside that range.
DemoSlot* demoSlot(int number);

// Last mouse position over any demo window (client pixels, y downwards),
// written by the UI thread.
struct DemoMousePos {
    std::atomic<int> x{0};
    std::atomic<int> y{0};
};
extern DemoMousePos demoMousePos;

// The demos' process-wide lock (made on first use, kept for the process
// lifetime) and the 3D-engine demos' CPU spreading counter.
//
// Every demo draws under the lock: each frame (drawing and present), the
// making and release of its context, and the rest of its set-up and release
// for the OpenGL demos. OpenGL contexts of several threads drawing at once
// are allowed, but Mesa's llvmpipe under Wine can then stop two demo threads
// for good inside their draw calls (both waiting on a driver lock one of
// them already holds). The lock is recursive; nothing that waits for another
// thread (a message box, a caption, a close request) runs under it.
CRITICAL_SECTION* demoLock();
extern int spreadCounter;

// Holds demoLock for a scope; leave() ends it early, enter() takes it again.
class DemoLockGuard {
public:
    explicit DemoLockGuard(bool take = true)
    {
        if (take)
            enter();
    }
    ~DemoLockGuard() { leave(); }
    DemoLockGuard(const DemoLockGuard&) = delete;
    DemoLockGuard& operator=(const DemoLockGuard&) = delete;
    void enter()
    {
        if (!held_)
            EnterCriticalSection(demoLock());
        held_ = true;
    }
    void leave()
    {
        if (held_)
            LeaveCriticalSection(demoLock());
        held_ = false;
    }

private:
    bool held_ = false;
};

} // namespace quarvel

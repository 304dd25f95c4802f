// The collector: copies the engine's per-GPU values into one MonitorGpuRecord
// per GPU, pass after pass, on its own thread.
//
// Sharing with the window thread: the collector fills its own working array
// and publishes a copy of it after the static pass and after each live pass
// (RecordStore::publish, under the store's lock). Painting takes a copy of the
// published array under the same lock, so it never sees a half-written field;
// a repaint shows the values of one complete pass.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "MonitorEngine.h"
#include "MonitorRecord.h"

namespace orvane {

// Static pass: every field read once, for each GPU in order. Resizes records
// to `gpuCount` zeroed entries first.
void collectStatic(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records);

// One live pass over every record: temperatures, perf states, clocks, fan,
// load, memory use, and the active 3D applications into record 0. Failing
// getters leave the previous values in place.
void collectLive(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records);

class RecordStore {
public:
    void publish(const std::vector<MonitorGpuRecord>& records);
    void clear();  // forgets the array and clears ready
    // Copies the published array into out; false (out emptied) when none is published.
    bool snapshot(std::vector<MonitorGpuRecord>& out) const;
    bool hasRecords() const;

    std::atomic<bool> ready{false};  // set after each complete live pass

private:
    mutable std::mutex mutex_;
    std::vector<MonitorGpuRecord> records_;
    bool published_ = false;
};

// The collector's body: n = getGpuCount(); with 0 it returns at once (ready
// stays false). Else the static pass, then live passes until `stop` is set,
// with `waitBetweenPasses` between them (it returns early when asked to stop).
// At the end the store is cleared.
void runCollector(MonitorEngine& engine, RecordStore& store, const std::atomic<bool>& stop,
                  void (*waitBetweenPasses)(void* context), void* context);

// What the exit does after waiting for the collector. When the collector has
// not stopped in time it may still be inside an engine call or about to write
// the store: the engine is then not shut down and the store is not freed (the
// process ends without freeing them).
struct ExitPlan {
    bool releaseOpenCl = false;
    bool shutdownEngine = false;
    bool freeRecords = false;
};
ExitPlan planExit(bool collectorStopped, bool openClProbed);

// The collector on a Win32 thread.
class CollectorThread {
public:
    CollectorThread(MonitorEngine& engine, RecordStore& store, unsigned passIntervalMs = 1000);
    ~CollectorThread();  // waits for the thread only when it has already stopped
    CollectorThread(const CollectorThread&) = delete;
    CollectorThread& operator=(const CollectorThread&) = delete;

    bool start();
    // Sets the stop flag and waits at most timeoutMs for the thread to end.
    // False when it is still running: the engine and the store must then stay
    // alive until the process ends.
    bool stopAndWait(unsigned timeoutMs);
    bool running() const;

private:
    static unsigned long __stdcall threadMain(void* self);
    static void waitPass(void* self);

    MonitorEngine& engine_;
    RecordStore& store_;
    unsigned passIntervalMs_;
    std::atomic<bool> stop_{false};
    void* thread_ = nullptr;
    void* wakeEvent_ = nullptr;
    bool stopped_ = true;
};

}  // namespace orvane

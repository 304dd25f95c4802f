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
#include "MonitorSamples.h"

namespace orvane {

// Static pass: every field read once, for each GPU in order. Resizes records
// to `gpuCount` zeroed entries first.
void collectStatic(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records);

// What a live pass reads beyond the values that every view, the log and the
// graphs need (temperatures, current clocks, fan, load, memory use): only
// what the view on screen shows.
enum LiveQuery : unsigned {
    kQueryPerfStateTable = 1u << 0,      // the per-state clocks (detailed view)
    kQueryAmdMaximumClocks = 1u << 1,    // AMD's highest level (simplified view)
    kQueryTemperatureExtremes = 1u << 2, // the driver's min and max (text views)
    kQueryActiveApps = 1u << 3,          // active 3D applications (detailed view)
    kQueryAll = 0xFu,
};
unsigned liveQueryForView(bool detailed, bool graphs);

// One live pass over every record: temperatures, perf states, clocks, fan,
// load, memory use, and the active 3D applications into record 0, as far as
// `query` asks. Failing getters leave the previous values in place.
// Fills the values the classic getters did not answer this pass from the
// newer interfaces' record (r.live), and marks every value r.live has for the
// log and the history (the ones only the newer interfaces know included).
void applyNewerSensors(MonitorGpuRecord& r);

void collectLive(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records, unsigned query = kQueryAll);

class RecordStore {
public:
    // The static pass's records.
    void publish(const std::vector<MonitorGpuRecord>& records);
    // A live pass's records, taken at nowMs; they also make a history sample
    // when one is due (one a second).
    void publishLive(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs);
    void clear();  // forgets the array and the history and clears ready
    // Copies the published array into out; false (out emptied) when none is published.
    bool snapshot(std::vector<MonitorGpuRecord>& out) const;
    bool hasRecords() const;
    // Copies the history into out when it gained a sample since `generation`
    // (which is then updated); false, out untouched, when nothing changed.
    bool historySnapshot(std::vector<GpuHistory>& out, uint64_t& generation) const;

    std::atomic<bool> ready{false};  // set after each complete live pass
    std::atomic<unsigned> liveQuery{kQueryAll};  // set by the window for the view it shows
    // The main adapter's OpenGL memory counter (window thread), for the log.
    std::atomic<uint32_t> mainMemoryUsedMB{0};

private:
    mutable std::mutex mutex_;
    std::vector<MonitorGpuRecord> records_;
    bool published_ = false;
    std::vector<GpuHistory> history_;  // one per GPU, allocated with the first live pass
    uint64_t historyGeneration_ = 0;
    Cadence historyCadence_;
};

// Told about every live pass on the collector's thread, after it is published.
class PassListener {
public:
    virtual ~PassListener() = default;
    virtual void onPass(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) = 0;
    // When the listener wants the next pass (kNoPassWanted: it has no wish);
    // the collector runs it then if that is before its own next pass.
    virtual uint64_t nextPassWantedMs() const { return kNoPassWanted; }
};

struct CollectorHooks {
    void (*waitBetweenPasses)(void* context) = nullptr;  // returns early when asked to stop
    void* context = nullptr;
    uint64_t (*clockMs)() = nullptr;  // null: GetTickCount64
    PassListener* listener = nullptr;
};

// The collector's body: n = getGpuCount(); with 0 it returns at once (ready
// stays false). Else the static pass, then live passes until `stop` is set,
// with `waitBetweenPasses` between them. At the end the store is cleared.
void runCollector(MonitorEngine& engine, RecordStore& store, const std::atomic<bool>& stop,
                  const CollectorHooks& hooks);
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
class CollectorThread : private PassListener {
public:
    CollectorThread(MonitorEngine& engine, RecordStore& store, unsigned passIntervalMs = 1000,
                    PassListener* listener = nullptr);
    ~CollectorThread();  // waits for the thread only when it has already stopped
    CollectorThread(const CollectorThread&) = delete;
    CollectorThread& operator=(const CollectorThread&) = delete;

    bool start();
    // Sets the stop flag and waits at most timeoutMs for the thread to end.
    // False when it is still running: the engine and the store must then stay
    // alive until the process ends.
    bool stopAndWait(unsigned timeoutMs);
    bool running() const;
    // The listener's wanted pass time changed (a log started): the wait
    // between passes is worked out again.
    void scheduleChanged();
    // Runs a pass at once (the view changed what it shows) and, when a window
    // is given, posts it `message` after that pass is published.
    void requestPass(void* window, unsigned message);

private:
    static unsigned long __stdcall threadMain(void* self);
    static void waitPass(void* self);
    void onPass(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) override;

    void wake();

    MonitorEngine& engine_;
    RecordStore& store_;
    const unsigned passIntervalMs_;  // the regular pass period
    PassListener* listener_;
    uint64_t nextPassMs_ = 0;
    std::atomic<void*> notifyWindow_{nullptr};
    std::atomic<unsigned> notifyMessage_{0};
    std::atomic<bool> stop_{false};
    void* thread_ = nullptr;
    // The wait between passes: a slim lock and a condition variable, which
    // wait without a kernel object (under Wine without a server round trip,
    // where an event wait costs one each second).
    void* wakeLock_ = nullptr;       // SRWLOCK
    void* wakeCondition_ = nullptr;  // CONDITION_VARIABLE
    bool wakeRequested_ = false;     // under wakeLock_
    bool stopped_ = true;
};

}  // namespace orvane

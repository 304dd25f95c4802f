// Probes on worker threads. Each row of a table runs once, on a thread of its
// own, writes its facts and is then done: from that moment its facts are
// complete and never change again. A reader asks isDone() or waits; the done
// flag (stored with release, loaded with acquire) and the done event order
// the probe's writes before every read that follows them. A window can ask to
// be told of each probe as it completes, even of one that was done before it
// asked: the completions gather in a mask, and one posted message stands for
// all that came while it waited in the queue (takeNotified reads them).
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quarvel {

struct ProbeRow {
    const char* name;    // the start-up trace's step name
    bool (*enabled)();   // null: always; false: skipped (done at once, nothing run)
    void (*run)();       // writes the probe's facts; runs on its own thread
    void (*cancel)();    // null, or asks a running run() to give up soon (join)
};

class ProbeSet {
public:
    static constexpr int kMaxProbes = 16;

    // rows: a table that outlives the set (count up to kMaxProbes).
    ProbeSet(const ProbeRow* rows, int count);
    ~ProbeSet();
    ProbeSet(const ProbeSet&) = delete;
    ProbeSet& operator=(const ProbeSet&) = delete;

    // Starts a thread for every enabled row; a skipped row, or one whose
    // thread cannot be made (that one then runs here), is done on return.
    // Once only; later calls do nothing.
    void start();
    // At most this many probes run at once, the others wait their turn in
    // the table's order (0: no limit, the default). May change at any time:
    // a start-up keeps a core for the window until it is up.
    void setConcurrency(int probes);
    // The probes whose bit (1 << probe) is in mask never run at the same
    // time: one waits until the other has ended (a probe that loads a driver
    // and starts its compiler beside another that does the same). Before
    // start.
    void setTakingTurns(unsigned mask);
    // The probes of mask wait while a limit is set (setConcurrency above 0)
    // and run once it is lifted; the others do not wait for them to begin.
    // Before start.
    void setWaitingForLift(unsigned mask);
    bool started() const { return started_.load(std::memory_order_acquire); }
    int count() const { return count_; }
    bool isDone(int probe) const;
    // Waits at most timeoutMs (INFINITE: no bound) for the probe; true when it
    // is done. A probe outside the table counts as done.
    bool wait(int probe, DWORD timeoutMs) const;
    // The same for every probe whose bit (1 << probe) is in mask.
    bool waitAll(unsigned mask, DWORD timeoutMs) const;
    // The probes of mask still running, as a mask.
    unsigned pending(unsigned mask) const;
    // The probe's manual-reset event, set when it is done (for a wait that
    // also answers messages); null for an index outside the table.
    HANDLE doneEvent(int probe) const;
    // From now on each probe's completion is told to window: its bit joins
    // the mask of completions not yet taken, and when that mask was empty
    // message is posted (wParam, lParam 0); probes already done count at
    // once. Each probe is told once.
    void notify(HWND window, UINT message);
    // The completions told since the last call, as a mask (1 << probe); the
    // listener calls it when the message comes.
    unsigned takeNotified();
    // Asks every probe still running to give up (its cancel), then waits at
    // most timeoutMs in all for the threads to end; true when every one has
    // (their handles are then closed). A probe stuck in a driver leaves
    // false: nothing its thread may use can be released then.
    bool join(DWORD timeoutMs);

private:
    struct Slot {
        ProbeSet* set = nullptr;
        int index = 0;
        int turn = -1;  // place in the queue of threads; -1: runs without one
        HANDLE thread = nullptr;
        HANDLE done = nullptr;
        std::atomic<bool> finished{false};
        bool posted = false;  // told to the listener; under mutex_
    };
    static DWORD WINAPI threadMain(void* slot);
    // Waits for the row's turn; false when the set is being joined.
    bool takeTurn(int probe);
    void endTurn(int probe);
    void runRow(int probe);
    void finish(int probe);
    // Adds the probe to the told completions (posting when none were
    // waiting); under mutex_.
    void tell(int probe);

    const ProbeRow* rows_;
    int count_;
    Slot slots_[kMaxProbes];
    std::mutex mutex_;  // listener and posted flags
    HWND listener_ = nullptr;
    UINT message_ = 0;
    unsigned notified_ = 0;  // told, not yet taken; under mutex_
    std::atomic<bool> started_{false};
    std::mutex turnMutex_;  // the queue of threads below
    std::condition_variable turnChanged_;
    int concurrency_ = 0;
    int running_ = 0;
    unsigned takingTurns_ = 0;   // setTakingTurns
    unsigned waitingForLift_ = 0;  // setWaitingForLift (probe bits)
    unsigned liftTurns_ = 0;       // the same as turn bits
    bool turnTakerRunning_ = false;
    unsigned begun_ = 0;  // bit per turn taken
    bool joining_ = false;
};

} // namespace quarvel

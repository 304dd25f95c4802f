#include "ProbeSet.h"

#include "StartupTrace.h"

namespace quarvel {

ProbeSet::ProbeSet(const ProbeRow* rows, int count)
    : rows_(rows), count_(count < 0 ? 0 : (count > kMaxProbes ? kMaxProbes : count))
{
    for (int i = 0; i < count_; ++i) {
        slots_[i].set = this;
        slots_[i].index = i;
        slots_[i].done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
}

ProbeSet::~ProbeSet()
{
    for (int i = 0; i < count_; ++i) {
        // A thread still running keeps its handle and event (the process is
        // ending under it).
        if (slots_[i].thread)
            continue;
        if (slots_[i].done)
            CloseHandle(slots_[i].done);
    }
}

DWORD WINAPI ProbeSet::threadMain(void* p)
{
    Slot* slot = static_cast<Slot*>(p);
    ProbeSet* set = slot->set;
    if (!set->takeTurn(slot->index))
        return 0;  // joined before its turn came: nothing gathered
    set->runRow(slot->index);
    set->endTurn(slot->index);
    return 0;
}

bool ProbeSet::takeTurn(int probe)
{
    std::unique_lock<std::mutex> lock(turnMutex_);
    const int turn = slots_[probe].turn;
    // Without a limit every probe runs at once; with one, a probe waits for
    // every earlier one to have begun, and for a free place.
    const unsigned earlier = ((1u << turn) - 1) & ~liftTurns_;
    const bool takesTurns = (takingTurns_ & (1u << probe)) != 0;
    const bool waitsForLift = (waitingForLift_ & (1u << probe)) != 0;
    const auto mayRun = [&] {
        if (takesTurns && turnTakerRunning_)
            return false;
        if (concurrency_ <= 0)
            return true;
        return !waitsForLift && (begun_ & earlier) == earlier && running_ < concurrency_;
    };
    turnChanged_.wait(lock, [&] { return mayRun() || joining_; });
    if (!mayRun())
        return false;
    ++running_;
    begun_ |= 1u << turn;
    if (takesTurns)
        turnTakerRunning_ = true;
    lock.unlock();
    turnChanged_.notify_all();
    return true;
}

void ProbeSet::endTurn(int probe)
{
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        --running_;
        if (takingTurns_ & (1u << probe))
            turnTakerRunning_ = false;
    }
    turnChanged_.notify_all();
}

void ProbeSet::setTakingTurns(unsigned mask)
{
    std::lock_guard<std::mutex> lock(turnMutex_);
    takingTurns_ = mask;
}

void ProbeSet::setWaitingForLift(unsigned mask)
{
    std::lock_guard<std::mutex> lock(turnMutex_);
    waitingForLift_ = mask;
}

void ProbeSet::setConcurrency(int probes)
{
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        concurrency_ = probes;
    }
    turnChanged_.notify_all();
}

void ProbeSet::runRow(int probe)
{
    {
        TraceStep step(rows_[probe].name);
        if (rows_[probe].run)
            rows_[probe].run();
    }
    finish(probe);
}

void ProbeSet::finish(int probe)
{
    Slot& slot = slots_[probe];
    std::lock_guard<std::mutex> lock(mutex_);
    slot.finished.store(true, std::memory_order_release);
    if (slot.done)
        SetEvent(slot.done);
    if (listener_ && !slot.posted)
        tell(probe);
}

void ProbeSet::tell(int probe)
{
    slots_[probe].posted = true;
    const bool waiting = notified_ != 0;
    notified_ |= 1u << probe;
    if (!waiting)
        PostMessageA(listener_, message_, 0, 0);
}

unsigned ProbeSet::takeNotified()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const unsigned told = notified_;
    notified_ = 0;
    return told;
}

void ProbeSet::start()
{
    if (started_.exchange(true))
        return;
    int turns = 0;
    for (int i = 0; i < count_; ++i) {
        const ProbeRow& row = rows_[i];
        if (row.enabled && !row.enabled()) {
            finish(i);
            continue;
        }
        slots_[i].turn = turns;
        if (waitingForLift_ & (1u << i)) {
            std::lock_guard<std::mutex> lock(turnMutex_);
            liftTurns_ |= 1u << turns;
        }
        slots_[i].thread = CreateThread(nullptr, 0, threadMain, &slots_[i], 0, nullptr);
        if (slots_[i].thread) {
            ++turns;
        } else {
            slots_[i].turn = -1;
            runRow(i);
        }
    }
}

bool ProbeSet::isDone(int probe) const
{
    if (probe < 0 || probe >= count_)
        return true;
    return slots_[probe].finished.load(std::memory_order_acquire);
}

bool ProbeSet::wait(int probe, DWORD timeoutMs) const
{
    if (isDone(probe))
        return true;
    if (slots_[probe].done)
        WaitForSingleObject(slots_[probe].done, timeoutMs);
    return isDone(probe);
}

unsigned ProbeSet::pending(unsigned mask) const
{
    unsigned left = 0;
    for (int i = 0; i < count_; ++i)
        if ((mask & (1u << i)) && !isDone(i))
            left |= 1u << i;
    return left;
}

bool ProbeSet::waitAll(unsigned mask, DWORD timeoutMs) const
{
    HANDLE events[kMaxProbes];
    DWORD n = 0;
    for (int i = 0; i < count_; ++i)
        if ((mask & (1u << i)) && !isDone(i) && slots_[i].done)
            events[n++] = slots_[i].done;
    if (n > 0)
        WaitForMultipleObjects(n, events, TRUE, timeoutMs);
    return pending(mask) == 0;
}

HANDLE ProbeSet::doneEvent(int probe) const
{
    return probe >= 0 && probe < count_ ? slots_[probe].done : nullptr;
}

void ProbeSet::notify(HWND window, UINT message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = window;
    message_ = message;
    if (!window)
        return;
    for (int i = 0; i < count_; ++i)
        if (slots_[i].finished.load(std::memory_order_acquire) && !slots_[i].posted)
            tell(i);
}

bool ProbeSet::join(DWORD timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        joining_ = true;
    }
    turnChanged_.notify_all();
    HANDLE threads[kMaxProbes];
    DWORD n = 0;
    for (int i = 0; i < count_; ++i) {
        if (!slots_[i].thread)
            continue;
        threads[n++] = slots_[i].thread;
        if (rows_[i].cancel && !isDone(i))
            rows_[i].cancel();
    }
    if (n > 0) {
        const DWORD result = WaitForMultipleObjects(n, threads, TRUE, timeoutMs);
        if (result >= WAIT_OBJECT_0 + n)
            return false;
    }
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].thread) {
            CloseHandle(slots_[i].thread);
            slots_[i].thread = nullptr;
        }
    }
    return true;
}

} // namespace quarvel

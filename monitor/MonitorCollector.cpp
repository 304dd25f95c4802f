#include "MonitorCollector.h"

#include <windows.h>

#include <algorithm>

#include "core/TextField.h"

namespace orvane {

using Pelicornm::copyText;

namespace {

int clampCount(int count, int capacity) { return std::max(0, std::min(count, capacity)); }

void copyIfPresent(char (&field)[kTextSize], const char* text) {
    if (text) copyText(field, text);
}

void readStatic(MonitorEngine& e, int i, MonitorGpuRecord& r) {
    e.getGpuPciIds(i, &r.vendorId, &r.deviceId, &r.subVendorId, &r.subDeviceId);
    copyIfPresent(r.name, e.getGpuName(i));
    copyIfPresent(r.codename, e.getGpuCodename(i));
    r.busId = e.getGpuBusId(i);
    copyText(r.subVendorName, boardMakerName(r.subVendorId));

    const char* driver = e.getGpuDriverString(i);
    if (driver && driver[0]) {
        copyText(r.driver, driver);
        if (r.vendorId == kVendorNvidia) copyIfPresent(r.driverBranch, e.getDriverBranch());
    }
    copyIfPresent(r.os, e.getOsDescription());
    if (r.vendorId == kVendorAmd) {
        copyIfPresent(r.catalystVersion, e.getGpuCatalystVersion(i));
        copyIfPresent(r.catalystReleaseVersion, e.getGpuCatalystReleaseVersion(i));
        copyIfPresent(r.catalystReleaseDate, e.getGpuDriverDate(i));
    }
    copyIfPresent(r.bios, e.getGpuBiosString(i));
    r.memorySizeMB = e.getGpuMemorySizeMB(i);

    int width = 0;
    char location[kTextSize] = {};
    if (e.getGpuMemoryBus(i, &width, location)) {
        r.memoryBusWidth = width;
        location[kTextSize - 1] = '\0';
        copyText(r.memoryLocation, location);
    }
    copyIfPresent(r.memoryType, e.getGpuMemoryTypeName(i));

    r.gpuCores = e.getGpuCoreCount(i);
    if (r.gpuCores == 0) {
        r.vertexPipelines = e.getGpuVertexShaderUnitCount(i);
        r.pixelPipelines = e.getGpuPixelShaderUnitCount(i);
    }
    if (r.vendorId == kVendorNvidia) {
        if (int v = e.getGpuTpcCount(i)) r.tpcCount = v;
        if (int v = e.getGpuTpcMask(i)) r.tpcMask = v;
        if (int v = e.getGpuTpcMask2(i)) r.smCount = v;
        if (int v = e.getGpuSpCount(i)) r.spCount = v;
    }
    r.tdpWatts = e.getGpuTdpWatts(i);
    r.perfStateCount = clampCount(e.getPerfStateCount(i), kMaxPerfStates);

    // The first readings of the live values prime the back-ends; they are discarded.
    float f1 = 0.0f, f2 = 0.0f;
    int k1 = 0, k2 = 0;
    e.getGpuLoad(i, &f1, &f2);
    e.getFanSpeed(i, &f1, &f2);
    e.getMemoryUsage(i, &k1, &k2, &f1);
}

void readTemperatures(MonitorEngine& e, int d, MonitorGpuRecord& r, bool extremes) {
    // Engine order: GPU, board, memory, power supply = our GPU, PCB, memory, VRM.
    float cur[kSlotCount] = {}, lo[kSlotCount] = {}, hi[kSlotCount] = {};
    if (!e.getGpuTemperatures(d, &cur[0], &cur[1], &cur[2], &cur[3])) return;
    // The record keeps what the getter gave; the log and the graphs take only
    // what the driver answered in this pass.
    const bool answered = e.getGpuTemperaturesAnswered(d);
    if (extremes) {
        e.getGpuMinTemperatures(d, &lo[0], &lo[1], &lo[2], &lo[3]);
        e.getGpuMaxTemperatures(d, &hi[0], &hi[1], &hi[2], &hi[3]);
    }
    for (int s = 0; s < kSlotCount; ++s) {
        if (cur[s] > 0.0f) {
            if (answered) r.answered |= liveBit(static_cast<LiveField>(kFieldGpuTemperature + s));
            r.temperature[s].current = cur[s];
            if (extremes) {
                r.temperature[s].min = lo[s];
                r.temperature[s].max = hi[s];
            }
        }
    }
}

void readLive(MonitorEngine& e, int d, MonitorGpuRecord& r, unsigned query) {
    r.answered = 0;  // each value counts from this pass's reading
    readTemperatures(e, d, r, (query & kQueryTemperatureExtremes) != 0);

    for (int j = 0; (query & kQueryPerfStateTable) && j < r.perfStateCount; ++j) {
        MonitorPerfState p;
        if (e.getPerfState(d, j, &p.stateId, &p.gpuMHz, &p.memMHz, &p.shaderMHz, &p.voltage)) r.perfStates[j] = p;
    }

    if (r.vendorId == kVendorNvidia) {
        int level = 0;
        float g = 0.0f, m = 0.0f, s = 0.0f, v = 0.0f;
        if (e.getGpuCurrentClocks(d, &level, &g, &m, &s, &v)) {
            r.currentPerfState = level;
            r.currentGpuMHz = g;
            r.currentMemMHz = m;
            r.currentShaderMHz = s;
            r.currentVoltage = v;
            r.answered |= liveBit(kFieldPerfState) | liveBit(kFieldGpuClock) | liveBit(kFieldMemoryClock) |
                          liveBit(kFieldShaderClock) | liveBit(kFieldVoltage);
        }
    } else if (r.vendorId == kVendorAmd && (query & kQueryAmdMaximumClocks)) {
        // AMD has no current-clock reading here: show the highest clocks over the states.
        const int count = clampCount(e.getPerfStateCount(d), kMaxPerfStates);
        float maxGpu = 0.0f, maxMem = 0.0f, maxVolt = 0.0f;
        for (int j = 0; j < count; ++j) {
            MonitorPerfState p;
            if (!e.getPerfState(d, j, &p.stateId, &p.gpuMHz, &p.memMHz, &p.shaderMHz, &p.voltage)) continue;
            maxGpu = std::max(maxGpu, p.gpuMHz);
            maxMem = std::max(maxMem, p.memMHz);
            maxVolt = std::max(maxVolt, p.voltage);
        }
        r.currentPerfState = 0;
        r.currentGpuMHz = maxGpu;
        r.currentMemMHz = maxMem;
        r.currentVoltage = maxVolt;
        r.currentShaderMHz = 0.0f;
    }

    float percent = 0.0f, rpm = 0.0f;
    if (e.getFanSpeed(d, &percent, &rpm)) {
        r.fanPercent = percent;
        r.fanRpm = rpm;
        r.answered |= liveBit(kFieldFanPercent);
        if (e.getFanRpmAnswered(d)) r.answered |= liveBit(kFieldFanRpm);
    }
    float load = 0.0f, controller = 0.0f;
    if (e.getGpuLoad(d, &load, &controller)) {
        r.gpuLoadPercent = load;
        r.memoryControllerLoadPercent = controller;
        r.answered |= liveBit(kFieldGpuLoad) | liveBit(kFieldMemoryControllerLoad);
    }
    int dedicated = 0, available = 0;
    float used = 0.0f;
    if (e.getMemoryUsage(d, &dedicated, &available, &used)) {
        r.memoryUsagePercent = used;
        r.answered |= liveBit(kFieldMemoryUsage);
    }
    // The newer interfaces, once per GPU and pass, after the classic calls.
    e.readLiveSensors(d, &r.live);
    applyNewerSensors(r);
}

void readActiveApps(MonitorEngine& e, MonitorGpuRecord& r) {
    const int count = clampCount(e.getActive3dAppCount(0), kMaxActiveApps);
    for (int i = 0; i < count; ++i) {
        r.apps[i].pid = e.getActive3dAppPid(0, i);
        if (const char* name = e.getActive3dAppName(0, i)) copyText(r.apps[i].name, name);
    }
    r.appCount = count;
}

}  // namespace

const char* boardMakerName(int subVendorId) {
    static const struct {
        int id;
        const char* name;
    } kMakers[] = {
        {0x10DE, "NVIDIA"}, {0x1002, "AMD/ATI"},  {0x3842, "EVGA"},    {0x8086, "Intel"},
        {0x5333, "S3 Graphics"}, {0x1462, "MSI"}, {0x105B, "Foxconn"}, {0x107D, "Leadtek"},
        {0x19DA, "Zotac"},  {0x1043, "ASUS"},     {0x1458, "Gigabyte"}, {0x1569, "Palit"},
        {0x174B, "Sapphire"}, {0x1682, "XFX"},    {0x103C, "HP"},
    };
    for (const auto& m : kMakers)
        if (m.id == subVendorId) return m.name;
    return "Unknown";
}

void applyNewerSensors(MonitorGpuRecord& r) {
    const Pelicornm::LiveSensors& l = r.live;
    // A value the classic getter did not answer, from the newer interfaces.
    auto fill = [&r](LiveField field, const Pelicornm::SensorValue& v, float& out) {
        if ((r.answered & liveBit(field)) || !v.present()) return;
        out = static_cast<float>(v.value);
        r.answered |= liveBit(field);
    };
    fill(kFieldGpuTemperature, l.edgeTempC, r.temperature[kSlotGpu].current);
    fill(kFieldMemoryTemperature, l.memoryTempC, r.temperature[kSlotMemory].current);
    // Other vendors' text views show the highest performance level in the
    // current-clock fields; their current clocks stay in r.live.
    if (r.vendorId == kVendorNvidia) {
        fill(kFieldGpuClock, l.gpuClockMHz, r.currentGpuMHz);
        fill(kFieldMemoryClock, l.memoryClockMHz, r.currentMemMHz);
        fill(kFieldShaderClock, l.smClockMHz, r.currentShaderMHz);
    } else {
        if (l.gpuClockMHz.present()) r.answered |= liveBit(kFieldGpuClock);
        if (l.memoryClockMHz.present()) r.answered |= liveBit(kFieldMemoryClock);
    }
    fill(kFieldFanPercent, l.fanPercent, r.fanPercent);
    fill(kFieldFanRpm, l.fanRpm, r.fanRpm);
    fill(kFieldGpuLoad, l.gpuLoadPercent, r.gpuLoadPercent);  // AMD's only source
    fill(kFieldMemoryControllerLoad, l.memoryControllerLoadPercent, r.memoryControllerLoadPercent);
    if (r.vendorId == kVendorNvidia && !(r.answered & liveBit(kFieldPerfState)) && l.perfState.present()) {
        r.currentPerfState = static_cast<int32_t>(l.perfState.value);
        r.answered |= liveBit(kFieldPerfState);
    }
    if (!(r.answered & liveBit(kFieldMemoryUsage)) && l.memoryUsedMB.present() && l.memoryTotalMB.present() &&
        l.memoryTotalMB.value > 0.0) {
        r.memoryUsagePercent = static_cast<float>(l.memoryUsedMB.value * 100.0 / l.memoryTotalMB.value);
        r.answered |= liveBit(kFieldMemoryUsage);
    }
    // The values only the newer interfaces have.
    for (int f = kFieldHotSpotTemperature; f < kLiveFieldCount; ++f) {
        const Pelicornm::SensorValue* v = newerSensorOf(l, static_cast<LiveField>(f));
        if (v && v->present()) r.answered |= liveBit(static_cast<LiveField>(f));
    }
}

void collectStatic(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) readStatic(engine, static_cast<int>(i), records[i]);
}

unsigned liveQueryForView(bool detailed, bool graphs) {
    if (graphs) return 0;
    if (detailed) return kQueryPerfStateTable | kQueryTemperatureExtremes | kQueryActiveApps;
    return kQueryAmdMaximumClocks | kQueryTemperatureExtremes;
}

void collectLive(MonitorEngine& engine, std::vector<MonitorGpuRecord>& records, unsigned query) {
    for (size_t d = 0; d < records.size(); ++d) {
        readLive(engine, static_cast<int>(d), records[d], query);
        if (d == 0 && (query & kQueryActiveApps)) readActiveApps(engine, records[0]);
    }
}

// ------------------------------------------------------------------ store

void RecordStore::publish(const std::vector<MonitorGpuRecord>& records) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_ = records;
    published_ = true;
}

void RecordStore::publishLive(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_ = records;
    published_ = true;
    if (history_.size() != records.size()) {
        history_.assign(records.size(), GpuHistory());
        historyCadence_.reset(kHistoryPeriodMs, kHistorySlackMs);
    }
    if (historyCadence_.due(nowMs)) {
        for (size_t i = 0; i < records.size(); ++i) history_[i].push(nowMs, records[i], static_cast<int>(i));
        ++historyGeneration_;
    }
}

bool RecordStore::historySnapshot(std::vector<GpuHistory>& out, uint64_t& generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation == historyGeneration_ && out.size() == history_.size()) return false;
    out = history_;
    generation = historyGeneration_;
    return true;
}

void RecordStore::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    records_.shrink_to_fit();
    history_.clear();
    history_.shrink_to_fit();
    ++historyGeneration_;
    published_ = false;
    ready = false;
}

bool RecordStore::snapshot(std::vector<MonitorGpuRecord>& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!published_) {
        out.clear();
        return false;
    }
    out = records_;
    return true;
}

bool RecordStore::hasRecords() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return published_;
}

// ------------------------------------------------------------------ collector

namespace {
uint64_t tickClock() { return GetTickCount64(); }
}  // namespace

void runCollector(MonitorEngine& engine, RecordStore& store, const std::atomic<bool>& stop,
                  const CollectorHooks& hooks) {
    const int n = engine.getGpuCount();
    if (n <= 0) return;
    uint64_t (*clock)() = hooks.clockMs ? hooks.clockMs : &tickClock;
    std::vector<MonitorGpuRecord> records(static_cast<size_t>(n));
    collectStatic(engine, records);
    store.publish(records);
    while (!stop) {
        collectLive(engine, records, store.liveQuery);
        records[0].memUsedMB = store.mainMemoryUsedMB;
        const uint64_t now = clock();
        store.publishLive(records, now);
        store.ready = true;
        if (hooks.listener) hooks.listener->onPass(records, now);
        if (hooks.waitBetweenPasses) hooks.waitBetweenPasses(hooks.context);
    }
    store.clear();
}

void runCollector(MonitorEngine& engine, RecordStore& store, const std::atomic<bool>& stop,
                  void (*waitBetweenPasses)(void*), void* context) {
    CollectorHooks hooks;
    hooks.waitBetweenPasses = waitBetweenPasses;
    hooks.context = context;
    runCollector(engine, store, stop, hooks);
}

ExitPlan planExit(bool collectorStopped, bool openClProbed) {
    ExitPlan plan;
    // The OpenCL inventory belongs to the window thread; the collector never reads it.
    plan.releaseOpenCl = openClProbed;
    plan.shutdownEngine = collectorStopped;
    plan.freeRecords = collectorStopped;
    return plan;
}

CollectorThread::CollectorThread(MonitorEngine& engine, RecordStore& store, unsigned passIntervalMs,
                                 PassListener* listener)
    : engine_(engine), store_(store), passIntervalMs_(passIntervalMs), listener_(listener) {}

CollectorThread::~CollectorThread() {
    if (thread_ && stopped_) CloseHandle(thread_);
}

namespace {
// SRWLOCK and CONDITION_VARIABLE are one pointer each, zero when unused.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "the wait's lock and condition are kept as pointers");
SRWLOCK* lockOf(void*& field) { return reinterpret_cast<SRWLOCK*>(&field); }
CONDITION_VARIABLE* conditionOf(void*& field) { return reinterpret_cast<CONDITION_VARIABLE*>(&field); }
}  // namespace

bool CollectorThread::start() {
    if (thread_) return false;
    stop_ = false;
    wakeRequested_ = false;
    thread_ = CreateThread(nullptr, 0, &CollectorThread::threadMain, this, 0, nullptr);
    stopped_ = thread_ == nullptr;
    return thread_ != nullptr;
}

unsigned long __stdcall CollectorThread::threadMain(void* self) {
    auto* t = static_cast<CollectorThread*>(self);
    CollectorHooks hooks;
    hooks.waitBetweenPasses = &CollectorThread::waitPass;
    hooks.context = t;
    hooks.listener = t;
    t->nextPassMs_ = GetTickCount64();
    runCollector(t->engine_, t->store_, t->stop_, hooks);
    return 0;
}

void CollectorThread::onPass(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) {
    if (listener_) listener_->onPass(records, nowMs);
    if (void* window = notifyWindow_.exchange(nullptr))
        PostMessageA(static_cast<HWND>(window), notifyMessage_, 0, 0);
}

void CollectorThread::waitPass(void* self) {
    auto* t = static_cast<CollectorThread*>(self);
    const unsigned interval = t->passIntervalMs_;
    uint64_t now = GetTickCount64();
    t->nextPassMs_ = nextPassMs(t->nextPassMs_, now, interval,
                                t->listener_ ? t->listener_->nextPassWantedMs() : kNoPassWanted);
    AcquireSRWLockExclusive(lockOf(t->wakeLock_));
    // Waits until the pass is due or a wake is asked for; a spurious return
    // waits again, a timeout is the pass's time (the tick count may lag the
    // wait's clock by a few milliseconds: no second wait for those).
    while (!t->wakeRequested_ && !t->stop_ && now < t->nextPassMs_) {
        if (!SleepConditionVariableSRW(conditionOf(t->wakeCondition_), lockOf(t->wakeLock_),
                                       static_cast<DWORD>(t->nextPassMs_ - now), 0))
            break;
        now = GetTickCount64();
    }
    const bool woken = t->wakeRequested_;
    t->wakeRequested_ = false;
    ReleaseSRWLockExclusive(lockOf(t->wakeLock_));
    if (woken && !t->stop_) t->nextPassMs_ = GetTickCount64();
}

void CollectorThread::wake() {
    AcquireSRWLockExclusive(lockOf(wakeLock_));
    wakeRequested_ = true;
    ReleaseSRWLockExclusive(lockOf(wakeLock_));
    WakeConditionVariable(conditionOf(wakeCondition_));
}

void CollectorThread::scheduleChanged() {
    if (thread_) wake();
}

void CollectorThread::requestPass(void* window, unsigned message) {
    notifyMessage_ = message;
    notifyWindow_ = window;
    if (thread_) wake();
}

bool CollectorThread::stopAndWait(unsigned timeoutMs) {
    if (!thread_) return true;
    stop_ = true;
    wake();
    stopped_ = WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
    return stopped_;
}

bool CollectorThread::running() const {
    return thread_ && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT;
}

}  // namespace orvane

// The live values of one GPU as samples: which value a record holds for each
// live field (shared by the sensor log and the history graphs), the history
// rings the graphs are drawn from, and the cadence that spaces samples.
#pragma once

#include <cstdint>
#include <vector>

#include "MonitorRecord.h"

namespace orvane {

// Every live value the detailed view shows, in the log's column order.
enum LiveField : int {
    kFieldGpuTemperature,
    kFieldPcbTemperature,
    kFieldMemoryTemperature,
    kFieldVrmTemperature,
    kFieldPerfState,
    kFieldGpuClock,
    kFieldMemoryClock,
    kFieldShaderClock,
    kFieldVoltage,
    kFieldFanPercent,
    kFieldFanRpm,
    kFieldGpuLoad,
    kFieldMemoryUsage,
    kFieldMemoryControllerLoad,
    kFieldMainMemoryUsedMB,
    // The values only the newer interfaces (NVML, Overdrive N/8) have.
    kFieldHotSpotTemperature,
    kFieldPower,
    kFieldPowerLimit,
    kFieldGpuMemoryUsedMB,
    kFieldGpuMemoryTotalMB,
    kFieldVideoClock,
    kFieldPcieGeneration,
    kFieldPcieGenerationMax,
    kFieldPcieWidth,
    kFieldPcieWidthMax,
    kFieldThrottleReasons,
    kLiveFieldCount,
};

static_assert(kLiveFieldCount <= 32, "one bit of MonitorGpuRecord::answered per field");
constexpr uint32_t liveBit(LiveField field) { return 1u << field; }

struct LiveFieldInfo {
    const char* column;  // the log's column title
    const char* format;  // printf format of one value (C locale), as the view prints it
};
const LiveFieldInfo& liveFieldInfo(LiveField field);

// The newer interfaces' value behind a field from kFieldHotSpotTemperature
// on; null for the classic fields.
const Pelicornm::SensorValue* newerSensorOf(const Pelicornm::LiveSensors& live, LiveField field);

// The value of a field in record r (GPU index gpu, 0-based), false when the
// GPU does not have it: a value the latest pass did not read (never read, or
// the sensor stopped answering), a temperature slot that reads 0, a clock the
// driver gave as 0, NVIDIA-only values of other vendors, the main adapter's
// memory counter outside record 0 or at 0.
bool liveValue(const MonitorGpuRecord& r, int gpu, LiveField field, double* value);

// ------------------------------------------------------------------ history

enum HistorySensor : int {
    kHistoryTemperature,
    kHistoryGpuLoad,
    kHistoryCoreClock,
    kHistoryMemoryClock,
    kHistoryMemoryUse,
    kHistoryPower,  // drawn only for a GPU that reports it
    kHistorySensorCount,
};
LiveField historyField(HistorySensor sensor);

constexpr uint64_t kHistoryWindowMs = 300000;  // what the graphs show
constexpr unsigned kHistoryPeriodMs = 1000;     // one sample a second
constexpr unsigned kHistorySlackMs = 125;       // a pass this much early still makes the sample
// Samples are never closer than the period less the slack (a log at 875 ms
// gives one each pass): the ring holds five minutes even then.
constexpr int kHistoryCapacity = static_cast<int>(kHistoryWindowMs / (kHistoryPeriodMs - kHistorySlackMs)) + 2;

// One GPU's last samples: one ring per sensor, written at one shared index,
// allocated once. A missing value is stored as NaN.
struct GpuHistory {
    uint64_t timeMs[kHistoryCapacity] = {};
    float value[kHistorySensorCount][kHistoryCapacity] = {};
    int next = 0;   // slot the next sample goes to
    int count = 0;  // samples held, at most kHistoryCapacity

    void push(uint64_t time, const MonitorGpuRecord& r, int gpu);
    // Slot of the i-th oldest sample held (0 <= i < count).
    int slot(int i) const { return (next - count + i + kHistoryCapacity) % kHistoryCapacity; }
};

// The time of the next tick of a fixed period after the one scheduled at
// scheduledMs: ticks keep their schedule (a tick handled late shortens the
// wait to the next, one woken a little early keeps it too); one that fell a
// whole period behind, or a clock that went back, starts a new schedule from
// nowMs.
uint64_t nextTickMs(uint64_t scheduledMs, uint64_t nowMs, unsigned periodMs);

// No pass wanted by a listener.
constexpr uint64_t kNoPassWanted = ~0ull;

// When the collector's next pass starts, after the pass scheduled at
// scheduledMs ran at nowMs: a pass every periodMs (as nextTickMs), and one
// at wantedMs when a listener (the sensor log) wants a pass earlier than
// that; a wanted time already past means at once.
uint64_t nextPassMs(uint64_t scheduledMs, uint64_t nowMs, unsigned periodMs, uint64_t wantedMs);

// A pass woken this much before its time (the tick count may lag the wait's
// clock) still counts as that time's pass.
constexpr unsigned kPassSlackMs = 30;

// The history's sampling: the first pass, then each pass at least intervalMs
// after the last sample, less a tolerance of `slackMs` (passes are scheduled,
// so a pass a little early still counts).
class Cadence {
public:
    void reset(unsigned intervalMs, unsigned slackMs) {
        interval_ = intervalMs;
        tolerance_ = slackMs;
        started_ = false;
    }
    bool due(uint64_t nowMs) {
        if (started_ && nowMs - last_ + tolerance_ < interval_) return false;
        started_ = true;
        last_ = nowMs;
        return true;
    }

private:
    unsigned interval_ = kHistoryPeriodMs, tolerance_ = kHistorySlackMs;
    uint64_t last_ = 0;
    bool started_ = false;
};

// The sensor log's rows: the first at the first pass, then one on each point
// of a fixed grid of intervalMs from it. The collector runs a pass at each
// point (nextDueMs), so every row keeps the interval; a pass between two
// points (the view changed) makes no row, and points that a stalled
// collector missed are skipped, never made up in a burst.
class RowSchedule {
public:
    void reset(unsigned intervalMs) {
        interval_ = intervalMs ? intervalMs : 1;
        started_ = false;
    }
    bool due(uint64_t nowMs);
    // When the next row is due: 0 (at once) before the first row.
    uint64_t nextDueMs() const { return started_ ? next_ : 0; }

private:
    unsigned interval_ = 1000;
    uint64_t next_ = 0;
    bool started_ = false;
};

}  // namespace orvane

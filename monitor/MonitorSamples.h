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
    kLiveFieldCount,
};

struct LiveFieldInfo {
    const char* column;  // the log's column title
    const char* format;  // printf format of one value (C locale), as the view prints it
};
const LiveFieldInfo& liveFieldInfo(LiveField field);

// The value of a field in record r (GPU index gpu, 0-based), false when the
// GPU does not have it: a temperature slot that reads 0, a clock the driver
// gave as 0, NVIDIA-only values of other vendors, values never read, the
// main adapter's memory counter outside record 0 or at 0.
bool liveValue(const MonitorGpuRecord& r, int gpu, LiveField field, double* value);

// ------------------------------------------------------------------ history

enum HistorySensor : int {
    kHistoryTemperature,
    kHistoryGpuLoad,
    kHistoryCoreClock,
    kHistoryMemoryClock,
    kHistoryMemoryUse,
    kHistorySensorCount,
};
LiveField historyField(HistorySensor sensor);

constexpr int kHistoryCapacity = 300;          // five minutes at one sample a second
constexpr uint64_t kHistoryWindowMs = 300000;  // what the graphs show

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

// Decides which passes make a sample: the first one, then each pass at
// least intervalMs after the last sample, less a tolerance of half a pass
// (passes are scheduled, so a pass a few milliseconds early still counts).
// The time of the next tick of a fixed period after the one scheduled at
// scheduledMs: ticks keep their schedule (a tick handled late shortens the
// wait to the next, one woken a little early keeps it too); one that fell a
// whole period behind, or a clock that went back, starts a new schedule from
// nowMs.
uint64_t nextTickMs(uint64_t scheduledMs, uint64_t nowMs, unsigned periodMs);

class Cadence {
public:
    void reset(unsigned intervalMs, unsigned passIntervalMs) {
        interval_ = intervalMs;
        tolerance_ = passIntervalMs / 2;
        started_ = false;
    }
    bool due(uint64_t nowMs) {
        if (started_ && nowMs - last_ + tolerance_ < interval_) return false;
        started_ = true;
        last_ = nowMs;
        return true;
    }

private:
    unsigned interval_ = 1000, tolerance_ = 500;
    uint64_t last_ = 0;
    bool started_ = false;
};

}  // namespace orvane

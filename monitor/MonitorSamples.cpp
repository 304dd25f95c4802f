#include "MonitorSamples.h"

#include <cmath>
#include <limits>

namespace orvane {

const LiveFieldInfo& liveFieldInfo(LiveField field) {
    // Formats as the text views print the values.
    static const LiveFieldInfo kFields[kLiveFieldCount] = {
        {"GPU temperature (C)", "%.1f"},
        {"PCB temperature (C)", "%.1f"},
        {"Memory temperature (C)", "%.1f"},
        {"VRM temperature (C)", "%.1f"},
        {"Performance state", "%.0f"},
        {"GPU clock (MHz)", "%.1f"},
        {"Memory clock (MHz)", "%.1f"},
        {"Shader clock (MHz)", "%.1f"},
        {"VDDC (V)", "%.3f"},
        {"Fan (%)", "%.1f"},
        {"Fan (RPM)", "%.1f"},
        {"GPU usage (%)", "%.1f"},
        {"GPU memory usage (%)", "%.1f"},
        {"GPU memory controller usage (%)", "%.1f"},
        {"Main 3D adapter memory usage (MB)", "%.0f"},
        {"Hot spot temperature (C)", "%.1f"},
        {"Power (W)", "%.1f"},
        {"Power limit (W)", "%.1f"},
        {"GPU memory used (MB)", "%.0f"},
        {"GPU memory total (MB)", "%.0f"},
        {"Video clock (MHz)", "%.1f"},
        {"PCIe generation", "%.0f"},
        {"PCIe generation max", "%.0f"},
        {"PCIe width", "%.0f"},
        {"PCIe width max", "%.0f"},
        {"Throttle reasons", "%.0f"},
    };
    return kFields[field >= 0 && field < kLiveFieldCount ? field : 0];
}

namespace {
bool positive(float v, double* out) {
    if (!(v > 0.0f)) return false;
    *out = v;
    return true;
}
bool nonZero(float v, double* out) {
    if (v == 0.0f || std::isnan(v)) return false;
    *out = v;
    return true;
}
}  // namespace

const Pelicornm::SensorValue* newerSensorOf(const Pelicornm::LiveSensors& l, LiveField field) {
    switch (field) {
    case kFieldHotSpotTemperature: return &l.hotSpotTempC;
    case kFieldPower: return &l.powerW;
    case kFieldPowerLimit: return &l.powerLimitW;
    case kFieldGpuMemoryUsedMB: return &l.memoryUsedMB;
    case kFieldGpuMemoryTotalMB: return &l.memoryTotalMB;
    case kFieldVideoClock: return &l.videoClockMHz;
    case kFieldPcieGeneration: return &l.pcieGenCurrent;
    case kFieldPcieGenerationMax: return &l.pcieGenMax;
    case kFieldPcieWidth: return &l.pcieWidthCurrent;
    case kFieldPcieWidthMax: return &l.pcieWidthMax;
    case kFieldThrottleReasons: return &l.throttleReasons;
    default: return nullptr;
    }
}

bool liveValue(const MonitorGpuRecord& r, int gpu, LiveField field, double* value) {
    if (field == kFieldMainMemoryUsedMB) {  // the window's OpenGL counter, not a pass's reading
        if (gpu != 0 || r.memUsedMB == 0) return false;
        *value = r.memUsedMB;
        return true;
    }
    if (field < 0 || field >= kLiveFieldCount || !(r.answered & liveBit(field))) return false;
    if (const Pelicornm::SensorValue* v = newerSensorOf(r.live, field)) {
        if (!v->present()) return false;
        *value = v->value;
        return true;
    }
    const bool nvidia = r.vendorId == kVendorNvidia;
    // Other vendors' current clocks and loads come from a newer interface only.
    if (!nvidia) {
        const Pelicornm::SensorValue* v = nullptr;
        switch (field) {
        case kFieldGpuClock: v = &r.live.gpuClockMHz; break;
        case kFieldMemoryClock: v = &r.live.memoryClockMHz; break;
        case kFieldGpuLoad: v = &r.live.gpuLoadPercent; break;
        case kFieldMemoryControllerLoad: v = &r.live.memoryControllerLoadPercent; break;
        default: break;
        }
        if (v) {
            if (!v->present()) return false;
            *value = v->value;
            return true;
        }
    }
    switch (field) {
    case kFieldGpuTemperature:
    case kFieldPcbTemperature:
    case kFieldMemoryTemperature:
    case kFieldVrmTemperature:
        return positive(r.temperature[field - kFieldGpuTemperature].current, value);
    // Current clocks come from NVIDIA's driver only; AMD's are the highest
    // performance level, a fixed fact rather than a reading.
    case kFieldPerfState:
        if (!nvidia) return false;
        *value = r.currentPerfState;
        return true;
    case kFieldGpuClock: return nvidia && nonZero(r.currentGpuMHz, value);
    case kFieldMemoryClock: return nvidia && nonZero(r.currentMemMHz, value);
    case kFieldShaderClock: return nvidia && nonZero(r.currentShaderMHz, value);
    case kFieldVoltage: return nvidia && nonZero(r.currentVoltage, value);
    case kFieldFanPercent: return positive(r.fanPercent, value);
    case kFieldFanRpm: return positive(r.fanRpm, value);
    case kFieldGpuLoad:
        if (!nvidia) return false;
        *value = r.gpuLoadPercent;
        return true;
    case kFieldMemoryUsage:
        if (!nvidia) return false;
        *value = r.memoryUsagePercent;
        return true;
    case kFieldMemoryControllerLoad:
        if (!nvidia) return false;
        *value = r.memoryControllerLoadPercent;
        return true;
    default: return false;
    }
}

LiveField historyField(HistorySensor sensor) {
    static const LiveField kFields[kHistorySensorCount] = {kFieldGpuTemperature, kFieldGpuLoad, kFieldGpuClock,
                                                          kFieldMemoryClock, kFieldMemoryUsage, kFieldPower};
    return kFields[sensor >= 0 && sensor < kHistorySensorCount ? sensor : 0];
}

void GpuHistory::push(uint64_t time, const MonitorGpuRecord& r, int gpu) {
    timeMs[next] = time;
    for (int s = 0; s < kHistorySensorCount; ++s) {
        double v = 0.0;
        value[s][next] = liveValue(r, gpu, historyField(static_cast<HistorySensor>(s)), &v)
                             ? static_cast<float>(v)
                             : std::numeric_limits<float>::quiet_NaN();
    }
    next = (next + 1) % kHistoryCapacity;
    if (count < kHistoryCapacity) ++count;
}

uint64_t nextTickMs(uint64_t scheduledMs, uint64_t nowMs, unsigned periodMs) {
    const uint64_t next = scheduledMs + periodMs;
    if (next + periodMs < nowMs || scheduledMs > nowMs + periodMs) return nowMs + periodMs;
    return next;
}

uint64_t nextPassMs(uint64_t scheduledMs, uint64_t nowMs, unsigned periodMs, uint64_t wantedMs) {
    const uint64_t regular = nextTickMs(scheduledMs, nowMs, periodMs);
    if (wantedMs >= regular) return regular;
    return wantedMs > nowMs ? wantedMs : nowMs;
}

bool RowSchedule::due(uint64_t nowMs) {
    if (!started_) {
        started_ = true;
        next_ = nowMs + interval_;
        return true;
    }
    if (nowMs + kPassSlackMs < next_) {
        // Between two points; a clock that went back starts a new grid.
        if (next_ > nowMs + interval_) next_ = nowMs + interval_;
        return false;
    }
    next_ += interval_;
    if (next_ <= nowMs) next_ += ((nowMs - next_) / interval_ + 1) * interval_;  // skip the missed points
    return true;
}

}  // namespace orvane

#include "amd/AdlOverdrive.h"

namespace Pelicornm {

using namespace adl;

AdlOverdriveKind overdriveKindOf(int capsResult, int version) {
    if (capsResult != ADL_OK) return AdlOverdriveKind::Classic;
    if (version == kOverdriveVersionN) return AdlOverdriveKind::N;
    if (version == kOverdriveVersion8) return AdlOverdriveKind::Eight;
    return AdlOverdriveKind::Classic;
}

bool adlResultRetiresCall(int result) { return result == ADL_ERR_NOT_SUPPORTED; }

bool adlClassicCallRetires(AdlOverdriveKind kind, int result) {
    return kind != AdlOverdriveKind::Classic && adlResultRetiresCall(result);
}

bool adlSampleFresh(const AdlOverdriveState& state, unsigned now) {
    // Unsigned difference: right across the counter's wrap.
    return state.sampled && now - state.sampleTick < kAdlSampleLifetimeMs;
}

namespace {
bool readingFresh(const AdlOverdriveState::ClassicReading& r, unsigned now) {
    return r.read && now - r.tick < kAdlSampleLifetimeMs;
}
}  // namespace

bool adlClassicFresh(const AdlOverdriveState& state, unsigned now) {
    for (const AdlOverdriveState::ClassicReading& r : state.classic)
        if (readingFresh(r, now)) return true;
    return false;
}

void mergeAdlLive(const AdlOverdriveState& state, bool newer, unsigned now, LiveSensors& out) {
    out.clear();
    if (newer && adlSampleFresh(state, now)) out = state.sample;
    SensorValue LiveSensors::*const fields[AdlOverdriveState::kClassicCount] = {
        &LiveSensors::edgeTempC, &LiveSensors::fanPercent, &LiveSensors::fanRpm, &LiveSensors::gpuClockMHz,
        &LiveSensors::memoryClockMHz,
    };
    for (int i = 0; i < AdlOverdriveState::kClassicCount; ++i) {
        const AdlOverdriveState::ClassicReading& r = state.classic[i];
        if (readingFresh(r, now)) (out.*fields[i]).set(r.value, SensorSource::AdlOverdrive5);
    }
}

namespace {
const SensorSource kN = SensorSource::AdlOverdriveN;
const SensorSource k8 = SensorSource::AdlOverdrive8;
}  // namespace

void applyOdnTemperature(int result, int millidegrees, LiveSensors& live) {
    if (result != ADL_OK) return;
    live.edgeTempC.set(millidegrees / 1000.0, kN);
}

void applyOdnPerformanceStatus(int result, const ADLODNPerformanceStatus& status, LiveSensors& live) {
    if (result != ADL_OK) return;
    live.gpuClockMHz.set(status.iCoreClock / 100.0, kN);
    live.memoryClockMHz.set(status.iMemoryClock / 100.0, kN);
    live.gpuLoadPercent.set(status.iGPUActivityPercent, kN);
}

void applyOdnFanControl(int result, const ADLODNFanControl& fan, LiveSensors& live) {
    if (result != ADL_OK) return;
    if (fan.iCurrentFanSpeedMode == ADL_DL_FANCTRL_SPEED_TYPE_PERCENT)
        live.fanPercent.set(fan.iCurrentFanSpeed, kN);
    else if (fan.iCurrentFanSpeedMode == ADL_DL_FANCTRL_SPEED_TYPE_RPM)
        live.fanRpm.set(fan.iCurrentFanSpeed, kN);
}

void applyOdnCurrentPower(int result, int value, LiveSensors& live) {
    if (result != ADL_OK) return;
    live.powerW.set(value / static_cast<double>(1 << kCurrentPowerFractionBits), kN);
}

namespace {
// The sensor's value when the log has it.
bool pmSensor(const ADLPMLogDataOutput& log, int index, double* value) {
    if (index < 0 || index >= kPmLogMaxSensors) return false;
    const ADLSingleSensorData& s = log.sensors[index];
    if (!s.supported) return false;
    *value = s.value;
    return true;
}

void takePmSensor(const ADLPMLogDataOutput& log, int index, SensorValue& out) {
    double v = 0.0;
    if (pmSensor(log, index, &v)) out.set(v, k8);
}
}  // namespace

void applyPmLog(int result, const ADLPMLogDataOutput& log, LiveSensors& live) {
    if (result != ADL_OK) return;
    takePmSensor(log, ADL_PMLOG_TEMPERATURE_EDGE, live.edgeTempC);
    takePmSensor(log, ADL_PMLOG_TEMPERATURE_HOTSPOT, live.hotSpotTempC);
    takePmSensor(log, ADL_PMLOG_TEMPERATURE_MEM, live.memoryTempC);
    takePmSensor(log, ADL_PMLOG_CLK_GFXCLK, live.gpuClockMHz);
    takePmSensor(log, ADL_PMLOG_CLK_MEMCLK, live.memoryClockMHz);
    takePmSensor(log, ADL_PMLOG_INFO_ACTIVITY_GFX, live.gpuLoadPercent);
    takePmSensor(log, ADL_PMLOG_INFO_ACTIVITY_MEM, live.memoryControllerLoadPercent);
    takePmSensor(log, ADL_PMLOG_FAN_PERCENTAGE, live.fanPercent);
    takePmSensor(log, ADL_PMLOG_FAN_RPM, live.fanRpm);
    takePmSensor(log, ADL_PMLOG_BOARD_POWER, live.powerW);
    if (!live.powerW.present()) takePmSensor(log, ADL_PMLOG_ASIC_POWER, live.powerW);
}

bool classicTemperatureFromLive(const LiveSensors& live, GpuRecord& gpu) {
    if (!live.edgeTempC.present()) return false;
    gpu.temperatures[kTempGpu].current = static_cast<float>(live.edgeTempC.value);
    return true;
}

bool classicFanFromLive(const LiveSensors& live, GpuRecord& gpu) {
    if (!live.fanPercent.present() && !live.fanRpm.present()) return false;
    if (live.fanPercent.present()) gpu.fanPercent = static_cast<float>(live.fanPercent.value);
    if (live.fanRpm.present()) gpu.fanRpm = static_cast<float>(live.fanRpm.value);
    return true;
}

bool classicClocksFromLive(const LiveSensors& live, float* gpuMHz, float* memMHz) {
    if (!live.gpuClockMHz.present() || !live.memoryClockMHz.present()) return false;
    if (gpuMHz) *gpuMHz = static_cast<float>(live.gpuClockMHz.value);
    if (memMHz) *memMHz = static_cast<float>(live.memoryClockMHz.value);
    return true;
}

bool classicLoadFromLive(const LiveSensors& live, GpuRecord& gpu) {
    if (!live.gpuLoadPercent.present()) return false;
    gpu.gpuLoadPercent = static_cast<float>(live.gpuLoadPercent.value);
    if (live.memoryControllerLoadPercent.present())
        gpu.memoryControllerLoadPercent = static_cast<float>(live.memoryControllerLoadPercent.value);
    return true;
}

}  // namespace Pelicornm

// Decisions on the answers of ADL's newer Overdrive interfaces (Overdrive N
// for Polaris and Vega, Overdrive 8 and its PM log for RDNA), free of any
// library call: which interface an adapter gets, how each answer lands in the
// record of live values (units converted, a sensor the driver does not have
// left missing), when a call is not asked again, and how the classic fields
// are filled from the newer values where Overdrive 5 has nothing.
#pragma once

#include "amd/AdlApi.h"
#include "amd/AdlBlock.h"
#include "core/GpuRecord.h"
#include "core/SensorValues.h"

namespace Pelicornm {

// The interface the engine reads an adapter's newer values through.
enum class AdlOverdriveKind {
    Classic,  // Overdrive 5 (or 6) only: the classic calls
    N,        // Overdrive N
    Eight,    // Overdrive 8 and the PM log
};

// From the answer of ADL2_Overdrive_Caps: Overdrive N for version 7, 8 for
// version 8, Classic for every other version and when the call failed or is
// missing (result not ADL_OK). `supported` is not looked at: a driver that
// disabled tuning still reports its sensors.
AdlOverdriveKind overdriveKindOf(int capsResult, int version);

// The newer calls, as bits of AdlOverdriveState::retired.
enum AdlNewerCall : unsigned {
    kAdlCallOdnTemperature = 1u << 0,
    kAdlCallOdnPerformanceStatus = 1u << 1,
    kAdlCallOdnFanControl = 1u << 2,
    kAdlCallOdnCurrentPower = 1u << 3,
    kAdlCallPmLog = 1u << 4,
};

// The Overdrive 5 calls of the live getters, as bits of
// AdlOverdriveState::classicRetired.
enum AdlClassicCall : unsigned {
    kAdlCallOd5Temperature = 1u << 0,
    kAdlCallOd5Fan = 1u << 1,
    kAdlCallOd5Clocks = 1u << 2,
};
// An Overdrive 5 call that answered `result` is not asked again on an adapter
// of interface `kind`: only "not supported" on an adapter of a newer
// interface; an Overdrive 5 adapter keeps asking.
bool adlClassicCallRetires(AdlOverdriveKind kind, int result);

// A call that answered this is not asked again (the adapter lacks it); any
// other failure may pass, and the call is asked again next time.
bool adlResultRetiresCall(int result);

// How long a sample of the newer interface serves the classic getters: less
// than the once-a-second refresh, so every refresh reads afresh.
constexpr unsigned kAdlSampleLifetimeMs = 500;
// The state holds a sample read less than kAdlSampleLifetimeMs before `now`
// (milliseconds of a wrapping tick counter).
bool adlSampleFresh(const AdlOverdriveState& state, unsigned now);

// The record of one pass: the newer interface's sample (when `newer` and the
// sample is fresh), then every classic reading fresh at `now` in its place
// (source Overdrive 5): the classic call keeps the values it serves.
void mergeAdlLive(const AdlOverdriveState& state, bool newer, unsigned now, LiveSensors& out);
// Any classic reading fresh at `now`.
bool adlClassicFresh(const AdlOverdriveState& state, unsigned now);

// Overdrive N answers. Each sets its values (source Overdrive N) only when
// the result is ADL_OK; otherwise they stay missing.
// Temperature in millidegrees -> edgeTempC.
void applyOdnTemperature(int result, int millidegrees, LiveSensors& live);
// Core and memory clocks in 10 kHz units -> MHz; GPU activity in percent.
void applyOdnPerformanceStatus(int result, const adl::ADLODNPerformanceStatus& status, LiveSensors& live);
// The current fan speed, percent or RPM as its mode says (another mode: no value).
void applyOdnFanControl(int result, const adl::ADLODNFanControl& fan, LiveSensors& live);
// Watts with 8 fractional bits -> powerW.
void applyOdnCurrentPower(int result, int value, LiveSensors& live);

// The PM log (source Overdrive 8): edge, hot-spot and memory temperatures
// (degrees C), graphics and memory clocks (MHz), graphics and memory
// activity (percent), fan percent and RPM, and power (watts; the board power,
// else the ASIC power). A sensor the log marks unsupported stays missing.
// Nothing is set unless the result is ADL_OK.
void applyPmLog(int result, const adl::ADLPMLogDataOutput& log, LiveSensors& live);

// The classic fields from the newer values, for an adapter where the
// Overdrive 5 call failed. Each answers whether the value was there and
// writes only then.
bool classicTemperatureFromLive(const LiveSensors& live, GpuRecord& gpu);  // temperatures[kTempGpu].current
bool classicFanFromLive(const LiveSensors& live, GpuRecord& gpu);  // fanPercent and, when present, fanRpm
bool classicClocksFromLive(const LiveSensors& live, float* gpuMHz, float* memMHz);  // both clocks needed
bool classicLoadFromLive(const LiveSensors& live, GpuRecord& gpu);  // gpuLoadPercent (+ memory controller)

}  // namespace Pelicornm

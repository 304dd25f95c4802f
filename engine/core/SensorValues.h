// Live values of one GPU read through the vendors' newer interfaces (NVML for
// NVIDIA, ADL Overdrive N and Overdrive 8 for AMD) beside the classic calls.
// Each value says where it came from; a value not read in the latest pass is
// missing (source None), never the last one repeated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pelicornm {

// Where a live value came from.
enum class SensorSource : uint8_t {
    None = 0,       // not read this pass
    Nvapi,          // NVIDIA's classic NVAPI call
    Nvml,           // NVIDIA Management Library
    AdlOverdrive5,  // AMD's classic Overdrive 5 call
    AdlOverdriveN,  // ADL Overdrive N (Polaris, Vega)
    AdlOverdrive8,  // ADL Overdrive 8 and its PM log (RDNA)
};

// "NVAPI", "NVML", "ADL Overdrive 5", "ADL Overdrive N", "ADL Overdrive 8";
// "" for None.
const char* sensorSourceName(SensorSource source);

struct SensorValue {
    double value = 0.0;
    SensorSource source = SensorSource::None;
    bool present() const { return source != SensorSource::None; }
    void set(double v, SensorSource s)
    {
        value = v;
        source = s;
    }
    void clear() { *this = SensorValue(); }
};

// One pass's values of the newer interfaces, in the units shown (the
// back-ends convert: NVML answers mW and bytes, Overdrive N/8 their own
// units). The classic values stay in GpuRecord's classic fields.
struct LiveSensors {
    SensorValue edgeTempC;           // the GPU (edge) temperature
    SensorValue hotSpotTempC;        // junction / hot spot
    SensorValue memoryTempC;
    SensorValue gpuClockMHz;         // graphics clock
    SensorValue memoryClockMHz;
    SensorValue smClockMHz;          // NVIDIA SM clock
    SensorValue videoClockMHz;       // NVIDIA video clock
    SensorValue gpuLoadPercent;
    SensorValue memoryControllerLoadPercent;
    SensorValue fanPercent;
    SensorValue fanRpm;
    SensorValue powerW;              // board power draw
    SensorValue powerLimitW;         // enforced limit
    SensorValue memoryUsedMB;
    SensorValue memoryTotalMB;
    SensorValue pcieGenCurrent;
    SensorValue pcieGenMax;
    SensorValue pcieWidthCurrent;
    SensorValue pcieWidthMax;
    SensorValue perfState;           // NVIDIA P-state number (0 = P0)
    SensorValue throttleReasons;     // NVML's clocks-throttle-reasons bit mask
    // Forgets every value (the start of a pass).
    void clear() { *this = LiveSensors(); }
};

// How one live value is named and written everywhere it shows (report,
// XML, JSON, the sensor log, the monitor): a key ("power_w"), a label
// ("Power draw"), its unit ("W", "" for counts and masks) and the decimals
// shown.
struct LiveSensorField {
    const char* key;
    const char* label;
    const char* unit;
    int decimals;
    SensorValue LiveSensors::*member;
};

// Every live value in the order shown; *count receives the number.
const LiveSensorField* liveSensorFields(int* count);
// A value as texts show it: "312.4 W", "56 \xB0C", "x16", "P0", "0x4"
// (the throttle-reason mask in hex).
void formatLiveSensorValue(char* out, size_t size, const LiveSensorField& field, double value);

}  // namespace Pelicornm

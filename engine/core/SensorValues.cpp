#include "core/SensorValues.h"

#include <cstdio>
#include <cstring>

namespace Pelicornm {

const char* sensorSourceName(SensorSource source)
{
    switch (source) {
    case SensorSource::Nvapi:
        return "NVAPI";
    case SensorSource::Nvml:
        return "NVML";
    case SensorSource::AdlOverdrive5:
        return "ADL Overdrive 5";
    case SensorSource::AdlOverdriveN:
        return "ADL Overdrive N";
    case SensorSource::AdlOverdrive8:
        return "ADL Overdrive 8";
    default:
        return "";
    }
}

namespace {

const LiveSensorField kFields[] = {
    {"edge_temperature_c", "GPU temperature", "\xB0" "C", 0, &LiveSensors::edgeTempC},
    {"hot_spot_temperature_c", "Hot spot temperature", "\xB0" "C", 0, &LiveSensors::hotSpotTempC},
    {"memory_temperature_c", "Memory temperature", "\xB0" "C", 0, &LiveSensors::memoryTempC},
    {"gpu_clock_mhz", "GPU clock", "MHz", 0, &LiveSensors::gpuClockMHz},
    {"memory_clock_mhz", "Memory clock", "MHz", 0, &LiveSensors::memoryClockMHz},
    {"sm_clock_mhz", "SM clock", "MHz", 0, &LiveSensors::smClockMHz},
    {"video_clock_mhz", "Video clock", "MHz", 0, &LiveSensors::videoClockMHz},
    {"gpu_load_percent", "GPU load", "%", 0, &LiveSensors::gpuLoadPercent},
    {"memory_controller_load_percent", "Memory controller load", "%", 0, &LiveSensors::memoryControllerLoadPercent},
    {"fan_percent", "Fan speed", "%", 0, &LiveSensors::fanPercent},
    {"fan_rpm", "Fan speed", "RPM", 0, &LiveSensors::fanRpm},
    {"power_w", "Power draw", "W", 1, &LiveSensors::powerW},
    {"power_limit_w", "Power limit", "W", 1, &LiveSensors::powerLimitW},
    {"memory_used_mb", "Memory used", "MB", 0, &LiveSensors::memoryUsedMB},
    {"memory_total_mb", "Memory total", "MB", 0, &LiveSensors::memoryTotalMB},
    {"pcie_gen_current", "PCIe generation", "", 0, &LiveSensors::pcieGenCurrent},
    {"pcie_gen_max", "PCIe generation max", "", 0, &LiveSensors::pcieGenMax},
    {"pcie_width_current", "PCIe width", "x", 0, &LiveSensors::pcieWidthCurrent},
    {"pcie_width_max", "PCIe width max", "x", 0, &LiveSensors::pcieWidthMax},
    {"perf_state", "Performance state", "P", 0, &LiveSensors::perfState},
    {"throttle_reasons", "Throttle reasons", "", 0, &LiveSensors::throttleReasons},
};

}  // namespace

void formatLiveSensorValue(char* out, size_t size, const LiveSensorField& field, double value)
{
    if (!out || size == 0) return;
    if (field.member == &LiveSensors::throttleReasons) {
        std::snprintf(out, size, "0x%llX", static_cast<unsigned long long>(value < 0.0 ? 0.0 : value));
    } else if (std::strcmp(field.unit, "x") == 0 || std::strcmp(field.unit, "P") == 0) {
        std::snprintf(out, size, "%s%.0f", field.unit, value);  // "x16", "P0"
    } else if (field.unit[0]) {
        std::snprintf(out, size, "%.*f %s", field.decimals, value, field.unit);
    } else {
        std::snprintf(out, size, "%.*f", field.decimals, value);
    }
}

const LiveSensorField* liveSensorFields(int* count)
{
    if (count) *count = static_cast<int>(sizeof(kFields) / sizeof(kFields[0]));
    return kFields;
}

}  // namespace Pelicornm

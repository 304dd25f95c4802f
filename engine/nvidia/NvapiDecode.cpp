#include "nvidia/NvapiDecode.h"

#include <algorithm>

#include "nvidia/NvCplInterface.h"

namespace Pelicornm {

using namespace nvapi;

namespace {
int clampCount(NvU32 reported, int capacity) {
    return reported > static_cast<NvU32>(capacity) ? capacity : static_cast<int>(reported);
}
}  // namespace

int thermalTargetSlot(uint32_t target) {
    switch (target) {
    case kThermalTargetGpu: return kTempGpu;
    case kThermalTargetBoard: return kTempBoard;
    case kThermalTargetMemory: return kTempMemory;
    case kThermalTargetPowerSupply: return kTempPowerSupply;
    default: return -1;
    }
}

void applyThermalSettings(const NvThermalSettings& s, TemperatureReading (&slots)[kTempSlotCount]) {
    for (const NvThermalSensor& sensor : s.sensor) {
        const int slot = thermalTargetSlot(sensor.target);
        if (slot >= 0) slots[slot].current = static_cast<float>(sensor.currentTemp);
    }
}

bool thermalTargetTemperature(const NvThermalSettings& s, uint32_t target, float* celsius) {
    for (const NvThermalSensor& sensor : s.sensor) {
        if (sensor.target == target) {
            if (celsius) *celsius = static_cast<float>(sensor.currentTemp);
            return true;
        }
    }
    return false;
}

int perfStateCountOf(const NvPerfStatesTable& t) { return clampCount(t.numPstates, kMaxPstates); }

PerfState decodePerfState(const NvPerfStatesTable& t, int index) {
    PerfState p;
    if (index < 0 || index >= kMaxPstates) return p;
    const NvPstate& s = t.pstates[index];
    p.stateId = static_cast<int>(s.stateId);
    const int clocks = clampCount(t.numClocks, kMaxClocksPerPstate);
    bool gpu = false, mem = false, shader = false;
    for (int c = 0; c < clocks; ++c) {
        const NvPstateClock& k = s.clocks[c];
        const float mhz = static_cast<float>(k.frequencyKHz) / 1000.0f;
        if (k.domain == kClockGraphics && !gpu) {
            p.gpuClockMHz = mhz;
            gpu = true;
        } else if (k.domain == kClockMemory && !mem) {
            p.memoryClockMHz = mhz;
            mem = true;
        } else if (k.domain == kClockProcessor && !shader) {
            p.shaderClockMHz = mhz;
            shader = true;
        }
    }
    const int voltages = clampCount(t.numVoltages, kMaxVoltagesPerPstate);
    for (int v = 0; v < voltages; ++v) {
        if (s.voltages[v].domain == kVoltageCore) {
            p.voltage = static_cast<float>(s.voltages[v].millivolts) / 1000.0f;
            break;
        }
    }
    return p;
}

int decodePerfStates(const NvPerfStatesTable& t, PerfState* out, int capacity) {
    if (!out || capacity <= 0) return 0;
    const int n = std::min(perfStateCountOf(t), capacity);
    for (int i = 0; i < n; ++i) out[i] = decodePerfState(t, i);
    return n;
}

int findFanCooler(const NvCoolerSettings& s) {
    const int n = clampCount(s.count, kMaxCoolers);
    for (int i = 0; i < n; ++i)
        if (s.cooler[i].type == kCoolerTypeFan) return i;
    return -1;
}

UsageLoads decodeUsages(const NvUsages& u) {
    UsageLoads l;
    l.gpuPercent = static_cast<float>(u.words[kUsageGpuWord]);
    l.memoryControllerPercent = static_cast<float>(u.words[kUsageMemoryControllerWord]);
    l.videoEnginePercent = static_cast<float>(u.words[kUsageVideoEngineWord]);
    return l;
}

std::vector<int> usageLogValues(const NvUsages& u) {
    std::vector<int> values;
    for (int word = 2; word < kUsageWords; ++word) values.push_back(static_cast<int>(u.words[word]));
    return values;
}

float memoryUsedPercent(uint32_t dedicatedKB, uint32_t availableKB) {
    if (dedicatedKB == 0) return -1.0f;
    const int64_t used = 100 - static_cast<int64_t>(availableKB) * 100 / static_cast<int64_t>(dedicatedKB);
    return static_cast<float>(used);
}

const char* memoryTypeName(int type) {
    static const char* const kNames[] = {"SDRAM", "DDR1", "DDR2", "GDDR2", "GDDR3", "GDDR4", "DDR3", "GDDR5"};
    if (type >= 1 && type <= 8) return kNames[type - 1];
    return "unknown";
}

void decodeLevelClocks(const NvLevelClocks& r, int* gpuKHz, int* memKHz, int* shaderKHz) {
    int gpu = 0, mem = 0, shader = 0;
    for (int i = 0; i < kMaxLevelClockEntries; ++i) {
        const NvLevelClockEntry& e = r.entries[i];
        const int khz = e.frequencyKHz > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(e.frequencyKHz);
        if (khz > 0) {
            if (e.domain == kClockGraphics) {
                gpu = khz;
                if (gpuKHz) *gpuKHz = khz;
            } else if (e.domain == kClockMemory) {
                mem = khz;
                if (memKHz) *memKHz = khz;
            } else if (e.domain == kClockProcessor) {
                shader = khz;
                if (shaderKHz) *shaderKHz = khz;
            }
        }
        if (gpu > 0 && mem > 0 && shader > 0) break;
    }
}

int sliModeFromFlags(uint32_t flags) {
    if (!(flags & nvcpl::kSliEnabled)) return 0;
    if (flags & nvcpl::kSliAfr) return 1;
    if (flags & nvcpl::kSliSfr) return 3;
    if (flags & nvcpl::kSliSingleGpu) return 4;
    return 5;
}

}  // namespace Pelicornm

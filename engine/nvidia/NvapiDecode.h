// Pure decoding of the records NVAPI and the control-panel library return.
// Every count a driver reports is clamped to the capacity of the record or
// array it indexes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GpuRecord.h"
#include "nvidia/NvapiInterface.h"

namespace Pelicornm {

// Temperature slot of a thermal target (1 GPU, 2 memory, 4 power supply,
// 8 board), -1 for any other target.
int thermalTargetSlot(uint32_t target);

// Stores the current temperature of each of the record's three sensors into
// the slot its target selects.
void applyThermalSettings(const nvapi::NvThermalSettings& s, TemperatureReading (&slots)[kTempSlotCount]);

// Current temperature of the first sensor with the given target; false when
// no sensor has it.
bool thermalTargetTemperature(const nvapi::NvThermalSettings& s, uint32_t target, float* celsius);

// Number of states the table really holds: numPstates clamped to 16.
int perfStateCountOf(const nvapi::NvPerfStatesTable& t);

// One performance state: id, clocks of domain 0, 4 and 7 (kHz / 1000) among
// the first numClocks clocks and the voltage of domain 0 (mV / 1000) among
// the first numVoltages, both counts clamped to the record.
PerfState decodePerfState(const nvapi::NvPerfStatesTable& t, int index);

// Decodes the first min(perfStateCountOf(t), capacity) states into out and
// returns how many were written.
int decodePerfStates(const nvapi::NvPerfStatesTable& t, PerfState* out, int capacity);

// Index of the first cooler of type 1 among the first count coolers (count
// clamped to 20), -1 when there is none.
int findFanCooler(const nvapi::NvCoolerSettings& s);

struct UsageLoads {
    float gpuPercent = 0.0f;
    float memoryControllerPercent = 0.0f;
    float videoEnginePercent = 0.0f;
};
UsageLoads decodeUsages(const nvapi::NvUsages& u);
// The values of the usages log's "Usage[%d]" lines, in order: line i shows
// word i + 2. The lines stop at the record's last word (33), so there are 32
// of them (i = 0 .. 31), not 33: a 33rd would read past the 34-word record.
std::vector<int> usageLogValues(const nvapi::NvUsages& u);

// Percentage of dedicated video memory in use: 100 - available * 100 /
// dedicated (integer division, computed in 64 bits). -1 when dedicated is 0.
float memoryUsedPercent(uint32_t dedicatedKB, uint32_t availableKB);

// "SDRAM", "DDR1", "DDR2", "GDDR2", "GDDR3", "GDDR4", "DDR3", "GDDR5" for
// 1..8, else "unknown".
const char* memoryTypeName(int type);

// Clocks of one level-clocks record: walks at most 32 entries, stores a
// positive frequency of domain 0, 4 and 7 into gpuKHz, memKHz and shaderKHz
// (each may be null) and stops once all three are known.
void decodeLevelClocks(const nvapi::NvLevelClocks& r, int* gpuKHz, int* memKHz, int* shaderKHz);

// Low and high 16 bits of an NVAPI PCI identifier word.
inline int pciLowWord(uint32_t word) { return static_cast<int>(word & 0xFFFFu); }
inline int pciHighWord(uint32_t word) { return static_cast<int>(word >> 16); }

// SLI mode from the control panel's flags word: 0 disabled, 1 AFR, 3 SFR,
// 4 single GPU, 5 auto select.
int sliModeFromFlags(uint32_t flags);

}  // namespace Pelicornm

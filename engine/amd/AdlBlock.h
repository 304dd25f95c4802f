// AMD Display Library state kept in the engine core.
#pragma once

#include <vector>

namespace Pelicornm {

struct AdlPerfLevel {
    int engineClock;  // 10 kHz units
    int memoryClock;  // 10 kHz units
    int vddc;         // millivolts
};

struct AdlRange {
    int min = 0, max = 0, step = 0;
};

// One ADL adapter that exists and is present, in ADL order.
struct AdlAdapterRecord {
    int adapterIndex = 0;
    char name[256] = {};
    int memorySize = 0;           // bytes, low 32 bits
    char memoryType[256] = {};
    int memoryBandwidth[2] = {};  // 64-bit value as two ints
    int temperature = 0;          // millidegrees Celsius
    int fanInfo[4] = {};          // min %, max %, min RPM, max RPM
    int fanSpeed = 0;
    int levelCount = 0;
    std::vector<AdlPerfLevel> levels;
    AdlRange engineClockRange, memoryClockRange, vddcRange;
};

struct AdlBlock {
    void* library = nullptr;
    int adapterCount = 0;
    std::vector<unsigned char> adapterInfo;  // adapterCount raw AdapterInfo records
    int amdGpuCount = 0;
    int enabledAdapterCount = 0;
    std::vector<AdlAdapterRecord> adapters;
    int multiGpuAdapterCount = 1;
};

}  // namespace Pelicornm

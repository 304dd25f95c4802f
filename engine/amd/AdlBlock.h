// AMD Display Library state kept in the engine core.
#pragma once

#include <vector>

#include "amd/AdlApi.h"
#include "core/SensorValues.h"

namespace Pelicornm {

struct AdlPerfLevel {
    int engineClock = 0;  // 10 kHz units
    int memoryClock = 0;  // 10 kHz units
    int vddc = 0;         // millivolts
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
    int memoryBandwidth[2] = {};  // 64-bit value as two ints (low, high)
    int temperature = 0;          // millidegrees Celsius
    int fanInfo[4] = {};          // min %, max %, min RPM, max RPM
    int fanSpeed = 0;
    int levelCount = 0;           // always levels.size()
    std::vector<AdlPerfLevel> levels;
    AdlRange engineClockRange, memoryClockRange, vddcRange;
};

// Entry points resolved by name, each at most once per load of its library.
struct LazyProcTable {
    static constexpr int kMaxProcs = 24;
    void* procs[kMaxProcs] = {};
    bool tried[kMaxProcs] = {};
};

// What the engine remembers of one ADL adapter's newer Overdrive interfaces:
// the Overdrive version (asked once), the calls that answered "not supported"
// or are missing (not asked again), and the latest sample of the newer
// interface with the tick it was read at, so that the classic getters of one
// refresh share a single read.
struct AdlOverdriveState {
    int adapterIndex = -1;
    bool capsAsked = false;
    int version = 0;  // ADL2_Overdrive_Caps iVersion; 0 when unknown
    unsigned retired = 0;  // bits of AdlNewerCall that are not asked again
    // Bits of AdlClassicCall: Overdrive 5 calls that answered "not supported"
    // on an adapter of a newer interface (never on an Overdrive 5 adapter).
    unsigned classicRetired = 0;
    bool sampled = false;
    unsigned sampleTick = 0;
    LiveSensors sample;  // values of the newer interface only
    // The latest answers of the classic (Overdrive 5) getters, each with its
    // tick: within a pass they take precedence over the newer values.
    enum ClassicValue { kClassicTemperature, kClassicFanPercent, kClassicFanRpm, kClassicGpuClock, kClassicMemoryClock,
                        kClassicCount };
    struct ClassicReading {
        bool read = false;
        double value = 0.0;
        unsigned tick = 0;
    };
    ClassicReading classic[kClassicCount];
};

struct AdlBlock {
    void* library = nullptr;  // atiadlxx.dll or atiadlxy.dll while loaded
    LazyProcTable adlProcs;
    bool adlCreated = false;  // ADL_Main_Control_Create answered ADL_OK
    int adapterCount = 0;
    std::vector<adl::AdapterInfo> adapterInfo;  // adapterCount records as ADL returned them
    int amdGpuCount = 0;
    int enabledAdapterCount = 0;
    std::vector<AdlAdapterRecord> adapters;  // enabledAdapterCount records
    int multiGpuAdapterCount = 1;
    std::vector<AdlOverdriveState> overdrive;  // one per adapter asked, in order of first use

    // atipdlxx.dll, loaded once on the first title-temperature fallback.
    void* atidlLibrary = nullptr;
    LazyProcTable atidlProcs;
    bool atidlTried = false;
    bool atidlUsable = false;
};

}  // namespace Pelicornm

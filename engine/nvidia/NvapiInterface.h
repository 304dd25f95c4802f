// The NVAPI binary interface as the engine uses it: interface IDs resolved
// through nvapi_QueryInterface, record version words and record layouts.
// Every record begins with its version word (size | version << 16); every
// function returns 0 on success. Layouts are identical in 32- and 64-bit
// builds (handles are passed by value, never stored in a record).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define NVAPI_CALL __cdecl
#else
#define NVAPI_CALL
#endif

namespace nvapi {

using NvU32 = uint32_t;
using NvS32 = int32_t;
using NvStatus = int;
using NvHandle = void*;  // display, logical GPU and physical GPU handles are opaque

constexpr NvU32 makeVersion(size_t size, NvU32 version) {
    return static_cast<NvU32>(size) | (version << 16);
}

// Status values.
enum : NvStatus {
    kOk = 0,
    kError = -1,
    kLibraryNotFound = -2,
    kNoImplementation = -3,
    kApiNotInitialized = -4,
    kInvalidArgument = -5,
    kDeviceNotFound = -6,
    kEndEnumeration = -7,
    kInvalidHandle = -8,
    kIncompatibleStructVersion = -9,
    kNotSupported = -104,
};

// Fixed capacities of the caller's arrays.
constexpr int kMaxPhysicalGpus = 64;
constexpr int kMaxLogicalGpus = 64;
constexpr int kMaxDisplayHandles = 128;  // what the engine keeps
constexpr int kShortString = 64;
constexpr int kMaxPstates = 16;
constexpr int kMaxClocksPerPstate = 32;
constexpr int kMaxVoltagesPerPstate = 16;
constexpr int kMaxThermalSensors = 3;
constexpr int kMaxCoolers = 20;
constexpr int kUsageWords = 34;
constexpr int kMaxActiveApps = 128;
constexpr int kMaxLevelClockEntries = 32;

// Sensor and cooler selectors meaning "all".
constexpr NvU32 kAllThermalSensors = 15;
constexpr NvU32 kAllCoolers = 7;

// Thermal targets.
enum : NvU32 {
    kThermalTargetNone = 0,
    kThermalTargetGpu = 1,
    kThermalTargetMemory = 2,
    kThermalTargetPowerSupply = 4,
    kThermalTargetBoard = 8,
};

// Clock domains (performance-state table and level clocks).
enum : NvU32 {
    kClockGraphics = 0,
    kClockMemory = 4,
    kClockProcessor = 7,
};
// Voltage domain of the GPU core.
constexpr NvU32 kVoltageCore = 0;

// Cooler type of a fan.
constexpr NvU32 kCoolerTypeFan = 1;

// ---------------------------------------------------------------- interface IDs

enum : NvU32 {
    kIdInitialize = 0x0150E828,
    kIdGetInterfaceVersionString = 0x01053FA5,
    kIdGetDisplayDriverVersion = 0xF951A4D1,
    kIdSysGetDriverAndBranchVersion = 0x2926AAAD,
    kIdEnumNvidiaDisplayHandle = 0x9ABDD40D,
    kIdEnumLogicalGpus = 0x48B3EA59,
    kIdEnumPhysicalGpus = 0xE5AC921F,
    kIdGetPhysicalGpusFromDisplay = 0x34EF9506,
    kIdGpuGetGpuType = 0xC33BAEB1,
    kIdGpuGetFullName = 0xCEEE8E9F,
    kIdGpuGetPhysicalFrameBufferSize = 0x46FBEB03,
    kIdGpuGetVirtualFrameBufferSize = 0x5A04B644,
    kIdGpuGetBusId = 0x1BE0B8E5,
    kIdGpuGetPciIdentifiers = 0x2DDFB66E,
    kIdGpuGetThermalSettings = 0xE3640A56,
    kIdGpuGetGpuCoreCount = 0xC7026A87,
    kIdGpuGetVbiosVersionString = 0xA561FD7D,
    kIdGpuGetTachReading = 0x5F608315,
    kIdGetDisplayDriverMemoryInfo = 0x774AA982,
    kIdGpuGetPerfStates = 0xBA94C56E,
    kIdGpuGetMemoryType = 0x57F7CAAC,
    kIdGpuGetFrameBufferWidthAndLocation = 0x11104158,
    kIdGpuGetTpcCount = 0x4E2F76A8,
    kIdGpuGetTpcMask = 0x4A35DF54,
    kIdGpuGetSmCount = 0xAE5FBCFE,
    kIdGpuGetSpCount = 0xB6D62591,
    kIdGpuGetCoolerSettings = 0xDA141340,
    kIdGpuGetUsages = 0x189A1FDF,
    kIdQueryActiveApps = 0x65B1C5F5,
    kIdGpuGetLevelClocks = 0x1EA54A3B,
};

// ---------------------------------------------------------------- records

struct NvDisplayDriverVersion {
    NvU32 version;
    NvU32 driverVersion;  // x 100
    NvU32 buildChangeList;
    char buildBranch[kShortString];
    char adapterString[kShortString];
};
static_assert(sizeof(NvDisplayDriverVersion) == 140, "NV_DISPLAY_DRIVER_VERSION is 140 bytes");
static_assert(offsetof(NvDisplayDriverVersion, adapterString) == 76, "adapter string at byte 76");
constexpr NvU32 kDisplayDriverVersionVer = makeVersion(sizeof(NvDisplayDriverVersion), 1);
static_assert(kDisplayDriverVersionVer == 0x1008C, "version word");

struct NvThermalSensor {
    NvU32 controller;
    NvS32 defaultMinTemp;
    NvS32 defaultMaxTemp;
    NvS32 currentTemp;
    NvU32 target;
};
struct NvThermalSettings {
    NvU32 version;
    NvU32 count;
    NvThermalSensor sensor[kMaxThermalSensors];
};
static_assert(offsetof(NvThermalSettings, sensor) == 8, "sensors follow version and count");
static_assert(sizeof(NvThermalSettings) == 68, "thermal settings record is 68 bytes");
constexpr NvU32 kThermalSettingsVer = makeVersion(sizeof(NvThermalSettings), 1);
static_assert(kThermalSettingsVer == 0x10044, "version word");

struct NvPstateClock {
    NvU32 domain;
    NvU32 flags;
    NvU32 frequencyKHz;
};
struct NvPstateVoltage {
    NvU32 domain;
    NvU32 flags;
    NvU32 millivolts;
};
struct NvPstate {
    NvU32 stateId;
    NvU32 flags;
    NvPstateClock clocks[kMaxClocksPerPstate];
    NvPstateVoltage voltages[kMaxVoltagesPerPstate];
};
static_assert(sizeof(NvPstate) == 584, "one performance state is 584 bytes");
static_assert(offsetof(NvPstate, voltages) == 392, "voltages follow the 32 clocks");
struct NvPerfStatesTable {
    NvU32 version;
    NvU32 flags;
    NvU32 numPstates;
    NvU32 numClocks;
    NvU32 numVoltages;
    NvPstate pstates[kMaxPstates];
};
static_assert(offsetof(NvPerfStatesTable, pstates) == 20, "states follow the five header words");
static_assert(sizeof(NvPerfStatesTable) == 9364, "performance-state table is 9364 bytes");
constexpr NvU32 kPerfStatesTableVer = makeVersion(sizeof(NvPerfStatesTable), 2);
static_assert(kPerfStatesTableVer == 0x22494, "version word");

struct NvDisplayDriverMemoryInfo {
    NvU32 version;
    NvU32 dedicatedVideoMemoryKB;
    NvU32 availableDedicatedVideoMemoryKB;
    NvU32 systemVideoMemoryKB;
    NvU32 sharedSystemMemoryKB;
    NvU32 currentAvailableDedicatedVideoMemoryKB;
};
static_assert(sizeof(NvDisplayDriverMemoryInfo) == 24, "memory info record is 24 bytes");
constexpr NvU32 kDisplayDriverMemoryInfoVer = makeVersion(sizeof(NvDisplayDriverMemoryInfo), 2);
static_assert(kDisplayDriverMemoryInfoVer == 0x20018, "version word");

struct NvCooler {
    NvU32 type;            // word 0
    NvU32 controller;
    NvU32 defaultMinLevel;
    NvU32 defaultMaxLevel;
    NvU32 currentMinLevel;
    NvU32 currentMaxLevel;
    NvU32 currentLevel;    // word 6, percent
    NvU32 defaultPolicy;
    NvU32 currentPolicy;
    NvU32 target;
    NvU32 controlType;
    NvU32 active;
    NvU32 reserved[4];
};
static_assert(sizeof(NvCooler) == 64, "one cooler is 64 bytes");
static_assert(offsetof(NvCooler, currentLevel) == 24, "current level is the seventh word");
struct NvCoolerSettings {
    NvU32 version;
    NvU32 count;
    NvCooler cooler[kMaxCoolers];
};
static_assert(sizeof(NvCoolerSettings) == 1288, "cooler settings record is 1288 bytes");
constexpr NvU32 kCoolerSettingsVer = makeVersion(sizeof(NvCoolerSettings), 3);
static_assert(kCoolerSettingsVer == 0x30508, "version word");

// Word 0 is the version; word 3 the GPU load, word 7 the memory-controller
// load, word 11 the video-engine load (percent).
struct NvUsages {
    NvU32 words[kUsageWords];
};
static_assert(sizeof(NvUsages) == 136, "usages record is 136 bytes");
constexpr NvU32 kUsagesVer = makeVersion(sizeof(NvUsages), 1);
static_assert(kUsagesVer == 0x10088, "version word");
constexpr int kUsageGpuWord = 3;
constexpr int kUsageMemoryControllerWord = 7;
constexpr int kUsageVideoEngineWord = 11;

struct NvActiveApp {
    NvU32 version;
    NvU32 processId;
    char name[256];
};
static_assert(sizeof(NvActiveApp) == 264, "active application entry is 264 bytes");
static_assert(offsetof(NvActiveApp, name) == 8, "name follows version and process id");
constexpr NvU32 kActiveAppVer = makeVersion(sizeof(NvActiveApp), 2);
static_assert(kActiveAppVer == 0x20108, "version word");

// Word 1 is the level count; from byte 28 entries of 28 bytes whose word 0 is
// a clock domain and word 2 a frequency in kHz.
struct NvLevelClockEntry {
    NvU32 domain;
    NvU32 flags;
    NvU32 frequencyKHz;
    NvU32 reserved[4];
};
static_assert(sizeof(NvLevelClockEntry) == 28, "level-clock entry is 28 bytes");
struct NvLevelClocks {
    NvU32 version;
    NvU32 levelCount;
    NvU32 reserved1[5];
    NvLevelClockEntry entries[kMaxLevelClockEntries];
    NvU32 reserved2[2486];
};
static_assert(offsetof(NvLevelClocks, entries) == 28, "entries start at byte 28");
static_assert(sizeof(NvLevelClocks) == 10868, "level-clocks record is 10868 bytes");
constexpr NvU32 kLevelClocksVer = makeVersion(sizeof(NvLevelClocks), 1);
static_assert(kLevelClocksVer == 0x12A74, "version word");

// ---------------------------------------------------------------- functions

typedef void*(NVAPI_CALL* QueryInterfaceFn)(NvU32 id);

typedef NvStatus(NVAPI_CALL* InitializeFn)();
typedef NvStatus(NVAPI_CALL* GetInterfaceVersionStringFn)(char text[kShortString]);
typedef NvStatus(NVAPI_CALL* GetDisplayDriverVersionFn)(NvHandle display, NvDisplayDriverVersion* info);
typedef NvStatus(NVAPI_CALL* SysGetDriverAndBranchVersionFn)(NvU32* driverVersion, char branch[kShortString]);
typedef NvStatus(NVAPI_CALL* EnumNvidiaDisplayHandleFn)(NvU32 index, NvHandle* display);
typedef NvStatus(NVAPI_CALL* EnumGpusFn)(NvHandle gpus[kMaxPhysicalGpus], NvU32* count);
typedef NvStatus(NVAPI_CALL* GetPhysicalGpusFromDisplayFn)(NvHandle display, NvHandle gpus[kMaxPhysicalGpus],
                                                           NvU32* count);
typedef NvStatus(NVAPI_CALL* GpuGetU32Fn)(NvHandle gpu, NvU32* value);
typedef NvStatus(NVAPI_CALL* GpuGetStringFn)(NvHandle gpu, char text[kShortString]);
typedef NvStatus(NVAPI_CALL* GpuGetPciIdentifiersFn)(NvHandle gpu, NvU32* deviceId, NvU32* subSystemId,
                                                     NvU32* revisionId, NvU32* extDeviceId);
typedef NvStatus(NVAPI_CALL* GpuGetThermalSettingsFn)(NvHandle gpu, NvU32 sensorIndex, NvThermalSettings* s);
typedef NvStatus(NVAPI_CALL* GetDisplayDriverMemoryInfoFn)(NvHandle display, NvDisplayDriverMemoryInfo* info);
typedef NvStatus(NVAPI_CALL* GpuGetPerfStatesFn)(NvHandle gpu, NvPerfStatesTable* table);
typedef NvStatus(NVAPI_CALL* GpuGetFrameBufferWidthAndLocationFn)(NvHandle gpu, NvU32* width, NvU32* location);
typedef NvStatus(NVAPI_CALL* GpuGetCoolerSettingsFn)(NvHandle gpu, NvU32 coolerIndex, NvCoolerSettings* s);
typedef NvStatus(NVAPI_CALL* GpuGetUsagesFn)(NvHandle gpu, NvUsages* usages);
// apps points to kMaxActiveApps entries whose version words are set; count
// receives the number of running applications.
typedef NvStatus(NVAPI_CALL* QueryActiveAppsFn)(NvHandle gpu, NvActiveApp apps[kMaxActiveApps], NvU32* count);
typedef NvStatus(NVAPI_CALL* GpuGetLevelClocksFn)(NvHandle gpu, NvU32 level, NvLevelClocks* clocks);

}  // namespace nvapi

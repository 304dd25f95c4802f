// The NVML binary interface as the engine uses it, written from NVIDIA's NVML
// API reference: the entry points (exported by name from nvml.dll, C calling
// convention), return codes, selectors and the records passed by pointer.
// Every function returns 0 on success. Values come in NVML's units:
// milliwatts, bytes, MHz, degrees Celsius, percent.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define NVML_CALL __cdecl
#else
#define NVML_CALL
#endif

namespace nvml {

using Return = int;                // nvmlReturn_t
using Device = struct DeviceSt*;   // nvmlDevice_t: opaque

// Return codes (the ones the engine tells apart; every other non-zero one is
// a failure of that call).
enum : Return {
    kSuccess = 0,
    kErrorUninitialized = 1,
    kErrorInvalidArgument = 2,
    kErrorNotSupported = 3,
    kErrorNoPermission = 4,
    kErrorNotFound = 6,
    kErrorInsufficientSize = 7,
    kErrorDriverNotLoaded = 9,
    kErrorLibraryNotFound = 12,
    kErrorFunctionNotFound = 13,
    kErrorGpuIsLost = 15,
    kErrorUnknown = 999,
};

// nvmlTemperatureSensors_t
constexpr unsigned kTemperatureGpu = 0;

// nvmlClockType_t
enum ClockType : unsigned {
    kClockGraphics = 0,
    kClockSm = 1,
    kClockMem = 2,
    kClockVideo = 3,
};

// nvmlPstates_t: 0..15 are P0..P15.
constexpr unsigned kPstateUnknown = 32;

// Bits of the clocks-throttle-reasons mask.
enum : unsigned long long {
    kThrottleGpuIdle = 0x1ULL,
    kThrottleApplicationsClocksSetting = 0x2ULL,
    kThrottleSwPowerCap = 0x4ULL,
    kThrottleHwSlowdown = 0x8ULL,
    kThrottleSyncBoost = 0x10ULL,
    kThrottleSwThermalSlowdown = 0x20ULL,
    kThrottleHwThermalSlowdown = 0x40ULL,
    kThrottleHwPowerBrakeSlowdown = 0x80ULL,
    kThrottleDisplayClockSetting = 0x100ULL,
};

constexpr int kPciBusIdLegacySize = 16;
constexpr int kPciBusIdSize = 32;

// nvmlPciInfo_t as nvmlDeviceGetPciInfo_v3 fills it.
struct PciInfo {
    char busIdLegacy[kPciBusIdLegacySize];  // "domain:bus:device.function", terminated
    unsigned domain;
    unsigned bus;             // 0..0xff
    unsigned device;          // 0..31
    unsigned pciDeviceId;     // device ID << 16 | vendor ID
    unsigned pciSubSystemId;  // subsystem device ID << 16 | subsystem vendor ID
    char busId[kPciBusIdSize];
};

// nvmlUtilization_t: percent of time over the driver's last sample period.
struct Utilization {
    unsigned gpu;
    unsigned memory;  // memory controller
};

// nvmlMemory_t: bytes.
struct Memory {
    unsigned long long total;
    unsigned long long free;
    unsigned long long used;
};

static_assert(sizeof(PciInfo) == 68, "nvmlPciInfo_t is 68 bytes");
static_assert(offsetof(PciInfo, domain) == 16 && offsetof(PciInfo, pciSubSystemId) == 32 &&
                  offsetof(PciInfo, busId) == 36,
              "nvmlPciInfo_t field offsets");
static_assert(sizeof(Utilization) == 8, "nvmlUtilization_t is 8 bytes");
static_assert(sizeof(Memory) == 24 && offsetof(Memory, used) == 16, "nvmlMemory_t is 24 bytes");

// Entry points, by their exported names.
using InitFn = Return(NVML_CALL*)();                                          // nvmlInit_v2
using ShutdownFn = Return(NVML_CALL*)();                                      // nvmlShutdown
using DeviceGetCountFn = Return(NVML_CALL*)(unsigned* count);                 // nvmlDeviceGetCount_v2
using DeviceGetHandleByIndexFn = Return(NVML_CALL*)(unsigned index, Device* device);  // nvmlDeviceGetHandleByIndex_v2
using DeviceGetPciInfoFn = Return(NVML_CALL*)(Device device, PciInfo* pci);  // nvmlDeviceGetPciInfo_v3
using DeviceGetTemperatureFn = Return(NVML_CALL*)(Device device, unsigned sensor, unsigned* celsius);
using DeviceGetClockInfoFn = Return(NVML_CALL*)(Device device, unsigned type, unsigned* mhz);
using DeviceGetUtilizationRatesFn = Return(NVML_CALL*)(Device device, Utilization* utilization);
using DeviceGetU32Fn = Return(NVML_CALL*)(Device device, unsigned* value);
using DeviceGetMemoryInfoFn = Return(NVML_CALL*)(Device device, Memory* memory);
using DeviceGetPerformanceStateFn = Return(NVML_CALL*)(Device device, unsigned* pstate);
using DeviceGetU64Fn = Return(NVML_CALL*)(Device device, unsigned long long* value);

// Exported names (one place: the loader resolves them, the stand-in exports them).
constexpr const char* kNameInit = "nvmlInit_v2";
constexpr const char* kNameShutdown = "nvmlShutdown";
constexpr const char* kNameDeviceGetCount = "nvmlDeviceGetCount_v2";
constexpr const char* kNameDeviceGetHandleByIndex = "nvmlDeviceGetHandleByIndex_v2";
constexpr const char* kNameDeviceGetPciInfo = "nvmlDeviceGetPciInfo_v3";
constexpr const char* kNameDeviceGetTemperature = "nvmlDeviceGetTemperature";
constexpr const char* kNameDeviceGetClockInfo = "nvmlDeviceGetClockInfo";
constexpr const char* kNameDeviceGetUtilizationRates = "nvmlDeviceGetUtilizationRates";
constexpr const char* kNameDeviceGetFanSpeed = "nvmlDeviceGetFanSpeed";                   // percent
constexpr const char* kNameDeviceGetPowerUsage = "nvmlDeviceGetPowerUsage";               // mW
constexpr const char* kNameDeviceGetEnforcedPowerLimit = "nvmlDeviceGetEnforcedPowerLimit";  // mW
constexpr const char* kNameDeviceGetMemoryInfo = "nvmlDeviceGetMemoryInfo";
constexpr const char* kNameDeviceGetCurrPcieLinkGeneration = "nvmlDeviceGetCurrPcieLinkGeneration";
constexpr const char* kNameDeviceGetMaxPcieLinkGeneration = "nvmlDeviceGetMaxPcieLinkGeneration";
constexpr const char* kNameDeviceGetCurrPcieLinkWidth = "nvmlDeviceGetCurrPcieLinkWidth";
constexpr const char* kNameDeviceGetMaxPcieLinkWidth = "nvmlDeviceGetMaxPcieLinkWidth";
constexpr const char* kNameDeviceGetPerformanceState = "nvmlDeviceGetPerformanceState";
constexpr const char* kNameDeviceGetCurrentClocksThrottleReasons = "nvmlDeviceGetCurrentClocksThrottleReasons";

}  // namespace nvml

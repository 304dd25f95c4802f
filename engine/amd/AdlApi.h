// The binary interface of the AMD Display Library (ADL) and of the older
// atipdlxx.dll (ATIDL), as far as the engine uses them: function types,
// records and result codes. Every record is plain ints and chars, so the
// layout is the same for 32-bit and 64-bit x86; the sizes are pinned below.
//
// Calling convention: the ADL entry points are plain C (cdecl); only the
// memory-allocation callback handed to ADL_Main_Control_Create is __stdcall.
#pragma once

#include <cstddef>

#if defined(_WIN32) && !defined(_WIN64)
#define ADL_STDCALL __stdcall
#else
#define ADL_STDCALL
#endif

namespace adl {

enum : int {
    kMaxPath = 256,  // ADL_MAX_PATH
};

// Result codes.
enum : int {
    ADL_OK = 0,
    ADL_ERR = -1,
    ADL_ERR_NOT_INIT = -2,
    ADL_ERR_INVALID_PARAM = -3,
    ADL_ERR_INVALID_PARAM_SIZE = -4,
    ADL_ERR_INVALID_ADL_IDX = -5,
    ADL_ERR_INVALID_CONTROLLER_IDX = -6,
    ADL_ERR_INVALID_DIPLAY_IDX = -7,
    ADL_ERR_NOT_SUPPORTED = -8,
    ADL_ERR_NULL_POINTER = -9,
    ADL_ERR_DISABLED_ADAPTER = -10,
    ADL_ERR_INVALID_CALLBACK = -11,
    ADL_ERR_RESOURCE_CONFLICT = -12,
};

// Fan speed units (ADLFanSpeedValue::iSpeedType).
enum : int {
    ADL_DL_FANCTRL_SPEED_TYPE_PERCENT = 1,
    ADL_DL_FANCTRL_SPEED_TYPE_RPM = 2,
};

struct AdapterInfo {
    int iSize;
    int iAdapterIndex;
    char strUDID[kMaxPath];
    int iBusNumber;
    int iDeviceNumber;
    int iFunctionNumber;
    int iVendorID;
    char strAdapterName[kMaxPath];
    char strDisplayName[kMaxPath];
    int iPresent;
    int iExist;
    char strDriverPath[kMaxPath];
    char strDriverPathExt[kMaxPath];
    char strPNPString[kMaxPath];
    int iOSDisplayIndex;
};

struct ADLMemoryInfo {
    long long iMemorySize;        // bytes
    char strMemoryType[kMaxPath];
    long long iMemoryBandwidth;   // MB/s
};

struct ADLTemperature {
    int iSize;
    int iTemperature;  // millidegrees Celsius
};

struct ADLFanSpeedValue {
    int iSize;
    int iSpeedType;
    int iFanSpeed;
    int iFlags;
};

struct ADLFanSpeedInfo {
    int iSize;
    int iFlags;
    int iMinPercent;
    int iMaxPercent;
    int iMinRPM;
    int iMaxRPM;
};

struct ADLODParameterRange {
    int iMin;
    int iMax;
    int iStep;
};

struct ADLODParameters {
    int iSize;
    int iNumberOfPerformanceLevels;
    int iActivityReportingSupported;
    int iDiscretePerformanceLevels;
    int iReserved;
    ADLODParameterRange sEngineClock;  // 10 kHz units
    ADLODParameterRange sMemoryClock;  // 10 kHz units
    ADLODParameterRange sVddc;         // millivolts
};

struct ADLODPerformanceLevel {
    int iEngineClock;  // 10 kHz units
    int iMemoryClock;  // 10 kHz units
    int iVddc;         // millivolts
};

// Variable length: the caller sizes it for n levels as
// sizeof(ADLODPerformanceLevels) + (n - 1) * sizeof(ADLODPerformanceLevel).
struct ADLODPerformanceLevels {
    int iSize;
    int iReserved;
    ADLODPerformanceLevel aLevels[1];
};

static_assert(sizeof(AdapterInfo) == 1572, "AdapterInfo is 1572 bytes");
static_assert(offsetof(AdapterInfo, strAdapterName) == 280, "AdapterInfo layout");
static_assert(offsetof(AdapterInfo, iPresent) == 792, "AdapterInfo layout");
static_assert(offsetof(AdapterInfo, iOSDisplayIndex) == 1568, "AdapterInfo layout");
static_assert(sizeof(ADLMemoryInfo) == 272, "ADLMemoryInfo is 272 bytes");
static_assert(offsetof(ADLMemoryInfo, iMemoryBandwidth) == 264, "ADLMemoryInfo layout");
static_assert(sizeof(ADLTemperature) == 8, "ADLTemperature is 8 bytes");
static_assert(sizeof(ADLFanSpeedValue) == 16, "ADLFanSpeedValue is 16 bytes");
static_assert(sizeof(ADLFanSpeedInfo) == 24, "ADLFanSpeedInfo is 24 bytes");
static_assert(sizeof(ADLODParameters) == 56, "ADLODParameters is 56 bytes");
static_assert(sizeof(ADLODPerformanceLevel) == 12, "ADLODPerformanceLevel is 12 bytes");
static_assert(offsetof(ADLODPerformanceLevels, aLevels) == 8, "ADLODPerformanceLevels header is 8 bytes");

// Byte size of an ADLODPerformanceLevels record holding `levels` levels.
constexpr int performanceLevelsSize(int levels) {
    return static_cast<int>(offsetof(ADLODPerformanceLevels, aLevels)) +
           levels * static_cast<int>(sizeof(ADLODPerformanceLevel));
}

// ---------------------------------------------------------------- Overdrive
// The newer Overdrive interfaces are ADL2 entry points: their first argument is
// the client's context. A client that opened ADL with ADL_Main_Control_Create
// passes a null context and the calls use that session.
typedef void* ADL_CONTEXT_HANDLE;

// iVersion of ADL2_Overdrive_Caps.
enum : int {
    kOverdriveVersion5 = 5,  // Overdrive 5 (the classic calls)
    kOverdriveVersion6 = 6,  // Overdrive 6
    kOverdriveVersionN = 7,  // Overdrive N (Polaris, Vega)
    kOverdriveVersion8 = 8,  // Overdrive 8 and its PM log (RDNA)
};

// iTemperatureType of ADL2_OverdriveN_Temperature_Get for the GPU (edge)
// temperature; the answer is in millidegrees Celsius.
enum : int { kOdnTemperatureEdge = 1 };

// iPowerType of ADL2_Overdrive6_CurrentPower_Get: the total power of the ASIC.
// The answer is in watts with 8 fractional bits.
enum : int { kOdnPowerTotal = 0, kCurrentPowerFractionBits = 8 };

// Overdrive N performance status. Clocks in 10 kHz units, as in the
// Overdrive 5 and 6 status records.
struct ADLODNPerformanceStatus {
    int iCoreClock;
    int iMemoryClock;
    int iDCEFClock;
    int iGFXClock;
    int iUVDClock;
    int iVCEClock;
    int iGPUActivityPercent;
    int iCurrentCorePerformanceLevel;
    int iCurrentMemoryPerformanceLevel;
    int iCurrentDCEFPerformanceLevel;
    int iCurrentGFXPerformanceLevel;
    int iUVDPerformanceLevel;
    int iVCEPerformanceLevel;
    int iCurrentBusSpeed;
    int iCurrentBusLanes;
    int iMaximumBusLanes;
    int iVDDC;
    int iVDDCI;
};

// Overdrive N fan control; iCurrentFanSpeed is in the unit iCurrentFanSpeedMode
// names (ADL_DL_FANCTRL_SPEED_TYPE_PERCENT or _RPM).
struct ADLODNFanControl {
    int iMode;
    int iFanControlMode;
    int iCurrentFanSpeedMode;
    int iCurrentFanSpeed;
    int iTargetFanSpeed;
    int iTargetTemperature;
    int iMinPerformanceClock;
    int iMinFanLimit;
};

// PM log sensor indices (ADL_PMLOG_SENSORS), the ones the engine reads.
enum : int {
    ADL_PMLOG_CLK_GFXCLK = 1,
    ADL_PMLOG_CLK_MEMCLK = 2,
    ADL_PMLOG_TEMPERATURE_EDGE = 8,
    ADL_PMLOG_TEMPERATURE_MEM = 9,
    ADL_PMLOG_FAN_RPM = 14,
    ADL_PMLOG_FAN_PERCENTAGE = 15,
    ADL_PMLOG_INFO_ACTIVITY_GFX = 19,
    ADL_PMLOG_INFO_ACTIVITY_MEM = 20,
    ADL_PMLOG_ASIC_POWER = 23,
    ADL_PMLOG_TEMPERATURE_HOTSPOT = 27,
    ADL_PMLOG_BOARD_POWER = 73,
};

enum : int { kPmLogMaxSensors = 256 };  // ADL_PMLOG_MAX_SENSORS

struct ADLSingleSensorData {
    int supported;  // non-zero when the GPU has the sensor
    int value;
};

// Output of ADL2_New_QueryPMLogData_Get: one entry per sensor index.
struct ADLPMLogDataOutput {
    int size;
    ADLSingleSensorData sensors[kPmLogMaxSensors];
};

static_assert(sizeof(ADLODNPerformanceStatus) == 72, "ADLODNPerformanceStatus is 72 bytes");
static_assert(offsetof(ADLODNPerformanceStatus, iGPUActivityPercent) == 24, "ADLODNPerformanceStatus layout");
static_assert(sizeof(ADLODNFanControl) == 32, "ADLODNFanControl is 32 bytes");
static_assert(offsetof(ADLODNFanControl, iCurrentFanSpeed) == 12, "ADLODNFanControl layout");
static_assert(sizeof(ADLSingleSensorData) == 8, "ADLSingleSensorData is 8 bytes");
static_assert(sizeof(ADLPMLogDataOutput) == 4 + 256 * 8, "ADLPMLogDataOutput is 2052 bytes");
static_assert(offsetof(ADLPMLogDataOutput, sensors) == 4, "ADLPMLogDataOutput layout");

typedef void*(ADL_STDCALL* ADL_MAIN_MALLOC_CALLBACK)(int size);

typedef int (*ADL_MAIN_CONTROL_CREATE)(ADL_MAIN_MALLOC_CALLBACK callback, int iEnumConnectedAdapters);
typedef int (*ADL_MAIN_CONTROL_REFRESH)();
typedef int (*ADL_MAIN_CONTROL_DESTROY)();
typedef int (*ADL_ADAPTER_NUMBEROFADAPTERS_GET)(int* lpNumAdapters);
typedef int (*ADL_ADAPTER_ADAPTERINFO_GET)(AdapterInfo* lpInfo, int iInputSize);
typedef int (*ADL_ADAPTER_MEMORYINFO_GET)(int iAdapterIndex, ADLMemoryInfo* lpMemoryInfo);
typedef int (*ADL_OVERDRIVE5_TEMPERATURE_GET)(int iAdapterIndex, int iThermalControllerIndex,
                                              ADLTemperature* lpTemperature);
typedef int (*ADL_OVERDRIVE5_FANSPEED_GET)(int iAdapterIndex, int iThermalControllerIndex,
                                           ADLFanSpeedValue* lpFanSpeedValue);
typedef int (*ADL_OVERDRIVE5_FANSPEEDINFO_GET)(int iAdapterIndex, int iThermalControllerIndex,
                                               ADLFanSpeedInfo* lpFanSpeedInfo);
typedef int (*ADL_OVERDRIVE5_ODPARAMETERS_GET)(int iAdapterIndex, ADLODParameters* lpOdParameters);
typedef int (*ADL_OVERDRIVE5_ODPERFORMANCELEVELS_GET)(int iAdapterIndex, int iDefault,
                                                      ADLODPerformanceLevels* lpOdPerformanceLevels);

typedef int (*ADL2_OVERDRIVE_CAPS)(ADL_CONTEXT_HANDLE context, int iAdapterIndex, int* iSupported, int* iEnabled,
                                   int* iVersion);
typedef int (*ADL2_OVERDRIVEN_TEMPERATURE_GET)(ADL_CONTEXT_HANDLE context, int iAdapterIndex, int iTemperatureType,
                                               int* iTemperature);
typedef int (*ADL2_OVERDRIVEN_PERFORMANCESTATUS_GET)(ADL_CONTEXT_HANDLE context, int iAdapterIndex,
                                                     ADLODNPerformanceStatus* lpODPerformanceStatus);
typedef int (*ADL2_OVERDRIVEN_FANCONTROL_GET)(ADL_CONTEXT_HANDLE context, int iAdapterIndex,
                                              ADLODNFanControl* lpODFanSpeed);
typedef int (*ADL2_OVERDRIVE6_CURRENTPOWER_GET)(ADL_CONTEXT_HANDLE context, int iAdapterIndex, int iPowerType,
                                                int* lpCurrentValue);
typedef int (*ADL2_NEW_QUERYPMLOGDATA_GET)(ADL_CONTEXT_HANDLE context, int iAdapterIndex,
                                           ADLPMLogDataOutput* lpDataOutput);

}  // namespace adl

// atipdlxx.dll: the driver library that came before ADL. Same conventions:
// plain C entry points returning 0 on success, records with their byte size
// in the first word.
namespace atidl {

enum : int {
    ATIDL_OK = 0,
    ATIDL_ERR = -1,
    ATIDL_ERR_INVALID_PARAM = -3,
    ATIDL_ERR_INVALID_PARAM_SIZE = -4,
    ATIDL_ERR_NOT_SUPPORTED = -8,
};

struct AtidlTemperature {
    int iSize;
    int iTemperature;  // millidegrees Celsius
};

struct AtidlMvpuStatus {
    int iSize;
    int iActivated;     // the multi-GPU group is running
    int iAdapterCount;  // adapters in the group
    int iReserved;
};

struct AtidlPmActivity {
    int iSize;
    int iEngineClock;         // 10 kHz units
    int iMemoryClock;         // 10 kHz units
    int iVddc;                // millivolts
    int iActivityPercent;
    int iCurrentPerformanceLevel;
    int iReserved;
};

// Overdrive records of ATIDL have the same layout as ADL's.
typedef adl::ADLODParameters AtidlOdParameters;
typedef adl::ADLODPerformanceLevels AtidlOdPerformanceLevels;

static_assert(sizeof(AtidlTemperature) == 8, "AtidlTemperature is 8 bytes");
static_assert(sizeof(AtidlMvpuStatus) == 16, "AtidlMvpuStatus is 16 bytes");
static_assert(sizeof(AtidlPmActivity) == 28, "AtidlPmActivity is 28 bytes");

typedef int (*ATIDL_GETTEMPERATURE)(int iAdapter, int iSensor, AtidlTemperature* lpTemperature, int iFlags);
typedef int (*ATIDL_GETADAPTERID)(int iDisplayIndex, int* lpAdapterId);
typedef int (*ATIDL_GETMVPUSTATUS)(int iAdapter, AtidlMvpuStatus* lpStatus);
typedef int (*ATIDL_GETCURRENTPMACTIVITY)(int iAdapter, AtidlPmActivity* lpActivity);
typedef int (*ATIDL_GETODPARAMETERS)(int iAdapter, AtidlOdParameters* lpParameters);
typedef int (*ATIDL_GETODPERFORMANCELEVELS)(int iAdapter, int iDefault, AtidlOdPerformanceLevels* lpLevels);

}  // namespace atidl

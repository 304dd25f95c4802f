// Simulated AMD Display Library (atiadlxx.dll / atiadlxy.dll). It speaks the
// interface of amd/AdlApi.h and simulates the adapters of the profile's [adl]
// and [adl-adapter] sections (keys in standins/README.md). Without an [adl]
// section, or when [adl] `libraries` does not name this DLL, the library
// refuses to load, as on a machine without the AMD driver.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AmdSim.h"
#include "SimProfile.h"
#include "amd/AdlApi.h"

using namespace adl;

namespace {

bool g_created = false;
ADL_MAIN_MALLOC_CALLBACK g_allocate = nullptr;

const sim::Section* globalSection() { return sim::profile().first("adl"); }
std::vector<const sim::Section*> adapterSections() { return sim::profile().all("adl-adapter"); }

int adapterIndexOf(const sim::Section& s) { return static_cast<int>(s.integer("index", s.ordinal)); }

const sim::Section* adapterByIndex(int iAdapterIndex) {
    for (const sim::Section* s : adapterSections())
        if (adapterIndexOf(*s) == iAdapterIndex) return s;
    return nullptr;
}

int reportedAdapterCount() {
    const sim::Section* g = globalSection();
    const int listed = static_cast<int>(adapterSections().size());
    return g ? static_cast<int>(g->integer("adapter_count", listed)) : listed;
}

// Result of a per-adapter call: the adapter's own `<key>`, else 0.
int adapterResult(const sim::Section& s, const char* key) { return amdsim::resultOf(&s, key); }

std::string format(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

void fillAdapterInfo(const sim::Section& s, AdapterInfo& a) {
    const bool unterminated = s.flag("unterminated_strings", false);
    const int vendor = static_cast<int>(s.integer("vendor_id", 0x1002));
    const int device = static_cast<int>(s.integer("device_id", 0x6898));
    const int subVendor = static_cast<int>(s.integer("subsystem_vendor", 0x1002));
    const int subDevice = static_cast<int>(s.integer("subsystem_device", 0x0B00));
    const int revision = static_cast<int>(s.integer("revision", 0));
    const int bus = static_cast<int>(s.integer("bus", s.ordinal + 1));
    const int function = static_cast<int>(s.integer("function", 0));
    const std::string pnp = format("PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X", vendor, device, subDevice,
                                   subVendor, revision);
    const std::string udid =
        format("PCI_VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X_4&%08X&0&%02X%02X%02XA", vendor, device,
               subDevice, subVendor, revision, 0x1A2B3C00u + static_cast<unsigned>(bus), bus, 0, function);
    const std::string driverKey =
        format("\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{5B45201D-F2F2-4F3B-85BB-"
               "30FF1F953599}\\%04d",
               static_cast<int>(s.integer("output", function)));

    std::memset(&a, 0, sizeof(a));
    a.iSize = sizeof(AdapterInfo);
    a.iAdapterIndex = adapterIndexOf(s);
    amdsim::putText(a.strUDID, sizeof(a.strUDID), s.str("udid", udid), false);
    a.iBusNumber = bus;
    a.iDeviceNumber = static_cast<int>(s.integer("device_number", 0));
    a.iFunctionNumber = function;
    a.iVendorID = static_cast<int>(s.integer("info_vendor_id", 1002));  // ADL reports 1002 in decimal
    amdsim::putText(a.strAdapterName, sizeof(a.strAdapterName), s.str("name", "ATI Radeon Graphics"),
                    unterminated);
    amdsim::putText(a.strDisplayName, sizeof(a.strDisplayName),
                    s.str("display_name", format("\\\\.\\DISPLAY%d", s.ordinal + 1)), unterminated);
    a.iPresent = s.flag("present", true) ? 1 : 0;
    a.iExist = s.flag("exist", true) ? 1 : 0;
    amdsim::putText(a.strDriverPath, sizeof(a.strDriverPath), s.str("driver_path", driverKey), unterminated);
    amdsim::putText(a.strDriverPathExt, sizeof(a.strDriverPathExt), s.str("driver_path_ext", driverKey),
                    unterminated);
    amdsim::putText(a.strPNPString, sizeof(a.strPNPString), s.str("pnp", pnp), unterminated);
    a.iOSDisplayIndex = static_cast<int>(s.integer("os_display_index", s.ordinal));
}

// The common checks of a per-adapter call; ADL_OK when the call may go on.
int checkAdapter(int iAdapterIndex, const void* record, const sim::Section** out) {
    if (!g_created) return ADL_ERR_NOT_INIT;
    if (!record) return ADL_ERR_NULL_POINTER;
    const sim::Section* s = adapterByIndex(iAdapterIndex);
    if (!s) return ADL_ERR_INVALID_ADL_IDX;
    *out = s;
    return ADL_OK;
}

std::vector<amdsim::Level> levelsOf(const sim::Section& s, bool defaults) {
    const double t = sim::now();
    if (!defaults && s.has("current_levels")) return amdsim::parseLevels(s, "current_levels", t);
    return amdsim::parseLevels(s, "levels", t);
}

int overdriveVersionOf(const sim::Section& s) { return static_cast<int>(s.integer("overdrive_version", kOverdriveVersion5)); }

// The common checks of a newer Overdrive call: the adapter, then its version
// (another version answers "not supported"), then the profile's result key.
int checkOverdrive(int iAdapterIndex, const void* record, int version, const char* resultKey,
                   const sim::Section** out) {
    int r = checkAdapter(iAdapterIndex, record, out);
    if (r != ADL_OK) return r;
    if (overdriveVersionOf(**out) != version) return ADL_ERR_NOT_SUPPORTED;
    return adapterResult(**out, resultKey);
}

// Profile keys of the PM log sensors; a sensor is in the log (supported) when
// its key is given and not named in `pmlog_unsupported`.
struct PmLogKey {
    const char* key;
    int index;
};
const PmLogKey kPmLogKeys[] = {
    {"pmlog_gfxclk", ADL_PMLOG_CLK_GFXCLK},
    {"pmlog_memclk", ADL_PMLOG_CLK_MEMCLK},
    {"pmlog_temp_edge", ADL_PMLOG_TEMPERATURE_EDGE},
    {"pmlog_temp_mem", ADL_PMLOG_TEMPERATURE_MEM},
    {"pmlog_fan_rpm", ADL_PMLOG_FAN_RPM},
    {"pmlog_fan_percent", ADL_PMLOG_FAN_PERCENTAGE},
    {"pmlog_activity_gfx", ADL_PMLOG_INFO_ACTIVITY_GFX},
    {"pmlog_activity_mem", ADL_PMLOG_INFO_ACTIVITY_MEM},
    {"pmlog_asic_power", ADL_PMLOG_ASIC_POWER},
    {"pmlog_temp_hotspot", ADL_PMLOG_TEMPERATURE_HOTSPOT},
    {"pmlog_board_power", ADL_PMLOG_BOARD_POWER},
};

}  // namespace

extern "C" {

int ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback, int iEnumConnectedAdapters) {
    (void)iEnumConnectedAdapters;
    if (!callback) return ADL_ERR_NULL_POINTER;
    const int r = amdsim::resultOf(globalSection(), "create_result");
    if (r != ADL_OK) return r;
    g_created = true;
    g_allocate = callback;
    return ADL_OK;
}

int ADL_Main_Control_Refresh() {
    if (!g_created) return ADL_ERR_NOT_INIT;
    return amdsim::resultOf(globalSection(), "refresh_result");
}

int ADL_Main_Control_Destroy() {
    g_created = false;
    g_allocate = nullptr;
    return ADL_OK;
}

int ADL_Adapter_NumberOfAdapters_Get(int* lpNumAdapters) {
    if (!g_created) return ADL_ERR_NOT_INIT;
    if (!lpNumAdapters) return ADL_ERR_NULL_POINTER;
    const int r = amdsim::resultOf(globalSection(), "count_result");
    if (r != ADL_OK) return r;
    *lpNumAdapters = reportedAdapterCount();
    return ADL_OK;
}

int ADL_Adapter_AdapterInfo_Get(AdapterInfo* lpInfo, int iInputSize) {
    if (!g_created) return ADL_ERR_NOT_INIT;
    if (!lpInfo) return ADL_ERR_NULL_POINTER;
    if (iInputSize < static_cast<int>(sizeof(AdapterInfo))) return ADL_ERR_INVALID_PARAM_SIZE;
    const int r = amdsim::resultOf(globalSection(), "info_result");
    if (r != ADL_OK) return r;
    // Never more records than the caller's buffer holds.
    const int capacity = iInputSize / static_cast<int>(sizeof(AdapterInfo));
    const std::vector<const sim::Section*> sections = adapterSections();
    const int count = std::min(capacity, std::max(reportedAdapterCount(), 0));
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(sections.size())) {
            fillAdapterInfo(*sections[static_cast<size_t>(i)], lpInfo[i]);
        } else {
            // A counted adapter the profile does not describe: a blank slot.
            std::memset(&lpInfo[i], 0, sizeof(AdapterInfo));
            lpInfo[i].iSize = sizeof(AdapterInfo);
            lpInfo[i].iAdapterIndex = i;
        }
    }
    return ADL_OK;
}

int ADL_Adapter_MemoryInfo_Get(int iAdapterIndex, ADLMemoryInfo* lpMemoryInfo) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpMemoryInfo, &s);
    if (r != ADL_OK) return r;
    if ((r = adapterResult(*s, "memory_result")) != ADL_OK) return r;
    long long bytes = s->integer("memory_size", 0);
    if (!s->has("memory_size")) bytes = s->integer("memory_mb", 1024) * 1024LL * 1024LL;
    lpMemoryInfo->iMemorySize = bytes;
    amdsim::putText(lpMemoryInfo->strMemoryType, sizeof(lpMemoryInfo->strMemoryType),
                    s->str("memory_type", "GDDR5"), s->flag("unterminated_strings", false));
    lpMemoryInfo->iMemoryBandwidth = s->integer("memory_bandwidth", 153600);
    return ADL_OK;
}

int ADL_Overdrive5_Temperature_Get(int iAdapterIndex, int iThermalControllerIndex, ADLTemperature* lpTemperature) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpTemperature, &s);
    if (r != ADL_OK) return r;
    if (iThermalControllerIndex != 0) return ADL_ERR_INVALID_CONTROLLER_IDX;
    if (lpTemperature->iSize != static_cast<int>(sizeof(ADLTemperature))) return ADL_ERR_INVALID_PARAM_SIZE;
    if ((r = adapterResult(*s, "temperature_result")) != ADL_OK) return r;
    const double celsius = s->live("temperature", 55.0, sim::now());
    lpTemperature->iTemperature = static_cast<int>(std::lround(celsius * 1000.0));
    return ADL_OK;
}

int ADL_Overdrive5_FanSpeed_Get(int iAdapterIndex, int iThermalControllerIndex, ADLFanSpeedValue* lpFanSpeedValue) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpFanSpeedValue, &s);
    if (r != ADL_OK) return r;
    if (iThermalControllerIndex != 0) return ADL_ERR_INVALID_CONTROLLER_IDX;
    if (lpFanSpeedValue->iSize != static_cast<int>(sizeof(ADLFanSpeedValue))) return ADL_ERR_INVALID_PARAM_SIZE;
    if ((r = adapterResult(*s, "fan_result")) != ADL_OK) return r;
    const double t = sim::now();
    switch (lpFanSpeedValue->iSpeedType) {
    case 0:  // no unit asked: the driver answers in its own unit, percent
    case ADL_DL_FANCTRL_SPEED_TYPE_PERCENT:
        if ((r = adapterResult(*s, "fan_percent_result")) != ADL_OK) return r;
        lpFanSpeedValue->iFanSpeed = static_cast<int>(std::lround(s->live("fan_percent", 35.0, t)));
        break;
    case ADL_DL_FANCTRL_SPEED_TYPE_RPM:
        if ((r = adapterResult(*s, "fan_rpm_result")) != ADL_OK) return r;
        lpFanSpeedValue->iFanSpeed = static_cast<int>(std::lround(s->live("fan_rpm", 1800.0, t)));
        break;
    default: return ADL_ERR_INVALID_PARAM;
    }
    lpFanSpeedValue->iFlags = 0;
    return ADL_OK;
}

int ADL_Overdrive5_FanSpeedInfo_Get(int iAdapterIndex, int iThermalControllerIndex, ADLFanSpeedInfo* lpFanSpeedInfo) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpFanSpeedInfo, &s);
    if (r != ADL_OK) return r;
    if (iThermalControllerIndex != 0) return ADL_ERR_INVALID_CONTROLLER_IDX;
    if (lpFanSpeedInfo->iSize != static_cast<int>(sizeof(ADLFanSpeedInfo))) return ADL_ERR_INVALID_PARAM_SIZE;
    if ((r = adapterResult(*s, "fan_info_result")) != ADL_OK) return r;
    const std::vector<std::string> info = s->list("fan_info");
    auto item = [&](size_t i, int def) { return i < info.size() ? std::atoi(info[i].c_str()) : def; };
    lpFanSpeedInfo->iFlags = static_cast<int>(s->integer("fan_flags", 0x5));  // percent and RPM readable
    lpFanSpeedInfo->iMinPercent = item(0, 0);
    lpFanSpeedInfo->iMaxPercent = item(1, 100);
    lpFanSpeedInfo->iMinRPM = item(2, 0);
    lpFanSpeedInfo->iMaxRPM = item(3, 4500);
    return ADL_OK;
}

int ADL_Overdrive5_ODParameters_Get(int iAdapterIndex, ADLODParameters* lpOdParameters) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpOdParameters, &s);
    if (r != ADL_OK) return r;
    if (lpOdParameters->iSize != static_cast<int>(sizeof(ADLODParameters))) return ADL_ERR_INVALID_PARAM_SIZE;
    if ((r = adapterResult(*s, "od_result")) != ADL_OK) return r;
    const int listed = static_cast<int>(levelsOf(*s, true).size());
    lpOdParameters->iNumberOfPerformanceLevels = static_cast<int>(std::lround(s->live("od_levels", listed, sim::now())));
    lpOdParameters->iActivityReportingSupported = s->flag("activity_reporting", true) ? 1 : 0;
    lpOdParameters->iDiscretePerformanceLevels = s->flag("discrete_levels", true) ? 1 : 0;
    lpOdParameters->iReserved = 0;
    lpOdParameters->sEngineClock = amdsim::parseRange(*s, "engine_range", 100.0, {10000, 100000, 500});
    lpOdParameters->sMemoryClock = amdsim::parseRange(*s, "memory_range", 100.0, {15000, 150000, 500});
    lpOdParameters->sVddc = amdsim::parseRange(*s, "vddc_range", 1.0, {900, 1300, 5});
    return ADL_OK;
}

int ADL_Overdrive5_ODPerformanceLevels_Get(int iAdapterIndex, int iDefault, ADLODPerformanceLevels* lpOdPerformanceLevels) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, lpOdPerformanceLevels, &s);
    if (r != ADL_OK) return r;
    const int size = lpOdPerformanceLevels->iSize;
    const int header = performanceLevelsSize(0);
    const int levelSize = static_cast<int>(sizeof(ADLODPerformanceLevel));
    if (size < performanceLevelsSize(1) || (size - header) % levelSize != 0) return ADL_ERR_INVALID_PARAM_SIZE;
    if ((r = adapterResult(*s, "levels_result")) != ADL_OK) return r;
    // Fill exactly the capacity the caller's size word announces.
    const int capacity = (size - header) / levelSize;
    const std::vector<amdsim::Level> levels = levelsOf(*s, iDefault != 0);
    ADLODPerformanceLevel* out = lpOdPerformanceLevels->aLevels;
    for (int i = 0; i < capacity; ++i) {
        if (i < static_cast<int>(levels.size()))
            out[i] = amdsim::toAdlLevel(levels[static_cast<size_t>(i)]);
        else
            std::memset(&out[i], 0, sizeof(out[i]));
    }
    lpOdPerformanceLevels->iReserved = 0;
    return ADL_OK;
}

// ------------------------------------------------ newer Overdrive interfaces
// ADL2 entry points; the context is ignored (a null one means the session of
// ADL_Main_Control_Create). Overdrive N answers only on adapters of version 7,
// the PM log only on version 8; every other adapter gets "not supported".

int ADL2_Overdrive_Caps(ADL_CONTEXT_HANDLE, int iAdapterIndex, int* iSupported, int* iEnabled, int* iVersion) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapterIndex, iVersion, &s);
    if (r != ADL_OK) return r;
    if (!iSupported || !iEnabled) return ADL_ERR_NULL_POINTER;
    if ((r = adapterResult(*s, "overdrive_caps_result")) != ADL_OK) return r;
    *iSupported = s->flag("overdrive_supported", true) ? 1 : 0;
    *iEnabled = s->flag("overdrive_enabled", true) ? 1 : 0;
    *iVersion = overdriveVersionOf(*s);
    return ADL_OK;
}

int ADL2_OverdriveN_Temperature_Get(ADL_CONTEXT_HANDLE, int iAdapterIndex, int iTemperatureType, int* iTemperature) {
    const sim::Section* s = nullptr;
    int r = checkOverdrive(iAdapterIndex, iTemperature, kOverdriveVersionN, "odn_temperature_result", &s);
    if (r != ADL_OK) return r;
    if (iTemperatureType != kOdnTemperatureEdge) return ADL_ERR_INVALID_PARAM;
    *iTemperature = static_cast<int>(std::lround(s->live("odn_temperature", 60.0, sim::now()) * 1000.0));
    return ADL_OK;
}

int ADL2_OverdriveN_PerformanceStatus_Get(ADL_CONTEXT_HANDLE, int iAdapterIndex, ADLODNPerformanceStatus* lpStatus) {
    const sim::Section* s = nullptr;
    const int r = checkOverdrive(iAdapterIndex, lpStatus, kOverdriveVersionN, "odn_status_result", &s);
    if (r != ADL_OK) return r;
    const double t = sim::now();
    std::memset(lpStatus, 0, sizeof(*lpStatus));
    lpStatus->iCoreClock = static_cast<int>(std::lround(s->live("odn_core_clock", 1200.0, t) * 100.0));
    lpStatus->iMemoryClock = static_cast<int>(std::lround(s->live("odn_memory_clock", 2000.0, t) * 100.0));
    lpStatus->iGFXClock = lpStatus->iCoreClock;
    lpStatus->iGPUActivityPercent = static_cast<int>(std::lround(s->live("odn_activity", 30.0, t)));
    lpStatus->iCurrentBusLanes = static_cast<int>(s->integer("odn_bus_lanes", 16));
    lpStatus->iMaximumBusLanes = static_cast<int>(s->integer("odn_bus_lanes", 16));
    return ADL_OK;
}

int ADL2_OverdriveN_FanControl_Get(ADL_CONTEXT_HANDLE, int iAdapterIndex, ADLODNFanControl* lpFan) {
    const sim::Section* s = nullptr;
    const int r = checkOverdrive(iAdapterIndex, lpFan, kOverdriveVersionN, "odn_fan_result", &s);
    if (r != ADL_OK) return r;
    std::memset(lpFan, 0, sizeof(*lpFan));
    const bool percent = s->str("odn_fan_mode", "rpm") == "percent";
    lpFan->iCurrentFanSpeedMode = percent ? ADL_DL_FANCTRL_SPEED_TYPE_PERCENT : ADL_DL_FANCTRL_SPEED_TYPE_RPM;
    lpFan->iCurrentFanSpeed = static_cast<int>(std::lround(s->live("odn_fan_speed", percent ? 40.0 : 1500.0, sim::now())));
    return ADL_OK;
}

int ADL2_Overdrive6_CurrentPower_Get(ADL_CONTEXT_HANDLE, int iAdapterIndex, int iPowerType, int* lpCurrentValue) {
    const sim::Section* s = nullptr;
    const int r = checkOverdrive(iAdapterIndex, lpCurrentValue, kOverdriveVersionN, "odn_power_result", &s);
    if (r != ADL_OK) return r;
    if (iPowerType != kOdnPowerTotal) return ADL_ERR_INVALID_PARAM;
    // Watts with 8 fractional bits.
    *lpCurrentValue = static_cast<int>(std::lround(s->live("odn_power", 120.0, sim::now()) * 256.0));
    return ADL_OK;
}

int ADL2_New_QueryPMLogData_Get(ADL_CONTEXT_HANDLE, int iAdapterIndex, ADLPMLogDataOutput* lpDataOutput) {
    const sim::Section* s = nullptr;
    const int r = checkOverdrive(iAdapterIndex, lpDataOutput, kOverdriveVersion8, "pmlog_result", &s);
    if (r != ADL_OK) return r;
    std::memset(lpDataOutput->sensors, 0, sizeof(lpDataOutput->sensors));
    lpDataOutput->size = sizeof(ADLPMLogDataOutput);
    const double t = sim::now();
    const std::vector<std::string> unsupported = s->list("pmlog_unsupported");
    for (const PmLogKey& k : kPmLogKeys) {
        if (!s->has(k.key)) continue;
        if (std::find(unsupported.begin(), unsupported.end(), std::string(k.key)) != unsupported.end()) continue;
        ADLSingleSensorData& d = lpDataOutput->sensors[k.index];
        d.supported = 1;
        d.value = static_cast<int>(std::lround(s->live(k.key, 0.0, t)));
    }
    return ADL_OK;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const sim::Section* g = globalSection();
    if (!g) return FALSE;  // no AMD driver on this machine
    const std::string self = amdsim::moduleBaseName(instance);
    std::vector<std::string> libraries = g->list("libraries");
    if (!g->has("libraries")) libraries = {"atiadlxx", "atiadlxy"};
    if (std::find(libraries.begin(), libraries.end(), self) == libraries.end()) return FALSE;
    amdsim::hideExports(instance, g->list("missing"));
    return TRUE;
}

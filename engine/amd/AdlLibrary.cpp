#include "amd/AdlLibrary.h"

#include <windows.h>

namespace Pelicornm {

namespace {

const char* const kAdlProcNames[kAdlProcCount] = {
    "ADL_Main_Control_Create",
    "ADL_Main_Control_Refresh",
    "ADL_Main_Control_Destroy",
    "ADL_Adapter_NumberOfAdapters_Get",
    "ADL_Adapter_AdapterInfo_Get",
    "ADL_Adapter_MemoryInfo_Get",
    "ADL_Overdrive5_Temperature_Get",
    "ADL_Overdrive5_FanSpeed_Get",
    "ADL_Overdrive5_FanSpeedInfo_Get",
    "ADL_Overdrive5_ODParameters_Get",
    "ADL_Overdrive5_ODPerformanceLevels_Get",
    "ADL2_Overdrive_Caps",
    "ADL2_OverdriveN_Temperature_Get",
    "ADL2_OverdriveN_PerformanceStatus_Get",
    "ADL2_OverdriveN_FanControl_Get",
    "ADL2_Overdrive6_CurrentPower_Get",
    "ADL2_New_QueryPMLogData_Get",
};

const char* const kAtidlProcNames[kAtidlProcCount] = {
    "ATIDL_GetTemperature",
    "ATIDL_GetAdapterID",
    "ATIDL_GetMVPUStatus",
    "ATIDL_GetCurrentPMActivity",
    "ATIDL_GetODParameters",
    "ATIDL_GetODPerformanceLevels",
};

void* resolve(void* library, LazyProcTable& table, int index, const char* name) {
    if (!library || index < 0 || index >= LazyProcTable::kMaxProcs) return nullptr;
    if (!table.tried[index]) {
        table.tried[index] = true;
        FARPROC proc = GetProcAddress(static_cast<HMODULE>(library), name);
        table.procs[index] = reinterpret_cast<void*>(proc);
    }
    return table.procs[index];
}

}  // namespace

const char* adlProcName(AdlProc proc) {
    return proc >= 0 && proc < kAdlProcCount ? kAdlProcNames[proc] : "";
}

const char* atidlProcName(AtidlProc proc) {
    return proc >= 0 && proc < kAtidlProcCount ? kAtidlProcNames[proc] : "";
}

bool loadAdlLibrary(AdlBlock& block) {
    if (block.library) return true;
    HMODULE module = LoadLibraryA("atiadlxx.dll");
    if (!module) module = LoadLibraryA("atiadlxy.dll");
    block.adlProcs = LazyProcTable();
    block.library = module;
    return module != nullptr;
}

void unloadAdlLibrary(AdlBlock& block) {
    if (block.library) FreeLibrary(static_cast<HMODULE>(block.library));
    block.library = nullptr;
    block.adlProcs = LazyProcTable();
}

void* adlProc(AdlBlock& block, AdlProc proc) {
    if (proc < 0 || proc >= kAdlProcCount) return nullptr;
    return resolve(block.library, block.adlProcs, proc, kAdlProcNames[proc]);
}

bool loadAtidlLibrary(AdlBlock& block) {
    if (block.atidlLibrary) return true;
    HMODULE module = LoadLibraryA("atipdlxx.dll");
    block.atidlProcs = LazyProcTable();
    block.atidlLibrary = module;
    return module != nullptr;
}

void unloadAtidlLibrary(AdlBlock& block) {
    if (block.atidlLibrary) FreeLibrary(static_cast<HMODULE>(block.atidlLibrary));
    block.atidlLibrary = nullptr;
    block.atidlProcs = LazyProcTable();
}

void* atidlProc(AdlBlock& block, AtidlProc proc) {
    if (proc < 0 || proc >= kAtidlProcCount) return nullptr;
    return resolve(block.atidlLibrary, block.atidlProcs, proc, kAtidlProcNames[proc]);
}

}  // namespace Pelicornm

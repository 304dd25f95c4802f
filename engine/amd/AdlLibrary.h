// Thin loader of the AMD driver libraries: ADL (atiadlxx.dll, else
// atiadlxy.dll) and atipdlxx.dll. Entry points are looked up by name with
// GetProcAddress, each once, on first use; a missing one stays null.
#pragma once

#include "amd/AdlBlock.h"

namespace Pelicornm {

enum AdlProc : int {
    kAdlMainControlCreate,
    kAdlMainControlRefresh,
    kAdlMainControlDestroy,
    kAdlAdapterNumberOfAdaptersGet,
    kAdlAdapterAdapterInfoGet,
    kAdlAdapterMemoryInfoGet,
    kAdlOverdrive5TemperatureGet,
    kAdlOverdrive5FanSpeedGet,
    kAdlOverdrive5FanSpeedInfoGet,
    kAdlOverdrive5OdParametersGet,
    kAdlOverdrive5OdPerformanceLevelsGet,
    kAdl2OverdriveCaps,
    kAdl2OverdriveNTemperatureGet,
    kAdl2OverdriveNPerformanceStatusGet,
    kAdl2OverdriveNFanControlGet,
    kAdl2Overdrive6CurrentPowerGet,
    kAdl2NewQueryPmLogDataGet,
    kAdlProcCount
};

enum AtidlProc : int {
    kAtidlGetTemperature,
    kAtidlGetAdapterId,
    kAtidlGetMvpuStatus,
    kAtidlGetCurrentPmActivity,
    kAtidlGetOdParameters,
    kAtidlGetOdPerformanceLevels,
    kAtidlProcCount
};

static_assert(kAdlProcCount <= LazyProcTable::kMaxProcs, "ADL entry points fit the table");
static_assert(kAtidlProcCount <= LazyProcTable::kMaxProcs, "ATIDL entry points fit the table");

// Exported names of the entry points.
const char* adlProcName(AdlProc proc);
const char* atidlProcName(AtidlProc proc);

// Loads atiadlxx.dll, else atiadlxy.dll, into block.library (forgetting every
// entry point resolved before). False when neither loads.
bool loadAdlLibrary(AdlBlock& block);
// Frees the library and forgets its entry points (no ADL call is made).
void unloadAdlLibrary(AdlBlock& block);
// The entry point, resolved on first use; null when ADL is not loaded or the
// library lacks it.
void* adlProc(AdlBlock& block, AdlProc proc);

// Loads atipdlxx.dll into block.atidlLibrary; false when it is absent.
bool loadAtidlLibrary(AdlBlock& block);
void unloadAtidlLibrary(AdlBlock& block);
void* atidlProc(AdlBlock& block, AtidlProc proc);

// Typed access: adlFn<adl::ADL_OVERDRIVE5_TEMPERATURE_GET>(block, kAdlOverdrive5TemperatureGet).
template <typename Fn>
Fn adlFn(AdlBlock& block, AdlProc proc) {
    return reinterpret_cast<Fn>(adlProc(block, proc));
}
template <typename Fn>
Fn atidlFn(AdlBlock& block, AtidlProc proc) {
    return reinterpret_cast<Fn>(atidlProc(block, proc));
}

}  // namespace Pelicornm

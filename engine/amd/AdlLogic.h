// Decisions of the AMD back-end on ADL's records, free of any library call:
// which adapters become GPUs, how ADL's answers land in the engine's records,
// and the bounds that keep ADL's counts inside the engine's arrays.
#pragma once

#include <vector>

#include "amd/AdlApi.h"
#include "amd/AdlBlock.h"
#include "core/GpuRecord.h"

namespace Pelicornm {

// Upper bounds on what the engine allocates for ADL's counts. A count above
// the bound is treated as the bound, a negative one as 0.
constexpr int kMaxAdlAdapters = 256;
constexpr int kMaxOdPerformanceLevels = 64;

int clampAdlAdapterCount(int reported);
int clampOdLevelCount(int reported);

// Terminates every text field of the record inside its bounds, so a driver
// that fills a field completely cannot make a later read run past it.
void terminateAdapterStrings(adl::AdapterInfo& info);

struct AdlPciIds {
    int vendorId = -1;
    int deviceId = -1;
    int subVendorId = -1;
    int subDeviceId = -1;
    int revisionId = -1;  // "REV_rr", -1 without one
};

// PCI IDs from an ADL UDID ("PCI_VEN_1002&DEV_6898&SUBSYS_0B001002&REV_00_...")
// by the fixed positions 8 (vendor), 17 (device), 29 (subsystem device) and
// 33 (subsystem vendor), and the revision after "&REV_"; at most `size`
// characters are looked at.
AdlPciIds parseAdlUdid(const char* udid, size_t size);

// The adapter exists and is present (gets an AdlAdapterRecord).
bool adlAdapterEnabled(const adl::AdapterInfo& info);

// Indices into `infos` of the adapters that become GPU records: AMD vendor in
// the UDID, the adapter exists, and its bus number is not taken by an earlier
// one.
std::vector<int> selectAmdGpuAdapters(const adl::AdapterInfo* infos, int count);

// Storage for ADL_Overdrive5_ODPerformanceLevels_Get sized for `levels`
// levels, with the byte size in its first word.
class AdlLevelsBuffer {
public:
    explicit AdlLevelsBuffer(int levels);
    adl::ADLODPerformanceLevels* get() { return reinterpret_cast<adl::ADLODPerformanceLevels*>(words_.data()); }
    int levelCount() const { return levels_; }
    const adl::ADLODPerformanceLevel& level(int i) const {
        return reinterpret_cast<const adl::ADLODPerformanceLevels*>(words_.data())->aLevels[i];
    }
    int byteSize() const { return adl::performanceLevelsSize(levels_); }

private:
    int levels_;
    std::vector<int> words_;
};

// PerfState of one ADL level: clocks from 10 kHz units to MHz, vddc from
// millivolts to volts; stateId and shader clock stay 0.
PerfState perfStateFromAdlLevel(const adl::ADLODPerformanceLevel& level);

// Index of the level with the highest engine clock (the first of equal
// maxima) among the first `count`; -1 when count is 0 or less.
int highestEngineClockLevel(const adl::ADLODPerformanceLevel* levels, int count);

// How an answer of ADL lands in an AdlAdapterRecord: ADL_OK takes the values,
// ADL_ERR_NOT_SUPPORTED zeroes the fields, any other failure leaves them.
void applyMemoryInfo(AdlAdapterRecord& record, int result, const adl::ADLMemoryInfo& info);
void applyTemperature(AdlAdapterRecord& record, int result, const adl::ADLTemperature& temperature);
// OD parameters (on ADL_OK): level count (bounded) and ranges; the levels are
// reallocated to the count, zero-filled.
void applyOdParameters(AdlAdapterRecord& record, int result, const adl::ADLODParameters& parameters);

}  // namespace Pelicornm

#include "amd/AdlLogic.h"

#include <algorithm>
#include <cstring>

#include "adapter/AdapterDiscovery.h"
#include "core/TextField.h"
#include "gpudb/GpuDb.h"

namespace Pelicornm {

int clampAdlAdapterCount(int reported) { return std::min(std::max(reported, 0), kMaxAdlAdapters); }

int clampOdLevelCount(int reported) { return std::min(std::max(reported, 0), kMaxOdPerformanceLevels); }

void terminateAdapterStrings(adl::AdapterInfo& info) {
    info.strUDID[adl::kMaxPath - 1] = '\0';
    info.strAdapterName[adl::kMaxPath - 1] = '\0';
    info.strDisplayName[adl::kMaxPath - 1] = '\0';
    info.strDriverPath[adl::kMaxPath - 1] = '\0';
    info.strDriverPathExt[adl::kMaxPath - 1] = '\0';
    info.strPNPString[adl::kMaxPath - 1] = '\0';
}

AdlPciIds parseAdlUdid(const char* udid, size_t size) {
    char text[adl::kMaxPath] = {};
    if (udid) copyTextN(text, sizeof(text), udid, size);
    AdlPciIds ids;
    parsePciIds(text, &ids.vendorId, &ids.deviceId, &ids.subVendorId, &ids.subDeviceId);
    ids.revisionId = parsePciRevision(text, sizeof(text));
    return ids;
}

bool adlAdapterEnabled(const adl::AdapterInfo& info) { return info.iExist != 0 && info.iPresent != 0; }

std::vector<int> selectAmdGpuAdapters(const adl::AdapterInfo* infos, int count) {
    std::vector<int> selected;
    std::vector<int> busesTaken;
    for (int i = 0; infos && i < count; ++i) {
        const adl::AdapterInfo& a = infos[i];
        const AdlPciIds ids = parseAdlUdid(a.strUDID, sizeof(a.strUDID));
        if (ids.vendorId != kPciVendorAmd || a.iExist == 0) continue;
        if (std::find(busesTaken.begin(), busesTaken.end(), a.iBusNumber) != busesTaken.end()) continue;
        busesTaken.push_back(a.iBusNumber);
        selected.push_back(i);
    }
    return selected;
}

AdlLevelsBuffer::AdlLevelsBuffer(int levels) : levels_(clampOdLevelCount(levels)) {
    // Never smaller than the declared record, whatever the level count.
    const size_t bytes = std::max(static_cast<size_t>(adl::performanceLevelsSize(levels_)),
                                  sizeof(adl::ADLODPerformanceLevels));
    words_.assign((bytes + sizeof(int) - 1) / sizeof(int), 0);
    get()->iSize = adl::performanceLevelsSize(levels_);
}

PerfState perfStateFromAdlLevel(const adl::ADLODPerformanceLevel& level) {
    PerfState s;
    s.gpuClockMHz = static_cast<float>(level.iEngineClock) / 100.0f;
    s.memoryClockMHz = static_cast<float>(level.iMemoryClock) / 100.0f;
    s.voltage = static_cast<float>(level.iVddc) / 1000.0f;
    return s;
}

int highestEngineClockLevel(const adl::ADLODPerformanceLevel* levels, int count) {
    int best = -1;
    for (int i = 0; levels && i < count; ++i)
        if (best < 0 || levels[i].iEngineClock > levels[best].iEngineClock) best = i;
    return best;
}

void applyMemoryInfo(AdlAdapterRecord& record, int result, const adl::ADLMemoryInfo& info) {
    if (result == adl::ADL_OK) {
        const unsigned long long size = static_cast<unsigned long long>(info.iMemorySize);
        const unsigned long long bandwidth = static_cast<unsigned long long>(info.iMemoryBandwidth);
        record.memorySize = static_cast<int>(static_cast<unsigned>(size & 0xFFFFFFFFu));
        record.memoryBandwidth[0] = static_cast<int>(static_cast<unsigned>(bandwidth & 0xFFFFFFFFu));
        record.memoryBandwidth[1] = static_cast<int>(static_cast<unsigned>(bandwidth >> 32));
        copyTextN(record.memoryType, sizeof(record.memoryType), info.strMemoryType, sizeof(info.strMemoryType));
    } else if (result == adl::ADL_ERR_NOT_SUPPORTED) {
        record.memorySize = 0;
        record.memoryBandwidth[0] = record.memoryBandwidth[1] = 0;
        record.memoryType[0] = '\0';
    }
}

void applyTemperature(AdlAdapterRecord& record, int result, const adl::ADLTemperature& temperature) {
    if (result == adl::ADL_OK)
        record.temperature = temperature.iTemperature;
    else if (result == adl::ADL_ERR_NOT_SUPPORTED)
        record.temperature = 0;
}

void applyOdParameters(AdlAdapterRecord& record, int result, const adl::ADLODParameters& p) {
    if (result != adl::ADL_OK) return;
    record.levelCount = clampOdLevelCount(p.iNumberOfPerformanceLevels);
    record.levels.assign(static_cast<size_t>(record.levelCount), AdlPerfLevel());
    record.engineClockRange = {p.sEngineClock.iMin, p.sEngineClock.iMax, p.sEngineClock.iStep};
    record.memoryClockRange = {p.sMemoryClock.iMin, p.sMemoryClock.iMax, p.sMemoryClock.iStep};
    record.vddcRange = {p.sVddc.iMin, p.sVddc.iMax, p.sVddc.iStep};
}

}  // namespace Pelicornm

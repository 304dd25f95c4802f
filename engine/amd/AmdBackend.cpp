// AMD sensor back-end: GPU discovery and sensors through ADL, the title
// temperature fallback through atipdlxx.dll, and the multi-GPU escape.
#include "amd/AmdBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "adapter/AdapterDiscovery.h"
#include "amd/AdlApi.h"
#include "amd/AdlLibrary.h"
#include "amd/AdlLogic.h"
#include "amd/AmdEscape.h"
#include "core/EngineCore.h"
#include "core/EngineLog.h"
#include "core/TextField.h"
#include "gpudb/GpuDbLookup.h"
#include "platform/Platform.h"

namespace Pelicornm {

using namespace adl;

namespace {

// ADL hands its own allocations back through this; the engine frees them with free().
void* ADL_STDCALL adlAllocate(int size) { return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr; }

// Destroys the ADL session (when one was created), frees the arrays and
// unloads the library.
void closeAdl(AdlBlock& b) {
    b.adapterInfo.clear();
    b.adapters.clear();
    b.adapterCount = 0;
    b.enabledAdapterCount = 0;
    if (b.library && b.adlCreated) {
        if (auto destroy = adlFn<ADL_MAIN_CONTROL_DESTROY>(b, kAdlMainControlDestroy)) destroy();
    }
    b.adlCreated = false;
    unloadAdlLibrary(b);
}

// Temperature of an ADL adapter; the result code of ADL, ADL_ERR when the
// function is missing.
int adlTemperature(AdlBlock& b, int adapterIndex, ADLTemperature* out) {
    auto get = adlFn<ADL_OVERDRIVE5_TEMPERATURE_GET>(b, kAdlOverdrive5TemperatureGet);
    std::memset(out, 0, sizeof(*out));
    out->iSize = sizeof(*out);
    return get ? get(adapterIndex, 0, out) : ADL_ERR;
}

int adlMemoryInfo(AdlBlock& b, int adapterIndex, ADLMemoryInfo* out, bool* missing) {
    auto get = adlFn<ADL_ADAPTER_MEMORYINFO_GET>(b, kAdlAdapterMemoryInfoGet);
    std::memset(out, 0, sizeof(*out));
    if (missing) *missing = !get;
    if (!get) return ADL_ERR;
    const int r = get(adapterIndex, out);
    out->strMemoryType[sizeof(out->strMemoryType) - 1] = '\0';
    return r;
}

int adlOdParameters(AdlBlock& b, int adapterIndex, ADLODParameters* out) {
    auto get = adlFn<ADL_OVERDRIVE5_ODPARAMETERS_GET>(b, kAdlOverdrive5OdParametersGet);
    std::memset(out, 0, sizeof(*out));
    out->iSize = sizeof(*out);
    return get ? get(adapterIndex, out) : ADL_ERR;
}

int adlPerformanceLevels(AdlBlock& b, int adapterIndex, bool current, AdlLevelsBuffer& buffer) {
    auto get = adlFn<ADL_OVERDRIVE5_ODPERFORMANCELEVELS_GET>(b, kAdlOverdrive5OdPerformanceLevelsGet);
    return get ? get(adapterIndex, current ? 0 : 1, buffer.get()) : ADL_ERR;
}

void copyLevels(const AdlLevelsBuffer& buffer, std::vector<AdlPerfLevel>& levels) {
    const size_t n = std::min(levels.size(), static_cast<size_t>(buffer.levelCount()));
    for (size_t i = 0; i < n; ++i) {
        const ADLODPerformanceLevel& l = buffer.level(static_cast<int>(i));
        levels[i].engineClock = l.iEngineClock;
        levels[i].memoryClock = l.iMemoryClock;
        levels[i].vddc = l.iVddc;
    }
}

void logAdapter(const AdapterInfo& a, int j) {
    EngineLog& log = adlLog();
    log.write("Adapter %d:", j);
    log.write("- strAdapterName %s", a.strAdapterName);
    log.write("- iVendorID %.4X", static_cast<unsigned>(a.iVendorID));
    log.write("- iAdapterIndex %d", a.iAdapterIndex);
    log.write("- strDisplayName %s", a.strDisplayName);
    log.write("- iExist %d", a.iExist);
    log.write("- iPresent %d", a.iPresent);
    log.write("- strPNPString %s", a.strPNPString);
    log.write("- strUDID %s", a.strUDID);
    log.write("- iBusNumber %d", a.iBusNumber);
    log.write("- iDeviceNumber %d", a.iDeviceNumber);
}

// One GpuRecord for an adapter chosen by selectAmdGpuAdapters, with its
// registry information and first sensor readings.
void createGpuRecord(EngineCore& core, GpuList& gpus, const AdapterInfo& a) {
    AdlBlock& b = core.adl;
    EngineLog& log = adlLog();
    const AdlPciIds ids = parseAdlUdid(a.strUDID, sizeof(a.strUDID));

    std::unique_ptr<GpuRecord> record(new GpuRecord());
    GpuRecord& gpu = *record;
    gpu.backend = kBackendAdl;
    gpu.adlAdapterIndex = a.iAdapterIndex;
    gpu.busId = a.iBusNumber;
    gpu.vendorId = ids.vendorId;
    gpu.deviceId = ids.deviceId;
    gpu.subVendorId = ids.subVendorId;
    gpu.subDeviceId = ids.subDeviceId;
    gpu.revisionId = ids.revisionId;
    if (!nameGpuRecordFromDb(gpu))
        copyTextN(gpu.name, sizeof(gpu.name), a.strAdapterName, sizeof(a.strAdapterName));
    gpus.push_back(std::move(record));
    ++b.amdGpuCount;
    const int number = static_cast<int>(gpus.size());

    readGpuRegistry(gpu);

    if (readAmdTemperature(core, gpu))
        log.write("ATI/AMD - GPU %d - Bus ID:%d - Adapter index:%d - name=%s - GPU temp: %.2f\xB0"
                  "C",
                  number, gpu.busId, gpu.adlAdapterIndex, gpu.name,
                  static_cast<double>(gpu.temperatures[kTempGpu].current));
    else
        log.write("ATI/AMD - GPU %d - Bus ID:%d - Adapter index:%d - name=%s - GPU temp: ERROR!!!!", number,
                  gpu.busId, gpu.adlAdapterIndex, gpu.name);

    readAmdFan(core, gpu);
    log.write("ATI/AMD - GPU %d - Bus ID:%d - Adapter index:%d - name=%s - Fan speed:%f", number, gpu.busId,
              gpu.adlAdapterIndex, gpu.name, static_cast<double>(gpu.fanPercent));

    readAmdPerfLevels(core, gpu, true);
    log.write("ATI/AMD - GPU %d - Bus ID:%d - Adapter index:%d - name=%s - Perf levels:%d", number, gpu.busId,
              gpu.adlAdapterIndex, gpu.name, gpu.perfStateCount);

    ADLMemoryInfo memory;
    bool missing = false;
    const int r = adlMemoryInfo(b, gpu.adlAdapterIndex, &memory, &missing);
    if (missing) {
        log.write("ATI/AMD - ADL_Adapter_MemoryInfo_Get() loading failed.");
    } else if (r == ADL_OK) {
        gpu.adlMemorySize = static_cast<int>(static_cast<unsigned long long>(memory.iMemorySize) & 0xFFFFFFFFu);
        gpu.adlMemoryBandwidth =
            static_cast<int>(static_cast<unsigned long long>(memory.iMemoryBandwidth) & 0xFFFFFFFFu);
        copyTextN(gpu.memoryTypeName, sizeof(gpu.memoryTypeName), memory.strMemoryType,
                  sizeof(memory.strMemoryType));
        log.write("ATI/AMD - memory info: size:%lu, bandwidth:%lu, memoryInfo.strMemoryType:%s",
                  static_cast<unsigned long>(memory.iMemorySize), static_cast<unsigned long>(memory.iMemoryBandwidth),
                  memory.strMemoryType);
    } else {
        log.write("ATI/AMD - ADL_Adapter_MemoryInfo_Get() error: %d.", r);
    }
}

// The AdlAdapterRecord of an adapter that exists and is present.
void fillAdapterRecord(AdlBlock& b, const AdapterInfo& a, AdlAdapterRecord& rec) {
    EngineLog& log = adlLog();
    rec.adapterIndex = a.iAdapterIndex;
    copyTextN(rec.name, sizeof(rec.name), a.strAdapterName, sizeof(a.strAdapterName));
    log.write("Adapter %d", rec.adapterIndex);

    ADLMemoryInfo memory;
    applyMemoryInfo(rec, adlMemoryInfo(b, rec.adapterIndex, &memory, nullptr), memory);
    log.write("- memory: size=%d - type=%s", rec.memorySize, rec.memoryType);

    ADLTemperature temperature;
    applyTemperature(rec, adlTemperature(b, rec.adapterIndex, &temperature), temperature);
    log.write("- temperature[%d]: %f\xB0"
              "C",
              rec.adapterIndex, rec.temperature / 1000.0);

    ADLODParameters parameters;
    applyOdParameters(rec, adlOdParameters(b, rec.adapterIndex, &parameters), parameters);
    log.write("- numberOfPerformanceLevels %d", rec.levelCount);

    if (rec.levelCount > 0) {
        AdlLevelsBuffer buffer(rec.levelCount);
        if (adlPerformanceLevels(b, rec.adapterIndex, true, buffer) == ADL_OK) copyLevels(buffer, rec.levels);
    }

    if (auto get = adlFn<ADL_OVERDRIVE5_FANSPEEDINFO_GET>(b, kAdlOverdrive5FanSpeedInfoGet)) {
        ADLFanSpeedInfo info;
        std::memset(&info, 0, sizeof(info));
        info.iSize = sizeof(info);
        if (get(rec.adapterIndex, 0, &info) == ADL_OK) {
            rec.fanInfo[0] = info.iMinPercent;
            rec.fanInfo[1] = info.iMaxPercent;
            rec.fanInfo[2] = info.iMinRPM;
            rec.fanInfo[3] = info.iMaxRPM;
        }
    }

    if (auto get = adlFn<ADL_OVERDRIVE5_FANSPEED_GET>(b, kAdlOverdrive5FanSpeedGet)) {
        ADLFanSpeedValue value;
        std::memset(&value, 0, sizeof(value));
        value.iSize = sizeof(value);  // speed type left 0: the driver's own unit
        if (get(rec.adapterIndex, 0, &value) == ADL_OK) rec.fanSpeed = value.iFanSpeed;
    }
}

// Display indices 0, 1, 2, ... one per display device of the machine.
int displayDeviceCount() {
    DisplayDevices* displays = platform().displays;
    if (!displays) return 0;
    DisplayDeviceInfo info;
    unsigned n = 0;
    while (n < 64 && displays->enumDevice(n, &info)) ++n;
    return static_cast<int>(n);
}

// Loads atipdlxx.dll once and decides whether it can be used.
bool prepareAtidl(AdlBlock& b) {
    if (b.atidlTried) return b.atidlUsable;
    b.atidlTried = true;
    b.atidlUsable = false;
    if (!loadAtidlLibrary(b)) return false;
    for (int p = 0; p < kAtidlProcCount; ++p) atidlProc(b, static_cast<AtidlProc>(p));
    auto getAdapterId = atidlFn<atidl::ATIDL_GETADAPTERID>(b, kAtidlGetAdapterId);
    if (!getAdapterId || !atidlProc(b, kAtidlGetTemperature)) return false;
    const int displays = displayDeviceCount();
    for (int i = 0; i < displays && !b.atidlUsable; ++i) {
        int adapterId = 0;
        if (getAdapterId(i, &adapterId) == atidl::ATIDL_OK) b.atidlUsable = true;
    }
    return b.atidlUsable;
}

float readAtidlTemperature(AdlBlock& b, int index) {
    if (!prepareAtidl(b)) return 0.0f;
    auto get = atidlFn<atidl::ATIDL_GETTEMPERATURE>(b, kAtidlGetTemperature);
    atidl::AtidlTemperature t;
    t.iSize = sizeof(t);
    t.iTemperature = 0;
    if (!get || get(index, 0, &t, 0) != atidl::ATIDL_OK) return 0.0f;
    return static_cast<float>(t.iTemperature) / 1000.0f;
}

}  // namespace

int queryAmdMultiGpuAdapters(EngineCore&) {
    SystemQueries* system = platform().system;
    const OsVersion os = system ? system->osVersion() : OsVersion();
    const bool vistaOrLater = !os.valid || (os.platformId == kPlatformNt && os.major >= 6);
    return queryAmdMultiGpuCount(amdEscapePort(), vistaOrLater);
}

bool discoverAmdGpus(EngineCore& core, GpuList& gpus) {
    AdlBlock& b = core.adl;
    EngineLog& log = adlLog();
    log.write("AMD_Display_Library_Init");
    if (b.library) return true;
    if (!loadAdlLibrary(b)) return false;

    auto create = adlFn<ADL_MAIN_CONTROL_CREATE>(b, kAdlMainControlCreate);
    if (!create || create(adlAllocate, 1) != ADL_OK) {
        closeAdl(b);
        return false;
    }
    b.adlCreated = true;
    if (auto refresh = adlFn<ADL_MAIN_CONTROL_REFRESH>(b, kAdlMainControlRefresh)) refresh();

    int reported = 0;
    if (auto number = adlFn<ADL_ADAPTER_NUMBEROFADAPTERS_GET>(b, kAdlAdapterNumberOfAdaptersGet)) {
        if (number(&reported) != ADL_OK) reported = 0;
    }
    log.write("ATI/AMD - Found: %d adapters", reported);
    const int count = clampAdlAdapterCount(reported);
    auto infoGet = adlFn<ADL_ADAPTER_ADAPTERINFO_GET>(b, kAdlAdapterAdapterInfoGet);
    if (count == 0 || !infoGet) {
        closeAdl(b);
        return false;
    }

    AdapterInfo blank;
    std::memset(&blank, 0, sizeof(blank));
    blank.iSize = sizeof(AdapterInfo);
    b.adapterInfo.assign(static_cast<size_t>(count), blank);
    if (infoGet(b.adapterInfo.data(), count * static_cast<int>(sizeof(AdapterInfo))) != ADL_OK)
        b.adapterInfo.assign(static_cast<size_t>(count), blank);  // nothing ADL said counts
    for (AdapterInfo& a : b.adapterInfo) terminateAdapterStrings(a);
    b.adapterCount = count;
    b.amdGpuCount = 0;

    for (int index : selectAmdGpuAdapters(b.adapterInfo.data(), count))
        createGpuRecord(core, gpus, b.adapterInfo[static_cast<size_t>(index)]);
    log.write("ATI/AMD - Found %d ATI card(s)", b.amdGpuCount);

    if (b.amdGpuCount == 0) {
        for (int j = 0; j < count; ++j) logAdapter(b.adapterInfo[static_cast<size_t>(j)], j);
        closeAdl(b);
        return false;
    }

    b.enabledAdapterCount = 0;
    for (int j = 0; j < count; ++j) {
        const AdapterInfo& a = b.adapterInfo[static_cast<size_t>(j)];
        logAdapter(a, j);
        if (adlAdapterEnabled(a)) ++b.enabledAdapterCount;
        ADLTemperature t;
        adlTemperature(b, a.iAdapterIndex, &t);
        log.write("- temperature: %f", t.iTemperature / 1000.0);
    }
    log.write("mAtiAdlAdaptersEnabled %d", b.enabledAdapterCount);

    b.adapters.assign(static_cast<size_t>(b.enabledAdapterCount), AdlAdapterRecord());
    size_t next = 0;
    for (const AdapterInfo& a : b.adapterInfo) {
        if (!adlAdapterEnabled(a) || next >= b.adapters.size()) continue;
        fillAdapterRecord(b, a, b.adapters[next++]);
    }
    return true;
}

void shutdownAdl(EngineCore& core) {
    AdlBlock& b = core.adl;
    closeAdl(b);
    unloadAtidlLibrary(b);
    b.atidlTried = false;
    b.atidlUsable = false;
    b.amdGpuCount = 0;
}

bool readAmdTemperature(EngineCore& core, GpuRecord& gpu) {
    ADLTemperature t;
    if (adlTemperature(core.adl, gpu.adlAdapterIndex, &t) != ADL_OK) return false;
    gpu.temperatures[kTempGpu].current = static_cast<float>(t.iTemperature) / 1000.0f;
    return true;
}

bool readAmdFan(EngineCore& core, GpuRecord& gpu) {
    gpu.answeredReadings &= ~kReadingFanRpm;
    auto get = adlFn<ADL_OVERDRIVE5_FANSPEED_GET>(core.adl, kAdlOverdrive5FanSpeedGet);
    if (!get) return false;
    ADLFanSpeedValue value;
    std::memset(&value, 0, sizeof(value));
    value.iSize = sizeof(value);
    value.iSpeedType = ADL_DL_FANCTRL_SPEED_TYPE_PERCENT;
    if (get(gpu.adlAdapterIndex, 0, &value) != ADL_OK) return false;
    gpu.fanPercent = static_cast<float>(value.iFanSpeed);

    std::memset(&value, 0, sizeof(value));
    value.iSize = sizeof(value);
    value.iSpeedType = ADL_DL_FANCTRL_SPEED_TYPE_RPM;
    if (get(gpu.adlAdapterIndex, 0, &value) != ADL_OK) return false;
    gpu.fanRpm = static_cast<float>(value.iFanSpeed);
    gpu.answeredReadings |= kReadingFanRpm;
    return true;
}

bool readAmdPerfLevels(EngineCore& core, GpuRecord& gpu, bool current) {
    AdlBlock& b = core.adl;
    if (!adlProc(b, kAdlOverdrive5OdParametersGet) || !adlProc(b, kAdlOverdrive5OdPerformanceLevelsGet))
        return false;
    if (gpu.perfStates.empty()) {
        ADLODParameters parameters;
        if (adlOdParameters(b, gpu.adlAdapterIndex, &parameters) != ADL_OK) return false;
        const int n = clampOdLevelCount(parameters.iNumberOfPerformanceLevels);
        gpu.perfStates.assign(static_cast<size_t>(n), PerfState());
        gpu.perfStateCount = n;
    }
    // The count never runs past the states allocated for it.
    const int n = std::min(gpu.perfStateCount, static_cast<int>(gpu.perfStates.size()));
    gpu.perfStateCount = n;
    if (n <= 0) return false;

    AdlLevelsBuffer buffer(n);
    if (adlPerformanceLevels(b, gpu.adlAdapterIndex, current, buffer) != ADL_OK) return false;
    adlLog().write("AMD_Display_Library_ReadPerfLevels( %s ) - %s", current ? "CURRENT" : "DEFAULT", gpu.name);
    for (int i = 0; i < buffer.levelCount(); ++i) {
        PerfState& s = gpu.perfStates[static_cast<size_t>(i)];
        const PerfState level = perfStateFromAdlLevel(buffer.level(i));
        s.gpuClockMHz = level.gpuClockMHz;
        s.memoryClockMHz = level.memoryClockMHz;
        s.voltage = level.voltage;
        adlLog().write("--> gpu clock=%.1fMHz - mem clock=%.1fMHz - vddc=%.3fV", static_cast<double>(s.gpuClockMHz),
                       static_cast<double>(s.memoryClockMHz), static_cast<double>(s.voltage));
    }
    return true;
}

bool readAmdCurrentClocks(EngineCore& core, GpuRecord& gpu, float* gpuMHz, float* memMHz, float* shaderMHz,
                          float* voltage) {
    AdlBlock& b = core.adl;
    if (!adlProc(b, kAdlOverdrive5OdPerformanceLevelsGet)) return false;
    ADLODParameters parameters;
    if (adlOdParameters(b, gpu.adlAdapterIndex, &parameters) != ADL_OK) return false;
    AdlLevelsBuffer buffer(parameters.iNumberOfPerformanceLevels);
    if (adlPerformanceLevels(b, gpu.adlAdapterIndex, true, buffer) != ADL_OK) return false;
    // Only levels the buffer holds are looked at, whatever perfStateCount says.
    const int n = std::min(gpu.perfStateCount, buffer.levelCount());
    const int best = highestEngineClockLevel(buffer.get()->aLevels, n);
    if (best < 0) return false;
    const PerfState level = perfStateFromAdlLevel(buffer.level(best));
    if (gpuMHz) *gpuMHz = level.gpuClockMHz;
    if (memMHz) *memMHz = level.memoryClockMHz;
    if (shaderMHz) *shaderMHz = 0.0f;
    if (voltage) *voltage = level.voltage;
    return true;
}

bool readAdlAdapterPerfLevels(EngineCore& core, int adapterRecord) {
    AdlBlock& b = core.adl;
    if (!b.library || adapterRecord < 0 || adapterRecord >= b.enabledAdapterCount ||
        adapterRecord >= static_cast<int>(b.adapters.size()))
        return false;
    AdlAdapterRecord& rec = b.adapters[static_cast<size_t>(adapterRecord)];
    const int n = static_cast<int>(rec.levels.size());
    if (n <= 0) return false;
    AdlLevelsBuffer buffer(n);
    if (adlPerformanceLevels(b, rec.adapterIndex, true, buffer) != ADL_OK) return false;
    copyLevels(buffer, rec.levels);
    return true;
}

float readAmdTitleTemperature(EngineCore& core, int index) {
    AdlBlock& b = core.adl;
    float degrees = 0.0f;
    if (adlProc(b, kAdlOverdrive5TemperatureGet) && !b.adapterInfo.empty() && index >= 0 &&
        index < b.enabledAdapterCount && index < static_cast<int>(b.adapters.size())) {
        AdlAdapterRecord& rec = b.adapters[static_cast<size_t>(index)];
        ADLTemperature t;
        applyTemperature(rec, adlTemperature(b, rec.adapterIndex, &t), t);
        degrees = static_cast<float>(rec.temperature) / 1000.0f;
    }
    if (degrees == 0.0f) degrees = readAtidlTemperature(b, index);
    return degrees;
}

}  // namespace Pelicornm

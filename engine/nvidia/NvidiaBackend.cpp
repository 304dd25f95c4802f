// NVAPI discovery and the live readers of NVIDIA GPUs.
#include "nvidia/NvidiaBackend.h"

#include <memory>
#include <vector>

#include "adapter/AdapterDiscovery.h"
#include "core/EngineCore.h"
#include "core/EngineLog.h"
#include "core/TextField.h"
#include "gpudb/GpuDbLookup.h"
#include "nvidia/NvapiDecode.h"
#include "nvidia/NvapiLoader.h"
#include "nvidia/NvmlLoader.h"
#include "nvidia/NvmlSensors.h"

namespace Pelicornm {

using namespace nvapi;

namespace {

int clampCount(NvU32 reported, int capacity) {
    return reported > static_cast<NvU32>(capacity) ? capacity : static_cast<int>(reported);
}

int toInt(NvU32 v) { return static_cast<int>(v); }

// The live record's copy of a classic reading: NVAPI's value when the call
// answered, missing when it did not (NVML may then fill it).
void setClassic(SensorValue& field, bool answered, double value) {
    if (answered)
        field.set(value, SensorSource::Nvapi);
    else
        field.clear();
}

// A value-initialised (zeroed) record with its version word set. The large
// ones live on the heap.
template <typename Record>
std::unique_ptr<Record> newRecord(NvU32 version) {
    std::unique_ptr<Record> r(new Record());
    r->version = version;
    return r;
}

NvHandle physicalHandle(const EngineCore& core, int physicalIndex) {
    const NvapiBlock& nv = core.nvapi;
    if (physicalIndex < 0 || physicalIndex >= nv.physicalGpuCount || physicalIndex >= NvapiBlock::kMaxGpus)
        return nullptr;
    return nv.physicalGpus[physicalIndex];
}

bool callU32(GpuGetU32Fn fn, NvHandle gpu, NvU32* value) { return fn && gpu && fn(gpu, value) == kOk; }

// Enumerates logical or physical GPUs into handles (capacity 64).
int enumerateGpus(EnumGpusFn fn, void* (&handles)[NvapiBlock::kMaxGpus]) {
    if (!fn) return 0;
    NvHandle found[kMaxPhysicalGpus] = {};
    NvU32 count = 0;
    if (fn(found, &count) != kOk) return 0;
    const int n = clampCount(count, NvapiBlock::kMaxGpus);
    for (int i = 0; i < n; ++i) handles[i] = found[i];
    return n;
}

// First display handle whose physical GPUs include gpu.
NvHandle findDisplayOf(const NvapiBlock& nv, NvHandle gpu) {
    if (!nv.api.getPhysicalGpusFromDisplay) return nullptr;
    for (int d = 0; d < nv.displayCount; ++d) {
        NvHandle used[kMaxPhysicalGpus] = {};
        NvU32 count = 0;
        if (nv.api.getPhysicalGpusFromDisplay(nv.displayHandles[d], used, &count) != kOk) continue;
        const int n = clampCount(count, kMaxPhysicalGpus);
        for (int i = 0; i < n; ++i)
            if (used[i] == gpu) return nv.displayHandles[d];
    }
    return nullptr;
}

void readDriverVersion(NvapiBlock& nv) {
    const NvapiEntryPoints& api = nv.api;
    if (api.getDisplayDriverVersion) {
        NvDisplayDriverVersion v = {};
        v.version = kDisplayDriverVersionVer;
        if (api.getDisplayDriverVersion(nullptr, &v) == kOk) {
            copyTextN(nv.driverAdapterString, sizeof(nv.driverAdapterString), v.adapterString,
                      sizeof(v.adapterString));
            copyTextN(nv.driverBranchString, sizeof(nv.driverBranchString), v.buildBranch,
                      sizeof(v.buildBranch));
            nv.driverVersionNumber = toInt(v.driverVersion);
            nvapiLog().write("NVAPI - driver version: %s --- %d --- %s", nv.driverBranchString,
                             nv.driverVersionNumber, nv.driverAdapterString);
        }
    }
    // The system-wide driver version replaces the display's; a driver without
    // the call reports none.
    NvU32 version = 0;
    char branch[kShortString] = {};
    if (api.sysGetDriverAndBranchVersion && api.sysGetDriverAndBranchVersion(&version, branch) == kOk)
        nv.driverVersionNumber = toInt(version);
    else
        nv.driverVersionNumber = 0;
}

void readPhysicalGpuInfo(NvapiBlock& nv, int i) {
    const NvapiEntryPoints& api = nv.api;
    NvPhysicalGpuInfo& info = nv.gpus[i];
    info.handle = nv.physicalGpus[i];
    NvU32 v = 0;
    if (callU32(api.getGpuType, info.handle, &v) && (v == 1 || v == 2)) info.gpuType = toInt(v);
    char name[kShortString] = {};
    if (api.getFullName && api.getFullName(info.handle, name) == kOk)
        copyTextN(info.fullName, sizeof(info.fullName), name, sizeof(name));
    if (callU32(api.getPhysicalFrameBufferSize, info.handle, &v)) info.physicalFrameBufferKB = toInt(v);
    if (callU32(api.getVirtualFrameBufferSize, info.handle, &v)) info.virtualFrameBufferKB = toInt(v);
}

void fillGpuRecord(EngineCore& core, GpuRecord& gpu) {
    const NvapiEntryPoints& api = core.nvapi.api;
    const NvHandle h = gpu.nvGpuHandle;
    NvU32 v = 0;

    gpu.nvDisplayHandle = findDisplayOf(core.nvapi, h);
    gpu.backend = kBackendNvapi;
    if (callU32(api.getBusId, h, &v)) gpu.busId = toInt(v);

    NvU32 device = 0, subsystem = 0, revision = 0, external = 0;
    if (api.getPciIdentifiers && api.getPciIdentifiers(h, &device, &subsystem, &revision, &external) == kOk) {
        gpu.vendorId = pciLowWord(device);
        gpu.deviceId = pciHighWord(device);
        gpu.subVendorId = pciLowWord(subsystem);
        gpu.subDeviceId = pciHighWord(subsystem);
        gpu.rawDeviceId = toInt(device);
        gpu.rawSubsystemId = toInt(subsystem);
        gpu.revisionId = toInt(revision);
        gpu.extDeviceId = toInt(external);
    }

    if (!nameGpuRecordFromDb(gpu)) {
        char name[kShortString] = {};
        if (api.getFullName && api.getFullName(h, name) == kOk)
            copyTextN(gpu.name, sizeof(gpu.name), name, sizeof(name));
    }

    readNvidiaTemperatures(core, gpu);

    NvU32 width = 0, location = 0;
    if (api.getFrameBufferWidthAndLocation && api.getFrameBufferWidthAndLocation(h, &width, &location) == kOk) {
        gpu.memoryBusWidth = toInt(width);
        gpu.memoryLocation = toInt(location);
    }
    if (callU32(api.getMemoryType, h, &v)) copyText(gpu.memoryTypeName, memoryTypeName(toInt(v)));

    if (callU32(api.getGpuCoreCount, h, &v)) gpu.coreCount = toInt(v);
    if (callU32(api.getTpcCount, h, &v)) gpu.tpcCount = toInt(v);
    if (callU32(api.getTpcMask, h, &v)) gpu.tpcMask = toInt(v);
    if (callU32(api.getSpCount, h, &v)) gpu.spCount = toInt(v);
    if (callU32(api.getTpcMask, h, &v)) gpu.tpcMask2 = toInt(v);

    readNvidiaPerfStates(core, gpu);

    if (callU32(api.getPhysicalFrameBufferSize, h, &v)) {
        gpu.physicalFrameBufferKB = toInt(v);
        gpu.memorySizeMB = gpu.physicalFrameBufferKB / 1024;
    }
    if (callU32(api.getVirtualFrameBufferSize, h, &v)) gpu.virtualFrameBufferKB = toInt(v);

    readGpuRegistry(gpu);

    char bios[kShortString] = {};
    if (api.getVbiosVersionString && api.getVbiosVersionString(h, bios) == kOk)
        copyTextN(gpu.biosString, sizeof(gpu.biosString), bios, sizeof(bios));
}

}  // namespace

void discoverNvidiaGpus(EngineCore& core, GpuList& gpus) {
    NvapiBlock& nv = core.nvapi;
    nv = NvapiBlock();
    nv.queryInterface = loadNvapiQueryInterface();
    if (!nv.queryInterface) return;
    resolveNvapiEntryPoints(nv.queryInterface, nv.api);
    const NvapiEntryPoints& api = nv.api;

    if (!api.initialize || api.initialize() != kOk) return;
    nv.initialized = true;

    char text[kShortString + 1] = {};
    if (api.getInterfaceVersionString && api.getInterfaceVersionString(text) == kOk) {
        text[kShortString] = '\0';
        nvapiLog().write("NVAPI version: %s", text);
    }

    readDriverVersion(nv);

    if (api.enumNvidiaDisplayHandle) {
        while (nv.displayCount < NvapiBlock::kMaxDisplays) {
            NvHandle display = nullptr;
            if (api.enumNvidiaDisplayHandle(static_cast<NvU32>(nv.displayCount), &display) != kOk) break;
            nv.displayHandles[nv.displayCount++] = display;
        }
    }

    nv.logicalGpuCount = enumerateGpus(api.enumLogicalGpus, nv.logicalGpus);
    nv.physicalGpuCount = enumerateGpus(api.enumPhysicalGpus, nv.physicalGpus);
    for (int i = 0; i < nv.physicalGpuCount; ++i) readPhysicalGpuInfo(nv, i);

    for (int i = 0; i < nv.physicalGpuCount; ++i) {
        gpus.emplace_back(new GpuRecord());
        GpuRecord& gpu = *gpus.back();
        gpu.nvGpuHandle = nv.physicalGpus[i];
        fillGpuRecord(core, gpu);
    }
}

bool readNvidiaTemperatures(EngineCore& core, GpuRecord& gpu) {
    const NvapiEntryPoints& api = core.nvapi.api;
    NvThermalSettings s = {};
    s.version = kThermalSettingsVer;
    float celsius = 0.0f;
    if (!api.getThermalSettings || api.getThermalSettings(gpu.nvGpuHandle, kAllThermalSensors, &s) != kOk) {
        gpu.live.edgeTempC.clear();
        return false;
    }
    applyThermalSettings(s, gpu.temperatures);
    const bool gpuSensor = thermalTargetTemperature(s, kThermalTargetGpu, &celsius);
    setClassic(gpu.live.edgeTempC, gpuSensor, celsius);
    return true;
}

bool readNvidiaPerfStates(EngineCore& core, GpuRecord& gpu) {
    const NvapiEntryPoints& api = core.nvapi.api;
    if (!api.getPerfStates) return false;
    auto table = newRecord<NvPerfStatesTable>(kPerfStatesTableVer);
    if (api.getPerfStates(gpu.nvGpuHandle, table.get()) != kOk) return false;
    // The array is sized by the first read that reports states; later reads
    // fill at most that many.
    if (gpu.perfStates.empty()) gpu.perfStates.assign(static_cast<size_t>(perfStateCountOf(*table)), PerfState());
    gpu.perfStateCount =
        decodePerfStates(*table, gpu.perfStates.data(), static_cast<int>(gpu.perfStates.size()));
    return true;
}

bool readNvidiaCurrentClocks(EngineCore& core, GpuRecord& gpu, int* level, float* gpuMHz, float* memMHz,
                             float* shaderMHz, float* voltage) {
    // The table lists the state the GPU runs in first.
    LiveSensors& live = gpu.live;
    if (!readNvidiaPerfStates(core, gpu) || gpu.perfStateCount <= 0 || gpu.perfStates.empty()) {
        live.gpuClockMHz.clear();
        live.memoryClockMHz.clear();
        live.smClockMHz.clear();
        live.perfState.clear();
        return false;
    }
    const PerfState& p = gpu.perfStates[0];
    // A clock the state does not list (0) is one the classic call did not answer.
    setClassic(live.gpuClockMHz, p.gpuClockMHz > 0.0f, p.gpuClockMHz);
    setClassic(live.memoryClockMHz, p.memoryClockMHz > 0.0f, p.memoryClockMHz);
    setClassic(live.smClockMHz, p.shaderClockMHz > 0.0f, p.shaderClockMHz);
    setClassic(live.perfState, true, p.stateId);
    if (level) *level = p.stateId;
    if (gpuMHz) *gpuMHz = p.gpuClockMHz;
    if (memMHz) *memMHz = p.memoryClockMHz;
    if (shaderMHz) *shaderMHz = p.shaderClockMHz;
    if (voltage) *voltage = p.voltage;
    return true;
}

bool readNvidiaFan(EngineCore& core, GpuRecord& gpu) {
    const NvapiEntryPoints& api = core.nvapi.api;
    NvU32 rpm = 0;
    gpu.answeredReadings &= ~kReadingFanRpm;
    const bool tach = callU32(api.getTachReading, gpu.nvGpuHandle, &rpm);
    if (tach) {
        gpu.fanRpm = static_cast<float>(rpm);
        gpu.answeredReadings |= kReadingFanRpm;
    }
    setClassic(gpu.live.fanRpm, tach, rpm);
    gpu.live.fanPercent.clear();
    if (!api.getCoolerSettings) return false;
    NvCoolerSettings s = {};
    s.version = kCoolerSettingsVer;
    if (api.getCoolerSettings(gpu.nvGpuHandle, kAllCoolers, &s) != kOk) return false;
    const int fan = findFanCooler(s);
    if (fan < 0) return false;
    gpu.fanPercent = static_cast<float>(s.cooler[fan].currentLevel);
    setClassic(gpu.live.fanPercent, true, gpu.fanPercent);
    return true;
}

bool readNvidiaUsages(EngineCore& core, GpuRecord& gpu) {
    NvapiBlock& nv = core.nvapi;
    gpu.live.gpuLoadPercent.clear();
    gpu.live.memoryControllerLoadPercent.clear();
    if (!nv.getUsages) {
        if (!nv.queryInterface) return false;
        nv.getUsages = reinterpret_cast<GpuGetUsagesFn>(nv.queryInterface(kIdGpuGetUsages));
        if (!nv.getUsages) return false;
    }
    NvUsages u = {};
    u.words[0] = kUsagesVer;
    if (nv.getUsages(gpu.nvGpuHandle, &u) != kOk) return false;
    const UsageLoads loads = decodeUsages(u);
    gpu.gpuLoadPercent = loads.gpuPercent;
    gpu.memoryControllerLoadPercent = loads.memoryControllerPercent;
    gpu.videoEngineLoadPercent = loads.videoEnginePercent;
    setClassic(gpu.live.gpuLoadPercent, true, gpu.gpuLoadPercent);
    setClassic(gpu.live.memoryControllerLoadPercent, true, gpu.memoryControllerLoadPercent);
    EngineLog& log = nvapiLog();
    if (log.enabled()) {
        log.write("*********************** GPU Usages *********************");
        const std::vector<int> values = usageLogValues(u);
        for (size_t i = 0; i < values.size(); ++i) log.write("Usage[%d] = %d", static_cast<int>(i), values[i]);
    }
    return true;
}

bool readNvidiaMemoryUsage(EngineCore& core, GpuRecord& gpu) {
    NvapiBlock& nv = core.nvapi;
    gpu.live.memoryUsedMB.clear();
    gpu.live.memoryTotalMB.clear();
    if (!nv.getDisplayDriverMemoryInfo) {
        if (!nv.queryInterface) return false;
        nv.getDisplayDriverMemoryInfo =
            reinterpret_cast<GetDisplayDriverMemoryInfoFn>(nv.queryInterface(kIdGetDisplayDriverMemoryInfo));
        if (!nv.getDisplayDriverMemoryInfo) return false;
    }
    NvDisplayDriverMemoryInfo m = {};
    m.version = kDisplayDriverMemoryInfoVer;
    if (nv.getDisplayDriverMemoryInfo(gpu.nvDisplayHandle, &m) != kOk) return false;
    gpu.dedicatedVideoMemoryKB = toInt(m.dedicatedVideoMemoryKB);
    gpu.availableVideoMemoryKB = toInt(m.currentAvailableDedicatedVideoMemoryKB);
    if (m.dedicatedVideoMemoryKB != 0)
        gpu.memoryUsagePercent = memoryUsedPercent(m.dedicatedVideoMemoryKB, m.currentAvailableDedicatedVideoMemoryKB);
    if (m.dedicatedVideoMemoryKB != 0) {
        const double dedicated = m.dedicatedVideoMemoryKB;
        const double available = m.currentAvailableDedicatedVideoMemoryKB;
        setClassic(gpu.live.memoryUsedMB, available <= dedicated, (dedicated - available) / 1024.0);
        setClassic(gpu.live.memoryTotalMB, true, dedicated / 1024.0);
    }
    return true;
}

bool readNvidiaLiveSensors(EngineCore& core, GpuRecord& gpu) {
    NvmlBlock& nvml = core.nvml;
    if (!nvml.opened) {
        // Once per engine: the library, nvmlInit_v2 and a device handle for
        // every NVAPI GPU that NVML knows.
        const NvapiBlock& nv = core.nvapi;
        const int n = nv.physicalGpuCount;
        std::vector<void*> handles(static_cast<size_t>(n), nullptr);
        std::vector<int> buses(static_cast<size_t>(n), -1);
        std::vector<uint32_t> words(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            handles[static_cast<size_t>(i)] = nv.physicalGpus[i];
            NvU32 bus = 0, device = 0, subsystem = 0, revision = 0, external = 0;
            if (callU32(nv.api.getBusId, nv.physicalGpus[i], &bus)) buses[static_cast<size_t>(i)] = toInt(bus);
            if (nv.api.getPciIdentifiers &&
                nv.api.getPciIdentifiers(nv.physicalGpus[i], &device, &subsystem, &revision, &external) == kOk)
                words[static_cast<size_t>(i)] = device;
        }
        if (loadNvmlLibrary(nvml))
            openNvml(nvml, handles.data(), buses.data(), words.data(), n);
        else
            nvml.opened = true;  // not looked for again
    }
    for (NvmlGpuLink& link : nvml.links) {
        if (link.nvapiHandle != gpu.nvGpuHandle) continue;
        readNvmlPass(nvml.api, link, gpu.live);
        return link.device != nullptr;
    }
    // No NVML for this GPU: the classic values stand alone.
    NvmlGpuLink none;
    readNvmlPass(nvml.api, none, gpu.live);
    return false;
}

void shutdownNvml(EngineCore& core) {
    closeNvml(core.nvml);
    unloadNvmlLibrary(core.nvml);
}

int readNvidiaActiveApps(EngineCore& core, GpuRecord& gpu) {
    const NvapiEntryPoints& api = core.nvapi.api;
    if (!api.queryActiveApps) return 0;
    std::vector<NvActiveApp> apps(kMaxActiveApps, NvActiveApp());
    for (NvActiveApp& a : apps) a.version = kActiveAppVer;
    NvU32 count = 0;
    if (api.queryActiveApps(nullptr, apps.data(), &count) != kOk) return 0;
    static_assert(GpuRecord::kMaxActiveApps == kMaxActiveApps, "one stored entry per record entry");
    for (int i = 0; i < kMaxActiveApps; ++i) {
        ActiveApp& out = gpu.activeApps[i];
        out.version = apps[i].version;
        out.processId = apps[i].processId;
        copyTextN(out.name, sizeof(out.name), apps[i].name, sizeof(apps[i].name));
    }
    return clampCount(count, kMaxActiveApps);
}

float readNvidiaTitleTemperature(EngineCore& core, int index) {
    const NvapiEntryPoints& api = core.nvapi.api;
    const NvHandle h = physicalHandle(core, index);
    if (!h || !api.getThermalSettings) return 0.0f;
    NvThermalSettings s = {};
    s.version = kThermalSettingsVer;
    if (api.getThermalSettings(h, kAllThermalSensors, &s) != kOk) return 0.0f;
    float celsius = 0.0f;
    thermalTargetTemperature(s, kThermalTargetGpu, &celsius);
    return celsius;
}

int readNvidiaPerfLevelCount(EngineCore& core, int physicalIndex) {
    const NvapiEntryPoints& api = core.nvapi.api;
    const NvHandle h = physicalHandle(core, physicalIndex);
    if (!h || !api.getLevelClocks) return 0;
    auto r = newRecord<NvLevelClocks>(kLevelClocksVer);
    if (api.getLevelClocks(h, 0, r.get()) != kOk) return 0;
    return toInt(r->levelCount);
}

bool readNvidiaPerfLevelClocks(EngineCore& core, int physicalIndex, int level, int* gpuKHz, int* memKHz,
                               int* shaderKHz) {
    const NvapiEntryPoints& api = core.nvapi.api;
    const NvHandle h = physicalHandle(core, physicalIndex);
    if (!h || !api.getLevelClocks) return false;
    auto r = newRecord<NvLevelClocks>(kLevelClocksVer);
    if (api.getLevelClocks(h, static_cast<NvU32>(level), r.get()) != kOk) return false;
    decodeLevelClocks(*r, gpuKHz, memKHz, shaderKHz);
    return true;
}

int readNvidiaMemoryType(EngineCore& core, int physicalIndex) {
    NvU32 v = 0;
    if (!callU32(core.nvapi.api.getMemoryType, physicalHandle(core, physicalIndex), &v)) return 0;
    return v >= 1 && v <= 8 ? toInt(v) : 0;
}

int readNvidiaTpcCount(EngineCore& core, int physicalIndex) {
    NvU32 v = 0;
    return callU32(core.nvapi.api.getTpcCount, physicalHandle(core, physicalIndex), &v) ? toInt(v) : 0;
}

int readNvidiaSmCount(EngineCore& core, int physicalIndex) {
    NvU32 v = 0;
    return callU32(core.nvapi.api.getSmCount, physicalHandle(core, physicalIndex), &v) ? toInt(v) : 0;
}

}  // namespace Pelicornm

// The choice of interface per NVIDIA live value and one NVML pass.
#include "nvidia/NvmlSensors.h"

#include <vector>

namespace Pelicornm {

using namespace nvml;

namespace {

constexpr NvLiveRow kRows[] = {
    {NvLive::EdgeTemp, true, true, &LiveSensors::edgeTempC},
    {NvLive::GpuClock, true, true, &LiveSensors::gpuClockMHz},
    {NvLive::MemoryClock, true, true, &LiveSensors::memoryClockMHz},
    {NvLive::SmClock, true, true, &LiveSensors::smClockMHz},  // the classic processor (shader) clock
    {NvLive::VideoClock, false, true, &LiveSensors::videoClockMHz},
    {NvLive::GpuLoad, true, true, &LiveSensors::gpuLoadPercent},
    {NvLive::MemoryControllerLoad, true, true, &LiveSensors::memoryControllerLoadPercent},
    {NvLive::FanPercent, true, true, &LiveSensors::fanPercent},
    {NvLive::FanRpm, true, false, &LiveSensors::fanRpm},
    {NvLive::Power, false, true, &LiveSensors::powerW},
    {NvLive::PowerLimit, false, true, &LiveSensors::powerLimitW},
    {NvLive::MemoryUsed, true, true, &LiveSensors::memoryUsedMB},
    {NvLive::MemoryTotal, true, true, &LiveSensors::memoryTotalMB},
    {NvLive::PcieGenCurrent, false, true, &LiveSensors::pcieGenCurrent},
    {NvLive::PcieGenMax, false, true, &LiveSensors::pcieGenMax},
    {NvLive::PcieWidthCurrent, false, true, &LiveSensors::pcieWidthCurrent},
    {NvLive::PcieWidthMax, false, true, &LiveSensors::pcieWidthMax},
    {NvLive::PerfState, true, true, &LiveSensors::perfState},
    {NvLive::ThrottleReasons, false, true, &LiveSensors::throttleReasons},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == static_cast<size_t>(NvLive::Count), "one row per value");
static_assert(static_cast<int>(NvLive::Count) <= 32, "the unsupported mask has one bit per value");

// The values NVML is to be asked for this pass.
uint32_t wantedFromNvml(const NvmlGpuLink& link, const LiveSensors& live) {
    uint32_t wanted = 0;
    for (const NvLiveRow& row : kRows) {
        const SensorValue& v = live.*row.field;
        const bool answered = v.source == SensorSource::Nvapi;
        const bool usable = link.device && !(link.unsupported & nvLiveBit(row.value));
        if (chooseNvidiaSource(row.value, answered, usable) == SensorSource::Nvml) wanted |= nvLiveBit(row.value);
    }
    return wanted;
}

// Marks values not supported after a "not supported" answer.
void noteStatus(Return status, uint32_t values, NvmlGpuLink& link) {
    if (status == kErrorNotSupported) link.unsupported |= values;
}

void setNvml(LiveSensors& live, NvLive v, double value) { (live.*nvLiveRow(v).field).set(value, SensorSource::Nvml); }

// One call answering one unsigned value.
void readU32(DeviceGetU32Fn fn, NvLive v, uint32_t wanted, NvmlGpuLink& link, LiveSensors& live,
             double (*convert)(unsigned)) {
    if (!(wanted & nvLiveBit(v))) return;
    if (!fn) {
        link.unsupported |= nvLiveBit(v);  // the library has no such entry point
        return;
    }
    unsigned value = 0;
    const Return st = fn(link.device, &value);
    if (st == kSuccess)
        setNvml(live, v, convert ? convert(value) : static_cast<double>(value));
    else
        noteStatus(st, nvLiveBit(v), link);
}

double asWatts(unsigned mw) { return milliwattsToWatts(mw); }

}  // namespace

const NvLiveRow& nvLiveRow(NvLive v) {
    const int i = static_cast<int>(v);
    return kRows[i >= 0 && i < static_cast<int>(NvLive::Count) ? i : 0];
}

SensorSource chooseNvidiaSource(NvLive v, bool nvapiAnswered, bool nvmlUsable) {
    const NvLiveRow& row = nvLiveRow(v);
    if (row.nvapi && nvapiAnswered) return SensorSource::Nvapi;
    if (row.nvml && nvmlUsable) return SensorSource::Nvml;
    return SensorSource::None;
}

double milliwattsToWatts(unsigned milliwatts) { return static_cast<double>(milliwatts) / 1000.0; }

double bytesToMB(unsigned long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

int matchNvmlDevice(int nvapiBus, uint32_t nvapiDeviceWord, const PciInfo* pci, int count) {
    int found = -1;
    for (int i = 0; pci && i < count; ++i) {
        if (static_cast<int>(pci[i].bus) != nvapiBus || pci[i].pciDeviceId != nvapiDeviceWord) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

void openNvml(NvmlBlock& block, void* const* nvapiHandles, const int* busIds, const uint32_t* deviceWords,
              int gpuCount) {
    block.opened = true;
    block.links.clear();
    for (int i = 0; i < gpuCount; ++i) {
        NvmlGpuLink link;
        link.nvapiHandle = nvapiHandles[i];
        block.links.push_back(link);
    }
    const NvmlEntryPoints& api = block.api;
    if (!api.init || api.init() != kSuccess) return;
    block.initialized = true;
    unsigned count = 0;
    if (!api.getCount || !api.getHandleByIndex || !api.getPciInfo || api.getCount(&count) != kSuccess) return;
    constexpr unsigned kMaxDevices = 64;
    if (count > kMaxDevices) count = kMaxDevices;
    std::vector<Device> devices(count, nullptr);
    std::vector<PciInfo> pci(count, PciInfo());
    int known = 0;
    for (unsigned d = 0; d < count; ++d) {
        Device h = nullptr;
        PciInfo info = {};
        if (api.getHandleByIndex(d, &h) != kSuccess || !h || api.getPciInfo(h, &info) != kSuccess) continue;
        devices[static_cast<size_t>(known)] = h;
        pci[static_cast<size_t>(known)] = info;
        ++known;
    }
    for (int i = 0; i < gpuCount; ++i) {
        const int m = matchNvmlDevice(busIds[i], deviceWords[i], pci.data(), known);
        if (m >= 0) block.links[static_cast<size_t>(i)].device = devices[static_cast<size_t>(m)];
    }
}

void readNvmlPass(const NvmlEntryPoints& api, NvmlGpuLink& link, LiveSensors& live) {
    for (const NvLiveRow& row : kRows) {
        SensorValue& v = live.*row.field;
        if (v.source == SensorSource::Nvml) v.clear();
    }
    const uint32_t wanted = wantedFromNvml(link, live);
    if (!wanted) return;

    if (wanted & nvLiveBit(NvLive::EdgeTemp)) {
        unsigned c = 0;
        const Return st = api.getTemperature ? api.getTemperature(link.device, kTemperatureGpu, &c) : kErrorNotSupported;
        if (st == kSuccess)
            setNvml(live, NvLive::EdgeTemp, c);
        else
            noteStatus(st, nvLiveBit(NvLive::EdgeTemp), link);
    }
    static const struct {
        NvLive value;
        ClockType type;
    } kClocks[] = {{NvLive::GpuClock, kClockGraphics},
                   {NvLive::MemoryClock, kClockMem},
                   {NvLive::SmClock, kClockSm},
                   {NvLive::VideoClock, kClockVideo}};
    for (const auto& k : kClocks) {
        if (!(wanted & nvLiveBit(k.value))) continue;
        unsigned mhz = 0;
        const Return st = api.getClockInfo ? api.getClockInfo(link.device, k.type, &mhz) : kErrorNotSupported;
        if (st == kSuccess)
            setNvml(live, k.value, mhz);
        else
            noteStatus(st, nvLiveBit(k.value), link);
    }
    const uint32_t loads = nvLiveBit(NvLive::GpuLoad) | nvLiveBit(NvLive::MemoryControllerLoad);
    if (wanted & loads) {
        Utilization u = {};
        const Return st = api.getUtilizationRates ? api.getUtilizationRates(link.device, &u) : kErrorNotSupported;
        if (st == kSuccess) {
            if (wanted & nvLiveBit(NvLive::GpuLoad)) setNvml(live, NvLive::GpuLoad, u.gpu);
            if (wanted & nvLiveBit(NvLive::MemoryControllerLoad)) setNvml(live, NvLive::MemoryControllerLoad, u.memory);
        } else {
            noteStatus(st, wanted & loads, link);
        }
    }
    readU32(api.getFanSpeed, NvLive::FanPercent, wanted, link, live, nullptr);
    readU32(api.getPowerUsage, NvLive::Power, wanted, link, live, &asWatts);
    readU32(api.getEnforcedPowerLimit, NvLive::PowerLimit, wanted, link, live, &asWatts);
    const uint32_t memory = nvLiveBit(NvLive::MemoryUsed) | nvLiveBit(NvLive::MemoryTotal);
    if (wanted & memory) {
        Memory m = {};
        const Return st = api.getMemoryInfo ? api.getMemoryInfo(link.device, &m) : kErrorNotSupported;
        if (st == kSuccess) {
            if (wanted & nvLiveBit(NvLive::MemoryUsed)) setNvml(live, NvLive::MemoryUsed, bytesToMB(m.used));
            if (wanted & nvLiveBit(NvLive::MemoryTotal)) setNvml(live, NvLive::MemoryTotal, bytesToMB(m.total));
        } else {
            noteStatus(st, wanted & memory, link);
        }
    }
    readU32(api.getCurrPcieLinkGeneration, NvLive::PcieGenCurrent, wanted, link, live, nullptr);
    readU32(api.getMaxPcieLinkGeneration, NvLive::PcieGenMax, wanted, link, live, nullptr);
    readU32(api.getCurrPcieLinkWidth, NvLive::PcieWidthCurrent, wanted, link, live, nullptr);
    readU32(api.getMaxPcieLinkWidth, NvLive::PcieWidthMax, wanted, link, live, nullptr);
    if (wanted & nvLiveBit(NvLive::PerfState)) {
        unsigned p = kPstateUnknown;
        const Return st = api.getPerformanceState ? api.getPerformanceState(link.device, &p) : kErrorNotSupported;
        if (st == kSuccess && p < kPstateUnknown)
            setNvml(live, NvLive::PerfState, p);
        else
            noteStatus(st, nvLiveBit(NvLive::PerfState), link);
    }
    if (wanted & nvLiveBit(NvLive::ThrottleReasons)) {
        unsigned long long mask = 0;
        const Return st = api.getCurrentClocksThrottleReasons
                              ? api.getCurrentClocksThrottleReasons(link.device, &mask)
                              : kErrorNotSupported;
        if (st == kSuccess)
            setNvml(live, NvLive::ThrottleReasons, static_cast<double>(mask));
        else
            noteStatus(st, nvLiveBit(NvLive::ThrottleReasons), link);
    }
}

void closeNvml(NvmlBlock& block) {
    if (block.initialized && block.api.shutdown) block.api.shutdown();
    block.initialized = false;
    block.links.clear();
}

}  // namespace Pelicornm

// NVIDIA's live values from NVAPI and NVML: the choice of interface per value,
// matching NVML devices to NVAPI GPUs, NVML's units and records, and NVML
// passes over an in-memory NVML (call counts, unsupported and failing calls);
// then the whole engine on the simulated nvml.dll of the modern profiles.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "Pelicor.h"
#include "core/EngineCore.h"
#include "nvidia/NvidiaBackend.h"
#include "nvidia/NvmlLoader.h"
#include "nvidia/NvmlSensors.h"

using namespace Pelicornm;

namespace {

// ------------------------------------------------------------ in-memory NVML

struct FakeDevice {
    nvml::PciInfo pci = {};
    std::map<std::string, unsigned> values;       // by call name
    std::map<std::string, nvml::Return> answers;  // non-success answers by call name
};

struct FakeNvml {
    nvml::Return initAnswer = nvml::kSuccess;
    int inits = 0, shutdowns = 0;
    std::vector<FakeDevice> devices;
    std::map<std::string, int> calls;
};
FakeNvml g_fake;

nvml::Device handleOf(size_t i) { return reinterpret_cast<nvml::Device>(static_cast<uintptr_t>(0x1000 + 0x10 * i)); }
FakeDevice* deviceOf(nvml::Device h) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v < 0x1000 || (v - 0x1000) % 0x10) return nullptr;
    const size_t i = (v - 0x1000) / 0x10;
    return i < g_fake.devices.size() ? &g_fake.devices[i] : nullptr;
}

nvml::Return answer(nvml::Device h, const char* call, unsigned* out) {
    ++g_fake.calls[call];
    FakeDevice* d = deviceOf(h);
    if (!d) return nvml::kErrorInvalidArgument;
    auto a = d->answers.find(call);
    if (a != d->answers.end()) return a->second;
    auto v = d->values.find(call);
    if (v == d->values.end()) return nvml::kErrorNotSupported;
    *out = v->second;
    return nvml::kSuccess;
}

nvml::Return NVML_CALL fakeInit() {
    ++g_fake.inits;
    return g_fake.initAnswer;
}
nvml::Return NVML_CALL fakeShutdown() {
    ++g_fake.shutdowns;
    return nvml::kSuccess;
}
nvml::Return NVML_CALL fakeCount(unsigned* n) {
    *n = static_cast<unsigned>(g_fake.devices.size());
    return nvml::kSuccess;
}
nvml::Return NVML_CALL fakeHandle(unsigned i, nvml::Device* h) {
    if (i >= g_fake.devices.size()) return nvml::kErrorInvalidArgument;
    *h = handleOf(i);
    return nvml::kSuccess;
}
nvml::Return NVML_CALL fakePci(nvml::Device h, nvml::PciInfo* pci) {
    FakeDevice* d = deviceOf(h);
    if (!d) return nvml::kErrorInvalidArgument;
    *pci = d->pci;
    return nvml::kSuccess;
}
nvml::Return NVML_CALL fakeTemperature(nvml::Device h, unsigned sensor, unsigned* c) {
    return sensor == nvml::kTemperatureGpu ? answer(h, "temperature", c) : nvml::kErrorInvalidArgument;
}
nvml::Return NVML_CALL fakeClock(nvml::Device h, unsigned type, unsigned* mhz) {
    static const char* const kNames[] = {"clock_graphics", "clock_sm", "clock_mem", "clock_video"};
    return type < 4 ? answer(h, kNames[type], mhz) : nvml::kErrorInvalidArgument;
}
nvml::Return NVML_CALL fakeUtilization(nvml::Device h, nvml::Utilization* u) {
    unsigned g = 0, m = 0;
    nvml::Return st = answer(h, "utilization", &g);
    if (st != nvml::kSuccess) return st;
    m = deviceOf(h)->values["memory_util"];
    u->gpu = g;
    u->memory = m;
    return st;
}
nvml::Return NVML_CALL fakeFan(nvml::Device h, unsigned* v) { return answer(h, "fan", v); }
nvml::Return NVML_CALL fakePower(nvml::Device h, unsigned* v) { return answer(h, "power", v); }
nvml::Return NVML_CALL fakeLimit(nvml::Device h, unsigned* v) { return answer(h, "power_limit", v); }
nvml::Return NVML_CALL fakeMemory(nvml::Device h, nvml::Memory* m) {
    unsigned usedMB = 0;
    nvml::Return st = answer(h, "memory", &usedMB);
    if (st != nvml::kSuccess) return st;
    m->used = static_cast<unsigned long long>(usedMB) * 1024ULL * 1024ULL;
    m->total = 25757220864ULL;  // 24564 MB in bytes
    m->free = m->total - m->used;
    return st;
}
nvml::Return NVML_CALL fakeGen(nvml::Device h, unsigned* v) { return answer(h, "pcie_gen", v); }
nvml::Return NVML_CALL fakeGenMax(nvml::Device h, unsigned* v) { return answer(h, "pcie_gen_max", v); }
nvml::Return NVML_CALL fakeWidth(nvml::Device h, unsigned* v) { return answer(h, "pcie_width", v); }
nvml::Return NVML_CALL fakeWidthMax(nvml::Device h, unsigned* v) { return answer(h, "pcie_width_max", v); }
nvml::Return NVML_CALL fakePstate(nvml::Device h, unsigned* v) { return answer(h, "pstate", v); }
nvml::Return NVML_CALL fakeThrottle(nvml::Device h, unsigned long long* v) {
    unsigned low = 0;
    nvml::Return st = answer(h, "throttle", &low);
    if (st == nvml::kSuccess) *v = low;
    return st;
}

NvmlEntryPoints fakeApi() {
    NvmlEntryPoints api;
    api.init = &fakeInit;
    api.shutdown = &fakeShutdown;
    api.getCount = &fakeCount;
    api.getHandleByIndex = &fakeHandle;
    api.getPciInfo = &fakePci;
    api.getTemperature = &fakeTemperature;
    api.getClockInfo = &fakeClock;
    api.getUtilizationRates = &fakeUtilization;
    api.getFanSpeed = &fakeFan;
    api.getPowerUsage = &fakePower;
    api.getEnforcedPowerLimit = &fakeLimit;
    api.getMemoryInfo = &fakeMemory;
    api.getCurrPcieLinkGeneration = &fakeGen;
    api.getMaxPcieLinkGeneration = &fakeGenMax;
    api.getCurrPcieLinkWidth = &fakeWidth;
    api.getMaxPcieLinkWidth = &fakeWidthMax;
    api.getPerformanceState = &fakePstate;
    api.getCurrentClocksThrottleReasons = &fakeThrottle;
    return api;
}

nvml::PciInfo pciAt(unsigned domain, unsigned bus, unsigned device, unsigned deviceWord) {
    nvml::PciInfo p = {};
    p.domain = domain;
    p.bus = bus;
    p.device = device;
    p.pciDeviceId = deviceWord;
    return p;
}

// An RTX 4090 (device 0x2684) on bus 1 answering every call.
FakeDevice rtx4090() {
    FakeDevice d;
    d.pci = pciAt(0, 1, 0, 0x268410DE);
    d.values = {{"temperature", 61},  {"clock_graphics", 2520}, {"clock_sm", 2520}, {"clock_mem", 10501},
                {"clock_video", 1965}, {"utilization", 97},     {"memory_util", 41}, {"fan", 55},
                {"power", 312400},     {"power_limit", 450000}, {"memory", 6144},   {"pcie_gen", 4},
                {"pcie_gen_max", 4},   {"pcie_width", 16},      {"pcie_width_max", 16}, {"pstate", 2},
                {"throttle", 0x4}};
    return d;
}

class NvmlFake : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeNvml();
        block.api = fakeApi();
    }
    void open(int bus = 1, uint32_t word = 0x268410DE) {
        void* handles[] = {reinterpret_cast<void*>(0x51000)};
        int buses[] = {bus};
        uint32_t words[] = {word};
        openNvml(block, handles, buses, words, 1);
    }
    NvmlGpuLink& link() { return block.links.at(0); }
    NvmlBlock block;
    LiveSensors live;
};

}  // namespace

// ------------------------------------------------------------ the choice table

TEST(NvmlChoice, ClassicFirstNvmlWhenTheClassicCallDidNotAnswerNvmlOnlyForNewValues) {
    using S = SensorSource;
    struct Case {
        NvLive value;
        bool nvapiAnswered, nvmlUsable;
        S expected;
    } const cases[] = {
        // values both interfaces serve: NVAPI when it answered, else NVML
        {NvLive::EdgeTemp, true, true, S::Nvapi},
        {NvLive::EdgeTemp, false, true, S::Nvml},
        {NvLive::EdgeTemp, false, false, S::None},
        {NvLive::GpuClock, true, true, S::Nvapi},
        {NvLive::GpuClock, false, true, S::Nvml},
        {NvLive::MemoryClock, false, true, S::Nvml},
        {NvLive::GpuLoad, true, false, S::Nvapi},
        {NvLive::MemoryControllerLoad, false, true, S::Nvml},
        {NvLive::FanPercent, true, true, S::Nvapi},
        {NvLive::MemoryUsed, false, true, S::Nvml},
        {NvLive::MemoryTotal, true, true, S::Nvapi},
        {NvLive::PerfState, false, true, S::Nvml},
        // the fan's RPM has no NVML reading here
        {NvLive::FanRpm, true, true, S::Nvapi},
        {NvLive::FanRpm, false, true, S::None},
        // values the classic path never had: NVML only, whatever "answered" says
        {NvLive::Power, true, true, S::Nvml},
        {NvLive::Power, false, false, S::None},
        {NvLive::PowerLimit, false, true, S::Nvml},
        {NvLive::VideoClock, true, true, S::Nvml},
        {NvLive::PcieGenCurrent, false, true, S::Nvml},
        {NvLive::PcieGenMax, false, true, S::Nvml},
        {NvLive::PcieWidthCurrent, false, true, S::Nvml},
        {NvLive::PcieWidthMax, true, true, S::Nvml},
        {NvLive::ThrottleReasons, false, true, S::Nvml},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseNvidiaSource(c.value, c.nvapiAnswered, c.nvmlUsable), c.expected)
            << "value " << static_cast<int>(c.value) << " answered " << c.nvapiAnswered << " usable "
            << c.nvmlUsable;
}

// ------------------------------------------------------------ units and records

TEST(NvmlUnits, MilliwattsToWattsAndBytesToMegabytes) {
    EXPECT_DOUBLE_EQ(milliwattsToWatts(450000), 450.0);
    EXPECT_DOUBLE_EQ(milliwattsToWatts(312400), 312.4);
    EXPECT_DOUBLE_EQ(milliwattsToWatts(0), 0.0);
    EXPECT_DOUBLE_EQ(bytesToMB(25757220864ULL), 24564.0);  // the RTX 4090's total
    EXPECT_DOUBLE_EQ(bytesToMB(12884901888ULL), 12288.0);
    EXPECT_DOUBLE_EQ(bytesToMB(17179869184ULL), 16384.0);
    EXPECT_DOUBLE_EQ(bytesToMB(1572864ULL), 1.5);
}

TEST(NvmlRecords, SizesAndOffsetsOfThePublishedLayouts) {
    // nvmlPciInfo_t: char[16], five unsigned ints, char[32]
    EXPECT_EQ(sizeof(nvml::PciInfo), 68u);
    EXPECT_EQ(offsetof(nvml::PciInfo, domain), 16u);
    EXPECT_EQ(offsetof(nvml::PciInfo, bus), 20u);
    EXPECT_EQ(offsetof(nvml::PciInfo, device), 24u);
    EXPECT_EQ(offsetof(nvml::PciInfo, pciDeviceId), 28u);
    EXPECT_EQ(offsetof(nvml::PciInfo, pciSubSystemId), 32u);
    EXPECT_EQ(offsetof(nvml::PciInfo, busId), 36u);
    // nvmlUtilization_t: gpu, memory
    EXPECT_EQ(sizeof(nvml::Utilization), 8u);
    EXPECT_EQ(offsetof(nvml::Utilization, memory), 4u);
    // nvmlMemory_t: total, free, used (unsigned long long)
    EXPECT_EQ(sizeof(nvml::Memory), 24u);
    EXPECT_EQ(offsetof(nvml::Memory, free), 8u);
    EXPECT_EQ(offsetof(nvml::Memory, used), 16u);
}

// ------------------------------------------------------------ bus matching

TEST(NvmlMatching, ByBusAndDeviceWordUniqueOnly) {
    const nvml::PciInfo devices[] = {
        pciAt(0, 1, 0, 0x268410DE),  // RTX 4090 on bus 1
        pciAt(0, 2, 0, 0x250310DE),  // RTX 3060 on bus 2
        pciAt(0, 5, 0, 0x2C0210DE),  // RTX 5080 on bus 5 ...
        pciAt(1, 5, 0, 0x2C0210DE),  // ... and another one on bus 5 of domain 1
    };
    struct Case {
        int bus;
        uint32_t word;
        int expected;
    } const cases[] = {
        {1, 0x268410DE, 0}, {2, 0x250310DE, 1},
        {1, 0x250310DE, -1},  // right bus, another GPU
        {3, 0x268410DE, -1},  // no device on that bus
        {5, 0x2C0210DE, -1},  // two candidates: ambiguous, no match
        {-1, 0x268410DE, -1},  // NVAPI knew no bus
    };
    for (const Case& c : cases) EXPECT_EQ(matchNvmlDevice(c.bus, c.word, devices, 4), c.expected) << c.bus;
    EXPECT_EQ(matchNvmlDevice(1, 0x268410DE, nullptr, 0), -1);
}

// ------------------------------------------------------------ passes over the fake

TEST_F(NvmlFake, OnePassFillsEveryValueTheClassicCallsDidNotAnswerInRecordUnits) {
    g_fake.devices.push_back(rtx4090());
    open();
    ASSERT_TRUE(block.initialized);
    ASSERT_EQ(g_fake.inits, 1);
    ASSERT_NE(link().device, nullptr);
    // The classic calls answered the temperature, the GPU load pair and the fan.
    live.edgeTempC.set(58, SensorSource::Nvapi);
    live.gpuLoadPercent.set(40, SensorSource::Nvapi);
    live.memoryControllerLoadPercent.set(20, SensorSource::Nvapi);
    live.fanPercent.set(33, SensorSource::Nvapi);
    readNvmlPass(block.api, link(), live);

    EXPECT_EQ(live.edgeTempC.source, SensorSource::Nvapi);
    EXPECT_DOUBLE_EQ(live.edgeTempC.value, 58);
    EXPECT_DOUBLE_EQ(live.gpuLoadPercent.value, 40);
    EXPECT_DOUBLE_EQ(live.fanPercent.value, 33);
    EXPECT_EQ(g_fake.calls["temperature"], 0);
    EXPECT_EQ(g_fake.calls["utilization"], 0);
    EXPECT_EQ(g_fake.calls["fan"], 0);

    struct Expect {
        const SensorValue& v;
        double value;
    } const fromNvml[] = {
        {live.gpuClockMHz, 2520},  {live.memoryClockMHz, 10501}, {live.smClockMHz, 2520},
        {live.videoClockMHz, 1965}, {live.powerW, 312.4},        {live.powerLimitW, 450},
        {live.memoryUsedMB, 6144}, {live.memoryTotalMB, 24564},  {live.pcieGenCurrent, 4},
        {live.pcieGenMax, 4},      {live.pcieWidthCurrent, 16},  {live.pcieWidthMax, 16},
        {live.perfState, 2},       {live.throttleReasons, 4},
    };
    for (const Expect& e : fromNvml) {
        EXPECT_EQ(e.v.source, SensorSource::Nvml);
        EXPECT_DOUBLE_EQ(e.v.value, e.value);
    }
    // One call per interface reading: the memory record once for used and total.
    EXPECT_EQ(g_fake.calls["memory"], 1);
    EXPECT_EQ(g_fake.calls["power"], 1);
}

TEST_F(NvmlFake, NotSupportedIsRememberedOtherFailuresAreAskedAgain) {
    FakeDevice d = rtx4090();
    d.answers["power"] = nvml::kErrorNotSupported;
    d.answers["pcie_gen"] = nvml::kErrorNotSupported;
    d.answers["power_limit"] = nvml::kErrorUnknown;
    d.answers["clock_video"] = nvml::kErrorGpuIsLost;
    g_fake.devices.push_back(d);
    open();
    for (int pass = 0; pass < 3; ++pass) {
        live.clear();
        readNvmlPass(block.api, link(), live);
        EXPECT_FALSE(live.powerW.present());
        EXPECT_FALSE(live.pcieGenCurrent.present());
        EXPECT_FALSE(live.powerLimitW.present());
        EXPECT_FALSE(live.videoClockMHz.present());
        EXPECT_TRUE(live.pcieGenMax.present());
        EXPECT_DOUBLE_EQ(live.memoryTotalMB.value, 24564);
    }
    EXPECT_EQ(g_fake.calls["power"], 1);
    EXPECT_EQ(g_fake.calls["pcie_gen"], 1);
    EXPECT_EQ(g_fake.calls["power_limit"], 3);
    EXPECT_EQ(g_fake.calls["clock_video"], 3);
    EXPECT_EQ(g_fake.calls["pcie_gen_max"], 3);
}

TEST_F(NvmlFake, AValueOfThePreviousPassIsNeverRepeated) {
    g_fake.devices.push_back(rtx4090());
    open();
    readNvmlPass(block.api, link(), live);
    ASSERT_DOUBLE_EQ(live.powerW.value, 312.4);
    ASSERT_EQ(live.gpuClockMHz.source, SensorSource::Nvml);
    // Next pass: the power call fails, the classic clock call answered.
    g_fake.devices[0].answers["power"] = nvml::kErrorUnknown;
    live.gpuClockMHz.set(2235, SensorSource::Nvapi);
    readNvmlPass(block.api, link(), live);
    EXPECT_FALSE(live.powerW.present());
    EXPECT_EQ(live.gpuClockMHz.source, SensorSource::Nvapi);
    EXPECT_DOUBLE_EQ(live.gpuClockMHz.value, 2235);
    EXPECT_EQ(g_fake.calls["clock_graphics"], 1);
}

TEST_F(NvmlFake, MissingEntryPointsCountAsUnsupported) {
    g_fake.devices.push_back(rtx4090());
    block.api.getCurrentClocksThrottleReasons = nullptr;
    block.api.getPowerUsage = nullptr;
    open();
    readNvmlPass(block.api, link(), live);
    readNvmlPass(block.api, link(), live);
    EXPECT_FALSE(live.throttleReasons.present());
    EXPECT_FALSE(live.powerW.present());
    EXPECT_TRUE(live.powerLimitW.present());
    EXPECT_NE(link().unsupported & nvLiveBit(NvLive::Power), 0u);
    EXPECT_NE(link().unsupported & nvLiveBit(NvLive::ThrottleReasons), 0u);
}

TEST_F(NvmlFake, InitFailingOrNoMatchingDeviceMeansNoNvmlCalls) {
    struct Case {
        nvml::Return init;
        int nvapiBus;
        bool initialized;
    } const cases[] = {
        {nvml::kErrorDriverNotLoaded, 1, false},  // nvmlInit_v2 fails
        {nvml::kSuccess, 3, true},                // the NVAPI GPU sits on another bus
    };
    for (const Case& c : cases) {
        SetUp();
        g_fake.initAnswer = c.init;
        g_fake.devices.push_back(rtx4090());
        open(c.nvapiBus);
        EXPECT_EQ(block.initialized, c.initialized);
        ASSERT_EQ(block.links.size(), 1u);
        EXPECT_EQ(link().device, nullptr);
        live.clear();
        live.edgeTempC.set(50, SensorSource::Nvapi);
        readNvmlPass(block.api, link(), live);
        EXPECT_TRUE(live.edgeTempC.present());
        EXPECT_FALSE(live.powerW.present());
        EXPECT_FALSE(live.gpuClockMHz.present());
        int deviceCalls = 0;
        for (const auto& kv : g_fake.calls) deviceCalls += kv.second;
        EXPECT_EQ(deviceCalls, 0);
        closeNvml(block);
        EXPECT_EQ(g_fake.shutdowns, c.initialized ? 1 : 0);
    }
}

// ------------------------------------------------------------ the engine on the simulated runtimes

namespace {

std::string profilePath(const char* name) {
    char dir[1024] = {};
    const DWORD n = GetEnvironmentVariableA("QUARVEL_PROFILES", dir, sizeof(dir));
    std::string base = n > 0 && n < sizeof(dir) ? std::string(dir, n) : std::string("standins/profiles");
    return base + "/" + name;
}

class NvmlEngine : public ::testing::Test {
protected:
    void TearDown() override {
        Pelicor::getInstance()->shutdown();
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    }
    Pelicor* start(const char* profile) {
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", profilePath(profile).c_str());
        Pelicor* e = Pelicor::getInstance();
        EXPECT_TRUE(e->init(0, 0, 8, 8, 0, 0));
        return e;
    }
    // One pass as the monitor makes it: the classic getters, then the newer interfaces.
    const LiveSensors& pass(Pelicor* e, int gpu = 0) {
        float a = 0, b = 0, c = 0, d = 0, v = 0;
        int level = 0, k1 = 0, k2 = 0;
        e->getGpuTemperatures(gpu, &a, &b, &c, &d);
        e->getGpuCurrentClocks(gpu, &level, &a, &b, &c, &v);
        e->getFanSpeed(gpu, &a, &b);
        e->getGpuLoad(gpu, &a, &b);
        e->getMemoryUsage(gpu, &k1, &k2, &a);
        e->readLiveSensors(gpu);
        return *e->getLiveSensors(gpu);
    }
};

#define EXPECT_FROM(v, src, lo, hi)               \
    do {                                          \
        EXPECT_EQ((v).source, SensorSource::src); \
        EXPECT_GE((v).value, (lo));               \
        EXPECT_LE((v).value, (hi));               \
    } while (0)

}  // namespace

TEST_F(NvmlEngine, Rtx4090ClassicValuesStayNvmlAddsTheNewOnes) {
    Pelicor* e = start("nv-rtx4090.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    const LiveSensors& l = pass(e);
    // the profile: temp_gpu 56 ~ 8, pstate0 2235 ~ 150, 10501; dedicated 24576 MB
    EXPECT_FROM(l.edgeTempC, Nvapi, 48, 64);
    EXPECT_FROM(l.gpuClockMHz, Nvapi, 2085, 2385);
    EXPECT_FROM(l.memoryClockMHz, Nvapi, 10501, 10501);
    EXPECT_FROM(l.memoryTotalMB, Nvapi, 24576, 24576);
    EXPECT_FROM(l.fanPercent, Nvapi, 26, 46);
    EXPECT_FROM(l.gpuLoadPercent, Nvapi, 10, 80);
    // [nvml]: power 312 ~ 90 W of 450 W, video 1920 ~ 60, PCIe 4.0 x16, throttle 0x4
    EXPECT_FROM(l.powerW, Nvml, 222, 402);
    EXPECT_FROM(l.powerLimitW, Nvml, 450, 450);
    EXPECT_FROM(l.videoClockMHz, Nvml, 1860, 1980);
    EXPECT_FROM(l.pcieGenCurrent, Nvml, 4, 4);
    EXPECT_FROM(l.pcieGenMax, Nvml, 4, 4);
    EXPECT_FROM(l.pcieWidthCurrent, Nvml, 16, 16);
    EXPECT_FROM(l.pcieWidthMax, Nvml, 16, 16);
    EXPECT_FROM(l.throttleReasons, Nvml, 4, 4);
    // the classic processor clock is 0 on this card: NVML's SM clock
    EXPECT_FROM(l.smClockMHz, Nvml, 2085, 2385);
}

TEST_F(NvmlEngine, Rtx5080WithoutTheClassicClockCallGetsItsClocksFromNvml) {
    Pelicor* e = start("nv-rtx5080.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    const LiveSensors& l = pass(e);
    // [nvml]: 2295 ~ 200, 15001, P0; 360 W, 16384 MB, PCIe 5.0 x16
    EXPECT_FROM(l.gpuClockMHz, Nvml, 2095, 2495);
    EXPECT_FROM(l.memoryClockMHz, Nvml, 15001, 15001);
    EXPECT_FROM(l.perfState, Nvml, 0, 0);
    EXPECT_FROM(l.powerLimitW, Nvml, 360, 360);
    EXPECT_FROM(l.pcieGenCurrent, Nvml, 5, 5);
    EXPECT_FROM(l.pcieWidthMax, Nvml, 16, 16);
    EXPECT_FROM(l.edgeTempC, Nvapi, 48, 64);
    float g = 0, m = 0, s = 0, v = 0;
    int level = 0;
    EXPECT_FALSE(e->getGpuCurrentClocks(0, &level, &g, &m, &s, &v));  // the classic call stays missing
}

TEST_F(NvmlEngine, Rtx3060MemoryFromNvmlWhenTheClassicMemoryCallFails) {
    Pelicor* e = start("nv-rtx3060.ini");
    const LiveSensors& l = pass(e);
    // [nvml]: 12288 MB total, 3072 ~ 1024 MB used, 170 W limit
    EXPECT_FROM(l.memoryTotalMB, Nvml, 12288, 12288);
    EXPECT_FROM(l.memoryUsedMB, Nvml, 2048, 4096);
    EXPECT_FROM(l.powerLimitW, Nvml, 170, 170);
    EXPECT_FROM(l.gpuClockMHz, Nvapi, 1120, 1520);
}

TEST_F(NvmlEngine, WithoutAUsableNvmlOnlyTheClassicValues) {
    for (const char* profile : {"nv-gtx480.ini", "nv-nvml-missing.ini", "nv-nvml-init-fails.ini",
                                "nv-nvml-other-bus.ini"}) {
        SCOPED_TRACE(profile);
        Pelicor* e = start(profile);
        ASSERT_GE(e->getGpuCount(), 1);
        EXPECT_FALSE(e->readLiveSensors(0));
        const LiveSensors& l = pass(e);
        EXPECT_EQ(l.edgeTempC.source, SensorSource::Nvapi);
        EXPECT_EQ(l.gpuLoadPercent.source, SensorSource::Nvapi);
        for (const SensorValue* v : {&l.powerW, &l.powerLimitW, &l.videoClockMHz, &l.pcieGenCurrent,
                                     &l.pcieWidthMax, &l.throttleReasons})
            EXPECT_FALSE(v->present());
        TearDown();
    }
}

TEST_F(NvmlEngine, UnsupportedAndFailingNvmlCallsLeaveOnlyTheirValuesEmpty) {
    Pelicor* e = start("nv-nvml-unsupported.ini");
    for (int i = 0; i < 2; ++i) {
        const LiveSensors& l = pass(e);
        EXPECT_FALSE(l.powerW.present());
        EXPECT_FALSE(l.powerLimitW.present());
        EXPECT_FALSE(l.pcieGenCurrent.present());
        EXPECT_FALSE(l.pcieGenMax.present());
        EXPECT_FALSE(l.throttleReasons.present());
        EXPECT_FROM(l.pcieWidthCurrent, Nvml, 16, 16);
        EXPECT_FROM(l.videoClockMHz, Nvml, 1860, 1980);
    }
    const NvmlGpuLink& link = e->core()->nvml.links.at(0);
    EXPECT_NE(link.unsupported & nvLiveBit(NvLive::Power), 0u);
    EXPECT_NE(link.unsupported & nvLiveBit(NvLive::ThrottleReasons), 0u);
    EXPECT_EQ(link.unsupported & nvLiveBit(NvLive::PowerLimit), 0u);  // a failure, asked again
}

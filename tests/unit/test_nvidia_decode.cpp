// Decoding of hand-made NVAPI records: thermal targets, performance-state
// tables, coolers, usages, memory figures, level clocks and SLI flags,
// including drivers that report more entries than a record holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "nvidia/NvapiDecode.h"
#include "nvidia/NvapiInterface.h"
#include "nvidia/NvapiLoader.h"

using namespace Pelicornm;
using namespace nvapi;

namespace {

template <typename Record>
std::unique_ptr<Record> zeroed() {
    return std::unique_ptr<Record>(new Record());
}

void setClock(NvPstate& s, int i, NvU32 domain, NvU32 khz) {
    s.clocks[i].domain = domain;
    s.clocks[i].frequencyKHz = khz;
}

void setVoltage(NvPstate& s, int i, NvU32 domain, NvU32 mv) {
    s.voltages[i].domain = domain;
    s.voltages[i].millivolts = mv;
}

}  // namespace

// Record sizes and version words as published (size in the low 16 bits).
TEST(NvidiaRecords, SizesAndVersionWordsOfTheInterfaceTable) {
    const struct {
        const char* what;
        size_t size, expectedSize;
        uint32_t version, expectedVersion;
    } records[] = {
        {"driver version", sizeof(NvDisplayDriverVersion), 140, kDisplayDriverVersionVer, 0x1008C},
        {"thermal settings", sizeof(NvThermalSettings), 68, kThermalSettingsVer, 0x10044},
        {"driver memory info", sizeof(NvDisplayDriverMemoryInfo), 24, kDisplayDriverMemoryInfoVer, 0x20018},
        {"perf-state table", sizeof(NvPerfStatesTable), 9364, kPerfStatesTableVer, 0x22494},
        {"cooler settings", sizeof(NvCoolerSettings), 1288, kCoolerSettingsVer, 0x30508},
        {"usages", sizeof(NvUsages), 136, kUsagesVer, 0x10088},
        {"active application", sizeof(NvActiveApp), 264, kActiveAppVer, 0x20108},
        {"level clocks", sizeof(NvLevelClocks), 10868, kLevelClocksVer, 0x12A74},
    };
    for (const auto& r : records) {
        EXPECT_EQ(r.size, r.expectedSize) << r.what;
        EXPECT_EQ(r.version, r.expectedVersion) << r.what;
    }
}

TEST(NvidiaRecords, VersionWordsCarrySizeAndVersion) {
    EXPECT_EQ(makeVersion(140, 1), 0x1008Cu);
    EXPECT_EQ(kPerfStatesTableVer, 0x22494u);
    EXPECT_EQ(kCoolerSettingsVer, 0x30508u);
    EXPECT_EQ(kLevelClocksVer, 0x12A74u);
}

TEST(NvidiaThermal, TargetsSelectSlots) {
    struct Case {
        NvU32 target;
        int slot;
    } cases[] = {// slots: 0 GPU, 1 power supply, 2 board, 3 memory
                 {1, 0}, {2, 3}, {4, 1}, {8, 2}, {0, -1}, {3, -1}, {16, -1}};
    for (const Case& c : cases) EXPECT_EQ(thermalTargetSlot(c.target), c.slot) << c.target;
}

TEST(NvidiaThermal, SensorsFillTheirSlotsOnly) {
    NvThermalSettings s = {};
    s.count = 3;
    s.sensor[0] = {1, 0, 105, 71, 8};  // board
    s.sensor[1] = {1, 0, 105, 83, 1};  // GPU
    s.sensor[2] = {1, 0, 105, 99, 3};  // unknown target: no slot
    TemperatureReading slots[kTempSlotCount];
    slots[kTempMemory].current = 12.0f;
    applyThermalSettings(s, slots);
    EXPECT_EQ(slots[0].current, 83.0f);  // GPU
    EXPECT_EQ(slots[2].current, 71.0f);  // board
    EXPECT_EQ(slots[3].current, 12.0f);  // memory, untouched
    EXPECT_EQ(slots[1].current, 0.0f);   // power supply
    // The extremes are left to the facade.
    EXPECT_EQ(slots[kTempGpu].min, 1000.0f);

    float c = -1.0f;
    EXPECT_TRUE(thermalTargetTemperature(s, kThermalTargetGpu, &c));
    EXPECT_EQ(c, 83.0f);
    EXPECT_FALSE(thermalTargetTemperature(s, kThermalTargetMemory, &c));
}

TEST(NvidiaPerfStates, ClocksAreFoundByDomainAndVoltageByCoreDomain) {
    auto t = zeroed<NvPerfStatesTable>();
    t->numPstates = 2;
    t->numClocks = 3;
    t->numVoltages = 2;
    NvPstate& p0 = t->pstates[0];
    p0.stateId = 0;
    setClock(p0, 0, kClockMemory, 1848000);
    setClock(p0, 1, kClockProcessor, 1401000);
    setClock(p0, 2, kClockGraphics, 700500);
    setVoltage(p0, 0, 1, 1200);
    setVoltage(p0, 1, kVoltageCore, 962);
    NvPstate& p1 = t->pstates[1];
    p1.stateId = 12;
    setClock(p1, 0, kClockGraphics, 50000);
    setClock(p1, 1, kClockMemory, 135000);
    setClock(p1, 3, kClockProcessor, 101000);  // beyond numClocks: not read

    PerfState out[4];
    ASSERT_EQ(decodePerfStates(*t, out, 4), 2);
    EXPECT_EQ(out[0].stateId, 0);
    EXPECT_FLOAT_EQ(out[0].gpuClockMHz, 700.5f);
    EXPECT_FLOAT_EQ(out[0].memoryClockMHz, 1848.0f);
    EXPECT_FLOAT_EQ(out[0].shaderClockMHz, 1401.0f);
    EXPECT_FLOAT_EQ(out[0].voltage, 0.962f);
    EXPECT_EQ(out[1].stateId, 12);
    EXPECT_FLOAT_EQ(out[1].gpuClockMHz, 50.0f);
    EXPECT_FLOAT_EQ(out[1].shaderClockMHz, 0.0f);
    EXPECT_FLOAT_EQ(out[1].voltage, 0.0f);

    // A smaller array takes only what fits.
    EXPECT_EQ(decodePerfStates(*t, out, 1), 1);
    EXPECT_EQ(decodePerfStates(*t, nullptr, 4), 0);
}

TEST(NvidiaPerfStates, ReportedCountsAboveTheRecordAreClamped) {
    auto t = zeroed<NvPerfStatesTable>();
    t->numPstates = 20;
    t->numClocks = 40;
    t->numVoltages = 20;
    // The record holds 16 states of 32 clocks and 16 voltages each.
    for (int i = 0; i < 16; ++i) {
        t->pstates[i].stateId = static_cast<NvU32>(i);
        for (int c = 0; c < 32; ++c) setClock(t->pstates[i], c, 1, 999000);
        for (int v = 0; v < 16; ++v) setVoltage(t->pstates[i], v, 1, 1300);
    }
    NvPstate& p0 = t->pstates[0];
    setClock(p0, 0, kClockGraphics, 700000);
    // Read as a 33rd clock, the first voltage would be a 1234 MHz shader clock.
    setVoltage(p0, 0, kClockProcessor, 1234000);
    // Read as a 17th voltage, the next state's first words would be a core
    // voltage of 4 mV.
    t->pstates[1].stateId = kVoltageCore;
    t->pstates[1].clocks[0].domain = 4;

    EXPECT_EQ(perfStateCountOf(*t), 16);
    PerfState out[32];
    EXPECT_EQ(decodePerfStates(*t, out, 32), 16);
    EXPECT_FLOAT_EQ(out[0].gpuClockMHz, 700.0f);
    EXPECT_FLOAT_EQ(out[0].shaderClockMHz, 0.0f);
    EXPECT_FLOAT_EQ(out[0].voltage, 0.0f);
    EXPECT_EQ(out[15].stateId, 15);
    EXPECT_EQ(decodePerfState(*t, 16).stateId, 0);  // no 17th state
}

TEST(NvidiaCooler, FirstFanAmongTheReportedCoolers) {
    struct Case {
        NvU32 count;
        int fanAt;  // -1: none of type 1
        int expected;
    } cases[] = {
        {0, 0, -1},    // a fan that is not counted
        {1, 1, -1},
        {3, 1, 1},
        {20, 19, 19},  // the last slot counts
        {24, -1, -1},  // more coolers than the record holds, none a fan
    };
    for (const Case& c : cases) {
        NvCoolerSettings s = {};
        s.count = c.count;
        for (int i = 0; i < 20; ++i) s.cooler[i].type = 2;  // the record's 20 coolers
        if (c.fanAt >= 0) s.cooler[c.fanAt].type = kCoolerTypeFan;
        EXPECT_EQ(findFanCooler(s), c.expected) << "count " << c.count;
    }
}

TEST(NvidiaUsages, LoadsComeFromWordsFourEightAndTwelve) {
    NvUsages u = {};
    for (int i = 0; i < kUsageWords; ++i) u.words[i] = 1000 + static_cast<NvU32>(i);
    u.words[3] = 87;
    u.words[7] = 41;
    u.words[11] = 9;
    const UsageLoads l = decodeUsages(u);
    EXPECT_EQ(l.gpuPercent, 87.0f);
    EXPECT_EQ(l.memoryControllerPercent, 41.0f);
    EXPECT_EQ(l.videoEnginePercent, 9.0f);
}

// The log's "Usage[i]" lines show word i + 2, and the last one is word 33, the
// last of the 136-byte record.
TEST(NvidiaUsages, LogLinesShowWordsTwoToThirtyThree) {
    NvUsages u = {};
    for (int i = 0; i < 34; ++i) u.words[i] = 1000 + static_cast<NvU32>(i);
    const std::vector<int> values = usageLogValues(u);
    ASSERT_EQ(values.size(), 32u);
    EXPECT_EQ(values.front(), 1002);
    EXPECT_EQ(values[3], 1005);
    EXPECT_EQ(values.back(), 1033);
}

TEST(NvidiaMemory, UsedPercentWithoutOverflow) {
    struct Case {
        uint32_t dedicated, available;
        float expected;
    } cases[] = {
        {1048576, 524288, 50.0f},
        {1572864, 1150000, 27.0f},        // 100 - 73 (integer division)
        {1048576, 1048576, 0.0f},
        {25165824, 23068672, 9.0f},       // 24 GB card: available x 100 exceeds 2^31
        {4000000000u, 1000000000u, 75.0f},
        {0, 1000, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoryUsedPercent(c.dedicated, c.available), c.expected) << c.dedicated << " " << c.available;
}

TEST(NvidiaMemory, TypeNames) {
    const char* names[] = {"unknown", "SDRAM", "DDR1", "DDR2", "GDDR2", "GDDR3",
                           "GDDR4",   "DDR3",  "GDDR5", "unknown"};
    for (int i = 0; i <= 9; ++i) EXPECT_STREQ(memoryTypeName(i), names[i]) << i;
    EXPECT_STREQ(memoryTypeName(-1), "unknown");
}

TEST(NvidiaLevelClocks, PositiveClocksByDomainUntilAllThreeAreKnown) {
    auto r = zeroed<NvLevelClocks>();
    r->levelCount = 3;
    r->entries[0] = {kClockGraphics, 0, 0, {}};       // not positive: skipped
    r->entries[1] = {1, 0, 350000, {}};               // another domain
    r->entries[2] = {kClockGraphics, 0, 700000, {}};
    r->entries[3] = {kClockMemory, 0, 1848000, {}};
    r->entries[4] = {kClockProcessor, 0, 1401000, {}};
    r->entries[5] = {kClockGraphics, 0, 123000, {}};  // after all three: not read
    int g = 0, m = 0, s = 0;
    decodeLevelClocks(*r, &g, &m, &s);
    EXPECT_EQ(g, 700000);
    EXPECT_EQ(m, 1848000);
    EXPECT_EQ(s, 1401000);

    int only = 0;
    decodeLevelClocks(*r, nullptr, &only, nullptr);  // absent outputs are fine
    EXPECT_EQ(only, 1848000);
}

TEST(NvidiaLevelClocks, WalkStopsAfterThirtyTwoEntries) {
    auto r = zeroed<NvLevelClocks>();
    r->entries[0] = {kClockGraphics, 0, 700000, {}};
    // A 33rd entry would begin right after the 32nd: a shader clock there
    // must not be taken.
    NvLevelClockEntry beyond = {kClockProcessor, 0, 999000, {}};
    std::memcpy(r->reserved2, &beyond, sizeof(beyond));
    int g = 0, m = 0, s = 0;
    decodeLevelClocks(*r, &g, &m, &s);
    EXPECT_EQ(g, 700000);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
}

TEST(NvidiaControlPanel, SliModeFromFlags) {
    struct Case {
        uint32_t flags;
        int mode;
    } cases[] = {{0x00000001, 0}, {0x10000000, 5}, {0x10000001, 1}, {0x10000003, 1},
                 {0x10000002, 3}, {0x10000006, 3}, {0x10000004, 4}, {0x10000008, 5}};
    for (const Case& c : cases) EXPECT_EQ(sliModeFromFlags(c.flags), c.mode) << std::hex << c.flags;
}

TEST(NvidiaPci, DeviceWordSplitsIntoVendorAndDevice) {
    EXPECT_EQ(pciLowWord(0x06C010DEu), 0x10DE);
    EXPECT_EQ(pciHighWord(0x06C010DEu), 0x06C0);
    EXPECT_EQ(pciHighWord(0xFFFF0000u), 0xFFFF);
}

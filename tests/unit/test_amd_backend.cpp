// The AMD back-end through the real engine: Pelicor::init loads the simulated
// ADL and ATIDL runtimes (built into <build>/standins, found through
// WINEPATH) with a profile from standins/profiles or one written by the test,
// and the facade's GPU list, per-GPU getters and adapter records must show
// what the profile describes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "Pelicor.h"
#include "amd/AdlBlock.h"
#include "amd/AmdBackend.h"
#include "amd/AmdEscape.h"
#include "core/EngineCore.h"
#include "platform/Platform.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

namespace {

std::string shippedProfile(const char* name) {
    const char* dir = std::getenv("QUARVEL_PROFILES");
    return std::string(dir ? dir : "") + "/" + name;
}

// A profile written by the test into the temporary folder.
std::string writeProfile(const char* name, const std::string& text) {
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof(dir), dir);
    const std::string path = std::string(dir) + "quarvel_amd_" + name + ".ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string readFile(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped profile without one of its sections.
std::string withoutSection(const std::string& text, const std::string& section) {
    const std::string header = "[" + section + "]";
    const size_t at = text.find(header);
    if (at == std::string::npos) return text;
    size_t end = text.find("\n[", at + header.size());
    return text.substr(0, at) + (end == std::string::npos ? std::string() : text.substr(end + 1));
}

class AmdEngine : public ::testing::Test {
protected:
    Pelicor* engine = nullptr;

    // Initialises the engine on the profile (no OpenGL probe).
    void start(const std::string& profilePath) {
        ASSERT_TRUE(SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", profilePath.c_str()));
        engine = Pelicor::getInstance();
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->init(0, 0, 64, 64, 0, 0));
        ASSERT_TRUE(engine->isInitialised());
    }
    void stop() {
        if (engine) engine->shutdown();
        engine = nullptr;
    }
    void TearDown() override {
        stop();
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    }
    EngineCore& core() { return *engine->core(); }
    const AdlAdapterRecord* adapter(int i) { return engine->getAdlAdapter(i); }
};

void expectLevel(const AdlPerfLevel& l, int engineClock, int memoryClock, int vddc) {
    EXPECT_EQ(l.engineClock, engineClock);
    EXPECT_EQ(l.memoryClock, memoryClock);
    EXPECT_EQ(l.vddc, vddc);
}

// -------------------------------------------------- HD 5870, two outputs

TEST_F(AmdEngine, TwoOutputsOfOneGpuAndAPartnerWithoutDisplay) {
    start(shippedProfile("amd-hd5870-two-outputs.ini"));
    // Bus 5 (adapters 0 and 1) and bus 2 (adapter 2, not present), ADL order.
    ASSERT_EQ(engine->getGpuCount(), 2);
    EXPECT_EQ(engine->getAdlAdapterCount(), 2);
    EXPECT_EQ(engine->getGpuBusId(0), 5);
    EXPECT_EQ(engine->getGpuBusId(1), 2);
    EXPECT_EQ(engine->gpu(0)->adlAdapterIndex, 0);
    EXPECT_EQ(engine->gpu(1)->adlAdapterIndex, 2);
    ASSERT_TRUE(engine->sortGpusByBusId());
    EXPECT_EQ(engine->getGpuBusId(0), 2);
    EXPECT_EQ(engine->getGpuBusId(1), 5);

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(engine->getGpuBackend(i), kBackendAdl);
        EXPECT_STREQ(engine->getGpuName(i), "ATI Radeon HD 5870");
        EXPECT_STREQ(engine->getGpuCodename(i), "Cypress");
        int v = 0, d = 0, sv = 0, sd = 0;
        ASSERT_TRUE(engine->getGpuPciIds(i, &v, &d, &sv, &sd));
        EXPECT_EQ(v, 0x1002);
        EXPECT_EQ(d, 0x6898);
        EXPECT_EQ(sv, 0x1002);
        EXPECT_EQ(sd, 0x0B00);
        EXPECT_STREQ(engine->getGpuMemoryTypeName(i), "GDDR5");
    }

    // Adapter records: the two present outputs, not the partner card.
    ASSERT_NE(adapter(0), nullptr);
    ASSERT_NE(adapter(1), nullptr);
    EXPECT_EQ(adapter(2), nullptr);
    EXPECT_EQ(adapter(-1), nullptr);
    EXPECT_EQ(core().adl.enabledAdapterCount, 2);
    EXPECT_EQ(core().adl.adapterCount, 3);
    EXPECT_EQ(adapter(0)->adapterIndex, 0);
    EXPECT_EQ(adapter(1)->adapterIndex, 1);
    const AdlAdapterRecord& a = *adapter(0);
    EXPECT_STREQ(a.name, "ATI Radeon HD 5870");
    EXPECT_EQ(a.memorySize, 1024 * 1024 * 1024);
    EXPECT_STREQ(a.memoryType, "GDDR5");
    EXPECT_EQ(a.memoryBandwidth[0], 153600);
    EXPECT_EQ(a.memoryBandwidth[1], 0);
    EXPECT_GE(a.temperature, 59000);
    EXPECT_LE(a.temperature, 65000);
    EXPECT_EQ(a.fanInfo[0], 20);
    EXPECT_EQ(a.fanInfo[1], 100);
    EXPECT_EQ(a.fanInfo[2], 1000);
    EXPECT_EQ(a.fanInfo[3], 5000);
    EXPECT_GE(a.fanSpeed, 32);  // asked without a unit: percent
    EXPECT_LE(a.fanSpeed, 44);
    ASSERT_EQ(a.levelCount, 3);
    ASSERT_EQ(a.levels.size(), 3u);
    expectLevel(a.levels[0], 15700, 30000, 950);
    expectLevel(a.levels[1], 60000, 120000, 1000);
    expectLevel(a.levels[2], 85000, 120000, 1163);
    EXPECT_EQ(a.engineClockRange.min, 15700);
    EXPECT_EQ(a.engineClockRange.max, 90000);
    EXPECT_EQ(a.engineClockRange.step, 500);
    EXPECT_EQ(a.memoryClockRange.max, 130000);
    EXPECT_EQ(a.vddcRange.min, 950);
    EXPECT_EQ(a.vddcRange.max, 1163);
    EXPECT_TRUE(engine->readAdlPerfLevels(1));
    EXPECT_FALSE(engine->readAdlPerfLevels(2));
}

TEST_F(AmdEngine, LiveSensorsOfAnAmdGpu) {
    start(shippedProfile("amd-hd5870-two-outputs.ini"));
    ASSERT_EQ(engine->getGpuCount(), 2);
    // GPU 0 is adapter 0 on bus 5 (62 ~ 3 degrees, fan 38 ~ 6 %, 1850 ~ 250 RPM).
    float gpuC = 0, boardC = -1, memC = -1, psuC = -1;
    ASSERT_TRUE(engine->getGpuTemperatures(0, &gpuC, &boardC, &memC, &psuC));
    EXPECT_GE(gpuC, 59.0f);
    EXPECT_LE(gpuC, 65.0f);
    EXPECT_EQ(boardC, 0.0f);
    EXPECT_TRUE(engine->isGpuReadingAnswered(0, kReadingTemperatures));
    // ADL stops answering for this adapter: the getter still gives the last
    // value, and says that the driver did not answer.
    const int adapterIndex = engine->gpu(0)->adlAdapterIndex;
    engine->gpu(0)->adlAdapterIndex = 99;
    float again = 0;
    EXPECT_TRUE(engine->getGpuTemperatures(0, &again, nullptr, nullptr, nullptr));
    EXPECT_EQ(again, gpuC);
    EXPECT_FALSE(engine->isGpuReadingAnswered(0, kReadingTemperatures));
    engine->gpu(0)->adlAdapterIndex = adapterIndex;
    ASSERT_TRUE(engine->getGpuTemperatures(0, &gpuC, &boardC, &memC, &psuC));
    EXPECT_TRUE(engine->isGpuReadingAnswered(0, kReadingTemperatures));
    EXPECT_FALSE(engine->isGpuReadingAnswered(7, kReadingTemperatures)) << "no such GPU";
    float percent = 0, rpm = 0;
    ASSERT_TRUE(engine->getFanSpeed(0, &percent, &rpm));
    EXPECT_TRUE(engine->isGpuReadingAnswered(0, kReadingFanRpm));
    EXPECT_GE(percent, 32.0f);
    EXPECT_LE(percent, 44.0f);
    EXPECT_GE(rpm, 1600.0f);
    EXPECT_LE(rpm, 2100.0f);

    ASSERT_EQ(engine->getPerfStateCount(0), 3);
    int id = -1;
    float g = 0, m = 0, s = -1, v = 0;
    ASSERT_TRUE(engine->getPerfState(0, 2, &id, &g, &m, &s, &v));
    EXPECT_EQ(id, 0);
    EXPECT_FLOAT_EQ(g, 850.0f);
    EXPECT_FLOAT_EQ(m, 1200.0f);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(v, 1.163f);
    ASSERT_TRUE(engine->getPerfState(0, 0, &id, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 157.0f);
    EXPECT_FALSE(engine->getPerfState(0, 3, &id, &g, &m, &s, &v));

    int level = 77;
    ASSERT_TRUE(engine->getGpuCurrentClocks(0, &level, &g, &m, &s, &v));
    EXPECT_EQ(level, 77);  // not written for AMD
    EXPECT_FLOAT_EQ(g, 850.0f);
    EXPECT_FLOAT_EQ(m, 1200.0f);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(v, 1.163f);

    // The title temperature of adapter record 0 comes from ADL.
    const float title = readAmdTitleTemperature(core(), 0);
    EXPECT_GE(title, 59.0f);
    EXPECT_LE(title, 65.0f);
    EXPECT_GE(adapter(0)->temperature, 59000);
}

TEST_F(AmdEngine, ShutdownUnloadsTheLibraries) {
    start(shippedProfile("amd-hd5870-two-outputs.ini"));
    EXPECT_NE(GetModuleHandleA("atiadlxx.dll"), nullptr);
    stop();
    EXPECT_EQ(GetModuleHandleA("atiadlxx.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("atipdlxx.dll"), nullptr);
}

// ------------------------------------------------------------------ naming

TEST_F(AmdEngine, CedarWithSubsystem2126IsTheHd6350) {
    start(shippedProfile("amd-68f9-2126.ini"));
    ASSERT_EQ(engine->getGpuCount(), 1);
    EXPECT_STREQ(engine->getGpuName(0), "ATI Radeon HD 6350");
    EXPECT_STREQ(engine->getGpuCodename(0), "Cedar");
    int v = 0, d = 0, sv = 0, sd = 0;
    ASSERT_TRUE(engine->getGpuPciIds(0, &v, &d, &sv, &sd));
    EXPECT_EQ(d, 0x68F9);
    EXPECT_EQ(sv, 0x1028);
    EXPECT_EQ(sd, 0x2126);
    EXPECT_STREQ(engine->getGpuMemoryTypeName(0), "DDR3");
    ASSERT_NE(adapter(0), nullptr);
    EXPECT_STREQ(adapter(0)->name, "AMD Radeon HD 6300 series Graphics");
}

TEST_F(AmdEngine, GpuMissingFromTheDatabaseKeepsTheDriverName) {
    start(shippedProfile("amd-unknown-gpu.ini"));
    ASSERT_EQ(engine->getGpuCount(), 1);
    EXPECT_STREQ(engine->getGpuName(0), "AMD Radeon HD 7900 Series");
    EXPECT_STREQ(engine->getGpuCodename(0), "unknown");
    EXPECT_EQ(engine->getGpuCoreCount(0), 0);
    EXPECT_EQ(engine->getGpuTdpWatts(0), 0);
}

// ---------------------------------------------------------------- failures

TEST_F(AmdEngine, FailedCreateLeavesNoAmdState) {
    start(shippedProfile("amd-init-fails.ini"));
    EXPECT_EQ(engine->getGpuCount(), 0);
    EXPECT_EQ(engine->getAdlAdapterCount(), 0);
    EXPECT_EQ(adapter(0), nullptr);
    EXPECT_FALSE(engine->readAdlPerfLevels(0));
    EXPECT_EQ(core().adl.library, nullptr);
    EXPECT_TRUE(core().adl.adapterInfo.empty());
    EXPECT_EQ(GetModuleHandleA("atiadlxx.dll"), nullptr);
    // Without ADL the title temperature still has atipdlxx.dll.
    EXPECT_FLOAT_EQ(readAmdTitleTemperature(core(), 0), 59.0f);
}

TEST_F(AmdEngine, MissingEntryPointsRemoveOnlyTheirValues) {
    start(shippedProfile("amd-missing-entries.ini"));
    ASSERT_EQ(engine->getGpuCount(), 1);
    EXPECT_STREQ(engine->getGpuName(0), "ATI Radeon HD 5770");
    EXPECT_STREQ(engine->getGpuMemoryTypeName(0), "unknown");
    float gpuC = -1;
    EXPECT_TRUE(engine->getGpuTemperatures(0, &gpuC, nullptr, nullptr, nullptr));
    EXPECT_EQ(gpuC, 0.0f);
    EXPECT_FALSE(engine->isGpuReadingAnswered(0, kReadingTemperatures));
    float percent = 0, rpm = 0;
    EXPECT_FALSE(engine->getFanSpeed(0, &percent, &rpm));
    EXPECT_EQ(engine->getPerfStateCount(0), 0);
    float g = 0, m = 0, s = 0, v = 0;
    EXPECT_FALSE(engine->getPerfState(0, 0, nullptr, &g, &m, &s, &v));
    EXPECT_FALSE(engine->getGpuCurrentClocks(0, nullptr, &g, &m, &s, &v));

    ASSERT_NE(adapter(0), nullptr);
    EXPECT_EQ(adapter(0)->memorySize, 0);
    EXPECT_EQ(adapter(0)->temperature, 0);
    EXPECT_EQ(adapter(0)->levelCount, 0);
    EXPECT_FALSE(engine->readAdlPerfLevels(0));
    EXPECT_FLOAT_EQ(readAmdTitleTemperature(core(), 0), 49.0f);
}

TEST_F(AmdEngine, FailingCallsAndNotSupported) {
    start(shippedProfile("amd-calls-fail.ini"));
    ASSERT_EQ(engine->getGpuCount(), 2);
    ASSERT_NE(adapter(0), nullptr);
    ASSERT_NE(adapter(1), nullptr);
    // Adapter 0: memory and temperature not supported: zeroed.
    EXPECT_EQ(adapter(0)->memorySize, 0);
    EXPECT_STREQ(adapter(0)->memoryType, "");
    EXPECT_EQ(adapter(0)->temperature, 0);
    EXPECT_EQ(adapter(0)->levelCount, 2);
    expectLevel(adapter(0)->levels[1], 85000, 120000, 1163);
    EXPECT_STREQ(engine->getGpuMemoryTypeName(0), "unknown");
    float gpuC = -1;
    EXPECT_TRUE(engine->getGpuTemperatures(0, &gpuC, nullptr, nullptr, nullptr));
    EXPECT_EQ(gpuC, 0.0f);
    float percent = 0, rpm = 0;
    EXPECT_TRUE(engine->getFanSpeed(0, &percent, &rpm));
    EXPECT_FLOAT_EQ(percent, 40.0f);
    EXPECT_FLOAT_EQ(rpm, 2000.0f);

    // GPU 1: the RPM reading fails after the percent one, the levels fail.
    EXPECT_FALSE(engine->getFanSpeed(1, &percent, &rpm));
    EXPECT_FALSE(engine->isGpuReadingAnswered(1, kReadingFanRpm));
    EXPECT_TRUE(engine->isGpuReadingAnswered(0, kReadingFanRpm));
    EXPECT_FLOAT_EQ(engine->gpu(1)->fanPercent, 35.0f);
    EXPECT_FLOAT_EQ(engine->gpu(1)->fanRpm, -1.0f);
    EXPECT_EQ(engine->getPerfStateCount(1), 2);
    float g = 0, m = 0, s = 0, v = 0;
    EXPECT_FALSE(engine->getPerfState(1, 0, nullptr, &g, &m, &s, &v));
    EXPECT_FALSE(engine->getGpuCurrentClocks(1, nullptr, &g, &m, &s, &v));
    EXPECT_FALSE(engine->readAdlPerfLevels(1));
    EXPECT_EQ(adapter(1)->levels.size(), 2u);
    expectLevel(adapter(1)->levels[1], 0, 0, 0);

    // Both title temperatures fall back to atipdlxx.dll: -8 and a reading of 0.
    EXPECT_FLOAT_EQ(readAmdTitleTemperature(core(), 0), 58.0f);
    EXPECT_FLOAT_EQ(readAmdTitleTemperature(core(), 1), 54.0f);
}

TEST_F(AmdEngine, TitleTemperatureWithoutUsableAtidlIsZero) {
    const std::string base = withoutSection(readFile(shippedProfile("amd-calls-fail.ini")), "atidl");
    ASSERT_NE(base.find("[adl-adapter]"), std::string::npos);
    const struct {
        const char* name;
        std::string atidl;
    } cases[] = {
        {"no_atidl", ""},
        {"atidl_unavailable", "[atidl]\navailable = no\ntemperatures = 58\n"},
        {"atidl_no_display", "[atidl]\ndisplays = 40\ntemperatures = 58\n"},
        {"atidl_no_temperature", "[atidl]\nmissing = ATIDL_GetTemperature\ntemperatures = 58\n"},
        {"atidl_fails", "[atidl]\ntemperatures = 58\ntemperature_result = -1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(writeProfile(c.name, base + "\n" + c.atidl));
        EXPECT_EQ(readAmdTitleTemperature(core(), 0), 0.0f);
        EXPECT_EQ(readAmdTitleTemperature(core(), 1), 0.0f);
        stop();
    }
}

TEST_F(AmdEngine, CountsAndTextsBeyondTheRecords) {
    start(shippedProfile("amd-over-capacity.ini"));
    // 300 adapters reported: the engine keeps its bound, 3 are real.
    EXPECT_EQ(core().adl.adapterCount, 256);
    EXPECT_EQ(core().adl.adapterInfo.size(), 256u);
    ASSERT_EQ(engine->getGpuCount(), 2);
    EXPECT_EQ(core().adl.enabledAdapterCount, 2);
    EXPECT_EQ(adapter(2), nullptr);

    // Unterminated driver texts end inside the engine's fields.
    const std::string name = engine->getGpuName(0);
    EXPECT_EQ(name.size(), 127u);
    EXPECT_EQ(name.compare(0, 21, "AMD Radeon HD 7900 wi"), 0);
    EXPECT_EQ(std::strlen(engine->getGpuMemoryTypeName(0)), 127u);
    ASSERT_NE(adapter(0), nullptr);
    EXPECT_EQ(std::strlen(adapter(0)->name), 255u);
    EXPECT_EQ(std::strlen(adapter(0)->memoryType), 255u);
    EXPECT_EQ(std::string(adapter(0)->name).compare(0, 127, name), 0);

    // 100 levels announced, 5 described: the bound holds, the rest are zero.
    ASSERT_EQ(engine->getPerfStateCount(0), 64);
    float g = 0, m = 0, s = 0, v = 0;
    ASSERT_TRUE(engine->getPerfState(0, 4, nullptr, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 900.0f);
    ASSERT_TRUE(engine->getPerfState(0, 63, nullptr, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 0.0f);
    ASSERT_TRUE(engine->getGpuCurrentClocks(0, nullptr, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 900.0f);
    EXPECT_FLOAT_EQ(m, 1250.0f);
    EXPECT_EQ(adapter(0)->levelCount, 64);
    EXPECT_TRUE(engine->readAdlPerfLevels(0));

    // 3 levels announced of a table of 5: only those 3 are read or looked at.
    ASSERT_EQ(engine->getPerfStateCount(1), 3);
    ASSERT_TRUE(engine->getGpuCurrentClocks(1, nullptr, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 600.0f);
    EXPECT_FLOAT_EQ(v, 1.05f);
    ASSERT_NE(adapter(1), nullptr);
    ASSERT_EQ(adapter(1)->levels.size(), 3u);
    expectLevel(adapter(1)->levels[2], 60000, 120000, 1050);
}

TEST_F(AmdEngine, CountOfOdLevelsChangingBetweenCalls) {
    // The driver's level count moves between 1 and 9 while the table has 4.
    start(writeProfile("moving_levels",
                       "[adl]\n[adl-adapter]\nname = ATI Radeon HD 5870\ndevice_id = 0x6898\nbus = 1\n"
                       "od_levels = 5 ~ 4 / 0.05\n"
                       "levels = 157/300/0.95, 400/900/1.0, 850/1200/1.163, 600/1200/1.05\n"));
    ASSERT_EQ(engine->getGpuCount(), 1);
    const int count = engine->getPerfStateCount(0);
    ASSERT_GE(count, 1);
    ASSERT_LE(count, 9);
    for (int pass = 0; pass < 200; ++pass) {
        float g = 0, m = 0, s = 0, v = 0;
        if (engine->getGpuCurrentClocks(0, nullptr, &g, &m, &s, &v)) {
            EXPECT_TRUE(g == 157.0f || g == 400.0f || g == 850.0f) << g;
        }
        engine->getPerfState(0, 0, nullptr, &g, &m, &s, &v);
        EXPECT_EQ(engine->getPerfStateCount(0), count);
        EXPECT_LE(static_cast<size_t>(engine->getPerfStateCount(0)), engine->gpu(0)->perfStates.size());
        Sleep(1);
    }
}

// -------------------------------------------------------------- libraries

TEST_F(AmdEngine, SecondLibraryNameWhenTheFirstIsAbsent) {
    const std::string adapterText = "[adl-adapter]\nname = ATI Radeon HD 5770\ndevice_id = 0x68B8\nbus = 3\n";
    start(writeProfile("xy_only", "[adl]\nlibraries = atiadlxy\n" + adapterText));
    ASSERT_EQ(engine->getGpuCount(), 1);
    EXPECT_STREQ(engine->getGpuName(0), "ATI Radeon HD 5770");
    EXPECT_EQ(GetModuleHandleA("atiadlxx.dll"), nullptr);
    EXPECT_NE(GetModuleHandleA("atiadlxy.dll"), nullptr);
    stop();

    start(writeProfile("no_adl", "[adl]\nlibraries = none\n" + adapterText));
    EXPECT_EQ(engine->getGpuCount(), 0);
    EXPECT_EQ(engine->getAdlAdapterCount(), 0);
    stop();

    // Adapters without an AMD vendor, or none that exists: ADL is let go.
    start(writeProfile("no_amd", "[adl]\n[adl-adapter]\nvendor_id = 0x10DE\nbus = 1\n"
                                 "[adl-adapter]\nexist = no\nbus = 2\n"));
    EXPECT_EQ(engine->getGpuCount(), 0);
    EXPECT_EQ(core().adl.library, nullptr);
    EXPECT_EQ(GetModuleHandleA("atiadlxx.dll"), nullptr);
}

TEST_F(AmdEngine, AdapterInfoMissingOrNoAdapters) {
    const std::string adapterText = "[adl-adapter]\nname = ATI Radeon HD 5770\ndevice_id = 0x68B8\nbus = 3\n";
    for (const std::string& global :
         {std::string("[adl]\nmissing = ADL_Adapter_AdapterInfo_Get\n"), std::string("[adl]\nadapter_count = 0\n"),
          std::string("[adl]\ncount_result = -1\n"), std::string("[adl]\nmissing = ADL_Main_Control_Create\n")}) {
        SCOPED_TRACE(global);
        start(writeProfile("no_info", global + adapterText));
        EXPECT_EQ(engine->getGpuCount(), 0);
        EXPECT_EQ(core().adl.library, nullptr);
        stop();
    }
}

// ------------------------------------------------------------ mixed machine

TEST_F(AmdEngine, MixedMachineSortsBothVendorsByBus) {
    start(shippedProfile("mixed.ini"));
    ASSERT_EQ(engine->getGpuCount(), 4);
    // Discovery order: NVAPI's GPUs, then ADL's.
    EXPECT_EQ(engine->getGpuBackend(0), kBackendNvapi);
    EXPECT_EQ(engine->getGpuBackend(1), kBackendNvapi);
    EXPECT_EQ(engine->getGpuBackend(2), kBackendAdl);
    EXPECT_EQ(engine->getGpuBackend(3), kBackendAdl);
    ASSERT_TRUE(engine->sortGpusByBusId());
    const int buses[] = {1, 3, 5, 7};
    const int backends[] = {kBackendNvapi, kBackendAdl, kBackendNvapi, kBackendAdl};
    const char* names[] = {"NVIDIA GeForce GTX 480", "ATI Radeon HD 5770", "NVIDIA GeForce GTS 450",
                           "AMD Radeon HD 6870"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(engine->getGpuBusId(i), buses[i]);
        EXPECT_EQ(engine->getGpuBackend(i), backends[i]);
        EXPECT_STREQ(engine->getGpuName(i), names[i]);
    }
    EXPECT_STREQ(engine->getGpuCodename(1), "Juniper");
    EXPECT_STREQ(engine->getGpuCodename(3), "Barts XT");
    EXPECT_EQ(engine->getAdlAdapterCount(), 2);
    ASSERT_NE(adapter(0), nullptr);
    EXPECT_EQ(adapter(0)->adapterIndex, 1);  // the HD 6870, the only one present
    EXPECT_EQ(adapter(1), nullptr);
    float g = 0, m = 0, s = 0, v = 0;
    ASSERT_TRUE(engine->getGpuCurrentClocks(3, nullptr, &g, &m, &s, &v));
    EXPECT_FLOAT_EQ(g, 900.0f);
    EXPECT_FLOAT_EQ(m, 1050.0f);
}

// --------------------------------- an AMD primary display (fake platform)

class FixedEscape : public AmdEscapePort {
public:
    int count = 2;
    bool fail = false;
    int calls = 0;
    bool d3dkmtPrivateEscape(void* data, unsigned size, long* status, AmdEscapeFailure* why) override {
        ++calls;
        if (fail) {
            *why = AmdEscapeFailure::NoPrimaryAdapter;
            return false;
        }
        writeEscapeWord(static_cast<unsigned char*>(data), kAmdEscapeCountOffset, static_cast<unsigned>(count));
        (void)size;
        *status = 0;
        return true;
    }
    int displayExtEscape(int, const void*, int, void*, int) override { return -1; }
};

class AmdPrimary : public AmdEngine {
protected:
    ScopedFakePlatform fake;
    FixedEscape escape;
    AmdEscapePort* previous = nullptr;

    void SetUp() override {
        const std::string key =
            "System\\CurrentControlSet\\Control\\Video\\{5B45201D-F2F2-4F3B-85BB-30FF1F953599}\\0000";
        fake.displays.add("\\\\.\\DISPLAY1", "ATI Radeon HD 5870", kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                          "PCI\\VEN_1002&DEV_6898&SUBSYS_0B001002&REV_00", ("\\Registry\\Machine\\" + key).c_str());
        fake.displays.add("\\\\.\\DISPLAY2", "ATI Radeon HD 5870", kDisplayDeviceAttachedToDesktop,
                          "PCI\\VEN_1002&DEV_6898&SUBSYS_0B001002&REV_00", ("\\Registry\\Machine\\" + key).c_str());
        fake.registry.setString(key, "MatchingDeviceId", "pci\\ven_1002&dev_6898");
        fake.registry.setString(key, "DriverVersion", "8.821.0.0");
        fake.registry.setString(key, "DriverDate", "3-29-2011");
        fake.registry.setString(key, "Catalyst_Version", "11.4");
        fake.registry.setString(key, "ReleaseVersion", "8.821-110329a-116144E-ATI");
        previous = setAmdEscapePort(&escape);
    }
    void TearDown() override {
        AmdEngine::TearDown();
        setAmdEscapePort(previous);
    }
};

TEST_F(AmdPrimary, CrossFireCountBecomesTheGpuCounts) {
    escape.count = 2;
    start(shippedProfile("amd-hd5870-two-outputs.ini"));
    EXPECT_EQ(escape.calls, 1);
    EXPECT_EQ(engine->getVendorKind(), 2);
    EXPECT_EQ(core().adl.multiGpuAdapterCount, 2);
    EXPECT_EQ(engine->getPhysicalGpuCount(), 2);
    EXPECT_EQ(engine->getLogicalGpuCount(), 2);
    EXPECT_STREQ(engine->getPrimaryGpuName(), "ATI Radeon HD 5870");
    // Every AMD GPU record took the driver key of the matching display device.
    ASSERT_EQ(engine->getGpuCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(engine->getGpuDriverString(i), "8.821.0.0");
        EXPECT_STREQ(engine->getGpuCatalystVersion(i), "11.4");
    }
    const float title = engine->getGpuTemperatureForTitle(0);
    EXPECT_GE(title, 59.0f);
    EXPECT_LE(title, 65.0f);
}

TEST_F(AmdPrimary, FailedEscapeCountsOneGpu) {
    escape.fail = true;
    start(shippedProfile("amd-hd5870-two-outputs.ini"));
    EXPECT_EQ(core().adl.multiGpuAdapterCount, 1);
    EXPECT_EQ(engine->getPhysicalGpuCount(), 1);
    EXPECT_EQ(engine->getLogicalGpuCount(), 1);
}

TEST_F(AmdPrimary, TitleTemperatureFallsBackToAtidlThroughTheFacade) {
    start(shippedProfile("amd-calls-fail.ini"));
    EXPECT_FLOAT_EQ(engine->getGpuTemperatureForTitle(0), 58.0f);
    EXPECT_FLOAT_EQ(engine->getGpuTemperatureForTitle(1), 54.0f);
    // An adapter record that does not exist: ADL is skipped, ATIDL has no
    // adapter 2 either.
    EXPECT_EQ(engine->getGpuTemperatureForTitle(2), 0.0f);
}

// ------------------------------------------------------------ real Win32

TEST(AmdEscapeWin32, QueryUnderWineGivesACountOrZero) {
    EngineCore core;
    EXPECT_GE(queryAmdMultiGpuAdapters(core), 0);
}

}  // namespace

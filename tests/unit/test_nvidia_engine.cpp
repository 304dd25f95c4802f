// The NVIDIA back-end through the whole engine: the simulated NVAPI and
// control-panel libraries (standins/nvapi, standins/nvcpl) answer for the
// GPUs of the nv-*.ini profiles.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FakePlatform.h"
#include "Pelicor.h"
#include "core/EngineCore.h"
#include "nvidia/NvidiaBackend.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

namespace {

std::string profilePath(const char* name) {
    char dir[1024] = {};
    const DWORD n = GetEnvironmentVariableA("QUARVEL_PROFILES", dir, sizeof(dir));
    std::string base = n > 0 && n < sizeof(dir) ? std::string(dir, n) : std::string("standins/profiles");
    return base + "/" + name;
}

void useProfile(const char* name) {
    SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", name ? profilePath(name).c_str() : nullptr);
}

// The engine on Wine's own display adapter (not NVIDIA): NVAPI discovery
// runs, the primary-adapter facts stay Wine's.
class NvidiaEngineTest : public ::testing::Test {
protected:
    void TearDown() override {
        Pelicor::getInstance()->shutdown();
        useProfile(nullptr);
    }
    Pelicor* start(const char* profile) {
        useProfile(profile);
        Pelicor* e = Pelicor::getInstance();
        EXPECT_TRUE(e->init(0, 0, 8, 8, 0, 0));
        EXPECT_TRUE(e->isInitialised());
        return e;
    }
    GpuRecord& record(Pelicor* e, int i) { return *(*e->gpuList())[static_cast<size_t>(i)]; }
};

// The same with an NVIDIA primary display device, so that the snapshot,
// the title temperature and the control panel take the NVIDIA road.
class NvidiaPrimaryTest : public NvidiaEngineTest {
protected:
    Pelicor* startPrimary(const char* profile, const char* deviceId) {
        fake.displays.add("\\\\.\\DISPLAY1", "NVIDIA GeForce", kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                          deviceId, "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{1}\\0000");
        Pelicor* e = start(profile);
        EXPECT_EQ(e->getVendorKind(), kGpuVendorNvidia);
        return e;
    }
    // The control panel is read at the end of the OpenGL probe; these
    // tests skip the probe and read it the way the probe does.
    void readControlPanel(Pelicor* e) {
        ASSERT_TRUE(readNvidiaControlPanel(*e->core()));
        e->takeSnapshot();
    }
    ScopedFakePlatform fake;
};

#define EXPECT_BETWEEN(v, lo, hi) \
    do {                          \
        const double v_ = (v);    \
        EXPECT_GE(v_, (lo));      \
        EXPECT_LE(v_, (hi));      \
    } while (0)

}  // namespace

TEST_F(NvidiaEngineTest, SingleGpuFactsFromNvapi) {
    Pelicor* e = start("nv-gtx480.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    EXPECT_EQ(e->getGpuBackend(0), 1);
    EXPECT_STREQ(e->getGpuName(0), "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(e->getGpuCodename(0), "GF100");
    int v = 0, d = 0, sv = 0, sd = 0;
    ASSERT_TRUE(e->getGpuPciIds(0, &v, &d, &sv, &sd));
    EXPECT_EQ(v, 0x10DE);
    EXPECT_EQ(d, 0x06C0);
    EXPECT_EQ(sv, 0x10DE);
    EXPECT_EQ(sd, 0x0758);
    const GpuRecord& g = record(e, 0);
    EXPECT_EQ(g.rawDeviceId, 0x06C010DE);
    EXPECT_EQ(g.rawSubsystemId, 0x075810DE);
    EXPECT_EQ(g.revisionId, 0xA3);
    EXPECT_EQ(e->getGpuBusId(0), 1);
    EXPECT_EQ(e->getGpuMemorySizeMB(0), 1536);
    EXPECT_EQ(g.physicalFrameBufferKB, 1572864);
    EXPECT_EQ(g.virtualFrameBufferKB, 1835008);
    EXPECT_STREQ(e->getGpuMemoryTypeName(0), "GDDR5");
    int width = 0;
    char location[32] = {};
    EXPECT_TRUE(e->getGpuMemoryBus(0, &width, location));
    EXPECT_EQ(width, 384);
    EXPECT_STREQ(location, "GPU dedicated");
    EXPECT_STREQ(e->getGpuBiosString(0), "70.00.1A.00.02");
    EXPECT_EQ(e->getGpuCoreCount(0), 480);
    EXPECT_EQ(e->getGpuTpcCount(0), 15);
    EXPECT_EQ(e->getGpuTpcMask(0), 0x7FFF);
    EXPECT_EQ(e->getGpuTpcMask2(0), 0x7FFF);
    EXPECT_EQ(e->getGpuSpCount(0), 480);

    EXPECT_STREQ(e->getDriverBranch(), "r260_89");
    EXPECT_EQ(e->getDriverVersionNumber(), 26089);
    const NvapiBlock& nv = e->core()->nvapi;
    EXPECT_STREQ(nv.driverAdapterString, "GeForce GTX 480");
    EXPECT_EQ(nv.physicalGpuCount, 1);
    EXPECT_EQ(nv.logicalGpuCount, 1);
    EXPECT_EQ(nv.displayCount, 1);
    EXPECT_EQ(nv.gpus[0].gpuType, 2);
    EXPECT_STREQ(nv.gpus[0].fullName, "GeForce GTX 480");
    EXPECT_EQ(g.nvDisplayHandle, nv.displayHandles[0]);

    EXPECT_EQ(e->getNvMemoryType(0), 8);
    EXPECT_EQ(e->getNvTpcCount(0), 15);
    EXPECT_EQ(e->getNvSmCount(0), 15);
    EXPECT_EQ(e->getNvMemoryType(1), 0);  // no second physical GPU
}

TEST_F(NvidiaEngineTest, LiveValuesOfOneGpu) {
    Pelicor* e = start("nv-gtx480.ini");
    float gpuC = -1, boardC = -1, memC = -1, psC = -1;
    ASSERT_TRUE(e->getGpuTemperatures(0, &gpuC, &boardC, &memC, &psC));
    EXPECT_BETWEEN(gpuC, 62, 82);
    EXPECT_EQ(boardC, 0.0f);  // the card has a GPU sensor only
    EXPECT_EQ(memC, 0.0f);

    float pct = -1, rpm = -1;
    ASSERT_TRUE(e->getFanSpeed(0, &pct, &rpm));
    EXPECT_BETWEEN(pct, 40, 70);
    EXPECT_BETWEEN(rpm, 2000, 2800);
    EXPECT_TRUE(e->isGpuReadingAnswered(0, kReadingTemperatures));
    EXPECT_TRUE(e->isGpuReadingAnswered(0, kReadingFanRpm));

    float load = -1, mc = -1;
    ASSERT_TRUE(e->getGpuLoad(0, &load, &mc));
    EXPECT_BETWEEN(load, 25, 95);
    EXPECT_BETWEEN(mc, 15, 55);
    EXPECT_EQ(record(e, 0).videoEngineLoadPercent, 0.0f);

    int dedicated = 0, available = 0;
    float used = -1;
    ASSERT_TRUE(e->getMemoryUsage(0, &dedicated, &available, &used));
    EXPECT_EQ(dedicated, 1572864);
    EXPECT_BETWEEN(available, 900000, 1400000);
    EXPECT_EQ(used, static_cast<float>(100 - static_cast<long long>(available) * 100 / dedicated));

    ASSERT_EQ(e->getActive3dAppCount(0), 2);
    EXPECT_EQ(e->getActive3dAppPid(0, 0), 3412);
    EXPECT_STREQ(e->getActive3dAppName(0, 0), "quarvel.exe");
    EXPECT_EQ(e->getActive3dAppPid(0, 1), 5120);
    EXPECT_STREQ(e->getActive3dAppName(0, 1), "fur_bench.exe");
    EXPECT_STREQ(e->getActive3dAppName(0, 2), "");
}

TEST_F(NvidiaEngineTest, PerformanceStatesAndLevelClocks) {
    Pelicor* e = start("nv-gtx480.ini");
    ASSERT_EQ(e->getPerfStateCount(0), 3);
    int id = -1;
    float g = 0, m = 0, s = 0, volt = 0;
    ASSERT_TRUE(e->getPerfState(0, 0, &id, &g, &m, &s, &volt));
    EXPECT_EQ(id, 0);
    EXPECT_BETWEEN(g, 675, 727);  // live around 701
    EXPECT_FLOAT_EQ(m, 1848.0f);
    EXPECT_BETWEEN(s, 1350, 1452);
    EXPECT_FLOAT_EQ(volt, 0.962f);
    ASSERT_TRUE(e->getPerfState(0, 1, &id, &g, &m, &s, &volt));
    EXPECT_EQ(id, 8);
    EXPECT_FLOAT_EQ(g, 405.0f);
    EXPECT_FLOAT_EQ(m, 324.0f);
    EXPECT_FLOAT_EQ(s, 810.0f);
    EXPECT_FLOAT_EQ(volt, 0.875f);
    ASSERT_TRUE(e->getPerfState(0, 2, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 12);
    EXPECT_FALSE(e->getPerfState(0, 3, &id, &g, &m, &s, &volt));

    // Current clocks: the state listed first in the table.
    int level = -1;
    ASSERT_TRUE(e->getGpuCurrentClocks(0, &level, &g, &m, &s, &volt));
    EXPECT_EQ(level, 0);
    EXPECT_FLOAT_EQ(m, 1848.0f);
    EXPECT_FLOAT_EQ(volt, 0.962f);

    ASSERT_EQ(e->getNvPerfLevelCount(0), 3);
    int gk = 0, mk = 0, sk = 0;
    ASSERT_TRUE(e->getNvPerfLevelClocks(0, 1, &gk, &mk, &sk));
    EXPECT_EQ(gk, 405000);
    EXPECT_EQ(mk, 324000);
    EXPECT_EQ(sk, 810000);
    EXPECT_FALSE(e->getNvPerfLevelClocks(0, 3, &gk, &mk, &sk));  // no such level
    EXPECT_FALSE(e->getNvPerfLevelClocks(1, 0, &gk, &mk, &sk));  // no such GPU
    EXPECT_EQ(e->getNvPerfLevelCount(-1), 0);
}

TEST_F(NvidiaEngineTest, SliPairIsOneLogicalGpuOfTwoOnTheSameDisplay) {
    Pelicor* e = start("nv-gtx580-sli.ini");
    ASSERT_EQ(e->getGpuCount(), 2);
    const NvapiBlock& nv = e->core()->nvapi;
    EXPECT_EQ(nv.physicalGpuCount, 2);
    EXPECT_EQ(nv.logicalGpuCount, 1);
    EXPECT_EQ(nv.displayCount, 1);
    EXPECT_EQ(record(e, 0).nvDisplayHandle, nv.displayHandles[0]);
    EXPECT_EQ(record(e, 1).nvDisplayHandle, nv.displayHandles[0]);

    // Discovery order is NVAPI's; sorting puts bus 3 first.
    EXPECT_EQ(e->getGpuBusId(0), 4);
    EXPECT_EQ(e->getGpuBusId(1), 3);
    EXPECT_STREQ(e->getGpuBiosString(0), "70.10.17.00.01");
    ASSERT_TRUE(e->sortGpusByBusId());
    EXPECT_EQ(e->getGpuBusId(0), 3);
    EXPECT_EQ(e->getGpuBusId(1), 4);
    EXPECT_STREQ(e->getGpuBiosString(0), "70.10.17.00.02");
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(e->getGpuName(i), "GeForce GTX 580");
        EXPECT_STREQ(e->getGpuCodename(i), "GF110");
        int d = 0;
        e->getGpuPciIds(i, nullptr, &d, nullptr, nullptr);
        EXPECT_EQ(d, 0x1080);
        float gpuC = 0, boardC = 0;
        ASSERT_TRUE(e->getGpuTemperatures(i, &gpuC, &boardC, nullptr, nullptr));
        EXPECT_BETWEEN(gpuC, 64, 88);
        EXPECT_BETWEEN(boardC, 51, 66);
    }
}

TEST_F(NvidiaEngineTest, WithoutSliEveryGpuDrivesItsOwnDisplay) {
    Pelicor* e = start("nv-gtx580-nosli.ini");
    ASSERT_EQ(e->getGpuCount(), 2);
    const NvapiBlock& nv = e->core()->nvapi;
    EXPECT_EQ(nv.physicalGpuCount, 2);
    EXPECT_EQ(nv.logicalGpuCount, 2);
    EXPECT_EQ(record(e, 0).nvDisplayHandle, nv.displayHandles[0]);
    EXPECT_EQ(record(e, 1).nvDisplayHandle, nv.displayHandles[1]);
    EXPECT_NE(nv.displayHandles[0], nv.displayHandles[1]);
}

TEST_F(NvidiaEngineTest, GpuMissingFromTheDatabaseKeepsTheDriverName) {
    Pelicor* e = start("nv-unknown-gpu.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    EXPECT_STREQ(e->getGpuName(0), "NVIDIA Engineering Sample X1");
    EXPECT_STREQ(e->getGpuCodename(0), "unknown");
    int d = 0;
    e->getGpuPciIds(0, nullptr, &d, nullptr, nullptr);
    EXPECT_EQ(d, 0x1F99);
    EXPECT_EQ(e->getGpuCoreCount(0), 384);
    EXPECT_EQ(e->getGpuTdpWatts(0), 0);
    EXPECT_EQ(e->getGpuMemorySizeMB(0), 2048);
}

TEST_F(NvidiaEngineTest, FailedInitializeLeavesNoNvidiaGpu) {
    Pelicor* e = start("nv-init-fails.ini");
    EXPECT_EQ(e->getGpuCount(), 0);
    const NvapiBlock& nv = e->core()->nvapi;
    EXPECT_FALSE(nv.initialized);
    EXPECT_EQ(nv.physicalGpuCount, 0);
    EXPECT_STREQ(e->getDriverBranch(), "");
    EXPECT_EQ(e->getDriverVersionNumber(), 0);
    EXPECT_EQ(e->getNvPerfLevelCount(0), 0);
    EXPECT_EQ(e->getNvMemoryType(0), 0);
    EXPECT_FALSE(e->getGpuLoad(0, nullptr, nullptr));
    EXPECT_EQ(readNvidiaTitleTemperature(*e->core(), 0), 0.0f);
}

TEST_F(NvidiaEngineTest, WithoutAProfileThereIsNoNvidiaGpu) {
    Pelicor* e = start(nullptr);
    EXPECT_EQ(e->getGpuCount(), 0);
    EXPECT_EQ(e->getDriverVersionNumber(), 0);
}

TEST_F(NvidiaEngineTest, MissingOptionalEntryPoints) {
    Pelicor* e = start("nv-missing-entries.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    // The branch is known, the number came from the missing call.
    EXPECT_STREQ(e->getDriverBranch(), "r195_45");
    EXPECT_EQ(e->getDriverVersionNumber(), 0);
    EXPECT_STREQ(e->getGpuName(0), "NVIDIA GeForce GT 430");
    EXPECT_STREQ(e->getGpuMemoryTypeName(0), "DDR3");
    // No NVAPI core count: the database's.
    EXPECT_EQ(record(e, 0).coreCount, 0);
    EXPECT_EQ(e->getGpuCoreCount(0), 96);

    EXPECT_FALSE(e->getGpuLoad(0, nullptr, nullptr));
    EXPECT_FALSE(e->getMemoryUsage(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(e->getActive3dAppCount(0), 0);
    EXPECT_EQ(e->getNvPerfLevelCount(0), 0);
    int g = 0;
    EXPECT_FALSE(e->getNvPerfLevelClocks(0, 0, &g, nullptr, nullptr));
    // The cooler answers without the tachometer.
    float pct = -1, rpm = 0;
    ASSERT_TRUE(e->getFanSpeed(0, &pct, &rpm));
    EXPECT_EQ(pct, 35.0f);
    EXPECT_EQ(rpm, -1.0f);
    EXPECT_FALSE(e->isGpuReadingAnswered(0, kReadingFanRpm)) << "the RPM given is not a reading";
    EXPECT_EQ(e->getPerfStateCount(0), 2);
}

TEST_F(NvidiaEngineTest, FailingCalls) {
    Pelicor* e = start("nv-calls-fail.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    EXPECT_STREQ(e->getGpuName(0), "NVIDIA GeForce GTX 480");
    float gpuC = -5;
    EXPECT_FALSE(e->getGpuTemperatures(0, &gpuC, nullptr, nullptr, nullptr));
    EXPECT_EQ(gpuC, -5.0f);
    EXPECT_FALSE(e->isGpuReadingAnswered(0, kReadingTemperatures));
    EXPECT_EQ(e->getPerfStateCount(0), 0);
    int id = -1;
    EXPECT_FALSE(e->getPerfState(0, 0, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(e->getGpuCurrentClocks(0, &id, nullptr, nullptr, nullptr, nullptr));

    // No fan among the coolers: false, although the tachometer was read.
    float pct = -7, rpm = -7;
    EXPECT_FALSE(e->getFanSpeed(0, &pct, &rpm));
    EXPECT_EQ(pct, -7.0f);
    EXPECT_BETWEEN(record(e, 0).fanRpm, 1850, 2350);
    EXPECT_EQ(record(e, 0).fanPercent, -1.0f);
}

TEST_F(NvidiaEngineTest, CountsAboveCapacityAreClamped) {
    Pelicor* e = start("nv-over-capacity.ini");
    ASSERT_EQ(e->getGpuCount(), 1);
    EXPECT_EQ(e->core()->nvapi.displayCount, 128);

    ASSERT_EQ(e->getPerfStateCount(0), 16);
    int id = -1;
    float g = 0, m = 0, s = 0, volt = 0;
    ASSERT_TRUE(e->getPerfState(0, 0, &id, &g, &m, &s, &volt));
    EXPECT_EQ(id, 0);
    EXPECT_FLOAT_EQ(g, 701.0f);
    EXPECT_FLOAT_EQ(m, 1848.0f);
    EXPECT_FLOAT_EQ(s, 1401.0f);
    EXPECT_FLOAT_EQ(volt, 0.962f);
    ASSERT_TRUE(e->getPerfState(0, 15, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 15);
    EXPECT_FALSE(e->getPerfState(0, 16, &id, nullptr, nullptr, nullptr, nullptr));

    // The fan is the last of the 20 coolers the record holds.
    float pct = 0;
    ASSERT_TRUE(e->getFanSpeed(0, &pct, nullptr));
    EXPECT_EQ(pct, 44.0f);

    // Three sensors fit; the fourth (board) is not reported.
    float gpuC = 0, boardC = -1, memC = 0, psC = 0;
    ASSERT_TRUE(e->getGpuTemperatures(0, &gpuC, &boardC, &memC, &psC));
    EXPECT_BETWEEN(gpuC, 64, 76);
    EXPECT_EQ(memC, 66.0f);
    EXPECT_EQ(psC, 61.0f);
    EXPECT_EQ(boardC, 0.0f);

    EXPECT_EQ(e->getActive3dAppCount(0), 128);
    EXPECT_EQ(e->getActive3dAppPid(0, 0), 100);
    EXPECT_STREQ(e->getActive3dAppName(0, 1), "second.exe");
    EXPECT_EQ(e->getActive3dAppPid(0, 127), 9127);
    EXPECT_STREQ(e->getActive3dAppName(0, 127), "app127.exe");
    EXPECT_EQ(e->getActive3dAppName(0, 128), nullptr);
}

TEST_F(NvidiaEngineTest, GpuCountsAboveSixtyFourAreClamped) {
    // The runtime counts 96 physical and 80 logical GPUs but writes 64 handles.
    Pelicor* e = start("nv-too-many-gpus.ini");
    const NvapiBlock& nv = e->core()->nvapi;
    EXPECT_EQ(nv.physicalGpuCount, 64);
    EXPECT_EQ(nv.logicalGpuCount, 64);
    ASSERT_EQ(e->getGpuCount(), 64);
    EXPECT_STREQ(e->getGpuName(0), "NVIDIA GeForce GTX 480");
    EXPECT_EQ(e->getNvMemoryType(63), 0);  // a handle the runtime answers nothing for
    EXPECT_EQ(e->getNvMemoryType(64), 0);  // past the list
}

// The profile's [display] section replaces Wine's adapter; the driver key it
// names was written into the test prefix by the test set-up, and the real
// registry procedures read it.
TEST_F(NvidiaEngineTest, SimulatedPrimaryDisplayIsTheProfilesNvidiaAdapter) {
    Pelicor* e = start("nv-gtx480.ini");
    EXPECT_EQ(e->getVendorKind(), 1);
    EXPECT_EQ(e->getVendorId(), 0x10DE);
    EXPECT_EQ(e->getDeviceId(), 0x06C0);
    EXPECT_EQ(e->getSubVendorId(), 0x10DE);
    EXPECT_EQ(e->getSubDeviceId(), 0x0758);
    EXPECT_STREQ(e->getDisplayDeviceString(), "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(e->getPrimaryGpuName(), "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(e->getPrimaryGpuCodename(), "GF100");
    EXPECT_EQ(e->getTdpWatts(), 250);
    EXPECT_BETWEEN(e->getGpuTemperatureForTitle(0), 62, 82);
    // Per-GPU registry step: the key whose MatchingDeviceId names 10DE/06C0.
    EXPECT_STREQ(e->getGpuDriverString(0), "8.17.12.6089");
    EXPECT_STREQ(e->getGpuDriverDate(0), "11-24-2010");
    EXPECT_EQ(e->getGpuMemorySizeMB(0), 1536);
}

TEST_F(NvidiaEngineTest, PerfStateArrayKeepsTheSizeOfTheFirstRead) {
    Pelicor* e = start("nv-gtx480.ini");
    ASSERT_EQ(e->getPerfStateCount(0), 3);
    // The driver now reports 20 states for the same GPU handle: the array
    // allocated for 3 takes 3.
    useProfile("nv-over-capacity.ini");
    int id = -1;
    ASSERT_TRUE(e->getPerfState(0, 2, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(e->getPerfStateCount(0), 3);
    EXPECT_EQ(record(e, 0).perfStates.size(), 3u);
    EXPECT_FALSE(e->getPerfState(0, 3, &id, nullptr, nullptr, nullptr, nullptr));
    // Fewer states: the count follows.
    useProfile("nv-unknown-gpu.ini");
    ASSERT_TRUE(e->getPerfState(0, 1, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 8);
    EXPECT_EQ(e->getPerfStateCount(0), 2);
}

TEST_F(NvidiaPrimaryTest, ControlPanelIsReadOnlyForAnNvidiaPrimary) {
    // Wine's own adapter drives the display, an NVIDIA GPU sits beside it.
    fake.displays.add("\\\\.\\DISPLAY1", "Wine Adapter", kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                      "PCI\\VEN_0000&DEV_0000&SUBSYS_00000000&REV_00", "");
    Pelicor* e = start("nv-gtx480.ini");
    EngineCore& c = *e->core();
    EXPECT_EQ(c.vendorKind, kGpuVendorOther);
    EXPECT_FALSE(readNvidiaControlPanel(c));
    EXPECT_EQ(e->getGpuTemperatureForTitle(0), 0.0f);
    EXPECT_EQ(e->getCplCoreTemperature(), 0);  // thermal function never looked up
    EXPECT_STREQ(e->getCplDisplayBoard(), "GeForce");
    EXPECT_EQ(e->getCplGpuCount(), 1);

    c.vendorKind = kGpuVendorNvidia;
    ASSERT_TRUE(readNvidiaControlPanel(c));
    EXPECT_STREQ(e->getCplDisplayAdapter(), "GeForce GTX 480");
    EXPECT_STREQ(e->getCplDisplayDriver(), "260.89");
    EXPECT_STREQ(e->getCplBusMode(), "PCI-Express");
    EXPECT_EQ(e->getCplBusTransferRate(), 16);
    EXPECT_EQ(e->getCplVideoMemoryMB(), 1536);
    EXPECT_EQ(e->getCplGpuCount(), 1);
    EXPECT_EQ(e->getCplSliGpuCount(), 0);
    EXPECT_STREQ(e->getCplSliMode(), "DISABLED");
    EXPECT_BETWEEN(e->getCplCoreTemperature(), 62, 82);
    EXPECT_BETWEEN(readNvidiaTitleTemperature(c, 0), 62, 82);
    EXPECT_EQ(readNvidiaTitleTemperature(c, 1), 0.0f);
}

TEST_F(NvidiaPrimaryTest, SliSnapshotAndControlPanel) {
    Pelicor* e = startPrimary("nv-gtx580-sli.ini", "PCI\\VEN_10DE&DEV_1080&SUBSYS_085210DE&REV_A1");
    EXPECT_EQ(e->getPhysicalGpuCount(), 2);
    EXPECT_EQ(e->getLogicalGpuCount(), 1);
    EXPECT_EQ(e->getVideoMemorySizeMB(), 1536);
    EXPECT_EQ(e->getShaderCoreCount(), 512);
    EXPECT_BETWEEN(e->getGpuTemperatureForTitle(0), 64, 88);
    EXPECT_BETWEEN(e->getGpuTemperatureForTitle(1), 64, 88);
    EXPECT_EQ(e->getGpuTemperatureForTitle(2), 0.0f);

    readControlPanel(e);
    EXPECT_STREQ(e->getCplDisplayAdapter(), "GeForce GTX 580");
    EXPECT_STREQ(e->getCplDisplayBoard(), "GeForce");
    EXPECT_EQ(e->getCplGpuCount(), 2);
    EXPECT_EQ(e->getCplSliGpuCount(), 2);
    EXPECT_STREQ(e->getCplSliMode(), "AFR");
    EXPECT_STREQ(e->getDriverDescription(), "Forceware 266.99 ()");
    // NVAPI's figures still win over the control panel's.
    EXPECT_EQ(e->getPhysicalGpuCount(), 2);
    EXPECT_EQ(e->getVideoMemorySizeMB(), 1536);
}

TEST_F(NvidiaPrimaryTest, WithoutSliPhysicalAndLogicalCountsAreEqual) {
    Pelicor* e = startPrimary("nv-gtx580-nosli.ini", "PCI\\VEN_10DE&DEV_1080&SUBSYS_085210DE&REV_A1");
    EXPECT_EQ(e->getPhysicalGpuCount(), 2);
    EXPECT_EQ(e->getLogicalGpuCount(), 2);
    readControlPanel(e);
    EXPECT_EQ(e->getCplSliGpuCount(), 0);
    EXPECT_STREQ(e->getCplSliMode(), "DISABLED");
}

TEST_F(NvidiaPrimaryTest, FailedInitializeFallsBackToTheControlPanel) {
    Pelicor* e = startPrimary("nv-init-fails.ini", "PCI\\VEN_10DE&DEV_06C0&SUBSYS_075810DE&REV_A3");
    EXPECT_EQ(e->getGpuCount(), 0);
    EXPECT_EQ(e->getLogicalGpuCount(), 0);
    EXPECT_EQ(e->getPhysicalGpuCount(), 1);  // the control panel's default count
    EXPECT_EQ(e->getGpuTemperatureForTitle(0), 0.0f);
    EXPECT_EQ(e->getShaderCoreCount(), 480);  // the database's
    // The profile has no control-panel section: every call fails, the
    // defaults stay.
    readControlPanel(e);
    EXPECT_STREQ(e->getCplDisplayAdapter(), "");
    EXPECT_EQ(e->getCplGpuCount(), 1);
    EXPECT_EQ(e->getPhysicalGpuCount(), 1);
    EXPECT_STREQ(e->getDriverDescription(), "Unknown version ()");  // not the Forceware form
}

TEST_F(NvidiaPrimaryTest, UnansweredControlPanelQueries) {
    Pelicor* e = startPrimary("nv-calls-fail.ini", "PCI\\VEN_10DE&DEV_06C0&SUBSYS_075810DE&REV_A3");
    EXPECT_EQ(e->getGpuTemperatureForTitle(0), 0.0f);  // thermal call fails
    readControlPanel(e);
    EXPECT_STREQ(e->getCplBusMode(), "n.a.");
    EXPECT_EQ(e->getCplSliGpuCount(), 0);
    EXPECT_EQ(e->getCplVideoMemoryMB(), 1024);
    EXPECT_STREQ(e->getCplDisplayDriver(), "260.89");
}

TEST_F(NvidiaPrimaryTest, ControlPanelBoardTypes) {
    Pelicor* e = startPrimary("nv-unknown-gpu.ini", "PCI\\VEN_10DE&DEV_1F99&SUBSYS_000110DE&REV_A0");
    // No board-type word in the record: the default stays.
    readControlPanel(e);
    EXPECT_STREQ(e->getCplDisplayBoard(), "GeForce");
    EXPECT_EQ(e->getCplVideoMemoryMB(), 2048);
    EXPECT_EQ(e->getVideoMemorySizeMB(), 2048);  // NVAPI frame buffer of the first GPU
    EXPECT_EQ(e->getShaderCoreCount(), 384);
    EXPECT_STREQ(e->getPrimaryGpuCodename(), "n.a.");
}

TEST_F(NvidiaPrimaryTest, InitWithOpenGlReadsTheControlPanel) {
    fake.displays.add("\\\\.\\DISPLAY1", "NVIDIA GeForce GTX 580",
                      kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                      "PCI\\VEN_10DE&DEV_1080&SUBSYS_085210DE&REV_A1",
                      "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{1}\\0000");
    useProfile("nv-gtx580-sli.ini");
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 2, 0));
    if (!e->core()->win.contextReady) GTEST_SKIP() << "no OpenGL context on this display";
    EXPECT_STREQ(e->getCplSliMode(), "AFR");
    EXPECT_EQ(e->getCplSliGpuCount(), 2);
    EXPECT_STREQ(e->getCplDisplayDriver(), "266.99");
    EXPECT_EQ(std::string(e->getDriverDescription()).rfind("Forceware 266.99 (", 0), 0u) << e->getDriverDescription();
    EXPECT_BETWEEN(e->getCplCoreTemperature(), 64, 88);
}

// The facade's lifecycle, snapshot rules and per-GPU getters, driven through
// in-memory display devices and registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "FakePlatform.h"
#include "Pelicor.h"
#include "core/EngineCore.h"
#include "core/EngineLog.h"
#include "core/RenderWindow.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

// This program's allocator: when g_allocationsLeft is n >= 0, the next n
// allocations succeed and every later one fails, as when memory runs out.
namespace {
std::atomic<long> g_allocationsLeft{-1};
}  // namespace

// Out of line, so that the compiler does not pair free() with operator new.
__attribute__((noinline)) void* operator new(std::size_t n) {
    const long left = g_allocationsLeft.load();
    if (left == 0) throw std::bad_alloc();
    if (left > 0) g_allocationsLeft.store(left - 1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char kNvidiaId[] = "PCI\\VEN_10DE&DEV_06C0&SUBSYS_075B10DE&REV_A3";

// The engine's hidden probe windows of this process (other test programs may
// have their own at the same time).
BOOL CALLBACK countOwnProbeWindow(HWND w, LPARAM p) {
    char cls[32] = {};
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && GetClassNameA(w, cls, sizeof(cls)) && std::strcmp(cls, "kdDummyRW") == 0)
        ++*reinterpret_cast<int*>(p);
    return TRUE;
}

int ownProbeWindows() {
    int n = 0;
    EnumWindows(countOwnProbeWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No simulated vendor runtime answers in these tests.
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    }
    void TearDown() override {
        Pelicor* e = Pelicor::getInstance();
        if (!e->shutdown()) {
            // not initialised: still start the next test from a fresh facade
            e->init(0, 0, 8, 8, 0, 0);
            e->shutdown();
        }
    }
    void addPrimary(const char* name, const char* id) {
        fake.displays.add("\\\\.\\DISPLAY1", name, kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                          id, "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{1}\\0000");
    }
    // Takes a snapshot of hand-set core facts.
    Pelicor* snapshotWith(void (*fill)(EngineCore&)) {
        Pelicor* e = Pelicor::getInstance();
        EXPECT_TRUE(e->init(0, 0, 8, 8, 0, 0));
        fill(*e->core());
        e->takeSnapshot();
        return e;
    }

    ScopedFakePlatform fake;
};

TEST_F(FacadeTest, NoPrimaryDisplayDeviceLeavesTheFacadeUninitialised) {
    fake.displays.add("\\\\.\\DISPLAY1", "Secondary", kDisplayDeviceAttachedToDesktop, kNvidiaId, "");
    Pelicor* e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_FALSE(e->isPrimaryAdapterFound());
    EXPECT_FALSE(e->isInitialised());
    EXPECT_STREQ(e->getPrimaryGpuName(), "");
    EXPECT_STREQ(e->getDriverDescription(), "");
    EXPECT_STREQ(e->getBiosVersion(), "");
    EXPECT_EQ(e->getVendorKind(), kGpuVendorNone);
    EXPECT_FALSE(e->shutdown());
    // A later init repeats the probe and now finds the adapter.
    addPrimary("NVIDIA GeForce GTX 480", kNvidiaId);
    EXPECT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_TRUE(e->isInitialised());
    EXPECT_STREQ(e->getPrimaryGpuName(), "NVIDIA GeForce GTX 480");
}

TEST_F(FacadeTest, SecondInitKeepsTheSameWindowAndFacade) {
    addPrimary("NVIDIA GeForce GTX 480", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    RenderWindow* rw = e->renderWindow();
    EXPECT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_EQ(e->renderWindow(), rw);
    EXPECT_EQ(Pelicor::getInstance(), e);
    EXPECT_EQ(ownProbeWindows(), 1);
    EXPECT_TRUE(e->shutdown());
    EXPECT_EQ(ownProbeWindows(), 0);
    // shutdown deleted the facade: the next one starts over, not initialised
    Pelicor* next = Pelicor::getInstance();
    EXPECT_FALSE(next->isInitialised());
    EXPECT_FALSE(next->shutdown());
}

struct PrimaryCase {
    const char* deviceString;
    const char* deviceId;
    int vendorKind;
    const char* name;
    const char* codename;
    int unified, vertex, pixel, textureUnits, rops, tdp;
};

class PrimaryNaming : public FacadeTest, public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(PrimaryNaming, NamesAndFiguresComeFromTheDatabase) {
    const PrimaryCase& c = GetParam();
    addPrimary(c.deviceString, c.deviceId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_EQ(e->getVendorKind(), c.vendorKind);
    EXPECT_STREQ(e->getPrimaryGpuName(), c.name);
    EXPECT_STREQ(e->getPrimaryGpuCodename(), c.codename);
    EXPECT_EQ(e->getShaderCoreCount(), c.unified);
    EXPECT_EQ(e->getVertexShaderUnitCount(), c.vertex);
    EXPECT_EQ(e->getPixelShaderUnitCount(), c.pixel);
    EXPECT_EQ(e->getTextureUnitCount(), c.textureUnits);
    EXPECT_EQ(e->getRopCount(), c.rops);
    EXPECT_EQ(e->getTdpWatts(), c.tdp);
    EXPECT_STREQ(e->getDisplayDeviceString(), c.deviceString);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryNaming,
    ::testing::Values(
        PrimaryCase{"NVIDIA GeForce GTX 480", kNvidiaId, 1, "NVIDIA GeForce GTX 480", "GF100", 480, 0, 0, 0, 0, 250},
        PrimaryCase{"NVIDIA GeForce 7800 GTX", "PCI\\VEN_10DE&DEV_0091&SUBSYS_00000000&REV_A1", 1,
                    "NVIDIA GeForce 7800 GTX", "G70", 0, 8, 24, 24, 16, 81},
        // the subsystem device 0x2126 renames the Cedar part
        PrimaryCase{"AMD Radeon HD 6300 series", "PCI\\VEN_1002&DEV_68F9&SUBSYS_21261028&REV_00", 2,
                    "ATI Radeon HD 6350", "Cedar", 80, 0, 0, 8, 4, 19},
        PrimaryCase{"ATI Radeon HD 5450", "PCI\\VEN_1002&DEV_68F9&SUBSYS_E164174B&REV_00", 2,
                    "ATI Radeon HD 5450", "Cedar", 80, 0, 0, 8, 4, 19},
        PrimaryCase{"Intel(R) HD Graphics 3000", "PCI\\VEN_8086&DEV_0112&SUBSYS_00000000&REV_09", 4,
                    "Intel HD Graphics 3000", "HD 3000", 12, 0, 0, -1, -1, 95},
        // not in the database: the display string, "n.a." and no figures
        PrimaryCase{"Matrox G550", "PCI\\VEN_102B&DEV_2527&SUBSYS_0F831014&REV_01", 5, "Matrox G550", "n.a.", 0,
                    0, 0, 0, 0, 0},
        PrimaryCase{"Wine Adapter", "PCI\\VEN_0000&DEV_0000&SUBSYS_00000000&REV_00", 5, "Wine Adapter", "n.a.",
                    0, 0, 0, 0, 0, 0}));

TEST_F(FacadeTest, BiosVersionTakesTheTextAfterTheWordVersion) {
    addPrimary("NVIDIA GeForce GTX 480", kNvidiaId);
    struct {
        const char* bios;
        const char* expected;
    } cases[] = {
        {"Version 70.00.21", " 70.00.21"},
        {"ATOMBIOSBK-AMD VER012.019.000.001", "ATOMBIOSBK-AMD VER012.019.000.001"},
        {"BIOS Version 62.00.1A.00.02", " 62.00.1A.00.02"},
        {"", "n.a."},
    };
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    for (const auto& c : cases) {
        std::snprintf(e->core()->adapter.biosString, sizeof(e->core()->adapter.biosString), "%s", c.bios);
        e->takeSnapshot();
        EXPECT_STREQ(e->getBiosVersion(), c.expected) << c.bios;
    }
}

TEST_F(FacadeTest, DriverDescriptionFollowsTheVendorAndTheGlDriverName) {
    addPrimary("x", kNvidiaId);
    struct Case {
        int vendorKind;
        const char* cplDriver;
        const char* version;
        const char* catalyst;
        const char* glName;
        const char* expected;
    } cases[] = {
        {1, "258.96", "8.17.12.5896", "", "nvoglv32", "Forceware 258.96 (7-9-2010) - GL:nvoglv32"},
        {1, "258.96", "8.17.12.5896", "", "", "Forceware 258.96 (7-9-2010)"},
        {1, "", "8.17.12.5896", "", "nvoglv32", "8.17.12.5896 (7-9-2010) - GL:nvoglv32"},
        {2, "", "8.782.0.0", "10.10", "atioglxx", "8.782.0.0 - Catalyst 10.10 (7-9-2010) - GL:atioglxx"},
        {2, "", "8.782.0.0", "10.10", "", "8.782.0.0 - Catalyst 10.10 (7-9-2010)"},
        {2, "", "8.782.0.0", "", "", "8.782.0.0 (7-9-2010)"},
        {4, "258.96", "8.15.10.2202", "10.10", "ig4icd32", "8.15.10.2202 (7-9-2010) - GL:ig4icd32"},
        {5, "", "", "", "", "unknown"},
    };
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EngineCore& c = *e->core();
    for (const auto& k : cases) {
        c.vendorKind = k.vendorKind;
        std::snprintf(c.cpl.displayDriver, sizeof(c.cpl.displayDriver), "%s", k.cplDriver);
        std::snprintf(c.adapter.driverVersion, sizeof(c.adapter.driverVersion), "%s", k.version);
        std::snprintf(c.adapter.driverDate, sizeof(c.adapter.driverDate), "%s", "7-9-2010");
        std::snprintf(c.adapter.catalystVersion, sizeof(c.adapter.catalystVersion), "%s", k.catalyst);
        std::snprintf(c.adapter.glDriverName, sizeof(c.adapter.glDriverName), "%s", k.glName);
        e->takeSnapshot();
        EXPECT_STREQ(e->getDriverDescription(), k.expected);
    }
}

TEST_F(FacadeTest, VideoMemoryAndGpuCountsByVendor) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EngineCore& c = *e->core();

    // NVIDIA: NVAPI frame buffer first, then the control panel, then the registry.
    c.vendorKind = kGpuVendorNvidia;
    c.nvapi.physicalGpuCount = 2;
    c.nvapi.logicalGpuCount = 1;
    c.nvapi.gpus[0].physicalFrameBufferKB = 1536 * 1024;
    c.cpl.videoMemoryMB = 1024;
    c.adapter.registryMemorySize = 512ull << 20;
    e->takeSnapshot();
    EXPECT_EQ(e->getVideoMemorySizeMB(), 1536);
    EXPECT_EQ(e->getPhysicalGpuCount(), 2);
    EXPECT_EQ(e->getLogicalGpuCount(), 1);
    c.nvapi.gpus[0].physicalFrameBufferKB = 0;
    e->takeSnapshot();
    EXPECT_EQ(e->getVideoMemorySizeMB(), 1024);
    c.cpl.videoMemoryMB = 0;
    e->takeSnapshot();
    EXPECT_EQ(e->getVideoMemorySizeMB(), 512);
    // no NVAPI GPU: the control panel's GPU count
    c.nvapi.physicalGpuCount = 0;
    c.cpl.gpuCount = 3;
    e->takeSnapshot();
    EXPECT_EQ(e->getPhysicalGpuCount(), 3);
    c.cpl.gpuCount = 0;
    e->takeSnapshot();
    EXPECT_EQ(e->getPhysicalGpuCount(), 1);

    // AMD: both counts from the multi-GPU group, memory from the registry
    // (unsigned: a 3 GB card is 3072 MB, a 6 GB one 6144 MB).
    c.vendorKind = kGpuVendorAmd;
    c.adl.multiGpuAdapterCount = 2;
    c.adapter.registryMemorySize = 3ull << 30;
    e->takeSnapshot();
    EXPECT_EQ(e->getVideoMemorySizeMB(), 3072);
    EXPECT_EQ(e->getPhysicalGpuCount(), 2);
    EXPECT_EQ(e->getLogicalGpuCount(), 2);
    c.adapter.registryMemorySize = 6ull << 30;
    e->takeSnapshot();
    EXPECT_EQ(e->getVideoMemorySizeMB(), 6144);
    // Garbage 8-byte values: from 2^51 bytes on the count would pass INT_MAX.
    const struct {
        unsigned long long bytes;
        int mb;
    } garbage[] = {
        {(1ull << 51) - 1, 2147483647},
        {1ull << 51, 2147483647},
        {0xFFFFFFFFFFFFFFFFull, 2147483647},
    };
    for (const auto& g : garbage) {
        c.adapter.registryMemorySize = g.bytes;
        e->takeSnapshot();
        EXPECT_EQ(e->getVideoMemorySizeMB(), g.mb) << g.bytes;
    }
}

TEST_F(FacadeTest, TextureArraysAndBuffersNeedBothCapabilities) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EngineCore& c = *e->core();
    c.setCapability(30, true);
    e->takeSnapshot();
    EXPECT_FALSE(e->supportsTextureArraysAndBuffers());
    c.setCapability(31, true);
    e->takeSnapshot();
    EXPECT_TRUE(e->supportsTextureArraysAndBuffers());
    // indices beyond the table are ignored on write and read as 0
    c.setCapability(48, true);
    EXPECT_FALSE(e->hasCapability(48));
    EXPECT_FALSE(e->hasCapability(-1));
}

// GPU records made by hand, as a back-end would append them.
GpuRecord* addGpu(Pelicor* e, int bus, const char* name, int backend = kBackendNone) {
    auto g = std::make_unique<GpuRecord>();
    g->busId = bus;
    g->backend = backend;
    std::snprintf(g->name, sizeof(g->name), "%s", name);
    GpuRecord* raw = g.get();
    e->gpuList()->push_back(std::move(g));
    return raw;
}

TEST_F(FacadeTest, SortByBusKeepsEveryGpuAndTheOrderOfEqualBuses) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EXPECT_FALSE(e->sortGpusByBusId());
    addGpu(e, 7, "a");
    EXPECT_TRUE(e->sortGpusByBusId());
    addGpu(e, -1, "b");
    addGpu(e, 3, "c");
    addGpu(e, -1, "d");
    addGpu(e, 3, "e");
    addGpu(e, 1, "f");
    EXPECT_TRUE(e->sortGpusByBusId());
    std::string order;
    for (int i = 0; i < e->getGpuCount(); ++i) order += e->getGpuName(i);
    EXPECT_EQ(order, "bdfcea");
    EXPECT_EQ(e->getGpuBusId(0), -1);
    EXPECT_EQ(e->getGpuBusId(5), 7);
}

TEST_F(FacadeTest, PerGpuGettersRejectBadIndicesAndOtherBackends) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    GpuRecord* g = addGpu(e, 1, "plain");
    g->memoryBusWidth = 384;
    g->memoryLocation = 1;
    for (int bad : {-1, 1, 1000}) {
        EXPECT_EQ(e->getGpuName(bad), nullptr);
        EXPECT_EQ(e->getGpuBusId(bad), -1);
        EXPECT_EQ(e->getGpuMemorySizeMB(bad), 0);
        EXPECT_FALSE(e->getGpuTemperatures(bad, nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(e->getFanSpeed(bad, nullptr, nullptr));
        EXPECT_EQ(e->getPerfStateCount(bad), 0);
        EXPECT_EQ(e->getActive3dAppName(bad, 0), nullptr);
        EXPECT_EQ(e->getGpuTdpWatts(bad), 0);
    }
    // a record of neither back-end refreshes nothing
    EXPECT_FALSE(e->getGpuTemperatures(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(e->getGpuLoad(0, nullptr, nullptr));
    EXPECT_FALSE(e->getMemoryUsage(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(e->getActive3dAppCount(0), 0);
    int pid = 0;
    EXPECT_FALSE(e->getPerfState(0, 0, &pid, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(e->getActive3dAppPid(0, 128), 0);

    int width = 0;
    char location[32];
    struct {
        int location;
        const char* text;
    } locations[] = {{1, "GPU dedicated"}, {2, "Sys shared"}, {3, "Sys dedicated"}, {0, "Unknown"}, {9, "Unknown"}};
    for (const auto& l : locations) {
        g->memoryLocation = l.location;
        ASSERT_TRUE(e->getGpuMemoryBus(0, &width, location));
        EXPECT_STREQ(location, l.text);
    }
    EXPECT_EQ(width, 384);
}

TEST_F(FacadeTest, MinAndMaxTemperaturesFollowEachSlotSeparately) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    GpuRecord* g = addGpu(e, 1, "t");
    float gpu, board, mem, psu;
    // before any reading the extremes are the initial sentinels folded with 0
    g->temperatures[kTempGpu].current = 60;
    g->temperatures[kTempBoard].current = 40;
    ASSERT_TRUE(e->getGpuMinTemperatures(0, &gpu, &board, &mem, &psu));
    EXPECT_FLOAT_EQ(gpu, 60);
    EXPECT_FLOAT_EQ(board, 40);
    g->temperatures[kTempGpu].current = 70;
    g->temperatures[kTempBoard].current = 35;
    ASSERT_TRUE(e->getGpuMinTemperatures(0, &gpu, &board, &mem, &psu));
    EXPECT_FLOAT_EQ(gpu, 60);
    EXPECT_FLOAT_EQ(board, 35);
    ASSERT_TRUE(e->getGpuMaxTemperatures(0, &gpu, &board, &mem, &psu));
    EXPECT_FLOAT_EQ(gpu, 70);
    EXPECT_FLOAT_EQ(board, 35);
    g->temperatures[kTempBoard].current = 45;
    ASSERT_TRUE(e->getGpuMaxTemperatures(0, &gpu, &board, nullptr, nullptr));
    EXPECT_FLOAT_EQ(gpu, 70);
    EXPECT_FLOAT_EQ(board, 45);
    ASSERT_TRUE(e->getGpuMinTemperatures(0, &gpu, &board, nullptr, nullptr));
    EXPECT_FLOAT_EQ(board, 35);
}

// The record's slots are GPU, power supply, board, memory; the getters answer
// in the order GPU, board, memory, power supply. Four different values show
// each output comes from its own slot.
TEST_F(FacadeTest, TemperatureOutputsComeFromTheirOwnSlots) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    GpuRecord* g = addGpu(e, 1, "t");
    const float slotValues[4] = {61.0f, 42.0f, 53.0f, 74.0f};  // GPU, power supply, board, memory
    for (int s = 0; s < 4; ++s) g->temperatures[s].current = slotValues[s];
    float gpu = 0, board = 0, mem = 0, psu = 0;
    ASSERT_TRUE(e->getGpuMinTemperatures(0, &gpu, &board, &mem, &psu));
    EXPECT_EQ(gpu, 61.0f);
    EXPECT_EQ(board, 53.0f);
    EXPECT_EQ(mem, 74.0f);
    EXPECT_EQ(psu, 42.0f);
    for (int s = 0; s < 4; ++s) g->temperatures[s].current = slotValues[s] + 10.0f;
    ASSERT_TRUE(e->getGpuMaxTemperatures(0, &gpu, &board, &mem, &psu));
    EXPECT_EQ(gpu, 71.0f);
    EXPECT_EQ(board, 63.0f);
    EXPECT_EQ(mem, 84.0f);
    EXPECT_EQ(psu, 52.0f);
}

TEST_F(FacadeTest, MonitorUnitCountsFallBackToTheDatabaseOnce) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    GpuRecord* g = addGpu(e, 1, "g");
    g->vendorId = 0x10DE;
    g->deviceId = 0x0090;  // G70: 8 vertex, 24 pixel, 81 W
    EXPECT_EQ(e->getGpuTdpWatts(0), 81);
    EXPECT_EQ(e->getGpuVertexShaderUnitCount(0), 8);
    EXPECT_EQ(e->getGpuPixelShaderUnitCount(0), 24);
    EXPECT_EQ(e->getGpuCoreCount(0), 0);
    EXPECT_EQ(g->tdpWatts, 81);
    g->coreCount = 17;  // a value the back-end stored wins
    EXPECT_EQ(e->getGpuCoreCount(0), 17);
}

TEST_F(FacadeTest, GetInstanceAnswersNullWhenMemoryRunsOut) {
    addPrimary("x", kNvidiaId);
    ASSERT_TRUE(Pelicor::getInstance()->init(0, 0, 8, 8, 0, 0));
    ASSERT_TRUE(Pelicor::getInstance()->shutdown());  // no facade now
    int nulls = 0;
    for (long failAt = 0; failAt < 64; ++failAt) {
        Pelicor* e = nullptr;
        bool threw = false;
        g_allocationsLeft.store(failAt);
        try {
            e = Pelicor::getInstance();
        } catch (...) {
            threw = true;
        }
        g_allocationsLeft.store(-1);
        EXPECT_FALSE(threw) << "allocation " << failAt;
        if (!e) {
            ++nulls;
            continue;
        }
        // Enough memory: a whole facade that works.
        EXPECT_TRUE(e->init(0, 0, 8, 8, 0, 0));
        EXPECT_TRUE(e->isInitialised());
        break;
    }
    // The facade, its render window and its core each take one allocation.
    EXPECT_GE(nulls, 3);
}

TEST(EngineLog, DisabledLogsWriteNothingAndThePrefixHasItsFormat) {
    char prefix[64];
    formatLogPrefix(prefix, sizeof(prefix), 2010, 7, 9, 8, 5, 3);
    EXPECT_STREQ(prefix, "2010/7/9 @ 08:05:03 >> ");

    DeleteFileA("engine_log_test.log");
    {
        EngineLog off("engine_log_test.log", true, false);
        off.write("nothing %d", 1);
    }
    EXPECT_EQ(GetFileAttributesA("engine_log_test.log"), INVALID_FILE_ATTRIBUTES);
    nvapiLog().write("NVAPI version: %s", "x");
    adlLog().write("AtiMultiGPUAdapters = %d", 1);
    EXPECT_EQ(GetFileAttributesA("nvapi.log"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("adl.log"), INVALID_FILE_ATTRIBUTES);

    {
        EngineLog on("engine_log_test.log", false, true);
        on.write("first %d", 1);
        std::string longText(5000, 'x');
        on.write("%s", longText.c_str());  // cut at the 4096-character buffer
    }
    {
        EngineLog on("engine_log_test.log", true, true);
        on.write("second");
    }
    FILE* f = std::fopen("engine_log_test.log", "rb");
    ASSERT_NE(f, nullptr);
    char buf[9000];
    size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = 0;
    std::string text;
    for (size_t i = 0; i < n; ++i)
        if (buf[i] != '\r') text += buf[i];  // text mode: CR LF line ends
    EXPECT_NE(text.find(" >> first 1\n"), std::string::npos);
    EXPECT_NE(text.find(" >> second\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(4096, 'x')), std::string::npos);
    EXPECT_NE(text.find(std::string(4095, 'x') + "\n"), std::string::npos);
    DeleteFileA("engine_log_test.log");
}

}  // namespace

// ------------------------------------------------- the modern table, pci.ids

namespace {
const char kSmallPciIds[] =
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n"
    "102b  Matrox Electronics Systems Ltd.\n"
    "\t2527  Millennium G550\n"
    "10de  NVIDIA Corporation\n"
    "\t06c0  GF100 [GeForce GTX 480]\n";
}  // namespace

struct ModernCase {
    const char* deviceString;
    const char* deviceId;
    const char* name;
    const char* codename;
    int shaders, tdp;
    const char* memoryType;
    int busWidth;
    const char* architecture;
    int year;
};

class PrimaryNamingBeyondTheClassicTables : public FacadeTest, public ::testing::WithParamInterface<ModernCase> {};

TEST_P(PrimaryNamingBeyondTheClassicTables, NamesAndFiguresOfTheSnapshot) {
    const ModernCase& c = GetParam();
    fake.files.hasPciIds = true;
    fake.files.pciIdsText = kSmallPciIds;
    addPrimary(c.deviceString, c.deviceId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_STREQ(e->getPrimaryGpuName(), c.name);
    EXPECT_STREQ(e->getDbRendererName(), c.name);
    EXPECT_STREQ(e->getPrimaryGpuCodename(), c.codename);
    EXPECT_EQ(e->getShaderCoreCount(), c.shaders);
    EXPECT_EQ(e->getTdpWatts(), c.tdp);
    EXPECT_STREQ(e->getPrimaryDbMemoryType(), c.memoryType);
    EXPECT_EQ(e->getPrimaryDbMemoryBusWidth(), c.busWidth);
    EXPECT_STREQ(e->getPrimaryGpuArchitecture(), c.architecture);
    EXPECT_EQ(e->getPrimaryGpuLaunchYear(), c.year);
    EXPECT_EQ(e->getPrimaryDbIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryNamingBeyondTheClassicTables,
    ::testing::Values(
        // the revision of the device-ID string tells the two Navi 31 boards apart
        ModernCase{"AMD Radeon RX 7900 XTX", "PCI\\VEN_1002&DEV_744C&SUBSYS_E4711DA2&REV_C8", "AMD Radeon RX 7900 XTX",
                   "Navi 31", 6144, 355, "GDDR6", 384, "RDNA 3", 2022},
        ModernCase{"AMD Radeon RX 7900 XT", "PCI\\VEN_1002&DEV_744C&SUBSYS_00000000&REV_CC", "AMD Radeon RX 7900 XT",
                   "Navi 31", 5376, 315, "GDDR6", 320, "RDNA 3", 2022},
        // neither table: pci.ids names it, no figures
        ModernCase{"Matrox G550", "PCI\\VEN_102B&DEV_2527&SUBSYS_0F831014&REV_01",
                   "Matrox Electronics Systems Ltd. Millennium G550", "n.a.", 0, 0, "", 0, "", 0},
        ModernCase{"AMD Radeon RX 7900 Something", "PCI\\VEN_1002&DEV_744C&SUBSYS_00000000",
                   "AMD Radeon RX 7900 XT/7900 XTX", "Navi 31", 0, 0, "", 0, "", 0}));

TEST_F(FacadeTest, PciIdsIsReadOnlyWhenNoTableKnowsTheGpu) {
    fake.files.hasPciIds = true;
    fake.files.pciIdsText = kSmallPciIds;
    addPrimary("NVIDIA GeForce GTX 480", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    // the classic row, not pci.ids' name of the same device
    EXPECT_STREQ(e->getPrimaryGpuName(), "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(e->getDbRendererName(), "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(e->getPrimaryGpuArchitecture(), "");
    EXPECT_EQ(e->getPrimaryDbSource(), kGpuDbSourceClassic);
    GpuRecord* g = addGpu(e, 1, "GeForce GTX 480");
    g->vendorId = 0x10DE;
    g->deviceId = 0x06C0;
    EXPECT_EQ(e->getGpuTdpWatts(0), 250);
    EXPECT_EQ(e->getGpuCoreCount(0), 480);
    EXPECT_EQ(fake.files.pciIdsReads, 0);
}

TEST_F(FacadeTest, DatabaseFillsWhatTheVendorLibraryLeavesOpen) {
    addPrimary("x", kNvidiaId);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    // a Navi 31 XTX record: no memory type or width from the library
    GpuRecord* a = addGpu(e, 1, "AMD Radeon RX 7900 XTX");
    a->vendorId = 0x1002;
    a->deviceId = 0x744C;
    a->revisionId = 0xC8;
    // the same GPU where the library names them: its values stand
    GpuRecord* b = addGpu(e, 2, "AMD Radeon RX 7900 XTX");
    b->vendorId = 0x1002;
    b->deviceId = 0x744C;
    b->revisionId = 0xC8;
    std::snprintf(b->memoryTypeName, sizeof(b->memoryTypeName), "GDDR6 (library)");
    b->memoryBusWidth = 128;
    b->tdpWatts = 1;
    int bits = 0;
    EXPECT_STREQ(e->getGpuMemoryTypeName(0), "GDDR6");
    ASSERT_TRUE(e->getGpuMemoryBus(0, &bits, nullptr));
    EXPECT_EQ(bits, 384);
    EXPECT_EQ(e->getGpuTdpWatts(0), 355);
    EXPECT_EQ(e->getGpuCoreCount(0), 6144);
    EXPECT_STREQ(e->getGpuArchitecture(0), "RDNA 3");
    EXPECT_EQ(e->getGpuLaunchYear(0), 2022);
    EXPECT_STREQ(e->getGpuMemoryTypeName(1), "GDDR6 (library)");
    ASSERT_TRUE(e->getGpuMemoryBus(1, &bits, nullptr));
    EXPECT_EQ(bits, 128);
    EXPECT_EQ(e->getGpuTdpWatts(1), 1);
    EXPECT_STREQ(e->getGpuArchitecture(5), "");
    EXPECT_EQ(e->getGpuLaunchYear(5), 0);
}

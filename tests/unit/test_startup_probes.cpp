// The start-up probes: the ProbeSet's ordering rules (a probe publishes its
// facts once, waiters wake, a late listener still hears of every probe, the
// join is bounded and cancels what can give up, a limit makes probes take
// turns, completions coalesce into one message), the engine's start in
// two halves (the OpenGL probe on another thread) giving init's facts, and
// the pass over the GPU list reading each GPU's tables once.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Pelicor.h"
#include "ProbeSet.h"
#include "Startup.h"
#include "core/EngineCore.h"
#include "nvidia/NvidiaBlocks.h"

namespace {

using quarvel::ProbeRow;
using quarvel::ProbeSet;

constexpr UINT kDoneMessage = WM_APP + 7;

// The probes' "facts" and their controls.
int g_fastFact = 0;
std::atomic<bool> g_disabledRan{false};
HANDLE g_release = nullptr;  // the blocked probe runs until this is set
std::atomic<int> g_cancels{0};

void runFast() { g_fastFact = 42; }
void runBlocked() { WaitForSingleObject(g_release, 30000); }
void cancelBlocked()
{
    ++g_cancels;
    SetEvent(g_release);
}
bool never() { return false; }
std::atomic<int> g_secondFact{0};
void runSecond() { g_secondFact = 7; }
void runDisabled() { g_disabledRan = true; }

DWORD elapsedSince(DWORD start) { return GetTickCount() - start; }

class ProbeSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fastFact = 0;
        g_disabledRan = false;
        g_cancels = 0;
        g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(g_release, nullptr);
    }
    void TearDown() override
    {
        SetEvent(g_release);
        CloseHandle(g_release);
    }
};

// The messages posted to window so far.
int postedMessages(HWND window)
{
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, window, kDoneMessage, kDoneMessage, PM_REMOVE))
        ++count;
    return count;
}

TEST_F(ProbeSetTest, EachProbePublishesOnceWaitersWakeAndALateListenerHearsOfEveryOne)
{
    const ProbeRow rows[] = {
        {"fast", nullptr, runFast, nullptr},
        {"blocked", nullptr, runBlocked, nullptr},
        {"disabled", never, runDisabled, nullptr},
    };
    ProbeSet probes(rows, 3);
    EXPECT_FALSE(probes.started());
    EXPECT_FALSE(probes.isDone(0));
    probes.start();
    ASSERT_TRUE(probes.wait(0, 10000));
    EXPECT_EQ(g_fastFact, 42);  // written before the probe was done
    EXPECT_TRUE(probes.isDone(2));
    EXPECT_FALSE(g_disabledRan);  // a skipped probe runs nothing

    // A bounded wait for a probe that does not end gives up on time.
    DWORD start = GetTickCount();
    EXPECT_FALSE(probes.wait(1, 100));
    EXPECT_GE(elapsedSince(start), 90u);
    EXPECT_LT(elapsedSince(start), 3000u);
    EXPECT_EQ(probes.pending(7u), 2u);
    EXPECT_FALSE(probes.waitAll(3u, 50));

    // A listener that comes after two probes ended hears of them at once,
    // by one message for both.
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    probes.notify(window, kDoneMessage);
    EXPECT_EQ(postedMessages(window), 1);
    EXPECT_EQ(probes.takeNotified(), 5u);  // probes 0 and 2
    EXPECT_EQ(probes.takeNotified(), 0u);  // taken once

    // A waiter on another thread wakes when the probe ends.
    std::atomic<int> woke{-1};
    std::thread waiter([&] { woke = probes.wait(1, 20000) ? 1 : 0; });
    Sleep(50);
    EXPECT_EQ(woke.load(), -1);
    SetEvent(g_release);
    waiter.join();
    EXPECT_EQ(woke.load(), 1);
    EXPECT_TRUE(probes.waitAll(7u, 0));
    EXPECT_TRUE(probes.join(10000));
    EXPECT_EQ(postedMessages(window), 1);
    EXPECT_EQ(probes.takeNotified(), 2u);   // the last one, once
    probes.notify(window, kDoneMessage);    // asking again repeats nothing
    EXPECT_EQ(postedMessages(window), 0);
    EXPECT_EQ(probes.takeNotified(), 0u);
    DestroyWindow(window);
}

// Probes that end while the listener has not yet taken the message add to
// it: however many end meanwhile, the queue holds one message.
TEST_F(ProbeSetTest, ProbesEndingBeforeTheListenerRunsShareOneMessage)
{
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const ProbeRow rows[] = {
        {"blocked", nullptr, runBlocked, nullptr},
        {"fast", nullptr, runFast, nullptr},
        {"second", nullptr, runSecond, nullptr},
        {"third", nullptr, runFast, nullptr},
    };
    ProbeSet probes(rows, 4);
    probes.notify(window, kDoneMessage);
    probes.start();
    ASSERT_TRUE(probes.waitAll(14u, 10000));
    EXPECT_EQ(postedMessages(window), 1);
    EXPECT_EQ(probes.takeNotified(), 14u);
    // After the listener took them, the next completion posts again.
    SetEvent(g_release);
    ASSERT_TRUE(probes.wait(0, 10000));
    EXPECT_TRUE(probes.join(10000));
    EXPECT_EQ(postedMessages(window), 1);
    EXPECT_EQ(probes.takeNotified(), 1u);
    DestroyWindow(window);
}

TEST_F(ProbeSetTest, JoinIsBoundedForAProbeStuckInADriver)
{
    const ProbeRow rows[] = {{"stuck", nullptr, runBlocked, nullptr}};
    ProbeSet probes(rows, 1);
    probes.start();
    const DWORD start = GetTickCount();
    EXPECT_FALSE(probes.join(200));
    EXPECT_GE(elapsedSince(start), 190u);
    EXPECT_LT(elapsedSince(start), 3000u);
    EXPECT_FALSE(probes.isDone(0));
    SetEvent(g_release);  // the driver answers at last
    EXPECT_TRUE(probes.join(10000));
    EXPECT_TRUE(probes.isDone(0));
}

TEST_F(ProbeSetTest, JoinAsksARunningProbeToGiveUp)
{
    const ProbeRow rows[] = {
        {"cancellable", nullptr, runBlocked, cancelBlocked},
        {"fast", nullptr, runFast, cancelBlocked},
    };
    ProbeSet probes(rows, 2);
    probes.start();
    ASSERT_TRUE(probes.wait(1, 10000));
    const DWORD start = GetTickCount();
    EXPECT_TRUE(probes.join(10000));
    EXPECT_LT(elapsedSince(start), 5000u);
    EXPECT_EQ(g_cancels.load(), 1);  // only the probe still running was asked
}

// A set of rows {blocked, fast, ...} started one probe at a time, the
// blocked one not yet released.
void startOneAtATime(ProbeSet& probes)
{
    ResetEvent(g_release);
    g_fastFact = 0;
    probes.setConcurrency(1);
    probes.start();
}

TEST_F(ProbeSetTest, ALimitMakesProbesTakeTurnsInTableOrderUntilLifted)
{
    g_secondFact = 0;
    const ProbeRow rows[] = {
        {"blocked", nullptr, runBlocked, nullptr},
        {"fast", nullptr, runFast, nullptr},
        {"second", nullptr, runSecond, nullptr},
    };
    ProbeSet probes(rows, 3);
    probes.setConcurrency(1);
    probes.start();
    // The first row holds the one place: the others wait behind it.
    EXPECT_FALSE(probes.wait(1, 300));
    EXPECT_EQ(g_fastFact, 0);
    SetEvent(g_release);
    ASSERT_TRUE(probes.waitAll(7u, 10000));
    EXPECT_EQ(g_fastFact, 42);
    EXPECT_EQ(g_secondFact.load(), 7);
    EXPECT_TRUE(probes.join(10000));

    // Lifting the limit lets the waiting probes run beside a stuck one.
    ProbeSet lifted(rows, 2);
    startOneAtATime(lifted);
    EXPECT_FALSE(lifted.wait(1, 200));
    lifted.setConcurrency(0);
    EXPECT_TRUE(lifted.wait(1, 10000));
    EXPECT_EQ(g_fastFact, 42);
    EXPECT_FALSE(lifted.isDone(0));
    SetEvent(g_release);
    EXPECT_TRUE(lifted.join(10000));

    // A join gives up the probes still waiting for their turn at once.
    ProbeSet joined(rows, 2);
    startOneAtATime(joined);
    EXPECT_FALSE(joined.wait(0, 100));
    EXPECT_FALSE(joined.join(300));  // the first is stuck in its driver
    SetEvent(g_release);
    EXPECT_TRUE(joined.join(10000));
    EXPECT_TRUE(joined.isDone(0));
    EXPECT_FALSE(joined.isDone(1));  // never ran: nothing gathered
    EXPECT_EQ(g_fastFact, 0);
}

std::atomic<int> g_inDriver{0};
std::atomic<int> g_mostInDriver{0};
void runDriver()
{
    const int now = ++g_inDriver;
    int most = g_mostInDriver.load();
    while (now > most && !g_mostInDriver.compare_exchange_weak(most, now)) {
    }
    Sleep(60);
    --g_inDriver;
}

// Probes marked as taking turns never overlap, whatever the limit; the
// others run beside them.
TEST_F(ProbeSetTest, ProbesThatTakeTurnsNeverRunTogether)
{
    const ProbeRow rows[] = {
        {"driver-a", nullptr, runDriver, nullptr},
        {"driver-b", nullptr, runDriver, nullptr},
        {"other", nullptr, runBlocked, nullptr},
        {"driver-c", nullptr, runDriver, nullptr},
    };
    for (int limit : {0, 3}) {
        SCOPED_TRACE(limit);
        ResetEvent(g_release);
        g_inDriver = 0;
        g_mostInDriver = 0;
        ProbeSet probes(rows, 4);
        probes.setConcurrency(limit);
        probes.setTakingTurns(0xBu);
        probes.start();
        ASSERT_TRUE(probes.waitAll(0xBu, 10000));
        EXPECT_EQ(g_mostInDriver.load(), 1);
        EXPECT_FALSE(probes.isDone(2));  // still running beside them
        SetEvent(g_release);
        EXPECT_TRUE(probes.join(10000));
    }
}

// A probe that waits for the limit to be lifted does not run under it, and
// the probes after it do not wait for it; lifting the limit runs it.
TEST_F(ProbeSetTest, AProbeWaitingForTheLiftRunsOnlyOnceTheLimitIsLifted)
{
    g_fastFact = 0;
    g_secondFact = 0;
    const ProbeRow rows[] = {
        {"held", nullptr, runFast, nullptr},
        {"second", nullptr, runSecond, nullptr},
    };
    ProbeSet probes(rows, 2);
    probes.setConcurrency(1);
    probes.setWaitingForLift(1u);
    probes.start();
    ASSERT_TRUE(probes.wait(1, 10000));
    EXPECT_EQ(g_secondFact.load(), 7);
    EXPECT_FALSE(probes.wait(0, 200));
    EXPECT_EQ(g_fastFact, 0);
    probes.setConcurrency(0);
    ASSERT_TRUE(probes.wait(0, 10000));
    EXPECT_EQ(g_fastFact, 42);
    EXPECT_TRUE(probes.join(10000));
}

// ------------------------------------------------ the engine in two halves

std::string engineFacts(Pelicor& e)
{
    std::string out;
    char line[512];
    auto add = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
    auto text = [](const char* s) { return std::string(s ? s : "(null)"); };
    add("primary", text(e.getPrimaryGpuName()));
    add("driver", text(e.getDriverDescription()));
    add("codename", text(e.getPrimaryGpuCodename()));
    add("bios", text(e.getBiosVersion()));
    add("memory", std::to_string(e.getVideoMemorySizeMB()));
    add("vendor", std::to_string(e.getVendorKind()));
    add("glvendor", text(e.getGlVendor()));
    add("renderer", text(e.getGlRenderer()));
    add("version", text(e.getGlVersionString()));
    add("glsl", text(e.getGlslVersionString()));
    snprintf(line, sizeof line, "%d.%d ext %d gl %d wgl %d msaa %d max %d cur %d arb %d ready %d arrays %d",
             e.getGlVersionMajor(), e.getGlVersionMinor(), e.getExtensionCount(), e.getGlExtensionCount(),
             e.getWglExtensionCount(), e.getMsaaModeCount(), e.getMaxMsaaSamples(), e.getCurrentSamples(),
             e.isArbContextCreated(), e.isGlContextReady(), e.supportsTextureArraysAndBuffers());
    add("numbers", line);
    for (int i = 0; i < e.getExtensionCount(); ++i)
        add("ext", text(e.getExtensionName(i)));
    std::string caps;
    for (int c = 0; c < 48; ++c)
        caps += e.hasCapability(c) ? '1' : '0';
    add("caps", caps);
    snprintf(line, sizeof line, "%d %d %d %d %.1f %d %d %d %d %.1f %d %d %d %d %.1f", e.getMaxTextureUnits(),
             e.getMaxTextureSize(), e.getMaxTextureImageUnits(), e.getMaxVertexTextureImageUnits(),
             e.getMaxAnisotropy(), e.getMaxDrawBuffers(), e.getMaxVertexUniformComponents(),
             e.getMaxVaryingFloats(), e.getMaxVertexAttribs(), e.getMaxPointSize(), e.getMaxViewportSize(),
             e.getMaxArrayTextureLayers(), e.getMaxTextureBufferSize(), e.getMaxLights(), e.getMaxTessGenLevel());
    add("limits", line);
    return out;
}

TEST(EngineInTwoHalves, OpenGlProbeOnAnotherThreadGivesInitsFacts)
{
    Pelicor* e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->init(0, 0, 64, 64, 4, 1));
    if (!e->isInitialised())
        GTEST_SKIP() << "no primary display adapter";
    const std::string classic = engineFacts(*e);
    const std::string classicPrimary = e->getPrimaryGpuName();
    const std::string classicDriver = e->getDriverDescription();
    ASSERT_TRUE(e->shutdown());

    e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->initAdapters(0, 0, 64, 64, 4, 1));
    ASSERT_TRUE(e->isInitialised());
    // The adapter's facts are there before the OpenGL probe.
    EXPECT_EQ(classicPrimary, e->getPrimaryGpuName());
    EXPECT_EQ(classicDriver, e->getDriverDescription());
    EXPECT_FALSE(e->isGlContextReady());
    std::thread probe([e] { e->probeOpenGl(); });
    probe.join();
    EXPECT_EQ(classic, engineFacts(*e));
    EXPECT_TRUE(e->shutdown());  // the context, made on the other thread, is released here
}

} // namespace

// ------------------------------------------------ the pass over the GPU list

namespace counting {

nvapi::GpuGetPerfStatesFn realPerfStates = nullptr;
nvapi::GpuGetThermalSettingsFn realThermal = nullptr;
std::atomic<int> perfStateReads{0};
std::atomic<int> thermalReads{0};

nvapi::NvStatus NVAPI_CALL perfStates(nvapi::NvHandle gpu,
                                                 nvapi::NvPerfStatesTable* table)
{
    ++perfStateReads;
    return realPerfStates(gpu, table);
}

nvapi::NvStatus NVAPI_CALL thermal(nvapi::NvHandle gpu, nvapi::NvU32 sensor,
                                              nvapi::NvThermalSettings* settings)
{
    ++thermalReads;
    return realThermal(gpu, sensor, settings);
}

} // namespace counting

std::string profilePath(const char* name)
{
    char dir[1024] = {};
    const DWORD n = GetEnvironmentVariableA("QUARVEL_PROFILES", dir, sizeof dir);
    std::string base = n > 0 && n < sizeof dir ? std::string(dir, n) : std::string("standins/profiles");
    return base + "/" + name;
}

// The pass reads each GPU's temperatures once and its performance-state
// table once (not once per state), and leaves the states it read stored.
TEST(GpuListWalk, ReadsEachGpusTablesOnce)
{
    struct Case {
        const char* profile;
        int gpus;
        int states;            // of the first GPU
        float lastStateGpuMHz;  // the first GPU's last state, from the profile
        float lastStateMemMHz;
    };
    const Case cases[] = {
        {"nv-gtx480.ini", 1, 3, 50.0f, 135.0f},
        {"nv-gtx580-sli.ini", 2, 2, 51.0f, 135.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", profilePath(c.profile).c_str());
        Pelicor* e = Pelicor::getInstance();
        ASSERT_TRUE(e->initAdapters(0, 0, 64, 64, 4, 1));
        e->sortGpusByBusId();
        ASSERT_EQ(e->getGpuCount(), c.gpus);
        ASSERT_EQ(e->getPerfStateCount(0), c.states);
        Pelicornm::NvapiEntryPoints& api = e->core()->nvapi.api;
        ASSERT_NE(api.getPerfStates, nullptr);
        ASSERT_NE(api.getThermalSettings, nullptr);
        counting::realPerfStates = api.getPerfStates;
        counting::realThermal = api.getThermalSettings;
        api.getPerfStates = counting::perfStates;
        api.getThermalSettings = counting::thermal;
        counting::perfStateReads = 0;
        counting::thermalReads = 0;

        quarvel::walkGpuList(e);
        EXPECT_EQ(counting::perfStateReads.load(), c.gpus);
        EXPECT_EQ(counting::thermalReads.load(), c.gpus);
        const Pelicornm::GpuRecord& first = *(*e->gpuList())[0];
        ASSERT_EQ(static_cast<int>(first.perfStates.size()), c.states);
        EXPECT_FLOAT_EQ(first.perfStates.back().gpuClockMHz, c.lastStateGpuMHz);
        EXPECT_FLOAT_EQ(first.perfStates.back().memoryClockMHz, c.lastStateMemMHz);

        api.getPerfStates = counting::realPerfStates;
        api.getThermalSettings = counting::realThermal;
        e->shutdown();
    }
    SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
}

// The start-up probes: the ProbeSet's ordering rules (a probe publishes its
// facts once, waiters wake, a late listener still hears of every probe, the
// join is bounded and cancels what can give up, a limit makes probes take
// turns), and the engine's start in
// two halves (the OpenGL probe on another thread) giving init's facts.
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

// The probes named in messages posted to window so far (each must come once).
std::vector<int> postedProbes(HWND window)
{
    std::vector<int> probes;
    MSG msg;
    while (PeekMessageA(&msg, window, kDoneMessage, kDoneMessage, PM_REMOVE))
        probes.push_back(static_cast<int>(msg.wParam));
    return probes;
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

    // A listener that comes after two probes ended hears of them at once.
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    probes.notify(window, kDoneMessage);
    std::vector<int> posted = postedProbes(window);
    EXPECT_EQ(std::multiset<int>(posted.begin(), posted.end()), (std::multiset<int>{0, 2}));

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
    posted = postedProbes(window);
    EXPECT_EQ(posted, std::vector<int>{1});  // the last one, once
    probes.notify(window, kDoneMessage);    // asking again repeats nothing
    EXPECT_TRUE(postedProbes(window).empty());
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

std::atomic<int> g_secondFact{0};
void runSecond() { g_secondFact = 7; }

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

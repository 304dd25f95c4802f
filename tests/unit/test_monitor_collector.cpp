// The monitor's collector: what the static and live passes copy from the
// engine, the clamping of the engine's counts to the records' arrays, the
// publication of whole passes to the painting thread, and the exit rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "FakeMonitorEngine.h"
#include "MonitorCollector.h"
#include "MonitorSamples.h"

using namespace orvane;
using testing_support::FakeGpu;
using testing_support::FakeMonitorEngine;

namespace {

std::vector<MonitorGpuRecord> staticPass(FakeMonitorEngine& e) {
    std::vector<MonitorGpuRecord> r(e.gpus.size());
    collectStatic(e, r);
    return r;
}

TEST(MonitorCollectorStatic, CopiesTheFactsOfEachVendor) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus.push_back(testing_support::amdGpu());
    e.gpus.push_back(testing_support::otherGpu());
    const std::vector<MonitorGpuRecord> r = staticPass(e);

    EXPECT_STREQ(r[0].name, "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(r[0].subVendorName, "NVIDIA");
    EXPECT_STREQ(r[0].driverBranch, "r260_89");
    EXPECT_STREQ(r[0].catalystVersion, "");  // AMD only
    EXPECT_EQ(r[0].tpcCount, 15);
    EXPECT_EQ(r[0].tpcMask, 0x7FFF);
    EXPECT_EQ(r[0].smCount, 15);
    EXPECT_EQ(r[0].spCount, 480);
    EXPECT_EQ(r[0].memoryBusWidth, 384);
    EXPECT_STREQ(r[0].memoryLocation, "GPU dedicated");
    EXPECT_EQ(r[0].perfStateCount, 3);
    EXPECT_EQ(r[0].temperature[0].current, 0.0f);  // live values wait for the live pass

    EXPECT_STREQ(r[1].driverBranch, "");  // NVIDIA only
    EXPECT_STREQ(r[1].catalystVersion, "10.10");
    EXPECT_STREQ(r[1].catalystReleaseVersion, "8.782-101021a");
    EXPECT_STREQ(r[1].catalystReleaseDate, "10-21-2010");
    EXPECT_STREQ(r[1].subVendorName, "Sapphire");

    EXPECT_EQ(r[2].tpcCount, 0);
    EXPECT_STREQ(r[2].subVendorName, "HP");
    EXPECT_STREQ(r[2].os, "Windows 7 64-bit (build 7601) Service Pack 1");
}

TEST(MonitorCollectorStatic, BranchOnlyWithADriverStringAndPipelinesOnlyWithoutCores) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].driver = "";
    e.gpus[0].cores = 0;
    e.gpus[0].vertexUnits = 4;
    e.gpus[0].pixelUnits = 8;
    e.gpus[0].tpc = 0;
    e.gpus.push_back(FakeGpu());
    e.gpus[1].vertexUnits = 4;
    e.gpus[1].memoryBusOk = false;
    const std::vector<MonitorGpuRecord> r = staticPass(e);
    EXPECT_STREQ(r[0].driver, "");
    EXPECT_STREQ(r[0].driverBranch, "");
    EXPECT_EQ(r[0].vertexPipelines, 4);
    EXPECT_EQ(r[0].pixelPipelines, 8);
    EXPECT_EQ(r[0].tpcCount, 0);
    EXPECT_EQ(r[1].gpuCores, 480);
    EXPECT_EQ(r[1].vertexPipelines, 0);  // not read when cores are known
    EXPECT_EQ(r[1].memoryBusWidth, 0);
    EXPECT_STREQ(r[1].memoryLocation, "");
}

TEST(MonitorCollectorStatic, LongStringsAreCutToTheFields) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].name = std::string(400, 'n');
    e.gpus[0].apps = {{1, std::string(600, 'a')}};
    e.gpus[0].appCount = 1;
    std::vector<MonitorGpuRecord> r = staticPass(e);
    collectLive(e, r);
    EXPECT_EQ(std::strlen(r[0].name), 127u);
    EXPECT_EQ(std::strlen(r[0].apps[0].name), 255u);
}

// ------------------------------------------------------------------ counts from the engine

TEST(MonitorCollectorCounts, PerfStateCountsAreClampedToTheRecord) {
    const struct {
        int answered;
        int kept;
    } cases[] = {{1000, kMaxPerfStates}, {kMaxPerfStates + 1, kMaxPerfStates}, {-5, 0}, {2, 2}};
    for (const auto& c : cases) {
        FakeMonitorEngine e;
        e.gpus.push_back(FakeGpu());
        e.gpus[0].overridePerfStateCount = true;
        e.gpus[0].perfStateCountAnswer = c.answered;
        std::vector<MonitorGpuRecord> r = staticPass(e);
        collectLive(e, r);
        EXPECT_EQ(r[0].perfStateCount, c.kept) << c.answered;
        EXPECT_LT(e.maxPerfStateIndex, kMaxPerfStates) << c.answered;
    }
}

TEST(MonitorCollectorCounts, AmdRecountEachPassIsClampedToo) {
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::amdGpu());
    std::vector<MonitorGpuRecord> r = staticPass(e);  // 3 states at start
    e.gpus[0].overridePerfStateCount = true;
    e.gpus[0].perfStateCountAnswer = 5000;  // the driver now reports far more
    e.gpus[0].perfStates.push_back({3, 900, 1250, 0, 1.2f});
    collectLive(e, r);
    EXPECT_LT(e.maxPerfStateIndex, kMaxPerfStates);
    EXPECT_EQ(r[0].perfStateCount, 3);  // the table keeps the size it was given
    EXPECT_EQ(r[0].currentGpuMHz, 900.0f);  // the maxima see every state read
    EXPECT_EQ(r[0].currentMemMHz, 1250.0f);
    EXPECT_FLOAT_EQ(r[0].currentVoltage, 1.2f);
}

TEST(MonitorCollectorCounts, ApplicationCountIsClampedAndReadForGpuZeroOnly) {
    const struct {
        int answered;
        int kept;
    } cases[] = {{150, 128}, {100000, 128}, {-1, 0}, {2, 2}};
    for (const auto& c : cases) {
        FakeMonitorEngine e;
        e.gpus.push_back(FakeGpu());
        e.gpus.push_back(FakeGpu());
        e.gpus[0].apps = {{100, "first.exe"}, {101, "second.exe"}};
        e.gpus[0].appCount = c.answered;
        e.gpus[1].appCount = 7;
        std::vector<MonitorGpuRecord> r = staticPass(e);
        collectLive(e, r);
        EXPECT_EQ(r[0].appCount, c.kept) << c.answered;
        EXPECT_LT(e.maxAppIndex, 128) << c.answered;
        EXPECT_EQ(r[1].appCount, 0);
        EXPECT_EQ(e.appCountCalls, std::vector<int>{0});
        if (c.kept >= 2) {
            EXPECT_STREQ(r[0].apps[1].name, "second.exe");
            EXPECT_EQ(r[0].apps[1].pid, 101);
        }
        if (c.kept == 128) {
            EXPECT_EQ(r[0].apps[128 - 1].pid, 9000 + 128 - 1);
            EXPECT_STREQ(r[0].apps[128 - 1].name, "");  // an entry past the described ones has no name
        }
    }
}

// ------------------------------------------------------------------ live pass

TEST(MonitorCollectorLive, TemperaturesAreKeptPerSlotOnlyWhenPositive) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    FakeGpu& g = e.gpus[0];
    const float cur[4] = {70, 55, 66, 61};  // GPU, board, memory, power supply
    for (int s = 0; s < 4; ++s) {
        g.temp[s] = cur[s];
        g.tempMin[s] = cur[s] - 10;
        g.tempMax[s] = cur[s] + 10;
    }
    std::vector<MonitorGpuRecord> r = staticPass(e);
    collectLive(e, r);
    EXPECT_EQ(r[0].temperature[kSlotGpu].current, 70.0f);
    EXPECT_EQ(r[0].temperature[kSlotPcb].current, 55.0f);
    EXPECT_EQ(r[0].temperature[kSlotMemory].current, 66.0f);
    EXPECT_EQ(r[0].temperature[kSlotVrm].current, 61.0f);
    EXPECT_EQ(r[0].temperature[kSlotVrm].min, 51.0f);
    EXPECT_EQ(r[0].temperature[kSlotVrm].max, 71.0f);

    // A slot reading 0 keeps its previous values; a failed reading keeps them all.
    g.temp[1] = 0;
    g.temp[0] = 75;
    collectLive(e, r);
    EXPECT_EQ(r[0].temperature[kSlotGpu].current, 75.0f);
    EXPECT_EQ(r[0].temperature[kSlotPcb].current, 55.0f);
    g.temperaturesOk = false;
    g.temp[0] = 90;
    collectLive(e, r);
    EXPECT_EQ(r[0].temperature[kSlotGpu].current, 75.0f);
}

TEST(MonitorCollectorLive, FailingGettersKeepThePreviousValues) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    std::vector<MonitorGpuRecord> r = staticPass(e);
    collectLive(e, r);
    FakeGpu& g = e.gpus[0];
    g.fanOk = g.loadOk = g.memoryUsageOk = g.clocksOk = g.perfStatesOk = false;
    g.fanPercent = 99;
    g.load = 99;
    g.clockGpu = 1;
    g.perfStates[0].gpu = 1;
    collectLive(e, r);
    EXPECT_EQ(r[0].fanPercent, 40.0f);
    EXPECT_EQ(r[0].fanRpm, 1500.0f);
    EXPECT_EQ(r[0].gpuLoadPercent, 30.0f);
    EXPECT_EQ(r[0].memoryControllerLoadPercent, 10.0f);
    EXPECT_EQ(r[0].memoryUsagePercent, 20.0f);
    EXPECT_EQ(r[0].currentGpuMHz, 701.0f);
    EXPECT_EQ(r[0].perfStates[0].gpuMHz, 701.0f);
    EXPECT_EQ(r[0].perfStates[2].stateId, 12);
}

// A sensor that stops answering keeps its last value in the record (the text
// views show it, as they always did), but from that pass on it is missing for
// the log and the graphs; when it answers again it is back.
TEST(MonitorCollectorLive, AValueThatStopsAnsweringIsMissingFromThatPassOn) {
    const struct {
        const char* what;
        void (*silence)(FakeGpu&);
        std::vector<LiveField> missing;
    } kCases[] = {
        {"temperatures", [](FakeGpu& g) { g.temperaturesOk = false; }, {kFieldGpuTemperature, kFieldPcbTemperature}},
        {"one slot reads 0", [](FakeGpu& g) { g.temp[1] = 0; }, {kFieldPcbTemperature}},
        // AMD's getter succeeds with its last values when ADL does not answer
        {"temperatures not answered", [](FakeGpu& g) { g.temperaturesAnswered = false; },
         {kFieldGpuTemperature, kFieldPcbTemperature}},
        {"clocks", [](FakeGpu& g) { g.clocksOk = false; },
         {kFieldPerfState, kFieldGpuClock, kFieldMemoryClock, kFieldShaderClock, kFieldVoltage}},
        {"fan", [](FakeGpu& g) { g.fanOk = false; }, {kFieldFanPercent, kFieldFanRpm}},
        // NVIDIA's getter succeeds with the last RPM when the tachometer does not answer
        {"fan RPM not answered", [](FakeGpu& g) { g.fanRpmAnswered = false; }, {kFieldFanRpm}},
        {"load", [](FakeGpu& g) { g.loadOk = false; }, {kFieldGpuLoad, kFieldMemoryControllerLoad}},
        {"memory usage", [](FakeGpu& g) { g.memoryUsageOk = false; }, {kFieldMemoryUsage}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeMonitorEngine e;
        e.gpus.push_back(FakeGpu());
        e.gpus[0].temp[1] = 55;
        std::vector<MonitorGpuRecord> r = staticPass(e);
        collectLive(e, r);
        double v = 0.0;
        for (int f = 0; f < kFieldMainMemoryUsedMB; ++f) {
            if (f == kFieldMemoryTemperature || f == kFieldVrmTemperature) continue;
            EXPECT_TRUE(liveValue(r[0], 0, static_cast<LiveField>(f), &v)) << liveFieldInfo(LiveField(f)).column;
        }
        const MonitorGpuRecord before = r[0];

        c.silence(e.gpus[0]);
        collectLive(e, r);
        for (int f = 0; f < kFieldMainMemoryUsedMB; ++f) {
            if (f == kFieldMemoryTemperature || f == kFieldVrmTemperature) continue;
            const bool missing = std::find(c.missing.begin(), c.missing.end(), f) != c.missing.end();
            EXPECT_EQ(liveValue(r[0], 0, static_cast<LiveField>(f), &v), !missing)
                << liveFieldInfo(LiveField(f)).column;
        }
        // The text views' values stay as they were.
        EXPECT_EQ(r[0].temperature[kSlotPcb].current, before.temperature[kSlotPcb].current);
        EXPECT_EQ(r[0].currentGpuMHz, before.currentGpuMHz);
        EXPECT_EQ(r[0].fanRpm, before.fanRpm);
        EXPECT_EQ(r[0].gpuLoadPercent, before.gpuLoadPercent);
        EXPECT_EQ(r[0].memoryUsagePercent, before.memoryUsagePercent);

        e.gpus[0] = FakeGpu();
        e.gpus[0].temp[1] = 55;
        collectLive(e, r);
        for (LiveField f : c.missing) EXPECT_TRUE(liveValue(r[0], 0, f, &v)) << "answers again";
    }
}

TEST(MonitorCollectorLive, AmdCurrentClocksAreTheMaximaOverItsStates) {
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::amdGpu());
    e.gpus[0].perfStates = {{0, 850, 300, 0, 1.1f}, {1, 600, 1200, 5, 0.9f}, {2, 100, 900, 0, 1.2f}};
    std::vector<MonitorGpuRecord> r = staticPass(e);
    collectLive(e, r);
    EXPECT_EQ(r[0].currentPerfState, 0);
    EXPECT_EQ(r[0].currentGpuMHz, 850.0f);
    EXPECT_EQ(r[0].currentMemMHz, 1200.0f);
    EXPECT_FLOAT_EQ(r[0].currentVoltage, 1.2f);
    EXPECT_EQ(r[0].currentShaderMHz, 0.0f);
}

// ------------------------------------------------------------------ the thread and the store

TEST(MonitorCollectorThread, NoGpuEndsAtOnceWithoutRecords) {
    FakeMonitorEngine e;
    RecordStore store;
    std::atomic<bool> stop{false};
    runCollector(e, store, stop, nullptr, nullptr);
    EXPECT_FALSE(store.ready);
    EXPECT_FALSE(store.hasRecords());
    std::vector<MonitorGpuRecord> out(3);
    EXPECT_FALSE(store.snapshot(out));
    EXPECT_TRUE(out.empty());
}

TEST(MonitorCollectorThread, PublishesPassesAndClearsTheStoreWhenStopped) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus.push_back(testing_support::amdGpu());
    RecordStore store;
    CollectorThread collector(e, store, 10);
    ASSERT_TRUE(collector.start());
    for (int i = 0; i < 500 && !store.ready; ++i) Sleep(5);
    ASSERT_TRUE(store.ready);
    std::vector<MonitorGpuRecord> copy;
    ASSERT_TRUE(store.snapshot(copy));
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].temperature[0].current, 62.0f);
    EXPECT_STREQ(copy[1].name, "ATI Radeon HD 5870");
    EXPECT_TRUE(collector.stopAndWait(2000));
    EXPECT_FALSE(store.ready);
    EXPECT_FALSE(store.hasRecords());
}

// The painting thread never sees a record mixing two passes: every published
// array carries one pass's values in all of its fields.
TEST(MonitorCollectorThread, SnapshotsNeverMixTwoPasses) {
    RecordStore store;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<MonitorGpuRecord> records(3);
        for (int pass = 1; pass <= 3000; ++pass) {
            for (MonitorGpuRecord& r : records) {
                r.fanPercent = static_cast<float>(pass);
                r.gpuLoadPercent = static_cast<float>(pass);
                r.appCount = pass % 128;
                std::snprintf(r.apps[0].name, sizeof r.apps[0].name, "app%d.exe", pass);
                r.temperature[3].max = static_cast<float>(pass);
            }
            store.publish(records);
        }
        done = true;
    });
    std::vector<MonitorGpuRecord> copy;
    int checked = 0;
    while (!done || checked == 0) {
        if (!store.snapshot(copy)) continue;
        ++checked;
        const float pass = copy[0].fanPercent;
        char expectedName[32];
        std::snprintf(expectedName, sizeof expectedName, "app%d.exe", static_cast<int>(pass));
        for (const MonitorGpuRecord& r : copy) {
            ASSERT_EQ(r.fanPercent, pass);
            ASSERT_EQ(r.gpuLoadPercent, pass);
            ASSERT_EQ(r.temperature[3].max, pass);
            ASSERT_EQ(r.appCount, static_cast<int>(pass) % 128);
            ASSERT_STREQ(r.apps[0].name, expectedName);
        }
    }
    writer.join();
    EXPECT_GT(checked, 0);
}

TEST(MonitorCollectorThread, ExitWaitsAtMostTheTimeoutForASlowPass) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    RecordStore store;
    CollectorThread collector(e, store, 10);
    ASSERT_TRUE(collector.start());
    for (int i = 0; i < 500 && !store.ready; ++i) Sleep(5);
    ASSERT_TRUE(store.ready);
    e.temperatureDelayMs = 3000;  // the next pass hangs in the engine
    const int calls = e.temperatureCalls;
    for (int i = 0; i < 500 && e.temperatureCalls == calls; ++i) Sleep(5);

    const DWORD start = GetTickCount();
    EXPECT_FALSE(collector.stopAndWait(300));
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 1500u);
    EXPECT_TRUE(collector.running());
    // Not stopped: nothing the thread may still read is released.
    const ExitPlan abandoned = planExit(false, true);
    EXPECT_FALSE(abandoned.shutdownEngine);
    EXPECT_FALSE(abandoned.freeRecords);
    EXPECT_TRUE(abandoned.releaseOpenCl);
    EXPECT_TRUE(store.hasRecords());

    // The thread finishes its pass and ends by itself.
    EXPECT_TRUE(collector.stopAndWait(10000));
    EXPECT_FALSE(store.hasRecords());
}

TEST(MonitorCollectorThread, ExitPlanAfterAnOrderlyStop) {
    const ExitPlan plan = planExit(true, false);
    EXPECT_TRUE(plan.shutdownEngine);
    EXPECT_TRUE(plan.freeRecords);
    EXPECT_FALSE(plan.releaseOpenCl);
    EXPECT_TRUE(planExit(true, true).releaseOpenCl);
}

}  // namespace

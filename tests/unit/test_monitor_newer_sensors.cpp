// The monitor and the newer interfaces' values (NVML, Overdrive N/8): one
// read per GPU and pass, the values the classic getters did not give filled
// in, the new values in the detailed view, the log's columns at the end and
// the power graph, and nothing of it for a GPU they do not serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeMonitorEngine.h"
#include "MonitorCollector.h"
#include "MonitorGraphs.h"
#include "MonitorLog.h"
#include "MonitorSamples.h"
#include "MonitorView.h"

using namespace orvane;
using Pelicornm::SensorSource;
using testing_support::FakeGpu;
using testing_support::FakeMonitorEngine;

namespace {

// An RTX 5080 whose classic clock call is missing: NVML answers the clocks
// and the values the classic calls never had.
FakeGpu rtxWithNvml() {
    FakeGpu g;
    g.name = "NVIDIA GeForce RTX 5080";
    g.clocksOk = false;
    g.memoryUsageOk = false;
    Pelicornm::LiveSensors& l = g.live;
    l.edgeTempC.set(62, SensorSource::Nvapi);
    l.gpuClockMHz.set(2295, SensorSource::Nvml);
    l.memoryClockMHz.set(15001, SensorSource::Nvml);
    l.smClockMHz.set(2295, SensorSource::Nvml);
    l.videoClockMHz.set(2070, SensorSource::Nvml);
    l.perfState.set(0, SensorSource::Nvml);
    l.powerW.set(312.4, SensorSource::Nvml);
    l.powerLimitW.set(360, SensorSource::Nvml);
    l.memoryUsedMB.set(4096, SensorSource::Nvml);
    l.memoryTotalMB.set(16384, SensorSource::Nvml);
    l.pcieGenCurrent.set(5, SensorSource::Nvml);
    l.pcieGenMax.set(5, SensorSource::Nvml);
    l.pcieWidthCurrent.set(16, SensorSource::Nvml);
    l.pcieWidthMax.set(16, SensorSource::Nvml);
    l.throttleReasons.set(4, SensorSource::Nvml);
    return g;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',')
            out.emplace_back();
        else if (c != '\r' && c != '\n')
            out.back() += c;
    }
    return out;
}

std::vector<std::string> texts(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawItem& item : list)
        if (item.kind == DrawItem::kText) out.push_back(item.text);
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

TEST(MonitorNewerSensors, OneReadPerGpuAndPassAfterTheClassicGetters) {
    FakeMonitorEngine e;
    e.gpus = {FakeGpu(), rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(2);
    collectStatic(e, r);
    e.liveSensorCalls.clear();
    collectLive(e, r);
    collectLive(e, r);
    EXPECT_EQ(e.liveSensorCalls, (std::vector<int>{0, 1, 0, 1}));
}

TEST(MonitorNewerSensors, ClassicGapsFilledNewValuesMarked) {
    FakeMonitorEngine e;
    e.gpus = {FakeGpu(), rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(2);
    collectStatic(e, r);
    collectLive(e, r);
    // GPU 1: no classic clocks or memory use; NVML's fill them.
    EXPECT_FLOAT_EQ(r[1].currentGpuMHz, 2295.0f);
    EXPECT_FLOAT_EQ(r[1].currentMemMHz, 15001.0f);
    EXPECT_FLOAT_EQ(r[1].memoryUsagePercent, 25.0f);  // 4096 of 16384 MB
    double v = 0;
    struct Case {
        LiveField field;
        double expected;
    } const cases[] = {{kFieldGpuClock, 2295},  {kFieldMemoryClock, 15001}, {kFieldMemoryUsage, 25},
                       {kFieldPower, 312.4},    {kFieldPowerLimit, 360},     {kFieldGpuMemoryUsedMB, 4096},
                       {kFieldGpuMemoryTotalMB, 16384}, {kFieldVideoClock, 2070}, {kFieldPcieGeneration, 5},
                       {kFieldPcieWidthMax, 16}, {kFieldThrottleReasons, 4}};
    for (const Case& c : cases) {
        ASSERT_TRUE(liveValue(r[1], 1, c.field, &v)) << liveFieldInfo(c.field).column;
        EXPECT_DOUBLE_EQ(v, c.expected) << liveFieldInfo(c.field).column;
    }
    EXPECT_FALSE(liveValue(r[1], 1, kFieldVoltage, &v));  // NVML has no core voltage here
    // GPU 0 (classic only): its classic values, none of the new ones.
    ASSERT_TRUE(liveValue(r[0], 0, kFieldGpuClock, &v));
    EXPECT_DOUBLE_EQ(v, 701);
    for (int f = kFieldHotSpotTemperature; f < kLiveFieldCount; ++f)
        EXPECT_FALSE(liveValue(r[0], 0, static_cast<LiveField>(f), &v)) << f;
    // A classic value that answered is never replaced.
    e.gpus[1].clocksOk = true;
    collectLive(e, r);
    EXPECT_FLOAT_EQ(r[1].currentGpuMHz, 701.0f);
}

TEST(MonitorNewerSensors, AValueNotReadThisPassIsMissingNotRepeated) {
    FakeMonitorEngine e;
    e.gpus = {rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(1);
    collectStatic(e, r);
    collectLive(e, r);
    double v = 0;
    ASSERT_TRUE(liveValue(r[0], 0, kFieldPower, &v));
    e.gpus[0].live.powerW.clear();
    e.gpus[0].live.gpuClockMHz.clear();
    collectLive(e, r);
    EXPECT_FALSE(liveValue(r[0], 0, kFieldPower, &v));
    EXPECT_FALSE(liveValue(r[0], 0, kFieldGpuClock, &v));
    EXPECT_TRUE(liveValue(r[0], 0, kFieldPowerLimit, &v));
}

TEST(MonitorNewerSensors, LogColumnsAtTheEndAfterTheOldHeader) {
    const std::string header = logHeader();
    const std::vector<std::string> h = split(header);
    const std::vector<std::string> added = {"Hot spot temperature (C)", "Power (W)", "Power limit (W)",
                                            "GPU memory used (MB)", "GPU memory total (MB)", "Video clock (MHz)",
                                            "PCIe generation", "PCIe generation max", "PCIe width",
                                            "PCIe width max", "Throttle reasons"};
    ASSERT_GT(h.size(), added.size());
    EXPECT_EQ(std::vector<std::string>(h.end() - static_cast<long>(added.size()), h.end()), added);
    // The old header is this one's beginning: a log written with it is not
    // appended to (a different header), and the old columns keep their places.
    const size_t old = h.size() - added.size();
    EXPECT_EQ(h[old - 1], "Main 3D adapter memory usage (MB)");
    std::string oldHeader;
    for (size_t i = 0; i < old; ++i) oldHeader += (i ? "," : "") + h[i];
    oldHeader += "\r\n";
    EXPECT_EQ(decideLogFile(true, std::string(kUtf8Bom) + oldHeader + "2011-03-30T21:06:57.125+01:00,1.0\r\n"),
              LogFileAction::kAsk);

    FakeMonitorEngine e;
    e.gpus = {FakeGpu(), rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(2);
    collectStatic(e, r);
    collectLive(e, r);
    const std::string rows = logRows(LogTime{2026, 12, 14, 11, 0, 0, 0, 0}, 1.0, r.data(), 2, {"a", "b"});
    const size_t cut = rows.find("\r\n");
    const std::vector<std::string> row0 = split(rows.substr(0, cut)), row1 = split(rows.substr(cut + 2));
    ASSERT_EQ(row0.size(), h.size());
    ASSERT_EQ(row1.size(), h.size());
    auto at = [&h](const std::vector<std::string>& row, const char* column) {
        return row[static_cast<size_t>(std::find(h.begin(), h.end(), column) - h.begin())];
    };
    EXPECT_EQ(at(row1, "Power (W)"), "312.4");
    EXPECT_EQ(at(row1, "Power limit (W)"), "360.0");
    EXPECT_EQ(at(row1, "GPU memory used (MB)"), "4096");
    EXPECT_EQ(at(row1, "GPU memory total (MB)"), "16384");
    EXPECT_EQ(at(row1, "PCIe width"), "16");
    EXPECT_EQ(at(row1, "Throttle reasons"), "4");
    EXPECT_EQ(at(row1, "GPU clock (MHz)"), "2295.0");
    for (const std::string& column : added) EXPECT_EQ(at(row0, column.c_str()), "") << column;
}

TEST(MonitorNewerSensors, DetailedViewShowsTheNewValuesWithTheirInterface) {
    FakeMonitorEngine e;
    e.gpus = {FakeGpu(), rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(2);
    collectStatic(e, r);
    collectLive(e, r);
    ViewState detailed;
    detailed.detailed = true;
    const std::vector<std::string> both = texts(buildMonitorView(detailed, 2, r.data(), 2, FallbackFacts()));
    for (const char* line : {"- Power: 312.4 W of 360.0 W (NVML)", "- Memory in use: 4096 of 16384 MB (NVML)",
                             "- Video clock: 2070.0 MHz (NVML)", "- PCIe: Gen 5 x16, max Gen 5 x16 (NVML)",
                             "- Clock throttle reasons: 0x4 (NVML)"})
        EXPECT_TRUE(has(both, line)) << line;
    // A classic GPU alone: exactly the texts it had without the newer interfaces.
    FakeMonitorEngine c;
    c.gpus = {FakeGpu()};
    std::vector<MonitorGpuRecord> one(1);
    collectStatic(c, one);
    collectLive(c, one);
    const std::vector<std::string> classic = texts(buildMonitorView(detailed, 1, one.data(), 1, FallbackFacts()));
    for (const std::string& t : classic) EXPECT_EQ(t.find("(NVML)"), std::string::npos) << t;
    MonitorGpuRecord cleared = one[0];
    cleared.live = Pelicornm::LiveSensors();
    EXPECT_EQ(texts(buildMonitorView(detailed, 1, &cleared, 1, FallbackFacts())), classic);
}

TEST(MonitorNewerSensors, PowerGraphOnlyForAGpuThatReportsPower) {
    FakeMonitorEngine e;
    e.gpus = {FakeGpu(), rtxWithNvml()};
    std::vector<MonitorGpuRecord> r(2);
    collectStatic(e, r);
    std::vector<GpuHistory> history(2);
    for (int s = 0; s < 3; ++s) {
        collectLive(e, r);
        for (int k = 0; k < 2; ++k) history[static_cast<size_t>(k)].push(1000u * static_cast<unsigned>(s + 1), r[static_cast<size_t>(k)], k);
    }
    ViewState state;
    const std::vector<std::string> t = texts(buildGraphView(state, 2, r.data(), history.data(), 2));
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("Power (W)")), 1);
    EXPECT_TRUE(has(t, "now 312.4"));
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("Memory usage (%)")), 2);
    // The window is tall enough for the sixth box of the column with power:
    // the lowest drawn item (the power graph's time axis) lies inside it.
    EXPECT_EQ(graphBoxCount(history.data(), 1), 5);
    EXPECT_EQ(graphBoxCount(history.data(), 2), 6);
    const WindowSize size = graphWindowSize(2, graphBoxCount(history.data(), 2));
    const auto lowestOf = [](const DrawList& list) {
        int l = 0;
        for (const DrawItem& item : list)
            l = std::max(l, item.kind == DrawItem::kRect ? item.bottom : item.y + 16);
        return l;
    };
    const int lowest = lowestOf(buildGraphView(state, 2, r.data(), history.data(), 2));
    // 600 pixels held the five classic boxes with the frame and menu: the same
    // room below the lowest item.
    const int classicLowest = lowestOf(buildGraphView(state, 1, r.data(), history.data(), 1));
    EXPECT_LE(lowest - classicLowest, size.height - 600);
    EXPECT_EQ(graphWindowSize(2), (WindowSize{700, 600})) << "without power, the classic size";
}

// The monitor's history: the rings (fixed size, newest over oldest, gaps for
// values a GPU does not have), the graph view built from them (lines inside
// their boxes, the window's current, minimum and maximum beside each graph,
// "no sensor data" instead of empty boxes), the passes that feed them, and
// the collector asking the engine only for what the view shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "FakeMonitorEngine.h"
#include "MonitorCollector.h"
#include "MonitorGraphs.h"
#include "MonitorSamples.h"

using namespace orvane;
using testing_support::FakeGpu;
using testing_support::FakeMonitorEngine;

namespace {

MonitorGpuRecord liveRecord(FakeMonitorEngine& e, int gpu) {
    std::vector<MonitorGpuRecord> r(e.gpus.size());
    collectStatic(e, r);
    collectLive(e, r);
    return r[static_cast<size_t>(gpu)];
}

// A history of `seconds` samples, one a second, whose temperature follows f(t).
GpuHistory temperatureHistory(MonitorGpuRecord r, int seconds, double (*f)(int)) {
    GpuHistory h;
    for (int t = 0; t < seconds; ++t) {
        r.temperature[kSlotGpu].current = static_cast<float>(f(t));
        h.push(100000 + static_cast<uint64_t>(t) * 1000, r, 0);
    }
    return h;
}

std::vector<const DrawItem*> itemsOf(const DrawList& list, DrawItem::Kind kind) {
    std::vector<const DrawItem*> out;
    for (const DrawItem& i : list)
        if (i.kind == kind) out.push_back(&i);
    return out;
}

bool hasText(const DrawList& list, const std::string& text) {
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text == text) return true;
    return false;
}

double wave(int t) { return 60.0 + 10.0 * std::sin(t / 10.0); }
double ramp(int t) { return 40.0 + t * 0.1; }

TEST(MonitorHistory, RingKeepsTheNewestFiveMinutes) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    GpuHistory* h = new GpuHistory();  // large: not on the test's stack
    MonitorGpuRecord r = liveRecord(e, 0);
    for (int t = 0; t < kHistoryCapacity + 10; ++t) {
        r.temperature[kSlotGpu].current = static_cast<float>(t);
        h->push(static_cast<uint64_t>(t) * 1000, r, 0);
    }
    EXPECT_EQ(h->count, kHistoryCapacity);
    EXPECT_EQ(h->timeMs[h->slot(0)], 10000u);
    EXPECT_EQ(h->value[kHistoryTemperature][h->slot(0)], 10.0f);
    EXPECT_EQ(h->value[kHistoryTemperature][h->slot(h->count - 1)], kHistoryCapacity + 9.0f);
    EXPECT_EQ(h->value[kHistoryCoreClock][h->slot(0)], 701.0f);
    EXPECT_GE(kHistoryCapacity * 1000ull, kHistoryWindowMs) << "one sample a second: five minutes fit";

    // AMD: no load, clocks or memory use: gaps, not zeros.
    e.gpus.push_back(testing_support::amdGpu());
    GpuHistory* amd = new GpuHistory();
    amd->push(0, liveRecord(e, 1), 1);
    EXPECT_EQ(amd->value[kHistoryTemperature][0], e.gpus[1].temp[0]);
    for (int s : {kHistoryGpuLoad, kHistoryCoreClock, kHistoryMemoryClock, kHistoryMemoryUse})
        EXPECT_TRUE(std::isnan(amd->value[s][0])) << s;
    delete h;
    delete amd;
}

TEST(MonitorGraphView, LinesStayInsideTheirBoxesWithTheWindowsValuesBeside) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    const MonitorGpuRecord r = liveRecord(e, 0);
    // 400 s of samples: the first 100 fall out of the ring and the window.
    GpuHistory* h = new GpuHistory(temperatureHistory(r, 400, wave));
    ViewState state;
    const DrawList list = buildGraphView(state, 1, &r, h, 1);

    // Five boxes (border colour), one line per sensor that has values.
    std::vector<const DrawItem*> boxes;
    for (const DrawItem* i : itemsOf(list, DrawItem::kRect))
        if (i->colour == colours::kGraphBorder) boxes.push_back(i);
    ASSERT_EQ(boxes.size(), 5u);
    const auto lines = itemsOf(list, DrawItem::kPolyline);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t k = 0; k < lines.size(); ++k) {
        const DrawItem& box = *boxes[k];
        EXPECT_EQ(lines[k]->colour, colours::kGraphLines[k]);
        for (const DrawPoint& p : lines[k]->points) {
            // The 2-pixel line keeps off the 1-pixel border.
            EXPECT_GT(p.x, box.x + 1);
            EXPECT_LT(p.x + 1, box.right - 1);
            EXPECT_GT(p.y, box.y + 1);
            EXPECT_LT(p.y + 1, box.bottom - 1);
        }
        EXPECT_EQ(lines[k]->points.back().x, lines[0]->points.back().x) << "all end at 'now'";
    }
    // The temperature line moves over most of its box; the fixed clock is flat.
    std::set<int> rows;
    for (const DrawPoint& p : lines[0]->points) rows.insert(p.y);
    EXPECT_GT(rows.size(), 30u);
    std::set<int> clockRows;
    for (const DrawPoint& p : lines[2]->points) clockRows.insert(p.y);
    EXPECT_EQ(clockRows.size(), 1u);
    EXPECT_GT(lines[0]->points.back().x - lines[0]->points.front().x, (boxes[0]->right - boxes[0]->x) * 9 / 10);

    // Current, minimum and maximum over the last 300 samples (t = 100..399).
    double lo = 1e9, hi = -1e9;
    for (int t = 100; t < 400; ++t) {
        lo = std::min(lo, static_cast<double>(static_cast<float>(wave(t))));
        hi = std::max(hi, static_cast<double>(static_cast<float>(wave(t))));
    }
    char text[64];
    std::snprintf(text, sizeof text, "now %.1f", static_cast<double>(static_cast<float>(wave(399))));
    EXPECT_TRUE(hasText(list, text)) << text;
    std::snprintf(text, sizeof text, "min %.1f", lo);
    EXPECT_TRUE(hasText(list, text)) << text;
    std::snprintf(text, sizeof text, "max %.1f", hi);
    EXPECT_TRUE(hasText(list, text)) << text;
    EXPECT_TRUE(hasText(list, "now 701"));
    EXPECT_TRUE(hasText(list, "GPU temperature (\xB0" "C)"));
    EXPECT_TRUE(hasText(list, "-5 min"));
    EXPECT_TRUE(hasText(list, "  GPU 1 - NVIDIA GeForce GTX 480"));
    delete h;
}

TEST(MonitorGraphView, OlderSamplesThanTheWindowAndGapsAreLeftOut) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    MonitorGpuRecord r = liveRecord(e, 0);
    GpuHistory* h = new GpuHistory();
    // A sample ten minutes ago, then 20 s of samples with a 5 s gap in the temperature.
    r.temperature[kSlotGpu].current = 99.0f;
    h->push(0, r, 0);
    for (int t = 0; t < 20; ++t) {
        r.temperature[kSlotGpu].current = (t >= 8 && t < 13) ? 0.0f : static_cast<float>(ramp(t));
        h->push(600000 + static_cast<uint64_t>(t) * 1000, r, 0);
    }
    const DrawList list = buildGraphView(ViewState(), 1, &r, h, 1);
    int temperatureLines = 0;
    for (const DrawItem* i : itemsOf(list, DrawItem::kPolyline))
        if (i->colour == colours::kGraphLines[kHistoryTemperature]) ++temperatureLines;
    EXPECT_EQ(temperatureLines, 2) << "the gap splits the line";
    EXPECT_FALSE(hasText(list, "max 99.0"));
    EXPECT_TRUE(hasText(list, "max 41.9"));
    EXPECT_TRUE(hasText(list, "min 40.0"));
    delete h;
}

// The boxes (border colour) and the temperature line of a graph view.
struct TemperatureGraph {
    const DrawItem* box = nullptr;
    const DrawItem* line = nullptr;
};
TemperatureGraph temperatureGraph(const DrawList& list) {
    TemperatureGraph g;
    for (const DrawItem* i : itemsOf(list, DrawItem::kRect))
        if (!g.box && i->colour == colours::kGraphBorder) g.box = i;
    for (const DrawItem* i : itemsOf(list, DrawItem::kPolyline))
        if (!g.line && i->colour == colours::kGraphLines[kHistoryTemperature]) g.line = i;
    return g;
}

// Shortly after Windows starts the tick count is small: the axis still
// reaches five minutes back from the newest sample, so 20 s of samples take
// the right 20/300 of the box, as they do an hour later.
TEST(MonitorGraphView, TimeAxisEndsAtTheNewestSampleAlsoJustAfterBoot) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    MonitorGpuRecord r = liveRecord(e, 0);
    for (uint64_t boot : {0ull, 3600000ull, 86400000ull * 30}) {
        SCOPED_TRACE(boot);
        GpuHistory* h = new GpuHistory();
        for (int t = 0; t <= 20; ++t) {
            r.temperature[kSlotGpu].current = static_cast<float>(ramp(t));
            h->push(boot + 1000 + static_cast<uint64_t>(t) * 1000, r, 0);
        }
        const DrawList list = buildGraphView(ViewState(), 1, &r, h, 1);
        const TemperatureGraph g = temperatureGraph(list);
        ASSERT_TRUE(g.box && g.line);
        const int width = g.box->right - g.box->x;
        const DrawPoint first = g.line->points.front(), last = g.line->points.back();
        EXPECT_GE(last.x, g.box->right - 4) << "the newest sample is at 'now'";
        const double expected = width * 20.0 / 300.0;
        EXPECT_NEAR(last.x - first.x, expected, 3.0) << "20 s of a five-minute axis";
        delete h;
    }
}

// Whatever the log interval (the pace of the passes), the history holds the
// last five minutes and the line starts at the box's left end.
TEST(MonitorGraphView, HistoryHoldsFiveMinutesWhateverThePassInterval) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    for (unsigned pass : {250u, 500u, 875u, 900u, 950u, 999u, 1000u}) {
        SCOPED_TRACE(pass);
        RecordStore store;
        std::vector<MonitorGpuRecord> records(1);
        collectStatic(e, records);
        const uint64_t t0 = 50000;
        for (uint64_t t = 0; t <= 400000; t += pass) {
            e.gpus[0].temp[0] = static_cast<float>(wave(static_cast<int>(t / 1000)));
            collectLive(e, records);
            store.publishLive(records, t0 + t + (t / pass) % 3);  // a few ms late now and then
        }
        std::vector<GpuHistory> copy;
        uint64_t generation = ~0ull;
        ASSERT_TRUE(store.historySnapshot(copy, generation));
        const GpuHistory& h = copy[0];
        const uint64_t newest = h.timeMs[h.slot(h.count - 1)], oldest = h.timeMs[h.slot(0)];
        EXPECT_GE(newest - oldest, 300000u) << h.count << " samples";

        const DrawList list = buildGraphView(ViewState(), 1, records.data(), copy.data(), 1);
        const TemperatureGraph g = temperatureGraph(list);
        ASSERT_TRUE(g.box && g.line);
        EXPECT_LE(g.line->points.front().x, g.box->x + 4) << "the line starts five minutes back";
    }
}

// A newest sample without the value (the sensor did not answer in that
// pass) says so beside the graph, with the window's real minimum and maximum.
TEST(MonitorGraphView, MissingNewestValueIsNotShownAsZero) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    std::vector<MonitorGpuRecord> records(1);
    collectStatic(e, records);
    GpuHistory* h = new GpuHistory();
    for (int t = 0; t < 12; ++t) {
        e.gpus[0].temp[0] = static_cast<float>(60 + t);
        e.gpus[0].temperaturesOk = t < 10;  // stops answering after 10 s
        e.gpus[0].loadOk = t != 11;         // misses only the newest pass
        e.gpus[0].load = static_cast<float>(20 + t);
        collectLive(e, records);
        h->push(100000 + static_cast<uint64_t>(t) * 1000, records[0], 0);
    }
    const DrawList list = buildGraphView(ViewState(), 1, records.data(), h, 1);
    EXPECT_FALSE(hasText(list, "now 0.0"));
    EXPECT_FALSE(hasText(list, "now 69.0")) << "the last reading is not repeated";
    EXPECT_FALSE(hasText(list, "now 30.0"));
    int missing = 0;
    for (const DrawItem& i : list) missing += i.kind == DrawItem::kText && i.text == "now n.a.";
    EXPECT_EQ(missing, 2) << "temperature and GPU usage";
    EXPECT_TRUE(hasText(list, "min 60.0"));
    EXPECT_TRUE(hasText(list, "max 69.0"));
    EXPECT_TRUE(hasText(list, "min 20.0"));
    EXPECT_TRUE(hasText(list, "max 30.0"));
    EXPECT_TRUE(hasText(list, "now 701")) << "the clocks still answer";
    delete h;
}

TEST(MonitorGraphView, NoSensorDataInsteadOfEmptyBoxes) {
    // Wine's own adapter: the engine finds no GPU with sensors.
    DrawList list = buildGraphView(ViewState(), 0, nullptr, nullptr, 0);
    EXPECT_TRUE(hasText(list, "No sensor data."));
    EXPECT_TRUE(itemsOf(list, DrawItem::kRect).empty());
    EXPECT_TRUE(itemsOf(list, DrawItem::kPolyline).empty());

    // An AMD card: a temperature graph; the sensors it lacks say so in one line each.
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::amdGpu());
    const MonitorGpuRecord r = liveRecord(e, 0);
    GpuHistory* h = new GpuHistory(temperatureHistory(r, 30, ramp));
    list = buildGraphView(ViewState(), 1, &r, h, 1);
    int boxes = 0;
    for (const DrawItem* i : itemsOf(list, DrawItem::kRect)) boxes += i->colour == colours::kGraphBorder;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(hasText(list, "GPU usage (%): no sensor data"));
    EXPECT_TRUE(hasText(list, "Core clock (MHz): no sensor data"));

    // A GPU without any sensor value: one line, no boxes.
    e.gpus[0] = testing_support::otherGpu();
    e.gpus[0].fanOk = false;
    const MonitorGpuRecord quiet = liveRecord(e, 0);
    GpuHistory* empty = new GpuHistory(temperatureHistory(quiet, 5, [](int) { return 0.0; }));
    list = buildGraphView(ViewState(), 1, &quiet, empty, 1);
    EXPECT_TRUE(hasText(list, "No sensor data."));
    for (const DrawItem* i : itemsOf(list, DrawItem::kRect)) EXPECT_NE(i->colour, colours::kGraphBorder);
    delete h;
    delete empty;
}

TEST(MonitorGraphView, SizesAndScrolling) {
    EXPECT_EQ(graphWindowSize(0), (WindowSize{350, 250}));
    EXPECT_EQ(graphWindowSize(3), (WindowSize{1050, 600}));
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    const MonitorGpuRecord r = liveRecord(e, 0);
    GpuHistory* h = new GpuHistory(temperatureHistory(r, 10, ramp));
    ViewState state;
    const DrawList a = buildGraphView(state, 1, &r, h, 1);
    state.scrollOffset = -32;
    const DrawList b = buildGraphView(state, 1, &r, h, 1);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind == DrawItem::kPolyline) {
            EXPECT_EQ(a[i].points[0].y - 32, b[i].points[0].y);
        } else {
            EXPECT_EQ(a[i].y - 32, b[i].y);
        }
    }
    delete h;
}

TEST(MonitorSampling, TicksKeepTheirScheduleUnlessAWholePeriodBehind) {
    const struct {
        uint64_t scheduled, now, expected;
    } kCases[] = {
        {10000, 10000, 11000},  // on time
        {10000, 10030, 11000},  // handled late: the next keeps its time
        {10000, 9990, 11000},   // woken a little early
        {10000, 10999, 11000},  // nearly a period late: still the schedule
        {10000, 12500, 13500},  // over a whole period behind: a new schedule
        {10000, 5000, 6000},    // the clock went back: a new schedule
    };
    for (const auto& c : kCases) EXPECT_EQ(nextTickMs(c.scheduled, c.now, 1000), c.expected) << c.now;
}

TEST(MonitorSampling, LogRowsStandOnTheGridOfTheirInterval) {
    RowSchedule rows;
    rows.reset(1500);
    EXPECT_EQ(rows.nextDueMs(), 0u) << "before the first row: at once";
    const struct {
        uint64_t now;
        bool due;
        uint64_t next;
    } kSteps[] = {
        {10000, true, 11500},   // the first row
        {11000, false, 11500},  // the window's pass between two rows
        {11480, true, 13000},   // woken a little early: still this point's row
        {13010, true, 14500},   // late: the next keeps the grid
        {14400, false, 14500},  // too early for the point
        {18700, true, 19000},   // a stalled collector: missed points skipped, no burst
        {18750, false, 19000},
        {5000, false, 6500},  // the clock went back: a new grid from now
        {6500, true, 8000},
    };
    for (const auto& s : kSteps) {
        EXPECT_EQ(rows.due(s.now), s.due) << s.now;
        EXPECT_EQ(rows.nextDueMs(), s.next) << s.now;
    }

    const struct {
        uint64_t wanted, expected;
    } kPasses[] = {
        {kNoPassWanted, 11000},  // no log: once a second
        {10500, 10500},          // a row before the next second
        {11500, 11000},          // the second comes first
        {11000, 11000},
        {0, 10010},  // a log just started: at once
    };
    for (const auto& c : kPasses) EXPECT_EQ(nextPassMs(10000, 10010, 1000, c.wanted), c.expected) << c.wanted;
}

TEST(MonitorSampling, CadenceAndHistoryOneSampleASecond) {
    const struct {
        unsigned interval, pass;
        int passes, expected;
    } kCases[] = {
        {1000, 1000, 10, 10}, {2000, 1000, 10, 5}, {1000, 250, 40, 10}, {250, 250, 8, 8}, {5000, 1000, 10, 2},
    };
    for (const auto& c : kCases) {
        RowSchedule rows;
        rows.reset(c.interval);
        int due = 0;
        // Passes drift by a few milliseconds either way.
        for (int i = 0; i < c.passes; ++i) due += rows.due(5000 + i * c.pass + ((i * 37) % 21) - 10);
        EXPECT_EQ(due, c.expected) << c.interval << "/" << c.pass;
    }

    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus.push_back(testing_support::amdGpu());
    RecordStore store;
    std::vector<MonitorGpuRecord> records(2);
    collectStatic(e, records);
    std::vector<GpuHistory> copy;
    uint64_t generation = ~0ull;
    for (int i = 0; i < 8; ++i) {
        collectLive(e, records);
        store.publishLive(records, 1000 + static_cast<uint64_t>(i) * 250);  // a 250 ms log runs
    }
    ASSERT_TRUE(store.historySnapshot(copy, generation));
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].count, 2);
    EXPECT_EQ(copy[1].count, 2);
    EXPECT_FALSE(store.historySnapshot(copy, generation)) << "unchanged: no copy";
    store.publishLive(records, 4000);
    EXPECT_TRUE(store.historySnapshot(copy, generation));
    EXPECT_EQ(copy[0].count, 3);
}

TEST(MonitorSampling, CollectorAsksOnlyForWhatTheViewShows) {
    const struct {
        bool detailed, graphs;
        bool perfTable, extremes, apps, amdMaximum;
    } kCases[] = {
        {true, false, true, true, true, false},
        {false, false, false, true, false, true},
        {false, true, false, false, false, false},
        {true, true, false, false, false, false},
    };
    for (const auto& c : kCases) {
        FakeMonitorEngine e;
        e.gpus.push_back(FakeGpu());
        e.gpus[0].appCount = 1;
        e.gpus[0].apps = {{4242, "game.exe"}};
        e.gpus.push_back(testing_support::amdGpu());
        std::vector<MonitorGpuRecord> r(2);
        collectStatic(e, r);
        e.perfStateCalls = 0;
        collectLive(e, r, liveQueryForView(c.detailed, c.graphs));
        SCOPED_TRACE(std::to_string(c.detailed) + std::to_string(c.graphs));
        EXPECT_EQ(r[0].perfStates[0].gpuMHz == 701.0f, c.perfTable);
        EXPECT_EQ(r[0].temperature[kSlotGpu].max == 70.0f, c.extremes);
        EXPECT_EQ(r[0].appCount == 1, c.apps);
        EXPECT_EQ(r[1].currentGpuMHz > 0.0f, c.amdMaximum);
        if (!c.perfTable && !c.amdMaximum) {
            EXPECT_EQ(e.perfStateCalls, 0);
        }
        // What the log and the graphs need is read in every view.
        EXPECT_EQ(r[0].temperature[kSlotGpu].current, 62.0f);
        EXPECT_EQ(r[0].currentGpuMHz, 701.0f);
        double v = 0.0;
        for (LiveField f : {kFieldGpuLoad, kFieldMemoryUsage, kFieldGpuClock, kFieldFanRpm})
            EXPECT_TRUE(liveValue(r[0], 0, f, &v)) << f;
        EXPECT_EQ(r[0].fanRpm, 1500.0f);
    }
}

}  // namespace

// The monitor's views as draw lists (no pixels): simplified, detailed and
// fallback views for the kinds of machines the monitor meets, the window
// sizes, the command line, and the texts of the Tools menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FakeMonitorEngine.h"
#include "MonitorCollector.h"
#include "MonitorTexts.h"
#include "MonitorView.h"

namespace orvane {
void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace orvane

using namespace orvane;
using testing_support::FakeGpu;
using testing_support::FakeMonitorEngine;

namespace {

const Rgb kOrdinary{200, 200, 200};
const Rgb kWhite{255, 255, 255};
const Rgb kOrange{255, 180, 30};
const Rgb kPerf{210, 110, 28};
const Rgb kDim{150, 150, 150};
const Rgb kGrey{100, 100, 100};
const Rgb kInfo{250, 250, 250};

struct Line {
    std::string text;
    int x, y;
    Rgb colour;
};

std::vector<Line> textLines(const DrawList& list) {
    std::vector<Line> out;
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText) out.push_back({i.text, i.x, i.y, i.colour});
    return out;
}

std::vector<std::string> texts(const DrawList& list) {
    std::vector<std::string> out;
    for (const Line& l : textLines(list)) out.push_back(l.text);
    return out;
}

const DrawItem* findText(const DrawList& list, const std::string& text) {
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text == text) return &i;
    return nullptr;
}

bool hasTextContaining(const DrawList& list, const std::string& part) {
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text.find(part) != std::string::npos) return true;
    return false;
}

std::vector<DrawItem> rects(const DrawList& list) {
    std::vector<DrawItem> out;
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kRect) out.push_back(i);
    return out;
}

void expectLines(const DrawList& list, const std::vector<Line>& expected) {
    const std::vector<Line> actual = textLines(list);
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(texts(list));
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k) + ": " + expected[k].text);
        EXPECT_EQ(actual[k].text, expected[k].text);
        EXPECT_EQ(actual[k].x, expected[k].x);
        EXPECT_EQ(actual[k].y, expected[k].y);
        EXPECT_EQ(actual[k].colour, expected[k].colour);
    }
}

// Records as the collector makes them from the fake engine: static pass and one live pass.
std::vector<MonitorGpuRecord> collect(FakeMonitorEngine& e) {
    std::vector<MonitorGpuRecord> records(e.gpus.size());
    collectStatic(e, records);
    collectLive(e, records);
    return records;
}

DrawList view(const std::vector<MonitorGpuRecord>& records, bool detailed, unsigned elapsed = 0, int scroll = 0) {
    ViewState s;
    s.detailed = detailed;
    s.elapsedSeconds = elapsed;
    s.scrollOffset = scroll;
    return buildMonitorView(s, static_cast<int>(records.size()), records.data(), static_cast<int>(records.size()),
                            FallbackFacts());
}

DrawList fallbackView(const FallbackFacts& f) {
    return buildMonitorView(ViewState(), 0, nullptr, 0, f);
}

const std::string kDeg = "\xB0";

// ------------------------------------------------------------------ NVIDIA

TEST(MonitorViewNvidia, SimplifiedShowsLiveValuesOnly) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    const DrawList list = view(collect(e), false);
    expectLines(list, {
                          {"Elapsed time: 00:00:00", 10, 5, kGrey},
                          {"  GPU 1 - NVIDIA GeForce GTX 480", 10, 30, kWhite},
                          {"- GPU temp.: 62.0" + kDeg + "C (min:50.0" + kDeg + "C - max:70.0" + kDeg + "C)", 10, 55,
                           kOrange},
                          {"- Current performance state: 0 (NV)", 10, 70, kOrdinary},
                          {"  - GPU: 701.0MHz", 10, 85, kOrange},
                          {"  - Mem: 1848.0MHz", 10, 100, kOrange},
                          {"  - Shader: 1401.0MHz", 10, 115, kOrange},
                          {"  - VDDC: 0.962V", 10, 130, kOrange},
                          {"- Fan speed: 1500.0 RPM (40.0%)", 10, 145, kWhite},
                          {"- GPU usage: 30.0%", 10, 160, kWhite},
                          {"- GPU memory usage: 20.0%", 10, 175, kWhite},
                          {"- GPU memory controller usage: 10.0%", 10, 190, kWhite},
                      });
    const std::vector<DrawItem> bars = rects(list);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].x, 9);
    EXPECT_EQ(bars[0].y, 27);
    EXPECT_EQ(bars[0].right, 311);
    EXPECT_EQ(bars[0].bottom, 49);
    EXPECT_EQ(bars[0].colour, (Rgb{80, 80, 80}));
    EXPECT_EQ(bars[1].x, 10);
    EXPECT_EQ(bars[1].y, 28);
    EXPECT_EQ(bars[1].right, 310);
    EXPECT_EQ(bars[1].bottom, 48);
    EXPECT_EQ(bars[1].colour, (Rgb{118, 185, 0}));
}

TEST(MonitorViewNvidia, DetailedAddsTheStaticFactsAndThePerfStateTable) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].apps = {{3412, "quarvel.exe"}, {5120, "fur_bench.exe"}};
    e.gpus[0].appCount = 2;
    const DrawList list = view(collect(e), true);
    const std::vector<std::string> expected = {
        "Elapsed time: 00:00:00",
        "  GPU 1 - NVIDIA GeForce GTX 480",
        "- GPU: GF100",
        "- Bus ID: 1",
        "- Device  ID: 10DE-06C0",
        "- Subvendor: NVIDIA  (10DE-0758)",
        "- Driver version: 8.17.12.6089",
        "- NV driver branch: r260_89",
        "- OS: Windows 7 64-bit (build 7601) Service Pack 1",
        "- Bios version: 70.00.1A.00.02",
        "- Memory size: 1536MB",
        "- GPU temp.: 62.0" + kDeg + "C (min:50.0" + kDeg + "C - max:70.0" + kDeg + "C)",
        "- Bus width: 384-bit",
        "- RAM location: GPU dedicated",
        "- RAM type: GDDR5",
        "- GPU cores: 480",
        "  - TPC: 15 (NV)",
        "  - TPC mask: 7FFF (NV)",
        "  - SM: 15 (NV)",
        "  - SP: 480 (NV)",
        "- TDP: 250 Watts",
        "- Performance states: 3",
        "  - Performance state 0",
        "    - GPU: 701.0MHz",
        "    - Mem: 1848.0MHz",
        "    - Shader: 1401.0MHz",
        "    - VDDC: 0.962V",
        "  - Performance state 8",
        "    - GPU: 405.0MHz",
        "    - Mem: 324.0MHz",
        "    - Shader: 810.0MHz",
        "    - VDDC: 0.875V",
        "  - Performance state 12",
        "    - GPU: 50.0MHz",
        "    - Mem: 135.0MHz",
        "    - Shader: 101.0MHz",
        "    - VDDC: 0.875V",
        "- Current performance state: 0 (NV)",
        "  - GPU: 701.0MHz",
        "  - Mem: 1848.0MHz",
        "  - Shader: 1401.0MHz",
        "  - VDDC: 0.962V",
        "- Fan speed: 1500.0 RPM (40.0%)",
        "- GPU usage: 30.0%",
        "- GPU memory usage: 20.0%",
        "- GPU memory controller usage: 10.0%",
        "- Current active 3D applications:",
        "---- quarvel.exe (PID: 3412)",
        "---- fur_bench.exe (PID: 5120)",
    };
    EXPECT_EQ(texts(list), expected);

    // The header stands at 45; every line after it 15 pixels below the previous, from 70.
    const std::vector<Line> lines = textLines(list);
    EXPECT_EQ(lines[1].y, 45);
    for (size_t k = 2; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].x, 10);
        EXPECT_EQ(lines[k].y, 70 + 15 * static_cast<int>(k - 2)) << lines[k].text;
    }
    EXPECT_EQ(findText(list, "  - TPC mask: 7FFF (NV)")->colour, kDim);
    EXPECT_EQ(findText(list, "- TDP: 250 Watts")->colour, kOrdinary);
    EXPECT_EQ(findText(list, "  - Performance state 8")->colour, kOrdinary);
    EXPECT_EQ(findText(list, "    - Shader: 810.0MHz")->colour, kPerf);
    EXPECT_EQ(findText(list, "- Current active 3D applications:")->colour, kOrdinary);
}

TEST(MonitorViewNvidia, LoadLinesShowZeroWhenReadingsNeverSucceeded) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].loadOk = false;
    e.gpus[0].memoryUsageOk = false;
    const DrawList list = view(collect(e), false);
    for (const char* t : {"- GPU usage: 0.0%", "- GPU memory usage: 0.0%", "- GPU memory controller usage: 0.0%"}) {
        const DrawItem* item = findText(list, t);
        ASSERT_NE(item, nullptr) << t;
        EXPECT_EQ(item->colour, kWhite);
    }
}

TEST(MonitorViewNvidia, FanSlotIsTakenEvenWithoutAReading) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].fanOk = false;
    const DrawList list = view(collect(e), false);
    EXPECT_FALSE(hasTextContaining(list, "Fan speed"));
    EXPECT_EQ(findText(list, "- GPU usage: 30.0%")->y, 160);  // as with a fan line at 145

    // Only one of the two values: that one, in the current (ordinary) colour.
    struct Case {
        float percent, rpm;
        const char* text;
    } cases[] = {{40, 0, "- Fan speed: 40.0%"}, {0, 1500, "- Fan speed: 1500.0 RPM"}};
    for (const Case& c : cases) {
        std::vector<MonitorGpuRecord> r = collect(e);
        r[0].fanPercent = c.percent;
        r[0].fanRpm = c.rpm;
        const DrawList l = view(r, false);
        const DrawItem* item = findText(l, c.text);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->y, 145);
        EXPECT_EQ(item->colour, kOrdinary);
    }
}

TEST(MonitorViewNvidia, NegativeLoadValuesAndZeroClocksSuppressTheirLinesOnly) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].load = -1;
    e.gpus[0].clockShader = 0;
    e.gpus[0].clockVoltage = 0;
    const DrawList list = view(collect(e), false);
    EXPECT_EQ(findText(list, "- GPU usage: -1.0%"), nullptr);
    EXPECT_NE(findText(list, "- GPU memory usage: 20.0%"), nullptr);
    EXPECT_FALSE(hasTextContaining(list, "  - Shader:"));
    EXPECT_FALSE(hasTextContaining(list, "  - VDDC:"));
    EXPECT_NE(findText(list, "- Current performance state: 0 (NV)"), nullptr);
}

TEST(MonitorViewNvidia, EveryTemperatureSlotInOrderWhenPositive) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    // engine order GPU, board, memory, power supply -> GPU, PCB, memory, VRM
    const float cur[4] = {70, 55, 66, 61}, lo[4] = {60, 50, 60, 58}, hi[4] = {80, 57, 68, 63};
    for (int s = 0; s < 4; ++s) {
        e.gpus[0].temp[s] = cur[s];
        e.gpus[0].tempMin[s] = lo[s];
        e.gpus[0].tempMax[s] = hi[s];
    }
    const DrawList list = view(collect(e), false);
    const std::vector<std::string> t = texts(list);
    const std::vector<std::string> temps(t.begin() + 2, t.begin() + 6);
    EXPECT_EQ(temps, (std::vector<std::string>{
                         "- GPU temp.: 70.0" + kDeg + "C (min:60.0" + kDeg + "C - max:80.0" + kDeg + "C)",
                         "- PCB temp.: 55.0" + kDeg + "C (min:50.0" + kDeg + "C - max:57.0" + kDeg + "C)",
                         "- Memory temp.: 66.0" + kDeg + "C (min:60.0" + kDeg + "C - max:68.0" + kDeg + "C)",
                         "- VRM temp.: 61.0" + kDeg + "C (min:58.0" + kDeg + "C - max:63.0" + kDeg + "C)",
                     }));
}

// ------------------------------------------------------------------ AMD, other vendors

TEST(MonitorViewAmd, SimplifiedShowsTheMaximumPerformanceState) {
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::amdGpu());
    const DrawList list = view(collect(e), false);
    expectLines(list, {
                          {"Elapsed time: 00:00:00", 10, 5, kGrey},
                          {"  GPU 1 - ATI Radeon HD 5870", 10, 30, kWhite},
                          {"- GPU temp.: 62.0" + kDeg + "C (min:50.0" + kDeg + "C - max:70.0" + kDeg + "C)", 10, 55,
                           kOrange},
                          {"- Max performance state (ATI):", 10, 70, kOrdinary},
                          {"---- GPU: 850.0MHz", 10, 85, kOrange},
                          {"---- Mem: 1200.0MHz", 10, 100, kOrange},
                          {"---- VDDC: 1.163V", 10, 115, kOrange},
                          {"- Fan speed: 1850.0 RPM (38.0%)", 10, 130, kWhite},
                      });
    const std::vector<DrawItem> bars = rects(list);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].colour, (Rgb{240, 240, 240}));
    EXPECT_EQ(bars[1].colour, (Rgb{209, 0, 8}));
}

TEST(MonitorViewAmd, DetailedListsEveryStateByIndexWithoutShaderClocks) {
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::amdGpu());
    e.gpus[0].perfStates[1].id = 7;  // AMD states are numbered by position
    e.gpus[0].perfStates[1].shader = 999;
    const DrawList list = view(collect(e), true);
    const std::vector<std::string> t = texts(list);
    const std::vector<std::string> expectedTail = {
        "- Subvendor: Sapphire  (174B-E140)",
        "- Driver version: 8.782.0.0",
        "- OS: Windows 7 64-bit (build 7601) Service Pack 1",
        "-- Catalyst ver: 10.10",
        "-- Catalyst rel. ver.: 8.782-101021a",
        "-- Catalyst rel date: 10-21-2010",
        "- Bios version: 113-C00801-XXX",
        "- Memory size: 1024MB",
        "- GPU temp.: 62.0" + kDeg + "C (min:50.0" + kDeg + "C - max:70.0" + kDeg + "C)",
        "- Bus width: 256-bit",
        "- RAM location: GPU dedicated",
        "- RAM type: GDDR5",
        "- GPU cores: 1600",
        "- TDP: 188 Watts",
        "- Performance states: 3",
        "  - Performance state 0",
        "    - GPU: 157.0MHz",
        "    - Mem: 300.0MHz",
        "    - VDDC: 0.950V",
        "  - Performance state 1",
        "    - GPU: 600.0MHz",
        "    - Mem: 1200.0MHz",
        "    - VDDC: 1.000V",
        "  - Performance state 2",
        "    - GPU: 850.0MHz",
        "    - Mem: 1200.0MHz",
        "    - VDDC: 1.163V",
        "- Fan speed: 1850.0 RPM (38.0%)",
    };
    ASSERT_GE(t.size(), expectedTail.size());
    EXPECT_EQ(std::vector<std::string>(t.end() - static_cast<long>(expectedTail.size()), t.end()), expectedTail);
    EXPECT_FALSE(hasTextContaining(list, "Max performance state"));
    EXPECT_FALSE(hasTextContaining(list, "(NV)"));
    EXPECT_FALSE(hasTextContaining(list, "NV driver branch"));
    EXPECT_FALSE(hasTextContaining(list, "GPU usage"));
}

TEST(MonitorViewOtherVendor, GreyBarAndNoVendorLines) {
    FakeMonitorEngine e;
    e.gpus.push_back(testing_support::otherGpu());
    for (bool detailed : {false, true}) {
        const DrawList list = view(collect(e), detailed);
        const std::vector<DrawItem> bars = rects(list);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].colour, (Rgb{70, 70, 70}));
        EXPECT_EQ(bars[1].colour, (Rgb{140, 140, 140}));
        for (const char* vendorText : {"(NV)", "ATI", "Catalyst", "GPU usage", "NV driver", "temp."})
            EXPECT_FALSE(hasTextContaining(list, vendorText)) << vendorText;
    }
    const DrawList detailed = view(collect(e), true);
    EXPECT_NE(findText(detailed, "- Subvendor: HP  (103C-1425)"), nullptr);
    EXPECT_EQ(findText(detailed, "- Bus ID: 0"), nullptr);  // a zero value suppresses its line
    EXPECT_NE(findText(detailed, "- Performance states: 0"), nullptr);  // always drawn
}

TEST(MonitorViewOtherVendor, UnknownBoardMakerAndTheMakerTable) {
    EXPECT_STREQ(boardMakerName(0x1234), "Unknown");
    EXPECT_STREQ(boardMakerName(0), "Unknown");
    const struct {
        int id;
        const char* name;
    } table[] = {{0x10DE, "NVIDIA"}, {0x1002, "AMD/ATI"}, {0x3842, "EVGA"}, {0x8086, "Intel"},
                 {0x5333, "S3 Graphics"}, {0x1462, "MSI"}, {0x105B, "Foxconn"}, {0x107D, "Leadtek"},
                 {0x19DA, "Zotac"}, {0x1043, "ASUS"}, {0x1458, "Gigabyte"}, {0x1569, "Palit"},
                 {0x174B, "Sapphire"}, {0x1682, "XFX"}, {0x103C, "HP"}};
    for (const auto& t : table) EXPECT_STREQ(boardMakerName(t.id), t.name) << std::hex << t.id;

    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].subVendorId = 0x1234;
    e.gpus[0].subDeviceId = 0x5678;
    EXPECT_NE(findText(view(collect(e), true), "- Subvendor: Unknown  (1234-5678)"), nullptr);
}

// ------------------------------------------------------------------ several GPUs

void mixedMachine(FakeMonitorEngine& e) {
    e.gpus.push_back(FakeGpu());
    e.gpus.push_back(testing_support::amdGpu());
    e.gpus.push_back(testing_support::otherGpu());
    e.gpus[0].apps = {{3412, "quarvel.exe"}};
    e.gpus[0].appCount = 1;
}

TEST(MonitorViewMixed, DetailedColumnsStandSideBySideFrom45) {
    FakeMonitorEngine e;
    mixedMachine(e);
    std::vector<MonitorGpuRecord> records = collect(e);
    for (uint32_t used : {0u, 300u}) {  // with or without the memory line
        records[0].memUsedMB = used;
        const DrawList list = view(records, true);
        const char* headers[] = {"  GPU 1 - NVIDIA GeForce GTX 480", "  GPU 2 - ATI Radeon HD 5870",
                                 "  GPU 3 - Intel HD Graphics"};
        for (int k = 0; k < 3; ++k) {
            const DrawItem* h = findText(list, headers[k]);
            ASSERT_NE(h, nullptr) << headers[k];
            EXPECT_EQ(h->x, 10 + 350 * k);
            EXPECT_EQ(h->y, 45);
            EXPECT_EQ(findText(list, k == 0 ? "- GPU: GF100" : k == 1 ? "- GPU: Cypress" : "- GPU: Ironlake")->x,
                      10 + 350 * k);
        }
        const std::vector<DrawItem> bars = rects(list);
        ASSERT_EQ(bars.size(), 6u);
        EXPECT_EQ(bars[2].x, 359);
        EXPECT_EQ(bars[4].x, 709);
        EXPECT_EQ(bars[4].y, 42);
        // The application list stands once, in the first column.
        const DrawItem* apps = findText(list, "---- quarvel.exe (PID: 3412)");
        ASSERT_NE(apps, nullptr);
        EXPECT_EQ(apps->x, 10);
    }
}

// A column's texts end before the next column's texts begin (x 360 and 710):
// long lines such as the OS line are cut there instead of running on.
TEST(MonitorViewMixed, DetailedColumnsClipTheirTextsBeforeTheNextColumn) {
    FakeMonitorEngine e;
    mixedMachine(e);
    std::vector<MonitorGpuRecord> records = collect(e);
    const std::string longOs(100, 'W');  // about 1000 pixels wide
    for (MonitorGpuRecord& r : records) std::snprintf(r.os, sizeof r.os, "%s", longOs.c_str());
    const DrawList detailed = view(records, true);
    int texts = 0;
    for (const DrawItem& item : detailed) {
        if (item.kind != DrawItem::kText || item.y < 45) continue;  // the elapsed time above the columns
        const int column = item.x / 350;
        ASSERT_LT(column, 3) << item.text;
        EXPECT_EQ(item.clipRight, 350 * (column + 1)) << item.text;
        EXPECT_LE(item.clipRight, 10 + 350 * (column + 1) - 10) << item.text;
        ++texts;
    }
    EXPECT_GT(texts, 30);
    const DrawItem* os = findText(detailed, ("- OS: " + longOs).c_str());
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->clipRight, 350);
    // The simplified view keeps one column and cuts nothing.
    for (const DrawItem& item : view(records, false)) {
        if (item.kind == DrawItem::kText) {
            EXPECT_EQ(item.clipRight, 0) << item.text;
        }
    }
}

TEST(MonitorViewMixed, SimplifiedBlocksFollowEachOther25PixelsApart) {
    FakeMonitorEngine e;
    mixedMachine(e);
    const DrawList list = view(collect(e), false);
    const DrawItem* last1 = findText(list, "- GPU memory controller usage: 10.0%");
    const DrawItem* header2 = findText(list, "  GPU 2 - ATI Radeon HD 5870");
    const DrawItem* last2 = findText(list, "- Fan speed: 1850.0 RPM (38.0%)");
    const DrawItem* header3 = findText(list, "  GPU 3 - Intel HD Graphics");
    ASSERT_TRUE(last1 && header2 && last2 && header3);
    EXPECT_EQ(header2->y, last1->y + 15 + 25);
    EXPECT_EQ(header2->x, 10);
    EXPECT_EQ(header3->y, last2->y + 15 + 25 + 0);  // GPU 2 ends with its fan slot
    EXPECT_FALSE(hasTextContaining(list, "Current active 3D applications"));  // detailed mode only
}

TEST(MonitorViewMixed, MemoryLineMovesTheFirstSimplifiedBlockDown15) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    std::vector<MonitorGpuRecord> records = collect(e);
    const DrawList without = view(records, false);
    records[0].memTotalMB = 1536;
    records[0].memAvailableMB = 1024;
    records[0].memUsedMB = 512;
    const DrawList with = view(records, false);
    EXPECT_FALSE(hasTextContaining(without, "Main 3D adapter"));
    const DrawItem* memory = findText(with, "Main 3D adapter - Memory usage: 512MB");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->x, 10);
    EXPECT_EQ(memory->y, 20);
    EXPECT_EQ(memory->colour, kOrdinary);
    const std::string header = "  GPU 1 - NVIDIA GeForce GTX 480";
    EXPECT_EQ(findText(without, header)->y, 30);
    EXPECT_EQ(findText(with, header)->y, 45);
    EXPECT_EQ(rects(with)[0].y, rects(without)[0].y + 15);
}

TEST(MonitorViewMixed, ScrollOffsetMovesEveryItem) {
    FakeMonitorEngine e;
    mixedMachine(e);
    const std::vector<MonitorGpuRecord> records = collect(e);
    const DrawList base = view(records, false);
    const DrawList scrolled = view(records, false, 0, -32);
    ASSERT_EQ(base.size(), scrolled.size());
    for (size_t k = 0; k < base.size(); ++k) {
        EXPECT_EQ(scrolled[k].y, base[k].y - 32);
        EXPECT_EQ(scrolled[k].x, base[k].x);
        if (base[k].kind == DrawItem::kRect) {
            EXPECT_EQ(scrolled[k].bottom, base[k].bottom - 32);
        }
    }
}

TEST(MonitorView, RecordsNotYetPublishedShowOnlyTheElapsedTime) {
    const DrawList list = buildMonitorView(ViewState(), 2, nullptr, 0, FallbackFacts());
    EXPECT_EQ(texts(list), std::vector<std::string>{"Elapsed time: 00:00:00"});
    // More GPUs than records (the engine's count changed under us): only the records are drawn.
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    const std::vector<MonitorGpuRecord> one = collect(e);
    const DrawList l = buildMonitorView(ViewState(), 3, one.data(), 1, FallbackFacts());
    EXPECT_EQ(rects(l).size(), 2u);
}

TEST(MonitorView, AppListIsClampedToTheRecordsCapacity) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    std::vector<MonitorGpuRecord> records = collect(e);
    records[0].appCount = 100000;  // a corrupted count must not read past the array
    const DrawList list = view(records, true);
    int apps = 0;
    for (const std::string& t : texts(list))
        if (t.rfind("---- ", 0) == 0) ++apps;
    EXPECT_EQ(apps, 128);
}

TEST(MonitorView, ElapsedTimeCountsHoursWithoutWrapping) {
    const struct {
        unsigned seconds;
        const char* text;
    } cases[] = {{0, "Elapsed time: 00:00:00"},     {59, "Elapsed time: 00:00:59"},
                 {61, "Elapsed time: 00:01:01"},    {3661, "Elapsed time: 01:01:01"},
                 {86399, "Elapsed time: 23:59:59"}, {360000, "Elapsed time: 100:00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsedTime(c.seconds), c.text);
        ViewState s;
        s.elapsedSeconds = c.seconds;
        const DrawList list = buildMonitorView(s, 0, nullptr, 0, FallbackFacts());
        EXPECT_EQ(list[0].text, c.text);
        EXPECT_EQ(list[0].colour, kGrey);
    }
}

TEST(MonitorView, InitialisationText) {
    expectLines(buildInitialisationView(), {{"Orvane initialization in progress...", 10, 10, kGrey}});
}

// ------------------------------------------------------------------ fallback view

TEST(MonitorViewFallback, AdapterNotFound) {
    FallbackFacts f;
    f.primaryAdapterFound = false;
    f.glVersion = "4.5";  // never shown without an adapter
    expectLines(fallbackView(f),
                {{"Elapsed time: 00:00:00", 10, 5, kGrey},
                 {"Current graphics drivers not supported.", 10, 20, kDim},
                 {"Trying to load available information...", 10, 35, kDim},
                 {"- Loading graphics adapter data failed... Please check your graphics driver.", 10, 60, kInfo}});
}

TEST(MonitorViewFallback, AdapterWithOpenGlAndOpenCl) {
    FakeMonitorEngine e;
    e.shaderCores = 480;
    e.tdpWatts = 250;
    e.videoMemoryMB = 1536;
    e.vendorId = 0x10DE;
    e.deviceId = 0x06C0;
    bool probed = false;
    const FallbackFacts f = gatherFallbackFacts(e, probed);
    EXPECT_TRUE(probed);
    expectLines(fallbackView(f),
                {{"Elapsed time: 00:00:00", 10, 5, kGrey},
                 {"Current graphics drivers not supported.", 10, 20, kDim},
                 {"Trying to load available information...", 10, 35, kDim},
                 {"- Graphics card: Wine Adapter", 10, 60, kInfo},
                 {"- Graphics driver: Unknown version (12-13-2025)", 10, 75, kInfo},
                 {"- GPU: n.a.", 10, 90, kInfo},
                 {"- BIOS: Wine Adapter", 10, 105, kInfo},
                 {"- Unified shader cores: 480", 10, 120, kInfo},
                 {"- TDP: 250W", 10, 135, kInfo},
                 {"- Memory size: 1536MB", 10, 150, kInfo},
                 {"- Device ID: 0x10DE - 0x06C0", 10, 165, kInfo},
                 {"- OpenGL renderer: llvmpipe (LLVM 15.0.6, 256 bits)", 10, 180, kInfo},
                 {"- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions", 10, 195, kInfo},
                 {"- GLSL 4.50", 10, 210, kInfo},
                 {"- OpenCL OpenCL 3.0 PoCL 3.1", 10, 225, kInfo}});
}

TEST(MonitorViewFallback, MissingValuesSuppressTheirLinesOnly) {
    FakeMonitorEngine e;
    e.vendorId = 0x8086;  // device ID 0: no Device ID line
    e.glRenderer = nullptr;
    e.glslVersion = "";
    e.clHasDevice = false;
    bool probed = false;
    const std::vector<std::string> t = texts(fallbackView(gatherFallbackFacts(e, probed)));
    const std::vector<std::string> tail(t.begin() + 3, t.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"- Graphics card: Wine Adapter",
                                              "- Graphics driver: Unknown version (12-13-2025)", "- GPU: n.a.",
                                              "- BIOS: Wine Adapter", "- OpenGL renderer: not available",
                                              "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions"}));
}

TEST(MonitorViewFallback, OpenClNotSupportedIsProbedAgainOnEveryPaint) {
    FakeMonitorEngine e;
    e.probeAnswer = false;
    e.glVersion = "";  // no OpenGL either: the OpenCL line follows the adapter lines
    bool probed = false;
    for (int paint = 1; paint <= 3; ++paint) {
        const DrawList list = fallbackView(gatherFallbackFacts(e, probed));
        EXPECT_FALSE(probed);
        EXPECT_EQ(e.probeCalls, paint);
        const std::vector<Line> lines = textLines(list);
        EXPECT_EQ(lines.back().text, "- OpenCL not supported");
        EXPECT_EQ(lines.back().y, 120);  // after card, driver, GPU and BIOS
        EXPECT_FALSE(hasTextContaining(list, "OpenGL"));
    }
    // Once it succeeds it is not probed again.
    e.probeAnswer = true;
    gatherFallbackFacts(e, probed);
    gatherFallbackFacts(e, probed);
    EXPECT_TRUE(probed);
    EXPECT_EQ(e.probeCalls, 4);
}

// ------------------------------------------------------------------ window sizes, command line

TEST(MonitorWindowSize, ByGpuCountAndMode) {
    const struct {
        int gpus;
        bool detailed;
        WindowSize initial, toggled;
    } cases[] = {
        {2, true, {700, 700}, {700, 720}},  {2, false, {350, 500}, {370, 500}},
        {1, true, {350, 700}, {350, 720}},  {1, false, {350, 250}, {370, 250}},
        {3, true, {1050, 700}, {1050, 720}}, {3, false, {350, 750}, {370, 750}},
        {0, true, {350, 250}, {350, 250}},  {0, false, {350, 250}, {350, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gpus) + (c.detailed ? " detailed" : " simplified"));
        const WindowSize a = initialWindowSize(c.gpus, c.detailed);
        const WindowSize b = toggledWindowSize(c.gpus, c.detailed);
        EXPECT_EQ(a.width, c.initial.width);
        EXPECT_EQ(a.height, c.initial.height);
        EXPECT_EQ(b.width, c.toggled.width);
        EXPECT_EQ(b.height, c.toggled.height);
    }
}

TEST(MonitorCommandLine, DetailedViewAnywhere) {
    const struct {
        std::string line;
        bool detailed;
    } cases[] = {
        {"gpu.exe", false},
        {"\"C:\\Program Files\\Quarvel\\gpu.exe\"   /detailed_view", true},
        {"gpu.exe  x/detailed_viewer", true},
        {"gpu.exe /detailed", false},
        {"gpu.exe /DETAILED_VIEW", false},
        {"gpu.exe " + std::string(1010, 'a') + " /detailed_view", false},  // past the first 1023 bytes
        {std::string(1009, 'a') + "/detailed_view", true},               // ends at byte 1023
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandLineWantsDetailedView(c.line), c.detailed) << c.line.substr(0, 80);
    EXPECT_STREQ(modeMenuText(true), "Simplified mode");
    EXPECT_STREQ(modeMenuText(false), "Detailed mode");
}

// ------------------------------------------------------------------ Tools texts

VersionsFacts versions(FakeMonitorEngine& e) {
    bool probed = false;
    return gatherVersionsFacts(e, probed);
}

TEST(MonitorVersionsMessage, Cases) {
    struct Case {
        const char* name;
        void (*setup)(FakeMonitorEngine&);
        std::string expected;
    };
    const Case cases[] = {
        {"everything", [](FakeMonitorEngine&) {},
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"
         "\n\r- OpenCL OpenCL 3.0 PoCL 3.1 FULL_PROFILE"},
        {"no profile", [](FakeMonitorEngine& e) { e.clProfile = nullptr; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"
         "\n\r- OpenCL OpenCL 3.0 PoCL 3.1"},
        {"no GLSL", [](FakeMonitorEngine& e) { e.glslVersion = nullptr; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions"
         "\n\r- OpenCL OpenCL 3.0 PoCL 3.1 FULL_PROFILE"},
        {"probe fails", [](FakeMonitorEngine& e) { e.probeAnswer = false; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"
         "\n\r- - OpenCL not supported."},
        {"no device", [](FakeMonitorEngine& e) { e.clHasDevice = false; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"},
        {"no platform", [](FakeMonitorEngine& e) { e.clPlatformCount = 0; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"
         "\n\r- OpenCL detected but no platform found."},
        {"null platform version", [](FakeMonitorEngine& e) { e.clVersion = nullptr; },
         "- OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6 with 280 extensions\n\r- GLSL 4.50"},
        {"no GL version string", [](FakeMonitorEngine& e) { e.glVersion = nullptr; },
         "\n\r- OpenCL OpenCL 3.0 PoCL 3.1 FULL_PROFILE"},
        {"empty GL version string", [](FakeMonitorEngine& e) { e.glVersion = ""; },
         "\n\r- OpenCL OpenCL 3.0 PoCL 3.1 FULL_PROFILE"},
    };
    for (const Case& c : cases) {
        FakeMonitorEngine e;
        c.setup(e);
        EXPECT_EQ(buildVersionsMessage(versions(e)), c.expected) << c.name;
    }
}

TEST(MonitorVersionsMessage, NeverOverflowsItsBuffer) {
    FakeMonitorEngine e;
    const std::string longText(600, 'v');
    e.glVersion = longText.c_str();
    e.glslVersion = longText.c_str();
    e.clVersion = longText.c_str();
    e.clProfile = longText.c_str();
    const std::string text = buildVersionsMessage(versions(e));
    EXPECT_EQ(text.size(), kVersionsMessageSize - 1);
    // Each piece is first cut to its 128-character buffer.
    EXPECT_EQ(text.substr(0, 127), "- OpenGL " + std::string(118, 'v'));
    EXPECT_EQ(text.substr(127, 5), "\n\r- G");

    std::string s(250, 'a');
    appendBounded(s, std::string(20, 'b'), 256);
    EXPECT_EQ(s, std::string(250, 'a') + std::string(5, 'b'));
    appendBounded(s, "c", 256);
    EXPECT_EQ(s.size(), 255u);
}

TEST(MonitorVersionsMessage, ProbesOnlyUntilItSucceeds) {
    FakeMonitorEngine e;
    e.probeAnswer = false;
    bool probed = false;
    gatherVersionsFacts(e, probed);
    gatherVersionsFacts(e, probed);
    EXPECT_EQ(e.probeCalls, 2);
    EXPECT_FALSE(probed);
    e.probeAnswer = true;
    gatherVersionsFacts(e, probed);
    gatherVersionsFacts(e, probed);
    EXPECT_EQ(e.probeCalls, 3);
    EXPECT_TRUE(probed);
}

TEST(MonitorMemoryText, WithAndWithoutTheNvxCounters) {
    FakeMonitorEngine e;
    EXPECT_EQ(buildMemoryInfoText(gatherMemoryFacts(e)),
              "OpenGL - GPU Memory Information - NVIDIA\n\r\n\r- GL_NVX_gpu_memory_info is not supported!");
    e.nvx = true;
    e.nvxDedicatedKB = 1572864;
    e.nvxTotalKB = 1573887;  // kilobytes are shifted, not rounded
    e.nvxCurrentKB = 1048576;
    e.nvxEvictions = 3;
    e.nvxEvictedKB = 20480;
    EXPECT_EQ(buildMemoryInfoText(gatherMemoryFacts(e)),
              "OpenGL - GPU Memory Information - NVIDIA\n\r"
              "\n\r- Dedicated video memory: 1536MB"
              "\n\r- Total available memory: 1536MB"
              "\n\r- Current available memory: 1024MB"
              "\n\r- Eviction count: 3"
              "\n\r- Evicted memory: 20MB");
}

TEST(MonitorMemoryText, CountersOfRecordZero) {
    const MemoryCounters m = memoryCountersFromKB(1572864, 1048576);
    EXPECT_EQ(m.totalMB, 1536u);
    EXPECT_EQ(m.availableMB, 1024u);
    EXPECT_EQ(m.usedMB, 512u);
    // More available than in total: no usage, instead of a wrapped-around figure.
    EXPECT_EQ(memoryCountersFromKB(1024, 4096).usedMB, 0u);
}

TEST(MonitorLinks, RedirectPagesOfTheMenuAndTheAboutBox) {
    const struct {
        int command;
        bool about;
        int id;
    } cases[] = {{32773, false, 11},  {32775, false, 500}, {32778, false, 502}, {32779, false, 201},
                 {32780, false, 104}, {32781, false, 302}, {32782, false, 401}, {32783, false, 601},
                 {1000, true, 501},   {1001, true, 502}};
    for (const auto& c : cases) {
        const LinkEntry* l = findLink(c.command, c.about);
        ASSERT_NE(l, nullptr) << c.command;
        EXPECT_EQ(l->redirectId, c.id) << c.command;
        const std::string url = linkUrl(l->redirectId);
        EXPECT_EQ(url.substr(url.size() - std::to_string(c.id).size() - 17),
                  "/redirect.php?id=" + std::to_string(c.id));
        EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
    }
    EXPECT_EQ(findLink(32771, false), nullptr);  // the mode toggle is no link
    EXPECT_EQ(findLink(1000, false), nullptr);
    EXPECT_STREQ(findLink(32782, false)->text, "Quarvel");
}

// Lines 16 pixels high on a 300x200 client area; a repaint clears each area
// and draws again every item touching it, without clipping.
TEST(MonitorRedrawPlan, AreasHoldEveryItemTheyTouch) {
    const PixelBox client{0, 0, 300, 200};
    const struct {
        const char* what;
        std::vector<PixelBox> before, after;
        std::vector<bool> changed;
        std::vector<PixelBox> expected;
    } kCases[] = {
        {"nothing changed", {{10, 10, 100, 26}}, {{10, 10, 100, 26}}, {false}, {}},
        {"one line grew", {{10, 10, 100, 26}, {10, 40, 90, 56}}, {{10, 10, 120, 26}, {10, 40, 90, 56}},
         {true, false}, {{10, 10, 120, 26}}},
        {"two lines apart stay two areas", {{10, 10, 100, 26}, {10, 100, 90, 116}},
         {{10, 10, 100, 26}, {10, 100, 95, 116}}, {true, true}, {{10, 10, 100, 26}, {10, 100, 95, 116}}},
        // The next line overlaps the changed one by a pixel: the area takes it whole.
        {"an overlapping neighbour is taken whole", {{10, 10, 100, 26}, {10, 25, 200, 41}},
         {{10, 10, 100, 26}, {10, 25, 200, 41}}, {true, false}, {{10, 10, 200, 41}}},
        // ... and the neighbour's neighbour too, but not a line further away.
        {"growth goes on until nothing reaches out",
         {{10, 10, 100, 26}, {10, 25, 200, 41}, {150, 40, 250, 56}, {10, 80, 60, 96}},
         {{10, 10, 100, 26}, {10, 25, 200, 41}, {150, 40, 250, 56}, {10, 80, 60, 96}},
         {true, false, false, false}, {{10, 10, 250, 56}}},
        {"an item that moved clears where it was", {{10, 10, 100, 26}}, {{10, 60, 100, 76}}, {true},
         {{10, 10, 100, 26}, {10, 60, 100, 76}}},
        {"cut to the client area", {{250, 190, 400, 206}}, {{250, 190, 420, 206}}, {true}, {{250, 190, 300, 200}}},
        {"wholly outside: nothing", {{10, 300, 100, 316}}, {{10, 320, 100, 336}}, {true}, {}},
    };
    std::vector<PixelBox> areas{{1, 2, 3, 4}};  // emptied first
    for (const auto& c : kCases) {
        planRedraw(c.before, c.after, c.changed, client, areas);
        EXPECT_EQ(areas, c.expected) << c.what;
        // Whatever touches an area lies inside it, and areas never overlap.
        for (const PixelBox& a : areas) {
            for (const PixelBox& item : c.after) {
                const bool touches = item.left < a.right && a.left < item.right && item.top < a.bottom &&
                                     a.top < item.bottom;
                if (touches && item.right <= client.right && item.bottom <= client.bottom) {
                    EXPECT_TRUE(item.left >= a.left && item.top >= a.top && item.right <= a.right &&
                                item.bottom <= a.bottom)
                        << c.what;
                }
            }
        }
    }
}

}  // namespace

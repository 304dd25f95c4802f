// The monitor's collector and views against the real engine and the
// simulated vendor runtimes: one profile at a time, the engine initialised,
// one collector pass, the draw list checked for the facts of the profile.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MonitorCollector.h"
#include "MonitorEngine.h"
#include "MonitorTexts.h"
#include "MonitorView.h"
#include "Pelicor.h"

using namespace orvane;

namespace {

std::string profilePath(const char* name) {
    const char* dir = std::getenv("QUARVEL_PROFILES");
    return std::string(dir ? dir : "") + "/" + name + ".ini";
}

bool profileExists(const char* name) {
    // The profiles folder is a Unix path; Wine reaches it through Z:.
    std::string path = "Z:" + profilePath(name);
    for (char& c : path)
        if (c == '/') c = '\\';
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> texts(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText) out.push_back(i.text);
    return out;
}

const DrawItem* findText(const DrawList& list, const std::string& text) {
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text == text) return &i;
    return nullptr;
}

const DrawItem* findPrefix(const DrawList& list, const std::string& prefix, int x = -1) {
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text.rfind(prefix, 0) == 0 && (x < 0 || i.x == x)) return &i;
    return nullptr;
}

int countPrefix(const DrawList& list, const std::string& prefix) {
    int n = 0;
    for (const DrawItem& i : list)
        if (i.kind == DrawItem::kText && i.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

class MonitorIntegration : public ::testing::Test {
protected:
    void TearDown() override {
        Pelicor* e = Pelicor::getInstance();
        if (!e->shutdown()) {
            e->init(2, 2, 2, 2, 0, 0);
            e->shutdown();
        }
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    }

    // Initialises the engine on a profile (null: no vendor runtime answers) and
    // runs the collector's static pass and one live pass.
    void start(const char* profile, int glMajor = 0, int glMinor = 0) {
        if (profile) {
            ASSERT_TRUE(profileExists(profile)) << profilePath(profile);
            SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", profilePath(profile).c_str());
        } else {
            SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
        }
        Pelicor* e = Pelicor::getInstance();
        ASSERT_TRUE(e->init(2, 2, 2, 2, glMajor, glMinor));
        e->sortGpusByBusId();
        records.assign(static_cast<size_t>(engine().getGpuCount()), MonitorGpuRecord());
        collectStatic(engine(), records);
        collectLive(engine(), records);
    }

    DrawList draw(bool detailed) {
        ViewState s;
        s.detailed = detailed;
        s.elapsedSeconds = 42;
        FallbackFacts fallback;
        if (records.empty()) fallback = gatherFallbackFacts(engine(), openClProbed);
        return buildMonitorView(s, engine().getGpuCount(), records.empty() ? nullptr : records.data(),
                                static_cast<int>(records.size()), fallback);
    }

    static MonitorEngine& engine() { return pelicorMonitorEngine(); }

    std::vector<MonitorGpuRecord> records;
    bool openClProbed = false;
};

TEST_F(MonitorIntegration, OneNvidiaGpu) {
    start("nv-gtx480");
    ASSERT_EQ(records.size(), 1u);
    const std::string header = std::string("  GPU 1 - ") + engine().getGpuName(0);
    EXPECT_NE(header.find("GTX 480"), std::string::npos);

    const DrawList simple = draw(false);
    EXPECT_EQ(texts(simple)[0], "Elapsed time: 00:00:42");
    ASSERT_NE(findText(simple, header), nullptr);
    EXPECT_EQ(findText(simple, header)->y, 30);
    EXPECT_NE(findPrefix(simple, "- GPU temp.: "), nullptr);
    EXPECT_NE(findText(simple, "- Current performance state: 0 (NV)"), nullptr);
    EXPECT_NE(findText(simple, "  - Mem: 1848.0MHz"), nullptr);
    EXPECT_NE(findText(simple, "  - VDDC: 0.962V"), nullptr);
    const DrawItem* fan = findPrefix(simple, "- Fan speed: ");
    ASSERT_NE(fan, nullptr);
    EXPECT_NE(fan->text.find(" RPM ("), std::string::npos) << fan->text;
    EXPECT_NE(findPrefix(simple, "- GPU usage: "), nullptr);
    EXPECT_NE(findPrefix(simple, "- GPU memory usage: "), nullptr);
    EXPECT_NE(findPrefix(simple, "- GPU memory controller usage: "), nullptr);
    EXPECT_EQ(findPrefix(simple, "- Bus ID"), nullptr);

    const DrawList detailed = draw(true);
    for (const char* line : {"- GPU: GF100", "- Bus ID: 1", "- Device  ID: 10DE-06C0",
                             "- Subvendor: NVIDIA  (10DE-0758)", "- Bios version: 70.00.1A.00.02",
                             "- Memory size: 1536MB", "- Bus width: 384-bit", "- RAM location: GPU dedicated",
                             "- RAM type: GDDR5", "- GPU cores: 480", "  - TPC: 15 (NV)", "  - TPC mask: 7FFF (NV)",
                             "  - SP: 480 (NV)", "- Performance states: 3",
                             "  - Performance state 0", "  - Performance state 8", "  - Performance state 12",
                             "    - GPU: 405.0MHz", "    - Mem: 324.0MHz", "    - Shader: 810.0MHz",
                             "    - VDDC: 0.875V", "- Current active 3D applications:",
                             "---- quarvel.exe (PID: 3412)", "---- fur_bench.exe (PID: 5120)"})
        EXPECT_NE(findText(detailed, line), nullptr) << line;
    EXPECT_EQ(findText(detailed, header)->y, 45);
    // The SM line carries the engine's second TPC-mask field.
    EXPECT_NE(findText(detailed, "  - SM: " + std::to_string(engine().getGpuTpcMask2(0)) + " (NV)"), nullptr);
    EXPECT_NE(findPrefix(detailed, "- OS: "), nullptr);
    EXPECT_NE(findPrefix(detailed, "- TDP: "), nullptr);
}

TEST_F(MonitorIntegration, SliPairIsSortedByBus) {
    start("nv-gtx580-sli");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].busId, 3);
    EXPECT_EQ(records[1].busId, 4);
    const DrawList detailed = draw(true);
    EXPECT_NE(findText(detailed, "- Bios version: 70.10.17.00.02"), nullptr);
    EXPECT_EQ(findText(detailed, "- Bios version: 70.10.17.00.02")->x, 10);
    EXPECT_EQ(findText(detailed, "- Bios version: 70.10.17.00.01")->x, 360);
    EXPECT_EQ(findPrefix(detailed, "  GPU 2 - ")->x, 360);
    EXPECT_EQ(findPrefix(detailed, "  GPU 2 - ")->y, 45);
    EXPECT_EQ(countPrefix(detailed, "- PCB temp.: "), 2);  // the board sensor of both cards
    EXPECT_EQ(countPrefix(detailed, "- Current active 3D applications:"), 1);
}

TEST_F(MonitorIntegration, AmdGpu) {
    start("amd-hd5870-two-outputs");
    ASSERT_EQ(records.size(), 2u);  // two outputs of one card, plus the second card of the pair
    EXPECT_EQ(records[0].busId, 2);
    EXPECT_EQ(records[1].busId, 5);

    const DrawList simple = draw(false);
    EXPECT_EQ(countPrefix(simple, "- Max performance state (ATI):"), 2);
    EXPECT_NE(findText(simple, "---- GPU: 850.0MHz"), nullptr);
    EXPECT_NE(findText(simple, "---- Mem: 1200.0MHz"), nullptr);
    EXPECT_NE(findText(simple, "---- VDDC: 1.163V"), nullptr);
    EXPECT_NE(findPrefix(simple, "- GPU temp.: "), nullptr);
    EXPECT_EQ(findPrefix(simple, "- GPU usage"), nullptr);
    EXPECT_EQ(findPrefix(simple, "- Current performance state"), nullptr);

    const DrawList detailed = draw(true);
    EXPECT_EQ(findPrefix(detailed, "- Max performance state"), nullptr);
    EXPECT_EQ(countPrefix(detailed, "- Performance states: 3"), 2);
    EXPECT_EQ(countPrefix(detailed, "  - Performance state 2"), 2);
    EXPECT_EQ(findPrefix(detailed, "    - Shader"), nullptr);
    EXPECT_NE(findText(detailed, "- GPU: Cypress"), nullptr);
    EXPECT_NE(findText(detailed, "- Device  ID: 1002-6898"), nullptr);
    EXPECT_NE(findText(detailed, "- Subvendor: AMD/ATI  (1002-0B00)"), nullptr);
    EXPECT_EQ(findPrefix(detailed, "  - TPC"), nullptr);
    EXPECT_EQ(findPrefix(detailed, "- NV driver branch"), nullptr);
    // header bars in AMD red
    int red = 0;
    for (const DrawItem& i : detailed)
        if (i.kind == DrawItem::kRect && i.colour == (Rgb{209, 0, 8})) ++red;
    EXPECT_EQ(red, 2);
}

TEST_F(MonitorIntegration, MixedMachine) {
    start("mixed");
    ASSERT_GE(records.size(), 3u);
    // Sorted by bus: NVIDIA on 1, AMD on 3, NVIDIA on 5 (and AMD on 7).
    EXPECT_EQ(records[0].vendorId, 0x10DE);
    EXPECT_EQ(records[1].vendorId, 0x1002);
    EXPECT_EQ(records[2].vendorId, 0x10DE);
    const DrawList detailed = draw(true);
    for (size_t k = 0; k < records.size(); ++k) {
        const DrawItem* h = findPrefix(detailed, "  GPU " + std::to_string(k + 1) + " - ");
        ASSERT_NE(h, nullptr) << k;
        EXPECT_EQ(h->x, 10 + 350 * static_cast<int>(k));
        EXPECT_EQ(h->y, 45);
    }
    EXPECT_NE(findText(detailed, "- Subvendor: ASUS  (1043-0344)"), nullptr);
    EXPECT_EQ(findText(detailed, "- Subvendor: ASUS  (1043-0344)")->x, 360);
    EXPECT_EQ(findText(detailed, "- Current active 3D applications:")->x, 10);
    EXPECT_NE(findPrefix(detailed, "- Current performance state: 0 (NV)", 710), nullptr);
    EXPECT_EQ(findPrefix(detailed, "- Current performance state", 360), nullptr);

    const DrawList simple = draw(false);
    EXPECT_EQ(countPrefix(simple, "- Max performance state (ATI):"), records.size() > 3 ? 2 : 1);
    EXPECT_EQ(countPrefix(simple, "- Current performance state: "), 2);
    EXPECT_EQ(findPrefix(simple, "  GPU 1 - ")->y, 30);
}

TEST_F(MonitorIntegration, CountsAboveTheRecordsCapacity) {
    // A missing profile fails here instead of skipping the checks.
    ASSERT_TRUE(profileExists("nv-over-capacity")) << profilePath("nv-over-capacity");
    ASSERT_TRUE(profileExists("amd-over-capacity")) << profilePath("amd-over-capacity");
    start("nv-over-capacity");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_LE(records[0].appCount, 128);
    EXPECT_GT(records[0].appCount, 2);
    EXPECT_STREQ(records[0].apps[0].name, "first.exe");
    EXPECT_LE(records[0].perfStateCount, kMaxPerfStates);
    const DrawList nvDetailed = draw(true);
    EXPECT_LE(countPrefix(nvDetailed, "---- "), 128);
    TearDown();

    start("amd-over-capacity");
    ASSERT_GE(records.size(), 1u);
    for (const MonitorGpuRecord& r : records) EXPECT_LE(r.perfStateCount, kMaxPerfStates);
    const DrawList detailed = draw(true);
    EXPECT_LE(countPrefix(detailed, "  - Performance state "), kMaxPerfStates * static_cast<int>(records.size()));
}

std::vector<std::string> allProfiles() {
    std::string pattern = "Z:" + profilePath("*");
    for (char& c : pattern)
        if (c == '/') c = '\\';
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        names.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

// Every profile in the folder, also those written after this test: the views
// keep their layout whatever the runtimes answer or fail to answer.
TEST_F(MonitorIntegration, EveryProfileKeepsTheLayout) {
    const std::vector<std::string> names = allProfiles();
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        start(name.c_str());
        const int n = engine().getGpuCount();
        ASSERT_EQ(static_cast<int>(records.size()), n);
        const DrawList simple = draw(false);
        const DrawList detailed = draw(true);
        if (n == 0) {
            EXPECT_NE(findText(simple, "Current graphics drivers not supported."), nullptr);
        }
        int previousY = 0;
        for (int k = 0; k < n; ++k) {
            const MonitorGpuRecord& r = records[static_cast<size_t>(k)];
            EXPECT_LE(r.perfStateCount, kMaxPerfStates);
            EXPECT_GE(r.perfStateCount, 0);
            EXPECT_LE(r.appCount, 128);
            EXPECT_LT(std::strlen(r.name), sizeof r.name);
            const std::string header = "  GPU " + std::to_string(k + 1) + " - ";
            const DrawItem* s = findPrefix(simple, header);
            const DrawItem* d = findPrefix(detailed, header);
            ASSERT_TRUE(s && d) << header;
            EXPECT_GT(s->y, previousY);
            previousY = s->y;
            EXPECT_EQ(s->x, 10);
            EXPECT_EQ(d->x, 10 + 350 * k);
            EXPECT_EQ(d->y, 45);
        }
        TearDown();
    }
}

TEST_F(MonitorIntegration, CollectorThreadOnTheEngine) {
    start("nv-gtx480");
    RecordStore store;
    CollectorThread collector(engine(), store, 50);
    ASSERT_TRUE(collector.start());
    for (int i = 0; i < 400 && !store.ready; ++i) Sleep(10);
    ASSERT_TRUE(store.ready);
    std::vector<MonitorGpuRecord> copy;
    ASSERT_TRUE(store.snapshot(copy));
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_GT(copy[0].temperature[kSlotGpu].current, 0.0f);
    EXPECT_EQ(copy[0].appCount, 2);
    EXPECT_TRUE(collector.stopAndWait(2000));
    EXPECT_FALSE(store.hasRecords());
}

TEST_F(MonitorIntegration, NoVendorGpuShowsTheFallbackWithThisMachinesOpenGl) {
    start(nullptr, 4, 1);
    ASSERT_TRUE(records.empty());
    Pelicor* e = Pelicor::getInstance();
    const DrawList list = draw(false);
    EXPECT_NE(findText(list, "Current graphics drivers not supported."), nullptr);
    // Wine always has a primary display device (its own adapter).
    ASSERT_TRUE(e->isPrimaryAdapterFound()) << "no primary display adapter";
    EXPECT_NE(findText(list, std::string("- Graphics card: ") + e->getPrimaryGpuName()), nullptr);
    const std::string version = e->getGlVersionString();
    ASSERT_FALSE(version.empty()) << "the engine's OpenGL probe gave no version";
    EXPECT_NE(findText(list, std::string("- OpenGL renderer: ") + e->getGlRenderer()), nullptr);
    EXPECT_NE(findText(list, "- OpenGL " + version + " with " + std::to_string(e->getExtensionCount()) +
                                 " extensions"),
              nullptr);
    EXPECT_GT(e->getExtensionCount(), 0);
    if (e->getGlslVersionString()[0]) {
        EXPECT_NE(findText(list, std::string("- GLSL ") + e->getGlslVersionString()), nullptr);
    }
    if (openClProbed) {
        if (e->hasOpenClDevice() && e->getOpenClPlatformCount() > 0 && e->getOpenClPlatformVersion(0)) {
            EXPECT_NE(findText(list, std::string("- OpenCL ") + e->getOpenClPlatformVersion(0)), nullptr);
        }
    } else {
        EXPECT_EQ(texts(list).back(), "- OpenCL not supported");
    }
    // The versions message tells the same facts.
    const std::string message = buildVersionsMessage(gatherVersionsFacts(engine(), openClProbed));
    EXPECT_EQ(message.rfind("- OpenGL " + version, 0), 0u) << message;
    e->releaseOpenCl();
}

}  // namespace

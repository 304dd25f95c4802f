// The viewer's shell: the command-line table, the message boxes, the window
// texts and the colours by vendor.
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "CpuSpeed.h"
#include "StartupProbes.h"
#include "Pelicor.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Startup.h"
#include "ViewerSettings.h"
#include "nuvra/kdTraceMgr.h"
#include "pages/PageCommon.h"

using namespace quarvel;

// ------------------------------------------------------------ command line

namespace {

struct OptionCase {
    const char* commandLine;
    std::function<double()> read;
    double expected;
};

double glVersion() { return startupSettings().glMajor * 10 + startupSettings().glMinor; }

} // namespace

TEST(ViewerCommandLine, EveryRuleAndEdgeCase)
{
    DemoSettings& d = demoSettings();
    ClDemoSettings& c = clDemoSettings();
    DemoOptions& o = demoOptions();
    ViewerStartupSettings& s = startupSettings();
    const OptionCase cases[] = {
        // defaults
        {"", glVersion, 41},
        {"", [&] { return d.windowWidth; }, 600},
        {"", [&] { return c.surfaceSegmentsX; }, 511},
        {"", [&] { return c.particlesGpu; }, 1000000},
        // the later row wins, whatever the order on the command line
        {"/gl32 /gl30", glVersion, 32},
        {"/gl30 /gl32", glVersion, 32},
        {"/gl31", glVersion, 31},
        {"/cl_gpu /cl_cpu", [&] { return d.clDeviceType.load(); }, 2},
        {"/cl_cpu /cl_gpu", [&] { return d.clDeviceType.load(); }, 2},
        {"/cl_gpu", [&] { return d.clDeviceType.load(); }, 4},
        {"/bench_duration=30000 /cl_duration=10", [&] { return d.benchDurationMs; }, 30000},
        {"/cl_duration=10 /bench_duration=30000", [&] { return d.benchDurationMs; }, 30000},
        {"/cl_duration=10", [&] { return d.benchDurationMs; }, 10},
        {"/cl_kernel_workload_sin=7 /cl_kernel_workload=5", [&] { return c.workloadSin; }, 7},
        {"/cl_kernel_workload=5", [&] { return c.workloadSin; }, 5},
        // substring anywhere, no separators, case-sensitive
        {"/cl_log_results_surface_deformer", [&] { return d.logResults; }, 1},
        {"abc/gl31def", glVersion, 31},
        {"/GL31", glVersion, 41},
        {"/Cl_cpu", [&] { return d.clDeviceType.load(); }, 4},
        {"/cl_kernel_workload_sin_do_check", [&] { return c.workloadSinCheck; }, 1},
        {"/cl_kernel_workload_sin_do_check", [&] { return c.workloadSin; }, 0},
        // values: scanf-style, the default stays when the conversion fails
        {"/demo_msaa=4", [&] { return d.msaaSamples; }, 4},
        {"/demo_msaa=x4", [&] { return d.msaaSamples; }, 0},
        {"/demo_msaa= 8", [&] { return d.msaaSamples; }, 8},
        {"/cl_particles_gpu=5000 /cl_particles_cpu=300", [&] { return c.particlesGpu; }, 5000},
        {"/cl_particles_gpu=5000 /cl_particles_cpu=300", [&] { return c.particlesCpu; }, 300},
        {"/cl_julia_rtt_size=1024", [&] { return c.juliaTextureSize; }, 1024},
        {"/cl_kernel_workload_mad=3", [&] { return c.workloadMad; }, 3},
        {"/gl4_tess_level_outer=32.5", [&] { return o.tessLevelOuter; }, 32.5},
        {"/gl4_tess_level_inner=x", [&] { return o.tessLevelInner; }, 8.0},
        {"/gl4_tess_level_inner=2", [&] { return o.tessLevelInner; }, 2.0},
        // 0 segments become 1
        {"/cl_surface_segs_x=0", [&] { return c.surfaceSegmentsX; }, 1},
        {"/cl_surface_segs_z=0", [&] { return c.surfaceSegmentsZ; }, 1},
        {"/cl_surface_segs_z=64", [&] { return c.surfaceSegmentsZ; }, 64},
        {"/cl_surface_segs_x=", [&] { return c.surfaceSegmentsX; }, 511},
        // demo window sizes never reach window creation as 0, negative or huge
        {"/demo_win_width=800", [&] { return d.windowWidth; }, 800},
        {"/demo_win_width=0", [&] { return d.windowWidth; }, 1},
        {"/demo_win_height=-20", [&] { return d.windowHeight; }, 1},
        {"/demo_win_height=2000000000", [&] { return d.windowHeight; }, kLargestDemoWindowSize},
        {"/demo_win_width=abc", [&] { return d.windowWidth; }, 600},
        // integers beyond the int range are failed conversions: the setting stays
        {"/bench_duration=99999999999", [&] { return d.benchDurationMs; }, 0},
        {"/bench_duration=2147483647", [&] { return d.benchDurationMs; }, 2147483647},
        {"/demo_win_width=99999999999", [&] { return d.windowWidth; }, 600},
        {"/demo_msaa=-2147483649", [&] { return d.msaaSamples; }, 0},
        {"/demo_msaa=-2147483648", [&] { return d.msaaSamples; }, -2147483648.0},
        {"/cl_particles_cpu=4294967296", [&] { return c.particlesCpu; }, 1000000},
        {"/cl_device_index=99999999999", [&] { return c.hasDeviceIndexOverride.load(); }, 0},
        // the device-index override counts only with a value
        {"/cl_device_index=2", [&] { return c.deviceIndexOverride.load(); }, 2},
        {"/cl_device_index=2", [&] { return c.hasDeviceIndexOverride.load(); }, 1},
        {"/cl_device_index=", [&] { return c.hasDeviceIndexOverride.load(); }, 0},
        // flags
        {"/bench_log_results", [&] { return d.logResults; }, 1},
        {"/close_app_end_of_demo", [&] { return d.closeAppAtEnd; }, 1},
        {"/disable_gl3_torus_radeon_fix", [&] { return o.torusRadeonFix; }, 0},
        {"/disable_gl_render_in_cl_demos", [&] { return c.glRenderInClDemos; }, 0},
        {"/gl4_no_tess_level_anim", [&] { return o.tessLevelAnimation; }, 0},
        {"/cl_demo_native_sin_disabled", [&] { return c.nativeSin; }, 0},
        {"/cl_demo_explicit_workgroup_size_disabled", [&] { return c.explicitWorkgroupSize; }, 0},
        {"/cl_demo_use_local_mem", [&] { return c.useLocalMem; }, 1},
        {"/cl_particles_sin", [&] { return c.particlesSin; }, 1},
        {"/cl_julia_not_animated", [&] { return c.juliaAnimated; }, 0},
        {"/disable_cl_support", [&] { return s.openClProbeEnabled; }, 0},
        {"/disable_vulkan_support", [&] { return s.vulkanProbeEnabled; }, 0},
        {"/start_demo_gl2_toon", [&] { return o.startDemo[kStartGl2Toon]; }, 1},
        {"/start_demo_gl2_toon", [&] { return o.startDemo[kStartGl2SimpleTorus]; }, 0},
        {"/start_demo_cl_julia", [&] { return o.startDemo[kStartClJulia]; }, 1},
    };
    for (const OptionCase& tc : cases) {
        resetSettingsToDefaults();
        parseCommandLine(tc.commandLine);
        EXPECT_DOUBLE_EQ(tc.read(), tc.expected) << "command line \"" << tc.commandLine << "\"";
    }
    resetSettingsToDefaults();
    parseCommandLine(nullptr);
    EXPECT_EQ(glVersion(), 41);
}

// The rows, in the order they are applied: the options as the viewer
// documents them.
TEST(ViewerCommandLine, TableOrder)
{
    const char* const expected[] = {
        "/gl30", "/gl31", "/gl32", "/disable_gl3_torus_radeon_fix", "/disable_gl_render_in_cl_demos",
        "/demo_msaa=", "/demo_win_width=", "/demo_win_height=", "/cl_log_results", "/bench_log_results",
        "/cl_duration=", "/bench_duration=", "/close_app_end_of_demo", "/start_demo_cl_deformer",
        "/start_demo_cl_postfx", "/start_demo_cl_particles", "/start_demo_cl_julia", "/start_demo_gl3_torus",
        "/start_demo_gl3_triangle", "/start_demo_gl2_furry_cube", "/start_demo_gl2_hdr_dof", "/start_demo_gl2_gi",
        "/start_demo_gl2_soft_shadows", "/start_demo_gl2_point_sprite", "/start_demo_gl2_vtf",
        "/start_demo_gl2_toon", "/start_demo_gl2_simple_torus", "/cl_gpu", "/cl_cpu", "/cl_device_index=",
        "/gl4_tess_level_outer=", "/gl4_tess_level_inner=", "/gl4_no_tess_level_anim", "/cl_surface_segs_x=",
        "/cl_surface_segs_z=", "/cl_kernel_workload=", "/cl_kernel_workload_sin=",
        "/cl_kernel_workload_sin_do_check", "/cl_demo_native_sin_disabled",
        "/cl_demo_explicit_workgroup_size_disabled", "/cl_kernel_workload_mad=", "/cl_demo_use_local_mem",
        "/cl_particles_gpu=", "/cl_particles_cpu=", "/cl_particles_sin", "/cl_julia_not_animated",
        "/cl_julia_rtt_size=", "/disable_cl_support", "/disable_vulkan_support", "/disable_d3d_support", "/update_server=",
        "/export_report=", "/export_xml="};
    size_t count = 0;
    const CommandLineOption* table = commandLineOptions(&count);
    ASSERT_EQ(count, sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(table[i].text, expected[i]) << "row " << i + 1;
}

// The start options: each sets its own flag and no other.
TEST(ViewerCommandLine, StartOptionsSetOneFlagEach)
{
    const char* const options[kStartDemoFlagCount] = {
        "/start_demo_cl_deformer", "/start_demo_cl_postfx", "/start_demo_cl_particles", "/start_demo_cl_julia",
        "/start_demo_gl3_torus", "/start_demo_gl3_triangle", "/start_demo_gl2_furry_cube",
        "/start_demo_gl2_hdr_dof", "/start_demo_gl2_gi", "/start_demo_gl2_soft_shadows",
        "/start_demo_gl2_point_sprite", "/start_demo_gl2_vtf", "/start_demo_gl2_toon",
        "/start_demo_gl2_simple_torus"};
    for (int i = 0; i < kStartDemoFlagCount; ++i) {
        resetSettingsToDefaults();
        parseCommandLine(options[i]);
        for (int j = 0; j < kStartDemoFlagCount; ++j)
            EXPECT_EQ(demoOptions().startDemo[j], i == j) << options[i] << " flag " << j;
    }
}

// The headless export's file names: up to a blank, or quoted (the option's
// value or the whole option); a name longer than a path is no name.
TEST(ViewerCommandLine, ExportFileNamesPlainAndQuoted)
{
    const std::string tooLong = "/export_xml=" + std::string(300, 'x');
    const struct {
        const char* commandLine;
        const char* report;
        const char* xml;
    } cases[] = {
        {"", "", ""},
        {"/export_report=out.txt", "out.txt", ""},
        {"/export_xml=C:\\tmp\\r.xml /gl32", "", "C:\\tmp\\r.xml"},
        {"/export_report=a.txt /export_xml=b.xml", "a.txt", "b.xml"},
        {"/export_report=a.txt\t/gl30", "a.txt", ""},
        {"/export_xml=\"C:\\my files\\r.xml\" /export_report=\"D:\\x y\\z.txt\"", "D:\\x y\\z.txt",
         "C:\\my files\\r.xml"},
        {"\"/export_xml=C:\\my files\\r.xml\" /gl30", "", "C:\\my files\\r.xml"},
        {"/export_xml=", "", ""},
        {tooLong.c_str(), "", ""},
    };
    for (const auto& c : cases) {
        resetSettingsToDefaults();
        parseCommandLine(c.commandLine);
        const ViewerStartupSettings& s = startupSettings();
        EXPECT_STREQ(s.exportReportPath, c.report) << c.commandLine;
        EXPECT_STREQ(s.exportXmlPath, c.xml) << c.commandLine;
        EXPECT_EQ(s.headlessExportRequested(), c.report[0] || c.xml[0]) << c.commandLine;
    }
    resetSettingsToDefaults();
}

TEST(ViewerCommandLine, WindowSizeLimitedToLargestViewport)
{
    resetSettingsToDefaults();
    parseCommandLine("/demo_win_width=9000 /demo_win_height=700");
    limitDemoWindowSize(8192);
    EXPECT_EQ(demoSettings().windowWidth, 8192);
    EXPECT_EQ(demoSettings().windowHeight, 700);
    limitDemoWindowSize(0);  // no viewport known: unchanged
    EXPECT_EQ(demoSettings().windowWidth, 8192);
    resetSettingsToDefaults();
}

// ------------------------------------------------------------ tabs

// Tab item parameter -> the dialog resource of the page it shows; parameter
// 2 is no tab's, and it and any other unknown one show the OpenGL page (131).
// 7 is the Vulkan page (190), 8 the Direct3D page (194).
TEST(ViewerTabs, ParameterToPage)
{
    const struct {
        LPARAM parameter;
        int resource;
    } cases[] = {
        {0, 130}, {1, 131}, {3, 175}, {4, 179}, {5, 160}, {6, 133}, {7, 190}, {8, 194}, {2, 131}, {9, 131}, {-1, 131},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageResourceForTabParameter(c.parameter), c.resource) << "parameter " << c.parameter;
}

// ------------------------------------------------------------ message boxes

namespace {
struct Shown {
    MessageKind kind;
    std::string title;
    std::string text;
};
std::mutex g_shownMutex;
std::vector<Shown> g_shown;

void recordMessage(MessageKind kind, const char* title, const char* text)
{
    std::lock_guard<std::mutex> lock(g_shownMutex);
    g_shown.push_back({kind, title, text});
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ViewerMessageBoxes, TitlesLevelsAndTraceLog)
{
    char path[MAX_PATH];
    snprintf(path, sizeof path, "viewer_shell_trace_%lu.txt", GetCurrentProcessId());
    remove(path);
    Kalidor_nsp::kdTraceMgr* trace = Kalidor_nsp::kdTraceMgr::getInstance();
    ASSERT_NE(trace, nullptr);
    trace->setLogFile(path);
    g_shown.clear();
    setMessageHook(recordMessage);
    showInfo("GPU %d of %s", 1, "two");
    showWarning("%.1f%%", 12.5);
    showError("%s", "Could not initialize Pelicor. Quarvel startup failed. Bye!");
    setMessageHook(nullptr);
    trace->setLogFile(nullptr);

    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[0].title, "Quarvel Info");
    EXPECT_EQ(g_shown[0].text, "GPU 1 of two");
    EXPECT_EQ(g_shown[1].title, "Quarvel Warning");
    EXPECT_EQ(g_shown[1].text, "12.5%");
    EXPECT_EQ(g_shown[2].title, "Quarvel Error");
    EXPECT_EQ(messageTraceLevel(MessageKind::Info), 4);
    EXPECT_EQ(messageTraceLevel(MessageKind::Warning), 2);
    EXPECT_EQ(messageTraceLevel(MessageKind::Error), 1);

    // One time-stamped line per box, in order.
    const std::string log = readFile(path);
    remove(path);
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    ASSERT_EQ(all.size(), 3u) << log;
    EXPECT_NE(all[0].find(" >> "), std::string::npos);
    EXPECT_NE(all[0].find("INFO"), std::string::npos);
    EXPECT_NE(all[0].find("GPU 1 of two"), std::string::npos);
    EXPECT_NE(all[1].find("WARNING"), std::string::npos);
    EXPECT_NE(all[2].find("ERROR"), std::string::npos);
    EXPECT_NE(all[2].find("Quarvel startup failed. Bye!"), std::string::npos);
}

TEST(ViewerMessageBoxes, LongTextCutAtWholeCharacter)
{
    const std::string longText(40000, 'a');
    const std::string shown = formatMessageTextf("%s", longText.c_str());
    EXPECT_EQ(shown.size(), 31999u);  // 32000 bytes with the terminator
    EXPECT_EQ(formatMessageTextf("%s", std::string(31999, 'b').c_str()).size(), 31999u);

    // Shift-JIS: 0x82 starts a two-byte character.
    std::string dbcs(31998, 'a');
    dbcs += "\x82\xa0\x82\xa0";
    EXPECT_EQ(cutAtWholeCharacter(dbcs.c_str(), 31999, 932), 31998u);
    EXPECT_EQ(cutAtWholeCharacter(dbcs.c_str(), 32000, 932), 32000u);
    EXPECT_EQ(cutAtWholeCharacter(dbcs.c_str(), 31999, 1252), 31999u);
    EXPECT_EQ(cutAtWholeCharacter("ab", 10, 932), 2u);
}

// Two threads showing boxes at the same time each show their own text.
TEST(ViewerMessageBoxes, ConcurrentBoxesKeepTheirText)
{
    static std::mutex m;
    static std::condition_variable cv;
    static int inside = 0;
    static std::vector<std::string> seenAfterwards;
    inside = 0;
    seenAfterwards.clear();
    setMessageHook([](MessageKind, const char*, const char* text) {
        std::unique_lock<std::mutex> lock(m);
        ++inside;
        cv.notify_all();
        // Both boxes are "open" before either reads its text again.
        cv.wait_for(lock, std::chrono::seconds(5), [] { return inside >= 2; });
        seenAfterwards.push_back(text);
    });
    const std::string a(20000, 'A'), b(20000, 'B');
    std::thread t1([&] { showInfo("%s", a.c_str()); });
    std::thread t2([&] { showWarning("%s", b.c_str()); });
    t1.join();
    t2.join();
    setMessageHook(nullptr);
    ASSERT_EQ(seenAfterwards.size(), 2u);
    EXPECT_EQ(inside, 2);
    const bool aFirst = seenAfterwards[0] == a;
    EXPECT_EQ(seenAfterwards[aFirst ? 0 : 1], a);
    EXPECT_EQ(seenAfterwards[aFirst ? 1 : 0], b);
}

// ------------------------------------------------------------ window texts

TEST(ViewerTexts, CaptionFieldBuildLineSplash)
{
    char text[256];
    formatTemperatureCaption(text, sizeof text, true, 51.9f);
    EXPECT_STREQ(text, "Brindlo Quarvel - GPU: 51\xB0" "C");
    formatTemperatureCaption(text, sizeof text, false, 51.9f);
    EXPECT_STREQ(text, "GPU: 51\xB0" "C");
    formatTemperatureField(text, sizeof text, 51.9f);
    EXPECT_STREQ(text, "51.9\xB0" "C / 125.4\xB0" "F");
    formatTemperatureField(text, sizeof text, 0.0f);
    EXPECT_STREQ(text, "0.0\xB0" "C / 32.0\xB0" "F");
    formatMainCaption(text, sizeof text);
    EXPECT_STREQ(text, "Brindlo Quarvel");
    formatBuildLine(text, sizeof text);
    EXPECT_STREQ(text, "Build: 1.11.1 [Mar 30 2011 @ 20:39:41]");
    formatSplashProduct(text, sizeof text);
    EXPECT_STREQ(text, "Quarvel 1.11.1");
    EXPECT_STREQ(kSplashMessage, "Scanning graphics hardware in progress.\n\rPlease wait...");
    // A short buffer stays terminated.
    char small[8];
    formatTemperatureCaption(small, sizeof small, true, 51.9f);
    EXPECT_EQ(strlen(small), 7u);
}

// ------------------------------------------------------------ colours

TEST(ViewerColours, CaptionColoursByVendorKind)
{
    struct Row {
        int vendorKind;
        COLORREF text, background;
    };
    const Row rows[] = {
        {0, RGB(0, 0, 0), RGB(255, 255, 255)},     {1, RGB(255, 255, 255), RGB(0, 150, 0)},
        {2, RGB(255, 255, 255), RGB(210, 0, 0)},   {3, RGB(0, 0, 0), RGB(255, 255, 255)},
        {4, RGB(0, 0, 0), RGB(255, 255, 255)},     {5, RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    for (const Row& r : rows) {
        const CaptionColours c = captionColoursForVendor(r.vendorKind);
        EXPECT_EQ(c.text, r.text) << "vendor kind " << r.vendorKind;
        EXPECT_EQ(c.background, r.background) << "vendor kind " << r.vendorKind;
    }
}

// A page's colour answers on real controls: group captions, value fields,
// everything else, and the erase request.
TEST(ViewerColours, PageStyleAnswers)
{
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    auto child = [&](int id) {
        return CreateWindowExA(0, "STATIC", "x", WS_CHILD, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    HWND group = child(1007), field = child(1015), other = child(1200);
    const int groups[] = {1007};
    const int fields[] = {1001, 1015};
    const PageStyle style = {groups, 1, fields, 2, false};
    setCaptionColours(captionColoursForVendor(1));
    HDC dc = CreateCompatibleDC(nullptr);
    INT_PTR result = 0;

    ASSERT_TRUE(handlePageStyleMessage(style, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(group), &result));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(0, 150, 0));
    LOGBRUSH brush = {};
    ASSERT_NE(GetObjectA(reinterpret_cast<HBRUSH>(result), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbColor, RGB(200, 200, 200));

    SetBkMode(dc, OPAQUE);
    ASSERT_TRUE(handlePageStyleMessage(style, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(field), &result));
    EXPECT_EQ(GetTextColor(dc), RGB(60, 60, 180));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(result), GetSysColorBrush(COLOR_BTNFACE));

    EXPECT_FALSE(handlePageStyleMessage(style, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(other), &result));
    result = 0;
    EXPECT_TRUE(handlePageStyleMessage(style, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, &result));
    EXPECT_EQ(result, TRUE);
    const PageStyle erasing = {groups, 1, fields, 2, true};
    EXPECT_FALSE(handlePageStyleMessage(erasing, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, &result));

    setCaptionColours(captionColoursForVendor(0));
    DeleteDC(dc);
    DestroyWindow(parent);
}

// ------------------------------------------------------------ CPU speed

// Without the start-up probes (nothing started them) the first reader
// measures on its own thread, once; every later reader gets the same value
// at once. Checked by order of events, not by the clock: a later reader
// hands back the stored value and measures nothing again.
TEST(ViewerCpuSpeed, MeasuredOnceByTheFirstReaderWithoutProbes)
{
    Pelicor* engine = Pelicor::getInstance();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->init(0, 0, 64, 64, 4, 1));
    ASSERT_FALSE(startupProbes().started());
    startupSettings().cpuSpeedMHz = 0;
    const int mhz = viewerCpuSpeedMHz();
    EXPECT_GT(mhz, 100);
    EXPECT_EQ(startupSettings().cpuSpeedMHz, mhz);
    startupSettings().cpuSpeedMHz = 12345;
    EXPECT_EQ(viewerCpuSpeedMHz(), 12345);  // stored: not measured again
    startupSettings().cpuSpeedMHz = mhz;
    engine->shutdown();
}

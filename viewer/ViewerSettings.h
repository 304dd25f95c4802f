// The viewer's process-wide settings: version constants, start-up settings and
// the two records the demos read. Written during start-up (command line); the
// fields that change while demos run are atomic words.
#pragma once
#include <atomic>

namespace quarvel {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 11;
constexpr int kVersionPatch = 1;
constexpr const char* kBuildDate = "Mar 30 2011";
constexpr const char* kBuildTime = "20:39:41";
constexpr const char* kProductName = "Quarvel";
// The maker's web site (also the default server of the update check and the
// validation submission).
constexpr const char* kMakerHost = "www.halvern-works.example";

constexpr int kAppDirectorySize = 260;
constexpr int kExportPathSize = 260;  // MAX_PATH

struct ViewerStartupSettings {
    int glMajor = 4;
    int glMinor = 1;
    bool openClProbeEnabled = true;
    bool vulkanProbeEnabled = true;
    bool d3dProbeEnabled = true;
    char appDirectory[kAppDirectorySize] = {};
    int cpuSpeedMHz = 0;
    bool isVistaFlag = false;
    int physxVersion = 0;
    // The files of the headless export ("/export_report=", "/export_xml=");
    // empty: not asked for.
    char exportReportPath[kExportPathSize] = {};
    char exportXmlPath[kExportPathSize] = {};
    bool headlessExportRequested() const { return exportReportPath[0] || exportXmlPath[0]; }
};

// OpenCL device types as the OpenCL headers number them.
constexpr int kClDeviceTypeCpu = 2;
constexpr int kClDeviceTypeGpu = 4;

struct DemoSettings {
    int windowWidth = 600;
    int windowHeight = 600;
    int msaaSamples = 0;
    unsigned int benchDurationMs = 0;
    bool logResults = false;
    bool closeAppAtEnd = false;
    std::atomic<int> frameSleepMs{0};
    std::atomic<int> clDeviceType{kClDeviceTypeGpu};
    int cpuCount = 1;
};

struct ClDemoSettings {
    std::atomic<int> platformIndex{0};
    std::atomic<int> gpuDeviceIndex{0};
    std::atomic<int> cpuDeviceIndex{0};
    std::atomic<int> deviceIndexOverride{0};
    std::atomic<bool> hasDeviceIndexOverride{false};
    bool nativeSin = true;
    bool explicitWorkgroupSize = true;
    bool useLocalMem = false;
    int workloadSin = 0;
    bool workloadSinCheck = false;
    int workloadMad = 0;
    int particlesGpu = 1000000;
    int particlesCpu = 1000000;
    bool particlesSin = false;
    bool juliaAnimated = true;
    int juliaTextureSize = 512;
    int surfaceSegmentsX = 511;
    int surfaceSegmentsZ = 511;
    bool glRenderInClDemos = true;
};

// Demo start flags of the command line, in the order the main window checks
// them (the first one set starts).
enum StartDemo {
    kStartClDeformer,
    kStartClPostfx,
    kStartClParticles,
    kStartClJulia,
    kStartGl3Torus,
    kStartGl3Triangle,
    kStartGl2FurryCube,
    kStartGl2HdrDof,
    kStartGl2Gi,
    kStartGl2SoftShadows,
    kStartGl2PointSprite,
    kStartGl2Vtf,
    kStartGl2Toon,
    kStartGl2SimpleTorus,
    kStartDemoFlagCount
};

// Settings of single demos that the command line sets.
struct DemoOptions {
    bool torusRadeonFix = true;        // OpenGL 3 torus
    float tessLevelOuter = 16.0f;      // OpenGL 4 tessellation
    float tessLevelInner = 8.0f;
    bool tessLevelAnimation = true;
    bool startDemo[kStartDemoFlagCount] = {};
};

// The process-wide instances.
ViewerStartupSettings& startupSettings();
DemoSettings& demoSettings();
ClDemoSettings& clDemoSettings();
DemoOptions& demoOptions();

// Puts every field of the four records back to its default (cpuCount and
// appDirectory excepted: start-up fills them from the system).
void resetSettingsToDefaults();

} // namespace quarvel

// The adapter, Tools and About pages' texts: every rule of the adapter fill
// over a fake engine facade, the board makers, the compute summaries, the
// review-link tables and their matching, and the "Active 3D Apps" message.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pages/AboutTexts.h"
#include "pages/AdapterTexts.h"
#include "pages/BoardMakers.h"
#include "links/LinkTables.h"
#include "pages/Pages.h"
#include "pages/ToolsTexts.h"
#include "quarvel_pages_ids.h"

using namespace quarvel;

namespace {

struct PerfRow {
    bool ok;
    float gpu, mem, shader, volt;
};

class FakeFacade : public PageFacade {
public:
    bool primary = true;
    int vendorKind = 1, physical = 1, logical = 1, adlAdapters = 0;
    std::string name = "GeForce GTX 480", driverVersion = "260.89", driverDate = "11-24-2010", branch = "r260_89",
                description = "NVIDIA GeForce GTX 480", codename = "GF100", biosVersion = "70.00.1A.00.02";
    int driverNumber = 26089, cores = 480, vertexUnits = 0, pixelUnits = 0, tdp = 250;
    int vendorId = 0x10DE, deviceId = 0x06C0, subVendor = 0x10DE, subDevice = 0x0758;
    int memoryMB = 1536;
    bool busOk = true;
    int busBits = 384;
    const char* memoryType = "GDDR5";
    const char* gpuBios = "70.00.1A.00.02";
    bool fanOk = true;
    float fanPercent = 40, fanRpm = 1500;
    bool loadOk = true;
    float gpuLoad = 30.5f, mcuLoad = 20.25f;
    bool memOk = true;
    float memUsed = 12.5f;
    std::vector<PerfRow> perf = {{true, 405, 324, 810, 0.875f}, {true, 701, 1848, 1401, 0.962f}};
    float temperature = 51.9f;
    int titleUpdates = 0;
    int glMajor = 4, glMinor = 1, extensions = 250, glExtensions = 230, wglExtensions = 20;
    const char* glsl = "4.10 NVIDIA via Cg compiler";
    const char* glRenderer = "GeForce GTX 480/PCI/SSE2";
    const char* cpu = "Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz";
    const char* os = "Windows 7 64-bit build 7600";
    unsigned long long memoryBytes = 6442450944ull;
    int width = 1920, height = 1080, refresh = 60, bpp = 32;
    std::vector<std::pair<int, std::string>> apps;

    bool isPrimaryAdapterFound() const override { return primary; }
    int getVendorKind() const override { return vendorKind; }
    int getPhysicalGpuCount() const override { return physical; }
    int getLogicalGpuCount() const override { return logical; }
    int getAdlAdapterCount() const override { return adlAdapters; }
    const char* getPrimaryGpuName() const override { return name.c_str(); }
    const char* getDriverVersionString() const override { return driverVersion.c_str(); }
    const char* getDriverDate() const override { return driverDate.c_str(); }
    int getDriverVersionNumber() const override { return driverNumber; }
    const char* getDriverBranch() const override { return branch.c_str(); }
    const char* getDriverDescription() const override { return description.c_str(); }
    const char* getPrimaryGpuCodename() const override { return codename.c_str(); }
    int getShaderCoreCount() const override { return cores; }
    int getVertexShaderUnitCount() const override { return vertexUnits; }
    int getPixelShaderUnitCount() const override { return pixelUnits; }
    int getTdpWatts() const override { return tdp; }
    const char* getBiosVersion() const override { return biosVersion.c_str(); }
    int getVendorId() const override { return vendorId; }
    int getDeviceId() const override { return deviceId; }
    int getSubVendorId() const override { return subVendor; }
    int getSubDeviceId() const override { return subDevice; }
    int getGpuMemorySizeMB(int) const override { return memoryMB; }
    bool getGpuMemoryBus(int, int* bits) const override
    {
        *bits = busOk ? busBits : 0;
        return busOk;
    }
    const char* getGpuMemoryTypeName(int) const override { return memoryType; }
    const char* getGpuBiosString(int) const override { return gpuBios; }
    bool getFanSpeed(int, float* percent, float* rpm) override
    {
        *percent = fanPercent;
        *rpm = fanRpm;
        return fanOk;
    }
    bool getGpuLoad(int, float* g, float* m) override
    {
        *g = gpuLoad;
        *m = mcuLoad;
        return loadOk;
    }
    bool getMemoryUsage(int, float* used) override
    {
        *used = memUsed;
        return memOk;
    }
    int getPerfStateCount(int) const override { return static_cast<int>(perf.size()); }
    bool getPerfState(int, int i, float* g, float* m, float* s, float* v) override
    {
        const PerfRow& r = perf[i];
        if (!r.ok)
            return false;
        *g = r.gpu;
        *m = r.mem;
        *s = r.shader;
        *v = r.volt;
        return true;
    }
    float getGpuTemperatureForTitle(int) override { return temperature; }
    float updateTitleTemperature(int) override
    {
        ++titleUpdates;
        return temperature;
    }
    int getGlVersionMajor() const override { return glMajor; }
    int getGlVersionMinor() const override { return glMinor; }
    const char* getGlslVersionString() const override { return glsl; }
    const char* getGlRenderer() const override { return glRenderer; }
    int getExtensionCount() const override { return extensions; }
    int getGlExtensionCount() const override { return glExtensions; }
    int getWglExtensionCount() const override { return wglExtensions; }
    const char* getCpuName() const override { return cpu; }
    const char* getOsDescription() const override { return os; }
    unsigned long long getPhysicalMemoryBytes() const override { return memoryBytes; }
    int getDisplayWidth() override { return width; }
    int getDisplayHeight() override { return height; }
    int getDisplayRefreshHz() override { return refresh; }
    int getDisplayBitsPerPixel() override { return bpp; }
    int getActive3dAppCount(int) override { return static_cast<int>(apps.size()); }
    int getActive3dAppPid(int, int i) const override { return apps[i].first; }
    const char* getActive3dAppName(int, int i) const override { return apps[i].second.c_str(); }
};

std::string text(const PageFill& fill, int id)
{
    const char* t = fill.textOf(id);
    return t ? std::string(t) : std::string("<unset>");
}

struct Filled {
    PageFill fill;
    AdapterFillResult result;
};

Filled fillWith(FakeFacade& engine, const ComputeFacts& facts = ComputeFacts())
{
    Filled f;
    fillAdapter(engine, facts, &f.fill, &f.result);
    return f;
}

} // namespace

TEST(AdapterPage, FullFillOnAnNvidiaCard)
{
    FakeFacade engine;
    Filled f = fillWith(engine);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_GROUP), "Primary renderer (1 GPU)");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_RENDERER), "GeForce GTX 480");
    EXPECT_STREQ(f.result.rendererName, "GeForce GTX 480");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_DRIVER), "260.89 (11-24-2010), R260.89 (branch: r260_89)");
    EXPECT_STREQ(f.result.driverText, "260.89 (11-24-2010), R260.89 (branch: r260_89)");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_CODENAME), "GF100");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_FAN), "40% / 1500RPM");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_GPU_LOAD), "30.5%");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MCU_LOAD), "20.2%");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MEM_LOAD), "12.5%");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_SHADERS_LABEL), "Shader cores");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_SHADERS), "480");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_TDP), "250W");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MEM_SIZE), "1536MB");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MEM_TYPE), "GDDR5, 384-bit");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_BIOS), "70.00.1A.00.02");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_DEVICE_ID), "10DE-06C0");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_SUBDEVICE_ID), "NVIDIA (10DE-0758)");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_TEMPERATURE), "51.9\xB0" "C / 125.4\xB0" "F");
    EXPECT_TRUE(f.result.titleTemperatureEnabled);
    EXPECT_EQ(engine.titleUpdates, 1);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_OPENGL), "Ver: 4.1 (GLSL: 4.10) - Extensions: 250 (GL=230, WGL=20)");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_OPENCL), "No OpenCL support  :(");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_CL_DEVICES), "0");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_CUDA), "No CUDA support");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_GPU_CLOCK), "701.0MHz");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MEM_CLOCK), "1848.0MHz");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_SHADER_CLOCK), "1401.0MHz");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_VCORE), "0.962V");
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_SHADER_CLOCK), 1);
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_SHADER_CLOCK_LABEL), 1);
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_GPU_LOAD), -1);
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_MEM_TYPE), -1);
}

TEST(AdapterPage, ReducedFillWithoutPrimaryAdapter)
{
    FakeFacade engine;
    engine.primary = false;
    Filled f = fillWith(engine);
    EXPECT_STREQ(f.result.rendererName, "");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_RENDERER), "");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_DRIVER), "No graphics driver detected!");
    EXPECT_STREQ(f.result.driverText, "No graphics driver detected!");
    for (int id : {IDC_ADAPTER_DEVICE_ID, IDC_ADAPTER_CODENAME, IDC_ADAPTER_MEM_SIZE, IDC_ADAPTER_SHADERS,
                   IDC_ADAPTER_BIOS, IDC_ADAPTER_OPENCL, IDC_ADAPTER_CL_DEVICES, IDC_ADAPTER_CUDA,
                   IDC_ADAPTER_TEMPERATURE})
        EXPECT_EQ(text(f.fill, id), "") << id;
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_OPENGL), "Core: 4.1");
    EXPECT_FALSE(f.result.titleTemperatureEnabled);
    EXPECT_EQ(engine.titleUpdates, 0);
    // nothing else is written: no group caption, no live values
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_GROUP), "<unset>");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_FAN), "<unset>");
}

TEST(AdapterPage, GroupCaptions)
{
    struct Case {
        int kind, physical, logical, adl;
        const char* expected;
    } cases[] = {
        {1, 1, 1, 0, "Primary renderer (1 GPU)"},
        {1, 0, 0, 0, "Primary renderer (1 GPU)"},
        {1, 2, 2, 0, "Primary renderer - SLI disabled (2 GPUs)"},
        {1, 2, 1, 0, "Primary renderer - SLI enabled (2 GPUs)"},
        {2, 1, 1, 2, "Primary renderer - CF disabled (2 adapter(s))"},
        {2, 2, 2, 3, "Primary renderer - CF enabled (2 GPU(s), 3 adapter(s))"},
        {4, 2, 1, 0, "Primary renderer"},
        {0, 0, 0, 0, "Primary renderer"},
    };
    for (const Case& c : cases) {
        char out[128];
        formatAdapterGroupCaption(out, sizeof out, c.kind, c.physical, c.logical, c.adl);
        EXPECT_STREQ(out, c.expected) << c.kind << " " << c.physical << " " << c.logical;
    }
}

TEST(AdapterPage, FanForms)
{
    struct Case {
        float percent, rpm;
        const char* expected;
    } cases[] = {
        {40, 0, "40%"}, {40, 1500, "40% / 1500RPM"}, {0, 1500, "N/A"}, {0, 0, "N/A"}, {40.9f, 1500.7f, "40% / 1500RPM"},
    };
    for (const Case& c : cases) {
        char out[64];
        formatFanText(out, sizeof out, c.percent, c.rpm);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(AdapterPage, FanFillAndLiveRefresh)
{
    // fill: a failed read leaves the field as the live refresh wrote it
    FakeFacade engine;
    engine.vendorKind = 4;
    engine.fanOk = false;
    Filled f = fillWith(engine);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_FAN), "<unset>");
    // Intel: clocks and voltage N/A, loads disabled, fan untouched by the live refresh
    PageFill live;
    fillAdapterLive(engine, &live);
    EXPECT_EQ(text(live, IDC_ADAPTER_FAN), "<unset>");
    for (int id : {IDC_ADAPTER_GPU_CLOCK, IDC_ADAPTER_MEM_CLOCK, IDC_ADAPTER_SHADER_CLOCK, IDC_ADAPTER_VCORE})
        EXPECT_EQ(text(live, id), "N/A");
    EXPECT_EQ(text(live, IDC_ADAPTER_GPU_LOAD), "<unset>");
    for (int id : {IDC_ADAPTER_GPU_LOAD, IDC_ADAPTER_MEM_LOAD, IDC_ADAPTER_MCU_LOAD, IDC_ADAPTER_GPU_LOAD_LABEL,
                   IDC_ADAPTER_MEM_LOAD_LABEL, IDC_ADAPTER_MCU_LOAD_LABEL})
        EXPECT_EQ(f.fill.enabledState(id), 0) << id;
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_SHADER_CLOCK), 0);

    // live, NVIDIA: a zero percent reading gives N/A even with RPM
    FakeFacade nv;
    nv.fanPercent = 0;
    PageFill l2;
    fillAdapterLive(nv, &l2);
    EXPECT_EQ(text(l2, IDC_ADAPTER_FAN), "N/A");
    nv.fanPercent = 40;
    nv.fanRpm = 0;
    PageFill l3;
    fillAdapterLive(nv, &l3);
    EXPECT_EQ(text(l3, IDC_ADAPTER_FAN), "40%");
    nv.fanOk = false;
    PageFill l4;
    fillAdapterLive(nv, &l4);
    EXPECT_EQ(text(l4, IDC_ADAPTER_FAN), "N/A");
}

TEST(AdapterPage, LoadForms)
{
    FakeFacade engine;
    engine.loadOk = false;
    engine.memOk = false;
    PageFill live;
    fillAdapterLive(engine, &live);
    EXPECT_EQ(text(live, IDC_ADAPTER_GPU_LOAD), "N/A");
    EXPECT_EQ(text(live, IDC_ADAPTER_MCU_LOAD), "N/A");
    EXPECT_EQ(text(live, IDC_ADAPTER_MEM_LOAD), "N/A");
    engine.loadOk = true;
    engine.gpuLoad = 99.96f;
    PageFill l2;
    fillAdapterLive(engine, &l2);
    EXPECT_EQ(text(l2, IDC_ADAPTER_GPU_LOAD), "100.0%");
    EXPECT_EQ(text(l2, IDC_ADAPTER_MEM_LOAD), "N/A");
    // AMD: loads not refreshed live, clocks without the shader clock
    engine.vendorKind = 2;
    PageFill l3;
    fillAdapterLive(engine, &l3);
    EXPECT_EQ(text(l3, IDC_ADAPTER_GPU_LOAD), "<unset>");
    EXPECT_EQ(text(l3, IDC_ADAPTER_SHADER_CLOCK), "<unset>");
    EXPECT_EQ(text(l3, IDC_ADAPTER_GPU_CLOCK), "701.0MHz");
}

TEST(AdapterPage, PerfStatesKeepTheHighestAndSkipFailedReads)
{
    FakeFacade engine;
    engine.perf = {{true, 100, 2000, 0, 1.1f}, {false, 9999, 9999, 9999, 9}, {true, 800, 500, 1600, 0.9f}};
    PageFill live;
    fillAdapterLive(engine, &live);
    EXPECT_EQ(text(live, IDC_ADAPTER_GPU_CLOCK), "800.0MHz");
    EXPECT_EQ(text(live, IDC_ADAPTER_MEM_CLOCK), "2000.0MHz");
    EXPECT_EQ(text(live, IDC_ADAPTER_SHADER_CLOCK), "1600.0MHz");
    EXPECT_EQ(text(live, IDC_ADAPTER_VCORE), "1.100V");
    engine.perf.clear();
    PageFill none;
    fillAdapterLive(engine, &none);
    EXPECT_EQ(text(none, IDC_ADAPTER_GPU_CLOCK), "0.0MHz");
    EXPECT_EQ(text(none, IDC_ADAPTER_VCORE), "0.000V");
}

TEST(AdapterPage, ShaderForms)
{
    struct Case {
        int cores, vertex, pixel;
        const char* expected;
    } cases[] = {
        {-1, 8, 24, "n/a"}, {480, 0, 0, "480"}, {0, -2, 16, "Arr.vp,16pp"}, {0, 8, 24, "8vp,24pp"}, {0, 0, 0, "0vp,0pp"},
    };
    for (const Case& c : cases) {
        char out[64];
        formatShaderUnits(out, sizeof out, c.cores, c.vertex, c.pixel);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(AdapterPage, TdpAndMemoryTypeForms)
{
    char out[64];
    formatTdp(out, sizeof out, 244);
    EXPECT_STREQ(out, "244W");
    formatTdp(out, sizeof out, 0);
    EXPECT_STREQ(out, "N/A");
    struct Case {
        const char* name;
        int bits;
        const char* expected;
    } cases[] = {
        {"GDDR5", 384, "GDDR5, 384-bit"}, {"GDDR3", 0, "GDDR3"}, {nullptr, 256, "256-bit"}, {"", 128, "128-bit"},
        {nullptr, 0, "N/A"}, {"", 0, "N/A"},
    };
    for (const Case& c : cases) {
        formatMemoryType(out, sizeof out, c.name, c.bits);
        EXPECT_STREQ(out, c.expected);
    }
    // the fill: AMD disables the memory type, a failed bus read counts as 0 bits
    FakeFacade amd;
    amd.vendorKind = 2;
    Filled f = fillWith(amd);
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_MEM_TYPE), 0);
    EXPECT_EQ(f.fill.enabledState(IDC_ADAPTER_MEM_TYPE_LABEL), 0);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_MEM_TYPE), "<unset>");
    FakeFacade nv;
    nv.busOk = false;
    Filled g = fillWith(nv);
    EXPECT_EQ(text(g.fill, IDC_ADAPTER_MEM_TYPE), "GDDR5");
}

TEST(AdapterPage, BiosFallsBackToTheRegistryVersion)
{
    FakeFacade engine;
    engine.gpuBios = nullptr;
    engine.biosVersion = "Version70.00.1A.00.02";
    Filled f = fillWith(engine);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_BIOS), "Version70.00.1A.00.02");
}

TEST(AdapterPage, TemperatureNotAvailable)
{
    FakeFacade engine;
    engine.temperature = 0;
    Filled f = fillWith(engine);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_TEMPERATURE), "not available :(");
    EXPECT_FALSE(f.result.titleTemperatureEnabled);
    EXPECT_EQ(engine.titleUpdates, 0);
}

TEST(AdapterPage, BoardMakers)
{
    struct Case {
        int sub, device;
        const char* expected;
    } cases[] = {
        {0x10DE, 0x0758, "NVIDIA (10DE-0758)"}, {0x1002, 0x0B00, "AMD (1002-0B00)"},
        {0x5333, 0x1, "S3 (5333-0001)"},          {0x8086, 0x2A42, "Intel (8086-2A42)"},
        {0x3842, 0x1580, "EVGA (3842-1580)"},     {0x1462, 0x8010, "MSI (1462-8010)"},
        {0x1043, 0x8358, "ASUS (1043-8358)"},     {0x1048, 0x1, "ELSA (1048-0001)"},
        {0x105B, 0x2, "Foxconn (105B-0002)"},     {0x107D, 0x3, "Leadtek (107D-0003)"},
        {0x19DA, 0x4, "Zotac (19DA-0004)"},       {0x1458, 0x5, "Gigabyte (1458-0005)"},
        {0x1569, 0x6, "Palit (1569-0006)"},       {0x174B, 0xE140, "Sapphire(174B-E140)"},
        {0x1682, 0x2126, "XFX(1682-2126)"},       {0x103C, 0x7, "HP(103C-0007)"},
        {0x1234, 0xABCD, "1234-ABCD"},            {0, 0, "0000-0000"},
    };
    for (const Case& c : cases) {
        char out[64];
        formatBoardMaker(out, sizeof out, c.sub, c.device);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(AdapterPage, ComputeSummaries)
{
    char summary[256], count[32], cuda[256];
    // no platform
    ComputeFacts none;
    formatOpenClSummary(summary, sizeof summary, count, sizeof count, none);
    EXPECT_STREQ(summary, "No OpenCL support  :(");
    EXPECT_STREQ(count, "0");
    // platform 0 with a GPU (and a CPU): the GPU form, every platform's devices counted
    ComputeFacts gpu;
    gpu.clPlatformCount = 2;
    gpu.clDeviceTotal = 3;
    snprintf(gpu.clPlatform0Version, sizeof gpu.clPlatform0Version, "OpenCL 1.0 CUDA 3.2.1");
    gpu.clPlatform0HasGpu = true;
    gpu.clPlatform0FirstGpu = {15, 1401};
    gpu.clPlatform0DeviceCount = 2;
    gpu.clPlatform0FirstDevice = {4, 2670};
    formatOpenClSummary(summary, sizeof summary, count, sizeof count, gpu);
    EXPECT_STREQ(summary, "OpenCL 1.0 CUDA 3.2.1 - CU: 15 @ 1401MHz (GPU)");
    EXPECT_STREQ(count, "3");
    // CPU only
    ComputeFacts cpu = gpu;
    cpu.clPlatform0HasGpu = false;
    formatOpenClSummary(summary, sizeof summary, count, sizeof count, cpu);
    EXPECT_STREQ(summary, "OpenCL 1.0 CUDA 3.2.1 - CU: 4 @ 2670MHz (CPU)");
    // a platform without devices
    ComputeFacts empty;
    empty.clPlatformCount = 1;
    formatOpenClSummary(summary, sizeof summary, count, sizeof count, empty);
    EXPECT_STREQ(summary, "No OpenCL device detected :(");
    EXPECT_STREQ(count, "0");
    // CUDA
    formatCudaSummary(cuda, sizeof cuda, none);
    EXPECT_STREQ(cuda, "No CUDA support");
    ComputeFacts c;
    c.cudaDeviceCount = 1;
    c.cuda0Major = 2;
    c.cuda0Minor = 0;
    c.cuda0MultiProcessors = 15;
    c.cuda0ClockKHz = 1401999;
    formatCudaSummary(cuda, sizeof cuda, c);
    EXPECT_STREQ(cuda, "Compute Capability:2.0 - CUDA SM: 15 @ 1401MHz");
    // and in the fill
    FakeFacade engine;
    Filled f = fillWith(engine, gpu);
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_OPENCL), "OpenCL 1.0 CUDA 3.2.1 - CU: 15 @ 1401MHz (GPU)");
    EXPECT_EQ(text(f.fill, IDC_ADAPTER_CL_DEVICES), "3");
}

TEST(AdapterPage, ComputeCheckboxes)
{
    ComputeFacts none;
    ComputeCheckboxes b = computeCheckboxes(none, 0, false);
    EXPECT_FALSE(b.openClChecked);
    EXPECT_STREQ(b.openClText, "OpenCL");
    EXPECT_FALSE(b.cudaChecked);
    EXPECT_STREQ(b.physxText, "PhysX(n.a.)");
    EXPECT_FALSE(b.physxChecked);

    ComputeFacts cpuOnly;
    cpuOnly.clPlatformCount = 1;
    cpuOnly.clAnyCpu = true;
    b = computeCheckboxes(cpuOnly, -1, true);
    EXPECT_TRUE(b.openClChecked);
    EXPECT_STREQ(b.openClText, "OpenCL(CPU)");
    EXPECT_STREQ(b.physxText, "PhysX(n.a.)");
    EXPECT_TRUE(b.physxChecked);

    ComputeFacts both = cpuOnly;
    both.clAnyGpu = true;
    both.cudaDeviceCount = 2;
    b = computeCheckboxes(both, 80909, false);
    EXPECT_TRUE(b.openClChecked);
    EXPECT_STREQ(b.openClText, "OpenCL(GPU)");
    EXPECT_TRUE(b.cudaChecked);
    EXPECT_STREQ(b.physxText, "PhysX(80909)");

    ComputeFacts platformNoDevice;
    platformNoDevice.clPlatformCount = 1;
    b = computeCheckboxes(platformNoDevice, 0, false);
    EXPECT_FALSE(b.openClChecked);
    EXPECT_STREQ(b.openClText, "OpenCL");
}

TEST(AdapterPage, VendorLogosAndMonitorPath)
{
    EXPECT_EQ(vendorLogoResource(0x1002), 186);
    EXPECT_EQ(vendorLogoResource(0x10DE), 184);
    EXPECT_EQ(vendorLogoResource(0x5333), 187);
    EXPECT_EQ(vendorLogoResource(0x8086), 183);
    EXPECT_EQ(vendorLogoResource(0x0000), 188);
    char path[300];
    monitorProgramPath(path, sizeof path, "C:\\Tools\\Quarvel\\");
    EXPECT_STREQ(path, "C:\\Tools\\Quarvel\\gpu.exe");
    monitorProgramPath(path, sizeof path, "C:\\Tools\\Quarvel");
    EXPECT_STREQ(path, "C:\\Tools\\Quarvel\\gpu.exe");
    // without a recorded folder: the test program's own folder, never a bare relative name
    monitorProgramPath(path, sizeof path, "");
    EXPECT_NE(std::string(path), "gpu.exe");
    EXPECT_NE(std::strstr(path, ":\\"), nullptr) << path;
}

// ---- link tables

namespace {

std::vector<std::string> keysInOrder(const ReviewLink* table)
{
    std::vector<std::string> keys;
    for (int i = 0; table[i].matchKey; ++i)
        if (keys.empty() || keys.back() != table[i].matchKey)
            keys.push_back(table[i].matchKey);
    return keys;
}

std::vector<std::string> matchedKeys(const ReviewLink* table, const char* text)
{
    std::vector<std::string> keys;
    for (int i = 0; i < countMatchingReviewLinks(table, text); ++i) {
        const ReviewLink* row = matchingReviewLink(table, text, i);
        if (keys.empty() || keys.back() != row->matchKey)
            keys.push_back(row->matchKey);
    }
    return keys;
}

} // namespace

TEST(LinkTables, SizesAndKeysInOrder)
{
    const std::vector<std::string> nvidia = {
        "GTX 590", "GTX 580", "GTX 570", "GTX 560", "GTX 550", "GTX 480", "GTX 470", "GTX 465", "GTX 460",
        "GTS 450", "GT 440", "GT 430", "GT 420", "GTX 295", "GTX 285", "GTX 280", "GTX 275", "GTX 260",
        "GTS 250", "GT 240", "GT 220", "9800 GTX", "9800 GT", "9800 GX2", "9600 GSO", "9600 GT", "9500 GT",
        "9400 GT", "8800 GTS 512", "8800 GTS", "8800 GTX", "8800 GT", "8800 Ultra", "8800 ULtra", "8800", "8600",
        "8500", "8400", "7950", "7900", "7800", "7600", "7300", "6800", "6600", "6200", "5950", "5800", "5500",
        "5200", "4800", "4600", "4400", "4200"};
    const std::vector<std::string> amd = {
        "6990", "6970", "6950", "6870", "6850", "6350", "5970", "5870", "5850", "5830", "5770", "5750", "5670",
        "5650", "5450", "4890", "4870 X2", "4870", "4850 X2", "4850", "4830", "4670", "4650", "4550", "3870 X2",
        "3870", "3850 X2", "3850", "3670", "3450", "2900", "2600", "2400", "1950", "1900", "1800", "1650", "1600",
        "1050", "X850", "X800", "X700", "X600", "X550", "X300", "9800", "9700", "9600", "9550", "9500", "9250",
        "9200", "9100", "9000", "8500", "7500"};
    EXPECT_EQ(reviewLinkRowCount(reviewLinksForVendor(1)), 163);
    EXPECT_EQ(reviewLinkRowCount(reviewLinksForVendor(2)), 156);
    EXPECT_EQ(reviewLinkRowCount(reviewLinksForVendor(3)), 3);
    EXPECT_EQ(reviewLinkRowCount(reviewLinksForVendor(4)), 1);
    EXPECT_EQ(reviewLinkRowCount(reviewLinksForVendor(0)), 1);
    EXPECT_EQ(keysInOrder(reviewLinksForVendor(1)), nvidia);
    EXPECT_EQ(keysInOrder(reviewLinksForVendor(2)), amd);
    EXPECT_EQ(keysInOrder(reviewLinksForVendor(3)), (std::vector<std::string>{"440 GTX", "430 GT"}));
    EXPECT_EQ(driverLinkRowCount(driverLinksForVendor(1)), 5);
    EXPECT_EQ(driverLinkRowCount(driverLinksForVendor(2)), 3);
    EXPECT_EQ(driverLinkRowCount(driverLinksForVendor(3)), 2);
    EXPECT_EQ(driverLinkRowCount(driverLinksForVendor(5)), 1);
}

TEST(LinkTables, EveryRowIsAnAddressWithAModelAtSiteLabel)
{
    for (int kind : {1, 2, 3, 4}) {
        const ReviewLink* table = reviewLinksForVendor(kind);
        for (int i = 0; table[i].matchKey; ++i) {
            const std::string url = table[i].url, label = table[i].label;
            EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
            const size_t at = label.find(" @ ");
            ASSERT_NE(at, std::string::npos) << label;
            EXPECT_GT(at, 0u) << label;
            EXPECT_GT(label.size(), at + 3) << label;
        }
        const DriverLink* drivers = driverLinksForVendor(kind);
        for (int i = 0; drivers[i].label; ++i)
            EXPECT_EQ(std::string(drivers[i].url).rfind("https://", 0), 0u) << drivers[i].url;
    }
    EXPECT_NE(std::string(driverPageForVendorId(0x10DE)).find("nvidia.com"), std::string::npos);
    EXPECT_NE(std::string(driverPageForVendorId(0x1002)).find("amd.com"), std::string::npos);
    EXPECT_STRNE(driverPageForVendorId(0x8086), driverPageForVendorId(0x10DE));
    EXPECT_STRNE(driverPageForVendorId(0x8086), driverPageForVendorId(0x1002));
}

TEST(LinkTables, Matching)
{
    const ReviewLink* nv = reviewLinksForVendor(1);
    const ReviewLink* amd = reviewLinksForVendor(2);
    // "8800 GT" is a substring of "8800 GTS 512" too, so its links come between
    // those of "8800 GTS" and "8800"
    EXPECT_EQ(matchedKeys(nv, "GeForce 8800 GTS 512"),
              (std::vector<std::string>{"8800 GTS 512", "8800 GTS", "8800 GT", "8800"}));
    EXPECT_EQ(matchedKeys(nv, "NVIDIA GeForce GTX 580"), (std::vector<std::string>{"GTX 580"}));
    EXPECT_EQ(matchedKeys(amd, "ATI Radeon HD 4870 X2"), (std::vector<std::string>{"4870 X2", "4870"}));
    EXPECT_TRUE(matchedKeys(nv, "geforce gtx 580").empty());  // case-sensitive
    EXPECT_TRUE(matchedKeys(nv, "").empty());
    EXPECT_TRUE(matchedKeys(nv, nullptr).empty());
    // the "other" table always applies, and its title
    const ReviewLink* other = reviewLinksForVendor(4);
    EXPECT_EQ(countMatchingReviewLinks(other, "Intel(R) HD Graphics"), 1);
    EXPECT_EQ(countMatchingReviewLinks(other, ""), 1);
    EXPECT_EQ(matchingReviewLink(other, "x", 0), &other[0]);
    EXPECT_EQ(matchingReviewLink(other, "x", 1), nullptr);
    EXPECT_STREQ(reviewTitleForVendor(4), "Graphics cards news and reviews:");
    EXPECT_STREQ(reviewTitleForVendor(1), "NVIDIA graphics cards news and reviews:");
    EXPECT_STREQ(reviewTitleForVendor(2), "AMD/ATI graphics cards news and reviews:");
    EXPECT_STREQ(reviewTitleForVendor(3), "S3 Graphics video cards news and reviews:");
    // the n-th matching row is the row the combo's n-th item shows
    const int n = countMatchingReviewLinks(nv, "GeForce 8800 GTS 512");
    ASSERT_GT(n, 3);
    int seen = 0;
    for (int i = 0; nv[i].matchKey; ++i) {
        if (std::strstr("GeForce 8800 GTS 512", nv[i].matchKey)) {
            EXPECT_EQ(matchingReviewLink(nv, "GeForce 8800 GTS 512", seen++), &nv[i]);
        }
    }
    EXPECT_EQ(seen, n);
    EXPECT_EQ(matchingReviewLink(nv, "GeForce 8800 GTS 512", n), nullptr);
    EXPECT_EQ(matchingReviewLink(nv, "GeForce 8800 GTS 512", -1), nullptr);
}

// ---- Tools page

TEST(ToolsPage, Summary)
{
    FakeFacade engine;
    PageFill fill;
    fillToolsSummary(engine, &fill);
    EXPECT_EQ(text(fill, IDC_TOOLS_CPU), engine.cpu);
    EXPECT_EQ(text(fill, IDC_TOOLS_OS), engine.os);
    EXPECT_EQ(text(fill, IDC_TOOLS_MEMORY), "6144 MB");
    EXPECT_EQ(text(fill, IDC_TOOLS_DISPLAY_MODE), "1920x1080 @ 60Hz - 32bpp");
    EXPECT_EQ(text(fill, IDC_TOOLS_NAME), "Anonymous");
    EXPECT_EQ(text(fill, IDC_TOOLS_REVIEWS_LABEL), "NVIDIA graphics cards news and reviews:");
    EXPECT_STREQ(reviewMatchingText(engine, "GeForce GTX 480"), "GeForce GTX 480");
    EXPECT_STREQ(reviewMatchingText(engine, ""), "GeForce GTX 480/PCI/SSE2");
    EXPECT_STREQ(reviewMatchingText(engine, nullptr), "GeForce GTX 480/PCI/SSE2");
}

TEST(ToolsPage, Active3dApps)
{
    FakeFacade engine;
    char out[kActive3dAppsTextSize];
    formatActive3dApps(engine, out, sizeof out);
    EXPECT_STREQ(out, "No 3D application detected.\n\r\n\rReal time monitoring available in Orvane!");
    engine.apps = {{3412, "quarvel.exe"}, {5120, "fur_bench.exe"}};
    formatActive3dApps(engine, out, sizeof out);
    EXPECT_STREQ(out,
                 "Current active 3D applications:\n\r-quarvel.exe (PID: 3412)\n\r-fur_bench.exe (PID: 5120)"
                 "\n\r\n\rReal time monitoring available in Orvane!");
    // an item longer than 255 characters is cut to 255
    engine.apps = {{7, std::string(400, 'a')}};
    formatActive3dApps(engine, out, sizeof out);
    const std::string heading = "Current active 3D applications:";
    const std::string closing = "\n\r\n\rReal time monitoring available in Orvane!";
    EXPECT_EQ(std::strlen(out), heading.size() + 255 + closing.size());
}

TEST(ToolsPage, Active3dAppsCutAfterTheLastWholeItem)
{
    FakeFacade engine;
    // 128 items of "\n\r-" + 40 letters + " (PID: 1000+i)" = 55 characters each: 7040 in all
    for (int i = 0; i < 128; ++i)
        engine.apps.push_back({1000 + i, std::string(40, static_cast<char>('a' + i % 26))});
    char out[kActive3dAppsTextSize];
    memset(out, 'Z', sizeof out);
    formatActive3dApps(engine, out, sizeof out);
    const std::string s = out;
    const std::string heading = "Current active 3D applications:";
    const std::string closing = "\n\r\n\rReal time monitoring available in Orvane!";
    EXPECT_LE(s.size(), 4095u);
    ASSERT_EQ(s.rfind(heading, 0), 0u);
    ASSERT_GE(s.size(), closing.size());
    EXPECT_EQ(s.substr(s.size() - closing.size()), closing);
    // every item in between is whole, in order, and the next one would not fit
    std::string body = s.substr(heading.size(), s.size() - heading.size() - closing.size());
    size_t pos = 0;
    int items = 0;
    while (pos < body.size()) {
        char expected[128];
        snprintf(expected, sizeof expected, "\n\r-%s (PID: %d)", engine.apps[items].second.c_str(),
                 engine.apps[items].first);
        ASSERT_EQ(body.compare(pos, std::strlen(expected), expected), 0) << "item " << items;
        pos += std::strlen(expected);
        ++items;
    }
    EXPECT_EQ(items, (4095 - static_cast<int>(heading.size() + closing.size())) / 55);
    EXPECT_GT(s.size() + 55, 4095u);
}

// ---- About page

TEST(AboutPage, TextAndAddresses)
{
    char out[512];
    formatAboutText(out, sizeof out);
    const std::string s = out;
    EXPECT_EQ(s.rfind("Quarvel v1.11.1\n\r\n\rDev Team:\n\r- Programmer: ", 0), 0u) << s;
    EXPECT_NE(s.find("\n\r- Logo Design: "), std::string::npos);
    EXPECT_NE(s.find("\n\r\n\rContact: "), std::string::npos);
    const std::string last = "\n\r\n\rQuarvel uses Pelicor Engine for graphics hardware analysis.";
    EXPECT_EQ(s.substr(s.size() - last.size()), last);
    for (int id : {IDC_ABOUTPAGE_HOME_BUTTON, IDC_ABOUTPAGE_MAKER_BUTTON, IDC_ABOUTPAGE_ENGINE_BUTTON,
                   IDC_ABOUTPAGE_MONITOR_BUTTON, IDC_ABOUTPAGE_SPONSOR_BUTTON}) {
        const char* url = aboutButtonUrl(id);
        ASSERT_NE(url, nullptr) << id;
        EXPECT_EQ(std::string(url).rfind("http://www.halvern-works.example/", 0), 0u) << url;
    }
    EXPECT_EQ(aboutButtonUrl(IDC_ABOUTPAGE_UPDATES_BUTTON), nullptr);
}

// The full report's pass from a fake facade and fake inventories: every
// section's report lines and XML fragments against the documented texts,
// the machines that change them (NVIDIA with SLI, AMD with four
// performance levels, Intel, no primary adapter, Vista), the escaping of
// values and their numeric character references, and the XML that grows
// past the text report's limit. With QUARVEL_REPORT_XML_DIR set, every XML
// document the tests produce is written there as NAME.xml for the native
// parser of tests/scripts/test_report_xml.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeReportFacade.h"
#include "report/Report.h"
#include "report/ReportBuilder.h"
#include "report/ReportDocument.h"
#include "report/ReportSources.h"
#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"
#include "vulkan/VulkanInventory.h"

using namespace quarvel;
using quarvel_test::FakeReportFacade;

namespace {

using Lines = std::vector<std::string>;

// A name with every character XML reserves, in the first 128 characters.
const char* const kNastyName = "GeForce \"GTX\" 480 <SLI> & Co's";
const char* const kNastyNameEscaped = "GeForce &quot;GTX&quot; 480 &lt;SLI&gt; &amp; Co&apos;s";
// Non-Latin names in their code pages (the script checks them decoded).
const char* const kCyrillic1251 =
    "\xC2\xE8\xE4\xE5\xEE\xEA\xE0\xF0\xF2\xE0 \"\xD0\xE0\xE4\xF3\xE3\xE0\" & <\xCA\xEE>";
const char* const kJapanese932 = "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N\x83X \x83{\x81[\x83h";
const char* const kWestern1252 = "\xC4rger \x80 \x91Treiber\x92";

Lines splitReport(const std::string& text)
{
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines from heading up to the next heading ("====" line), exclusive.
Lines section(const Lines& lines, const std::string& heading)
{
    Lines out;
    bool in = false;
    for (const std::string& l : lines) {
        if (l == heading) {
            in = true;
        } else if (in && l.compare(0, 4, "====") == 0) {
            break;
        }
        if (in)
            out.push_back(l);
    }
    return out;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The exported file of a document, when the script asked for the files.
void saveXml(const char* name, const ReportDocument& doc)
{
    const char* dir = getenv("QUARVEL_REPORT_XML_DIR");
    if (!dir || !*dir)
        return;
    std::string path = std::string(dir) + "\\" + name + ".xml";
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_TRUE(writeXmlDocument(file, doc.xmlText()));
    fclose(file);
}

void systemFacts(FakeReportFacade& f)
{
    f.cpuName = "Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz";
    f.cpuCoreCount = 4;
    f.cpuFamily = 6;
    f.cpuModel = 26;
    f.cpuStepping = 5;
    f.physicalMemoryKB = 6289000;                 // 6141 MB
    f.physicalMemoryBytes = 6442450944ULL + 4096;  // 6144 MB
    f.osDescription = "Windows 7 Ultimate 64-bit (6.1, Build 7600)";
    f.directXVersion = "DirectX 11.0";
}

void openGlFacts(FakeReportFacade& f)
{
    f.glVendor = "NVIDIA Corporation";
    f.glRenderer = "GeForce GTX 480/PCI/SSE2";
    f.glVersionString = "4.1.0";
    f.glslVersionString = "4.10 NVIDIA via Cg compiler";
    f.maxTextureUnits = 4;
    f.maxVertexTextureImageUnits = 32;
    f.maxTextureImageUnits = 31;
    f.maxGeometryTextureImageUnits = 30;
    f.maxTextureSize = 16384;
    f.maxAnisotropy = 16.0f;
    f.maxPointSize = 63.375f;
    f.maxLights = 8;
    f.maxViewportSize = 8192;
    f.maxVertexUniformComponents = 4096;
    f.maxFragmentUniformComponents = 2048;
    f.maxGeometryUniformComponents = 2047;
    f.maxVaryingFloats = 60;
    f.maxVertexBindableUniforms = 12;
    f.maxFragmentBindableUniforms = 13;
    f.maxGeometryBindableUniforms = 14;
    f.capabilities = {20, 11, 21, 22};  // FBO, S3TC, rectangle, float; no PBO, no 3Dc
    f.maxDrawBuffers = 8;
    f.msaaModes = {2, 4, 8};
    f.extensions = {"GL_ARB_multitexture", "GL_NV_gpu_program4", "WGL_EXT_swap_control"};
    f.glExtensionCount = 2;
    f.wglExtensionCount = 1;
}

FakeReportFacade nvidiaSli()
{
    FakeReportFacade f;
    systemFacts(f);
    openGlFacts(f);
    f.primaryAdapterFound = true;
    f.vendorKind = 1;
    f.physicalGpuCount = 2;
    f.logicalGpuCount = 1;
    f.displayDeviceString = "NVIDIA GeForce GTX 480";
    f.dbRendererName = "GeForce GTX 480";
    f.deviceDescription = "NVIDIA GeForce GTX 480 (Microsoft Corporation - WDDM v1.1)";
    f.adapterString = "GeForce GTX 480";
    f.vendorId = 0x10DE;
    f.deviceId = 0x06C0;
    f.subDeviceId = 0x075F;
    f.subVendorId = 0x10DE;
    f.driverDescription = "8.17.12.6099 (ForceWare 260.99)";
    f.driverBranch = "r260_99-3";
    f.primaryGpuCodename = "GF100";
    f.shaderCoreCount = 480;
    f.nvSmCount = 15;
    f.nvTpcCount = 0;  // not shown
    f.tdpWatts = 250;
    f.videoMemorySizeMB = 1536;
    f.nvMemoryType = 8;
    f.nvLevels = {{405000, 324000, 810000}, {700999, 1848000, 0}};
    f.biosVersion = "70.00.1a.00.02";
    f.displayWidth = 1920;
    f.displayHeight = 1200;
    f.displayRefreshHz = 60;
    f.displayBitsPerPixel = 32;
    f.cplCoreTemperature = 52;
    f.cplDisplayAdapter = "GeForce GTX 480";
    f.cplDisplayBoard = "GeForce";
    f.cplDisplayDriver = "";  // left out
    f.cplBusMode = "PCI Express";
    f.cplBusTransferRate = 16;
    f.cplVideoMemoryMB = 1536;
    f.cplGpuCount = 2;
    f.cplSliGpuCount = 2;
    f.cplSliMode = "AFR";
    f.threadControl = ThreadControlRead::Read;
    f.threadControlValue = 1;
    return f;
}

FakeReportFacade amdFourLevels()
{
    FakeReportFacade f;
    systemFacts(f);
    openGlFacts(f);
    f.glVendor = "ATI Technologies Inc.";
    f.glRenderer = "ATI Radeon HD 5800 Series";
    f.primaryAdapterFound = true;
    f.vendorKind = 2;
    f.physicalGpuCount = 2;
    f.adlAdapterCount = 2;
    f.displayDeviceString = "ATI Radeon HD 5870";
    f.dbRendererName = "Radeon HD 5870";
    f.deviceDescription = "ATI Radeon HD 5800 Series";
    f.adapterString = "ATI Radeon HD 5800 Series";
    f.vendorId = 0x1002;
    f.deviceId = 0x6898;
    f.subDeviceId = 0x0B00;
    f.subVendorId = 0x1002;
    f.adlLevelsReadable = true;
    f.adlLevels = {{15700, 30000}, {40000, 90000}, {85000, 120000}, {90000, 125000}};
    f.driverDescription = "8.782.0.0";
    f.catalystVersion = "10.10";
    f.catalystReleaseVersion = nullptr;  // left out
    f.primaryGpuCodename = "Cypress";
    f.shaderCoreCount = 1600;
    f.nvSmCount = 99;  // an NVIDIA getter: never shown for AMD
    f.amdSimdCount = 20;
    f.tdpWatts = 188;
    f.videoMemorySizeMB = 1024;
    f.nvMemoryType = 0;
    f.biosVersion = "";
    f.displayWidth = 1680;
    f.displayHeight = 1050;
    f.displayRefreshHz = 59;
    f.displayBitsPerPixel = 32;
    f.cplCoreTemperature = 60;  // NVIDIA only: not shown
    f.threadControl = ThreadControlRead::Read;
    return f;
}

FakeReportFacade intel()
{
    FakeReportFacade f;
    systemFacts(f);
    openGlFacts(f);
    f.glVendor = "Intel";
    f.glRenderer = "Intel(R) HD Graphics";
    f.glVersionString = "";
    f.glslVersionString = "";
    f.primaryAdapterFound = true;
    f.vendorKind = 4;
    f.physicalGpuCount = 0;
    f.displayDeviceString = "";
    f.dbRendererName = "HD Graphics";
    f.vendorId = 0x8086;
    f.deviceId = 0x0046;
    f.biosVersion = "";
    f.nvMemoryType = 5;
    f.nvLevels = {{1, 2, 3}};  // NVIDIA only
    f.cplCoreTemperature = 50;
    return f;
}

ReportCudaDevice cudaDevice(const char* name)
{
    ReportCudaDevice d;
    d.name = name;
    d.totalMemBytes = 1610285056u;  // 1535 MB
    d.maxThreadsPerBlock = 1024;
    d.maxThreadsDim[0] = 1024;
    d.maxThreadsDim[1] = 1023;
    d.maxThreadsDim[2] = 64;
    d.maxGridSize[0] = 65535;
    d.maxGridSize[1] = 65534;
    d.maxGridSize[2] = 1;
    d.totalConstantMemory = 65536;
    d.regsPerBlock = 32768;
    d.clockRateKHz = 1401000;
    d.textureAlign = 512;
    d.computeMajor = 2;
    d.computeMinor = 0;
    d.warpSize = 32;
    d.multiProcessorCount = 15;
    return d;
}

ReportClDevice nvClDevice()
{
    ReportClDevice d;
    d.name = "GeForce GTX 480";
    d.vendor = "NVIDIA Corporation";
    d.driverVersion = "260.99";
    d.profile = "FULL_PROFILE";
    d.version = "OpenCL 1.0 CUDA";
    d.type = 4;
    d.vendorId = 0x10DE;
    d.maxComputeUnits = 15;
    d.maxClockMHz = 1401;
    d.nvComputeCapabilityMajor = 2;
    d.nvComputeCapabilityMinor = 0;
    d.nvRegistersPerBlock = 32768;
    d.nvWarpSize = 32;
    d.nvGpuOverlap = 1;
    d.nvKernelExecTimeout = 1;
    d.nvIntegratedMemory = 0;
    d.addressBits = 32;
    d.maxMemAllocSize = 402571264ULL;  // 393136 KB
    d.globalMemSize = 1610285056ULL;   // 1535 MB
    d.maxParameterSize = 4352;
    d.globalMemCachelineSize = 128;
    d.globalMemCacheSize = 245760;  // 240 KB
    d.errorCorrectionSupport = false;
    d.localMemTypeText = "Local (scratchpad)";
    d.localMemSize = 49152;
    d.maxConstantBufferSize = 65536;
    d.maxWorkItemDimensions = 3;
    d.maxWorkItemSizes[0] = 1024;
    d.maxWorkItemSizes[1] = 1024;
    d.maxWorkItemSizes[2] = 64;
    d.maxWorkGroupSize = 1024;
    d.nativeKernelSupported = 0;
    d.imageSupport = true;
    d.maxReadImageArgs = 128;
    d.maxWriteImageArgs = 8;
    d.image2dMaxWidth = 4096;
    d.image2dMaxHeight = 32768;
    d.image3dMaxWidth = 2048;
    d.image3dMaxHeight = 2047;
    d.image3dMaxDepth = 2046;
    d.maxSamplers = 16;
    d.preferredVectorWidthChar = 1;
    d.preferredVectorWidthShort = 2;
    d.preferredVectorWidthInt = 3;
    d.preferredVectorWidthLong = 4;
    d.preferredVectorWidthFloat = 5;
    d.preferredVectorWidthDouble = 6;
    d.extensions = {"cl_khr_byte_addressable_store", "cl_nv_device_attribute_query"};
    return d;
}

ReportInputs nvidiaInputs()
{
    ReportInputs in;
    in.cpuSpeedMHz = 2674;
    in.physxVersion = 80716;
    in.cudaDevices = {cudaDevice("GeForce GTX 480"), cudaDevice(kNastyName)};
    ReportClPlatform nv;
    nv.name = "NVIDIA CUDA";
    nv.version = "OpenCL 1.0 CUDA 3.2.1";
    nv.profile = "FULL_PROFILE";
    nv.vendor = "NVIDIA Corporation";
    nv.devices = {nvClDevice()};
    ReportClPlatform cpu;
    cpu.name = "Portable <CL> & \"friends\"";
    cpu.version = "OpenCL 1.2 pocl";
    cpu.profile = "FULL_PROFILE";
    cpu.vendor = "The pocl project";
    ReportClDevice c = nvClDevice();
    c.name = "pthread-Intel(R) Core(TM) i7 CPU";
    c.type = 2 | 1;
    c.nativeKernelSupported = 1;
    c.errorCorrectionSupport = true;
    c.extensions = {"cl_khr_fp64", "cl_khr_icd"};  // no CL_NV lines
    ReportClDevice none = c;
    none.name = "no extensions";
    none.type = 8;
    none.extensions.clear();
    cpu.devices = {c, none};
    in.clPlatforms = {nv, cpu};
    in.driverLinksSet = true;
    in.driverLinks = {{"", "http://www.nvidia.com/Download/index.aspx?lang=en-us"},
                      {"", "http://www.example.org/drivers?a=1&b=2"}};
    in.reviewLinksSet = true;
    in.reviewLinks = {{"GTX 580", "http://www.example.org/gtx580"},
                      {"GTX 480", "http://www.example.org/gtx480-1"},
                      {"GTX 480", "http://www.example.org/gtx480-2?x=<1>"},
                      {"GTX 470", "http://www.example.org/gtx470"}};
    return in;
}

ReportDocument build(FakeReportFacade& f, const ReportInputs& in)
{
    ReportDocument doc;
    buildReportDocument(f, in, doc);
    return doc;
}

// ------------------------------------------------------------ escaping

TEST(XmlEncoder, EscapesTheFiveReservedCharacters)
{
    const XmlEncoder latin(1252);
    EXPECT_EQ(latin.escape(kNastyName), kNastyNameEscaped);
    EXPECT_EQ(latin.escape("a&amp;b"), "a&amp;amp;b");
    EXPECT_EQ(latin.escape(""), "");
    EXPECT_EQ(latin.escape(nullptr), "");
}

TEST(XmlEncoder, WritesCharactersOutsideIso88591AsNumericReferences)
{
    struct Case {
        unsigned codePage;
        const char* text;
        const char* expected;
    } cases[] = {
        // Cyrillic: U+0412 U+0438 ...; the quotes and brackets as entities.
        {1251, kCyrillic1251,
         "&#1042;&#1080;&#1076;&#1077;&#1086;&#1082;&#1072;&#1088;&#1090;&#1072; &quot;&#1056;&#1072;&#1076;"
         "&#1091;&#1075;&#1072;&quot; &amp; &lt;&#1050;&#1086;&gt;"},
        // Katakana (U+30B0 ...), the long vowel mark U+30FC.
        {932, kJapanese932, "&#12464;&#12521;&#12501;&#12451;&#12483;&#12463;&#12473; &#12508;&#12540;&#12489;"},
        // Western: A umlaut is ISO-8859-1 (byte 0xC4 stays); the euro sign
        // and the curly quotes are not.
        {1252, kWestern1252, "\xC4rger &#8364; &#8216;Treiber&#8217;"},
        // Tab, CR, LF survive as references; other control characters
        // cannot be held by XML 1.0.
        {1252, "a\tb\r\nc\x01" "d", "a&#9;b&#13;&#10;c?d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEncoder(c.codePage).escape(c.text), c.expected) << "code page " << c.codePage;
}

TEST(XmlEncoder, CharactersBeyondTheBasicPlaneBecomeOneReference)
{
    // U+1D11E (musical G clef) in UTF-8.
    EXPECT_EQ(XmlEncoder(CP_UTF8).escape("\xF0\x9D\x84\x9E!"), "&#119070;!");
}

// ------------------------------------------------------------ sections

TEST(FullReport, HeaderAndSystemSection)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "===================================================");
    EXPECT_EQ(lines[1], "Quarvel v1.11.1");
    EXPECT_NE(lines[2].find("www.halvern-works.example"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "===================================================");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    const Lines expected = {
        "===================================[ System / CPU ]",
        "- CPU Name: Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz",
        "- CPU Core Speed: 2674 MHz",
        "- CPU Num Cores: 4",
        "- Family: 6 - Model: 26 - Stepping: 5",
        "- Physical Memory Size: 6141 MB",
        "- Operating System: Windows 7 Ultimate 64-bit (6.1, Build 7600)",
        "- DirectX Version: DirectX 11.0",
        "- PhysX Version: 80716",
        "",
        "",
    };
    EXPECT_EQ(section(lines, expected[0]), expected);
    const std::string system =
        "\n\n\t<system>\n\t\t<cpu \n\t\t\tname=\"Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz\"\n\t\t\tcore_speed_mhz=\"2674\""
        "\n\t\t\tnum_cores=\"4\"\n\t\t\tfamily=\"6\"\n\t\t\tmodel=\"26\"\n\t\t\tstepping=\"5\"\n\t\t/>\n\t\t<memory "
        "\n\t\t\tmegabytes_physical_amount=\"6144\"\n\t\t/>\n\t\t<operating_system "
        "\n\t\t\tdescription=\"Windows 7 Ultimate 64-bit (6.1, Build 7600)\"\n\t\t\tdirectx_version=\"DirectX 11.0\""
        "\n\t\t\tphysx_version=\"80716\"\n\t\t/>\n\t</system>";
    EXPECT_EQ(doc.xmlText().compare(0, system.size(), system), 0) << doc.xmlText().substr(0, system.size());
    saveXml("nvidia-sli", doc);
}

TEST(FullReport, PhysxWithoutDrivers)
{
    FakeReportFacade f = nvidiaSli();
    ReportInputs in = nvidiaInputs();
    in.physxVersion = 0;
    const ReportDocument doc = build(f, in);
    EXPECT_EQ(count(doc.reportText(), "\r\n- PhysX Version: drivers not installed\r\n"), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\tphysx_version=\"0\""), 1);
}

TEST(FullReport, NvidiaAdapterWithSli)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines expected = {
        "===================================[ Graphics Adapter / GPU ]",
        "- SLI: enabled",
        "- GPUs: 2",
        "- Logical GPUs: 1",
        "- OpenGL Renderer: GeForce GTX 480/PCI/SSE2",
        "- Drivers Renderer: NVIDIA GeForce GTX 480",
        "- DB Renderer: GeForce GTX 480",
        "- Device Description: NVIDIA GeForce GTX 480 (Microsoft Corporation - WDDM v1.1)",
        "- Adapter String: GeForce GTX 480",
        "- Vendor: NVIDIA Corporation",
        "- Vendor ID: 0x10DE",
        "- Device ID: 0x06C0",
        "- Sub device ID: 0x075F",
        "- Sub vendor ID: 0x10DE",
        "- Drivers Version: 8.17.12.6099 (ForceWare 260.99)",
        "- Driver branch: r260_99-3",
        "- GPU Codename: GF100",
        "- GPU Unified Shader Processors: 480",
        "- GPU Vertex Shader Processors: 0",
        "- GPU Pixel Shader Processors: 0",
        "- SM / SIMD: 15",
        "- TPD (Watts): 250",
        "- Video Memory Size: 1536 MB",
        "- Video Memory Type: GDDR5",
        "- Clocks level #0: Core: 405MHz - Memory: 324MHz - Shader: 810MHz",
        "- Clocks level #1: Core: 700MHz - Memory: 1848MHz - Shader: N/A",
        "- BIOS String: 70.00.1a.00.02",
        "- Current Display Mode: 1920x1200 @ 60 Hz - 32 bpp",
        "",
        "",
    };
    const Lines lines = splitReport(doc.reportText());
    EXPECT_EQ(section(lines, expected[0]), expected);
    const std::string renderer =
        "\n\t<graphics_controller>\n\t\t<renderer \n\t\t\tsli=\"ON\"\n\t\t\tgpus=\"2\"\n\t\t\tlogical_gpus=\"1\""
        "\n\t\t\tmodel_from_opengl=\"GeForce GTX 480/PCI/SSE2\"\n\t\t\tmodel_from_drivers=\"NVIDIA GeForce GTX 480\""
        "\n\t\t\tmodel_from_db=\"GeForce GTX 480\""
        "\n\t\t\tdevice_description=\"NVIDIA GeForce GTX 480 (Microsoft Corporation - WDDM v1.1)\""
        "\n\t\t\tadapter_string=\"GeForce GTX 480\"\n\t\t\tvendor=\"NVIDIA Corporation\"\n\t\t\tvendor_id=\"4318\""
        "\n\t\t\tdevice_id=\"1728\"\n\t\t\tsubdevice_id=\"1887\"\n\t\t\tsubvendor_id=\"4318\""
        "\n\t\t\tdrivers=\"8.17.12.6099 (ForceWare 260.99)\"\n\t\t\tdriver_branch=\"r260_99-3\""
        "\n\t\t\tgpu_codename=\"GF100\"\n\t\t\tgpu_unified_sp=\"480\"\n\t\t\tgpu_vertex_sp=\"0\"\n\t\t\tgpu_pixel_sp=\"0\""
        "\n\t\t\tsimd=\"15\"\n\t\t\ttdp=\"250\"\n\t\t\tvideo_memory_size_megabytes=\"1536\"\n\t\t\tvideo_memory_type=\"GDDR5\""
        "\n\t\t\tclock_gpu_level0=\"405MHz\"\n\t\t\tclock_memory_level0=\"324MHz\"\n\t\t\tclock_shader_level0=\"810MHz\""
        "\n\t\t\tclock_gpu_level1=\"700MHz\"\n\t\t\tclock_memory_level1=\"1848MHz\"\n\t\t\tclock_shader_level1=\"N/A\""
        "\n\t\t\tbios_string=\"70.00.1a.00.02\"\n\t\t\tcur_display_mode=\"1920x1200 @ 60 Hz - 32 bpp\"\n\t\t/>";
    EXPECT_EQ(count(doc.xmlText(), renderer), 1) << doc.xmlText();
    EXPECT_EQ(f.foreignIndexCalls, 0);
}

TEST(FullReport, SliDisabledWhenEveryGpuIsALogicalOne)
{
    FakeReportFacade f = nvidiaSli();
    f.logicalGpuCount = 2;
    const ReportDocument doc = build(f, nvidiaInputs());
    EXPECT_EQ(count(doc.reportText(), "\r\n- SLI: disabled\r\n"), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\tsli=\"OFF\""), 1);
}

TEST(FullReport, AmdAdapterWithFourPerformanceLevels)
{
    FakeReportFacade f = amdFourLevels();
    const ReportDocument doc = build(f, ReportInputs());
    const Lines expected = {
        "===================================[ Graphics Adapter / GPU ]",
        "- CrossFire: enabled",
        "- GPUs: 2",
        "- Physical adapters: 2",
        "- OpenGL Renderer: ATI Radeon HD 5800 Series",
        "- Drivers Renderer: ATI Radeon HD 5870",
        "- DB Renderer: Radeon HD 5870",
        "- Device Description: ATI Radeon HD 5800 Series",
        "- Adapter String: ATI Radeon HD 5800 Series",
        "- Vendor: ATI Technologies Inc.",
        "- Vendor ID: 0x1002",
        "- Device ID: 0x6898",
        "- Sub device ID: 0x0B00",
        "- Sub vendor ID: 0x1002",
        "- Perf Level 0 - GPU: 157 MHz",
        "- Perf Level 0 - Memory: 300 MHz",
        "- Perf Level 1 - GPU: 400 MHz",
        "- Perf Level 1 - Memory: 900 MHz",
        "- Perf Level 2 - GPU: 850 MHz",
        "- Perf Level 2 - Memory: 1200 MHz",
        "- Perf Level 3 - GPU: 900 MHz",
        "- Perf Level 3 - Memory: 1250 MHz",
        "- Drivers Version: 8.782.0.0",
        "- ATI Catalyst Version String: 10.10",
        "- GPU Codename: Cypress",
        "- GPU Unified Shader Processors: 1600",
        "- GPU Vertex Shader Processors: 0",
        "- GPU Pixel Shader Processors: 0",
        "- SM / SIMD: 20",
        "- TPD (Watts): 188",
        "- Video Memory Size: 1024 MB",
        "- Video Memory Type: unknown",
        "- Clocks: Level 0 - GPU: 157MHz - Memory: 300MHz",
        "- Clocks: Level 1 - GPU: 400MHz - Memory: 900MHz",
        "- Clocks: Level 2 - GPU: 850MHz - Memory: 1200MHz",
        "- BIOS String: ***N.A.***",
        "- Current Display Mode: 1680x1050 @ 59 Hz - 32 bpp",
        "",
        "",
    };
    const Lines lines = splitReport(doc.reportText());
    EXPECT_EQ(section(lines, expected[0]), expected);
    const std::string& x = doc.xmlText();
    EXPECT_EQ(count(x, "\n\t\t\tcrossfire=\"ON\"\n\t\t\tgpus=\"2\"\n\t\t\tphysical_adapters=\"2\""), 1);
    EXPECT_EQ(count(x, "\n\t\t\tati_catalyst_string=\"10.10\""), 1);
    EXPECT_EQ(count(x, "ati_catalyst_release_string"), 0);
    EXPECT_EQ(count(x, "\n\t\t\tclock_gpu_level0=\"157\"\n\t\t\tclock_memory_level0=\"300\""
                       "\n\t\t\tclock_gpu_level1=\"400\"\n\t\t\tclock_memory_level1=\"900\""
                       "\n\t\t\tclock_gpu_level2=\"850\"\n\t\t\tclock_memory_level2=\"1200\"\n\t\t\tbios_string"),
              1);
    EXPECT_EQ(count(x, "level3"), 0);
    EXPECT_EQ(count(x, "\n\t\t\tbios_string=\"***N.A.***\""), 1);
    EXPECT_EQ(count(x, "\n\t\t\tsimd=\"20\""), 1);
    EXPECT_EQ(count(x, "driver_branch"), 0);
    // The Misc. section on AMD: its heading only, no NVIDIA items.
    EXPECT_EQ(section(lines, "===================================[ Misc. ]"),
              Lines{"===================================[ Misc. ]"});
    EXPECT_EQ(count(x, "OGL_ThreadControl"), 0);
    EXPECT_EQ(count(x, "NVIDIA_CPL"), 0);
    EXPECT_EQ(f.foreignIndexCalls, 0);
    saveXml("amd-four-levels", doc);
}

TEST(FullReport, AmdSingleGpuAndUnreadableLevels)
{
    FakeReportFacade f = amdFourLevels();
    f.physicalGpuCount = 1;
    f.adlLevelsReadable = false;
    f.catalystReleaseVersion = "10.10a";
    const ReportDocument doc = build(f, ReportInputs());
    EXPECT_EQ(count(doc.reportText(), "- CrossFire: disabled\r\n"), 1);
    EXPECT_EQ(count(doc.reportText(), "Perf Level"), 0);
    EXPECT_EQ(count(doc.reportText(), "- Clocks:"), 0);
    EXPECT_EQ(count(doc.reportText(), "\r\n- ATI Catalyst Release Version String: 10.10a\r\n"), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\tcrossfire=\"OFF\""), 1);
}

TEST(FullReport, IntelAdapterHasNoVendorRows)
{
    FakeReportFacade f = intel();
    const ReportDocument doc = build(f, ReportInputs());
    const Lines lines = splitReport(doc.reportText());
    const Lines adapter = section(lines, "===================================[ Graphics Adapter / GPU ]");
    const Lines expected = {
        "===================================[ Graphics Adapter / GPU ]",
        "- OpenGL Renderer: Intel(R) HD Graphics",
        "- Drivers Renderer: ",
        "- DB Renderer: HD Graphics",
        "- Device Description: ",
        "- Adapter String: ",
        "- Vendor: Intel",
        "- Vendor ID: 0x8086",
        "- Device ID: 0x0046",
        "- Sub device ID: 0x0000",
        "- Sub vendor ID: 0x0000",
        "- Drivers Version: ",
        "- GPU Codename: ",
        "- GPU Unified Shader Processors: 0",
        "- GPU Vertex Shader Processors: 0",
        "- GPU Pixel Shader Processors: 0",
        "- Video Memory Size: 0 MB",
        "- Video Memory Type: GDDR3",
        "- BIOS String: ***N.A.***",
        "- Current Display Mode: 0x0 @ 0 Hz - 0 bpp",
        "",
        "",
    };
    EXPECT_EQ(adapter, expected);
    // An empty version string and an empty GLSL version.
    const Lines gl = section(lines, "===================================[ OpenGL GPU Capabilities ]");
    ASSERT_GT(gl.size(), 3u);
    EXPECT_EQ(gl[1], "- OpenGL Version: ***N.A.*** - The graphics driver has returned a malformed string version!");
    EXPECT_EQ(gl[2], "- GLSL (OpenGL Shading Language) Version: Not Supported");
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\topengl_version=\"1.1\"\n\t\t\tglsl_version=\"Not Supported\""), 1);
    EXPECT_EQ(section(lines, "===================================[ Misc. ]"),
              Lines{"===================================[ Misc. ]"});
    saveXml("intel", doc);
}

TEST(FullReport, ModernTableFactsFollowTheClassicRows)
{
    // an RX 7900 XTX: the figures of the modern table (the literals)
    FakeReportFacade f = amdFourLevels();
    f.dbRendererName = "AMD Radeon RX 7900 XTX";
    f.primaryGpuCodename = "Navi 31";
    f.shaderCoreCount = 6144;
    f.tdpWatts = 355;
    f.dbArchitecture = "RDNA 3";
    f.dbLaunchYear = 2022;
    f.dbMemoryType = "GDDR6";
    f.dbMemoryBusWidth = 384;
    f.dbTextureUnits = 384;
    f.dbRopCount = 192;
    const ReportDocument doc = build(f, ReportInputs());
    const Lines adapter = section(splitReport(doc.reportText()), "===================================[ Graphics Adapter / GPU ]");
    const Lines tail(adapter.end() - 8, adapter.end());
    const Lines expected = {
        "- Current Display Mode: 1680x1050 @ 59 Hz - 32 bpp",
        "- GPU Architecture: RDNA 3",
        "- GPU Launch Year: 2022",
        "- GPU Texture Units: 384",
        "- GPU ROPs: 192",
        "- Video Memory Bus Width: 384-bit",
        "",
        "",
    };
    EXPECT_EQ(tail, expected);
    // the library names no memory type (code 0): the database's
    EXPECT_EQ(count(doc.reportText(), "\r\n- Video Memory Type: GDDR6\r\n"), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\tvideo_memory_type=\"GDDR6\""), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\tcur_display_mode=\"1680x1050 @ 59 Hz - 32 bpp\"\n\t\t\tgpu_architecture=\"RDNA 3\""
                                   "\n\t\t\tgpu_launch_year=\"2022\"\n\t\t\tgpu_texture_units=\"384\"\n\t\t\tgpu_rops=\"192\""
                                   "\n\t\t\tvideo_memory_bus_width=\"384\"\n\t\t/>"),
              1);
    // a memory type the NVIDIA library names stands
    f.nvMemoryType = 8;
    EXPECT_EQ(count(build(f, ReportInputs()).reportText(), "\r\n- Video Memory Type: GDDR5\r\n"), 1);
    // without the database's facts nothing new appears
    FakeReportFacade classic = amdFourLevels();
    const std::string text = build(classic, ReportInputs()).reportText();
    for (const char* row : {"- GPU Architecture", "- GPU Launch Year", "- GPU Texture Units", "- GPU ROPs",
                            "- Video Memory Bus Width"})
        EXPECT_EQ(count(text, row), 0) << row;
}

TEST(ReportText, VideoMemoryTypeFromTheLibraryElseTheDatabase)
{
    struct Case {
        int nvType;
        const char* dbType;
        const char* text;
    };
    const Case cases[] = {
        {8, "GDDR6X", "GDDR5"}, {1, "", "SDRAM"}, {0, "GDDR6X", "GDDR6X"}, {9, "HBM2", "HBM2"},
        {0, "", "unknown"},     {0, nullptr, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(videoMemoryTypeText(c.nvType, c.dbType), c.text) << c.nvType;
}

TEST(FullReport, OpenGlSection)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines expected = {
        "===================================[ OpenGL GPU Capabilities ]",
        "- OpenGL Version: 4.1.0",
        "- GLSL (OpenGL Shading Language) Version: 4.10 NVIDIA via Cg compiler",
        "- ARB Texture Units: 4",
        "- Vertex Shader Texture Units: 32",
        "- Pixel Shader Texture Units: 31",
        "- Geometry Shader Texture Units: 30",
        "- Max Texture Size: 16384x16384",
        "- Max Anisotropic Filtering Value: X16.0",
        "- Max Point Sprite Size: 63.4",
        "- Max Dynamic Lights: 8",
        "- Max Viewport Size: 8192x8192",
        "- Max Vertex Uniform Components: 4096",
        "- Max Fragment Uniform Components: 2048",
        "- Max Geometry Uniform Components: 2047",
        "- Max Varying Float: 60",
        "- Max Vertex Bindable Uniforms: 12",
        "- Max Fragment Bindable Uniforms: 13",
        "- Max Geometry Bindable Uniforms: 14",
        "- Frame Buffer Objects (FBO) Support:[yes]",
        "- Multiple Render Targets / Max draw buffers: 8",
        "- Pixel Buffer Objects (PBO) Support:[no]",
        "- S3TC Texture Compression Support:[yes]",
        "- ATI 3Dc Texture Compression Support:[no]",
        "- Texture Rectangle Support:[yes]",
        "- Floating Point Textures Support:[yes]",
        "- MSAA: 2X",
        "- MSAA: 4X",
        "- MSAA: 8X",
        "- OpenGL Extensions: 3 extensions (GL=2 and WGL=1)",
        "    <li>GL_ARB_multitexture</li>",
        "    <li>GL_NV_gpu_program4</li>",
        "    <li>WGL_EXT_swap_control</li>",
        "",
        "",
    };
    const Lines lines = splitReport(doc.reportText());
    EXPECT_EQ(section(lines, expected[0]), expected);
    const std::string caps =
        "\n\t\t<opengl_caps \n\t\t\topengl_version=\"4.1.0\"\n\t\t\tglsl_version=\"4.10 NVIDIA via Cg compiler\""
        "\n\t\t\tarb_texture_units=\"4\"\n\t\t\tvertex_texture_units=\"32\"\n\t\t\tpixel_texture_units=\"31\""
        "\n\t\t\tgeometry_texture_units=\"30\"\n\t\t\tmax_texture_size=\"16384\"\n\t\t\tanisotropy=\"16\""
        "\n\t\t\tpoint_sprite_size=\"63\"\n\t\t\tnum_dynamic_lights=\"8\"\n\t\t\tmax_viewport_size=\"8192\""
        "\n\t\t\tmax_vertex_uniform_components=\"4096\"\n\t\t\tmax_fragment_uniform_components=\"2048\""
        "\n\t\t\tmax_geometry_uniform_components=\"2047\"\n\t\t\tmax_varying_float=\"60\""
        "\n\t\t\tmax_vertex_bindable_uniforms=\"12\"\n\t\t\tmax_fragment_bindable_uniforms=\"13\""
        "\n\t\t\tmax_geometry_bindable_uniforms=\"14\"\n\t\t\tfbo=\"yes\"\n\t\t\tmax_mrt_draw_buffers=\"8\""
        "\n\t\t\tpbo=\"no\"\n\t\t\ts3tc=\"yes\"\n\t\t\tati_3dc=\"no\"\n\t\t\ttexture_rectangle=\"yes\""
        "\n\t\t\tfloating_texture=\"yes\"\n\t\t/>\n\t\t<msaa samples=\"2\" />\n\t\t<msaa samples=\"4\" />"
        "\n\t\t<msaa samples=\"8\" />\n\t\t<opengl_extensions num_extensions=\"3\" num_gl_extensions=\"2\" "
        "num_wgl_extensions=\"1\" >\n\t\t\t<li>GL_ARB_multitexture</li>\n\t\t\t<li>GL_NV_gpu_program4</li>"
        "\n\t\t\t<li>WGL_EXT_swap_control</li>\n\t\t</opengl_extensions>";
    EXPECT_EQ(count(doc.xmlText(), caps), 1) << doc.xmlText();
}

TEST(FullReport, CudaSection)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    const Lines expected = {
        "===================================[ NVIDIA CUDA Capabilities ]",
        "- CUDA Device 0",
        "\t- Device name: GeForce GTX 480",
        "\t- Compute Capability: 2.0",
        "\t- Total Memory: 1535 MB",
        "\t- Shader Clock Rate: 1401 MHz",
        "\t- Multiprocessors: 15",
        "\t- Warp Size: 32",
        "\t- Max Threads Per Block: 1024",
        "\t- Threads Per Block: 1024 x 1023 x 64",
        "\t- Grid Size: 65535 x 65534 x 1",
        "\t- Registers Per Block: 32768",
        "\t- Texture Alignment: 512 byte",
        "\t- Total Constant Memory: 64 Kb",
        "- CUDA Device 1",
        std::string("\t- Device name: ") + kNastyName,
    };
    Lines cuda = section(lines, expected[0]);
    ASSERT_GE(cuda.size(), expected.size());
    cuda.resize(expected.size());
    EXPECT_EQ(cuda, expected);
    // The two lines before the heading are empty.
    const std::string& r = doc.reportText();
    EXPECT_EQ(count(r, "\r\n\r\n\r\n===================================[ NVIDIA CUDA Capabilities ]\r\n"), 1);
    const std::string device0 =
        "\n\t\t<nvidia_cuda>\n\t\t<cuda_device \n\t\t\tname=\"GeForce GTX 480\"\n\t\t\tcompute_capability=\"2.0\""
        "\n\t\t\ttotal_memory_mb=\"1535\"\n\t\t\tshader_clock_mhz=\"1401\"\n\t\t\tmultiprocessors=\"15\""
        "\n\t\t\twarp_size=\"32\"\n\t\t\tmax_threads_per_block=\"1024\"\n\t\t\tmax_threads_per_block_x=\"1024\""
        "\n\t\t\tmax_threads_per_block_y=\"1023\"\n\t\t\tmax_threads_per_block_z=\"64\"\n\t\t\tgrid_size_x=\"65535\""
        "\n\t\t\tgrid_size_y=\"65534\"\n\t\t\tgrid_size_z=\"1\"\n\t\t\tregisters_per_block=\"32768\""
        "\n\t\t\ttexture_alignment_bytes=\"512\"\n\t\t\ttotal_constant_memory_kb=\"64\"\n\t\t />";
    EXPECT_EQ(count(doc.xmlText(), device0), 1) << doc.xmlText();
    EXPECT_EQ(count(doc.xmlText(), std::string("\n\t\t\tname=\"") + kNastyNameEscaped + "\""), 1);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t />\n\t\t</nvidia_cuda>"), 1);
}

TEST(FullReport, OpenClSectionWithTwoPlatforms)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    const Lines nvDevice = {
        "",
        "\t- CL_DEVICE_NAME: GeForce GTX 480",
        "\t- CL_DEVICE_VENDOR: NVIDIA Corporation",
        "\t- CL_DRIVER_VERSION: 260.99",
        "\t- CL_DEVICE_PROFILE: FULL_PROFILE",
        "\t- CL_DEVICE_VERSION: OpenCL 1.0 CUDA",
        "\t- CL_DEVICE_TYPE: GPU",
        "\t- CL_DEVICE_VENDOR_ID: 0x10DE",
        "\t- CL_DEVICE_MAX_COMPUTE_UNITS: 15",
        "\t- CL_DEVICE_MAX_CLOCK_FREQUENCY: 1401MHz",
        "\t- CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR: 2",
        "\t- CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR: 0",
        "\t- CL_NV_DEVICE_REGISTERS_PER_BLOCK: 32768",
        "\t- CL_NV_DEVICE_WARP_SIZE: 32",
        "\t- CL_NV_DEVICE_GPU_OVERLAP: 1",
        "\t- CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT: 1",
        "\t- CL_NV_DEVICE_INTEGRATED_MEMORY: 0",
        "\t- CL_DEVICE_ADDRESS_BITS: 32",
        "\t- CL_DEVICE_MAX_MEM_ALLOC_SIZE: 393136KB",
        "\t- CL_DEVICE_GLOBAL_MEM_SIZE: 1535MB",
        "\t- CL_DEVICE_MAX_PARAMETER_SIZE: 4352",
        "\t- CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE: 128 Bytes",
        "\t- CL_DEVICE_GLOBAL_MEM_CACHE_SIZE: 240KB",
        "\t- CL_DEVICE_ERROR_CORRECTION_SUPPORT: NO",
        "\t- CL_DEVICE_LOCAL_MEM_TYPE: Local (scratchpad)",
        "\t- CL_DEVICE_LOCAL_MEM_SIZE: 48KB",
        "\t- CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE: 64KB",
        "\t- CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS: 3",
        "\t- CL_DEVICE_MAX_WORK_ITEM_SIZES: [1024 ; 1024 ; 64]",
        "\t- CL_DEVICE_MAX_WORK_GROUP_SIZE: 1024",
        "\t- CL_EXEC_NATIVE_KERNEL: NO",
        "\t- CL_DEVICE_IMAGE_SUPPORT: YES",
        "\t- CL_DEVICE_MAX_READ_IMAGE_ARGS: 128",
        "\t- CL_DEVICE_MAX_WRITE_IMAGE_ARGS: 8",
        "\t- CL_DEVICE_IMAGE2D_MAX_WIDTH: 4096",
        "\t- CL_DEVICE_IMAGE2D_MAX_HEIGHT: 32768",
        "\t- CL_DEVICE_IMAGE3D_MAX_WIDTH: 2048",
        "\t- CL_DEVICE_IMAGE3D_MAX_HEIGHT: 2047",
        "\t- CL_DEVICE_IMAGE3D_MAX_DEPTH: 2046",
        "\t- CL_DEVICE_MAX_SAMPLERS: 16",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR: 1",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT: 2",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT: 3",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG: 4",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT: 5",
        "\t- CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE: 6",
        "\t- CL_DEVICE_EXTENSIONS: 2",
        "\t- Extensions:",
        "\t\t- cl_khr_byte_addressable_store",
        "\t\t- cl_nv_device_attribute_query",
    };
    Lines expected = {
        "===================================[ OpenCL Capabilities ]",
        "- Num OpenCL platforms: 2",
        "- Name: NVIDIA CUDA",
        "- Version: OpenCL 1.0 CUDA 3.2.1",
        "- Profile: FULL_PROFILE",
        "- Vendor: NVIDIA Corporation",
        "- Num devices: 1",
    };
    expected.insert(expected.end(), nvDevice.begin(), nvDevice.end());
    const Lines second = {
        "- Name: Portable <CL> & \"friends\"",
        "- Version: OpenCL 1.2 pocl",
        "- Profile: FULL_PROFILE",
        "- Vendor: The pocl project",
        "- Num devices: 2",
        "",
        "\t- CL_DEVICE_NAME: pthread-Intel(R) Core(TM) i7 CPU",
    };
    expected.insert(expected.end(), second.begin(), second.end());
    Lines cl = section(lines, expected[0]);
    ASSERT_GE(cl.size(), expected.size());
    EXPECT_EQ(Lines(cl.begin(), cl.begin() + static_cast<long>(expected.size())), expected);
    const std::string r = doc.reportText();
    EXPECT_EQ(count(r, "\t- CL_DEVICE_TYPE: CPU / DEFAULT\r\n"), 1);
    EXPECT_EQ(count(r, "\t- CL_DEVICE_TYPE: ACCELERATOR\r\n"), 1);
    EXPECT_EQ(count(r, "CL_NV_DEVICE_WARP_SIZE"), 1);  // the NVIDIA device only
    EXPECT_EQ(count(r, "\t- CL_EXEC_NATIVE_KERNEL: YES\r\n"), 2);
    EXPECT_EQ(count(r, "\t- CL_DEVICE_ERROR_CORRECTION_SUPPORT: YES\r\n"), 2);
    EXPECT_EQ(count(r, "\t- Extensions:"), 2);  // not for the device without any
    const std::string& x = doc.xmlText();
    EXPECT_EQ(count(x, "\n\t\t<opencl num_platforms=\"2\">\n\t\t<platform \n\t\t\tname=\"NVIDIA CUDA\""
                       "\n\t\t\tversion=\"OpenCL 1.0 CUDA 3.2.1\"\n\t\t\tprofile=\"FULL_PROFILE\""
                       "\n\t\t\tvendor=\"NVIDIA Corporation\"\n\t\t\tdevices=\"1\"\n\t\t />\n\t\t\t<device "
                       "\n\t\t\t\tCL_DEVICE_NAME=\"GeForce GTX 480\""),
              1);
    // The second platform's devices are copies of the first one's but for
    // name, type, native kernels, error correction and extensions.
    const struct {
        const char* fragment;
        int times;
    } fragments[] = {
        {"\n\t\t\t\tCL_DEVICE_TYPE=\"GPU\"", 1},
        {"\n\t\t\t\tCL_DEVICE_VENDOR_ID=\"0x10DE\"", 3},
        {"\n\t\t\t\tCL_DEVICE_MAX_CLOCK_FREQUENCY_MHZ=\"1401\"", 3},
        {"\n\t\t\t\tCL_DEVICE_MAX_MEM_ALLOC_SIZE_KB=\"393136\"", 3},
        {"\n\t\t\t\tCL_DEVICE_GLOBAL_MEM_SIZE_MB=\"1535\"", 3},
        {"\n\t\t\t\tCL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE=\"128\"", 3},
        {"\n\t\t\t\tCL_DEVICE_GLOBAL_MEM_CACHE_SIZE=\"240\"", 3},
        {"\n\t\t\t\tCL_DEVICE_LOCAL_MEM_SIZE_KB=\"48\"", 3},
        {"\n\t\t\t\tCL_DEVICE_MAX_CONSTANT_BUFFER_SIZE_KB=\"64\"", 3},
        {"\n\t\t\t\tCL_DEVICE_MAX_WORK_ITEM_SIZES=\"[1024 ; 1024 ; 64]\"", 3},
        {"\n\t\t\t\tCL_EXEC_NATIVE_KERNEL=\"0\"", 1},
        {"\n\t\t\t\tCL_DEVICE_IMAGE_SUPPORT=\"YES\"", 3},
        {"\n\t\t\t\tCL_DEVICE_ERROR_CORRECTION_SUPPORT=\"NO\"", 1},
        {"\n\t\t\t\tCL_NV_DEVICE_REGISTERS_PER_BLOCK=\"32768\"", 1},
        {"\n\t\t\t\tCL_DEVICE_EXTENSIONS=\"2\"\n\t\t\t />\n\t\t\t\t<extensions>"
         "\n\t\t\t\t\t<li>\"cl_khr_byte_addressable_store\"</li>\n\t\t\t\t\t<li>\"cl_nv_device_attribute_query\"</li>"
         "\n\t\t\t\t</extensions>",
         1},
        {"\n\t\t\tname=\"Portable &lt;CL&gt; &amp; &quot;friends&quot;\"", 1},
        {"\n\t\t\t\tCL_DEVICE_TYPE=\"CPU / DEFAULT\"", 1},
        {"\n\t\t\t\tCL_DEVICE_TYPE=\"ACCELERATOR\"", 1},
        {"\n\t\t\t\tCL_EXEC_NATIVE_KERNEL=\"1\"", 2},
        {"\n\t\t\t\tCL_DEVICE_EXTENSIONS=\"0\"\n\t\t\t />\n\t\t</opencl>", 1},
    };
    for (const auto& e : fragments)
        EXPECT_EQ(count(x, e.fragment), e.times) << e.fragment;
}

TEST(FullReport, MiscSectionOnNvidia)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    EXPECT_EQ(section(lines, "===================================[ Misc. ]"),
              (Lines{"===================================[ Misc. ]", "- NVIDIA OGL_ThreadControl: Enabled", "", ""}));
    const Lines cpl = {
        "===================================[ NVIDIA Control Panel ]",
        "- NVIDIA CPL: Core Temperature: 52 degrees",
        "- NVIDIA CPL: Display Adapter: GeForce GTX 480",
        "- NVIDIA CPL: Display Board: [GeForce]",
        "- NVIDIA CPL: Bus Mode: PCI Express",
        "- NVIDIA CPL: Bus transfer rate: 16X",
        "- NVIDIA CPL: Video Memory Size: 1536 MBytes",
        "- NVIDIA CPL: Number of GPUs: 2",
        "- NVIDIA CPL: Number of SLI GPUs: 2",
        "- NVIDIA CPL: SLI rendering mode: AFR",
        "",
        "",
    };
    EXPECT_EQ(section(lines, cpl[0]), cpl);
    EXPECT_EQ(count(doc.xmlText(),
                    "\n\t\t<OGL_ThreadControl state=\"Enabled\" />\n\t\t<NVIDIA_CPL \n\t\t\tcore_temperature=\"52\""
                    "\n\t\t\tdisplay_adapter=\"GeForce GTX 480\"\n\t\t\tdisplay_board=\"[GeForce]\""
                    "\n\t\t\tbus_mode=\"PCI Express\"\n\t\t\tbus_transfert_rate=\"16\"\n\t\t\tvideo_memory_size=\"1536\""
                    "\n\t\t\tnum_gpus=\"2\"\n\t\t\tnum_sli_gpus=\"2\"\n\t\t\tsli_rendering_mode=\"AFR\"\n\t\t/>"
                    "\n\t</graphics_controller>"),
              1)
        << doc.xmlText();
}

TEST(FullReport, ThreadControlStates)
{
    struct Case {
        ThreadControlRead read;
        unsigned long value;
        bool nt;
        const char* state;  // null: the item is left out
    } cases[] = {
        {ThreadControlRead::Read, 2, true, "Disabled"},
        {ThreadControlRead::Read, 1, true, "Enabled"},
        {ThreadControlRead::Read, 0, true, "Auto-Select"},
        {ThreadControlRead::Read, 7, true, "Auto-Select"},
        {ThreadControlRead::Missing, 2, true, "Auto-Select"},
        {ThreadControlRead::Skipped, 2, true, nullptr},
        {ThreadControlRead::Read, 2, false, nullptr},  // the 9x family
    };
    for (const Case& c : cases) {
        FakeReportFacade f = nvidiaSli();
        f.threadControl = c.read;
        f.threadControlValue = c.value;
        f.windowsNtFamily = c.nt;
        const ReportDocument doc = build(f, ReportInputs());
        if (c.state) {
            EXPECT_EQ(count(doc.reportText(), std::string("\r\n- NVIDIA OGL_ThreadControl: ") + c.state + "\r\n"), 1)
                << c.state;
            EXPECT_EQ(count(doc.xmlText(), std::string("\n\t\t<OGL_ThreadControl state=\"") + c.state + "\" />"), 1);
        } else {
            EXPECT_EQ(count(doc.reportText(), "OGL_ThreadControl"), 0);
            EXPECT_EQ(count(doc.xmlText(), "OGL_ThreadControl"), 0);
        }
    }
}

TEST(FullReport, ControlPanelLeftOutWithoutItsTemperature)
{
    FakeReportFacade f = nvidiaSli();
    f.cplCoreTemperature = 0;
    const ReportDocument doc = build(f, ReportInputs());
    EXPECT_EQ(count(doc.reportText(), "NVIDIA Control Panel"), 0);
    EXPECT_EQ(count(doc.xmlText(), "NVIDIA_CPL"), 0);
}

TEST(FullReport, VistaHasNoMiscSection)
{
    FakeReportFacade f = nvidiaSli();
    ReportInputs in = nvidiaInputs();
    in.isVistaFlag = true;
    const ReportDocument doc = build(f, in);
    for (const char* absent : {"[ Misc. ]", "OGL_ThreadControl", "NVIDIA Control Panel"})
        EXPECT_EQ(count(doc.reportText(), absent), 0) << absent;
    EXPECT_EQ(count(doc.xmlText(), "OGL_ThreadControl"), 0);
    EXPECT_EQ(count(doc.xmlText(), "NVIDIA_CPL"), 0);
    // The element still closes, and the link sections follow.
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t</opencl>\n\t</graphics_controller>\n\t<graphics_drivers>"), 1);
    saveXml("vista", doc);
}

TEST(FullReport, RelatedDriversAndReviews)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    EXPECT_EQ(section(lines, "===================================[ Related Graphics Drivers ]"),
              (Lines{"===================================[ Related Graphics Drivers ]",
                     "- http://www.nvidia.com/Download/index.aspx?lang=en-us",
                     "- http://www.example.org/drivers?a=1&b=2", "", ""}));
    // Matched against the drivers' name, which holds "GTX 480".
    EXPECT_EQ(section(lines, "===================================[ Related Graphics Cards Reviews ]"),
              (Lines{"===================================[ Related Graphics Cards Reviews ]",
                     "- http://www.example.org/gtx480-1", "- http://www.example.org/gtx480-2?x=<1>"}));
    EXPECT_EQ(count(doc.xmlText(),
                    "\n\t<graphics_drivers>\n\t\t<driver url=\"http://www.nvidia.com/Download/index.aspx?lang=en-us\" />"
                    "\n\t\t<driver url=\"http://www.example.org/drivers?a=1&amp;b=2\" />\n\t</graphics_drivers>"
                    "\n\t<graphics_cards_reviews>\n\t\t\t<review url=\"http://www.example.org/gtx480-1\" />"
                    "\n\t\t\t<review url=\"http://www.example.org/gtx480-2?x=&lt;1&gt;\" />\n\t</graphics_cards_reviews>"),
              1)
        << doc.xmlText();
    // The report's last line.
    EXPECT_EQ(lines.back(), "- http://www.example.org/gtx480-2?x=<1>");
}

TEST(FullReport, ReviewsMatchTheOpenGlRendererWithoutADriverName)
{
    FakeReportFacade f = nvidiaSli();
    f.displayDeviceString = "";
    f.glRenderer = "GeForce GTX 470/PCI/SSE2";
    const ReportDocument doc = build(f, nvidiaInputs());
    EXPECT_EQ(count(doc.reportText(), "- http://www.example.org/gtx470\r\n"), 1);
    EXPECT_EQ(count(doc.reportText(), "gtx480"), 0);
}

TEST(FullReport, NoLinkTablesNoRelatedSections)
{
    FakeReportFacade f = nvidiaSli();
    ReportInputs in = nvidiaInputs();
    in.driverLinksSet = false;
    in.reviewLinksSet = false;
    const ReportDocument doc = build(f, in);
    EXPECT_EQ(count(doc.reportText(), "Related"), 0);
    EXPECT_EQ(count(doc.xmlText(), "graphics_drivers"), 0);
    EXPECT_EQ(count(doc.xmlText(), "graphics_cards_reviews"), 0);
}

TEST(FullReport, NoCudaNoOpenClSections)
{
    FakeReportFacade f = nvidiaSli();
    ReportInputs in = nvidiaInputs();
    in.cudaDevices.clear();
    in.clPlatforms.clear();
    const ReportDocument doc = build(f, in);
    EXPECT_EQ(count(doc.reportText(), "CUDA Capabilities"), 0);
    EXPECT_EQ(count(doc.reportText(), "OpenCL Capabilities"), 0);
    EXPECT_EQ(count(doc.xmlText(), "</opengl_extensions>\n\t\t<OGL_ThreadControl"), 1);
}

TEST(FullReport, NoPrimaryAdapterWritesSystemAndTheShortSectionOnly)
{
    FakeReportFacade f = nvidiaSli();
    f.primaryAdapterFound = false;
    f.glRenderer = "GDI Generic";
    const ReportDocument doc = build(f, nvidiaInputs());
    const Lines lines = splitReport(doc.reportText());
    const Lines tail = {
        "- PhysX Version: 80716",
        "",
        "",
        "===================================[ Graphics Adapter / GPU ]",
        "***",
        "*** NO GRAPHICS DRIVERS DETECTED ***",
        "***",
        "- Renderer: GDI Generic",
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(Lines(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
    const std::string& x = doc.xmlText();
    const std::string end = "\n\t</system>\n\t\t<renderer \n\t\t\tmodel=\"GDI Generic\"\n\t\t />";
    ASSERT_GE(x.size(), end.size());
    EXPECT_EQ(x.substr(x.size() - end.size()), end);
    EXPECT_EQ(count(x, "graphics_controller"), 0);
    saveXml("no-adapter", doc);
}

TEST(FullReport, EveryReportLineEndsInCrLf)
{
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, nvidiaInputs());
    const std::string& r = doc.reportText();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r.substr(r.size() - 2), "\r\n");
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] == '\n') {
            ASSERT_TRUE(i > 0 && r[i - 1] == '\r') << "bare LF at " << i;
        }
        if (r[i] == '\r') {
            ASSERT_TRUE(i + 1 < r.size() && r[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

TEST(FullReport, HostileNamesAreEscapedEverywhere)
{
    struct Case {
        const char* file;
        unsigned codePage;
        const char* name;
    } cases[] = {
        {"names-1252", 1252, kNastyName},
        {"names-1251", 1251, kCyrillic1251},
        {"names-932", 932, kJapanese932},
        {"names-western", 1252, kWestern1252},
    };
    for (const Case& c : cases) {
        FakeReportFacade f = nvidiaSli();
        f.displayDeviceString = c.name;
        f.driverDescription = c.name;
        f.cplSliMode = c.name;
        f.extensions.push_back(c.name);
        ReportInputs in = nvidiaInputs();
        in.codePage = c.codePage;
        in.cudaDevices = {cudaDevice(c.name)};
        in.clPlatforms[0].vendor = c.name;
        in.clPlatforms[0].devices[0].name = c.name;
        in.clPlatforms[0].devices[0].extensions.push_back(c.name);
        in.driverLinks.push_back({"", c.name});
        const ReportDocument doc = build(f, in);
        const std::string escaped = XmlEncoder(c.codePage).escape(c.name);
        for (const char* attribute : {"model_from_drivers=\"", "\tdrivers=\"", "sli_rendering_mode=\"", "\t\tname=\"",
                                      "\t\tvendor=\"", "CL_DEVICE_NAME=\"", "<driver url=\""})
            EXPECT_EQ(count(doc.xmlText(), attribute + escaped + "\""), 1) << c.file << " " << attribute;
        EXPECT_EQ(count(doc.xmlText(), "<li>" + escaped + "</li>"), 1) << c.file;
        EXPECT_EQ(count(doc.xmlText(), "<li>\"" + escaped + "\"</li>"), 1) << c.file;
        // The raw name is in the report as it is, and never in the XML.
        EXPECT_GE(count(doc.reportText(), c.name), 5) << c.file;
        EXPECT_EQ(count(doc.xmlText(), c.name), 0) << c.file;
        saveXml(c.file, doc);
    }
}

// The Vulkan runtime's texts are UTF-8 whatever the code page: the report has
// them in its code page (1252: U+2122 is byte 0x99, U+00E9 0xE9, U+2014
// 0x97), the XML as ISO-8859-1 characters and numeric references.
TEST(FullReport, VulkanTextsAreUtf8)
{
    Pelicornm::VulkanInventory inv;
    inv.available = true;
    inv.instanceVersion = VK_MAKE_API_VERSION(0, 1, 3, 0);
    Pelicornm::VulkanLayer layer;
    snprintf(layer.name, sizeof layer.name, "%s", "VK_LAYER_FAKE_check");
    snprintf(layer.description, sizeof layer.description, "%s", "checks \xE2\x80\x94 all");
    layer.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 0);
    layer.implementationVersion = 1;
    inv.layers = {layer};
    Pelicornm::VulkanDeviceInfo d;
    snprintf(d.name, sizeof d.name, "%s", "Fake\xE2\x84\xA2 GPU");
    d.hasDriverProperties = true;
    snprintf(d.driverName, sizeof d.driverName, "%s", "fake");
    snprintf(d.driverInfo, sizeof d.driverInfo, "%s", "Caf\xC3\xA9");
    inv.devices = {d};
    FakeReportFacade f = nvidiaSli();
    ReportInputs in = nvidiaInputs();
    in.codePage = 1252;
    in.vulkan = &inv;
    const ReportDocument doc = build(f, in);
    const Lines lines = splitReport(doc.reportText());
    for (const char* line : {"\tName: Fake\x99 GPU", "\tDriver info: Caf\xE9",
                             "\tVK_LAYER_FAKE_check (API 1.3.0, version 1): checks \x97 all"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(line)), 1) << line;
    for (const char* xml : {"\n\t\t\t\tname=\"Fake&#8482; GPU\"", "\n\t\t\t\tdriver_info=\"Caf\xE9\"",
                            " description=\"checks &#8212; all\""})
        EXPECT_EQ(count(doc.xmlText(), xml), 1) << xml;
    saveXml("vulkan-utf8", doc);
}

TEST(FullReport, XmlGrowsPastTheLimitTheReportStopsThere)
{
    FakeReportFacade f = nvidiaSli();
    f.extensions.clear();
    for (int i = 0; i < 5000; ++i)
        f.extensions.push_back("GL_EXT_a_rather_long_extension_name_number_" + std::to_string(i));
    f.glExtensionCount = 5000;
    f.wglExtensionCount = 0;
    const ReportDocument doc = build(f, nvidiaInputs());
    EXPECT_GT(doc.xmlText().size(), 2 * ReportDocument::kReportLimit);
    EXPECT_EQ(count(doc.xmlText(), "\n\t\t\t<li>GL_EXT_a_rather_long_extension_name_number_"), 5000);
    const std::string end = "\n\t</graphics_cards_reviews>";
    EXPECT_EQ(doc.xmlText().substr(doc.xmlText().size() - end.size()), end);
    EXPECT_EQ(doc.reportText().size(), ReportDocument::kReportLimit - 1);
    EXPECT_TRUE(doc.reportCut());
    saveXml("five-thousand-extensions", doc);
}

TEST(FullReport, LongValuesAreNotCutInTheXml)
{
    FakeReportFacade f = nvidiaSli();
    const std::string longName(6000, '&');
    f.displayDeviceString = longName.c_str();
    const ReportDocument doc = build(f, ReportInputs());
    std::string escaped;
    for (size_t i = 0; i < longName.size(); ++i)
        escaped += "&amp;";
    EXPECT_EQ(count(doc.xmlText(), "model_from_drivers=\"" + escaped + "\""), 1);
    // The report line is cut to its 4096-byte work text.
    EXPECT_EQ(count(doc.reportText(), "- Drivers Renderer: " + std::string(4095 - 20, '&') + "\r\n"), 1);
}

// ------------------------------------------------------------ the viewer's inventories and tables

TEST(ReportSources, InventoriesAsTheReportPrintsThem)
{
    CudaDeviceInfo big;
    snprintf(big.name, sizeof big.name, "%s", "Tesla C2070");
    big.totalMemBytes = 2147483648u;           // the 32-bit form of 6 GiB, wrapped
    big.totalMemBytes64 = 6442450944ULL;       // 6144 MB
    big.clockRateKHz = 1147000;
    big.computeMajor = 2;
    CudaDeviceInfo old;
    snprintf(old.name, sizeof old.name, "%s", "GeForce 8800 GT");
    old.totalMemBytes = 536543232u;  // 511 MB, no 64-bit answer
    setCudaInventory({big, old});
    ClPlatformInfo platform;
    snprintf(platform.name, sizeof platform.name, "%s", "NVIDIA CUDA");
    snprintf(platform.vendor, sizeof platform.vendor, "%s", "NVIDIA Corporation");
    ClDeviceInfo device;
    snprintf(device.name, sizeof device.name, "%s", "Tesla C2070");
    device.type = 4;
    device.globalMemSize = 6442450944ULL;
    device.nvWarpSize = 32;
    device.extensions = {"cl_nv_device_attribute_query"};
    platform.devices = {device};
    platform.deviceCount = 1;
    ClPlatformInfo second = platform;
    snprintf(second.name, sizeof second.name, "%s", "Second");
    second.devices.clear();
    second.deviceCount = 0;
    setClInventory({platform, second});

    ReportInputs in;
    addInventoryInputs(in);
    setCudaInventory({});
    setClInventory({});
    FakeReportFacade f = nvidiaSli();
    const ReportDocument doc = build(f, in);
    const std::string& r = doc.reportText();
    EXPECT_EQ(count(r, "\r\n\t- Device name: Tesla C2070\r\n\t- Compute Capability: 2.0\r\n\t- Total Memory: 6144 MB\r\n"
                       "\t- Shader Clock Rate: 1147 MHz\r\n"), 1) << r;
    EXPECT_EQ(count(r, "\t- Total Memory: 511 MB\r\n"), 1);
    EXPECT_EQ(count(r, "- Num OpenCL platforms: 2\r\n- Name: NVIDIA CUDA\r\n"), 1);
    EXPECT_EQ(count(r, "\t- CL_DEVICE_GLOBAL_MEM_SIZE: 6144MB\r\n"), 1);
    EXPECT_EQ(count(r, "\t- CL_NV_DEVICE_WARP_SIZE: 32\r\n"), 1);
    EXPECT_EQ(count(r, "- Name: Second\r\n- Version: \r\n- Profile: \r\n- Vendor: NVIDIA Corporation\r\n- Num devices: 0\r\n"), 1);
}

TEST(ReportSources, LinkTablesOfTheVendor)
{
    // Driver pages per vendor kind: NVIDIA 5, AMD 3, S3 2, any other 1.
    const struct {
        int vendorKind;
        size_t drivers;
    } cases[] = {{1, 5}, {2, 3}, {3, 2}, {4, 1}, {5, 1}, {0, 1}};
    for (const auto& c : cases) {
        ReportInputs in;
        addLinkInputs(in, c.vendorKind);
        EXPECT_TRUE(in.driverLinksSet);
        EXPECT_TRUE(in.reviewLinksSet);
        EXPECT_EQ(in.driverLinks.size(), c.drivers) << c.vendorKind;
        for (const ReportLink& l : in.driverLinks)
            EXPECT_EQ(l.url.compare(0, 4, "http"), 0) << l.url;
    }
    ReportInputs nv;
    addLinkInputs(nv, 1);
    EXPECT_EQ(nv.reviewLinks.size(), 163u);
    // An Intel adapter: the one always-matching row of the "other" table.
    ReportInputs other;
    addLinkInputs(other, 4);
    ASSERT_EQ(other.reviewLinks.size(), 1u);
    FakeReportFacade f = intel();
    const ReportDocument doc = build(f, other);
    const Lines reviews =
        section(splitReport(doc.reportText()), "===================================[ Related Graphics Cards Reviews ]");
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[1], "- " + other.reviewLinks[0].url);
    // A name holding "GTX 580" matches that key only.
    FakeReportFacade g = nvidiaSli();
    g.displayDeviceString = "NVIDIA GeForce GTX 580";
    size_t expected = 0;
    for (const ReportLink& l : nv.reviewLinks)
        expected += l.matchKey == "GTX 580" ? 1 : 0;
    const ReportDocument d580 = build(g, nv);
    const Lines lines = section(splitReport(d580.reportText()),
                                "===================================[ Related Graphics Cards Reviews ]");
    EXPECT_GE(expected, 2u);
    EXPECT_EQ(lines.size(), expected + 1);
}

// ------------------------------------------------------------ the file

TEST(XmlExportFile, HeaderBodyFooterWithCrLf)
{
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof dir, dir);
    const std::string path = std::string(dir) + "quarvel_report_unit_" + std::to_string(GetCurrentProcessId()) + ".xml";
    FILE* out = fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(writeXmlDocument(out, "\n\n\t<system>\n\t</system>"));
    fclose(out);
    FILE* in = fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
    fclose(in);
    DeleteFileA(path.c_str());
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n";
    EXPECT_EQ(bytes.compare(0, declaration.size(), declaration), 0) << bytes;
    const Lines lines = splitReport(bytes);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[1], "<!--**********************************************************");
    EXPECT_EQ(lines[2], "* Quarvel v1.11.1");
    EXPECT_EQ(lines[3].compare(0, 2, "* "), 0);
    EXPECT_NE(lines[3].find("Halvern Works"), std::string::npos);
    EXPECT_EQ(lines[4].compare(0, 2, "* "), 0);
    EXPECT_NE(lines[4].find("www.halvern-works.example"), std::string::npos);
    EXPECT_EQ(lines[5], "***********************************************************-->");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "<gpu_viewer>");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "\t<system>");
    EXPECT_EQ(lines[10], "\t</system>");
    const std::string end = "\t</system>\r\n\r\n</gpu_viewer>";
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    EXPECT_EQ(count(bytes, "\n"), count(bytes, "\r\n"));
}

TEST(ReportHelpers, DriverKeyGuidAndTypeWords)
{
    char guid[256];
    ASSERT_TRUE(extractDriverKeyGuid(
        "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{8E2D6F3A-1F00-4C5B-A1C3-0123456789AB}\\0000",
        guid, sizeof guid));
    EXPECT_STREQ(guid, "8E2D6F3A-1F00-4C5B-A1C3-0123456789AB");
    EXPECT_FALSE(extractDriverKeyGuid("\\Registry\\Machine\\Video\\0000", guid, sizeof guid));
    EXPECT_FALSE(extractDriverKeyGuid("{unclosed", guid, sizeof guid));
    const std::string longGuid = "{" + std::string(300, 'A') + "}";
    ASSERT_TRUE(extractDriverKeyGuid(longGuid.c_str(), guid, sizeof guid));
    EXPECT_EQ(strlen(guid), 255u);
    char words[64];
    clDeviceTypeWords(2 | 4 | 8 | 1, words, sizeof words);
    EXPECT_STREQ(words, "CPU / GPU / ACCELERATOR / DEFAULT");
    clDeviceTypeWords(4 | 1, words, sizeof words);
    EXPECT_STREQ(words, "GPU / DEFAULT");
    clDeviceTypeWords(0, words, sizeof words);
    EXPECT_STREQ(words, "");
    const char* types[] = {"unknown", "SDRAM", "DDR1", "DDR2", "GDDR2", "GDDR3", "GDDR4", "DDR3", "GDDR5", "unknown"};
    for (int t = 0; t <= 9; ++t)
        EXPECT_STREQ(memoryTypeText(t), types[t]) << t;
}

}  // namespace

// ------------------------------------------------------------ live values

TEST(FullReport, LiveSensorsWithTheirInterfaceAfterTheClassicSections)
{
    using Pelicornm::SensorSource;
    FakeReportFacade f = nvidiaSli();
    const std::string classicReport = build(f, nvidiaInputs()).reportText();
    const std::string classicXml = build(f, nvidiaInputs()).xmlText();
    EXPECT_EQ(count(classicReport, "Live Sensors"), 0);  // no value: no section
    EXPECT_EQ(count(classicXml, "<live_sensors"), 0);

    f.live.edgeTempC.set(61, SensorSource::Nvapi);
    f.live.powerW.set(312.4, SensorSource::Nvml);
    f.live.powerLimitW.set(450, SensorSource::Nvml);
    f.live.pcieWidthCurrent.set(16, SensorSource::Nvml);
    f.live.throttleReasons.set(4, SensorSource::Nvml);
    const ReportDocument doc = build(f, nvidiaInputs());
    const std::string report = doc.reportText();
    for (const char* line : {"\r\n===================================[ Live Sensors ]\r\n",
                             "\r\n- GPU temperature: 61 \xB0" "C (NVAPI)\r\n", "\r\n- Power draw: 312.4 W (NVML)\r\n",
                             "\r\n- Power limit: 450.0 W (NVML)\r\n", "\r\n- PCIe width: x16 (NVML)\r\n",
                             "\r\n- Throttle reasons: 0x4 (NVML)\r\n"})
        EXPECT_EQ(count(report, line), 1) << line;
    // The classic sections stay as they were, the new one follows the Direct3D one.
    EXPECT_LT(report.find("Graphics Adapter / GPU"), report.find("Live Sensors"));
    const std::string& xml = doc.xmlText();
    EXPECT_EQ(count(xml, "\n\t\t<live_sensors gpu=\"0\">"), 1);
    EXPECT_EQ(count(xml, "<sensor name=\"power_w\" value=\"312.4\" unit=\"W\" source=\"NVML\" />"), 1);
    EXPECT_EQ(count(xml, "<sensor name=\"edge_temperature_c\" value=\"61\" unit=\"&#176;C\" source=\"NVAPI\" />") +
                  count(xml, "<sensor name=\"edge_temperature_c\" value=\"61\" unit=\"\xB0" "C\" source=\"NVAPI\" />"),
              1);
    EXPECT_EQ(count(xml, "</live_sensors>"), 1);
}

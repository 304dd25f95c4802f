#include "report/ReportBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "TextCoding.h"
#include "ViewerSettings.h"
#include "d3d/D3dText.h"
#include "vulkan/VulkanLines.h"
#include "vulkan/VulkanText.h"

namespace quarvel {

namespace {

// What a row's value reader sees.
struct Pass {
    ReportFacade& f;
    const ReportInputs& in;
    ReportDocument& doc;
    XmlEncoder xml;
};

using TextValue = const char* (*)(Pass&);
using NumberValue = long long (*)(Pass&);
using RealValue = double (*)(Pass&);
using CustomWriter = void (*)(Pass&);

#define TXT(expr) [](Pass & p) -> const char* { return (expr); }
#define NUM(expr) [](Pass & p) -> long long { return (expr); }
#define REAL(expr) [](Pass & p) -> double { return (expr); }

enum class RowKind {
    Fixed,   // report line and XML fragment without a value
    Text,    // "%s" in both, the XML one escaped
    Number,  // "%d" in both (the XML one from xmlNumber when given)
    Twice,   // the report line shows the number twice ("%dx%d")
    Real,    // "%.1f" in the report, the integer part in the XML
    YesNo,   // "yes" or "no" in both
    Custom,  // a writer of its own
};

enum class RowIf { Always, NotZero, NotNull, NotEmpty };

struct Row {
    RowKind kind = RowKind::Fixed;
    const char* report = nullptr;  // null: no report line
    const char* xml = nullptr;     // null: no XML fragment
    int vendor = 0;                // 0: every vendor kind
    RowIf only = RowIf::Always;
    TextValue text = nullptr;
    NumberValue number = nullptr;
    NumberValue xmlNumber = nullptr;
    RealValue real = nullptr;
    CustomWriter custom = nullptr;
};

Row fixed(const char* report, const char* xml)
{
    Row r;
    r.report = report;
    r.xml = xml;
    return r;
}

Row text(const char* report, const char* xml, TextValue value, int vendor = 0, RowIf only = RowIf::Always)
{
    Row r = fixed(report, xml);
    r.kind = RowKind::Text;
    r.text = value;
    r.vendor = vendor;
    r.only = only;
    return r;
}

Row number(const char* report, const char* xml, NumberValue value, int vendor = 0, RowIf only = RowIf::Always,
           NumberValue xmlValue = nullptr)
{
    Row r = fixed(report, xml);
    r.kind = RowKind::Number;
    r.number = value;
    r.xmlNumber = xmlValue;
    r.vendor = vendor;
    r.only = only;
    return r;
}

Row twice(const char* report, const char* xml, NumberValue value)
{
    Row r = number(report, xml, value);
    r.kind = RowKind::Twice;
    return r;
}

Row real(const char* report, const char* xml, RealValue value)
{
    Row r = fixed(report, xml);
    r.kind = RowKind::Real;
    r.real = value;
    return r;
}

Row yesNo(const char* report, const char* xml, NumberValue value)
{
    Row r = number(report, xml, value);
    r.kind = RowKind::YesNo;
    return r;
}

Row custom(CustomWriter writer, int vendor = 0)
{
    Row r;
    r.kind = RowKind::Custom;
    r.custom = writer;
    r.vendor = vendor;
    return r;
}

const char* orEmpty(const char* s) { return s ? s : ""; }
bool isEmpty(const char* s) { return !s || !*s; }

void writeRow(Pass& p, const Row& row)
{
    ReportDocument& doc = p.doc;
    switch (row.kind) {
    case RowKind::Fixed:
        if (row.report)
            doc.appendReportLine("%s", row.report);
        if (row.xml)
            doc.appendXml("%s", row.xml);
        return;
    case RowKind::Text: {
        const char* v = row.text(p);
        if ((row.only == RowIf::NotNull && !v) || (row.only == RowIf::NotEmpty && isEmpty(v)))
            return;
        if (row.report)
            doc.appendReportLine(row.report, orEmpty(v));
        if (row.xml)
            doc.appendXml(row.xml, p.xml.escape(v).c_str());
        return;
    }
    case RowKind::Number:
    case RowKind::Twice: {
        const int v = static_cast<int>(row.number(p));
        if (row.only == RowIf::NotZero && v == 0)
            return;
        if (row.report) {
            if (row.kind == RowKind::Twice)
                doc.appendReportLine(row.report, v, v);
            else
                doc.appendReportLine(row.report, v);
        }
        if (row.xml)
            doc.appendXml(row.xml, row.xmlNumber ? static_cast<int>(row.xmlNumber(p)) : v);
        return;
    }
    case RowKind::Real: {
        const double v = row.real(p);
        doc.appendReportLine(row.report, v);
        doc.appendXml(row.xml, static_cast<int>(v));
        return;
    }
    case RowKind::YesNo: {
        const char* v = row.number(p) ? "yes" : "no";
        doc.appendReportLine(row.report, v);
        doc.appendXml(row.xml, v);
        return;
    }
    case RowKind::Custom:
        row.custom(p);
        return;
    }
}

template <size_t N>
void writeRows(Pass& p, const Row (&rows)[N])
{
    for (const Row& row : rows) {
        if (row.vendor != 0 && p.f.getVendorKind() != row.vendor)
            continue;
        writeRow(p, row);
    }
}

// ------------------------------------------------------------ custom rows

void writeCpuSignature(Pass& p)
{
    const int family = p.f.getCpuFamily(), model = p.f.getCpuModel(), stepping = p.f.getCpuStepping();
    p.doc.appendReportLine("- Family: %d - Model: %d - Stepping: %d", family, model, stepping);
    p.doc.appendXml("\n\t\t\tfamily=\"%d\"", family);
    p.doc.appendXml("\n\t\t\tmodel=\"%d\"", model);
    p.doc.appendXml("\n\t\t\tstepping=\"%d\"", stepping);
}

void writePhysx(Pass& p)
{
    if (p.in.physxVersion >= 1) {
        p.doc.appendReportLine("- PhysX Version: %d", p.in.physxVersion);
        p.doc.appendXml("\n\t\t\tphysx_version=\"%d\"", p.in.physxVersion);
    } else {
        p.doc.appendReportLine("- PhysX Version: drivers not installed");
        p.doc.appendXml("\n\t\t\tphysx_version=\"0\"");
    }
}

void writeSli(Pass& p)
{
    const bool off = p.f.getPhysicalGpuCount() == p.f.getLogicalGpuCount();
    p.doc.appendReportLine(off ? "- SLI: disabled" : "- SLI: enabled");
    p.doc.appendXml(off ? "\n\t\t\tsli=\"OFF\"" : "\n\t\t\tsli=\"ON\"");
}

void writeCrossFire(Pass& p)
{
    const bool off = p.f.getPhysicalGpuCount() < 2;
    p.doc.appendReportLine(off ? "- CrossFire: disabled" : "- CrossFire: enabled");
    p.doc.appendXml(off ? "\n\t\t\tcrossfire=\"OFF\"" : "\n\t\t\tcrossfire=\"ON\"");
}

// The performance levels of AMD adapter 0, or false.
bool readAmdLevels(Pass& p)
{
    return p.f.getAdlAdapterCount() != 0 && p.f.readAdlPerfLevels(0);
}

void writeAmdPerfLevels(Pass& p)
{
    if (!readAmdLevels(p))
        return;
    const int levels = p.f.getAdlPerfLevelCount(0);
    for (int i = 0; i < levels; ++i) {
        int engine = 0, memory = 0;
        p.f.getAdlPerfLevel(0, i, &engine, &memory);
        p.doc.appendReportLine("- Perf Level %d - GPU: %d MHz", i, engine / 100);
        p.doc.appendReportLine("- Perf Level %d - Memory: %d MHz", i, memory / 100);
    }
}

void formatKHz(int kHz, char* out, size_t size)
{
    const int mhz = static_cast<int>(kHz * 0.001);
    if (kHz > 0)
        snprintf(out, size, "%dMHz", mhz);
    else
        snprintf(out, size, "N/A");
}

void writeNvClocks(Pass& p)
{
    const int levels = p.f.getNvPerfLevelCount(0);
    for (int i = 0; i < levels; ++i) {
        int gpu = 0, memory = 0, shader = 0;
        p.f.getNvPerfLevelClocks(0, i, &gpu, &memory, &shader);
        char core[32], mem[32], sh[32];
        formatKHz(gpu, core, sizeof core);
        formatKHz(memory, mem, sizeof mem);
        formatKHz(shader, sh, sizeof sh);
        p.doc.appendReportLine("- Clocks level #%d: Core: %s - Memory: %s - Shader: %s", i, core, mem, sh);
        p.doc.appendXml("\n\t\t\tclock_gpu_level%d=\"%s\"", i, core);
        p.doc.appendXml("\n\t\t\tclock_memory_level%d=\"%s\"", i, mem);
        p.doc.appendXml("\n\t\t\tclock_shader_level%d=\"%s\"", i, sh);
    }
}

void writeAmdClocks(Pass& p)
{
    if (!readAmdLevels(p))
        return;
    const int levels = p.f.getAdlPerfLevelCount(0);
    for (int i = 0; i < levels && i < 3; ++i) {
        int engine = 0, memory = 0;
        p.f.getAdlPerfLevel(0, i, &engine, &memory);
        p.doc.appendReportLine("- Clocks: Level %d - GPU: %dMHz - Memory: %dMHz", i, engine / 100, memory / 100);
        p.doc.appendXml("\n\t\t\tclock_gpu_level%d=\"%d\"", i, engine / 100);
        p.doc.appendXml("\n\t\t\tclock_memory_level%d=\"%d\"", i, memory / 100);
    }
}

void writeDisplayMode(Pass& p)
{
    char mode[128];
    const int w = p.f.getDisplayWidth(), h = p.f.getDisplayHeight();
    const int hz = p.f.getDisplayRefreshHz(), bpp = p.f.getDisplayBitsPerPixel();
    snprintf(mode, sizeof mode, "%dx%d @ %d Hz - %d bpp", w, h, hz, bpp);
    p.doc.appendReportLine("- Current Display Mode: %s", mode);
    p.doc.appendXml("\n\t\t\tcur_display_mode=\"%s\"", mode);
}

void writeGlVersion(Pass& p)
{
    const char* version = p.f.getGlVersionString();
    if (isEmpty(version)) {
        p.doc.appendReportLine(
            "- OpenGL Version: ***N.A.*** - The graphics driver has returned a malformed string version!");
        p.doc.appendXml("\n\t\t\topengl_version=\"1.1\"");
    } else {
        p.doc.appendReportLine("- OpenGL Version: %s", version);
        p.doc.appendXml("\n\t\t\topengl_version=\"%s\"", p.xml.escape(version).c_str());
    }
}

void writeMsaaAndExtensions(Pass& p)
{
    const int modes = p.f.getMsaaModeCount();
    for (int i = 0; i < modes; ++i) {
        const int samples = p.f.getMsaaModeSamples(i);
        p.doc.appendReportLine("- MSAA: %dX", samples);
        p.doc.appendXml("\n\t\t<msaa samples=\"%d\" />", samples);
    }
    const int count = p.f.getExtensionCount();
    const int gl = p.f.getGlExtensionCount(), wgl = p.f.getWglExtensionCount();
    p.doc.appendReportLine("- OpenGL Extensions: %d extensions (GL=%d and WGL=%d)", count, gl, wgl);
    p.doc.appendXml("\n\t\t<opengl_extensions num_extensions=\"%d\" num_gl_extensions=\"%d\" num_wgl_extensions=\"%d\" >",
                    count, gl, wgl);
    for (int i = 0; i < count; ++i) {
        const char* name = p.f.getExtensionName(i);
        p.doc.appendReportLine("    <li>%s</li>", orEmpty(name));
        p.doc.appendXml("\n\t\t\t<li>%s</li>", p.xml.escape(name).c_str());
    }
    p.doc.appendXml("\n\t\t</opengl_extensions>");
}

// ------------------------------------------------------------ the sections

const char* const kAdapterHeading = "===================================[ Graphics Adapter / GPU ]";

void writeHeader(Pass& p)
{
    p.doc.appendReportLine("===================================================");
    p.doc.appendReportLine("%s v%d.%d.%d", kProductName, kVersionMajor, kVersionMinor, kVersionPatch);
    p.doc.appendReportLine("%s", kReportAddressLine);
    p.doc.appendReportLine("===================================================");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
}

void writeSystem(Pass& p)
{
    static const Row rows[] = {
        fixed("===================================[ System / CPU ]", "\n\n\t<system>\n\t\t<cpu "),
        text("- CPU Name: %s", "\n\t\t\tname=\"%s\"", TXT(p.f.getCpuName())),
        number("- CPU Core Speed: %d MHz", "\n\t\t\tcore_speed_mhz=\"%d\"", NUM(p.in.cpuSpeedMHz)),
        number("- CPU Num Cores: %d", "\n\t\t\tnum_cores=\"%d\"", NUM(p.f.getCpuCoreCount())),
        custom(writeCpuSignature),
        fixed(nullptr, "\n\t\t/>\n\t\t<memory "),
        number("- Physical Memory Size: %d MB", "\n\t\t\tmegabytes_physical_amount=\"%d\"",
               NUM(p.f.getPhysicalMemoryKB() >> 10), 0, RowIf::Always,
               NUM(static_cast<long long>(p.f.getPhysicalMemoryBytes() >> 20))),
        fixed(nullptr, "\n\t\t/>\n\t\t<operating_system "),
        text("- Operating System: %s", "\n\t\t\tdescription=\"%s\"", TXT(p.f.getOsDescription())),
        text("- DirectX Version: %s", "\n\t\t\tdirectx_version=\"%s\"", TXT(p.f.getDirectXVersion())),
        custom(writePhysx),
        fixed(nullptr, "\n\t\t/>\n\t</system>"),
        fixed("", nullptr),
        fixed("", nullptr),
    };
    writeRows(p, rows);
}

void writeNoAdapter(Pass& p)
{
    static const Row rows[] = {
        fixed(kAdapterHeading, nullptr),
        fixed("***", nullptr),
        fixed("*** NO GRAPHICS DRIVERS DETECTED ***", nullptr),
        fixed("***", nullptr),
        fixed(nullptr, "\n\t\t<renderer "),
        text("- Renderer: %s", "\n\t\t\tmodel=\"%s\"", TXT(p.f.getGlRenderer())),
        fixed(nullptr, "\n\t\t />"),
    };
    writeRows(p, rows);
}

void writeAdapter(Pass& p)
{
    constexpr int nv = 1, amd = 2;
    static const Row rows[] = {
        fixed(kAdapterHeading, "\n\t<graphics_controller>\n\t\t<renderer "),
        custom(writeSli, nv),
        number("- GPUs: %d", "\n\t\t\tgpus=\"%d\"", NUM(p.f.getPhysicalGpuCount()), nv),
        number("- Logical GPUs: %d", "\n\t\t\tlogical_gpus=\"%d\"", NUM(p.f.getLogicalGpuCount()), nv),
        custom(writeCrossFire, amd),
        number("- GPUs: %d", "\n\t\t\tgpus=\"%d\"", NUM(p.f.getPhysicalGpuCount()), amd),
        number("- Physical adapters: %d", "\n\t\t\tphysical_adapters=\"%d\"", NUM(p.f.getAdlAdapterCount()), amd),
        text("- OpenGL Renderer: %s", "\n\t\t\tmodel_from_opengl=\"%s\"", TXT(p.f.getGlRenderer())),
        text("- Drivers Renderer: %s", "\n\t\t\tmodel_from_drivers=\"%s\"", TXT(p.f.getDisplayDeviceString())),
        text("- DB Renderer: %s", "\n\t\t\tmodel_from_db=\"%s\"", TXT(p.f.getDbRendererName())),
        text("- Device Description: %s", "\n\t\t\tdevice_description=\"%s\"", TXT(p.f.getDeviceDescription())),
        text("- Adapter String: %s", "\n\t\t\tadapter_string=\"%s\"", TXT(p.f.getAdapterString())),
        text("- Vendor: %s", "\n\t\t\tvendor=\"%s\"", TXT(p.f.getGlVendor())),
        number("- Vendor ID: 0x%.4X", "\n\t\t\tvendor_id=\"%d\"", NUM(p.f.getVendorId())),
        number("- Device ID: 0x%.4X", "\n\t\t\tdevice_id=\"%d\"", NUM(p.f.getDeviceId())),
        number("- Sub device ID: 0x%.4X", "\n\t\t\tsubdevice_id=\"%d\"", NUM(p.f.getSubDeviceId())),
        number("- Sub vendor ID: 0x%.4X", "\n\t\t\tsubvendor_id=\"%d\"", NUM(p.f.getSubVendorId())),
        custom(writeAmdPerfLevels),
        text("- Drivers Version: %s", "\n\t\t\tdrivers=\"%s\"", TXT(p.f.getDriverDescription())),
        text("- Driver branch: %s", "\n\t\t\tdriver_branch=\"%s\"", TXT(p.f.getDriverBranch()), nv),
        text("- ATI Catalyst Version String: %s", "\n\t\t\tati_catalyst_string=\"%s\"",
             TXT(p.f.getCatalystVersion()), amd, RowIf::NotNull),
        text("- ATI Catalyst Release Version String: %s", "\n\t\t\tati_catalyst_release_string=\"%s\"",
             TXT(p.f.getCatalystReleaseVersion()), amd, RowIf::NotNull),
        text("- GPU Codename: %s", "\n\t\t\tgpu_codename=\"%s\"", TXT(p.f.getPrimaryGpuCodename())),
        number("- GPU Unified Shader Processors: %d", "\n\t\t\tgpu_unified_sp=\"%d\"", NUM(p.f.getShaderCoreCount())),
        number("- GPU Vertex Shader Processors: %d", "\n\t\t\tgpu_vertex_sp=\"%d\"",
               NUM(p.f.getVertexShaderUnitCount())),
        number("- GPU Pixel Shader Processors: %d", "\n\t\t\tgpu_pixel_sp=\"%d\"", NUM(p.f.getPixelShaderUnitCount())),
        number("- SM / SIMD: %d", "\n\t\t\tsimd=\"%d\"", NUM(p.f.getNvSmCount(0)), nv, RowIf::NotZero),
        number("- SM / SIMD: %d", "\n\t\t\tsimd=\"%d\"", NUM(p.f.getAmdSimdCount()), amd, RowIf::NotZero),
        number("- TPC: %d", "\n\t\t\ttpc=\"%d\"", NUM(p.f.getNvTpcCount(0)), nv, RowIf::NotZero),
        number("- TPD (Watts): %d", "\n\t\t\ttdp=\"%d\"", NUM(p.f.getTdpWatts()), 0, RowIf::NotZero),
        number("- Video Memory Size: %d MB", "\n\t\t\tvideo_memory_size_megabytes=\"%d\"",
               NUM(p.f.getVideoMemorySizeMB())),
        text("- Video Memory Type: %s", "\n\t\t\tvideo_memory_type=\"%s\"",
             TXT(videoMemoryTypeText(p.f.getNvMemoryType(0), p.f.getPrimaryDbMemoryType()))),
        custom(writeNvClocks, nv),
        custom(writeAmdClocks, amd),
        text("- BIOS String: %s", "\n\t\t\tbios_string=\"%s\"",
             TXT(isEmpty(p.f.getBiosVersion()) ? "***N.A.***" : p.f.getBiosVersion())),
        custom(writeDisplayMode),
        // the GPU database's facts beyond the classic ones, where it has them
        text("- GPU Architecture: %s", "\n\t\t\tgpu_architecture=\"%s\"", TXT(p.f.getPrimaryGpuArchitecture()), 0,
             RowIf::NotEmpty),
        number("- GPU Launch Year: %d", "\n\t\t\tgpu_launch_year=\"%d\"", NUM(p.f.getPrimaryGpuLaunchYear()), 0,
               RowIf::NotZero),
        number("- GPU Texture Units: %d", "\n\t\t\tgpu_texture_units=\"%d\"", NUM(p.f.getPrimaryDbTextureUnits()), 0,
               RowIf::NotZero),
        number("- GPU ROPs: %d", "\n\t\t\tgpu_rops=\"%d\"", NUM(p.f.getPrimaryDbRopCount()), 0, RowIf::NotZero),
        number("- Video Memory Bus Width: %d-bit", "\n\t\t\tvideo_memory_bus_width=\"%d\"",
               NUM(p.f.getPrimaryDbMemoryBusWidth()), 0, RowIf::NotZero),
        fixed(nullptr, "\n\t\t/>"),
        fixed("", nullptr),
        fixed("", nullptr),
    };
    writeRows(p, rows);
}

void writeOpenGl(Pass& p)
{
    static const Row rows[] = {
        fixed("===================================[ OpenGL GPU Capabilities ]", "\n\t\t<opengl_caps "),
        custom(writeGlVersion),
        text("- GLSL (OpenGL Shading Language) Version: %s", "\n\t\t\tglsl_version=\"%s\"",
             TXT(isEmpty(p.f.getGlslVersionString()) ? "Not Supported" : p.f.getGlslVersionString())),
        number("- ARB Texture Units: %d", "\n\t\t\tarb_texture_units=\"%d\"", NUM(p.f.getMaxTextureUnits())),
        number("- Vertex Shader Texture Units: %d", "\n\t\t\tvertex_texture_units=\"%d\"",
               NUM(p.f.getMaxVertexTextureImageUnits())),
        number("- Pixel Shader Texture Units: %d", "\n\t\t\tpixel_texture_units=\"%d\"",
               NUM(p.f.getMaxTextureImageUnits())),
        number("- Geometry Shader Texture Units: %d", "\n\t\t\tgeometry_texture_units=\"%d\"",
               NUM(p.f.getMaxGeometryTextureImageUnits())),
        twice("- Max Texture Size: %dx%d", "\n\t\t\tmax_texture_size=\"%d\"", NUM(p.f.getMaxTextureSize())),
        real("- Max Anisotropic Filtering Value: X%.1f", "\n\t\t\tanisotropy=\"%d\"", REAL(p.f.getMaxAnisotropy())),
        real("- Max Point Sprite Size: %.1f", "\n\t\t\tpoint_sprite_size=\"%d\"", REAL(p.f.getMaxPointSize())),
        number("- Max Dynamic Lights: %d", "\n\t\t\tnum_dynamic_lights=\"%d\"", NUM(p.f.getMaxLights())),
        twice("- Max Viewport Size: %dx%d", "\n\t\t\tmax_viewport_size=\"%d\"", NUM(p.f.getMaxViewportSize())),
        number("- Max Vertex Uniform Components: %d", "\n\t\t\tmax_vertex_uniform_components=\"%d\"",
               NUM(p.f.getMaxVertexUniformComponents())),
        number("- Max Fragment Uniform Components: %d", "\n\t\t\tmax_fragment_uniform_components=\"%d\"",
               NUM(p.f.getMaxFragmentUniformComponents())),
        number("- Max Geometry Uniform Components: %d", "\n\t\t\tmax_geometry_uniform_components=\"%d\"",
               NUM(p.f.getMaxGeometryUniformComponents())),
        number("- Max Varying Float: %d", "\n\t\t\tmax_varying_float=\"%d\"", NUM(p.f.getMaxVaryingFloats())),
        number("- Max Vertex Bindable Uniforms: %d", "\n\t\t\tmax_vertex_bindable_uniforms=\"%d\"",
               NUM(p.f.getMaxVertexBindableUniforms())),
        number("- Max Fragment Bindable Uniforms: %d", "\n\t\t\tmax_fragment_bindable_uniforms=\"%d\"",
               NUM(p.f.getMaxFragmentBindableUniforms())),
        number("- Max Geometry Bindable Uniforms: %d", "\n\t\t\tmax_geometry_bindable_uniforms=\"%d\"",
               NUM(p.f.getMaxGeometryBindableUniforms())),
        yesNo("- Frame Buffer Objects (FBO) Support:[%s]", "\n\t\t\tfbo=\"%s\"", NUM(p.f.hasCapability(20))),
        number("- Multiple Render Targets / Max draw buffers: %d", "\n\t\t\tmax_mrt_draw_buffers=\"%d\"",
               NUM(p.f.getMaxDrawBuffers())),
        yesNo("- Pixel Buffer Objects (PBO) Support:[%s]", "\n\t\t\tpbo=\"%s\"", NUM(p.f.hasCapability(26))),
        yesNo("- S3TC Texture Compression Support:[%s]", "\n\t\t\ts3tc=\"%s\"", NUM(p.f.hasCapability(11))),
        yesNo("- ATI 3Dc Texture Compression Support:[%s]", "\n\t\t\tati_3dc=\"%s\"", NUM(p.f.hasCapability(39))),
        yesNo("- Texture Rectangle Support:[%s]", "\n\t\t\ttexture_rectangle=\"%s\"", NUM(p.f.hasCapability(21))),
        yesNo("- Floating Point Textures Support:[%s]", "\n\t\t\tfloating_texture=\"%s\"",
              NUM(p.f.hasCapability(22))),
        fixed(nullptr, "\n\t\t/>"),
        custom(writeMsaaAndExtensions),
    };
    writeRows(p, rows);
}

// ---- CUDA: one row per device property

enum class CudaRowKind { One, Pair, Triple };

struct CudaRow {
    CudaRowKind kind;
    const char* report;
    const char* xml[3];
    void (*value)(const ReportCudaDevice&, int v[3]);
};

#define CUDA_VALUE(a, b, c) [](const ReportCudaDevice& d, int v[3]) { v[0] = (a); v[1] = (b); v[2] = (c); }

void writeCuda(Pass& p)
{
    if (p.in.cudaDevices.empty())
        return;
    static const CudaRow rows[] = {
        {CudaRowKind::One, "\t- Device name: %s", {"\n\t\t\tname=\"%s\""}, nullptr},
        {CudaRowKind::Pair, "\t- Compute Capability: %d.%d", {"\n\t\t\tcompute_capability=\"%d.%d\""},
         CUDA_VALUE(d.computeMajor, d.computeMinor, 0)},
        {CudaRowKind::One, "\t- Total Memory: %d MB", {"\n\t\t\ttotal_memory_mb=\"%d\""},
         CUDA_VALUE(static_cast<int>(d.totalMemBytes >> 20), 0, 0)},
        {CudaRowKind::One, "\t- Shader Clock Rate: %d MHz", {"\n\t\t\tshader_clock_mhz=\"%d\""},
         CUDA_VALUE(d.clockRateKHz / 1000, 0, 0)},
        {CudaRowKind::One, "\t- Multiprocessors: %d", {"\n\t\t\tmultiprocessors=\"%d\""},
         CUDA_VALUE(d.multiProcessorCount, 0, 0)},
        {CudaRowKind::One, "\t- Warp Size: %d", {"\n\t\t\twarp_size=\"%d\""}, CUDA_VALUE(d.warpSize, 0, 0)},
        {CudaRowKind::One, "\t- Max Threads Per Block: %d", {"\n\t\t\tmax_threads_per_block=\"%d\""},
         CUDA_VALUE(d.maxThreadsPerBlock, 0, 0)},
        {CudaRowKind::Triple,
         "\t- Threads Per Block: %d x %d x %d",
         {"\n\t\t\tmax_threads_per_block_x=\"%d\"", "\n\t\t\tmax_threads_per_block_y=\"%d\"",
          "\n\t\t\tmax_threads_per_block_z=\"%d\""},
         CUDA_VALUE(d.maxThreadsDim[0], d.maxThreadsDim[1], d.maxThreadsDim[2])},
        {CudaRowKind::Triple,
         "\t- Grid Size: %d x %d x %d",
         {"\n\t\t\tgrid_size_x=\"%d\"", "\n\t\t\tgrid_size_y=\"%d\"", "\n\t\t\tgrid_size_z=\"%d\""},
         CUDA_VALUE(d.maxGridSize[0], d.maxGridSize[1], d.maxGridSize[2])},
        {CudaRowKind::One, "\t- Registers Per Block: %d", {"\n\t\t\tregisters_per_block=\"%d\""},
         CUDA_VALUE(d.regsPerBlock, 0, 0)},
        {CudaRowKind::One, "\t- Texture Alignment: %d byte", {"\n\t\t\ttexture_alignment_bytes=\"%d\""},
         CUDA_VALUE(d.textureAlign, 0, 0)},
        {CudaRowKind::One, "\t- Total Constant Memory: %d Kb", {"\n\t\t\ttotal_constant_memory_kb=\"%d\""},
         CUDA_VALUE(d.totalConstantMemory / 1024, 0, 0)},
    };
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ NVIDIA CUDA Capabilities ]");
    p.doc.appendXml("\n\t\t<nvidia_cuda>");
    int index = 0;
    for (const ReportCudaDevice& device : p.in.cudaDevices) {
        p.doc.appendReportLine("- CUDA Device %d", index++);
        p.doc.appendXml("\n\t\t<cuda_device ");
        for (const CudaRow& row : rows) {
            if (!row.value) {  // the name
                p.doc.appendReportLine(row.report, device.name.c_str());
                p.doc.appendXml(row.xml[0], p.xml.escape(device.name.c_str()).c_str());
                continue;
            }
            int v[3] = {};
            row.value(device, v);
            switch (row.kind) {
            case CudaRowKind::One:
                p.doc.appendReportLine(row.report, v[0]);
                p.doc.appendXml(row.xml[0], v[0]);
                break;
            case CudaRowKind::Pair:
                p.doc.appendReportLine(row.report, v[0], v[1]);
                p.doc.appendXml(row.xml[0], v[0], v[1]);
                break;
            case CudaRowKind::Triple:
                p.doc.appendReportLine(row.report, v[0], v[1], v[2]);
                for (int k = 0; k < 3; ++k)
                    p.doc.appendXml(row.xml[k], v[k]);
                break;
            }
        }
        p.doc.appendXml("\n\t\t />");
    }
    p.doc.appendXml("\n\t\t</nvidia_cuda>");
}

// ---- OpenCL: one row per device parameter

enum class ClForm {
    Text,       // %s
    Number,     // %d
    Hex,        // 0x%.4X in both
    Mhz,        // R "%dMHz", X %d
    Kb,         // R "%dKB", X %d; the byte count shifted right by 10
    Mb,         // R "%dMB", X %d; shifted right by 20
    Bytes,      // R "%d Bytes", X %d
    YesNo,      // "YES"/"NO" in both
    Native,     // R "YES"/"NO", X 0 or 1
    TypeWords,  // "CPU / GPU ..." in both
    Sizes,      // "[%d ; %d ; %d]" in both
};

struct ClRow {
    const char* name;
    ClForm form;
    bool nvOnly;          // only for devices listing "cl_nv_device_attribute_query"
    const char* xmlName;  // null: the same as name
    const char* (*text)(const ReportClDevice&);
    uint64_t (*number)(const ReportClDevice&);
};

#define CL_TEXT(field) nullptr, [](const ReportClDevice& d) -> const char* { return d.field.c_str(); }, nullptr
#define CL_NUM(expr) nullptr, nullptr, [](const ReportClDevice& d) -> uint64_t { return static_cast<uint64_t>(expr); }
#define CL_NUM_NAMED(xmlName, expr) \
    xmlName, nullptr, [](const ReportClDevice& d) -> uint64_t { return static_cast<uint64_t>(expr); }

const ClRow kClRows[] = {
    {"CL_DEVICE_NAME", ClForm::Text, false, CL_TEXT(name)},
    {"CL_DEVICE_VENDOR", ClForm::Text, false, CL_TEXT(vendor)},
    {"CL_DRIVER_VERSION", ClForm::Text, false, CL_TEXT(driverVersion)},
    {"CL_DEVICE_PROFILE", ClForm::Text, false, CL_TEXT(profile)},
    {"CL_DEVICE_VERSION", ClForm::Text, false, CL_TEXT(version)},
    {"CL_DEVICE_TYPE", ClForm::TypeWords, false, CL_NUM(d.type)},
    {"CL_DEVICE_VENDOR_ID", ClForm::Hex, false, CL_NUM(d.vendorId)},
    {"CL_DEVICE_MAX_COMPUTE_UNITS", ClForm::Number, false, CL_NUM(d.maxComputeUnits)},
    {"CL_DEVICE_MAX_CLOCK_FREQUENCY", ClForm::Mhz, false, CL_NUM_NAMED("CL_DEVICE_MAX_CLOCK_FREQUENCY_MHZ", d.maxClockMHz)},
    {"CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR", ClForm::Number, true, CL_NUM(d.nvComputeCapabilityMajor)},
    {"CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR", ClForm::Number, true, CL_NUM(d.nvComputeCapabilityMinor)},
    {"CL_NV_DEVICE_REGISTERS_PER_BLOCK", ClForm::Number, true, CL_NUM(d.nvRegistersPerBlock)},
    {"CL_NV_DEVICE_WARP_SIZE", ClForm::Number, true, CL_NUM(d.nvWarpSize)},
    {"CL_NV_DEVICE_GPU_OVERLAP", ClForm::Number, true, CL_NUM(d.nvGpuOverlap)},
    {"CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT", ClForm::Number, true, CL_NUM(d.nvKernelExecTimeout)},
    {"CL_NV_DEVICE_INTEGRATED_MEMORY", ClForm::Number, true, CL_NUM(d.nvIntegratedMemory)},
    {"CL_DEVICE_ADDRESS_BITS", ClForm::Number, false, CL_NUM(d.addressBits)},
    {"CL_DEVICE_MAX_MEM_ALLOC_SIZE", ClForm::Kb, false, CL_NUM_NAMED("CL_DEVICE_MAX_MEM_ALLOC_SIZE_KB", d.maxMemAllocSize)},
    {"CL_DEVICE_GLOBAL_MEM_SIZE", ClForm::Mb, false, CL_NUM_NAMED("CL_DEVICE_GLOBAL_MEM_SIZE_MB", d.globalMemSize)},
    {"CL_DEVICE_MAX_PARAMETER_SIZE", ClForm::Number, false, CL_NUM(d.maxParameterSize)},
    {"CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE", ClForm::Bytes, false, CL_NUM(d.globalMemCachelineSize)},
    {"CL_DEVICE_GLOBAL_MEM_CACHE_SIZE", ClForm::Kb, false, CL_NUM(d.globalMemCacheSize)},
    {"CL_DEVICE_ERROR_CORRECTION_SUPPORT", ClForm::YesNo, false, CL_NUM(d.errorCorrectionSupport)},
    {"CL_DEVICE_LOCAL_MEM_TYPE", ClForm::Text, false, CL_TEXT(localMemTypeText)},
    {"CL_DEVICE_LOCAL_MEM_SIZE", ClForm::Kb, false, CL_NUM_NAMED("CL_DEVICE_LOCAL_MEM_SIZE_KB", d.localMemSize)},
    {"CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE", ClForm::Kb, false,
     CL_NUM_NAMED("CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE_KB", d.maxConstantBufferSize)},
    {"CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS", ClForm::Number, false, CL_NUM(d.maxWorkItemDimensions)},
    {"CL_DEVICE_MAX_WORK_ITEM_SIZES", ClForm::Sizes, false, CL_NUM(d.maxWorkItemSizes[0])},
    {"CL_DEVICE_MAX_WORK_GROUP_SIZE", ClForm::Number, false, CL_NUM(d.maxWorkGroupSize)},
    {"CL_EXEC_NATIVE_KERNEL", ClForm::Native, false, CL_NUM(d.nativeKernelSupported)},
    {"CL_DEVICE_IMAGE_SUPPORT", ClForm::YesNo, false, CL_NUM(d.imageSupport)},
    {"CL_DEVICE_MAX_READ_IMAGE_ARGS", ClForm::Number, false, CL_NUM(d.maxReadImageArgs)},
    {"CL_DEVICE_MAX_WRITE_IMAGE_ARGS", ClForm::Number, false, CL_NUM(d.maxWriteImageArgs)},
    {"CL_DEVICE_IMAGE2D_MAX_WIDTH", ClForm::Number, false, CL_NUM(d.image2dMaxWidth)},
    {"CL_DEVICE_IMAGE2D_MAX_HEIGHT", ClForm::Number, false, CL_NUM(d.image2dMaxHeight)},
    {"CL_DEVICE_IMAGE3D_MAX_WIDTH", ClForm::Number, false, CL_NUM(d.image3dMaxWidth)},
    {"CL_DEVICE_IMAGE3D_MAX_HEIGHT", ClForm::Number, false, CL_NUM(d.image3dMaxHeight)},
    {"CL_DEVICE_IMAGE3D_MAX_DEPTH", ClForm::Number, false, CL_NUM(d.image3dMaxDepth)},
    {"CL_DEVICE_MAX_SAMPLERS", ClForm::Number, false, CL_NUM(d.maxSamplers)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR", ClForm::Number, false, CL_NUM(d.preferredVectorWidthChar)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT", ClForm::Number, false, CL_NUM(d.preferredVectorWidthShort)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT", ClForm::Number, false, CL_NUM(d.preferredVectorWidthInt)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG", ClForm::Number, false, CL_NUM(d.preferredVectorWidthLong)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT", ClForm::Number, false, CL_NUM(d.preferredVectorWidthFloat)},
    {"CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE", ClForm::Number, false, CL_NUM(d.preferredVectorWidthDouble)},
    {"CL_DEVICE_EXTENSIONS", ClForm::Number, false, CL_NUM(d.extensions.size())},
};

bool listsNvAttributeQuery(const ReportClDevice& d)
{
    for (const std::string& e : d.extensions)
        if (e.compare(0, 127, "cl_nv_device_attribute_query") == 0)
            return true;
    return false;
}

void writeClRow(Pass& p, const ClRow& row, const ReportClDevice& d)
{
    char report[256] = {}, xml[256] = {};
    std::string xmlText;  // an escaped text value
    const uint64_t n = row.number ? row.number(d) : 0;
    const int i = static_cast<int>(n);
    switch (row.form) {
    case ClForm::Text:
        snprintf(report, sizeof report, "%s", row.text(d));
        xmlText = p.xml.escape(row.text(d));
        break;
    case ClForm::Number:
        snprintf(report, sizeof report, "%d", i);
        snprintf(xml, sizeof xml, "%d", i);
        break;
    case ClForm::Hex:
        snprintf(report, sizeof report, "0x%.4X", static_cast<unsigned>(n));
        snprintf(xml, sizeof xml, "0x%.4X", static_cast<unsigned>(n));
        break;
    case ClForm::Mhz:
        snprintf(report, sizeof report, "%dMHz", i);
        snprintf(xml, sizeof xml, "%d", i);
        break;
    case ClForm::Kb:
        snprintf(report, sizeof report, "%dKB", static_cast<int>(n >> 10));
        snprintf(xml, sizeof xml, "%d", static_cast<int>(n >> 10));
        break;
    case ClForm::Mb:
        snprintf(report, sizeof report, "%dMB", static_cast<int>(n >> 20));
        snprintf(xml, sizeof xml, "%d", static_cast<int>(n >> 20));
        break;
    case ClForm::Bytes:
        snprintf(report, sizeof report, "%d Bytes", i);
        snprintf(xml, sizeof xml, "%d", i);
        break;
    case ClForm::YesNo:
        snprintf(report, sizeof report, "%s", n ? "YES" : "NO");
        snprintf(xml, sizeof xml, "%s", n ? "YES" : "NO");
        break;
    case ClForm::Native:
        snprintf(report, sizeof report, "%s", n == 1 ? "YES" : "NO");
        snprintf(xml, sizeof xml, "%d", i);
        break;
    case ClForm::TypeWords:
        clDeviceTypeWords(n, report, sizeof report);
        snprintf(xml, sizeof xml, "%s", report);
        break;
    case ClForm::Sizes:
        snprintf(report, sizeof report, "[%d ; %d ; %d]", static_cast<int>(d.maxWorkItemSizes[0]),
                 static_cast<int>(d.maxWorkItemSizes[1]), static_cast<int>(d.maxWorkItemSizes[2]));
        snprintf(xml, sizeof xml, "%s", report);
        break;
    }
    p.doc.appendReportLine("\t- %s: %s", row.name, report);
    p.doc.appendXml("\n\t\t\t\t%s=\"%s\"", row.xmlName ? row.xmlName : row.name,
                    row.form == ClForm::Text ? xmlText.c_str() : xml);
}

void writeOpenCl(Pass& p)
{
    const std::vector<ReportClPlatform>& platforms = p.in.clPlatforms;
    if (platforms.empty())
        return;
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ OpenCL Capabilities ]");
    p.doc.appendXml("\n\t\t<opencl num_platforms=\"%d\">", static_cast<int>(platforms.size()));
    p.doc.appendReportLine("- Num OpenCL platforms: %d", static_cast<int>(platforms.size()));
    for (const ReportClPlatform& platform : platforms) {
        struct { const char* report; const char* xml; const std::string& value; } texts[] = {
            {"- Name: %s", "\n\t\t\tname=\"%s\"", platform.name},
            {"- Version: %s", "\n\t\t\tversion=\"%s\"", platform.version},
            {"- Profile: %s", "\n\t\t\tprofile=\"%s\"", platform.profile},
            {"- Vendor: %s", "\n\t\t\tvendor=\"%s\"", platform.vendor},
        };
        p.doc.appendXml("\n\t\t<platform ");
        for (const auto& t : texts) {
            p.doc.appendReportLine(t.report, t.value.c_str());
            p.doc.appendXml(t.xml, p.xml.escape(t.value.c_str()).c_str());
        }
        const int devices = static_cast<int>(platform.devices.size());
        p.doc.appendReportLine("- Num devices: %d", devices);
        p.doc.appendXml("\n\t\t\tdevices=\"%d\"", devices);
        p.doc.appendXml("\n\t\t />");
        for (const ReportClDevice& device : platform.devices) {
            p.doc.appendXml("\n\t\t\t<device ");
            p.doc.appendReportLine("%s", "");
            const bool nv = listsNvAttributeQuery(device);
            for (const ClRow& row : kClRows)
                if (!row.nvOnly || nv)
                    writeClRow(p, row, device);
            p.doc.appendXml("\n\t\t\t />");
            if (!device.extensions.empty()) {
                p.doc.appendReportLine("\t- Extensions:");
                p.doc.appendXml("\n\t\t\t\t<extensions>");
                for (const std::string& e : device.extensions) {
                    p.doc.appendReportLine("\t\t- %s", e.c_str());
                    p.doc.appendXml("\n\t\t\t\t\t<li>\"%s\"</li>", p.xml.escape(e.c_str()).c_str());
                }
                p.doc.appendXml("\n\t\t\t\t</extensions>");
            }
        }
    }
    p.doc.appendXml("\n\t\t</opencl>");
}

// ---- Vulkan: the report has the detailed window's lines; the XML one
// element per device with the same tables. The runtime's texts are UTF-8:
// the report has them in its code page, the XML as characters.

void appendUtf8Lines(Pass& p, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        p.doc.appendReportLine("%s", codePageFromUtf8(line.c_str(), p.in.codePage).c_str());
}

void writeVulkanDeviceXml(Pass& p, const XmlEncoder& utf8, const Pelicornm::VulkanDeviceInfo& d)
{
    using namespace Pelicornm;
    struct {
        const char* name;
        std::string value;
        bool shown;
    } attributes[] = {
        {"name", d.name, true},
        {"type", vulkanDeviceTypeText(d.type), true},
        {"api_version", formatVulkanApiVersion(d.apiVersion), true},
        {"driver_version", vulkanDriverVersionText(d), true},
        {"vendor_id", formatVulkanId(d.vendorId), true},
        {"device_id", formatVulkanId(d.deviceId), true},
        {"driver_name", d.driverName, d.hasDriverProperties},
        {"driver_info", d.driverInfo, d.hasDriverProperties},
    };
    p.doc.appendXml("\n\t\t\t<device ");
    for (const auto& a : attributes)
        if (a.shown)
            p.doc.appendXml("\n\t\t\t\t%s=\"%s\"", a.name, utf8.escape(a.value.c_str()).c_str());
    p.doc.appendXml("\n\t\t\t>");
    size_t count = 0;
    const VulkanLimitRow* limits = vulkanLimitRows(&count);
    p.doc.appendXml("\n\t\t\t\t<limits ");
    for (size_t i = 0; i < count; ++i)
        p.doc.appendXml("\n\t\t\t\t\t%s=\"%s\"", limits[i].name, formatVulkanLimit(d.limits, limits[i]).c_str());
    p.doc.appendXml("\n\t\t\t\t />");
    const VulkanFeatureRow* features = vulkanFeatureRows(&count);
    p.doc.appendXml("\n\t\t\t\t<features ");
    for (size_t i = 0; i < count; ++i)
        p.doc.appendXml("\n\t\t\t\t\t%s=\"%d\"", features[i].name, vulkanFeature(d.features, features[i]) ? 1 : 0);
    p.doc.appendXml("\n\t\t\t\t />");
    for (size_t i = 0; i < d.memoryHeaps.size(); ++i)
        p.doc.appendXml("\n\t\t\t\t<memory_heap index=\"%d\" size_bytes=\"%llu\" size_mb=\"%llu\" device_local=\"%s\" />",
                        static_cast<int>(i), static_cast<unsigned long long>(d.memoryHeaps[i].size),
                        static_cast<unsigned long long>(d.memoryHeaps[i].size >> 20),
                        (d.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) ? "yes" : "no");
    for (size_t i = 0; i < d.memoryTypes.size(); ++i)
        p.doc.appendXml("\n\t\t\t\t<memory_type index=\"%d\" heap=\"%u\" flags=\"%s\" />", static_cast<int>(i),
                        d.memoryTypes[i].heapIndex, formatVulkanMemoryPropertyFlags(d.memoryTypes[i].flags).c_str());
    for (size_t i = 0; i < d.queueFamilies.size(); ++i)
        p.doc.appendXml("\n\t\t\t\t<queue_family index=\"%d\" count=\"%u\" flags=\"%s\" />", static_cast<int>(i),
                        d.queueFamilies[i].count, formatVulkanQueueFlags(d.queueFamilies[i].flags).c_str());
    p.doc.appendXml("\n\t\t\t\t<extensions num_extensions=\"%d\">", static_cast<int>(d.extensions.size()));
    for (const VulkanExtension& e : d.extensions)
        p.doc.appendXml("\n\t\t\t\t\t<li version=\"%u\">%s</li>", e.version, utf8.escape(e.name).c_str());
    p.doc.appendXml("\n\t\t\t\t</extensions>");
    p.doc.appendXml("\n\t\t\t</device>");
}

void writeVulkan(Pass& p)
{
    const Pelicornm::VulkanInventory* inv = p.in.vulkan;
    if (!inv || !inv->available)
        return;
    const XmlEncoder utf8(CP_UTF8);
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ Vulkan Capabilities ]");
    p.doc.appendReportLine("- Num Vulkan devices: %d", static_cast<int>(inv->devices.size()));
    appendUtf8Lines(p, Pelicornm::vulkanInstanceLines(*inv));
    p.doc.appendXml("\n\t\t<vulkan instance_version=\"%s\" num_devices=\"%d\">",
                    Pelicornm::formatVulkanApiVersion(inv->instanceVersion).c_str(), static_cast<int>(inv->devices.size()));
    p.doc.appendXml("\n\t\t\t<instance_extensions>");
    for (const Pelicornm::VulkanExtension& e : inv->instanceExtensions)
        p.doc.appendXml("\n\t\t\t\t<li version=\"%u\">%s</li>", e.version, utf8.escape(e.name).c_str());
    p.doc.appendXml("\n\t\t\t</instance_extensions>");
    p.doc.appendXml("\n\t\t\t<layers>");
    for (const Pelicornm::VulkanLayer& l : inv->layers)
        p.doc.appendXml("\n\t\t\t\t<layer name=\"%s\" api_version=\"%s\" version=\"%u\" description=\"%s\" />",
                        utf8.escape(l.name).c_str(), Pelicornm::formatVulkanApiVersion(l.apiVersion).c_str(),
                        l.implementationVersion, utf8.escape(l.description).c_str());
    p.doc.appendXml("\n\t\t\t</layers>");
    for (size_t i = 0; i < inv->devices.size(); ++i) {
        p.doc.appendReportLine("%s", "");
        p.doc.appendReportLine("- Vulkan Device %d", static_cast<int>(i));
        appendUtf8Lines(p, Pelicornm::vulkanDeviceLines(inv->devices[i]));
        writeVulkanDeviceXml(p, utf8, inv->devices[i]);
    }
    p.doc.appendXml("\n\t\t</vulkan>");
}

// ---- Direct3D: the report has the detailed window's lines; the XML one
// element per adapter, with the facts of the same tables (a fact the runtime
// did not report is left out).

template <typename Row, typename Facts>
void writeD3dFactsXml(Pass& p, const char* element, const Facts& facts, const Row* rows, size_t count,
                      const char* levelAttributes)
{
    p.doc.appendXml("\n\t\t\t\t<%s available=\"%d\"%s", element, facts.available ? 1 : 0, levelAttributes);
    for (size_t i = 0; facts.available && i < count; ++i)
        if (facts.*rows[i].field != Pelicornm::kD3dNotReported)
            p.doc.appendXml(" %s=\"%d\"", rows[i].key, facts.*rows[i].field);
    p.doc.appendXml(" />");
}

void writeD3dAdapterXml(Pass& p, const XmlEncoder& utf8, const Pelicornm::D3dAdapterInfo& a)
{
    using namespace Pelicornm;
    const D3dAdapterDesc& d = a.desc;
    p.doc.appendXml("\n\t\t\t<adapter description=\"%s\" vendor_id=\"%s\" device_id=\"%s\" subsys_id=\"0x%08X\" "
                    "revision=\"0x%02X\" luid=\"%s\" dedicated_video_memory_mb=\"%llu\" "
                    "dedicated_system_memory_mb=\"%llu\" shared_system_memory_mb=\"%llu\" software=\"%d\">",
                    utf8.escape(d.description.c_str()).c_str(), formatD3dId(d.vendorId).c_str(),
                    formatD3dId(d.deviceId).c_str(), d.subSysId, d.revision, formatD3dLuid(d).c_str(),
                    static_cast<unsigned long long>(d.dedicatedVideoMemory >> 20),
                    static_cast<unsigned long long>(d.dedicatedSystemMemory >> 20),
                    static_cast<unsigned long long>(d.sharedSystemMemory >> 20), d.software ? 1 : 0);
    size_t count = 0;
    const D3d11FactRow* rows11 = d3d11FactRows(&count);
    const std::string level11 =
        a.d3d11.available ? " feature_level=\"" + formatD3dFeatureLevel(a.d3d11.featureLevel) + "\"" : std::string();
    writeD3dFactsXml(p, "d3d11", a.d3d11, rows11, count, level11.c_str());
    const D3d12FactRow* rows12 = d3d12FactRows(&count);
    std::string level12;
    if (a.d3d12.available && a.d3d12.featureLevel)
        level12 += " feature_level=\"" + formatD3dFeatureLevel(a.d3d12.featureLevel) + "\"";
    if (a.d3d12.available && a.d3d12.shaderModel)
        level12 += " shader_model=\"" + formatD3dShaderModel(a.d3d12.shaderModel) + "\"";
    writeD3dFactsXml(p, "d3d12", a.d3d12, rows12, count, level12.c_str());
    p.doc.appendXml("\n\t\t\t</adapter>");
}

void writeD3d(Pass& p)
{
    const Pelicornm::D3dInventory* inv = p.in.d3d;
    if (!inv || !inv->dxgi)
        return;
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    const XmlEncoder utf8(CP_UTF8);
    p.doc.appendReportLine("===================================[ Direct3D Capabilities ]");
    p.doc.appendReportLine("- Num Direct3D adapters: %d", static_cast<int>(inv->adapters.size()));
    p.doc.appendReportLine("- Runtimes: %s", Pelicornm::d3dRuntimesText(*inv).c_str());
    p.doc.appendXml("\n\t\t<direct3d runtimes=\"%s\" num_adapters=\"%d\">", Pelicornm::d3dRuntimesText(*inv).c_str(),
                    static_cast<int>(inv->adapters.size()));
    for (size_t i = 0; i < inv->adapters.size(); ++i) {
        p.doc.appendReportLine("%s", "");
        p.doc.appendReportLine("- Direct3D Adapter %d", static_cast<int>(i));
        appendUtf8Lines(p, Pelicornm::d3dAdapterLines(inv->adapters[i]));
        writeD3dAdapterXml(p, utf8, inv->adapters[i]);
    }
    p.doc.appendXml("\n\t\t</direct3d>");
}

// ---- Live values of GPU 0, each with the interface it came from.

void writeLiveSensors(Pass& p)
{
    Pelicornm::LiveSensors live;
    if (!p.f.readLiveSensors(&live))
        return;
    int count = 0;
    const Pelicornm::LiveSensorField* fields = Pelicornm::liveSensorFields(&count);
    bool any = false;
    for (int i = 0; i < count; ++i)
        any = any || (live.*fields[i].member).present();
    if (!any)
        return;
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ Live Sensors ]");
    p.doc.appendXml("\n\t\t<live_sensors gpu=\"0\">");
    char value[64];
    for (int i = 0; i < count; ++i) {
        const Pelicornm::LiveSensorField& f = fields[i];
        const Pelicornm::SensorValue& v = live.*f.member;
        if (!v.present())
            continue;
        formatLiveSensorValue(value, sizeof value, f, v.value);
        const char* source = Pelicornm::sensorSourceName(v.source);
        p.doc.appendReportLine("- %s: %s (%s)", f.label, value, source);
        snprintf(value, sizeof value, "%.*f", f.decimals, v.value);
        p.doc.appendXml("\n\t\t\t<sensor name=\"%s\" value=\"%s\" unit=\"%s\" source=\"%s\" />", f.key, value,
                        p.xml.escape(f.unit).c_str(), p.xml.escape(source).c_str());
    }
    p.doc.appendXml("\n\t\t</live_sensors>");
}

// ---- Misc.

void writeThreadControl(Pass& p)
{
    if (p.f.getVendorKind() != 1 || !p.f.isWindowsNtFamily())
        return;
    unsigned long value = 0;
    const ThreadControlRead read = p.f.readOglThreadControl(&value);
    if (read == ThreadControlRead::Skipped)
        return;
    p.doc.appendXml("\n\t\t<OGL_ThreadControl ");
    const char* state = "Auto-Select";
    if (read == ThreadControlRead::Read && value == 2)
        state = "Disabled";
    else if (read == ThreadControlRead::Read && value == 1)
        state = "Enabled";
    p.doc.appendReportLine("- NVIDIA OGL_ThreadControl: %s", state);
    p.doc.appendXml("state=\"%s\" />", state);
}

void writeControlPanel(Pass& p)
{
    if (p.f.getVendorKind() != 1 || p.f.getCplCoreTemperature() == 0)
        return;
    static const Row rows[] = {
        fixed("", nullptr),
        fixed("", nullptr),
        fixed("===================================[ NVIDIA Control Panel ]", "\n\t\t<NVIDIA_CPL "),
        number("- NVIDIA CPL: Core Temperature: %d degrees", "\n\t\t\tcore_temperature=\"%d\"",
               NUM(p.f.getCplCoreTemperature())),
        text("- NVIDIA CPL: Display Adapter: %s", "\n\t\t\tdisplay_adapter=\"%s\"", TXT(p.f.getCplDisplayAdapter()), 0,
             RowIf::NotEmpty),
        text("- NVIDIA CPL: Display Board: [%s]", "\n\t\t\tdisplay_board=\"[%s]\"", TXT(p.f.getCplDisplayBoard()), 0,
             RowIf::NotEmpty),
        text("- NVIDIA CPL: Display Driver: %s", "\n\t\t\tdisplay_driver=\"%s\"", TXT(p.f.getCplDisplayDriver()), 0,
             RowIf::NotEmpty),
        text("- NVIDIA CPL: Bus Mode: %s", "\n\t\t\tbus_mode=\"%s\"", TXT(p.f.getCplBusMode()), 0, RowIf::NotEmpty),
        number("- NVIDIA CPL: Bus transfer rate: %dX", "\n\t\t\tbus_transfert_rate=\"%d\"",
               NUM(p.f.getCplBusTransferRate())),
        number("- NVIDIA CPL: Video Memory Size: %d MBytes", "\n\t\t\tvideo_memory_size=\"%d\"",
               NUM(p.f.getCplVideoMemoryMB())),
        number("- NVIDIA CPL: Number of GPUs: %d", "\n\t\t\tnum_gpus=\"%d\"", NUM(p.f.getCplGpuCount())),
        number("- NVIDIA CPL: Number of SLI GPUs: %d", "\n\t\t\tnum_sli_gpus=\"%d\"", NUM(p.f.getCplSliGpuCount())),
        text("- NVIDIA CPL: SLI rendering mode: %s", "\n\t\t\tsli_rendering_mode=\"%s\"", TXT(p.f.getCplSliMode())),
        fixed(nullptr, "\n\t\t/>"),
    };
    writeRows(p, rows);
}

void writeMisc(Pass& p)
{
    if (!p.in.isVistaFlag) {
        p.doc.appendReportLine("%s", "");
        p.doc.appendReportLine("%s", "");
        p.doc.appendReportLine("===================================[ Misc. ]");
        writeThreadControl(p);
        writeControlPanel(p);
    }
    p.doc.appendXml("\n\t</graphics_controller>");
}

// ---- related links

void writeDriverLinks(Pass& p)
{
    if (!p.in.driverLinksSet)
        return;
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ Related Graphics Drivers ]");
    p.doc.appendXml("\n\t<graphics_drivers>");
    for (const ReportLink& link : p.in.driverLinks) {
        p.doc.appendReportLine("- %s", link.url.c_str());
        p.doc.appendXml("\n\t\t<driver url=\"%s\" />", p.xml.escape(link.url.c_str()).c_str());
    }
    p.doc.appendXml("\n\t</graphics_drivers>");
}

void writeReviewLinks(Pass& p)
{
    if (!p.in.reviewLinksSet)
        return;
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("%s", "");
    p.doc.appendReportLine("===================================[ Related Graphics Cards Reviews ]");
    p.doc.appendXml("\n\t<graphics_cards_reviews>");
    const char* matching = p.f.getDisplayDeviceString();
    if (isEmpty(matching))
        matching = orEmpty(p.f.getGlRenderer());
    for (const ReportLink& link : p.in.reviewLinks) {
        if (!strstr(matching, link.matchKey.c_str()))
            continue;
        p.doc.appendReportLine("- %s", link.url.c_str());
        p.doc.appendXml("\n\t\t\t<review url=\"%s\" />", p.xml.escape(link.url.c_str()).c_str());
    }
    p.doc.appendXml("\n\t</graphics_cards_reviews>");
}

} // namespace

const char* memoryTypeText(int type)
{
    static const char* const names[] = {"SDRAM", "DDR1", "DDR2", "GDDR2", "GDDR3", "GDDR4", "DDR3", "GDDR5"};
    if (type >= 1 && type <= 8)
        return names[type - 1];
    return "unknown";
}

const char* videoMemoryTypeText(int nvType, const char* dbType)
{
    const char* text = memoryTypeText(nvType);
    if (std::strcmp(text, "unknown") == 0 && !isEmpty(dbType))
        return dbType;
    return text;
}

void clDeviceTypeWords(uint64_t type, char* out, size_t size)
{
    static const struct { uint64_t bit; const char* word; } words[] = {
        {2, "CPU"}, {4, "GPU"}, {8, "ACCELERATOR"}, {1, "DEFAULT"}};
    std::string text;
    for (const auto& w : words) {
        if (!(type & w.bit))
            continue;
        if (!text.empty())
            text += " / ";
        text += w.word;
    }
    snprintf(out, size, "%s", text.c_str());
}

bool extractDriverKeyGuid(const char* path, char* out, size_t size)
{
    if (!path || !out || size == 0)
        return false;
    const char* open = strchr(path, '{');
    if (!open)
        return false;
    const char* close = strchr(open + 1, '}');
    if (!close)
        return false;
    size_t length = static_cast<size_t>(close - open - 1);
    if (length > 255)
        length = 255;
    if (length >= size)
        length = size - 1;
    memcpy(out, open + 1, length);
    out[length] = '\0';
    return true;
}

void buildReportDocument(ReportFacade& facade, const ReportInputs& inputs, ReportDocument& doc)
{
    Pass p{facade, inputs, doc, XmlEncoder(inputs.codePage)};
    writeHeader(p);
    writeSystem(p);
    if (!facade.isPrimaryAdapterFound()) {
        writeNoAdapter(p);
        return;
    }
    writeAdapter(p);
    writeOpenGl(p);
    writeCuda(p);
    writeOpenCl(p);
    writeVulkan(p);
    writeD3d(p);
    writeLiveSensors(p);
    writeMisc(p);
    writeDriverLinks(p);
    writeReviewLinks(p);
}

} // namespace quarvel

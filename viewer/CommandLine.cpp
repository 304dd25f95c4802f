#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ViewerSettings.h"
#include "net/HttpText.h"

namespace quarvel {

namespace {

OptionTarget flag(bool& b) { OptionTarget t; t.flag = &b; return t; }
OptionTarget number(int& n) { OptionTarget t; t.number = &n; return t; }
OptionTarget number(std::atomic<int>& n) { OptionTarget t; t.atomicNumber = &n; return t; }
OptionTarget unsignedNumber(unsigned int& n) { OptionTarget t; t.unsignedNumber = &n; return t; }
OptionTarget real(float& f) { OptionTarget t; t.real = &f; return t; }
OptionTarget deviceIndex(std::atomic<int>& index, std::atomic<bool>& isSet)
{
    OptionTarget t;
    t.atomicNumber = &index;
    t.atomicFlag = &isSet;
    return t;
}
template <size_t N>
OptionTarget path(char (&buffer)[N])
{
    OptionTarget t;
    t.text = buffer;
    t.textSize = N;
    return t;
}
OptionTarget none() { return OptionTarget(); }

void storeNumber(const OptionTarget& t, int v)
{
    if (t.number)
        *t.number = v;
    if (t.atomicNumber)
        *t.atomicNumber = v;
    if (t.unsignedNumber)
        *t.unsignedNumber = static_cast<unsigned int>(v);
}

void storeFlag(const OptionTarget& t, bool v)
{
    if (t.flag)
        *t.flag = v;
    if (t.atomicFlag)
        *t.atomicFlag = v;
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Reads the integer after the option text at found as "%d" would (blanks
// skipped, an optional sign, decimal digits), but a value outside the int
// range is a failed conversion rather than an undefined one.
bool readInt(const char* found, const char* optionText, int* out)
{
    const char* digits = found + strlen(optionText);
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll(digits, &end, 10);
    if (end == digits || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Reads "<option text>%f" starting at the found text.
bool readFloat(const char* found, const char* optionText, float* out)
{
    char format[96];
    snprintf(format, sizeof format, "%s%%f", optionText);
    return sscanf(found, format, out) == 1;
}

// The file name after the option text at found: quoted or up to a blank.
void readPath(const char* commandLine, const char* found, const char* optionText, char* out, size_t size)
{
    const char* p = found + strlen(optionText);
    const bool wholeArgumentQuoted = found > commandLine && found[-1] == '"';
    char end = ' ';
    if (*p == '"') {
        end = '"';
        ++p;
    } else if (wholeArgumentQuoted) {
        end = '"';
    }
    size_t n = 0;
    while (p[n] && p[n] != end && !(end == ' ' && (p[n] == '\t' || p[n] == '\r' || p[n] == '\n')))
        ++n;
    if (n >= size)
        n = 0;
    memcpy(out, p, n);
    out[n] = '\0';
}

void applyOption(const CommandLineOption& o, const char* commandLine, const char* found)
{
    int n = 0;
    float f = 0.0f;
    switch (o.kind) {
    case OptionKind::SetFlag:
        storeFlag(o.target, o.value != 0);
        break;
    case OptionKind::SetNumber:
        storeNumber(o.target, o.value);
        break;
    case OptionKind::SetGlVersion:
        startupSettings().glMajor = o.value / 10;
        startupSettings().glMinor = o.value % 10;
        break;
    case OptionKind::ReadInt:
    case OptionKind::ReadUnsigned:
        if (readInt(found, o.text, &n))
            storeNumber(o.target, n);
        break;
    case OptionKind::ReadSegments:
        if (readInt(found, o.text, &n))
            storeNumber(o.target, n == 0 ? 1 : n);
        break;
    case OptionKind::ReadWindowSize:
        if (readInt(found, o.text, &n))
            storeNumber(o.target, clampInt(n, 1, kLargestDemoWindowSize));
        break;
    case OptionKind::ReadDeviceIndex:
        if (readInt(found, o.text, &n)) {
            storeNumber(o.target, n);
            storeFlag(o.target, true);
        }
        break;
    case OptionKind::ReadServer:
        applyUpdateServerOption(found);
        break;
    case OptionKind::ReadPath:
        if (o.target.text && o.target.textSize)
            readPath(commandLine, found, o.text, o.target.text, o.target.textSize);
        break;
    case OptionKind::ReadFloat:
        if (readFloat(found, o.text, &f) && o.target.real)
            *o.target.real = f;
        break;
    }
}

} // namespace

const CommandLineOption* commandLineOptions(size_t* count)
{
    ViewerStartupSettings& st = startupSettings();
    DemoSettings& d = demoSettings();
    ClDemoSettings& c = clDemoSettings();
    DemoOptions& o = demoOptions();
    using K = OptionKind;
    static const CommandLineOption table[] = {
        {"/gl30", K::SetGlVersion, none(), 30},
        {"/gl31", K::SetGlVersion, none(), 31},
        {"/gl32", K::SetGlVersion, none(), 32},
        {"/disable_gl3_torus_radeon_fix", K::SetFlag, flag(o.torusRadeonFix), 0},
        {"/disable_gl_render_in_cl_demos", K::SetFlag, flag(c.glRenderInClDemos), 0},
        {"/demo_msaa=", K::ReadInt, number(d.msaaSamples), 0},
        {"/demo_win_width=", K::ReadWindowSize, number(d.windowWidth), 0},
        {"/demo_win_height=", K::ReadWindowSize, number(d.windowHeight), 0},
        {"/cl_log_results", K::SetFlag, flag(d.logResults), 1},
        {"/bench_log_results", K::SetFlag, flag(d.logResults), 1},
        {"/cl_duration=", K::ReadUnsigned, unsignedNumber(d.benchDurationMs), 0},
        {"/bench_duration=", K::ReadUnsigned, unsignedNumber(d.benchDurationMs), 0},
        {"/close_app_end_of_demo", K::SetFlag, flag(d.closeAppAtEnd), 1},
        {"/start_demo_cl_deformer", K::SetFlag, flag(o.startDemo[kStartClDeformer]), 1},
        {"/start_demo_cl_postfx", K::SetFlag, flag(o.startDemo[kStartClPostfx]), 1},
        {"/start_demo_cl_particles", K::SetFlag, flag(o.startDemo[kStartClParticles]), 1},
        {"/start_demo_cl_julia", K::SetFlag, flag(o.startDemo[kStartClJulia]), 1},
        {"/start_demo_gl3_torus", K::SetFlag, flag(o.startDemo[kStartGl3Torus]), 1},
        {"/start_demo_gl3_triangle", K::SetFlag, flag(o.startDemo[kStartGl3Triangle]), 1},
        {"/start_demo_gl2_furry_cube", K::SetFlag, flag(o.startDemo[kStartGl2FurryCube]), 1},
        {"/start_demo_gl2_hdr_dof", K::SetFlag, flag(o.startDemo[kStartGl2HdrDof]), 1},
        {"/start_demo_gl2_gi", K::SetFlag, flag(o.startDemo[kStartGl2Gi]), 1},
        {"/start_demo_gl2_soft_shadows", K::SetFlag, flag(o.startDemo[kStartGl2SoftShadows]), 1},
        {"/start_demo_gl2_point_sprite", K::SetFlag, flag(o.startDemo[kStartGl2PointSprite]), 1},
        {"/start_demo_gl2_vtf", K::SetFlag, flag(o.startDemo[kStartGl2Vtf]), 1},
        {"/start_demo_gl2_toon", K::SetFlag, flag(o.startDemo[kStartGl2Toon]), 1},
        {"/start_demo_gl2_simple_torus", K::SetFlag, flag(o.startDemo[kStartGl2SimpleTorus]), 1},
        {"/cl_gpu", K::SetNumber, number(d.clDeviceType), kClDeviceTypeGpu},
        {"/cl_cpu", K::SetNumber, number(d.clDeviceType), kClDeviceTypeCpu},
        {"/cl_device_index=", K::ReadDeviceIndex, deviceIndex(c.deviceIndexOverride, c.hasDeviceIndexOverride), 0},
        {"/gl4_tess_level_outer=", K::ReadFloat, real(o.tessLevelOuter), 0},
        {"/gl4_tess_level_inner=", K::ReadFloat, real(o.tessLevelInner), 0},
        {"/gl4_no_tess_level_anim", K::SetFlag, flag(o.tessLevelAnimation), 0},
        {"/cl_surface_segs_x=", K::ReadSegments, number(c.surfaceSegmentsX), 0},
        {"/cl_surface_segs_z=", K::ReadSegments, number(c.surfaceSegmentsZ), 0},
        {"/cl_kernel_workload=", K::ReadInt, number(c.workloadSin), 0},
        {"/cl_kernel_workload_sin=", K::ReadInt, number(c.workloadSin), 0},
        {"/cl_kernel_workload_sin_do_check", K::SetFlag, flag(c.workloadSinCheck), 1},
        {"/cl_demo_native_sin_disabled", K::SetFlag, flag(c.nativeSin), 0},
        {"/cl_demo_explicit_workgroup_size_disabled", K::SetFlag, flag(c.explicitWorkgroupSize), 0},
        {"/cl_kernel_workload_mad=", K::ReadInt, number(c.workloadMad), 0},
        {"/cl_demo_use_local_mem", K::SetFlag, flag(c.useLocalMem), 1},
        {"/cl_particles_gpu=", K::ReadInt, number(c.particlesGpu), 0},
        {"/cl_particles_cpu=", K::ReadInt, number(c.particlesCpu), 0},
        {"/cl_particles_sin", K::SetFlag, flag(c.particlesSin), 1},
        {"/cl_julia_not_animated", K::SetFlag, flag(c.juliaAnimated), 0},
        {"/cl_julia_rtt_size=", K::ReadInt, number(c.juliaTextureSize), 0},
        {"/disable_cl_support", K::SetFlag, flag(st.openClProbeEnabled), 0},
        {"/disable_vulkan_support", K::SetFlag, flag(st.vulkanProbeEnabled), 0},
        {"/disable_d3d_support", K::SetFlag, flag(st.d3dProbeEnabled), 0},
        {kUpdateServerOption, K::ReadServer, none(), 0},
        {"/export_report=", K::ReadPath, path(st.exportReportPath), 0},
        {"/export_xml=", K::ReadPath, path(st.exportXmlPath), 0},
    };
    if (count)
        *count = sizeof table / sizeof table[0];
    return table;
}

void parseCommandLine(const char* text)
{
    if (!text)
        return;
    size_t count = 0;
    const CommandLineOption* table = commandLineOptions(&count);
    for (size_t i = 0; i < count; ++i) {
        if (const char* found = strstr(text, table[i].text))
            applyOption(table[i], text, found);
    }
}

void limitDemoWindowSize(int maxViewport)
{
    const int hi = maxViewport >= 1 ? maxViewport : kLargestDemoWindowSize;
    DemoSettings& d = demoSettings();
    d.windowWidth = clampInt(d.windowWidth, 1, hi);
    d.windowHeight = clampInt(d.windowHeight, 1, hi);
}

} // namespace quarvel

#include "opengl/GlProbeLogic.h"

#include <cstdlib>

namespace Pelicornm {

bool versionFromText(const char* text, int* major, int* minor) {
    if (!text || text[0] < '0' || text[0] > '9') return true;
    *major = text[0] - '0';
    // "2" alone or "2.x" with a non-digit after the dot: no minor to read.
    const char m = text[1] != '\0' ? text[2] : '\0';
    *minor = (m >= '0' && m <= '9') ? m - '0' : 0;
    return text[0] < '3';
}

float leadingVersionNumber(const char* text) {
    if (!text) return 0.0f;
    return static_cast<float>(std::strtod(text, nullptr));
}

bool versionAtLeast(int major, int minor, int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

const ExtensionCapability kExtensionCapabilities[] = {
    {2, {"GL_EXT_texture_filter_anisotropic"}},
    {3, {"GL_EXT_separate_specular_color"}},
    {5, {"GL_ARB_multitexture"}},
    {8, {"GL_EXT_stencil_two_side"}},
    {9, {"GL_NV_depth_clamp"}},
    {10, {"GL_ARB_texture_compression"}},
    {11, {"GL_EXT_texture_compression_s3tc"}},
    {14, {"GL_EXT_stencil_wrap"}},
    {15, {"GL_ARB_texture_non_power_of_two"}},
    {17, {"GL_ARB_shading_language_100"}},
    {18, {"GL_ARB_occlusion_query"}},
    {19, {"GL_ARB_vertex_buffer_object"}},
    {20, {"GL_EXT_framebuffer_object"}},
    {21, {"GL_NV_texture_rectangle", "GL_ARB_texture_rectangle"}},
    {22, {"GL_ARB_texture_float", "GL_ATI_texture_float", "GL_NV_float_buffer"}},
    {24, {"GL_ARB_point_sprite"}},
    {26, {"GL_ARB_pixel_buffer_object"}},
    {29, {"GL_EXT_draw_instanced", "GL_ARB_draw_instanced"}},
    {30, {"GL_EXT_texture_array"}},
    {31, {"GL_EXT_texture_buffer_object"}},
    {32, {"GL_EXT_geometry_shader4"}},
    {33, {"GL_EXT_bindable_uniform"}},
    {36, {"GL_EXT_gpu_shader4"}},
    {38, {"GL_ATI_separate_stencil"}},
};
const int kExtensionCapabilityCount =
    static_cast<int>(sizeof(kExtensionCapabilities) / sizeof(kExtensionCapabilities[0]));

const ExtensionCapability* findExtensionCapability(int index) {
    for (const auto& rule : kExtensionCapabilities)
        if (rule.index == index) return &rule;
    return nullptr;
}

void setVersionLadderCapabilities(unsigned char* caps, int major, int minor) {
    if (major > 2) {
        caps[42] = 1;
        if (minor > 0) caps[43] = 1;
        if (minor > 1) caps[44] = 1;
        if (minor > 2) caps[45] = 1;
    }
    if (major > 3) {
        caps[46] = 1;
        if (minor > 0) caps[47] = 1;
    }
}

bool pixelFormatQualifies(const PixelFormatFacts& f, int colorBits, int depthBits, int stencilBits) {
    return f.supportOpenGl != 0 && f.acceleration == kWglFullAcceleration && f.drawToWindow != 0 &&
           f.doubleBuffer != 0 && f.pixelType == kWglTypeRgba && f.depthBits == depthBits &&
           f.stencilBits == stencilBits && f.colorBits == colorBits;
}

bool considerMsaaFormat(std::vector<MsaaMode>* list, int pixelFormat, const PixelFormatFacts& f,
                        int colorBits, int depthBits, int stencilBits) {
    if (!pixelFormatQualifies(f, colorBits, depthBits, stencilBits)) return false;
    if (f.sampleBuffers != 1) return false;
    const int threshold = list->empty() ? 1 : list->back().samples;
    if (f.samples <= threshold) return false;
    list->push_back(MsaaMode{pixelFormat, f.samples});
    return true;
}

int chooseMsaaPixelFormat(const std::vector<MsaaMode>& list, int samples) {
    if (list.empty()) return 0;
    if (samples == -1) return list.back().pixelFormat;
    for (const auto& m : list)
        if (m.samples >= samples) return m.pixelFormat;
    return 0;
}

std::vector<ContextAttempt> contextAttemptLadder(int major, int minor) {
    std::vector<ContextAttempt> plan;
    if (major <= 2) return plan;
    const int debug = kContextDebugFlag;
    const int compat = kContextCompatibilityProfile;
    for (int m = minor; m >= 0; --m) plan.push_back({major, m, debug, compat});
    if (major > 3)
        for (int m = 3; m >= 0; --m) plan.push_back({major - 1, m, debug, compat});
    for (int m = minor; m >= 0; --m) plan.push_back({major, m, 0, 0});
    return plan;
}

}  // namespace Pelicornm

// The OpenGL page's content as data: (control id, text) pairs made from the
// engine's OpenGL facts. The page's dialog procedure writes them; the tests
// check them from a fake facade.
#pragma once

#include <cstdarg>
#include <vector>

#include "pages/ExtensionListFill.h"
#include "pages/PageCommon.h"
#include "quarvel_pages_ids.h"

namespace quarvel {


// One text for one control; list lines of the capability list carry the
// list's id and come in display order.
struct ControlText {
    static constexpr int kTextSize = 256;
    int id = 0;
    char text[kTextSize] = {};
};

using ControlTexts = std::vector<ControlText>;

// Appends (id, printf-style text), bounded to the field.
void addControlText(ControlTexts& out, int id, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The capability numbers the page asks the facade about.
namespace glcap {
constexpr int kInstancing = 29;
constexpr int kGeometryShader = 32;
constexpr int kGpuShader4 = 36;
constexpr int kGpuShader5 = 37;
constexpr int kTessellationShader = 41;
}  // namespace glcap

// Heading lines of the capability list.
constexpr const char* kHeadingTextureUnits = ">>>>>>>>>>>>>>>>>>>>>>>>> Texture units";
constexpr const char* kHeadingTessellation = ">>>>>>>>>>>>>>>>>>>>>>>>> Tessellation";
constexpr const char* kHeadingGlsl = ">>>>>>>>>>>>>>>>>>>>>>>>> GLSL";
constexpr const char* kHeadingAntiAliasing = ">>>>>>>>>>>>>>>>>>>>>>>>> Anti Aliasing";
constexpr const char* kHeadingMiscCaps = ">>>>>>>>>>>>>>>>>>>>>>>>> Misc caps";

inline const char* yesNo(bool b) { return b ? "YES" : "NO"; }
inline const char* textOrEmpty(const char* s) { return s ? s : ""; }

// The lines of the capability list, in display order (all with the list's
// id). Facade is the engine facade or a test fake with the same getters.
template <class Facade>
void buildCapabilityLines(const Facade& gl, ControlTexts& out) {
    const int list = IDC_OPENGL_CAPS_LIST;
    addControlText(out, list, "%s", kHeadingTextureUnits);
    addControlText(out, list, "GL_MAX_TEXTURE_UNITS: %d", gl.getMaxTextureUnits());
    addControlText(out, list, "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS: %d", gl.getMaxVertexTextureImageUnits());
    addControlText(out, list, "GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS: %d",
                   gl.getMaxTessControlTextureImageUnits());
    addControlText(out, list, "GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS: %d",
                   gl.getMaxTessEvaluationTextureImageUnits());
    addControlText(out, list, "GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS: %d", gl.getMaxGeometryTextureImageUnits());
    addControlText(out, list, "GL_MAX_TEXTURE_IMAGE_UNITS: %d", gl.getMaxTextureImageUnits());
    addControlText(out, list, "%s", "");
    addControlText(out, list, "%s", kHeadingTessellation);
    addControlText(out, list, "GL_MAX_TESS_GEN_LEVEL: %.1f", static_cast<double>(gl.getMaxTessGenLevel()));
    addControlText(out, list, "%s", "");
    addControlText(out, list, "%s", kHeadingGlsl);
    addControlText(out, list, "GL_MAX_VARYING_FLOATS: %d", gl.getMaxVaryingFloats());
    addControlText(out, list, "GL_MAX_VERTEX_ATTRIBS: %d", gl.getMaxVertexAttribs());
    addControlText(out, list, "GL_MAX_VERTEX_UNIFORM_COMPONENTS: %d", gl.getMaxVertexUniformComponents());
    if (gl.hasCapability(glcap::kTessellationShader)) {
        addControlText(out, list, "GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS: %d",
                       gl.getMaxTessControlUniformComponents());
        addControlText(out, list, "GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS: %d",
                       gl.getMaxTessEvaluationUniformComponents());
    }
    addControlText(out, list, "GL_MAX_GEOMETRY_UNIFORM_COMPONENTS: %d", gl.getMaxGeometryUniformComponents());
    addControlText(out, list, "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS: %d", gl.getMaxFragmentUniformComponents());
    addControlText(out, list, "%s", "");
    addControlText(out, list, "%s", kHeadingAntiAliasing);
    const int modes = gl.getMsaaModeCount();
    for (int i = 0; i < modes; ++i) addControlText(out, list, "- AA: %dX MSAA", gl.getMsaaModeSamples(i));
    addControlText(out, list, "%s", "");
    addControlText(out, list, "%s", kHeadingMiscCaps);
    addControlText(out, list, "GL_MAX_TEXTURE_SIZE: %d", gl.getMaxTextureSize());
    addControlText(out, list, "GL_MAX_TEXTURE_MAX_ANISOTROPY: %.1f", static_cast<double>(gl.getMaxAnisotropy()));
    addControlText(out, list, "GL_MAX_LIGHTS: %d", gl.getMaxLights());
    addControlText(out, list, "GL_POINT_SIZE_MAX (point sprite): %.1f", static_cast<double>(gl.getMaxPointSize()));
    addControlText(out, list, "GL_MAX_ARRAY_TEXTURE_LAYERS: %d", gl.getMaxArrayTextureLayers());
    const int tbo = gl.getMaxTextureBufferSize();
    addControlText(out, list, "GL_MAX_TEXTURE_BUFFER_SIZE: %d (%d MTexels)", tbo, tbo >> 20);
    addControlText(out, list, "Hw Geometry Instancing: %s", yesNo(gl.hasCapability(glcap::kInstancing)));
    addControlText(out, list, "Geometry shader: %s", yesNo(gl.hasCapability(glcap::kGeometryShader)));
    addControlText(out, list, "GLSL - Shader Model 4.0: %s", yesNo(gl.hasCapability(glcap::kGpuShader4)));
    addControlText(out, list, "GLSL - Shader Model 5.0: %s", yesNo(gl.hasCapability(glcap::kGpuShader5)));
}

// The page's fields (after the list lines when both are wanted).
template <class Facade>
void buildOpenGlFields(const Facade& gl, ControlTexts& out) {
    addControlText(out, IDC_OPENGL_RENDERER, "%s", textOrEmpty(gl.getGlRenderer()));
    addControlText(out, IDC_OPENGL_VERSION, "%s", textOrEmpty(gl.getGlVersionString()));
    addControlText(out, IDC_OPENGL_GLSL, "%s", textOrEmpty(gl.getGlslVersionString()));
    addControlText(out, IDC_OPENGL_VIEWPORT, "%d", gl.getMaxViewportSize());
    addControlText(out, IDC_OPENGL_TEXTURE_SIZE, "%d", gl.getMaxTextureSize());
    addControlText(out, IDC_OPENGL_MRT, "%d", gl.getMaxDrawBuffers());
    addControlText(out, IDC_OPENGL_EXTENSIONS, "%d", gl.getExtensionCount());
    addControlText(out, IDC_OPENGL_GL_EXT_COUNT, "# of GL extensions: %d", gl.getGlExtensionCount());
    addControlText(out, IDC_OPENGL_WGL_EXT_COUNT, "# of WGL extensions: %d", gl.getWglExtensionCount());
    const ExtensionCoverage coverage = extensionCoverage(gl);
    addControlText(out, IDC_OPENGL_KNOWN_EXT_COUNT, "Known extensions: %d, unknown: %d", coverage.known,
                   coverage.unknown);
}

// Everything the page shows: the capability lines, then the fields.
template <class Facade>
ControlTexts buildOpenGlPage(const Facade& gl) {
    ControlTexts out;
    buildCapabilityLines(gl, out);
    buildOpenGlFields(gl, out);
    return out;
}

// Which controls of the page take the caption and the value-field colours.
const PageStyle& openGlPageStyle();

}  // namespace quarvel

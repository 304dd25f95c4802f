// The OpenGL probe: multisample formats, the context with its fallbacks, and
// the reading of strings, extensions, limits and capabilities. Every driver
// call goes through WglApi and GlApi (GlDriver.h).
#include "opengl/GlProbe.h"

#include <GL/glew.h>
#include <GL/wglew.h>

#include <cstring>

#include "core/EngineCore.h"
#include "core/RenderWindow.h"
#include "core/TextField.h"
#include "opengl/ExtensionText.h"
#include "opengl/GlDriver.h"

namespace Pelicornm {

namespace {

// Stored in place of any driver string that came back null.
const char kNotAvailable[] = "n.a.";

// The attributes asked of every pixel format, in PixelFormatFacts order.
const int kPixelFormatAttribNames[10] = {
    WGL_SUPPORT_OPENGL_ARB, WGL_ACCELERATION_ARB, WGL_DRAW_TO_WINDOW_ARB, WGL_DOUBLE_BUFFER_ARB,
    WGL_PIXEL_TYPE_ARB,     WGL_DEPTH_BITS_ARB,   WGL_STENCIL_BITS_ARB,   WGL_SAMPLE_BUFFERS_ARB,
    WGL_SAMPLES_ARB,        WGL_COLOR_BITS_ARB,
};

// A plain substring test, with null text counting as absent; a longer name that begins with word
// matches too.
bool containsText(const char* text, const char* word) {
    return text && std::strstr(text, word) != nullptr;
}

// Bit depths come from the window state; createProbeContext always passes false for composition,
// and only the dummy-window path can set it.
PixelFormatRequest requestOf(const EngineCore& core, bool composition) {
    PixelFormatRequest r;
    r.colorBits = core.win.colorBits;
    r.depthBits = core.win.depthBits;
    r.stencilBits = core.win.stencilBits;
    r.composition = composition;
    return r;
}

}  // namespace

// ------------------------------------------------------------ MSAA formats

void enumerateMsaaModes(WglApi& wgl, EngineCore& core, bool composition) {
    // The dummy window gets its own context so the WGL ARB entry points and extension string can
    // be read before the render window has a pixel format; a window's pixel format can be set only
    // once, so the render window is kept out of this step.
    void* dc = wgl.openDummyWindow();
    void* context = nullptr;
    if (dc) {
        const PixelFormatRequest request = requestOf(core, composition);
        const int format = wgl.choosePixelFormat(dc, request);
        if (format != 0 && wgl.setPixelFormat(dc, format, request)) context = wgl.createContext(dc);
        // A context that cannot be made current is deleted at once, and the rest of the step
        // treats this as no context.
        if (context && !wgl.makeCurrent(dc, context)) {
            wgl.deleteContext(context);
            context = nullptr;
        }
    }
    if (context) {
        wgl.resolveArbEntryPoints();
        const char* ext = wgl.extensionsStringArb(dc);
        if (containsText(ext, "WGL_ARB_pixel_format") && containsText(ext, "WGL_ARB_multisample")) {
            // The list is cleared only when both extensions are present; otherwise an earlier list
            // stays as it was.
            core.gl.msaa.clear();
            const int countName = WGL_NUMBER_PIXEL_FORMATS_ARB;
            int count = 0;
            // The format count is asked of format 1. If the query fails, count stays 0 and the
            // loop does not run.
            if (!wgl.getPixelFormatAttribs(dc, 1, 1, &countName, &count)) count = 0;
            // Pixel format indices are 1-based, so the loop runs from 1 through count inclusive.
            for (int i = 1; i <= count; ++i) {
                int v[10] = {};
                // A format whose attributes cannot be read is skipped, and the loop goes on.
                if (!wgl.getPixelFormatAttribs(dc, i, 10, kPixelFormatAttribNames, v)) continue;
                PixelFormatFacts f;
                f.supportOpenGl = v[0];
                f.acceleration = v[1];
                f.drawToWindow = v[2];
                f.doubleBuffer = v[3];
                f.pixelType = v[4];
                f.depthBits = v[5];
                f.stencilBits = v[6];
                f.sampleBuffers = v[7];
                f.samples = v[8];
                f.colorBits = v[9];
                // considerMsaaFormat decides whether format i enters the list; each accepted
                // format overwrites maxSamples with its own count.
                if (considerMsaaFormat(&core.gl.msaa, i, f, core.win.colorBits, core.win.depthBits,
                                       core.win.stencilBits))
                    core.win.maxSamples = f.samples;
            }
        }
        // Unbinds before deleting, and both happen before closeDummyWindow releases the DC.
        wgl.makeCurrent(nullptr, nullptr);
        wgl.deleteContext(context);
    }
    wgl.closeDummyWindow();
}

// ------------------------------------------------------------ the context

bool createProbeContext(WglApi& wgl, RenderWindow& rw) {
    EngineCore& core = *rw.core();
    // Taken from the list itself: the last entry has the most samples, so a list of 2, 4 and 8
    // gives 8.
    core.win.maxSamples = core.gl.msaa.empty() ? 0 : core.gl.msaa.back().samples;

    void* window = core.win.window;
    void* dc = wgl.getWindowDc(window);
    core.win.deviceContext = dc;
    // On failure deviceContext is already null, so nothing needs undoing.
    if (!dc) return false;

    const PixelFormatRequest request = requestOf(core, false);
    int format = 0;
    // The multisample list is consulted only when a non-zero index is set and the list holds
    // entries.
    if (core.win.pixelFormatIndex != 0 && !core.gl.msaa.empty())
        format = chooseMsaaPixelFormat(core.gl.msaa, core.win.pixelFormatIndex);
    // No multisample format for that count: the described format instead.
    if (format == 0) format = wgl.choosePixelFormat(dc, request);
    // The result of setPixelFormat is not checked; context creation below shows whether the DC is
    // usable.
    if (format != 0) wgl.setPixelFormat(dc, format, request);

    void* context = nullptr;
    // Reset first so a failed or legacy creation never keeps the flag from an earlier probe.
    rw.arbContextCreated = false;
    // The ARB path needs a requested major above 2 and WGL_ARB_create_context in the DC's ARB
    // string. That string exists only when the MSAA step resolved wglGetExtensionsStringARB;
    // otherwise it is null and the test fails.
    if (rw.requestedGlMajor > 2 && containsText(wgl.extensionsStringArb(dc), "WGL_ARB_create_context")) {
        // Tries the ladder in order, and the first context the driver accepts wins.
        for (const ContextAttempt& attempt : contextAttemptLadder(rw.requestedGlMajor, rw.requestedGlMinor)) {
            context = wgl.createContextAttribs(dc, attempt);
            if (context) break;
        }
        rw.arbContextCreated = context != nullptr;
    }
    // Legacy wglCreateContext is used both when the ARB path was skipped and when every attempt
    // was refused.
    if (!context) context = wgl.createContext(dc);

    // The failure path undoes everything: the context is deleted, the flag cleared, and the DC
    // released unless the window owns it. glContext is written only on success.
    if (!context || !wgl.makeCurrent(dc, context)) {
        if (context) wgl.deleteContext(context);
        rw.arbContextCreated = false;
        if (!core.win.dcOwnedByWindow) wgl.releaseWindowDc(window, dc);
        core.win.deviceContext = nullptr;
        return false;
    }
    core.win.glContext = context;
    return true;
}

// ------------------------------------------------------------ extensions

void readExtensionList(GlApi& gl, WglApi& wgl, EngineCore& core) {
    // Rebuilt from scratch on every probe.
    std::vector<std::string>& list = core.gl.extensions;
    list.clear();
    core.gl.glExtensionCount = 0;
    if (gl.hasGetStringi()) {
        int n = 0;
        gl.getIntegerv(GL_NUM_EXTENSIONS, &n);
        int wglNamed = 0;
        for (int i = 0; i < n; ++i) {
            const char* name = gl.getStringi(GL_EXTENSIONS, static_cast<unsigned>(i));
            if (!name) continue;
            // Names are cut to 127 characters, as splitExtensionString cuts them.
            list.emplace_back(name, strnlen(name, kExtensionNameMax));
            // Names starting with "WGL" stay in the list but are counted apart: 250 names, 10 of
            // them WGL, give a glExtensionCount of 240.
            if (std::strncmp(name, "WGL", 3) == 0) ++wglNamed;
        }
        core.gl.glExtensionCount = static_cast<int>(list.size()) - wglNamed;
    } else {
        splitExtensionString(gl.getString(GL_EXTENSIONS), &list);
        core.gl.glExtensionCount = static_cast<int>(list.size());
    }
    // WGL names from the EXT string, then the ARB string, are added only when not yet present.
    // wglExtensionCount is everything beyond the GL count: the example above plus 5 new names
    // gives 15.
    if (const char* ext = wgl.extensionsStringExt()) appendMissingExtensions(&list, ext);
    // The ARB string needs the device context, so it is skipped when there is none.
    if (core.win.deviceContext)
        if (const char* arb = wgl.extensionsStringArb(core.win.deviceContext)) appendMissingExtensions(&list, arb);
    core.gl.wglExtensionCount = static_cast<int>(list.size()) - core.gl.glExtensionCount;
}

// ------------------------------------------------------------ version, vendor

void readVersionFacts(GlApi& gl, EngineCore& core) {
    const char* version = gl.getString(GL_VERSION);
    // Starts from the stored values, so when neither the text nor the queries give numbers they
    // stay as before.
    int major = core.gl.versionMajor, minor = core.gl.versionMinor;
    // The integer queries are used only when the text cannot be parsed; a driver that does not
    // know them leaves the starting values.
    if (!versionFromText(version, &major, &minor)) {
        gl.getIntegerv(GL_MAJOR_VERSION, &major);
        gl.getIntegerv(GL_MINOR_VERSION, &minor);
    }
    core.gl.versionMajor = major;
    core.gl.versionMinor = minor;
    copyText(core.gl.versionString, version ? version : kNotAvailable);
    // versionNumber changes only when a version string exists; "n.a." never reaches it.
    if (version) core.gl.versionNumber = leadingVersionNumber(version);
    // Capability 23 is set for any major above 1: "2.1" sets it, and "1.5" leaves it as it was.
    if (major > 1) core.setCapability(23, true);
}

void readVendorAndRenderer(GlApi& gl, EngineCore& core) {
    const char* vendor = gl.getString(GL_VENDOR);
    copyText(core.adapter.glVendor, vendor ? vendor : kNotAvailable);
    // The vendor kind is derived from the GL vendor only when nothing earlier set it; an existing
    // kind is kept.
    if (core.vendorKind == kGpuVendorNone) core.vendorKind = gpuVendorFromGlVendor(core.adapter.glVendor);
    const char* renderer = gl.getString(GL_RENDERER);
    copyText(core.adapter.glRenderer, renderer ? renderer : kNotAvailable);
}

// ------------------------------------------------------------ limits, capabilities

void readLimitsAndCapabilities(GlApi& gl, EngineCore& core) {
    GlLimits& lim = core.gl.limits;
    TessLimits& tess = core.gl.tess;
    const int major = core.gl.versionMajor, minor = core.gl.versionMinor;
    // has asks the driver's extension flags, while listed searches the merged list, which also
    // holds WGL names.
    auto has = [&gl](const char* name) { return gl.hasExtension(name); };
    auto listed = [&core](const char* name) { return extensionListed(core.gl.extensions, name); };
    // Writes the capabilityFromExtensions rule for that index and returns it, so the result can
    // gate follow-up queries.
    auto fromTable = [&](int index) {
        const bool on = capabilityFromExtensions(index, has);
        core.setCapability(index, on);
        return on;
    };
    auto set = [&core](int index, bool on) {
        core.setCapability(index, on);
        return on;
    };

    // The tessellation limits are read only when the name is listed; otherwise they keep their
    // earlier values, 0 by default.
    if (set(41, listed("GL_ARB_tessellation_shader"))) {
        gl.getIntegerv(GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS, &tess.maxTessControlTextureImageUnits);
        gl.getIntegerv(GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS, &tess.maxTessEvaluationTextureImageUnits);
        gl.getIntegerv(GL_MAX_TESS_GEN_LEVEL, &tess.maxTessGenLevel);
        gl.getIntegerv(GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS, &tess.maxTessControlUniformComponents);
        gl.getIntegerv(GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS, &tess.maxTessEvaluationUniformComponents);
    }
    gl.getIntegerv(GL_MAX_ELEMENTS_VERTICES, &lim.maxElementsVertices);
    gl.getIntegerv(GL_MAX_ELEMENTS_INDICES, &lim.maxElementsIndices);
    set(15, versionAtLeast(major, minor, 2, 0));  // the extension decides below
    {
        // Width and height: two values.
        int dims[2] = {lim.maxViewportSize, lim.maxViewportSize};
        gl.getIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        lim.maxViewportSize = dims[0];
    }
    fromTable(5);
    gl.getIntegerv(GL_MAX_TEXTURE_UNITS, &lim.maxTextureUnits);
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &lim.maxTextureSize);
    gl.getIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &lim.maxVertexTextureImageUnits);
    gl.getIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &lim.maxTextureImageUnits);
    if (fromTable(2))
        gl.getFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &lim.maxAnisotropy);
    else
        lim.maxAnisotropy = 1.0f;
    set(13, versionAtLeast(major, minor, 1, 4));
    set(6, versionAtLeast(major, minor, 1, 3));
    set(7, has("GL_ARB_texture_env_combine") && has("GL_ARB_texture_env_dot3") && lim.maxTextureUnits >= 3);
    // Changes context state as well as recording it: separate specular colour and two-sided
    // lighting are switched on.
    if (fromTable(3)) {
        gl.lightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        gl.lightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    }
    fromTable(19);
    set(25, versionAtLeast(major, minor, 2, 0));
    fromTable(17);
    // The uniform limits need both capability 17 and capability 25 (version 2.0 or later).
    if (core.hasCapability(17) && core.hasCapability(25)) {
        gl.getIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &lim.maxVertexUniformComponents);
        gl.getIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, &lim.maxFragmentUniformComponents);
        gl.getIntegerv(GL_MAX_GEOMETRY_UNIFORM_COMPONENTS_EXT, &lim.maxGeometryUniformComponents);
        gl.getIntegerv(GL_MAX_VARYING_FLOATS, &lim.maxVaryingFloats);
        gl.getIntegerv(GL_MAX_VERTEX_ATTRIBS, &lim.maxVertexAttribs);
    }
    const char* glsl = gl.getString(GL_SHADING_LANGUAGE_VERSION);
    // Stored whether or not any shader capability holds.
    copyText(core.gl.glslVersionString, glsl ? glsl : kNotAvailable);
    fromTable(14);
    fromTable(8);
    fromTable(38);
    fromTable(9);
    if (fromTable(24)) {
        // Reads the largest point size, then sets the context's point-size range from 1.0 to that
        // size.
        gl.getFloatv(GL_POINT_SIZE_MAX_ARB, &lim.maxPointSize);
        gl.pointParameterf(GL_POINT_SIZE_MIN_ARB, 1.0f);
        gl.pointParameterf(GL_POINT_SIZE_MAX_ARB, lim.maxPointSize);
    }
    fromTable(26);
    if (fromTable(20)) gl.getIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &lim.maxColorAttachments);
    fromTable(10);
    fromTable(11);
    set(39, listed("GL_ATI_texture_compression_3dc"));
    // Overwrites the version-based value written earlier, so only the table rule decides
    // capability 15.
    fromTable(15);
    if (fromTable(21)) gl.getIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &lim.maxRectangleTextureSize);
    fromTable(22);
    if (fromTable(33)) {
        gl.getIntegerv(GL_MAX_VERTEX_BINDABLE_UNIFORMS_EXT, &lim.maxVertexBindableUniforms);
        gl.getIntegerv(GL_MAX_FRAGMENT_BINDABLE_UNIFORMS_EXT, &lim.maxFragmentBindableUniforms);
        gl.getIntegerv(GL_MAX_GEOMETRY_BINDABLE_UNIFORMS_EXT, &lim.maxGeometryBindableUniforms);
        gl.getIntegerv(GL_MAX_BINDABLE_UNIFORM_SIZE_EXT, &lim.maxBindableUniformSize);
    }
    if (fromTable(32)) {
        gl.getIntegerv(GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS_EXT, &lim.maxGeometryTextureImageUnits);
        gl.getIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &lim.maxGeometryOutputVertices);
    }
    // Reads the texel offsets directly from the flag, without recording any capability.
    if (has("GL_NV_gpu_program4")) {
        gl.getIntegerv(GL_MIN_PROGRAM_TEXEL_OFFSET_NV, &lim.minProgramTexelOffset);
        gl.getIntegerv(GL_MAX_PROGRAM_TEXEL_OFFSET_NV, &lim.maxProgramTexelOffset);
    }
    if (fromTable(30)) gl.getIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS_EXT, &lim.maxArrayTextureLayers);
    if (fromTable(31)) gl.getIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE_EXT, &lim.maxTextureBufferSize);
    fromTable(29);
    fromTable(36);
    set(37, listed("GL_ARB_gpu_shader5"));
    // Queried in every case; capability 27 then also needs the extension flag, more than one
    // buffer, and a loaded glDrawBuffersARB.
    gl.getIntegerv(GL_MAX_DRAW_BUFFERS_ARB, &lim.maxDrawBuffers);
    set(27, has("GL_ARB_draw_buffers") && lim.maxDrawBuffers > 1 && gl.hasEntryPoint("glDrawBuffersARB"));
    // Reads the samples the chosen pixel format actually gives on the probe context.
    gl.getIntegerv(GL_SAMPLES, &core.win.currentSamples);
    fromTable(18);
    set(28, (has("GL_ARB_occlusion_query") && has("GL_EXT_timer_query")) || listed("GL_ARB_timer_query"));
    gl.getIntegerv(GL_MAX_LIGHTS, &lim.maxLights);
    // Runs last on the whole capability array, so any flag it writes wins over the values set
    // above.
    setVersionLadderCapabilities(core.gl.capabilities, major, minor);
}

// ------------------------------------------------------------ the whole probe

bool createGlContextAndProbeWith(RenderWindow& rw, WglApi& wgl, GlApi& gl, bool composition) {
    EngineCore* core = rw.core();
    // A render window without a core returns false before any driver call.
    if (!core) return false;
    // Must come first: it resolves the ARB entry points the context step relies on, and it fills
    // the list that the pixel format and maxSamples come from.
    enumerateMsaaModes(wgl, *core, composition);
    if (!createProbeContext(wgl, rw)) return false;
    // The loader needs the probe context current, and every reader below depends on what it loads.
    gl.initLoader();
    // The readers below cannot fail, so from here on the probe always reports success.
    core->win.contextReady = true;
    readExtensionList(gl, wgl, *core);
    readVersionFacts(gl, *core);
    readVendorAndRenderer(gl, *core);
    readLimitsAndCapabilities(gl, *core);
    return true;
}

}  // namespace Pelicornm

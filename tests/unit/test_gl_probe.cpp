// OpenGL probe: extension splitting and merging, version parsing, the
// capability rules and limits, the multisample list and the context fallback
// ladder, on in-memory WGL and GL drivers.
#include <GL/glew.h>
#include <GL/wglew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/EngineCore.h"
#include "core/RenderWindow.h"
#include "opengl/ExtensionText.h"
#include "opengl/GlDriver.h"
#include "opengl/GlProbeLogic.h"

using namespace Pelicornm;

namespace {

// Distinct non-null fake handles at 0x1000 + n: 1 is the dummy window, 2 the window DC, 3 the
// target window, 10 and 11 plain contexts, and 20 the ARB context.
void* handle(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + n)); }

// ------------------------------------------------------------ fakes

class FakeWgl : public WglApi {
public:
    // Switches that make individual driver calls fail, or hide an extension string, so each
    // fallback path can be driven.
    bool dummyWindowOk = true;
    bool plainContextOk = true;
    bool makeCurrentOk = true;
    bool hasArbString = true;
    std::string arbExtensions = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample "
                                "WGL_ARB_create_context WGL_ARB_create_context_profile";
    bool hasExtString = false;
    std::string extExtensions;
    // Pixel formats are numbered from 1, so format i is formats[i - 1].
    std::vector<PixelFormatFacts> formats;  // pixel format i is formats[i - 1]
    // The ARB attempts the driver accepts.
    std::vector<ContextAttempt> accepted;

    // What happened.
    std::vector<ContextAttempt> attempts;
    // Counters and logs of the calls made, checked by the tests once the code under test has run.
    int plainContexts = 0;
    int setFormat = 0;
    int dummyOpened = 0, dummyClosed = 0;
    int windowDcReleased = 0;
    std::vector<void*> deleted;
    void* current = nullptr;

    void* openDummyWindow() override {
        ++dummyOpened;
        return dummyWindowOk ? handle(1) : nullptr;
    }
    void closeDummyWindow() override { ++dummyClosed; }
    // Any non-null window gets the window DC handle(2); a null window gets no DC.
    void* getWindowDc(void* window) override { return window ? handle(2) : nullptr; }
    void releaseWindowDc(void*, void*) override { ++windowDcReleased; }
    // Always picks format 7, which is how the tests can tell a described format apart from a
    // multisample one.
    int choosePixelFormat(void*, const PixelFormatRequest&) override { return 7; }
    // Only formats set on the window DC handle(2) are recorded in setFormat.
    bool setPixelFormat(void* dc, int format, const PixelFormatRequest&) override {
        if (dc == handle(2)) setFormat = format;
        return true;
    }
    // A context made on handle(1) is handle(10) and one made on any other DC is handle(11); only
    // contexts on handle(2) count as plain contexts.
    void* createContext(void* dc) override {
        if (!plainContextOk) return nullptr;
        if (dc == handle(2)) ++plainContexts;
        return dc == handle(1) ? handle(10) : handle(11);
    }
    // Releasing with a null context always succeeds; only making a non-null context current can
    // fail, through makeCurrentOk.
    bool makeCurrent(void*, void* context) override {
        if (context && !makeCurrentOk) return false;
        current = context;
        return true;
    }
    void deleteContext(void* context) override { deleted.push_back(context); }
    void resolveArbEntryPoints() override {}
    // With hasArbString false the ARB query reports no string at all, rather than an empty one.
    const char* extensionsStringArb(void*) override { return hasArbString ? arbExtensions.c_str() : nullptr; }
    const char* extensionsStringExt() override { return hasExtString ? extExtensions.c_str() : nullptr; }
    // A single WGL_NUMBER_PIXEL_FORMATS_ARB query returns the format count; any other query needs
    // a format in 1..size and fails outright on an attribute the fake does not know.
    bool getPixelFormatAttribs(void*, int format, int count, const int* names, int* values) override {
        if (count == 1 && names[0] == WGL_NUMBER_PIXEL_FORMATS_ARB) {
            values[0] = static_cast<int>(formats.size());
            return true;
        }
        if (format < 1 || format > static_cast<int>(formats.size())) return false;
        const PixelFormatFacts& f = formats[static_cast<size_t>(format - 1)];
        for (int i = 0; i < count; ++i) {
            switch (names[i]) {
            case WGL_SUPPORT_OPENGL_ARB: values[i] = f.supportOpenGl; break;
            case WGL_ACCELERATION_ARB: values[i] = f.acceleration; break;
            case WGL_DRAW_TO_WINDOW_ARB: values[i] = f.drawToWindow; break;
            case WGL_DOUBLE_BUFFER_ARB: values[i] = f.doubleBuffer; break;
            case WGL_PIXEL_TYPE_ARB: values[i] = f.pixelType; break;
            case WGL_DEPTH_BITS_ARB: values[i] = f.depthBits; break;
            case WGL_STENCIL_BITS_ARB: values[i] = f.stencilBits; break;
            case WGL_SAMPLE_BUFFERS_ARB: values[i] = f.sampleBuffers; break;
            case WGL_SAMPLES_ARB: values[i] = f.samples; break;
            case WGL_COLOR_BITS_ARB: values[i] = f.colorBits; break;
            default: return false;
            }
        }
        return true;
    }
    // Logs every attempt in order and hands back handle(20) only for an attempt that matches an
    // entry in accepted.
    void* createContextAttribs(void*, const ContextAttempt& a) override {
        attempts.push_back(a);
        for (const auto& ok : accepted)
            if (ok == a) return handle(20);
        return nullptr;
    }
};

class FakeGl : public GlApi {
public:
    // GL strings by name; a name with no entry makes getString return nullptr.
    std::map<unsigned, std::string> strings;
    bool stringiLoaded = false;
    std::vector<std::string> stringi;
    std::map<unsigned, std::vector<int>> ints;
    std::map<unsigned, float> floats;
    std::set<std::string> extensionFlags;
    std::set<std::string> entryPoints;

    int loaderInits = 0;
    std::vector<unsigned> intQueries, floatQueries;
    std::vector<std::pair<unsigned, int>> lightModels;
    std::vector<std::pair<unsigned, float>> pointParameters;

    void initLoader() override { ++loaderInits; }
    const char* getString(unsigned name) override {
        auto it = strings.find(name);
        return it == strings.end() ? nullptr : it->second.c_str();
    }
    bool hasGetStringi() override { return stringiLoaded; }
    // Indexed extension names; an index past the end returns nullptr.
    const char* getStringi(unsigned, unsigned index) override {
        return index < stringi.size() ? stringi[index].c_str() : nullptr;
    }
    // Logs the query and writes only as many values as are stored; for an unknown pname nothing is
    // written, so the caller's default survives.
    void getIntegerv(unsigned pname, int* values) override {
        intQueries.push_back(pname);
        auto it = ints.find(pname);
        if (it == ints.end()) return;
        for (size_t i = 0; i < it->second.size(); ++i) values[i] = it->second[i];
    }
    // Same as getIntegerv for floats: logged, and written only when a value is stored.
    void getFloatv(unsigned pname, float* values) override {
        floatQueries.push_back(pname);
        auto it = floats.find(pname);
        if (it != floats.end()) *values = it->second;
    }
    bool hasExtension(const char* name) override { return extensionFlags.count(name) != 0; }
    bool hasEntryPoint(const char* name) override { return entryPoints.count(name) != 0; }
    void lightModeli(unsigned pname, int value) override { lightModels.push_back({pname, value}); }
    void pointParameterf(unsigned pname, float value) override { pointParameters.push_back({pname, value}); }

    // Reports whether pname was ever passed to getIntegerv since intQueries was last cleared.
    bool askedInt(unsigned pname) const {
        for (unsigned q : intQueries)
            if (q == pname) return true;
        return false;
    }
};

// A pixel format that meets every requirement: full acceleration, RGBA, window drawing, double
// buffering, 32 colour, 24 depth and 8 stencil bits; the MSAA tests change one field at a time to
// disqualify it.
PixelFormatFacts format(int samples, int sampleBuffers = 1) {
    PixelFormatFacts f;
    f.supportOpenGl = 1;
    f.acceleration = kWglFullAcceleration;
    f.drawToWindow = 1;
    f.doubleBuffer = 1;
    f.pixelType = kWglTypeRgba;
    f.colorBits = 32;
    f.depthBits = 24;
    f.stencilBits = 8;
    f.sampleBuffers = sampleBuffers;
    f.samples = samples;
    return f;
}

// Lists every capability index that is set, in rising order, so whole sets can be compared with
// one EXPECT_EQ.
std::vector<int> setCapabilities(const EngineCore& core) {
    std::vector<int> on;
    for (int i = 0; i < kGlCapabilityCount; ++i)
        if (core.hasCapability(i)) on.push_back(i);
    return on;
}

std::vector<std::string> split(const char* text) {
    std::vector<std::string> out;
    splitExtensionString(text, &out);
    return out;
}

// A render window whose core is ready for the probe steps.
struct ProbeTarget {
    RenderWindow rw;
    // Resets the GL defaults, points the core at the fake window handle(3) and records the GL
    // version to request.
    ProbeTarget(int major, int minor) {
        rw.core()->resetGlDefaults();
        rw.core()->win.window = handle(3);
        rw.requestedGlMajor = major;
        rw.requestedGlMinor = minor;
    }
    // The handles are the fakes': nothing for the real release to free.
    ~ProbeTarget() {
        // Cleared in the destructor body, which runs before the rw member is destroyed, so rw's
        // own release never sees the fake handles.
        core().win.glContext = nullptr;
        core().win.deviceContext = nullptr;
    }
    EngineCore& core() { return *rw.core(); }
};

// ------------------------------------------------------------ extension text

struct SplitCase {
    const char* text;
    std::vector<std::string> expected;
};

// Leading, repeated and trailing blanks make no empty names, and both an empty text and a null
// pointer give an empty list.
TEST(ExtensionText, SplitsAtBlanksKeepingTheLastName) {
    const std::string longName(200, 'x');
    const SplitCase cases[] = {
        {"GL_A GL_B ", {"GL_A", "GL_B"}},
        {"GL_A GL_B", {"GL_A", "GL_B"}},  // no blank after the last name: still listed
        {"GL_A", {"GL_A"}},
        {"  GL_A   GL_B  ", {"GL_A", "GL_B"}},
        {"", {}},
        {" ", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text), c.expected) << (c.text ? c.text : "(null)");

    // A 200-character name is cut to its first 127 characters, and splitting picks up again at the
    // next name, GL_C.
    const auto cut = split((longName + " GL_C").c_str());
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], std::string(127, 'x'));
    EXPECT_EQ(cut[1], "GL_C");
}

TEST(ExtensionText, MergingAppendsOnlyNewNamesComparedOn127Characters) {
    std::vector<std::string> list = {"GL_A", "WGL_X"};
    // WGL_X and GL_A are already listed and WGL_Y repeats within the text, so only one name is
    // added and 1 is returned; new names go at the end.
    EXPECT_EQ(appendMissingExtensions(&list, "WGL_X WGL_Y GL_A WGL_Y"), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"GL_A", "WGL_X", "WGL_Y"}));

    // a is 128 characters long; matching looks only at the first 127, so it equals the listed name
    // of 127 'n's, while "n" is too short to match it and nullptr matches nothing.
    const std::string a = std::string(127, 'n') + "A";
    std::vector<std::string> longList = {std::string(127, 'n')};
    EXPECT_TRUE(extensionListed(longList, a.c_str()));
    EXPECT_FALSE(extensionListed(longList, "n"));
    EXPECT_FALSE(extensionListed(longList, nullptr));
}

// ------------------------------------------------------------ version

struct VersionCase {
    const char* text;
    bool fromText;
    int major, minor;
};

// versionFromText fills in major and minor from the text every time, but returns true only when
// the major is below 3; a bare "2" or "2.x" gives minor 0.
TEST(GlVersion, TextGivesTheNumbersBelowThree) {
    const VersionCase cases[] = {
        {"2.1.2 NVIDIA 190.38", true, 2, 1},
        {"1.5.0 - Build 7.14", true, 1, 5},
        {"2", true, 2, 0},
        {"2.x", true, 2, 0},
        {"3.3.0 NVIDIA", false, 3, 3},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", false, 4, 5},
    };
    for (const auto& c : cases) {
        int major = -7, minor = -7;
        EXPECT_EQ(versionFromText(c.text, &major, &minor), c.fromText) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
    // A null text and a text that starts with no number both return true and leave 1.1 here.
    int major = 1, minor = 1;
    EXPECT_TRUE(versionFromText(nullptr, &major, &minor));
    EXPECT_TRUE(versionFromText("OpenGL", &major, &minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);

    // The leading number is read as a float, so "2.1.2" gives 2.1.
    EXPECT_FLOAT_EQ(leadingVersionNumber("2.1.2 NVIDIA 190.38"), 2.1f);
    EXPECT_FLOAT_EQ(leadingVersionNumber("4.5 (Compatibility Profile)"), 4.5f);
}

// Below 3 the numbers come from the text and GL_MAJOR_VERSION and GL_MINOR_VERSION are never used,
// as the ignored 9, 9 entries show; from 3 on the integers win, which is why "4.0.0" ends up as
// 4.1; capability 23 is set for every case here except 1.4.
TEST(GlVersion, FactsTakeMajorAndMinorFromTheIntegersFromThreeOn) {
    struct Case {
        const char* text;
        int intMajor, intMinor;
        int major, minor;
        bool cap23;
    } cases[] = {
        {"2.1.2 NVIDIA 190.38", 9, 9, 2, 1, true},       // the integers are not asked
        {"4.0.0 - Build 8.15", 4, 1, 4, 1, true},        // both from the integers
        {"3.2.0", 3, 3, 3, 3, true},
        {"1.4.0", 9, 9, 1, 4, false},
    };
    for (const auto& c : cases) {
        EngineCore core;
        core.resetGlDefaults();
        FakeGl gl;
        gl.strings[GL_VERSION] = c.text;
        gl.ints[GL_MAJOR_VERSION] = {c.intMajor};
        gl.ints[GL_MINOR_VERSION] = {c.intMinor};
        readVersionFacts(gl, core);
        EXPECT_EQ(core.gl.versionMajor, c.major) << c.text;
        EXPECT_EQ(core.gl.versionMinor, c.minor) << c.text;
        EXPECT_STREQ(core.gl.versionString, c.text);
        EXPECT_EQ(core.hasCapability(23), c.cap23) << c.text;
    }
}

// A version string longer than 255 characters is cut to 255, yet versionNumber is still parsed
// from its leading "2.1".
TEST(GlVersion, LongVersionStringIsCutAndMissingOneIsNotAvailable) {
    EngineCore core;
    core.resetGlDefaults();
    FakeGl gl;
    gl.strings[GL_VERSION] = "2.1 " + std::string(400, 'v');
    readVersionFacts(gl, core);
    EXPECT_EQ(std::strlen(core.gl.versionString), 255u);
    EXPECT_FLOAT_EQ(core.gl.versionNumber, 2.1f);

    // With no GL_VERSION at all, the string becomes "n.a." and the version falls back to 1.1.
    EngineCore none;
    none.resetGlDefaults();
    FakeGl silent;
    readVersionFacts(silent, none);
    EXPECT_STREQ(none.gl.versionString, "n.a.");
    EXPECT_EQ(none.gl.versionMajor, 1);
    EXPECT_EQ(none.gl.versionMinor, 1);
}

// ------------------------------------------------------------ capabilities

struct CapabilityCase {
    const char* name;
    std::vector<std::string> flags;   // GLEW's extension flags
    std::vector<std::string> listed;  // names in the merged list
    int major, minor;
    std::vector<int> expected;
};

// Each extension flag or merged-list name sets only its own capability indices; the version rows
// show which indices each GL version adds, for example 4.0 gives 46 but not 43, 44 or 45, while
// 4.1 gives 43, 46 and 47.
TEST(GlCapabilities, EachRuleSetsExactlyItsFlags) {
    const CapabilityCase cases[] = {
        {"ATI float textures alone", {"GL_ATI_texture_float"}, {}, 1, 1, {22}},
        {"NV float buffer", {"GL_NV_float_buffer"}, {}, 1, 1, {22}},
        {"ARB float", {"GL_ARB_texture_float"}, {}, 1, 1, {22}},
        {"anisotropy", {"GL_EXT_texture_filter_anisotropic"}, {}, 1, 1, {2}},
        {"separate specular", {"GL_EXT_separate_specular_color"}, {}, 1, 1, {3}},
        {"multitexture", {"GL_ARB_multitexture"}, {}, 1, 1, {5}},
        {"two-sided stencil", {"GL_EXT_stencil_two_side"}, {}, 1, 1, {8}},
        {"depth clamp", {"GL_NV_depth_clamp"}, {}, 1, 1, {9}},
        {"compression", {"GL_ARB_texture_compression"}, {}, 1, 1, {10}},
        {"s3tc", {"GL_EXT_texture_compression_s3tc"}, {}, 1, 1, {11}},
        {"stencil wrap", {"GL_EXT_stencil_wrap"}, {}, 1, 1, {14}},
        {"npot", {"GL_ARB_texture_non_power_of_two"}, {}, 1, 1, {15}},
        {"GLSL", {"GL_ARB_shading_language_100"}, {}, 1, 1, {17}},
        {"occlusion", {"GL_ARB_occlusion_query"}, {}, 1, 1, {18}},
        {"VBO", {"GL_ARB_vertex_buffer_object"}, {}, 1, 1, {19}},
        {"FBO", {"GL_EXT_framebuffer_object"}, {}, 1, 1, {20}},
        {"NV rectangle", {"GL_NV_texture_rectangle"}, {}, 1, 1, {21}},
        {"ARB rectangle", {"GL_ARB_texture_rectangle"}, {}, 1, 1, {21}},
        {"point sprite", {"GL_ARB_point_sprite"}, {}, 1, 1, {24}},
        {"PBO", {"GL_ARB_pixel_buffer_object"}, {}, 1, 1, {26}},
        {"EXT instancing", {"GL_EXT_draw_instanced"}, {}, 1, 1, {29}},
        {"ARB instancing", {"GL_ARB_draw_instanced"}, {}, 1, 1, {29}},
        {"texture array", {"GL_EXT_texture_array"}, {}, 1, 1, {30}},
        {"texture buffer", {"GL_EXT_texture_buffer_object"}, {}, 1, 1, {31}},
        {"geometry shader", {"GL_EXT_geometry_shader4"}, {}, 1, 1, {32}},
        {"bindable uniform", {"GL_EXT_bindable_uniform"}, {}, 1, 1, {33}},
        {"gpu shader4", {"GL_EXT_gpu_shader4"}, {}, 1, 1, {36}},
        {"ATI separate stencil", {"GL_ATI_separate_stencil"}, {}, 1, 1, {38}},
        // occlusion query with the EXT timer, or the ARB timer in the list
        {"timer by EXT", {"GL_ARB_occlusion_query", "GL_EXT_timer_query"}, {}, 1, 1, {18, 28}},
        {"EXT timer alone", {"GL_EXT_timer_query"}, {}, 1, 1, {}},
        {"timer by ARB", {}, {"GL_ARB_timer_query"}, 1, 1, {28}},
        // names looked up in the merged list only
        {"gpu shader5 listed", {}, {"GL_ARB_gpu_shader5"}, 1, 1, {37}},
        {"gpu shader5 flag only", {"GL_ARB_gpu_shader5"}, {}, 1, 1, {}},
        {"3dc listed", {}, {"GL_ATI_texture_compression_3dc"}, 1, 1, {39}},
        {"tessellation listed", {}, {"GL_ARB_tessellation_shader"}, 1, 1, {41}},
        {"tessellation flag only", {"GL_ARB_tessellation_shader"}, {}, 1, 1, {}},
        // versions
        {"1.3", {}, {}, 1, 3, {6}},
        {"1.4", {}, {}, 1, 4, {6, 13}},
        {"2.0 without npot", {}, {}, 2, 0, {6, 13, 25}},
        {"2.1", {}, {}, 2, 1, {6, 13, 25}},
        {"3.0", {}, {}, 3, 0, {6, 13, 25, 42}},
        {"3.3", {}, {}, 3, 3, {6, 13, 25, 42, 43, 44, 45}},
        {"4.0", {}, {}, 4, 0, {6, 13, 25, 42, 46}},
        {"4.1", {}, {}, 4, 1, {6, 13, 25, 42, 43, 46, 47}},
    };
    // Every case starts from a fresh core with its defaults reset, so no flag carries over from
    // the case before.
    for (const auto& c : cases) {
        EngineCore core;
        core.resetGlDefaults();
        core.gl.versionMajor = c.major;
        core.gl.versionMinor = c.minor;
        // The merged list is filled in directly, because some rules look only there and ignore
        // GLEW's flags.
        core.gl.extensions = c.listed;
        FakeGl gl;
        gl.extensionFlags.insert(c.flags.begin(), c.flags.end());
        readLimitsAndCapabilities(gl, core);
        EXPECT_EQ(setCapabilities(core), c.expected) << c.name;
    }
}

// Capability 7 needs both combine and dot3 plus at least 3 texture units; capability 27 needs the
// draw-buffers extension, the glDrawBuffersARB entry point and more than one draw buffer, and
// dropping any one of them leaves the capability off.
TEST(GlCapabilities, CombinedRulesNeedEveryPart) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int textureUnits, drawBuffers;
        bool drawBuffersEntry;
        int cap;
        bool expected;
    } cases[] = {
        {"combine, dot3, 4 units", {"GL_ARB_texture_env_combine", "GL_ARB_texture_env_dot3"}, 4, 0, false, 7, true},
        {"combine, dot3, 3 units", {"GL_ARB_texture_env_combine", "GL_ARB_texture_env_dot3"}, 3, 0, false, 7, true},
        {"combine, dot3, 2 units", {"GL_ARB_texture_env_combine", "GL_ARB_texture_env_dot3"}, 2, 0, false, 7, false},
        {"combine only", {"GL_ARB_texture_env_combine"}, 8, 0, false, 7, false},
        {"draw buffers", {"GL_ARB_draw_buffers"}, 0, 8, true, 27, true},
        {"one draw buffer", {"GL_ARB_draw_buffers"}, 0, 1, true, 27, false},
        {"no entry point", {"GL_ARB_draw_buffers"}, 0, 8, false, 27, false},
        {"no extension", {}, 0, 8, true, 27, false},
    };
    for (const auto& c : cases) {
        EngineCore core;
        core.resetGlDefaults();
        FakeGl gl;
        gl.extensionFlags.insert(c.flags.begin(), c.flags.end());
        gl.ints[GL_MAX_TEXTURE_UNITS] = {c.textureUnits};
        gl.ints[GL_MAX_DRAW_BUFFERS] = {c.drawBuffers};
        if (c.drawBuffersEntry) gl.entryPoints.insert("glDrawBuffersARB");
        readLimitsAndCapabilities(gl, core);
        EXPECT_EQ(core.hasCapability(c.cap), c.expected) << c.name;
    }
}

TEST(GlLimits, ReadOnlyWithTheirCapabilityAndDefaultsStay) {
    FakeGl gl;
    gl.ints[GL_MAX_TEXTURE_SIZE] = {8192};
    // GL_MAX_VIEWPORT_DIMS returns two values, and maxViewportSize takes the first, 16384.
    gl.ints[GL_MAX_VIEWPORT_DIMS] = {16384, 8192};  // two values
    gl.ints[GL_MAX_TESS_GEN_LEVEL] = {64};
    gl.ints[GL_MAX_VERTEX_UNIFORM_COMPONENTS] = {4096};
    gl.ints[GL_MAX_ARRAY_TEXTURE_LAYERS_EXT] = {2048};
    gl.ints[GL_MAX_LIGHTS] = {8};
    // GL_SAMPLES is stored in the window state as currentSamples, not among the limits.
    gl.ints[GL_SAMPLES] = {4};
    gl.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16.0f;
    gl.floats[GL_POINT_SIZE_MAX_ARB] = 63.0f;
    gl.strings[GL_SHADING_LANGUAGE_VERSION] = "1.20 NVIDIA via Cg compiler";

    EngineCore bare;
    bare.resetGlDefaults();
    readLimitsAndCapabilities(gl, bare);
    EXPECT_EQ(bare.gl.limits.maxTextureSize, 8192);
    EXPECT_EQ(bare.gl.limits.maxViewportSize, 16384);
    EXPECT_EQ(bare.gl.limits.maxLights, 8);
    EXPECT_EQ(bare.win.currentSamples, 4);
    EXPECT_STREQ(bare.gl.glslVersionString, "1.20 NVIDIA via Cg compiler");
    // no capability: the limits behind one are not asked and keep their defaults
    EXPECT_FLOAT_EQ(bare.gl.limits.maxAnisotropy, 1.0f);
    EXPECT_FLOAT_EQ(bare.gl.limits.maxPointSize, 1.0f);
    EXPECT_EQ(bare.gl.tess.maxTessGenLevel, 0);
    EXPECT_EQ(bare.gl.limits.maxVertexUniformComponents, 0);
    EXPECT_EQ(bare.gl.limits.maxArrayTextureLayers, 0);
    EXPECT_FALSE(gl.askedInt(GL_MAX_TESS_GEN_LEVEL));
    EXPECT_TRUE(gl.floatQueries.empty());
    EXPECT_TRUE(gl.pointParameters.empty());
    EXPECT_TRUE(gl.lightModels.empty());
    // a limit the driver does not know stays at its default
    EXPECT_EQ(bare.gl.limits.maxTextureUnits, 0);

    // The copy keeps every stored value; clearing intQueries makes askedInt reflect this run only.
    FakeGl full = gl;
    full.intQueries.clear();
    full.extensionFlags = {"GL_EXT_texture_filter_anisotropic", "GL_ARB_point_sprite", "GL_ARB_shading_language_100",
                           "GL_EXT_texture_array", "GL_EXT_separate_specular_color"};
    EngineCore core;
    core.resetGlDefaults();
    core.gl.versionMajor = 2;
    core.gl.versionMinor = 1;
    // Tessellation support comes from the merged list, which lets the GL_MAX_TESS_GEN_LEVEL query
    // run.
    core.gl.extensions = {"GL_ARB_tessellation_shader"};
    readLimitsAndCapabilities(full, core);
    EXPECT_FLOAT_EQ(core.gl.limits.maxAnisotropy, 16.0f);
    EXPECT_FLOAT_EQ(core.gl.limits.maxPointSize, 63.0f);
    EXPECT_EQ(core.gl.tess.maxTessGenLevel, 64);
    EXPECT_EQ(core.gl.limits.maxVertexUniformComponents, 4096);
    EXPECT_EQ(core.gl.limits.maxArrayTextureLayers, 2048);
    // With point sprites the minimum point size is set to 1 and then the maximum to the queried
    // 63, in that order.
    const std::vector<std::pair<unsigned, float>> points = {{GL_POINT_SIZE_MIN_ARB, 1.0f},
                                                            {GL_POINT_SIZE_MAX_ARB, 63.0f}};
    EXPECT_EQ(full.pointParameters, points);
    // The two light-model calls are checked in this exact order, separate specular colour first.
    const std::vector<std::pair<unsigned, int>> lights = {
        {GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR}, {GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE}};
    EXPECT_EQ(full.lightModels, lights);
}

// A missing GLSL version string is stored as "n.a.".
TEST(GlLimits, GlslVersionMissingIsNotAvailable) {
    EngineCore core;
    core.resetGlDefaults();
    FakeGl gl;
    readLimitsAndCapabilities(gl, core);
    EXPECT_STREQ(core.gl.glslVersionString, "n.a.");
}

// ------------------------------------------------------------ MSAA

TEST(MsaaList, KeepsStrictlyRisingSampleCounts) {
    // A format is kept only when its sample count is higher than the last one kept: 4 is kept, 2
    // is lower, 8 is kept, the second 8 is not higher, and 16 is kept; each pixelFormat is the i +
    // 1 it was given.
    std::vector<MsaaMode> list;
    const int samples[] = {4, 2, 8, 8, 16};
    // The last three arguments are the colour, depth and stencil bits required.
    for (int i = 0; i < 5; ++i) considerMsaaFormat(&list, i + 1, format(samples[i]), 32, 24, 8);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].samples, 4);
    EXPECT_EQ(list[0].pixelFormat, 1);
    EXPECT_EQ(list[1].samples, 8);
    EXPECT_EQ(list[1].pixelFormat, 3);
    EXPECT_EQ(list[2].samples, 16);
    EXPECT_EQ(list[2].pixelFormat, 5);
}

TEST(MsaaList, SkipsFormatsThatDoNotQualify) {
    struct Case {
        const char* name;
        PixelFormatFacts f;
    };
    std::vector<Case> cases;
    // Each case is a copy of the qualifying format with exactly one field changed.
    auto add = [&](const char* name, auto change) {
        PixelFormatFacts f = format(4);
        change(f);
        cases.push_back({name, f});
    };
    add("no sample buffer", [](PixelFormatFacts& f) { f.sampleBuffers = 0; });
    add("one sample", [](PixelFormatFacts& f) { f.samples = 1; });
    add("no OpenGL", [](PixelFormatFacts& f) { f.supportOpenGl = 0; });
    add("not accelerated", [](PixelFormatFacts& f) { f.acceleration = 0x2025; });
    add("no window", [](PixelFormatFacts& f) { f.drawToWindow = 0; });
    add("single buffer", [](PixelFormatFacts& f) { f.doubleBuffer = 0; });
    add("color index", [](PixelFormatFacts& f) { f.pixelType = 0x202C; });
    add("16 depth bits", [](PixelFormatFacts& f) { f.depthBits = 16; });
    add("no stencil", [](PixelFormatFacts& f) { f.stencilBits = 0; });
    add("24 color bits", [](PixelFormatFacts& f) { f.colorBits = 24; });
    // Any one failing field makes considerMsaaFormat return false and leaves the list untouched.
    for (const auto& c : cases) {
        std::vector<MsaaMode> list;
        EXPECT_FALSE(considerMsaaFormat(&list, 1, c.f, 32, 24, 8)) << c.name;
        EXPECT_TRUE(list.empty()) << c.name;
    }
}

TEST(MsaaList, ChoosesTheFormatForASampleCount) {
    // Entries are {pixel format, samples}, in rising sample order.
    const std::vector<MsaaMode> list = {{11, 2}, {12, 4}, {13, 8}};
    const struct {
        int samples, format;
    } cases[] = {{-1, 13}, {0, 11}, {2, 11}, {3, 12}, {8, 13}, {16, 0}};
    for (const auto& c : cases) EXPECT_EQ(chooseMsaaPixelFormat(list, c.samples), c.format) << c.samples;
    // An empty list gives 0 whatever is asked.
    EXPECT_EQ(chooseMsaaPixelFormat({}, -1), 0);
}

TEST(MsaaEnumeration, ReadsEveryPixelFormatOfTheDummyWindow) {
    EngineCore core;
    core.resetGlDefaults();
    FakeWgl wgl;
    // Format 1 has no sample buffer, format 3's 2 samples come after 4, and format 5 repeats 8,
    // leaving formats 2, 4 and 6 with 4, 8 and 16 samples.
    wgl.formats = {format(0, 0), format(4), format(2), format(8), format(8), format(16)};
    enumerateMsaaModes(wgl, core, false);
    ASSERT_EQ(core.gl.msaa.size(), 3u);
    EXPECT_EQ(core.gl.msaa[0].pixelFormat, 2);
    EXPECT_EQ(core.gl.msaa[2].samples, 16);
    // maxSamples is the highest count found; the dummy window is closed, its context handle(10) is
    // deleted, and nothing is left current.
    EXPECT_EQ(core.win.maxSamples, 16);
    EXPECT_EQ(wgl.dummyClosed, 1);
    EXPECT_EQ(wgl.current, nullptr);
    EXPECT_EQ(wgl.deleted, std::vector<void*>{handle(10)});
}

TEST(MsaaEnumeration, NeedsBothPixelFormatExtensions) {
    // The string with only one of the two extensions and the empty string both give no modes and
    // maxSamples 0, and the dummy window is closed regardless.
    const char* strings[] = {"WGL_ARB_pixel_format", "WGL_ARB_multisample", ""};
    for (const char* s : strings) {
        EngineCore core;
        core.resetGlDefaults();
        FakeWgl wgl;
        wgl.arbExtensions = s;
        wgl.formats = {format(4)};
        enumerateMsaaModes(wgl, core, false);
        EXPECT_TRUE(core.gl.msaa.empty()) << s;
        EXPECT_EQ(core.win.maxSamples, 0) << s;
        EXPECT_EQ(wgl.dummyClosed, 1);
    }
    EngineCore core;
    core.resetGlDefaults();
    FakeWgl noWindow;
    // Even when the dummy window cannot be opened, closeDummyWindow is still called exactly once.
    noWindow.dummyWindowOk = false;
    noWindow.formats = {format(4)};
    enumerateMsaaModes(noWindow, core, false);
    EXPECT_TRUE(core.gl.msaa.empty());
    EXPECT_EQ(noWindow.dummyClosed, 1);
}

// ------------------------------------------------------------ context ladder

TEST(ContextLadder, AttemptsInOrder) {
    const int dc = kContextDebugFlag, cp = kContextCompatibilityProfile;
    // The debug and compatibility attempts walk down from the request through every lower minor
    // and major down to 3.0; after them come plain attempts, only within the requested major, from
    // the requested minor down to 0.
    const std::vector<ContextAttempt> for41 = {{4, 1, dc, cp}, {4, 0, dc, cp}, {3, 3, dc, cp}, {3, 2, dc, cp},
                                               {3, 1, dc, cp}, {3, 0, dc, cp}, {4, 1, 0, 0},   {4, 0, 0, 0}};
    EXPECT_EQ(contextAttemptLadder(4, 1), for41);
    const std::vector<ContextAttempt> for32 = {{3, 2, dc, cp}, {3, 1, dc, cp}, {3, 0, dc, cp},
                                               {3, 2, 0, 0},   {3, 1, 0, 0},   {3, 0, 0, 0}};
    EXPECT_EQ(contextAttemptLadder(3, 2), for32);
    // A request below 3 gives an empty ladder, so no ARB attempt is ever made.
    EXPECT_TRUE(contextAttemptLadder(2, 1).empty());
    EXPECT_TRUE(contextAttemptLadder(0, 0).empty());
}

TEST(ContextLadder, DriverWithOnly33GetsItOnTheThirdAttempt) {
    ProbeTarget t(4, 1);
    FakeWgl wgl;
    wgl.accepted = {{3, 3, kContextDebugFlag, kContextCompatibilityProfile}};
    ASSERT_TRUE(createProbeContext(wgl, t.rw));
    // The 1 and 2 here equal kContextDebugFlag and kContextCompatibilityProfile; the ladder stops
    // at the first attempt that is accepted, the third one.
    const std::vector<ContextAttempt> expected = {{4, 1, 1, 2}, {4, 0, 1, 2}, {3, 3, 1, 2}};
    EXPECT_EQ(wgl.attempts, expected);
    EXPECT_TRUE(t.rw.arbContextCreated);
    // Once an ARB context is created, no plain context is made.
    EXPECT_EQ(wgl.plainContexts, 0);
    EXPECT_EQ(t.core().win.glContext, handle(20));
    EXPECT_EQ(wgl.current, handle(20));
}

// Eight refused attempts make up the whole 4.1 ladder; without WGL_ARB_create_context, or with a
// 2.x request, no attempt is made; every case ends on the plain context handle(11).
TEST(ContextLadder, PlainContextWhenTheArbPathGivesNothing) {
    struct Case {
        const char* name;
        int major, minor;
        std::string wglExtensions;
        size_t attempts;
    } cases[] = {
        {"every attempt refused", 4, 1, "WGL_ARB_create_context", 8},
        {"no create_context", 4, 1, "WGL_ARB_pixel_format", 0},
        {"OpenGL 2 asked", 2, 1, "WGL_ARB_create_context", 0},
    };
    for (const auto& c : cases) {
        ProbeTarget t(c.major, c.minor);
        FakeWgl wgl;
        wgl.arbExtensions = c.wglExtensions;
        ASSERT_TRUE(createProbeContext(wgl, t.rw)) << c.name;
        EXPECT_EQ(wgl.attempts.size(), c.attempts) << c.name;
        EXPECT_FALSE(t.rw.arbContextCreated) << c.name;
        EXPECT_EQ(wgl.plainContexts, 1) << c.name;
        EXPECT_EQ(t.core().win.glContext, handle(11)) << c.name;
    }
}

// When the accepted ARB context cannot be made current, it is deleted, the window DC is released
// once, glContext is cleared and the ARB flag stays false.
TEST(ContextLadder, NoCurrentContextReleasesEverything) {
    ProbeTarget t(4, 1);
    FakeWgl wgl;
    wgl.accepted = {{4, 1, 1, 2}};
    wgl.makeCurrentOk = false;
    EXPECT_FALSE(createProbeContext(wgl, t.rw));
    EXPECT_EQ(wgl.deleted, std::vector<void*>{handle(20)});
    EXPECT_EQ(wgl.windowDcReleased, 1);
    EXPECT_EQ(t.core().win.glContext, nullptr);
    EXPECT_FALSE(t.rw.arbContextCreated);

    ProbeTarget none(2, 0);
    FakeWgl refusing;
    refusing.plainContextOk = false;
    // When even the plain context is refused, the window DC is still released exactly once.
    EXPECT_FALSE(createProbeContext(refusing, none.rw));
    EXPECT_EQ(refusing.windowDcReleased, 1);
}

TEST(ContextLadder, RequestedSampleCountPicksTheMultisampleFormat) {
    ProbeTarget t(2, 0);
    // From the test's own figures, pixelFormatIndex 4 selects the 4-sample entry, format 22, and
    // maxSamples takes 8 from the last entry.
    t.core().gl.msaa = {{21, 2}, {22, 4}, {23, 8}};
    t.core().win.pixelFormatIndex = 4;
    FakeWgl wgl;
    ASSERT_TRUE(createProbeContext(wgl, t.rw));
    EXPECT_EQ(wgl.setFormat, 22);
    EXPECT_EQ(t.core().win.maxSamples, 8);

    ProbeTarget plain(2, 0);
    FakeWgl described;
    // With no MSAA list the format described by choosePixelFormat is set, and maxSamples stays 0.
    ASSERT_TRUE(createProbeContext(described, plain.rw));
    EXPECT_EQ(described.setFormat, 7);  // the format chosen from the description
    EXPECT_EQ(plain.core().win.maxSamples, 0);
}

// ------------------------------------------------------------ extension list

TEST(ExtensionList, StringPathKeepsTheLastNameAndMergesWglOnce) {
    EngineCore core;
    core.resetGlDefaults();
    core.win.deviceContext = handle(2);
    FakeGl gl;
    // GL names come first in their own order, then names from the WGL EXT string, then from the
    // ARB string, and a name already listed is never added again.
    gl.strings[GL_EXTENSIONS] = "GL_ARB_multitexture GL_EXT_bgra WGL_EXT_swap_control";  // no blank at the end
    FakeWgl wgl;
    wgl.hasExtString = true;
    wgl.extExtensions = "WGL_EXT_extensions_string WGL_EXT_swap_control ";
    wgl.arbExtensions = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format";
    readExtensionList(gl, wgl, core);
    const std::vector<std::string> expected = {"GL_ARB_multitexture", "GL_EXT_bgra", "WGL_EXT_swap_control",
                                               "WGL_EXT_extensions_string", "WGL_ARB_extensions_string",
                                               "WGL_ARB_pixel_format"};
    EXPECT_EQ(core.gl.extensions, expected);
    // The GL count is the three names in GL_EXTENSIONS, the WGL one included; the WGL count is the
    // three names the two WGL strings newly added.
    EXPECT_EQ(core.gl.glExtensionCount, 3);
    EXPECT_EQ(core.gl.wglExtensionCount, 3);
}

TEST(ExtensionList, IndexedPathCountsWglNamesOutOfTheGlCount) {
    EngineCore core;
    core.resetGlDefaults();
    core.win.deviceContext = handle(2);
    FakeGl gl;
    gl.stringiLoaded = true;
    gl.stringi = {"GL_ARB_a", "WGL_EXT_swap_control", "GL_ARB_b"};
    gl.ints[GL_NUM_EXTENSIONS] = {3};
    // Once getStringi is loaded, the names are read by index and this old string is never used.
    gl.strings[GL_EXTENSIONS] = "GL_IGNORED";
    FakeWgl wgl;
    wgl.arbExtensions = "WGL_EXT_swap_control WGL_ARB_pixel_format";
    readExtensionList(gl, wgl, core);
    const std::vector<std::string> expected = {"GL_ARB_a", "WGL_EXT_swap_control", "GL_ARB_b",
                                               "WGL_ARB_pixel_format"};
    EXPECT_EQ(core.gl.extensions, expected);
    // The WGL name in the indexed list is left out of the GL count and counted as WGL instead,
    // together with the newly added WGL_ARB_pixel_format.
    EXPECT_EQ(core.gl.glExtensionCount, 2);
    EXPECT_EQ(core.gl.wglExtensionCount, 2);

    // GL_NUM_EXTENSIONS of 0: no GL names, the WGL ones still come
    EngineCore empty;
    empty.resetGlDefaults();
    FakeGl none;
    none.stringiLoaded = true;
    FakeWgl noDc;
    // Nothing is stored for GL_NUM_EXTENSIONS, and no device context is set; no WGL names end up
    // in the list, even though the fake would report its default ARB string.
    readExtensionList(none, noDc, empty);
    EXPECT_TRUE(empty.gl.extensions.empty());
    EXPECT_EQ(empty.gl.glExtensionCount, 0);
    EXPECT_EQ(empty.gl.wglExtensionCount, 0);
}

// ------------------------------------------------------------ whole probe

TEST(GlProbeRun, FillsTheCoreInOrderOnTheFakeDriver) {
    ProbeTarget t(4, 1);
    t.core().vendorKind = kGpuVendorNone;
    FakeWgl wgl;
    // Formats with 4 and 8 samples make maxSamples 8; only a 3.3 ARB context is accepted for the
    // 4.1 request.
    wgl.formats = {format(4), format(8)};
    wgl.accepted = {{3, 3, 1, 2}};
    FakeGl gl;
    gl.strings[GL_VERSION] = "3.3.0 NVIDIA 260.99";
    gl.ints[GL_MAJOR_VERSION] = {3};
    gl.ints[GL_MINOR_VERSION] = {3};
    // The vendor string, padded with 300 blanks, is cut to 255 characters, and the vendor kind is
    // still recognised from it.
    gl.strings[GL_VENDOR] = "NVIDIA Corporation" + std::string(300, ' ');
    gl.strings[GL_EXTENSIONS] = "GL_ARB_multitexture GL_ATI_texture_float";
    gl.extensionFlags = {"GL_ARB_multitexture", "GL_ATI_texture_float"};
    ASSERT_TRUE(createGlContextAndProbeWith(t.rw, wgl, gl, true));
    EngineCore& c = t.core();
    EXPECT_TRUE(c.win.contextReady);
    EXPECT_EQ(gl.loaderInits, 1);
    EXPECT_EQ(c.win.maxSamples, 8);
    EXPECT_EQ(c.gl.versionMajor, 3);
    EXPECT_EQ(c.gl.versionMinor, 3);
    EXPECT_EQ(std::strlen(c.adapter.glVendor), 255u);
    EXPECT_EQ(c.vendorKind, kGpuVendorNvidia);
    // No GL_RENDERER string is stored, so the renderer becomes "n.a.".
    EXPECT_STREQ(c.adapter.glRenderer, "n.a.");
    EXPECT_EQ(c.gl.glExtensionCount, 2);
    // Capability 5 comes from multitexture, 22 from the ATI float flag and 45 from version 3.3; 46
    // stays off because it needs 4.0.
    EXPECT_TRUE(c.hasCapability(5));
    EXPECT_TRUE(c.hasCapability(22));
    EXPECT_TRUE(c.hasCapability(45));
    EXPECT_FALSE(c.hasCapability(46));
}

TEST(GlProbeRun, NoContextKeepsTheDefaults) {
    ProbeTarget t(4, 1);
    FakeWgl wgl;
    wgl.plainContextOk = false;
    wgl.hasArbString = false;
    FakeGl gl;
    gl.strings[GL_VERSION] = "4.1.0";
    // Without a context the loader is never initialised and the GL_VERSION text is never read, so
    // the version stays 1.1 and no capability is set.
    EXPECT_FALSE(createGlContextAndProbeWith(t.rw, wgl, gl, false));
    EXPECT_EQ(gl.loaderInits, 0);
    EXPECT_FALSE(t.core().win.contextReady);
    EXPECT_EQ(t.core().gl.versionMajor, 1);
    EXPECT_EQ(t.core().gl.versionMinor, 1);
    EXPECT_TRUE(setCapabilities(t.core()).empty());
}

}  // namespace

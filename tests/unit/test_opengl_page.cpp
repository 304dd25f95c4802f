// The OpenGL page's content from a fake facade, the extension database, and
// what the extension list and extension windows show. Expected texts are the
// page's documented formats and the database's documented rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "DriverText.h"
#include "pages/ExtensionDatabase.h"
#include "pages/ExtensionListFill.h"
#include "pages/ExtensionWindows.h"
#include "pages/OpenGlPageFill.h"
#include "pages/RegistryExtensions.h"
#include "quarvel_glext_ids.h"

using namespace quarvel;

namespace {

// The facade getters the page and the list window call.
struct FakeGl {
    const char* renderer = "GeForce GTX 480/PCI/SSE2";
    const char* version = "4.1.0";
    const char* glsl = "4.10 NVIDIA via Cg compiler";
    int viewport = 8192, textureSize = 16384, drawBuffers = 8;
    int glExtensions = 3, wglExtensions = 2;
    std::vector<const char*> extensions{"GL_ARB_multitexture", "WGL_EXT_swap_control", "GL_ARB_imaging",
                                        "GL_EXT_shared_texture_palette", "WGL_ARB_pixel_format"};
    int textureUnits = 4, vertexTexUnits = 32, tessControlTexUnits = 31, tessEvalTexUnits = 30,
        geometryTexUnits = 29, texImageUnits = 28;
    double tessGenLevel = 64;
    int varyingFloats = 60, vertexAttribs = 16, vertexUniforms = 4096, tessControlUniforms = 2048,
        tessEvalUniforms = 2047, geometryUniforms = 2046, fragmentUniforms = 2045;
    std::vector<int> msaa{2, 4, 8, 16};
    float anisotropy = 16.0f, pointSize = 63.375f;
    int lights = 8, arrayLayers = 2048, textureBufferSize = 134217728;
    std::set<int> caps{29, 32, 36, 37, 41};

    const char* getGlRenderer() const { return renderer; }
    const char* getGlVersionString() const { return version; }
    const char* getGlslVersionString() const { return glsl; }
    int getMaxViewportSize() const { return viewport; }
    int getMaxTextureSize() const { return textureSize; }
    int getMaxDrawBuffers() const { return drawBuffers; }
    int getExtensionCount() const { return static_cast<int>(extensions.size()); }
    int getGlExtensionCount() const { return glExtensions; }
    int getWglExtensionCount() const { return wglExtensions; }
    const char* getExtensionName(int i) const {
        return (i >= 0 && i < getExtensionCount()) ? extensions[static_cast<size_t>(i)] : nullptr;
    }
    int getMaxTextureUnits() const { return textureUnits; }
    int getMaxVertexTextureImageUnits() const { return vertexTexUnits; }
    int getMaxTessControlTextureImageUnits() const { return tessControlTexUnits; }
    int getMaxTessEvaluationTextureImageUnits() const { return tessEvalTexUnits; }
    int getMaxGeometryTextureImageUnits() const { return geometryTexUnits; }
    int getMaxTextureImageUnits() const { return texImageUnits; }
    double getMaxTessGenLevel() const { return tessGenLevel; }
    int getMaxVaryingFloats() const { return varyingFloats; }
    int getMaxVertexAttribs() const { return vertexAttribs; }
    int getMaxVertexUniformComponents() const { return vertexUniforms; }
    int getMaxTessControlUniformComponents() const { return tessControlUniforms; }
    int getMaxTessEvaluationUniformComponents() const { return tessEvalUniforms; }
    int getMaxGeometryUniformComponents() const { return geometryUniforms; }
    int getMaxFragmentUniformComponents() const { return fragmentUniforms; }
    int getMsaaModeCount() const { return static_cast<int>(msaa.size()); }
    int getMsaaModeSamples(int i) const { return msaa.at(static_cast<size_t>(i)); }
    float getMaxAnisotropy() const { return anisotropy; }
    int getMaxLights() const { return lights; }
    float getMaxPointSize() const { return pointSize; }
    int getMaxArrayTextureLayers() const { return arrayLayers; }
    int getMaxTextureBufferSize() const { return textureBufferSize; }
    bool hasCapability(int c) const { return caps.count(c) != 0; }
};

std::vector<std::string> listLines(const ControlTexts& texts) {
    std::vector<std::string> lines;
    for (const auto& t : texts)
        if (t.id == 1239) lines.emplace_back(t.text);
    return lines;
}

std::map<int, std::string> fields(const ControlTexts& texts) {
    std::map<int, std::string> f;
    for (const auto& t : texts)
        if (t.id != 1239) f[t.id] = t.text;
    return f;
}

const std::vector<std::string> kFullList = {
    ">>>>>>>>>>>>>>>>>>>>>>>>> Texture units",
    "GL_MAX_TEXTURE_UNITS: 4",
    "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS: 32",
    "GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS: 31",
    "GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS: 30",
    "GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS: 29",
    "GL_MAX_TEXTURE_IMAGE_UNITS: 28",
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Tessellation",
    "GL_MAX_TESS_GEN_LEVEL: 64.0",
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> GLSL",
    "GL_MAX_VARYING_FLOATS: 60",
    "GL_MAX_VERTEX_ATTRIBS: 16",
    "GL_MAX_VERTEX_UNIFORM_COMPONENTS: 4096",
    "GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS: 2048",
    "GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS: 2047",
    "GL_MAX_GEOMETRY_UNIFORM_COMPONENTS: 2046",
    "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS: 2045",
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Anti Aliasing",
    "- AA: 2X MSAA",
    "- AA: 4X MSAA",
    "- AA: 8X MSAA",
    "- AA: 16X MSAA",
    "",
    ">>>>>>>>>>>>>>>>>>>>>>>>> Misc caps",
    "GL_MAX_TEXTURE_SIZE: 16384",
    "GL_MAX_TEXTURE_MAX_ANISOTROPY: 16.0",
    "GL_MAX_LIGHTS: 8",
    "GL_POINT_SIZE_MAX (point sprite): 63.4",
    "GL_MAX_ARRAY_TEXTURE_LAYERS: 2048",
    "GL_MAX_TEXTURE_BUFFER_SIZE: 134217728 (128 MTexels)",
    "Hw Geometry Instancing: YES",
    "Geometry shader: YES",
    "GLSL - Shader Model 4.0: YES",
    "GLSL - Shader Model 5.0: YES",
};

std::vector<std::string> without(std::vector<std::string> lines, const std::vector<std::string>& gone) {
    for (const auto& g : gone) {
        auto it = std::find(lines.begin(), lines.end(), g);
        EXPECT_NE(it, lines.end()) << g;
        if (it != lines.end()) lines.erase(it);
    }
    return lines;
}

}  // namespace

TEST(OpenGlPage, CapabilityListLineByLine) {
    FakeGl gl;
    EXPECT_EQ(listLines(buildOpenGlPage(gl)), kFullList);
}

TEST(OpenGlPage, WithoutTessellationOnlyTheUniformLinesGo) {
    FakeGl gl;
    gl.caps.erase(41);
    // The two texture-unit lines and the generation level stay.
    EXPECT_EQ(listLines(buildOpenGlPage(gl)),
              without(kFullList, {"GL_MAX_TESS_CONTROL_UNIFORM_COMPONENTS: 2048",
                                  "GL_MAX_TESS_EVALUATION_UNIFORM_COMPONENTS: 2047"}));
}

TEST(OpenGlPage, NoMultisampleModesLeavesHeadingThenEmptyLine) {
    FakeGl gl;
    gl.msaa.clear();
    const auto lines = listLines(buildOpenGlPage(gl));
    EXPECT_EQ(lines, without(kFullList, {"- AA: 2X MSAA", "- AA: 4X MSAA", "- AA: 8X MSAA", "- AA: 16X MSAA"}));
    auto it = std::find(lines.begin(), lines.end(), ">>>>>>>>>>>>>>>>>>>>>>>>> Anti Aliasing");
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(*(it + 1), "");
}

TEST(OpenGlPage, CapabilityFlagsAndSmallDriver) {
    // An old driver: no capability flags, limits at their defaults.
    FakeGl gl;
    gl.caps.clear();
    gl.textureBufferSize = 0;
    gl.anisotropy = 1.0f;
    gl.msaa = {4};
    const auto lines = listLines(buildOpenGlPage(gl));
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Hw Geometry Instancing: NO", "Geometry shader: NO",
                                             "GLSL - Shader Model 4.0: NO", "GLSL - Shader Model 5.0: NO"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GL_MAX_TEXTURE_BUFFER_SIZE: 0 (0 MTexels)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GL_MAX_TEXTURE_MAX_ANISOTROPY: 1.0"), lines.end());
    // Each flag moves its own line.
    const std::vector<std::pair<int, std::string>> flags = {{29, "Hw Geometry Instancing: YES"},
                                                            {32, "Geometry shader: YES"},
                                                            {36, "GLSL - Shader Model 4.0: YES"},
                                                            {37, "GLSL - Shader Model 5.0: YES"}};
    for (const auto& f : flags) {
        FakeGl one;
        one.caps = {f.first};
        const auto l = listLines(buildOpenGlPage(one));
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find(": YES") != std::string::npos; }), 1)
            << f.first;
        EXPECT_NE(std::find(l.begin(), l.end(), f.second), l.end()) << f.first;
    }
}

TEST(OpenGlPage, Fields) {
    FakeGl gl;
    const auto f = fields(buildOpenGlPage(gl));
    const std::map<int, std::string> expected = {
        {1133, "GeForce GTX 480/PCI/SSE2"},
        {1132, "4.1.0"},
        {1036, "4.10 NVIDIA via Cg compiler"},
        {1037, "8192"},
        {1027, "16384"},
        {1032, "8"},
        {1042, "5"},
        {1234, "# of GL extensions: 3"},
        {1235, "# of WGL extensions: 2"},
        {1350, "Known extensions: 5, unknown: 0"},
    };
    EXPECT_EQ(f, expected);
}

TEST(OpenGlPage, LongAndMissingStringsStayBounded) {
    FakeGl gl;
    std::string longRenderer(1000, 'R');
    gl.renderer = longRenderer.c_str();
    gl.glsl = nullptr;
    const auto f = fields(buildOpenGlPage(gl));
    EXPECT_EQ(f.at(1133), std::string(255, 'R'));
    EXPECT_EQ(f.at(1036), "");
}

TEST(OpenGlPage, Colours) {
    const PageStyle& style = openGlPageStyle();
    for (int id : {1034, 1043}) EXPECT_EQ(controlStyle(style, id), ControlStyle::Caption) << id;
    for (int id : {1027, 1032, 1036, 1037, 1042, 1132, 1133})
        EXPECT_EQ(controlStyle(style, id), ControlStyle::ValueField) << id;
    for (int id : {1234, 1235, 1239, 1041}) EXPECT_EQ(controlStyle(style, id), ControlStyle::Default) << id;
    EXPECT_FALSE(style.erasesBackground);
}

TEST(ExtensionList, DriverLine) {
    struct Adapter {
        bool found = true;
        int kind = 1;
        const char* version = "8.17.12.6658";
        const char* date = "3-24-2011";
        int number = 26658;
        const char* branch = "r265_00";
        const char* description = "ATI Radeon HD 5800 Series 8.821.0.0";
        bool isPrimaryAdapterFound() const { return found; }
        int getVendorKind() const { return kind; }
        const char* getDriverVersionString() const { return version; }
        const char* getDriverDate() const { return date; }
        int getDriverVersionNumber() const { return number; }
        const char* getDriverBranch() const { return branch; }
        const char* getDriverDescription() const { return description; }
    };
    Adapter nv;
    EXPECT_EQ(driverTextOf(nv), "8.17.12.6658 (3-24-2011), R266.58 (branch: r265_00)");
    Adapter amd;
    amd.kind = 2;
    EXPECT_EQ(driverTextOf(amd), "ATI Radeon HD 5800 Series 8.821.0.0");
    Adapter none;
    none.found = false;
    EXPECT_EQ(driverTextOf(none), "No graphics driver detected!");
}

// ---- the extension database

TEST(ExtensionDatabase, RowsDuplicatesAndTrailingBlanks) {
    ASSERT_EQ(extensionDatabaseRowCount(), 306);
    EXPECT_EQ(extensionDatabase[306].name, nullptr);
    std::map<std::string, int> seen;
    for (int i = 0; i < 306; ++i) {
        ASSERT_NE(extensionDatabase[i].name, nullptr);
        ASSERT_NE(extensionDatabase[i].requirement, nullptr);
        ASSERT_NE(extensionDatabase[i].specUrl, nullptr);
        ++seen[extensionDatabase[i].name];
    }
    EXPECT_EQ(seen.size(), 302u);
    std::set<std::string> twice;
    for (const auto& s : seen)
        if (s.second == 2) twice.insert(s.first);
    EXPECT_EQ(twice, (std::set<std::string>{"GL_ARB_instanced_arrays", "GL_ARB_shader_stencil_export",
                                            "GL_ATI_element_array", "WGL_EXT_pixel_format_packed_float"}));
    std::set<std::string> trailing;
    for (const auto& s : seen)
        if (s.first.back() == ' ') trailing.insert(s.first);
    EXPECT_EQ(trailing, (std::set<std::string>{"GL_EXT_shared_texture_palette ", "GL_NV_point_sprite ",
                                               "GL_NV_register_combiners ", "GL_SGIX_depth_texture "}));
    for (const auto& t : trailing) EXPECT_EQ(t.find(' '), t.size() - 1) << t;
}

TEST(ExtensionDatabase, SevenRowsWithoutAddress) {
    std::vector<std::string> empty;
    for (int i = 0; i < 306; ++i)
        if (!extensionDatabase[i].specUrl[0]) empty.emplace_back(extensionDatabase[i].name);
    std::sort(empty.begin(), empty.end());
    EXPECT_EQ(empty, (std::vector<std::string>{"GL_ATI_shader_texture_lod", "GL_ATI_texture_compression_3dc",
                                               "GL_EXT_texgen_reflection", "GL_EXT_texture_cube_map",
                                               "GL_EXT_texture_rectangle", "GL_SGIS_multitexture",
                                               "WGL_EXT_pixel_format_packed_float"}));
    // It is the second WGL_EXT_pixel_format_packed_float row that has none.
    const int first = findExtensionRow("WGL_EXT_pixel_format_packed_float");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(extensionHasSpecUrl(first));
    int second = -1;
    for (int i = first + 1; i < 306; ++i)
        if (std::string(extensionDatabase[i].name) == "WGL_EXT_pixel_format_packed_float") second = i;
    ASSERT_GT(second, first);
    EXPECT_FALSE(extensionHasSpecUrl(second));
    // Every other address is a registry text document.
    for (int i = 0; i < 306; ++i) {
        const std::string url = extensionDatabase[i].specUrl;
        if (url.empty()) continue;
        EXPECT_EQ(url.rfind("https://registry.khronos.org/OpenGL/extensions/", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - 4), ".txt") << url;
    }
}

TEST(ExtensionDatabase, RequirementGroupSizes) {
    // Number of distinct names per requirement text (first row of a name).
    const std::map<std::string, int> groups = {
        {"", 140},
        {"OpenGL 2.0", 13},
        {"OpenGL 3.3", 12},
        {"Requires OpenGL 1.2", 12},
        {"OpenGL 2.1", 11},
        {"Requires OpenGL 1.2.1", 11},
        {"Requires OpenGL 1.3", 10},
        {"OpenGL 3.0", 9},
        {"OpenGL 4.0", 9},
        {"Requires OpenGL 1.2.1 / Core Feature of OpenGL 1.3", 7},
        {"OpenGL 1.2.1", 6},
        {"OpenGL 3.1", 6},
        {"Requires OpenGL 1.2 / Core Feature of OpenGL 1.4", 6},
        {"Requires OpenGL 2.0", 5},
        {"Requires OpenGL 1.1", 4},
        {"Requires OpenGL 1.3 / Core Feature of OpenGL 1.4", 4},
        {"Requires OpenGL 1.4 / Core Feature of OpenGL 2.0", 4},
        {"Requires OpenGL 1.5", 4},
        {"OpenGL 1.3", 3},
        {"OpenGL 4.1", 3},
        {"Requires OpenGL 1.2.1 / Core Feature of OpenGL 1.4", 3},
        {"Requires OpenGL 1.4", 3},
        {"OpenGL 2.0 / GLSL 1.30", 2},
        {"Requires OpenGL 1.4 / Core Feature of OpenGL 1.5", 2},
        {"OpenGL 1.2", 1},
        {"OpenGL 1.4 OpenGL 1.4", 1},
        {"OpenGL 1.5", 1},
        {"OpenGL 2 / GLSL 1.30", 1},
        {"OpenGL 3.2", 1},
        {"Requires OpenGL 1.2 / Core Feature of OpenGL 1.3", 1},
        {"Requires OpenGL 1.3 / Core Feature of OpenGL 1.5", 1},
        {"Requires OpenGL 1.5 / Core Feature of OpenGL 2.0", 1},
        {"Requires OpenGL 2.0 / Core Feature of OpenGL 2.1", 1},
        {"Requires OpenGL 3.2", 1},
        {"Requires X800 and higher graphics card", 1},
        {"See GL_ARB_multitexture", 1},
        {"See GL_ARB_texture_cube_map", 1},
    };
    std::map<std::string, int> counted;
    std::set<std::string> names;
    for (int i = 0; i < 306; ++i)
        if (names.insert(extensionDatabase[i].name).second) ++counted[extensionDatabase[i].requirement];
    EXPECT_EQ(counted, groups);
}

TEST(ExtensionDatabase, Lookups) {
    struct Case {
        const char* name;
        bool found;
        const char* shown;
        bool jump;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", true, "Requires OpenGL 1.2.1 / Core Feature of OpenGL 1.3", true},
        {"GL_ARB_texture_non_power_of_two", true, "Requires: N.A.", true},
        {"GL_EXT_texture_rectangle", true, "Requires OpenGL 1.3", false},
        {"GL_ATI_texture_compression_3dc", true, "Requires X800 and higher graphics card", false},
        {"GL_SGIS_multitexture", true, "See GL_ARB_multitexture", false},
        {"GL_EXT_blend_color", true, "OpenGL 1.4 OpenGL 1.4", true},
        {"WGL_I3D_gamma", true, "OpenGL 1.2.1", true},
        {"GL_ARB_tessellation_shader", true, "OpenGL 4.0", true},
        {"GL_ARB_instanced_arrays", true, "OpenGL 3.3", true},
        {"WGL_EXT_pixel_format_packed_float", true, "OpenGL 2.0", true},
        {"GL_ATI_element_array", true, "Requires OpenGL 1.2.1", true},
        {"GL_ARB_transpose_matrix", true, "Requires OpenGL 1.2 / Core Feature of OpenGL 1.3", true},
        {"GL_NV_register_combiners ", true, "Requires: N.A.", true},
        // names a driver reports that the table lacks: the registries answer
        {"GL_EXT_shared_texture_palette", false, "Requires: OpenGL", true},
        {"GL_ARB_direct_state_access", false, "Requires: OpenGL / Core Feature of OpenGL 4.5", true},
        // names no one knows
        {"GL_ARB_multitextur", false, "Requires: N.A.", false},
        {"", false, "Requires: N.A.", false},
    };
    for (const Case& c : cases) {
        const ExtensionInfo info = describeExtension(c.name);
        EXPECT_EQ(info.row >= 0, c.found) << c.name;
        EXPECT_STREQ(info.requirement, c.shown) << c.name;
        EXPECT_EQ(info.jumpEnabled, c.jump) << c.name;
        EXPECT_STREQ(info.name, c.name);
        if (c.found) {
            EXPECT_STREQ(extensionDatabase[info.row].name, c.name);
        }
    }
    EXPECT_EQ(findExtensionRow(nullptr), -1);
    EXPECT_STREQ(describeExtension("GL_ARB_multitexture").specUrl,
                 "https://registry.khronos.org/OpenGL/extensions/ARB/ARB_multitexture.txt");
    EXPECT_STREQ(describeExtension("WGL_ARB_create_context").specUrl,
                 "https://registry.khronos.org/OpenGL/extensions/ARB/WGL_ARB_create_context.txt");
    EXPECT_STREQ(describeExtension("GL_EXT_texture_rectangle").specUrl, "");
}

TEST(ExtensionDatabase, LookupTakesTheFirstRowAndComparesAtMost127Characters) {
    const int row = findExtensionRow("GL_ARB_shader_stencil_export");
    ASSERT_GE(row, 0);
    for (int i = 0; i < row; ++i) EXPECT_STRNE(extensionDatabase[i].name, "GL_ARB_shader_stencil_export");
    // A selected name is held in 127 characters: a longer one is cut, never overrun.
    const std::string longName = "GL_ARB_multitexture" + std::string(300, 'x');
    const ExtensionInfo info = describeExtension(longName.c_str());
    EXPECT_EQ(std::string(info.name), longName.substr(0, 127));
    EXPECT_EQ(info.row, -1);
}

// ---- the Khronos registries after the built-in table

// Requirements and registry links as the registries publish them: the
// OpenGL registry's extension pages and index (which file documents which
// name), gl.xml's API and core-version records, and the Vulkan reference
// pages' dependencies and promotions.
TEST(ExtensionRegistry, RequirementsAndLinksOldAndNew) {
    struct Case {
        const char* name;
        const char* requirement;
        const char* url;  // empty: no link, the button stays disabled
    };
    const std::string gl = "https://registry.khronos.org/OpenGL/extensions/";
    const std::string vk = "https://registry.khronos.org/vulkan/specs/latest/man/html/";
    const Case cases[] = {
        {"GL_EXT_shared_texture_palette", "Requires: OpenGL", "EXT/EXT_shared_texture_palette.txt"},
        {"GL_MESA_pack_invert", "Requires: OpenGL", "MESA/MESA_pack_invert.txt"},
        {"GL_ARB_buffer_storage", "Requires: OpenGL / Core Feature of OpenGL 4.4", "ARB/ARB_buffer_storage.txt"},
        {"GL_ARB_clip_control", "Requires: OpenGL / Core Feature of OpenGL 4.5", "ARB/ARB_clip_control.txt"},
        {"GL_ARB_gl_spirv", "Requires: OpenGL / Core Feature of OpenGL 4.6", "ARB/ARB_gl_spirv.txt"},
        // one document for several names, and file names of their own
        {"GL_EXT_memory_object", "Requires: OpenGL or OpenGL ES", "EXT/EXT_external_objects.txt"},
        {"GL_EXT_separate_shader_objects", "Requires: OpenGL or OpenGL ES", "EXT/EXT_separate_shader_objects.gl.txt"},
        {"GL_OES_texture_half_float", "Requires: OpenGL ES", "OES/OES_texture_float.txt"},
        {"WGL_ARB_create_context_profile", "Requires: WGL", "ARB/WGL_ARB_create_context.txt"},
        {"GLX_ARB_create_context_profile", "Requires: GLX", "ARB/GLX_ARB_create_context.txt"},
        {"VK_KHR_swapchain", "Requires: Vulkan 1.0 + VK_KHR_surface", "VK_KHR_swapchain.html"},
        {"VK_KHR_maintenance1", "Requires: Vulkan 1.0 / Core Feature of Vulkan 1.1", "VK_KHR_maintenance1.html"},
        {"VK_EXT_descriptor_indexing",
         "Requires: Vulkan 1.0 + VK_KHR_get_physical_device_properties2 + VK_KHR_maintenance3 / Core Feature of "
         "Vulkan 1.2",
         "VK_EXT_descriptor_indexing.html"},
        {"VK_AMD_draw_indirect_count", "Requires: Vulkan 1.0 / Promoted to VK_KHR_draw_indirect_count",
         "VK_AMD_draw_indirect_count.html"},
        {"VK_KHR_acceleration_structure",
         "Requires: Vulkan 1.1 + VK_EXT_descriptor_indexing + VK_KHR_buffer_device_address + "
         "VK_KHR_deferred_host_operations",
         "VK_KHR_acceleration_structure.html"},
        // a vendor's private name, and a Vulkan number reserved but never published
        {"GL_VENDOR_private_feature", "Requires: N.A.", ""},
        {"VK_AMD_extension_24", "Requires: N.A.", ""},
    };
    for (const Case& c : cases) {
        const ExtensionInfo info = describeExtension(c.name);
        EXPECT_EQ(info.row, -1) << c.name;
        EXPECT_STREQ(info.requirement, c.requirement) << c.name;
        const std::string expectedUrl =
            c.url[0] ? (std::strncmp(c.name, "VK_", 3) == 0 ? vk : gl) + c.url : std::string();
        EXPECT_EQ(std::string(info.specUrl), expectedUrl) << c.name;
        EXPECT_EQ(info.jumpEnabled, c.url[0] != '\0') << c.name;
        EXPECT_EQ(info.registry != nullptr, c.url[0] != '\0') << c.name;
    }
    // The EGL registry documents one OpenGL ES name (the index points there).
    EXPECT_STREQ(describeExtension("GL_NV_coverage_sample").specUrl,
                 "https://registry.khronos.org/EGL/extensions/NV/EGL_NV_coverage_sample.txt");
}

// The built-in table answers first, for every name it holds: the same row,
// text and link as without the registries, also where the registries would
// say more (an empty requirement, a missing address).
TEST(ExtensionRegistry, BuiltInRowsAreNeverShadowed) {
    int alsoInRegistry = 0;
    for (int i = 0; i < extensionDatabaseRowCount(); ++i) {
        const ExtensionDbEntry& row = extensionDatabase[i];
        const ExtensionInfo info = describeExtension(row.name);
        EXPECT_EQ(info.row, findExtensionRow(row.name)) << row.name;
        EXPECT_EQ(info.registry, nullptr) << row.name;
        const ExtensionDbEntry& first = extensionDatabase[info.row];
        EXPECT_STREQ(info.requirement, first.requirement[0] ? first.requirement : "Requires: N.A.") << row.name;
        EXPECT_STREQ(info.specUrl, first.specUrl) << row.name;
        EXPECT_EQ(info.jumpEnabled, first.specUrl[0] != '\0') << row.name;
        if (findRegistryExtension(row.name)) ++alsoInRegistry;
    }
    EXPECT_GT(alsoInRegistry, 250) << "the registries should know most built-in names";
    struct Case2 {
        const char* name;
        const char* requirement;
        bool jump;
    };
    const Case2 pinned[] = {
        {"GL_ARB_texture_non_power_of_two", "Requires: N.A.", true},
        {"GL_EXT_texture_cube_map", "See GL_ARB_texture_cube_map", false},
        {"GL_ARB_framebuffer_object", "OpenGL 2.0", true},
    };
    for (const Case2& c : pinned) {
        ASSERT_NE(findRegistryExtension(c.name), nullptr) << c.name;
        const ExtensionInfo info = describeExtension(c.name);
        EXPECT_STREQ(info.requirement, c.requirement) << c.name;
        EXPECT_EQ(info.jumpEnabled, c.jump) << c.name;
    }
}

// The table is sorted (the lookup halves it), holds every name once and
// finds each of them; names are compared on at most 127 characters.
TEST(ExtensionRegistry, SortedUniqueAndFound) {
    ASSERT_GT(registryExtensionCount, 1000);
    for (int i = 0; i < registryExtensionCount; ++i) {
        const RegistryExtension& e = registryExtensions[i];
        ASSERT_TRUE(e.name && e.api && e.core && e.depends && e.promotedTo && e.docUrl) << i;
        EXPECT_TRUE(e.name[0] && e.api[0]) << i;
        if (i > 0) {
            EXPECT_LT(std::strcmp(registryExtensions[i - 1].name, e.name), 0) << e.name;
        }
        EXPECT_EQ(findRegistryExtension(e.name), &e) << e.name;
        char text[256];
        registryRequirementText(e, text, sizeof text);
        EXPECT_EQ(std::strncmp(text, "Requires: ", 10), 0) << e.name;
    }
    EXPECT_EQ(findRegistryExtension(nullptr), nullptr);
    EXPECT_EQ(findRegistryExtension(""), nullptr);
    EXPECT_EQ(findRegistryExtension("GL_ARB_sync "), nullptr);
    EXPECT_EQ(findRegistryExtension("GL_ARB_syn"), nullptr);
    const std::string longName = "GL_ARB_sync" + std::string(300, 'x');
    EXPECT_EQ(findRegistryExtension(longName.c_str()), nullptr);
    // A short buffer is cut, still terminated.
    char small[12];
    registryRequirementText(*findRegistryExtension("VK_KHR_swapchain"), small, sizeof small);
    EXPECT_STREQ(small, "Requires: V");
}

// The Vulkan details' extension lines lead to the extension's reference page.
TEST(ExtensionRegistry, VulkanDetailLines) {
    const struct {
        const char* line;
        const char* url;
    } cases[] = {
        {"\tVK_KHR_swapchain (version 70)", "https://registry.khronos.org/vulkan/specs/latest/man/html/VK_KHR_swapchain.html"},
        {"\tVK_KHR_surface (version 25)", "https://registry.khronos.org/vulkan/specs/latest/man/html/VK_KHR_surface.html"},
        {"  VK_EXT_mesh_shader (version 1)", "https://registry.khronos.org/vulkan/specs/latest/man/html/VK_EXT_mesh_shader.html"},
        {"\tVK_VENDOR_private (version 1)", ""},
        {"\tName: llvmpipe (LLVM 15.0.6, 256 bits)", ""},
        {"\tVK_LAYER_KHRONOS_validation (API 1.3.239, version 1): Khronos validation", ""},
        {"[Device extensions: 3]", ""},
        {"\tVK_KHR_swapchain", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(docUrlOfExtensionLine(c.line), c.url) << (c.line ? c.line : "null");
}

// Beside the page's totals: how many of the driver's names the extension
// window knows (built-in table or registries) and how many it does not.
TEST(OpenGlPage, KnownAndUnknownExtensions) {
    FakeGl gl;
    // built-in, registry only (twice: the built-in name has a trailing blank),
    // registry only, and two vendor-private names
    gl.extensions = {"GL_ARB_multitexture", "GL_NV_point_sprite", "GL_EXT_shared_texture_palette",
                     "GL_ARB_direct_state_access", "WGL_VENDOR_private_format", "GL_VENDOR_private_feature"};
    const ExtensionCoverage c = extensionCoverage(gl);
    EXPECT_EQ(c.known, 4);
    EXPECT_EQ(c.unknown, 2);
    const auto f = fields(buildOpenGlPage(gl));
    EXPECT_EQ(f.at(1350), "Known extensions: 4, unknown: 2");
    FakeGl none;
    none.extensions.clear();
    EXPECT_EQ(fields(buildOpenGlPage(none)).at(1350), "Known extensions: 0, unknown: 0");
}

// Every extension the native driver reports (glxinfo on the X display Wine
// uses, and vulkaninfo's device extensions): a requirement and, where the
// registry documents it, a link. test_extension_registry_native.sh writes the
// list, one "name<TAB>link expected (1/0)<TAB>known to the registries (1/0)"
// per line, and names it in QUARVEL_TEST_NATIVE_EXTENSIONS.
TEST(ExtensionRegistry, NativeDriverExtensions) {
    const char* path = std::getenv("QUARVEL_TEST_NATIVE_EXTENSIONS");
    if (!path) {
        GTEST_SKIP() << "run by test_extension_registry_native.sh";
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::string line;
    int names = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        ASSERT_TRUE(tab1 != std::string::npos && tab2 != std::string::npos) << line;
        const std::string name = line.substr(0, tab1);
        const bool link = line.substr(tab1 + 1, tab2 - tab1 - 1) == "1";
        const bool registered = line.substr(tab2 + 1) == "1";
        ++names;
        const ExtensionInfo info = describeExtension(name.c_str());
        if (info.row >= 0) continue;  // the built-in row, as the tests above pin
        if (registered) {
            EXPECT_NE(std::string(info.requirement), "Requires: N.A.") << name;
            EXPECT_EQ(std::strncmp(info.requirement, "Requires: ", 10), 0) << name;
        }
        EXPECT_EQ(info.jumpEnabled, link) << name;
        if (name.compare(0, 3, "VK_") == 0) {
            const std::string listed = "\t" + name + " (version 1)";
            EXPECT_EQ(std::string(docUrlOfExtensionLine(listed.c_str())), std::string(info.specUrl)) << name;
        }
    }
    EXPECT_GT(names, 100) << path;
}

TEST(ExtensionList, ItemsInBothModes) {
    FakeGl gl;
    const auto driver = extensionListItems(gl, false);
    EXPECT_EQ(driver, (std::vector<std::string>{"GL_ARB_multitexture", "WGL_EXT_swap_control", "GL_ARB_imaging",
                                                "GL_EXT_shared_texture_palette", "WGL_ARB_pixel_format"}));
    EXPECT_EQ(extensionCountLabel(static_cast<int>(driver.size())), "Number of Extensions: 5");
    const auto all = extensionListItems(gl, true);
    EXPECT_EQ(all.size(), 306u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "GL_ATI_element_array"), 2);
    EXPECT_EQ(extensionCountLabel(static_cast<int>(all.size())), "Number of Extensions: 306");
    FakeGl none;
    none.extensions.clear();
    EXPECT_TRUE(extensionListItems(none, false).empty());
    EXPECT_EQ(extensionCountLabel(0), "Number of Extensions: 0");
}

// The list window under a plain message loop (the main dialog's runs none
// for it): Tab moves the focus, Esc and Enter hide it as in any dialog; when
// its owner is destroyed its handle goes too, so shutdown destroys nothing
// twice. The dialog resource is linked into this test.
TEST(ExtensionListWindow, DialogKeysAndHandleGoneWithTheOwner) {
    const auto pump = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    };
    const auto press = [&](HWND target, WPARAM key) {
        PostMessageA(target, WM_KEYDOWN, key, 1);
        PostMessageA(target, WM_KEYUP, key, 0xC0000001);
        pump();
    };
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    showExtensionsListWindow(owner, "270.61");
    HWND list = extensionsListWindow();
    ASSERT_NE(list, nullptr);
    pump();
    ASSERT_TRUE(IsWindowVisible(list));
    char driver[64] = {};
    GetDlgItemTextA(list, IDC_GLEXT_DRIVER, driver, sizeof driver);
    EXPECT_STREQ(driver, "Drivers Version: 270.61");

    HWND box = GetDlgItem(list, IDC_GLEXT_LIST);
    SetFocus(box);
    ASSERT_EQ(GetFocus(), box);
    press(box, VK_TAB);
    EXPECT_NE(GetFocus(), box) << "Tab left the focus on the list";
    EXPECT_TRUE(IsChild(list, GetFocus()));
    press(GetFocus(), VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(list)) << "Esc did not hide the window";

    showExtensionsListWindow(owner, "270.61");
    EXPECT_EQ(extensionsListWindow(), list);  // the same window again
    pump();
    SetFocus(box);
    press(box, VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(list)) << "Enter did not hide the window";

    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(extensionsListWindow(), nullptr);
    destroyExtensionsListWindow();  // nothing left: no call on a dead handle
}

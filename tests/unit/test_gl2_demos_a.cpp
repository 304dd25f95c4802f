// The instancing and HDR depth-of-field demos' logic that needs no window:
// batch sizes and counts, the asteroid belt from the thread's generator,
// staging of a batch, the instancing stage's variants, the requirement
// refusals on fake facts, and the HDR settings, taps and pyramid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <windows.h>
#include <GL/glew.h>

#include "demos/gl2/HdrDofDemo.h"
#include "demos/gl2/InstancingDemo.h"
#include "nuvra/Nuvra.h"

using namespace quarvel;

namespace {

class FakeFacts : public DemoRequirementFacts {
public:
    bool caps[48] = {};
    bool gpuShader4 = false;
    int drawBuffers = 0;
    bool hasCapability(int cap) const override { return cap >= 0 && cap < 48 && caps[cap]; }
    bool isExtensionSupported(const char* name) const override
    {
        return gpuShader4 && std::strcmp(name, "GL_EXT_gpu_shader4") == 0;
    }
    int maxDrawBuffers() const override { return drawBuffers; }
    int maxVertexTextureImageUnits() const override { return 0; }
};

// The classic generator, written out again as the oracle.
struct Lcg {
    uint32_t state = 1;
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

}  // namespace

TEST(Instancing, BatchSizeAndRenderCalls)
{
    const struct {
        int maxComponents, vendor, perDraw, calls;
    } cases[] = {
        // G = (M - 64) / 8 capped at 400 (64 for vendor code 2), at least 1.
        {4096, 1, 400, 25},  {1024, 1, 120, 84},   {4096, 2, 64, 157},  {16384, 5, 400, 25},
        {3264, 1, 400, 25},  {3263, 1, 399, 26},   {576, 2, 64, 157},   {575, 2, 63, 159},
        {72, 5, 1, 10000},   {71, 5, 1, 10000},    {8, 5, 1, 10000},    {0, 2, 1, 10000},
        {-4, 1, 1, 10000},
    };
    for (const auto& c : cases) {
        const int g = giInstancesPerDraw(c.maxComponents, c.vendor);
        EXPECT_EQ(g, c.perDraw) << "M=" << c.maxComponents << " vendor " << c.vendor;
        EXPECT_EQ(giBatchCount(g), c.calls) << "M=" << c.maxComponents;
    }
    // M = 1024: the last of the 84 batches holds 40 asteroids.
    EXPECT_EQ(kAsteroidCount - (giBatchCount(120) - 1) * 120, 40);
    EXPECT_EQ(giBatchCount(0), 10000);  // never a division by zero
}

TEST(Instancing, RequirementRefusals)
{
    const char* noInstancing =
        "This demo requires the support of hardware geometry instancing.\n\rOpenGL HW Geometry Instancing requires a "
        "GeForce 8 (and higher), a Radeon HD 2000 (or higher) or a S3 Graphics Chrome 400 Series.";
    const char* noShader4 =
        "This demo requires the support of GL_EXT_gpu_shader4.\n\rOpenGL HW Geometry Instancing requires a GeForce 8 "
        "(and higher), a Radeon HD 2000 (or higher) or a S3 Graphics Chrome 400 Series.";
    FakeFacts none;
    FakeFacts shader4Only;
    shader4Only.gpuShader4 = true;
    FakeFacts instancedOnly;
    instancedOnly.caps[29] = true;
    FakeFacts full = instancedOnly;
    full.gpuShader4 = true;
    EXPECT_STREQ(giRequirementError(none), noInstancing);
    EXPECT_STREQ(giRequirementError(shader4Only), noInstancing);
    EXPECT_STREQ(giRequirementError(instancedOnly), noShader4);
    EXPECT_EQ(giRequirementError(full), nullptr);

    FakeFacts gl2;
    gl2.caps[25] = true;
    gl2.drawBuffers = 1;
    FakeFacts gl2Mrt = gl2;
    gl2Mrt.drawBuffers = 2;
    FakeFacts mrtOnly;
    mrtOnly.drawBuffers = 8;
    EXPECT_STREQ(hdrDofRequirementError(none), "HDR DoF demo requires the support of OpenGL 2.0.");
    EXPECT_STREQ(hdrDofRequirementError(mrtOnly), "HDR DoF demo requires the support of OpenGL 2.0.");
    EXPECT_STREQ(hdrDofRequirementError(gl2), "HDR DoF demo requires at least 2 render targets.");
    EXPECT_EQ(hdrDofRequirementError(gl2Mrt), nullptr);
}

TEST(Instancing, BeltFromTheUnseededThreadGenerator)
{
    auto first = std::make_unique<AsteroidBelt>();
    auto second = std::make_unique<AsteroidBelt>();
    std::thread([&] { giGenerateBelt(*first); }).join();
    std::thread([&] { giGenerateBelt(*second); }).join();
    // Every start yields the same belt.
    EXPECT_EQ(std::memcmp(first->basePosition, second->basePosition, sizeof first->basePosition), 0);
    EXPECT_EQ(std::memcmp(first->angles, second->angles, sizeof first->angles), 0);

    for (int i : {0, 1, 4999, 9999}) {
        Lcg at;  // replay the draws up to asteroid i
        for (int k = 0; k < i * 9; ++k)
            at.next();
        double want[9];
        for (double& w : want)
            w = at.next();
        const double a = i * 0.0006283185;
        const float* ang = first->angles[i];
        const float* spd = first->angularSpeed[i];
        const float* pos = first->basePosition[i];
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(ang[c], want[c] * 60 / 32768 - 30, 1e-4) << i;
            EXPECT_NEAR(spd[c], want[3 + c] * 20 / 32768 - 10, 1e-4) << i;
        }
        EXPECT_NEAR(pos[0], want[6] * 40 / 32768 + 100 * std::sin(a) - 20, 1e-3) << i;
        EXPECT_NEAR(pos[1], want[7] * 10 / 32768 - 5, 1e-4) << i;
        EXPECT_NEAR(pos[2], want[8] * 40 / 32768 + 100 * std::cos(a) - 20, 1e-3) << i;
        EXPECT_EQ(pos[3], 1.0f);
    }
    // The classic first draws 41, 18467, 6334.
    EXPECT_NEAR(first->angles[0][0], 41 * 60.0 / 32768 - 30, 1e-4);
    EXPECT_NEAR(first->angles[0][1], 18467 * 60.0 / 32768 - 30, 1e-4);
    for (int i = 0; i < kAsteroidCount; ++i)
        for (int c = 0; c < 3; ++c) {
            ASSERT_GE(first->angles[i][c], -30.0f);
            ASSERT_LT(first->angles[i][c], 30.0f);
            ASSERT_GE(first->angularSpeed[i][c], -10.0f);
            ASSERT_LT(first->angularSpeed[i][c], 10.0f);
        }
}

TEST(Instancing, StagedRotationIsTheAnglesBeforeTheStep)
{
    auto belt = std::make_unique<AsteroidBelt>();
    std::thread([&] { giGenerateBelt(*belt); }).join();
    const int first = 9990, count = 25;  // past the end: only 10 staged
    float before[10][3];
    for (int i = 0; i < 10; ++i)
        std::memcpy(before[i], belt->angles[first + i], sizeof before[i]);
    std::memset(belt->stagedRotation, 0, sizeof belt->stagedRotation);
    giStageBatch(*belt, first, count, 0.5f);
    for (int i = 0; i < 10; ++i) {
        const int k = first + i;
        // The instancing stage's matrix of the staged quaternion ...
        const float x = belt->stagedRotation[k][0], y = belt->stagedRotation[k][1], z = belt->stagedRotation[k][2],
                    w = belt->stagedRotation[k][3];
        const float t[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                               {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                               {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
        // ... equals x, then y, then z rotations by the angles before the step.
        const Kalidor_nsp::kdMat4 m = Kalidor_nsp::kdMat4::rotationXYZ(before[i][0], before[i][1], before[i][2]);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(t[c][r], m.at(c, r), 1e-4) << "asteroid " << k << " [" << c << "][" << r << "]";
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(belt->angles[k][c], before[i][c] + belt->angularSpeed[k][c] * 0.5f, 1e-4);
        EXPECT_EQ(std::memcmp(belt->stagedPosition[k], belt->basePosition[k], 3 * sizeof(float)), 0);
        EXPECT_EQ(belt->stagedPosition[k][3], 1.0f);
    }
    EXPECT_EQ(belt->stagedRotation[first - 1][3], 0.0f);  // outside the batch: untouched
}

TEST(Instancing, VertexStageVariants)
{
    char src[8192];
    ASSERT_TRUE(giInstancingVertexSource(0, 1, 400, src, sizeof src));
    const std::string nv = src;
    EXPECT_EQ(nv.rfind("#version 120\n#extension GL_EXT_gpu_shader4: enable\n#extension GL_EXT_draw_instanced: enable\n", 0),
              0u);
    EXPECT_NE(nv.find("#define NUM_INSTANCES 400\n"), std::string::npos);
    ASSERT_TRUE(giInstancingVertexSource(0, 2, 64, src, sizeof src));
    const std::string amd = src;
    EXPECT_EQ(amd.find("#version"), std::string::npos);
    EXPECT_EQ(amd.find("#extension"), std::string::npos);
    EXPECT_NE(amd.find("#define NUM_INSTANCES 64\n"), std::string::npos);
    // The arrays never hold more than the batch (a driver with 8 components: 1).
    ASSERT_TRUE(giInstancingVertexSource(0, 5, giInstancesPerDraw(8, 5), src, sizeof src));
    EXPECT_NE(std::string(src).find("#define NUM_INSTANCES 1\n"), std::string::npos);
    // Further variants exist and end; a small buffer is refused.
    int variants = 0;
    while (giInstancingVertexSource(variants, 5, 400, src, sizeof src))
        ++variants;
    EXPECT_GE(variants, 2);
    EXPECT_LT(variants, 10);
    EXPECT_FALSE(giInstancingVertexSource(0, 5, 400, src, 64));
}

TEST(HdrDof, SettingsTapsAndPyramid)
{
    const HdrDofSettings nv = hdrDofSettingsFor(1);
    EXPECT_FLOAT_EQ(nv.radialBlurFactor, 0.2f);
    EXPECT_FLOAT_EQ(nv.bloomFactor, 0.05f);
    for (int vendor : {0, 2, 3, 5}) {
        const HdrDofSettings o = hdrDofSettingsFor(vendor);
        EXPECT_FLOAT_EQ(o.radialBlurFactor, 0.6f) << vendor;
        EXPECT_FLOAT_EQ(o.bloomFactor, 0.15f) << vendor;
        EXPECT_EQ(o.targetWidth, 1024);
        EXPECT_EQ(o.blurSamples, 60);
        EXPECT_FLOAT_EQ(o.exposure, 0.99f);
        EXPECT_FLOAT_EQ(o.brightThreshold, 4.0f);
        EXPECT_FLOAT_EQ(o.blurWidth, -0.5f);
        EXPECT_FLOAT_EQ(o.maxCoC, 10.0f);
    }
    float taps[24];
    hdrDofFilterTaps(600, 400, taps);
    EXPECT_NEAR(taps[0], -0.326212 / 600, 1e-9);
    EXPECT_NEAR(taps[1], -0.405805 / 400, 1e-9);
    EXPECT_NEAR(taps[22], -0.791559 / 600, 1e-9);
    EXPECT_NEAR(taps[23], -0.597705 / 400, 1e-9);
    hdrDofFilterTaps(600, 0, taps);  // a window 0 pixels high: no infinity
    for (float t : taps)
        EXPECT_TRUE(std::isfinite(t));
    const int want1024[] = {512, 256, 128, 64};
    const int want1000[] = {500, 250, 125, 62};
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(hdrDofPyramidSize(1024, level), want1024[level]);
        EXPECT_EQ(hdrDofPyramidSize(1000, level), want1000[level]);
    }
}

// A small window with a render window current on it.
class InstancingOnLlvmpipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GiShaderTest";
        RegisterClassA(&wc);
        wnd = CreateWindowA("GiShaderTest", "gi", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, wc.hInstance, nullptr);
        win = r->createRenderWindow(wnd, 32, 32, 32, 24, 8, 0, Kalidor_nsp::KD_DOUBLE_BUFFER, Kalidor_nsp::KD_WINDOWED, 0);
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override
    {
        if (win)
            r->destroyRenderWindow(win);
        DestroyWindow(wnd);
    }
    HWND wnd = nullptr;
    Kalidor_nsp::kdRenderer* r = Kalidor_nsp::kdRenderer::getInstance();
    Kalidor_nsp::kdRenderWindow* win = nullptr;
};

// On a real context (Wine's WGL on llvmpipe): the instancing stage ends up
// compiled and linked for every vendor code, also where the vendor's own
// variant is rejected (no version line and gl_InstanceID: GLSL 1.10 has no
// instance id), and nothing is reported then.
TEST_F(InstancingOnLlvmpipe, AVariantTheDriverTakesIsPicked)
{
    using namespace Kalidor_nsp;
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();

    // The vendor-2 variant alone is refused by this driver ...
    char src[8192];
    ASSERT_TRUE(giInstancingVertexSource(0, KD_VENDOR_AMD, 64, src, sizeof src));
    kdGPUShader* raw = gm->createGPUShader("raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_NE(raw->loadVertexShaderFromMemory(src, 0), 0) << "GLSL 1.10 took gl_InstanceID";
    EXPECT_STRNE(raw->getVertexShaderLog(), "");
    gm->destroyGPUShader(raw);

    // ... yet the routine gives a linked shader for it and for the others.
    const int maxComponents = win->getHardwareCaps()->getMaxVertexUniformComponents();
    for (int vendor : {KD_VENDOR_AMD, KD_VENDOR_NVIDIA, KD_VENDOR_OTHER}) {
        Gl2Error err;
        const int g = giInstancesPerDraw(maxComponents, vendor);
        kdGPUShader* s = giCreateInstancingShader(vendor, g, err);
        ASSERT_NE(s, nullptr) << "vendor " << vendor << ": " << (err.noteCount ? err.notes[0] : "");
        EXPECT_EQ(err.noteCount, 0);
        ASSERT_TRUE(gl2BindEffectShader(s, err)) << err.notes[0];
        EXPECT_GE(s->getUniformLocation("position"), 0);
        EXPECT_GE(s->getUniformLocation("rotation"), 0);
        s->unbind();
        gm->destroyGPUShader(s);
    }

    // A stage that does not compile: the box text, no shader left behind.
    Gl2Error err;
    EXPECT_EQ(gl2CreateEffectShader("Broken", "void main() { gl_Position = nope; }\n", "void main() {}\n", err), nullptr);
    ASSERT_EQ(err.noteCount, 1);
    EXPECT_EQ(std::string(err.notes[0]).rfind("[Broken] Vertex Shader Error: ", 0), 0u) << err.notes[0];
    EXPECT_EQ(gm->getGPUShaderByName("Broken"), nullptr);
}

namespace {

// Components the bound program's active uniforms named in `names` take (the
// built-in ones as the driver reports them), from the driver's own list.
int activeComponents(std::initializer_list<const char*> names, int* positionEntries)
{
    GLint program = 0, count = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &count);
    int total = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(static_cast<GLuint>(program), static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        bool wanted = false;
        for (const char* n : names)
            wanted = wanted || std::strncmp(name, n, std::strlen(n)) == 0;
        if (!wanted)
            continue;
        int components = 0;
        switch (type) {
        case GL_FLOAT: components = 1; break;
        case GL_FLOAT_VEC4: components = 4; break;
        case GL_FLOAT_MAT3: components = 9; break;
        case GL_FLOAT_MAT4: components = 16; break;
        default: ADD_FAILURE() << "unexpected type of " << name;
        }
        if (std::strncmp(name, "position", 8) == 0)
            *positionEntries = size;
        total += size * components;
    }
    return total;
}

}  // namespace

// A driver with M = 1024 vertex uniform components: the arrays sized for it
// leave room for the view matrix, the light positions and the built-in
// matrices of the vertex stage, and the program links with G entries.
TEST_F(InstancingOnLlvmpipe, SmallUniformBudgetStillLinks)
{
    using namespace Kalidor_nsp;
    const int budget = 1024;
    for (int vendor : {KD_VENDOR_NVIDIA, KD_VENDOR_OTHER}) {
        Gl2Error err;
        const int g = giInstancesPerDraw(budget, vendor);
        kdGPUShader* s = giCreateInstancingShader(vendor, g, err);
        ASSERT_NE(s, nullptr) << (err.noteCount ? err.notes[0] : "");
        ASSERT_TRUE(gl2BindEffectShader(s, err)) << err.notes[0];
        int entries = 0;
        // Everything the vertex stage reads: the two arrays, the view matrix,
        // the light positions and the built-in projection matrix.
        const int used = activeComponents({"position", "rotation", "ViewMat4x4", "light_position", "gl_"}, &entries);
        EXPECT_EQ(entries, g);
        EXPECT_GE(used, 8 * g + 16 + 8);
        EXPECT_LE(used, budget) << "G=" << g << " leaves no room for the stage's other uniforms";
        s->unbind();
        kdGPUShaderMgr::getInstance()->destroyGPUShader(s);
    }
}

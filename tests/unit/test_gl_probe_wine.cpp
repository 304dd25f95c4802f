// The OpenGL probe on the real WGL of the machine (under Wine: Mesa's
// llvmpipe through the X server).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Pelicor.h"
#include "core/EngineCore.h"

namespace {

// Fixture that initialises the engine before each test, times that call and skips the test when
// the machine gives no display adapter or no OpenGL context. The last two init arguments vary
// between tests: 4,1 here, 2,1 in the legacy-context test and 0,0 in the test that asks for no
// OpenGL.
class RealGlProbe : public ::testing::Test {
protected:
    // The time is taken around init alone, so a later skip still leaves it recorded. The
    // milliseconds are 1000 * ticks / frequency: with a frequency of 10,000,000 and 2,500,000
    // ticks this gives 250 ms.
    void SetUp() override {
        engine_ = Pelicor::getInstance();
        ASSERT_NE(engine_, nullptr);
        LARGE_INTEGER f, a, b;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&a);
        // init must return true even on a machine without a context; whether the adapter and the
        // context came up is read separately afterwards.
        ASSERT_TRUE(engine_->init(0, 0, 64, 64, 4, 1));
        QueryPerformanceCounter(&b);
        initMs_ = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
        // The adapter is checked before the context so the skip message tells which of the two is
        // missing.
        if (!engine_->isInitialised()) GTEST_SKIP() << "no primary display adapter";
        if (!engine_->isGlContextReady()) GTEST_SKIP() << "no OpenGL context on this machine";
    }
    // gtest runs TearDown after a skip or a failed assertion in SetUp as well, so every successful
    // init here is matched by a shutdown.
    void TearDown() override {
        if (engine_) engine_->shutdown();
    }

    Pelicor* engine_ = nullptr;
    double initMs_ = 0.0;
};

// Returns false for a null string and otherwise compares only the prefix's length:
// "GL_ARB_multitexture" against "GL_" compares 3 characters.
bool startsWith(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

TEST_F(RealGlProbe, ReportsTheDriversStrings) {
    std::printf("engine init with the OpenGL probe: %.0f ms\n", initMs_);
    std::printf("GL_VENDOR %s | GL_RENDERER %s | GL_VERSION %s | GLSL %s\n", engine_->getGlVendor(),
                engine_->getGlRenderer(), engine_->getGlVersionString(), engine_->getGlslVersionString());
    EXPECT_GT(std::strlen(engine_->getGlVendor()), 0u);
    EXPECT_GT(std::strlen(engine_->getGlRenderer()), 0u);
    EXPECT_STRNE(engine_->getGlRenderer(), "n.a.");
    const char* version = engine_->getGlVersionString();
    ASSERT_GT(std::strlen(version), 0u);
    // A first character of 1 to 9 is what makes version[0] - '0' a valid major number in the check
    // below; this holds only for single-digit major versions.
    EXPECT_TRUE(version[0] >= '1' && version[0] <= '9') << version;
    EXPECT_GT(std::strlen(engine_->getGlslVersionString()), 0u);
    // the numbers agree with the text's first digit
    EXPECT_EQ(engine_->getGlVersionMajor(), version[0] - '0');

    // The checks in this branch run only on llvmpipe; other renderers get just the generic checks
    // above.
    if (std::strstr(engine_->getGlRenderer(), "llvmpipe")) {
        // Mesa's software rasterizer: a compatibility context of 4.1 or later
        // through WGL_ARB_create_context, with the limits it always has.
        EXPECT_TRUE(std::strstr(engine_->getGlVendor(), "Mesa") != nullptr) << engine_->getGlVendor();
        EXPECT_TRUE(engine_->isArbContextCreated());
        EXPECT_TRUE(std::strstr(version, "Compatibility Profile") != nullptr) << version;
        // Accepts 4.1 and above: 4.5 passes through the second clause and 5.0 through the first;
        // 3.3 fails.
        EXPECT_TRUE(engine_->getGlVersionMajor() > 4 ||
                    (engine_->getGlVersionMajor() == 4 && engine_->getGlVersionMinor() >= 1));
        // Capabilities are addressed by number; only 2 and 41 are labelled here, and 25 is checked
        // without a name.
        EXPECT_TRUE(engine_->hasCapability(2));   // anisotropic filtering
        EXPECT_TRUE(engine_->hasCapability(41));  // tessellation
        EXPECT_TRUE(engine_->hasCapability(25));
        EXPECT_TRUE(engine_->supportsTextureArraysAndBuffers());
        EXPECT_GE(engine_->getMaxTextureSize(), 8192);
        EXPECT_GE(engine_->getMaxViewportSize(), 8192);
        EXPECT_GT(engine_->getMaxAnisotropy(), 1.0f);
        EXPECT_GE(engine_->getMaxTessGenLevel(), 64.0);
        EXPECT_GT(engine_->getMaxVertexAttribs(), 0);
        EXPECT_GT(engine_->getMaxTextureUnits(), 0);
    }
}

// The merged list holds all GL names first and then all WGL names. The loop checks that the split
// falls exactly at glCount, that no name appears twice and that each name is at most 127
// characters.
TEST_F(RealGlProbe, MergedExtensionListHoldsEveryNameOnce) {
    const int total = engine_->getExtensionCount();
    const int glCount = engine_->getGlExtensionCount();
    const int wglCount = engine_->getWglExtensionCount();
    std::printf("extensions: %d GL + %d WGL\n", glCount, wglCount);
    EXPECT_GT(glCount, 0);
    EXPECT_GT(wglCount, 0);
    EXPECT_EQ(total, glCount + wglCount);
    std::set<std::string> seen;
    for (int i = 0; i < total; ++i) {
        const char* name = engine_->getExtensionName(i);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(std::strlen(name), 127u);
        EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
        if (i < glCount) {
            EXPECT_TRUE(startsWith(name, "GL_")) << name;
        } else {
            EXPECT_TRUE(startsWith(name, "WGL_")) << name;
        }
    }
    // One past the end gives null, not a read beyond the list.
    EXPECT_EQ(engine_->getExtensionName(total), nullptr);
    EXPECT_TRUE(engine_->isExtensionSupported("WGL_ARB_extensions_string"));
    EXPECT_TRUE(engine_->isExtensionSupported("WGL_ARB_create_context"));
    EXPECT_TRUE(engine_->isExtensionSupported("WGL_ARB_pixel_format"));
    EXPECT_FALSE(engine_->isExtensionSupported("GL_NOT_an_extension"));
}

// Sample counts must strictly rise, so the last one is the maximum. Modes 2, 4, 8 give a maximum
// of 8, and an empty list gives 0.
TEST_F(RealGlProbe, MultisampleModesRiseAndTheMaximumIsTheLast) {
    const int n = engine_->getMsaaModeCount();
    std::printf("MSAA modes:");
    for (int i = 0; i < n; ++i) std::printf(" %d", engine_->getMsaaModeSamples(i));
    std::printf("\n");
    for (int i = 1; i < n; ++i) EXPECT_GT(engine_->getMsaaModeSamples(i), engine_->getMsaaModeSamples(i - 1));
    EXPECT_EQ(engine_->getMaxMsaaSamples(), n > 0 ? engine_->getMsaaModeSamples(n - 1) : 0);
    if (n > 0) {
        // The first listed mode has more than one sample, so single sampling is not counted as a
        // mode.
        EXPECT_GT(engine_->getMsaaModeSamples(0), 1);
    }
    // Index n, one past the last mode, reads as 0 samples.
    EXPECT_EQ(engine_->getMsaaModeSamples(n), 0);
}

// Skipped when the extension is present, because the counters would then hold real driver values.
TEST_F(RealGlProbe, NvxCountersReadZeroWithoutTheExtension) {
    if (engine_->hasNvxGpuMemoryInfo()) GTEST_SKIP() << "the driver has GL_NVX_gpu_memory_info";
    EXPECT_EQ(engine_->getNvxDedicatedVideoMemoryKB(), 0);
    EXPECT_EQ(engine_->getNvxTotalAvailableMemoryKB(), 0);
    EXPECT_EQ(engine_->getNvxCurrentAvailableMemoryKB(), 0);
    EXPECT_EQ(engine_->getNvxEvictionCount(), 0);
    EXPECT_EQ(engine_->getNvxEvictedMemoryKB(), 0);
}

// Two init/shutdown rounds on the instance returned by getInstance. The second round must report
// the same renderer and extension count as the first, so the probe data is refilled after shutdown
// rather than lost or appended to.
TEST(RealGlProbeRepeat, SecondEngineAfterShutdownProbesAgain) {
    std::string renderer;
    int extensions = 0;
    for (int round = 0; round < 2; ++round) {
        Pelicor* e = Pelicor::getInstance();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->init(0, 0, 64, 64, 4, 1));
        // Shutting down before the skip keeps the engine from staying initialised for the tests
        // that follow.
        if (!e->isGlContextReady()) {
            e->shutdown();
            GTEST_SKIP() << "no OpenGL context on this machine";
        }
        if (round == 0) {
            renderer = e->getGlRenderer();
            extensions = e->getExtensionCount();
        } else {
            EXPECT_EQ(renderer, e->getGlRenderer());
            EXPECT_EQ(extensions, e->getExtensionCount());
        }
        EXPECT_TRUE(e->shutdown());
    }
}

// Asking for 2,1 must give a context not made through WGL_ARB_create_context, with GL extensions
// still probed and a version of at least 2.
TEST(RealGlProbeRepeat, OpenGl2RequestMakesALegacyContext) {
    Pelicor* e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->init(0, 0, 64, 64, 2, 1));
    if (!e->isGlContextReady()) {
        e->shutdown();
        GTEST_SKIP() << "no OpenGL context on this machine";
    }
    EXPECT_FALSE(e->isArbContextCreated());
    EXPECT_GT(e->getGlExtensionCount(), 0);
    EXPECT_GE(e->getGlVersionMajor(), 2);
    EXPECT_TRUE(e->shutdown());
}

// With 0,0, init still succeeds but makes no context. The probed values keep their defaults:
// version 1.1, no extensions, no MSAA modes and no capability. They are checked only when an
// adapter was found.
TEST(RealGlProbeRepeat, NoOpenGlAskedLeavesTheDefaults) {
    Pelicor* e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->init(0, 0, 64, 64, 0, 0));
    EXPECT_FALSE(e->isGlContextReady());
    if (e->isInitialised()) {
        EXPECT_EQ(e->getGlVersionMajor(), 1);
        EXPECT_EQ(e->getGlVersionMinor(), 1);
        EXPECT_EQ(e->getExtensionCount(), 0);
        EXPECT_EQ(e->getMsaaModeCount(), 0);
        EXPECT_FALSE(e->hasCapability(23));
    }
    e->shutdown();
}

}  // namespace

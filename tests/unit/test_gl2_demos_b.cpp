// The particle, soft shadow, toon, simple torus and displacement demos'
// logic that needs no window: their own set-up requirement checks, the
// particle emission, ageing and gathering, the toon colour cycle, the
// shadow-map matrix, and the simple torus thread leaving CPU spreading alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "MessageBoxes.h"
#include "demos/framework/DemoLauncher.h"
#include "demos/gl2/Gl2DemoCommon.h"
#include "demos/gl2/PointSpriteDemo.h"
#include "demos/gl2/SimpleTorusDemo.h"
#include "demos/gl2/SoftShadowsDemo.h"
#include "demos/gl2/ToonDemo.h"
#include "demos/gl2/VtfDemo.h"

using namespace quarvel;
using namespace Kalidor_nsp;

namespace {

// Fake requirement source for the set-up checks: capabilities are looked up by index in caps, no
// extension is ever reported, there is a single draw buffer, and the vertex texture unit count is
// whatever the test puts in vertexTextureUnits.
class Facts : public DemoRequirementFacts {
public:
    bool caps[48] = {};
    int vertexTextureUnits = 0;
    // Indices outside 0..47 report false instead of reading past the array.
    bool hasCapability(int cap) const override { return cap >= 0 && cap < 48 && caps[cap]; }
    bool isExtensionSupported(const char*) const override { return false; }
    int maxDrawBuffers() const override { return 1; }
    int maxVertexTextureImageUnits() const override { return vertexTextureUnits; }
};

// Builds a Facts with each listed capability index switched on; the loop writes caps[c] directly,
// so each index passed must lie in 0..47.
Facts facts(std::initializer_list<int> caps, int vtu = 0)
{
    Facts f;
    for (int c : caps)
        f.caps[c] = true;
    f.vertexTextureUnits = vtu;
    return f;
}

}  // namespace

// The refusals show the order of each check: particles test 25 before 24, soft shadows test 25
// before 20, and displacement tests 25 before asking for at least one vertex texture unit; nullptr
// means the demo may start.
TEST(Gl2DemosB, SetupRequirementChecksRefuseWhatIsMissing)
{
    using Check = const char* (*)(const DemoRequirementFacts&);
    // Kept byte for byte, including the "\n\r" pair, because EXPECT_STREQ compares the whole text.
    const char* const vtuText =
        "This demo requires at least one vertex texture unit.\n\rOpenGL Texture Fetch requires a GeForce 6 (and higher) "
        "or a S3 Graphics Chrome 400 Series.";
    const struct {
        const char* demo;
        Check check;
        Facts facts;
        const char* refusal;
    } cases[] = {
        {"particles", pointSpriteSetupRefusal, facts({}), "ParticleSystem demo requires the support of OpenGL 2.0."},
        {"particles", pointSpriteSetupRefusal, facts({24}), "ParticleSystem demo requires the support of OpenGL 2.0."},
        {"particles", pointSpriteSetupRefusal, facts({25}), "ParticleSystem demo requires the support of point sprite."},
        {"particles", pointSpriteSetupRefusal, facts({25, 24}), nullptr},
        {"soft shadows", softShadowsSetupRefusal, facts({20}), "Soft Shadows demo requires the support of OpenGL 2.0."},
        {"soft shadows", softShadowsSetupRefusal, facts({25, 24}), "Soft Shadows demo requires FBO support."},
        {"soft shadows", softShadowsSetupRefusal, facts({25, 20}), nullptr},
        {"displacement", vtfSetupRefusal, facts({}, 4), "VTF demo requires the support of OpenGL 2.0."},
        {"displacement", vtfSetupRefusal, facts({25}, 0), vtuText},
        {"displacement", vtfSetupRefusal, facts({25}, 1), nullptr},
    };
    for (const auto& c : cases) {
        const char* got = c.check(c.facts);
        // In the nullptr branch got is streamed only when the expectation fails, and then it is
        // non-null.
        if (c.refusal)
            EXPECT_STREQ(got, c.refusal) << c.demo;
        else
            EXPECT_EQ(got, nullptr) << c.demo << ": " << got;
    }

    // The simple torus check takes the version numbers directly: 1.0 and 1.1 are refused, 1.2 and
    // everything after it are accepted.
    const struct {
        int major, minor;
        bool refused;
    } versions[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {1, 5, false}, {2, 0, false}, {4, 5, false}};
    for (const auto& v : versions) {
        const char* got = simpleTorusSetupRefusal(v.major, v.minor);
        if (v.refused)
            EXPECT_STREQ(got, "This demo requires the support OpenGL 1.2.") << v.major << "." << v.minor;
        else
            EXPECT_EQ(got, nullptr) << v.major << "." << v.minor;
    }
}

TEST(Gl2DemosB, EmissionCarriesFractionsToLaterFrames)
{
    float carry = 0;
    // 10000 launches a second times 0.020 s gives exactly 200 for one frame.
    EXPECT_EQ(particleEmissionCount(10000, 0.020f, &carry), 200);  // a 20 ms frame
    // 1.5 launches a frame (exact in binary): no half is lost over ten frames.
    carry = 0;
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        // 192 per second over 1/128 s is 1.5 a frame, so frames alternate between one and two
        // launches while the leftover half waits in carry.
        const int n = particleEmissionCount(192, 1.0f / 128, &carry);
        EXPECT_TRUE(n == 1 || n == 2) << n;
        total += n;
        // The carry never holds a whole launch; any whole part has already been returned as a
        // count.
        EXPECT_LT(carry, 1.0f);
    }
    // Ten frames of 1.5 must add up to exactly 15, so no fraction is dropped along the way.
    EXPECT_EQ(total, 15);
}

TEST(Gl2DemosB, ParticlesLaunchGatherAndSettleNearFortyThousand)
{
    // Runs on its own thread and is joined; an ASSERT inside the lambda only returns from the
    // lambda, so the test still reaches join().
    std::thread([] {
        // A fixed seed of 7 gives the same launch values on every run, which keeps the count
        // bounds below repeatable.
        gl2SeedRandom(7);
        ParticleSystem ps;
        // allocate must succeed before any step, and each ParticleSystem is released at the end of
        // the lambda.
        ASSERT_TRUE(ps.allocate());
        float carry = 0;
        // The first 20 ms frame: 200 launched, drawn at once with age 0.
        int drawn = particleStep(ps, particleEmissionCount(kParticleEmissionRate, 0.02f, &carry), 0.02f);
        ASSERT_EQ(drawn, 200);
        for (int i = 0; i < drawn; ++i) {
            // Each particle has four floats in every array: velocity x, y, z with the age in [3],
            // colour RGBA, and position with w = 1.
            const float* v = ps.velocityAge + i * 4;
            const float* c = ps.colors + i * 4;
            const float* p = ps.positions + i * 4;
            EXPECT_EQ(v[3], 0.0f);
            EXPECT_EQ(p[0], 0.0f);
            EXPECT_EQ(p[3], 1.0f);
            // Upwards at 0.6 .. 0.9 of a speed of 300 .. 330, leaning 0.1 .. 0.2.
            EXPECT_GE(v[1], 0.6f * 300 - 0.01f);
            EXPECT_LE(v[1], 0.9f * 330 + 0.01f);
            const float lean = std::sqrt(v[0] * v[0] + v[2] * v[2]);
            // Horizontal lean bounds: 0.1 × 300 = 30 up to 0.2 × 330 = 66.
            EXPECT_GE(lean, 0.1f * 300 - 0.01f);
            EXPECT_LE(lean, 0.2f * 330 + 0.01f);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(c[k], 0.8f);
                EXPECT_LE(c[k], 1.0f);
            }
            EXPECT_EQ(c[3], 1.0f);
        }
        // Six seconds of 20 ms frames: launches match expiries near 40000.
        int most = 0;
        // 300 frames of 20 ms make six seconds of simulated time.
        for (int f = 0; f < 300; ++f) {
            drawn = particleStep(ps, particleEmissionCount(kParticleEmissionRate, 0.02f, &carry), 0.02f);
            if (drawn > most)
                most = drawn;
            float oldest = 0;
            for (int i = 0; i < drawn; ++i)
                oldest = std::fmax(oldest, ps.velocityAge[i * 4 + 3]);
            // No drawn particle is as old as kParticleTimeLife, so expired records are left out of
            // the drawn count.
            ASSERT_LT(oldest, kParticleTimeLife);
        }
        // By the end, launches and expiries balance and the drawn count sits within 39800..40100.
        EXPECT_GE(drawn, 39800);
        EXPECT_LE(drawn, 40100);
        EXPECT_LE(most, kParticleCount);
        // With every record busy, extra launches are dropped.
        ParticleSystem full;
        ASSERT_TRUE(full.allocate());
        // 50000 launches in one short step are more than the records can hold, so the drawn count
        // is capped at exactly kParticleCount.
        EXPECT_EQ(particleStep(full, 50000, 0.001f), kParticleCount);
        full.release();
        ps.release();
    }).join();
}

TEST(Gl2DemosB, ToonColourStartsMagentaAndCycles)
{
    float rgb[3];
    // At time 0 the diffuse colour is (1, 0.5, 1).
    toonDiffuseAt(0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.5f);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);
    // At t = π / 0.9 the product 0.9·t reaches π, which is where the red channel bottoms out at 0.
    toonDiffuseAt(kdPi / 0.9f, rgb);  // red at its lowest
    EXPECT_NEAR(rgb[0], 0.0f, 1e-5f);
    // Sampled every 0.37 s over a minute, every channel stays inside 0..1.
    for (float t = 0; t < 60; t += 0.37f) {
        toonDiffuseAt(t, rgb);
        for (float v : rgb) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

TEST(Gl2DemosB, ShadowMatrixMapsTheLightsViewToTheUnitCube)
{
    // The light at (0, 200, 400) looks at the origin; the viewing camera
    // somewhere else. Points given in the camera's eye space.
    const kdVec3 lightPos(0, 200, 400);
    const float zNear = 100, zFar = 1300;
    // The light looks from (0, 200, 400) towards the origin with +Y up, and its projection spans
    // zNear 100 to zFar 1300.
    const kdMat4 lightView = kdMat4::lookAt(lightPos, kdVec3(0, 0, 0), kdVec3(0, 1, 0));
    const kdMat4 lightProj = kdMat4::perspective(100, 1, zNear, zFar);
    const kdMat4 camView = kdMat4::lookAt(kdVec3(500, 200, 0), kdVec3(0, 50, 0), kdVec3(0, 1, 0));
    kdMat4 camInverse;
    // The shadow matrix takes the inverse of the camera view, so the inversion has to succeed
    // first.
    ASSERT_TRUE(camView.inverse(camInverse));
    // m takes a point in camera eye space back to world space, then through the light's view and
    // projection into the 0..1 texture cube.
    const kdMat4 m = shadowTextureMatrix(lightProj, lightView, camInverse);
    // Light-to-origin distance: sqrt(200² + 400²) = sqrt(200000) ≈ 447.21.
    const float dist = std::sqrt(200.0f * 200.0f + 400.0f * 400.0f);
    // Unit vector pointing from the light towards the origin, along the light's viewing axis.
    const kdVec3 axis = kdVec3(0, -200, -400) * (1.0f / dist);
    const struct {
        float along;   // distance from the light along its axis
        float depth;   // expected depth 0 .. 1 (perspective: near 0, far 1)
    } cases[] = {{zNear, 0.0f}, {zFar, 1.0f}, {dist, (zFar / dist) * (dist - zNear) / (zFar - zNear)}};
    for (const auto& c : cases) {
        const kdVec3 world = lightPos + axis * c.along;
        const kdVec3 eye = camView.transformPoint(world);
        const kdVec4 s = m * kdVec4(eye.x, eye.y, eye.z, 1);
        // Points on the light's axis land at the centre of the map, 0.5 in x and y after the
        // divide by w.
        EXPECT_NEAR(s.x / s.w, 0.5f, 1e-4f) << c.along;
        EXPECT_NEAR(s.y / s.w, 0.5f, 1e-4f) << c.along;
        EXPECT_NEAR(s.z / s.w, c.depth, 1e-3f) << c.along;
    }
}

namespace {
// Stub callbacks that fill the demo description: quietFailure returns false without writing to the
// error, and noFrame does nothing.
Gl2DemoObjects* makeData() { return new Gl2DemoObjects(); }
void freeData(Gl2DemoObjects* d) { delete d; }
bool quietFailure(DemoSlot&, Gl2DemoObjects&, Gl2Error&) { return false; }
void noFrame(DemoSlot&, Gl2DemoObjects&, float) {}
}  // namespace

TEST(Gl2DemosB, OnlyTheSimpleTorusThreadLeavesCpuSpreadingAlone)
{
    // The demo lock is created before runGl2Demo is called.
    createDemoLock();
    // Only the allocate, free, failing and frame callbacks are supplied; the two remaining slots
    // are left null.
    Gl2DemoDesc desc = {"GL_Test", makeData, freeData, quietFailure, nullptr, noFrame, nullptr};
    DemoSlot slot;
    slot.reset();
    // Snapshot of spreadCounter, so each run can be judged by how much it adds.
    const int before = spreadCounter;
    DWORD_PTR processMask = 0, systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    std::thread([&] {
        // Pins this thread to the process mask, so that a second SetThreadAffinityMask call
        // returns whatever mask runGl2Demo left in place.
        const DWORD_PTR mine = SetThreadAffinityMask(GetCurrentThread(), processMask);
        runGl2Demo(slot, desc, false);
        // SetThreadAffinityMask returns the previous mask; getting processMask back shows that
        // runGl2Demo(..., false) never touched the affinity.
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), processMask);  // untouched
        (void)mine;
    }).join();
    EXPECT_EQ(spreadCounter, before);
    // Without the third argument the run spreads the thread, and spreadCounter goes up by exactly
    // one.
    std::thread([&] { runGl2Demo(slot, desc); }).join();
    EXPECT_EQ(spreadCounter, before + 1);
}

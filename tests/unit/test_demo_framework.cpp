// The demo framework's rules without windows: frame statistics, the timer's
// conversion, the benchmark rows and their file, the Start table, the
// options dialog's fields, the multisample choice, the context ladder, the
// meshes and the matrices.
#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demos/framework/BenchmarkLog.h"
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/DemoTimer.h"
#include "demos/framework/GlHelpers.h"
#include "demos/framework/GlWindow.h"
#include "demos/framework/Mat4.h"

using namespace quarvel;

namespace {

FrameStats launchedStats()
{
    FrameStats s = {};
    s.minFps = 10000;
    s.maxFps = 0;
    return s;
}

// Runs frames at a fixed step until `intervals` measuring intervals closed
// with the given frame counts (each interval lasting intervalMs).
void runIntervals(FrameStats& s, const std::vector<unsigned>& frames, unsigned intervalMs)
{
    uint32_t now = s.lastTimeMs;
    for (unsigned count : frames) {
        for (unsigned f = 0; f < count; ++f) {
            // the interval stays open (at most 999 ms) until its last frame
            unsigned step = 999 / count;
            now += (f + 1 == count) ? intervalMs - (count - 1) * step : step;
            advanceFrameClock(s, now);
            bool closed = countFrame(s);
            ASSERT_EQ(closed, f + 1 == count) << "frame " << f << " of " << count;
        }
    }
}

TEST(FrameStatistics, IntervalsGiveMinMaxAndIntegerAverage)
{
    FrameStats s = launchedStats();
    runIntervals(s, {60, 58, 61}, 1000);
    EXPECT_EQ(s.minFps, 58u);
    EXPECT_EQ(s.maxFps, 61u);
    EXPECT_EQ(s.avgFps, 59u);  // 179 / 3
    EXPECT_EQ(s.fpsSamples, 3u);
    EXPECT_EQ(s.currentFps, 61u);
    EXPECT_EQ(s.frameCount, 179u);
    EXPECT_EQ(s.elapsedMs, 3000u);
    EXPECT_EQ(s.fpsUpdated, 1u);
}

TEST(FrameStatistics, ARunShorterThanOneIntervalKeepsTheLaunchValues)
{
    FrameStats s = launchedStats();
    for (uint32_t t = 20; t <= 600; t += 20) {
        advanceFrameClock(s, t);
        EXPECT_FALSE(countFrame(s));
    }
    EXPECT_EQ(s.avgFps, 0u);
    EXPECT_EQ(s.minFps, 10000u);
    EXPECT_EQ(s.maxFps, 0u);
    EXPECT_EQ(s.hasFpsSample, 0u);
}

TEST(FrameStatistics, ALongIntervalCountsItsFramesAndDropsTheExcess)
{
    FrameStats s = launchedStats();
    runIntervals(s, {66}, 1100);
    EXPECT_EQ(s.currentFps, 66u);  // not scaled to 1100 ms
    EXPECT_EQ(s.intervalMs, 0u);   // the 100 ms over are not carried
    // The first interval counts like the others: a slow first second lowers
    // the minimum.
    FrameStats slow = launchedStats();
    runIntervals(slow, {12, 60, 60}, 1000);
    EXPECT_EQ(slow.minFps, 12u);
    EXPECT_EQ(slow.avgFps, 44u);  // 132 / 3
}

TEST(DemoTimerConversion, TicksToMillisecondsIn64Bits)
{
    EXPECT_EQ(counterTicksToMs(7159090, 3579545), 2000u);
    EXPECT_EQ(counterTicksToMs(5000000, 1000000), 5000u);   // 5e9 would overflow 32 bits
    EXPECT_EQ(counterTicksToMs(9999, 10000000), 0u);          // truncated, not rounded
    EXPECT_EQ(counterTicksToMs(1000000000000000LL, 10000000), 1215752192u);  // 1e11 ms cut to 32 bits
    EXPECT_EQ(counterTicksToMs(123, 0), 0u);
}

TEST(DemoTimerConversion, RealTimerFollowsTheClock)
{
    // a thread spread to CPU 0 at start (as the 3D-engine demos do) ...
    SetThreadAffinityMask(GetCurrentThread(), 1);
    DemoTimer timer;
    timer.start();
    DWORD before = GetTickCount();
    Sleep(120);
    uint32_t ms = timer.elapsedMs();
    DWORD ticks = GetTickCount() - before;
    EXPECT_GE(ms, 100u);
    EXPECT_LE(ms, ticks + 50);
    // ... is back on the whole process mask after the first reading
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process);
    EXPECT_EQ(previous, process);
}

// ---------------------------------------------------------------- CSV

const char kHeaderLiteral[] =
    "Renderer,Driver,CL name,CL type,CL CU,CL CU Clock(MHz),CL Driver,Test name,MSAA,width,height,CL GL interop,CL "
    "native sin,CL explicit wkgrp size,CL local mem,AVG FPS,MIN FPS,MAX FPS,Misc\n";

TEST(BenchmarkLog, HeaderIsTheFixedLine)
{
    EXPECT_STREQ(kBenchmarkHeader, kHeaderLiteral);
    EXPECT_EQ(strlen(kBenchmarkHeader), 186u);
}

TEST(BenchmarkLog, RowsWithAndWithoutDevice)
{
    BenchmarkRow r;
    r.renderer = "GeForce GTX 480";
    r.driver = "8.17.12.6658";
    r.testName = "GL3_TriangleOfDeath";
    r.msaa = 4;
    r.width = 584;
    r.height = 562;
    r.nativeSin = true;
    r.explicitWorkgroupSize = true;
    r.localMem = false;
    r.avgFps = 59;
    r.minFps = 58;
    r.maxFps = 61;
    EXPECT_EQ(formatBenchmarkRow(r),
              "GeForce GTX 480,8.17.12.6658,,,,,,GL3_TriangleOfDeath,4,584,562,NO,YES,YES,global mem,59,58,61,NULL");
    r.hasDevice = true;
    r.clName = "pthread-Intel(R) Core(TM) i7";
    r.clType = "CPU";
    r.clComputeUnits = 8;
    r.clClockMHz = 3400;
    r.clDriver = "5.0+debian";
    r.nativeSin = false;
    r.explicitWorkgroupSize = false;
    r.localMem = true;
    r.minFps = 10000;
    r.maxFps = 0;
    r.avgFps = 0;
    EXPECT_EQ(formatBenchmarkRow(r), "GeForce GTX 480,8.17.12.6658,pthread-Intel(R) Core(TM) i7,CPU,8,3400,5.0+debian,"
                                     "GL3_TriangleOfDeath,4,584,562,NO,NO,NO,local mem,0,10000,0,NULL");
}

TEST(BenchmarkLog, FieldsWithCommaQuoteOrLineBreakAreQuoted)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain text", "plain text"},
        {"8.17.12.6658 (1-3-2011), R266.58 (branch: r266_00-61)",
         "\"8.17.12.6658 (1-3-2011), R266.58 (branch: r266_00-61)\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.in), c.out) << c.in;
    BenchmarkRow r;
    r.renderer = "GeForce GTX 480";
    r.driver = cases[1].in;
    r.testName = "GL3_IlluminatedTorus";
    std::string row = formatBenchmarkRow(r);
    EXPECT_EQ(row.find("GeForce GTX 480,\"8.17.12.6658 (1-3-2011), R266.58 (branch: r266_00-61)\",,,,,,"), 0u) << row;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string tempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%squarvel_%lu_%s", dir, GetCurrentProcessId(), name);
    return path;
}

TEST(BenchmarkLog, HeaderOnceThenRowsAppended)
{
    std::string path = tempPath("bench.csv");
    DeleteFileA(path.c_str());
    ASSERT_TRUE(appendBenchmarkRow(path.c_str(), "a,row"));
    std::string first = readFile(path);
    ASSERT_EQ(first.compare(0, 186, kHeaderLiteral), 0);
    ASSERT_TRUE(appendBenchmarkRow(path.c_str(), "b,row"));
    std::string both = readFile(path);
    EXPECT_EQ(both.find("Renderer,", 1), std::string::npos);  // one header only
    EXPECT_NE(both.find("a,row"), std::string::npos);
    EXPECT_GT(both.find("b,row"), both.find("a,row"));
    DeleteFileA(path.c_str());
    // An unwritable place: no file, no crash.
    EXPECT_FALSE(appendBenchmarkRow("Z:\\no\\such\\folder\\bench_result.csv", "x"));
}

TEST(BenchmarkLog, RowsOfManyThreadsNeverInterleave)
{
    std::string path = tempPath("bench_threads.csv");
    DeleteFileA(path.c_str());
    const int threads = 8, rows = 40;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::string row = "thread" + std::to_string(t) + "," + std::string(300, static_cast<char>('a' + t)) + ",end";
            for (int i = 0; i < rows; ++i)
                appendBenchmarkRow(path.c_str(), row);
        });
    for (auto& w : workers)
        w.join();
    std::ifstream f(path);
    std::string line;
    int count = 0;
    std::getline(f, line);
    EXPECT_EQ(line + "\n", kHeaderLiteral);
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++count;
        ASSERT_EQ(line.size(), strlen("threadN,") + 300 + strlen(",end")) << line.substr(0, 40);
        char c = line[8];
        EXPECT_EQ(line.find_first_not_of(c, 8), 308u);
    }
    EXPECT_EQ(count, threads * rows);
    f.close();
    DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------- Start table

class FakeFacts : public DemoRequirementFacts {
public:
    bool caps[48] = {};
    bool gpuShader4 = false;
    int drawBuffers = 0;
    int vertexTextureUnits = 0;
    bool hasCapability(int cap) const override { return cap >= 0 && cap < 48 && caps[cap]; }
    bool isExtensionSupported(const char* name) const override
    {
        return gpuShader4 && strcmp(name, "GL_EXT_gpu_shader4") == 0;
    }
    int maxDrawBuffers() const override { return drawBuffers; }
    int maxVertexTextureImageUnits() const override { return vertexTextureUnits; }
};

TEST(StartTable, RefusalsFollowTheMissingFacts)
{
    FakeFacts none;
    FakeFacts gl2;
    gl2.caps[25] = true;
    gl2.drawBuffers = 1;
    FakeFacts full = gl2;
    full.caps[20] = full.caps[24] = full.caps[29] = true;
    full.gpuShader4 = true;
    full.drawBuffers = 4;
    full.vertexTextureUnits = 16;
    FakeFacts instancedNoShader4 = full;
    instancedNoShader4.gpuShader4 = false;

    struct Case {
        int index;
        const FakeFacts* facts;
        const char* refusal;
    } cases[] = {
        {0, &none, nullptr},
        {1, &none, nullptr},
        {2, &none, nullptr},
        {10, &none, nullptr},
        {3, &none, "This demo requires the support of OpenGL 2.0."},
        {3, &gl2, nullptr},
        {9, &none, "This demo requires the support of OpenGL 2.0."},
        {4, &gl2, "This demo requires the support of OpenGL 2.0 and two render targets."},
        {4, &full, nullptr},
        {5, &instancedNoShader4,
         "This demo requires the support of GL_EXT_gpu_shader4 / GL_ARB_draw_instanced / GL_EXT_draw_instanced."},
        {5, &full, nullptr},
        {6, &gl2, "This demo requires the support of OpenGL 2.0 and FBO."},
        {6, &full, nullptr},
        {7, &gl2, "This demo requires the support of OpenGL 2.0 and Point Sprite."},
        {7, &full, nullptr},
        {8, &gl2, "This demo requires the support of OpenGL 2.0 and one vertex texture unit."},
        {8, &full, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = glDemoRefusal(c.index, *c.facts);
        if (c.refusal)
            EXPECT_STREQ(got, c.refusal) << "GL " << c.index;
        else
            EXPECT_EQ(got, nullptr) << "GL " << c.index << ": " << got;
    }
}

TEST(StartTable, SlotsOfTheCatalogue)
{
    EXPECT_EQ(glDemoSlotNumber(0), 1);
    EXPECT_EQ(glDemoSlotNumber(2), 3);
    EXPECT_EQ(glDemoSlotNumber(10), 11);
    EXPECT_EQ(glDemoSlotNumber(11), 0);
    EXPECT_EQ(glDemoSlotNumber(-1), 0);
    EXPECT_NE(glDemoRoutine(0), nullptr);
    EXPECT_NE(glDemoRoutine(1), nullptr);
    EXPECT_NE(glDemoRoutine(2), nullptr);
    EXPECT_EQ(glDemoRoutine(11), nullptr);
    EXPECT_EQ(demoSlot(0), nullptr);
    EXPECT_NE(demoSlot(15), nullptr);
    EXPECT_EQ(demoSlot(16), nullptr);
}

TEST(OptionsDialogFields, SizeAndMsaa)
{
    EXPECT_EQ(parseWindowDimension("640", 8192), 640);
    EXPECT_EQ(parseWindowDimension("99999", 16384), 16384);  // lowered to the largest viewport
    EXPECT_EQ(parseWindowDimension("abc", 8192), 0);         // non-numeric gives 0 ...
    EXPECT_EQ(clampWindowDimension(parseWindowDimension("abc", 8192)), 1);  // ... but no window of size 0
    EXPECT_EQ(clampWindowDimension(-40), 1);
    EXPECT_EQ(clampWindowDimension(600), 600);
    EXPECT_EQ(parseWindowDimension("", 8192), 0);
    const int modes[] = {2, 4, 8};
    EXPECT_EQ(msaaSamplesForItem(0, modes, 3), 0);  // "NONE"
    EXPECT_EQ(msaaSamplesForItem(3, modes, 3), 8);  // "8X"
    EXPECT_EQ(msaaSamplesForItem(4, modes, 3), 0);
}

// ---------------------------------------------------------------- WGL choices

PixelFormatAttribs msFormat(int samples)
{
    return {1, WGL_FULL_ACCELERATION_ARB, 1, 1, WGL_TYPE_RGBA_ARB, 24, 8, samples ? 1 : 0, samples, 32};
}

TEST(MultisampleChoice, ExactCountElseLargestFirstOfEquals)
{
    // Sample counts of the qualifying formats 1..n, the count asked for, the
    // format chosen: an exact count wins wherever it stands, else the first
    // of the largest.
    const struct {
        std::vector<int> samples;
        int request;
        int expected;
    } cases[] = {
        {{0, 2, 4, 8}, 4, 3},
        {{0, 2, 4, 8}, 6, 4},
        {{0, 2, 4, 8}, 2, 2},
        {{0, 2, 4, 8}, 16, 4},
        {{8, 4}, 4, 2},  // descending: the exact count, not the larger one before it
        {{8, 4, 2}, 2, 3},
        {{16, 8, 4}, 6, 1},
        {{8, 8}, 16, 1},  // first of equals
        {{4, 8, 4}, 4, 1},
    };
    for (const auto& c : cases) {
        std::vector<PixelFormatAttribs> f;
        for (int n : c.samples)
            f.push_back(msFormat(n));
        EXPECT_EQ(chooseMultisampleFormat(f.data(), static_cast<int>(f.size()), c.request), c.expected)
            << "request " << c.request << " among " << c.samples.size() << " formats, first " << c.samples[0];
    }
    // formats that miss one condition never qualify
    std::vector<PixelFormatAttribs> bad(8, msFormat(16));
    bad[0].supportOpenGl = 0;
    bad[1].acceleration = WGL_GENERIC_ACCELERATION_ARB;
    bad[2].drawToWindow = 0;
    bad[3].doubleBuffer = 0;
    bad[4].pixelType = WGL_TYPE_COLORINDEX_ARB;
    bad[5].depthBits = 32;
    bad[6].stencilBits = 0;
    bad[7].colorBits = 24;
    EXPECT_EQ(chooseMultisampleFormat(bad.data(), 8, 16), 0);
    // 30 formats: the last one is examined too
    std::vector<PixelFormatAttribs> thirty(30, msFormat(0));
    thirty[29] = msFormat(4);
    EXPECT_EQ(chooseMultisampleFormat(thirty.data(), 30, 4), 30);
}

TEST(ContextLadder, CompatibilityFirstThenNoProfileDescending)
{
    ContextAttempt a[16];
    int n = contextLadder(3, 2, a, 16);
    ASSERT_EQ(n, 6);
    int expected[6][3] = {{3, 2, 2}, {3, 1, 2}, {3, 0, 2}, {3, 2, 0}, {3, 1, 0}, {3, 0, 0}};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(a[i].major, expected[i][0]);
        EXPECT_EQ(a[i].minor, expected[i][1]);
        EXPECT_EQ(a[i].profileMask, expected[i][2]);  // 2: the compatibility bit; never the core bit
    }
    int major = 0, minor = 0;
    EXPECT_TRUE(glContextVersionNumbers(4, &major, &minor));
    EXPECT_EQ(major * 10 + minor, 40);
    EXPECT_TRUE(glContextVersionNumbers(5, &major, &minor));
    EXPECT_EQ(major * 10 + minor, 41);
    EXPECT_FALSE(glContextVersionNumbers(6, &major, &minor));
    EXPECT_FALSE(glContextVersionNumbers(-1, &major, &minor));
}

TEST(ShaderVersionChoice, MinorDecides)
{
    EXPECT_FALSE(demoContextIsGl31(3, 0));
    EXPECT_TRUE(demoContextIsGl31(3, 1));
    EXPECT_TRUE(demoContextIsGl31(4, 0));
    EXPECT_FALSE(demoContextIsGl31(2, 1));
    EXPECT_EQ(demoShaderVersion(3, 1), 140);
    EXPECT_EQ(demoShaderVersion(3, 3), 150);
    EXPECT_EQ(demoShaderVersion(4, 1), 140);
    EXPECT_EQ(demoShaderVersion(4, 5), 150);
}

// ---------------------------------------------------------------- meshes

TEST(Meshes, SizesAndIndexWidth)
{
    MeshBuffers m;
    m.makeTorus(20, 8, 100);
    EXPECT_EQ(m.vertexCount, 10201);
    EXPECT_EQ(m.triangleCount, 20000);
    EXPECT_EQ(m.indexType, 1);
    m.allocTriangles(70000);
    EXPECT_EQ(m.indexType, 2);
    EXPECT_NE(m.indices32, nullptr);
    EXPECT_EQ(m.indices16, nullptr);
    m.allocTriangles(65535);
    EXPECT_EQ(m.indexType, 1);
    m.makeGrid(100, 100, 0, 0);
    EXPECT_EQ(m.vertexCount, 4);
    EXPECT_EQ(m.triangleCount, 2);
    EXPECT_EQ(m.index(0, 0), 0u);
    EXPECT_EQ(m.index(0, 1), 2u);
    EXPECT_EQ(m.index(1, 2), 3u);
    EXPECT_FLOAT_EQ(m.positions[3][0], 50.0f);
    EXPECT_FLOAT_EQ(m.positions[3][2], 50.0f);
    EXPECT_FLOAT_EQ(m.texCoords[0][1], 1.0f);
}

TEST(Meshes, TorusGeometry)
{
    MeshBuffers m;
    const float R = 4.0f, r = 1.5f;
    m.makeTorus(R, r, 8);
    // ring 0, first vertex: outermost point on +x, normal +x
    EXPECT_NEAR(m.positions[0][0], R + r, 1e-5);
    EXPECT_NEAR(m.normals[0][0], 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(m.normals[0][3], 0.0f);
    // a quarter turn about Y (ring 2 of 8): the point moves to -z
    const int n = 9;
    EXPECT_NEAR(m.positions[2 * n][0], 0.0f, 1e-5);
    EXPECT_NEAR(m.positions[2 * n][2], -(R + r), 1e-5);
    EXPECT_NEAR(m.normals[2 * n][2], -1.0f, 1e-5);
    // every vertex lies on the tube: distance to the ring circle is r
    for (int v = 0; v < m.vertexCount; ++v) {
        float x = m.positions[v][0], y = m.positions[v][1], z = m.positions[v][2];
        float d = std::hypot(std::hypot(x, z) - R, y);
        ASSERT_NEAR(d, r, 1e-4) << v;
    }
    // first two triangles of the winding
    EXPECT_EQ(m.index(0, 0), 0u);
    EXPECT_EQ(m.index(0, 1), 9u);
    EXPECT_EQ(m.index(0, 2), 1u);
    EXPECT_EQ(m.index(1, 0), 1u);
    EXPECT_EQ(m.index(1, 2), 10u);
}

TEST(Meshes, TriangleAndQuad)
{
    MeshBuffers t;
    t.makeTriangle();
    EXPECT_EQ(t.vertexCount, 3);
    EXPECT_FLOAT_EQ(t.positions[2][1], 1.0f);
    EXPECT_FLOAT_EQ(t.colors[0][0], 1.0f);
    EXPECT_FLOAT_EQ(t.colors[1][1], 1.0f);
    EXPECT_FLOAT_EQ(t.colors[2][2], 1.0f);
    EXPECT_FLOAT_EQ(t.colors[2][0], 0.0f);
    MeshBuffers q;
    q.makeQuad();
    EXPECT_EQ(q.triangleCount, 2);
    EXPECT_EQ(q.index(1, 0), 2u);
    EXPECT_EQ(q.index(1, 2), 0u);
    EXPECT_FLOAT_EQ(q.texCoords[2][0], 1.0f);
    EXPECT_FLOAT_EQ(q.texCoords[2][1], 1.0f);
}

// ---------------------------------------------------------------- matrices

void apply(const Mat4& m, const float in[4], float out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m.m[r] * in[0] + m.m[4 + r] * in[1] + m.m[8 + r] * in[2] + m.m[12 + r] * in[3];
}

TEST(Matrices, PerspectiveOrthoAndInfiniteFar)
{
    Mat4 p;
    p.setPerspective(60, 2.0f, 1, 500, 0.00001f);
    EXPECT_NEAR(p.m[5], 1.7320508f, 1e-5);
    EXPECT_NEAR(p.m[0], 1.7320508f / 2, 1e-5);
    EXPECT_NEAR(p.m[10], -501.0f / 499.0f, 1e-6);
    EXPECT_NEAR(p.m[14], -1000.0f / 499.0f, 1e-5);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[15], 0.0f);
    // a point on the near plane maps to depth -1, on the far plane to +1
    float nearPoint[4] = {0, 0, -1, 1}, farPoint[4] = {0, 0, -500, 1}, out[4];
    apply(p, nearPoint, out);
    EXPECT_NEAR(out[2] / out[3], -1.0f, 1e-5);
    apply(p, farPoint, out);
    EXPECT_NEAR(out[2] / out[3], 1.0f, 1e-4);
    Mat4 inf;
    inf.setPerspective(60, 1.0f, 1, -1, 0.00001f);
    EXPECT_FLOAT_EQ(inf.m[10], 0.00001f - 1.0f);
    EXPECT_FLOAT_EQ(inf.m[14], 1.0f * (0.00001f - 2.0f));

    Mat4 o;
    o.setOrtho(0, 1, 0, 1, -1, 1);
    float corner[4] = {1, 1, 0, 1};
    apply(o, corner, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    float origin[4] = {0, 0, 0, 1};
    apply(o, origin, out);
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST(Matrices, LookAtRotationAndProduct)
{
    Mat4 v;
    v.setLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    float target[4] = {0, 0, 0, 1}, out[4];
    apply(v, target, out);
    EXPECT_NEAR(out[2], -10.0f, 1e-5);  // the target is 10 in front of the eye
    Mat4 side;
    side.setLookAt({10, 0, 0}, {0, 0, 0}, {0, 1, 0});
    float up[4] = {0, 3, 0, 1};
    apply(side, up, out);
    EXPECT_NEAR(out[1], 3.0f, 1e-5);
    EXPECT_NEAR(out[2], -10.0f, 1e-5);
    Mat4 degenerate;
    degenerate.setLookAt({0, 0, 0}, {0, 0, 0}, {0, 1, 0});  // zero vectors stay zero, no NaN
    for (float f : degenerate.m)
        EXPECT_FALSE(std::isnan(f));

    Mat4 r;
    r.setRotationDegrees(0, 0, 0);
    Mat4 id = Mat4::identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r.m[i], id.m[i], 1e-6);
    r.setRotationDegrees(90, 0, 0);
    EXPECT_NEAR(r.m[6], 1.0f, 1e-6);
    EXPECT_NEAR(r.m[9], -1.0f, 1e-6);
    EXPECT_NEAR(r.m[5], 0.0f, 1e-6);
    // any rotation keeps lengths
    r.setRotationDegrees(33, -71, 12);
    float vin[4] = {1, 2, 3, 0};
    apply(r, vin, out);
    EXPECT_NEAR(std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]), std::sqrt(14.0f), 1e-5);

    // A x B applies B first: a translation then a scale
    Mat4 scale = Mat4::identity();
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    Mat4 move = Mat4::identity();
    move.m[12] = 1;
    float p[4] = {1, 0, 0, 1};
    apply(Mat4::multiply(scale, move), p, out);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    apply(Mat4::multiply(move, scale), p, out);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
}

TEST(Logo, TheEmbeddedPictureDecodes)
{
    ImageTexture image;
    ASSERT_TRUE(image.loadFromMemory(kQuarvelLogoJpeg, kQuarvelLogoJpegSize));
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.format, static_cast<GLenum>(GL_RGB));
    // black corners (the logo is blended additively), a lit ring
    const unsigned char* corner = image.pixels;
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
    int lit = 0;
    for (int i = 0; i < 256 * 256; ++i)
        lit += image.pixels[i * 3 + 2] > 128;
    EXPECT_GT(lit, 5000);
    ImageTexture broken;
    const unsigned char junk[16] = {1, 2, 3};
    EXPECT_FALSE(broken.loadFromMemory(junk, sizeof junk));
}

} // namespace

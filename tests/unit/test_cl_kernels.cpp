// The OpenCL demos' kernels on this machine's OpenCL CPU device (under Wine:
// PoCL), each compared with a plain C++ computation of the same formulas:
// a few particle steps, a Julia image, the post-processing glow on a small
// picture (both kernels), the deformer's positions, normals and check sum.
// The global sizes are rounded up to the local sizes as the demos do, and a
// guard band after every output shows that the extra work-items write
// nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ViewerSettings.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"
#include "inventory/ClInventory.h"

using namespace quarvel;

namespace {

// Fill value placed after image outputs; any other word found there is a write past the end.
constexpr uint32_t kGuard = 0xDEADBEEFu;
// Length of every guard band, in 32-bit words or floats.
constexpr size_t kGuardWords = 256;

// Passes when the difference is within absolute plus relative times the larger magnitude. For 100
// and 100.009 with 1e-4 and 1e-3, up to about 0.011 is allowed.
bool closeTo(float a, float b, float relative, float absolute)
{
    return std::fabs(a - b) <= absolute + relative * std::max(std::fabs(a), std::fabs(b));
}

class ClKernels : public ::testing::Test {
protected:
    // The machine's OpenCL runtime is probed once for the whole suite; the inventory and the API
    // are dropped after the last test.
    static void SetUpTestSuite() { probeOpenCl(); }
    static void TearDownTestSuite() { releaseClInventory(); clearClApi(); }

    // Every test starts on a new context and queue on the first platform with a CPU device. The
    // ASSERTs end the test early when there is none.
    void SetUp() override
    {
        resetSettingsToDefaults();
        int platform = selectPlatformFirstWithType(kClDeviceTypeCpu);
        ASSERT_GE(platform, 0) << "this machine's OpenCL runtime has no CPU device";
        session_.deviceType = kClDeviceTypeCpu;
        session_.platform = clPlatformHandle(platform);
        session_.device = selectDevice(session_.platform, kClDeviceTypeCpu);
        ASSERT_NE(session_.device, nullptr);
        cl_int error = 0;
        ASSERT_TRUE(createContextAndQueue(session_, &error)) << error;
        ASSERT_NE(session_.queue, nullptr);
    }
    void TearDown() override { session_.release(); }

    // Builds source (no options, as on this platform) and makes the kernel.
    cl_kernel kernel(const std::string& source, const char* name)
    {
        if (!session_.program) {
            std::string log;
            session_.program = buildProgram(session_.context, session_.device, source.data(), source.size(), "", &log);
            EXPECT_NE(session_.program, nullptr) << log;
            if (!session_.program)
                return nullptr;
        }
        cl_int error = 0;
        cl_kernel k = ClApi::clCreateKernel(session_.program, name, &error);
        EXPECT_NE(k, nullptr) << name << ": " << error;
        kernels_.push_back(k);
        return k;
    }
    // CL_MEM_COPY_HOST_PTR copies the data, guard band included, into the new buffer when it is
    // created.
    cl_mem buffer(size_t bytes, const void* data)
    {
        cl_int error = 0;
        cl_mem b = session_.createBuffer(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, bytes, const_cast<void*>(data),
                                         &error);
        EXPECT_NE(b, nullptr) << error;
        return b;
    }
    // A null offset; localOrNull passes null when the runtime chooses the local size.
    void run(cl_kernel k, const ClWorkSize& w)
    {
        ASSERT_EQ(ClApi::clEnqueueNDRangeKernel(session_.queue, k, w.dims, nullptr, w.global, w.localOrNull(), 0, nullptr,
                                         nullptr),
                  CL_SUCCESS);
    }
    // CL_TRUE makes the read blocking, so out holds the data when this returns.
    void read(cl_mem b, size_t bytes, void* out)
    {
        ASSERT_EQ(ClApi::clEnqueueReadBuffer(session_.queue, b, CL_TRUE, 0, bytes, out, 0, nullptr, nullptr), CL_SUCCESS);
    }
    // The demos' explicit sizing: the kernel's reported work-group size is split into a 2-D local
    // size, and the global size is rounded up to it.
    ClWorkSize explicit2D(cl_kernel k, size_t w, size_t h)
    {
        return workSize2D(w, h, true, kernelWorkGroupSize(k, session_.device));
    }

    // Releases every kernel created through kernel(), skipping nulls.
    ~ClKernels() override
    {
        for (cl_kernel k : kernels_)
            if (k)
                ClApi::clReleaseKernel(k);
    }

    ClSession session_;
    std::vector<cl_kernel> kernels_;
};

// The state advances by a linear congruence mod 2^32 and the top 24 bits are returned, so a fixed
// seed gives the same sequence on every run.
uint32_t lcg(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// ------------------------------------------------------------ particles

struct HostParticles {
    // Host copies of the kernel's two buffers: the particle records, and x/y positions in a
    // separate array.
    std::vector<ClParticle> records;
    std::vector<float> positions;  // x, y per particle
};

// One step of the kernel's formula. Each particle is pulled toward the centre of dims, and within
// the cursor radius is pushed away with strength 300 / distance^2. Velocity grows by force x mass
// x massF, the position moves by it (by sin(vel x cos(time / 2)) in the sine variant), and only
// then is velocity damped. Example: plain, mass 10, at x 0, width 600, far from the cursor: force
// 15, velocity 105, x 105, velocity 89.25.
void hostParticleStep(HostParticles& h, size_t count, const float mouse[2], const float dims[2], float time, bool sin)
{
    const float damp = sin ? 0.42f : 0.85f, center = sin ? 0.01f : 0.05f;
    const float radiusSq = sin ? 100.0f * 100.0f : 200.0f * 200.0f, massF = sin ? 1.0f : 0.7f;
    for (size_t i = 0; i < count; ++i) {
        float px = h.positions[2 * i], py = h.positions[2 * i + 1];
        ClParticle& r = h.records[i];
        float dx = mouse[0] - px, dy = mouse[1] - py;
        float distSq = dx * dx + dy * dy;
        float fx = (dims[0] * 0.5f - px) * center, fy = (dims[1] * 0.5f - py) * center;
        if (distSq < radiusSq) {
            // The 0.000001 keeps the division finite for a particle exactly on the cursor.
            dx = dx * 300.0f / (distSq + 0.000001f);
            dy = dy * 300.0f / (distSq + 0.000001f);
            fx -= dx * r.mass * massF;
            fy -= dy * r.mass * massF;
        }
        r.vel[0] += fx * r.mass * massF;
        r.vel[1] += fy * r.mass * massF;
        if (sin) {
            float c = std::cos(time * 0.5f);
            h.positions[2 * i] = px + std::sin(r.vel[0] * c);
            h.positions[2 * i + 1] = py + std::sin(r.vel[1] * c);
        } else {
            h.positions[2 * i] = px + r.vel[0];
            h.positions[2 * i + 1] = py + r.vel[1];
        }
        r.vel[0] *= damp;
        r.vel[1] *= damp;
    }
}

// ------------------------------------------------------------ the OpenCL 1.0 kernel language

// What an OpenCL 1.0 compiler rejects and neither PoCL nor clang's CL1.0 mode
// does: 3-component vector types and swizzles, and the built-ins that came
// with OpenCL 1.1 and later (integer clamp among them). Comments are skipped.
std::vector<std::string> post10Constructs(const std::string& source)
{
    std::string code;
    for (size_t i = 0; i < source.size();) {
        // min turns npos, from a line comment with no newline after it, into the end of the
        // source.
        if (source.compare(i, 2, "//") == 0)
            i = std::min(source.find('\n', i), source.size());
        else if (source.compare(i, 2, "/*") == 0)
            i = source.find("*/", i) == std::string::npos ? source.size() : source.find("*/", i) + 2;
        else
            code += source[i++];
    }
    // Compiled once. The \b after each 3 keeps float34 and my_float3_t out, swizzles need exactly
    // three components, and built-ins count only when followed by '('. The clamp pattern fires on
    // an integer-literal argument that has another argument after it.
    static const std::regex kForbidden[] = {
        std::regex(R"(\b(char|uchar|short|ushort|int|uint|long|ulong|float|double|half)3\b)"),
        std::regex(R"(\.[xyzw]{3}\b|\.s[0-9a-fA-F]{3}\b)"),
        std::regex(R"(\b(vec_step|shuffle2?|get_global_offset|async_work_group_strided_copy|printf|popcount|)"
                   R"(vload3|vstore3|vload_half3|vstore_half3|atomic_\w+|work_group_\w+|sub_group_\w+|)"
                   R"(get_enqueued_local_size|get_global_linear_id|get_local_linear_id|to_global|to_local|)"
                   R"(to_private)\s*\()"),
        // clamp with integer bounds (floating-point bounds are 1.0)
        std::regex(R"(\bclamp\s*\([^;]*?,\s*-?[0-9]+\s*,)"),
    };
    // Every match of every pattern is returned, so an empty result means the source passed.
    std::vector<std::string> found;
    for (const std::regex& r : kForbidden)
        for (std::sregex_iterator m(code.begin(), code.end(), r), end; m != end; ++m)
            found.push_back(m->str());
    return found;
}

TEST(ClKernelLanguage, TheCheckFindsWhatOpenCl10Lacks)
{
    const struct {
        const char* source;
        bool rejected;
    } cases[] = {
        {"float3 n = normalize(cross(b, t));", true},
        {"uint3 id; int3 a; double3 d;", true},
        {"float4 c = (float4)(p, 0.0f); float l = dot(p.xyz, p.xyz);", true},
        {"float4 c = v.s012;", true},
        {"int sy = clamp(y + dy, 0, imgh - 1);", true},
        {"atomic_inc(counter);", true},
        {"uint n = vec_step(v);", true},
        {"float4 c = clamp(sum / count, 0.0f, 255.0f); int sy = min(max(y, 0), h - 1);", false},
        {"float4 n = normalize(cross(b, t)); float d = dot(p, p); float x = v.x + v.w;", false},
        {"// a float3 in a comment\n/* and int3 here */ float4 a;", false},
        {"float34 f; my_float3_t g;", false},
    };
    // A source counts as rejected when any construct is found.
    for (const auto& c : cases)
        EXPECT_EQ(!post10Constructs(c.source).empty(), c.rejected) << c.source;
}

TEST(ClKernelLanguage, EveryKernelSourceIsOpenCl10)
{
    struct Source {
        std::string name, text;
    };
    // The built-in sources plus the three media kernel files; a missing file fails and prints the
    // path where it was looked for.
    std::vector<Source> sources = {
        {"built-in particles", kParticlesKernelSource},
        {"built-in post-processing", kPostFxKernelSource},
        {"built-in deformer", deformerKernelSource()},
    };
    for (const char* file : {"particles.cl", "postfx.cl", "qjulia_kernel.cl"}) {
        std::string text;
        ASSERT_TRUE(readKernelFile(file, &text)) << clMediaPath(file);
        sources.push_back({file, text});
    }
    for (const Source& s : sources) {
        // Requiring __kernel stops an empty or unrelated text from passing the construct check
        // trivially.
        ASSERT_NE(s.text.find("__kernel"), std::string::npos) << s.name;
        std::string found;
        for (const std::string& f : post10Constructs(s.text))
            found += " [" + f + "]";
        EXPECT_TRUE(found.empty()) << s.name << ":" << found;
    }
}

TEST_F(ClKernels, ParticleStepsMatchTheHostFormula)
{
    // Both kernel variants run from the same seed; only the sine variant may differ on a few
    // particles.
    for (bool withSin : {false, true}) {
        const size_t count = 1001;
        HostParticles host;
        host.records.resize(count);
        host.positions.resize(2 * count);
        uint32_t seed = 7;
        // Positions within 600 x 560, masses from 5 to 20, velocity and acceleration 0, radius 10.
        for (size_t i = 0; i < count; ++i) {
            ClParticle& p = host.records[i];
            p.pos[0] = static_cast<float>(lcg(&seed) % 32768) * 600.0f / 32768.0f;
            p.pos[1] = static_cast<float>(lcg(&seed) % 32768) * 560.0f / 32768.0f;
            p.accel[0] = p.accel[1] = p.vel[0] = p.vel[1] = 0.0f;
            p.mass = static_cast<float>(lcg(&seed) % 32768) * 15.0f / 32768.0f + 5.0f;
            p.radius = 10.0f;
            host.positions[2 * i] = p.pos[0];
            host.positions[2 * i + 1] = p.pos[1];
        }
        std::vector<float> devicePositions(host.positions);
        // The device copy gets kGuardWords extra floats of -12345, which no step may overwrite.
        devicePositions.resize(2 * count + kGuardWords, 0.0f);
        std::fill(devicePositions.begin() + 2 * count, devicePositions.end(), -12345.0f);
        cl_kernel k = kernel(kParticlesKernelSource, clParticlesKernelName(withSin, false));
        ASSERT_NE(k, nullptr);
        cl_mem records = buffer(count * sizeof(ClParticle), host.records.data());
        cl_mem positions = buffer(devicePositions.size() * sizeof(float), devicePositions.data());
        cl_uint n = static_cast<cl_uint>(count);
        float mouse[2] = {300.0f, 280.0f}, dims[2] = {600.0f, 560.0f};
        float time = 0.7f;
        // Arguments in order: records, positions, count, mouse, dims, time. mouse is argument 3,
        // which the loop resets each step.
        clSetKernelArgs(k, records, positions, n, mouse, dims, time);
        // the demo's explicit local size: a global size past the count
        ClWorkSize w = workSize1D(count, true, kernelWorkGroupSize(k, session_.device));
        if (w.global[0] == count)
            w = workSize1D(count, true, 512);  // local 16: 1008 items
        ASSERT_GT(w.global[0], count);
        // Three steps with the cursor moving 10 pixels each time; the host step follows each run
        // with the same inputs.
        for (int step = 0; step < 3; ++step) {
            mouse[0] += 10.0f;
            ClApi::clSetKernelArg(k, 3, sizeof mouse, mouse);
            run(k, w);
            hostParticleStep(host, count, mouse, dims, time, withSin);
        }
        std::vector<ClParticle> gotRecords(count);
        read(records, count * sizeof(ClParticle), gotRecords.data());
        read(positions, devicePositions.size() * sizeof(float), devicePositions.data());
        // The sine variant moves by sin(vel x ...): a particle that comes
        // within a pixel of the cursor gets a velocity in the thousands,
        // where a last-bit difference shifts the sine's argument by whole
        // radians. Such particles (a handful of 1001) may differ there; the
        // plain kernel agrees everywhere.
        int differing = 0;
        for (size_t i = 0; i < count; ++i) {
            // Mass must match exactly, since neither side changes it.
            bool same = gotRecords[i].mass == host.records[i].mass;
            for (int c = 0; c < 2; ++c)
                same = same && closeTo(devicePositions[2 * i + c], host.positions[2 * i + c], 1e-4f, 1e-3f) &&
                       closeTo(gotRecords[i].vel[c], host.records[i].vel[c], 1e-4f, 1e-3f);
            if (!same && ++differing <= 3)
                printf("%s particle %u: device (%g, %g) / (%g, %g), host (%g, %g) / (%g, %g)\n",
                       withSin ? "sin" : "plain", static_cast<unsigned>(i), devicePositions[2 * i],
                       devicePositions[2 * i + 1], gotRecords[i].vel[0], gotRecords[i].vel[1], host.positions[2 * i],
                       host.positions[2 * i + 1], host.records[i].vel[0], host.records[i].vel[1]);
        }
        // Up to count / 100 = 10 differing particles for the sine variant, none for the plain one.
        EXPECT_LE(differing, withSin ? static_cast<int>(count / 100) : 0) << (withSin ? "sin" : "plain");
        for (size_t i = 2 * count; i < devicePositions.size(); ++i)
            ASSERT_EQ(devicePositions[i], -12345.0f) << "an item past the count wrote at " << i;
        // The next variant starts on a new context and queue, for which kernel() builds a new
        // program.
        session_.release();
        cl_int error = 0;
        ASSERT_TRUE(createContextAndQueue(session_, &error));
    }
}

// ------------------------------------------------------------ Julia

struct Q {
    // A quaternion with real part x.
    float x, y, z, w;
};
// The Hamilton product of a and b.
Q qmul(Q a, Q b)
{
    return {a.x * b.x - a.y * b.y - a.z * b.z - a.w * b.w, a.x * b.y + a.y * b.x + a.z * b.w - a.w * b.z,
            a.x * b.z - a.y * b.w + a.z * b.x + a.w * b.y, a.x * b.w + a.y * b.z - a.z * b.y + a.w * b.x};
}
// Square of a quaternion: real part x^2 minus the vector's squared length, vector part 2x times
// the vector.
Q qsqr(Q a)
{
    return {a.x * a.x - a.y * a.y - a.z * a.z - a.w * a.w, 2 * a.x * a.y, 2 * a.x * a.z, 2 * a.x * a.w};
}
Q qadd(Q a, Q b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
float qdot(Q a) { return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w; }
float qlen(Q a) { return std::sqrt(qdot(a)); }

// Distance estimate to the quaternion Julia set. z goes to z^2 + mu up to 10 times while the
// derivative goes to 2 z zp, stopping once |z|^2 passes 4. The result is 0.5 |z| log|z| / |zp|.
float hostDistance(const float p[3], Q mu)
{
    Q z = {p[0], p[1], p[2], 0}, zp = {1, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        Q t = qmul(z, zp);
        zp = {2 * t.x, 2 * t.y, 2 * t.z, 2 * t.w};
        z = qadd(qsqr(z), mu);
        if (qdot(z) > 4.0f)
            break;
    }
    float nz = qlen(z);
    return 0.5f * nz * std::log(nz) / qlen(zp);
}

// The kernel's formula: a pixel's B, G, R, A word.
uint32_t hostJuliaPixel(unsigned x, unsigned y, unsigned size, Q mu, const float diffuse[4], float epsilon)
{
    // The pixel centre mapped to -1..1; for example x 0 of 50 gives (0.5 / 50) x 2 - 1 = -0.98.
    float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
    float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
    // Camera at z -3 looking along +z; the ray direction (u, v, 1.6) is normalised.
    float ro[3] = {0, 0, -3.0f};
    float rl = std::sqrt(u * u + v * v + 1.6f * 1.6f);
    float rd[3] = {u / rl, v / rl, 1.6f / rl};
    // Background: dark, with blue rising toward larger v. Its red and green give byte 5.
    float rgb[3] = {0.02f, 0.02f, 0.06f + 0.1f * (v + 1.0f)};
    // Ray against the bounding sphere of radius 2 (c subtracts 2^2). Without a real intersection
    // the pixel keeps the background.
    float b = ro[0] * rd[0] + ro[1] * rd[1] + ro[2] * rd[2];
    float c = ro[0] * ro[0] + ro[1] * ro[1] + ro[2] * ro[2] - 4.0f;
    float disc = b * b - c;
    if (disc > 0) {
        // Marching starts at the near intersection, or at the camera when that lies inside the
        // sphere.
        float t = std::max(-b - std::sqrt(disc), 0.0f);
        float p[3] = {ro[0] + rd[0] * t, ro[1] + rd[1] * t, ro[2] + rd[2] * t};
        bool hit = false;
        // Up to 100 steps of the estimated distance. A step below epsilon is a hit; leaving radius
        // sqrt(4.01) is a miss.
        for (int step = 0; step < 100; ++step) {
            float d = hostDistance(p, mu);
            if (d < epsilon) {
                hit = true;
                break;
            }
            for (int i = 0; i < 3; ++i)
                p[i] += rd[i] * d;
            if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 4.01f)
                break;
        }
        if (hit) {
            const float e = 0.0001f;
            // Normal by central differences: six points 0.0001 apart along each axis are iterated
            // 10 times and |q| compared per axis. A zero gradient falls back to (0, 0, -1).
            Q q[6] = {{p[0] - e, p[1], p[2], 0}, {p[0] + e, p[1], p[2], 0}, {p[0], p[1] - e, p[2], 0},
                      {p[0], p[1] + e, p[2], 0}, {p[0], p[1], p[2] - e, 0}, {p[0], p[1], p[2] + e, 0}};
            for (int i = 0; i < 10; ++i)
                for (Q& g : q)
                    g = qadd(qsqr(g), mu);
            float n[3] = {qlen(q[1]) - qlen(q[0]), qlen(q[3]) - qlen(q[2]), qlen(q[5]) - qlen(q[4])};
            float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& k : n)
                k = nl > 0 ? k / nl : 0;
            if (nl == 0)
                n[2] = -1;
            // Light from (-1, 1.5, -2), normalised by sqrt(7.25). Shading is diffuse x (0.12 +
            // 0.88 Lambert) plus 0.6 x the half-vector term to the 24th power.
            float l[3] = {-1.0f, 1.5f, -2.0f};
            float ll = std::sqrt(1.0f + 2.25f + 4.0f);
            for (float& k : l)
                k /= ll;
            float lambert = std::max(n[0] * l[0] + n[1] * l[1] + n[2] * l[2], 0.0f);
            float h[3] = {l[0] - rd[0], l[1] - rd[1], l[2] - rd[2]};
            float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            float highlight = std::pow(std::max((n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hl, 0.0f), 24.0f);
            for (int i = 0; i < 3; ++i)
                rgb[i] = diffuse[i] * (0.12f + 0.88f * lambert) + 0.6f * highlight;
        }
    }
    // Channels are clamped to 0..1 and scaled to 0..255 with truncation, then packed with blue in
    // the low byte, then green, red, and alpha 0xFF on top.
    uint32_t bytes[3];
    for (int i = 0; i < 3; ++i)
        bytes[i] = static_cast<uint32_t>(std::min(std::max(rgb[i], 0.0f), 1.0f) * 255.0f);
    return bytes[2] | (bytes[1] << 8) | (bytes[0] << 16) | (0xFFu << 24);
}

TEST_F(ClKernels, JuliaImageMatchesTheHostRayMarch)
{
    std::string source;
    ASSERT_TRUE(readKernelFile("qjulia_kernel.cl", &source))
        << "no kernel file " << clMediaPath("qjulia_kernel.cl");
    cl_kernel k = kernel(source, "QJuliaKernel");
    ASSERT_NE(k, nullptr);
    const unsigned size = 50;
    // 50 x 50 pixels plus the guard band, all uploaded as kGuard.
    std::vector<uint32_t> image(size * size + kGuardWords, kGuard);
    cl_mem output = buffer(image.size() * 4, image.data());
    Q mu = {-0.278f, -0.479f, -0.231f, 0.235f};
    float diffuse[4] = {0.25f, 0.45f, 1.0f, 1.0f};
    float epsilon = 0.003f;
    cl_uint s = size;
    // Arguments in order: output, mu, diffuse, epsilon, size.
    ASSERT_EQ(clSetKernelArgs(k, output, mu, diffuse, epsilon, s), CL_SUCCESS);
    ClWorkSize w = explicit2D(k, size, size);
    // The guard check proves something only if the split does not divide 50, so the test insists
    // on a rounded-up size.
    ASSERT_TRUE(w.global[0] > size || w.global[1] > size) << "the test wants a rounded-up global size";
    run(k, w);
    read(output, image.size() * 4, image.data());
    int close = 0, hits = 0, background = 0;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            uint32_t want = hostJuliaPixel(x, y, size, mu, diffuse, epsilon);
            uint32_t got = image[y * size + x];
            // A pixel agrees when its alpha is 0xFF and each colour byte is within 3 of the
            // host's.
            bool ok = (got >> 24) == 0xFF;
            for (int c = 0; c < 3; ++c) {
                int a = static_cast<int>((got >> (8 * c)) & 0xFF), b = static_cast<int>((want >> (8 * c)) & 0xFF);
                ok = ok && std::abs(a - b) <= 3;
            }
            close += ok;
            // the background's red and green are 5 (0.02 x 255)
            if (((want >> 16) & 0xFF) == 5 && ((want >> 8) & 0xFF) == 5)
                ++background;
            else
                ++hits;
        }
    // a few silhouette pixels may march differently; nearly all agree
    EXPECT_GE(close, static_cast<int>(size * size * 97 / 100)) << close << " of " << size * size;
    // More than a tenth of the pixels must be fractal and more than a tenth background, so a blank
    // or fully covered image fails.
    EXPECT_GT(hits, static_cast<int>(size * size / 10));
    EXPECT_GT(background, static_cast<int>(size * size / 10));
    for (size_t i = size * size; i < image.size(); ++i)
        ASSERT_EQ(image[i], kGuard) << "a work-item outside the image wrote word " << i;
}

// ------------------------------------------------------------ post-processing

std::vector<uint32_t> hostGlow(const std::vector<uint32_t>& in, int w, int h)
{
    // Each output pixel averages the input over a disc of radius 8, with coordinates clamped to
    // the edges. Pixels whose mean luminance exceeds 0.8 count four times over, and the result has
    // alpha 0.
    std::vector<uint32_t> out(in.size());
    const int radius = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0}, count = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Offsets with dx^2 + dy^2 > 64 are skipped, leaving 197 samples for an
                    // interior pixel.
                    if (dx * dx + dy * dy > radius * radius)
                        continue;
                    int sx = std::min(std::max(x + dx, 0), w - 1), sy = std::min(std::max(y + dy, 0), h - 1);
                    uint32_t word = in[static_cast<size_t>(sy * w + sx)];
                    float c[3] = {static_cast<float>(word & 0xFF), static_cast<float>((word >> 8) & 0xFF),
                                  static_cast<float>((word >> 16) & 0xFF)};
                    // Luminance is the channel mean over 255, so white is 1.0.
                    float lum = (c[0] + c[1] + c[2]) / (255.0f * 3.0f);
                    for (int i = 0; i < 3; ++i)
                        sum[i] += lum > 0.8f ? c[i] * 4.0f : c[i];
                    count += 1;
                }
            uint32_t v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = static_cast<uint32_t>(std::min(std::max(sum[i] / count, 0.0f), 255.0f));
            out[static_cast<size_t>(y * w + x)] = (v[2] << 16) | (v[1] << 8) | v[0];
        }
    return out;
}

TEST_F(ClKernels, PostFxGlowMatchesTheHostBlurWithBothKernels)
{
    const int w = 37, h = 29;
    // A 37 x 29 opaque black picture. Neither side is a multiple of 16, so rounded-up global sizes
    // leave idle work-items.
    std::vector<uint32_t> picture(static_cast<size_t>(w * h), 0xFF000000u);
    // A white 8 x 6 block at x 10..17, y 8..13.
    for (int y = 8; y < 14; ++y)
        for (int x = 10; x < 18; ++x)
            picture[static_cast<size_t>(y * w + x)] = 0xFFFFFFFFu;  // a white block
    // Green reaches 36 x 5 = 180 with blue 0x30, so luminance stays at most (180 + 48) / 765,
    // about 0.3, under the 0.8 threshold.
    for (int y = 20; y < h; ++y)
        for (int x = 0; x < w; ++x)  // a gradient in the bottom rows, never bright
            picture[static_cast<size_t>(y * w + x)] = 0xFF000000u | static_cast<uint32_t>(x * 5) << 8 | 0x30u;
    std::vector<uint32_t> want = hostGlow(picture, w, h);

    struct Variant {
        bool localMem;
        bool explicitSize;
    };
    // The global-memory kernel with a runtime-chosen and with an explicit local size, and the
    // local-memory kernel with a fixed 16 x 16 tile.
    for (Variant v : {Variant{false, false}, Variant{false, true}, Variant{true, false}}) {
        // Each variant gets a new session, so kernel() builds again.
        session_.release();
        cl_int error = 0;
        ASSERT_TRUE(createContextAndQueue(session_, &error));
        cl_kernel k = kernel(kPostFxKernelSource, clPostFxKernelName(v.localMem));
        ASSERT_NE(k, nullptr);
        std::vector<uint32_t> out(static_cast<size_t>(w * h) + kGuardWords, kGuard);
        cl_mem input = buffer(picture.size() * 4, picture.data());
        cl_mem output = buffer(out.size() * 4, out.data());
        ClWorkSize ws = v.localMem ? workSize2DFixed(w, h, 16, 16)
                                   : v.explicitSize ? explicit2D(k, w, h) : workSize2D(w, h, false, 0);
        // Without a known local size, the tile width is computed from 16.
        size_t lx = ws.hasLocal ? ws.local[0] : 16, ly = ws.hasLocal ? ws.local[1] : 16;
        // tilew is the local width plus 16, twice the radius.
        cl_int imgw = w, imgh = h, tilew = static_cast<cl_int>(lx) + 16, radius = 8;
        float threshold = 0.8f, highlight = 4.0f;
        clSetKernelArgs(k, input, output, imgw, imgh, tilew, radius, threshold, highlight);
        if (v.localMem) {
            // For the 16 x 16 local size the tile takes (16 + 32) x (16 + 32) x 4 = 9216 bytes of
            // local memory.
            ASSERT_EQ(clSetKernelArgAt(k, 8, ClLocalBytes{(ly + 32) * (lx + 32) * 4}), CL_SUCCESS);
        }
        run(k, ws);
        read(output, out.size() * 4, out.data());
        int bad = 0;
        // Stops after 5 failing pixels; a failing pixel is reported once, at its first bad
        // channel.
        for (size_t i = 0; i < want.size() && bad < 5; ++i)
            for (int c = 0; c < 3; ++c) {
                int a = static_cast<int>((out[i] >> (8 * c)) & 0xFF), b = static_cast<int>((want[i] >> (8 * c)) & 0xFF);
                // Channels must be within 1 of the host value, and alpha must be 0.
                if (std::abs(a - b) > 1 || (out[i] >> 24) != 0) {
                    ++bad;
                    ADD_FAILURE() << (v.localMem ? "local" : "global") << " pixel " << i % w << "," << i / w
                                  << ": " << std::hex << out[i] << " want " << want[i];
                    break;
                }
            }
        // Pixel (0, 0) is about 12.8 pixels from the block's nearest corner (10, 8), beyond radius
        // 8.
        EXPECT_EQ(out[0], 0u) << "a black pixel far from the light stays black";
        // the glow reaches 8 pixels: 2 pixels right of the block it shows,
        // 10 pixels right of it there is none
        EXPECT_GT(out[static_cast<size_t>(10 * w + 19)] & 0xFF, 40u);
        EXPECT_EQ(out[static_cast<size_t>(10 * w + 27)], 0u);
        for (size_t i = want.size(); i < out.size(); ++i)
            ASSERT_EQ(out[i], kGuard) << "a work-item outside the image wrote word " << i;
    }
}

// ------------------------------------------------------------ deformer

TEST_F(ClKernels, DeformerPositionsNormalsAndCheckSumMatchTheHost)
{
    // 21 x 10 vertices, so 210 positions, normals and check values.
    const cl_uint width = 21, height = 10;  // 20 x 9 segments
    const size_t n = width * height;
    const float frequency = 4.1f, time = 1.25f;
    const cl_uint sinLoops = 3, madLoops = 1;
    std::vector<float> wantPos(4 * n), wantNormal(4 * n), wantCheck(n);
    const float pi = 4.0f * std::atan(1.0f);
    float wantSum = 0.0f;
    // Host surface: u and v run from -2 toward 2 (x 0 gives -2, x 20 about 1.81). Height is a sine
    // ripple over the distance from the origin plus 1 / (dist + 0.6), and the normal comes from
    // the ripple's derivative.
    for (cl_uint y = 0; y < height; ++y)
        for (cl_uint x = 0; x < width; ++x) {
            size_t o = y * width + x;
            float u = (static_cast<float>(x) / width * 2.0f - 1.0f) * 2.0f;
            float v = (static_cast<float>(y) / height * 2.0f - 1.0f) * 2.0f;
            float freq2 = frequency * (4.0f + 2.0f * std::cos(0.8f * u));
            float dist = std::sqrt(u * u + v * v);
            float py = 0.5f * std::sin(freq2 * dist + 2.0f * time) + 1.0f / (dist + 0.6f);
            float c = std::cos(freq2 * dist + 2.0f * time) / (dist + 0.00001f);
            float nx = c * u, ny = -1.0f, nz = c * v;  // cross((0, -c v, -1), (1, c u, 0))
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            float p[4] = {u, py, v, 1.0f}, nn[4] = {nx / nl, ny / nl, nz / nl, 0.0f};
            std::copy(p, p + 4, &wantPos[4 * o]);
            std::copy(nn, nn + 4, &wantNormal[4 * o]);
            // Check value: sinLoops times sqrt(cos^2(pi x) + sin^2(pi y)), close to 1 each time (3
            // in all at x = y = 0), plus madLoops x 1000 terms of 1 / (|p|^2 + 0.001).
            float cs = 0.0f;
            for (cl_uint i = 0; i < sinLoops; ++i) {
                float cx = std::cos(pi * static_cast<float>(x)), sy = std::sin(pi * static_cast<float>(y));
                cs += std::sqrt(cx * cx + sy * sy);
            }
            float sum = 0.0f;
            for (cl_uint i = 0; i < madLoops * 1000; ++i)
                sum += 1.0f / (u * u + py * py + v * v + 0.001f);
            wantCheck[o] = cs + sum;
            wantSum += wantCheck[o];
        }

    // The checked kernel runs first; each variant runs on a new session.
    for (bool withCheck : {true, false}) {
        session_.release();
        cl_int error = 0;
        ASSERT_TRUE(createContextAndQueue(session_, &error));
        cl_kernel k = kernel(deformerKernelSource(), clDeformerKernelName(withCheck, false));
        ASSERT_NE(k, nullptr);
        // Each buffer is followed by kGuardWords floats, and every word starts at -7.
        std::vector<float> pos(4 * n + kGuardWords, -7.0f), normal(4 * n + kGuardWords, -7.0f);
        std::vector<float> check(n + kGuardWords, -7.0f);
        cl_mem posBuffer = buffer(pos.size() * 4, pos.data());
        cl_mem normalBuffer = buffer(normal.size() * 4, normal.data());
        cl_mem checkBuffer = buffer(check.size() * 4, check.data());
        // Only the checked kernel takes the check buffer, as argument 8.
        clSetKernelArgs(k, posBuffer, normalBuffer, width, height, frequency, time, sinLoops, madLoops);
        if (withCheck)
            clSetKernelArgAt(k, 8, checkBuffer);
        ClWorkSize ws = explicit2D(k, width, height);
        run(k, ws);
        read(posBuffer, pos.size() * 4, pos.data());
        read(normalBuffer, normal.size() * 4, normal.data());
        read(checkBuffer, check.size() * 4, check.data());
        int bad = 0;
        // Positions must be within 1e-4 and normals within 1e-3 relative; at most 5 mismatches are
        // reported.
        for (size_t i = 0; i < 4 * n && bad < 5; ++i) {
            if (!closeTo(pos[i], wantPos[i], 1e-4f, 1e-4f) || !closeTo(normal[i], wantNormal[i], 1e-3f, 1e-4f)) {
                ++bad;
                ADD_FAILURE() << "vertex " << i / 4 << " component " << i % 4 << ": " << pos[i] << " / " << normal[i]
                              << " want " << wantPos[i] << " / " << wantNormal[i];
            }
        }
        for (size_t i = 4 * n; i < pos.size(); ++i) {
            ASSERT_EQ(pos[i], -7.0f) << "an item outside the surface wrote position word " << i;
            ASSERT_EQ(normal[i], -7.0f) << "an item outside the surface wrote normal word " << i;
        }
        if (withCheck) {
            float sum = 0.0f;
            for (size_t i = 0; i < n; ++i) {
                EXPECT_TRUE(closeTo(check[i], wantCheck[i], 1e-4f, 1e-3f)) << i << ": " << check[i] << " " << wantCheck[i];
                sum += check[i];
            }
            // The device sum of 210 values is compared with a relative tolerance of 1e-4 only.
            EXPECT_TRUE(closeTo(sum, wantSum, 1e-4f, 0.0f)) << sum << " " << wantSum;
            EXPECT_GT(sum, 0.0f);
        } else {
            // The plain kernel leaves the check buffer at its initial -7.
            EXPECT_EQ(check[0], -7.0f) << "the plain kernel stores no check value";
        }
    }
}

} // namespace

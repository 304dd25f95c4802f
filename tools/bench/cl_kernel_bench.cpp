// cl_kernel_bench.exe: the OpenCL demos' kernels alone, on the first OpenCL
// device of a type (CPU by default, --gpu for a GPU), with the demos' own
// sources, default sizes and work sizes (explicit work-group sizes, as the
// demos' default). Each kernel runs a few warm-up times, then --runs times;
// a run is timed on the host from the enqueue until a blocking 4-byte read
// behind it on the in-order queue has returned (the kernel has finished).
// Prints one line per kernel:
//   name,median ms,min ms,work items,bytes moved,floating-point operations
// The bytes are those the kernel reads and writes in its own formula; the
// operation counts are estimates given below with each kernel.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ViewerSettings.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"
#include "inventory/ClInventory.h"

using namespace quarvel;

namespace {

int g_runs = 20;

double nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct Timing {
    double median = 0;
    double best = 0;
};

Timing timeKernel(ClSession& s, cl_kernel k, const ClWorkSize& w, cl_mem syncBuffer)
{
    std::vector<double> times;
    uint32_t word = 0;
    for (int i = 0; i < g_runs + 3; ++i) {
        double t0 = nowMs();
        if (ClApi::clEnqueueNDRangeKernel(s.queue, k, w.dims, nullptr, w.global, w.localOrNull(), 0, nullptr, nullptr) !=
                CL_SUCCESS ||
            ClApi::clEnqueueReadBuffer(s.queue, syncBuffer, CL_TRUE, 0, 4, &word, 0, nullptr, nullptr) != CL_SUCCESS) {
            fprintf(stderr, "cl_kernel_bench: the kernel did not run\n");
            exit(1);
        }
        if (i >= 3)
            times.push_back(nowMs() - t0);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

cl_kernel makeKernel(ClSession& s, const std::string& source, const char* name)
{
    std::string log;
    if (s.program)
        ClApi::clReleaseProgram(s.program);
    s.program = buildProgram(s.context, s.device, source.data(), source.size(),
                             clBuildOptionsFor(clPlatforms()[s.platformIndex].version), &log);
    if (!s.program) {
        fprintf(stderr, "cl_kernel_bench: %s does not build: %s\n", name, log.c_str());
        exit(1);
    }
    if (s.kernel)
        ClApi::clReleaseKernel(s.kernel);
    cl_int e = 0;
    s.kernel = ClApi::clCreateKernel(s.program, name, &e);
    if (!s.kernel) {
        fprintf(stderr, "cl_kernel_bench: no kernel %s (%d)\n", name, e);
        exit(1);
    }
    return s.kernel;
}

cl_mem makeBuffer(ClSession& s, cl_mem_flags flags, size_t bytes, void* host)
{
    cl_int e = 0;
    cl_mem b = ClApi::clCreateBuffer(s.context, flags, bytes, host, &e);
    if (!b) {
        fprintf(stderr, "cl_kernel_bench: buffer of %u bytes refused (%d)\n", static_cast<unsigned>(bytes), e);
        exit(1);
    }
    return b;
}

void report(const char* name, const Timing& t, double items, double bytes, double flops)
{
    printf("%s,%.3f,%.3f,%.0f,%.0f,%.0f\n", name, t.median, t.best, items, bytes, flops);
    fflush(stdout);
}

// ------------------------------------------------------------ particles
// Per particle: reads its position (8 bytes), velocity (8) and mass (4),
// writes position (8) and velocity (8): 36 bytes.
void benchParticles(ClSession& s, int count)
{
    cl_kernel k = makeKernel(s, kParticlesKernelSource, clParticlesKernelName(false, true));
    std::vector<ClParticle> records(static_cast<size_t>(count));
    std::vector<float> positions(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ClParticle& p = records[static_cast<size_t>(i)];
        p.pos[0] = static_cast<float>(rand()) * 584.0f / 32768.0f;
        p.pos[1] = static_cast<float>(rand()) * 562.0f / 32768.0f;
        p.accel[0] = p.accel[1] = p.vel[0] = p.vel[1] = 0;
        p.mass = static_cast<float>(rand()) * 15.0f / 32768.0f + 5.0f;
        p.radius = 10;
        positions[2 * static_cast<size_t>(i)] = p.pos[0];
        positions[2 * static_cast<size_t>(i) + 1] = p.pos[1];
    }
    cl_mem recordBuffer = makeBuffer(s, CL_MEM_READ_WRITE | CL_MEM_USE_HOST_PTR, records.size() * 32, records.data());
    cl_mem positionBuffer =
        makeBuffer(s, CL_MEM_WRITE_ONLY | CL_MEM_USE_HOST_PTR, positions.size() * 4, positions.data());
    cl_uint n = static_cast<cl_uint>(count);
    float mouse[2] = {292, 281}, dims[2] = {584, 562}, time = 1.0f;
    clSetKernelArgs(k, recordBuffer, positionBuffer, n, mouse, dims, time);
    ClWorkSize w = workSize1D(static_cast<size_t>(count), true, kernelWorkGroupSize(k, s.device));
    Timing t = timeKernel(s, k, w, positionBuffer);
    // about 30 operations per particle (differences, dot, centre force,
    // repulsion with its division, velocity and position updates)
    report("particles", t, count, 36.0 * count, 30.0 * count);
    ClApi::clReleaseMemObject(recordBuffer);
    ClApi::clReleaseMemObject(positionBuffer);
}

// ------------------------------------------------------------ Julia
// Operations counted on the host by the same march (iterations of the
// distance estimate times its operations).
struct Q {
    float x, y, z, w;
};
Q qmul(Q a, Q b)
{
    return {a.x * b.x - a.y * b.y - a.z * b.z - a.w * b.w, a.x * b.y + a.y * b.x + a.z * b.w - a.w * b.z,
            a.x * b.z - a.y * b.w + a.z * b.x + a.w * b.y, a.x * b.w + a.y * b.z - a.z * b.y + a.w * b.x};
}
Q qsqr(Q a) { return {a.x * a.x - a.y * a.y - a.z * a.z - a.w * a.w, 2 * a.x * a.y, 2 * a.x * a.z, 2 * a.x * a.w}; }

double juliaOperations(unsigned size, Q mu)
{
    // per iteration: qmul 28, doubling 4, qsqr 11, + mu 4, dot 7 = 54; per
    // estimate: two lengths, a log, a product and a division, about 40; per
    // march step: the step and the bound test, 11; a hit's normal: 6 x 10
    // squarings of 15 and 6 lengths, about 960, plus lighting, about 60
    double ops = 0;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            float rl = std::sqrt(u * u + v * v + 1.6f * 1.6f);
            float rd[3] = {u / rl, v / rl, 1.6f / rl}, ro[3] = {0, 0, -3};
            float b = ro[2] * rd[2], c = 9 - 4.0f, disc = b * b - c;
            ops += 30;
            if (disc <= 0)
                continue;
            float t = std::max(-b - std::sqrt(disc), 0.0f);
            float p[3] = {rd[0] * t, rd[1] * t, ro[2] + rd[2] * t};
            for (int step = 0; step < 100; ++step) {
                Q z = {p[0], p[1], p[2], 0}, zp = {1, 0, 0, 0};
                for (int i = 0; i < 10; ++i) {
                    Q m = qmul(z, zp);
                    zp = {2 * m.x, 2 * m.y, 2 * m.z, 2 * m.w};
                    Q s = qsqr(z);
                    z = {s.x + mu.x, s.y + mu.y, s.z + mu.z, s.w + mu.w};
                    ops += 54;
                    if (z.x * z.x + z.y * z.y + z.z * z.z + z.w * z.w > 4)
                        break;
                }
                float nz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z + z.w * z.w);
                float nzp = std::sqrt(zp.x * zp.x + zp.y * zp.y + zp.z * zp.z + zp.w * zp.w);
                float d = 0.5f * nz * std::log(nz) / nzp;
                ops += 40;
                if (d < 0.003f) {
                    ops += 1020;
                    break;
                }
                for (int i = 0; i < 3; ++i)
                    p[i] += rd[i] * d;
                ops += 11;
                if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 4.01f)
                    break;
            }
        }
    return ops;
}

void benchJulia(ClSession& s, unsigned size)
{
    std::string source;
    if (!readKernelFile("qjulia_kernel.cl", &source)) {
        fprintf(stderr, "cl_kernel_bench: no %s\n", clMediaPath("qjulia_kernel.cl").c_str());
        exit(1);
    }
    std::string log;
    if (s.program)
        ClApi::clReleaseProgram(s.program);
    s.program = buildProgram(s.context, s.device, source.data(), source.size(), "", &log);
    if (!s.program) {
        fprintf(stderr, "cl_kernel_bench: Julia does not build: %s\n", log.c_str());
        exit(1);
    }
    if (s.kernel)
        ClApi::clReleaseKernel(s.kernel);
    cl_int e = 0;
    cl_kernel k = s.kernel = ClApi::clCreateKernel(s.program, "QJuliaKernel", &e);
    cl_mem output = makeBuffer(s, CL_MEM_WRITE_ONLY, static_cast<size_t>(size) * size * 4, nullptr);
    Q mu = {-0.278f, -0.479f, -0.231f, 0.235f};
    float diffuse[4] = {0.25f, 0.45f, 1.0f, 1.0f}, epsilon = 0.003f;
    cl_uint n = size;
    clSetKernelArgs(k, output, mu, diffuse, epsilon, n);
    ClWorkSize w = workSize2D(size, size, true, kernelWorkGroupSize(k, s.device));
    Timing t = timeKernel(s, k, w, output);
    report("julia", t, static_cast<double>(size) * size, 4.0 * size * size, juliaOperations(size, mu));
    ClApi::clReleaseMemObject(output);
}

// ------------------------------------------------------------ post-processing
// Per pixel: 197 samples of the radius-8 disc (289 candidates tested), each
// unpacked (3 conversions), its luminance (2 additions, 1 product), the test
// and the brightening (3 products) and the sums (3 additions and the count):
// about 13 operations, plus about 10 for the average; the reads are 4 bytes
// per pixel from memory (the neighbours hit the cache) and 4 written.
void benchPostFx(ClSession& s, int w, int h, bool localMem)
{
    cl_kernel k = makeKernel(s, kPostFxKernelSource, clPostFxKernelName(localMem));
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint32_t>(rand()) * 2654435761u;
    cl_mem input = makeBuffer(s, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, picture.size() * 4, picture.data());
    cl_mem output = makeBuffer(s, CL_MEM_WRITE_ONLY, picture.size() * 4, nullptr);
    ClWorkSize ws = localMem ? workSize2DFixed(w, h, 16, 16) : workSize2D(w, h, true, kernelWorkGroupSize(k, s.device));
    size_t lx = ws.local[0], ly = ws.local[1];
    cl_int imgw = w, imgh = h, tilew = static_cast<cl_int>(lx) + 16, radius = 8;
    float threshold = 0.8f, highlight = 4.0f;
    clSetKernelArgs(k, input, output, imgw, imgh, tilew, radius, threshold, highlight);
    if (localMem)
        clSetKernelArgAt(k, 8, ClLocalBytes{(ly + 32) * (lx + 32) * 4});
    Timing t = timeKernel(s, k, ws, output);
    double pixels = static_cast<double>(w) * h;
    report(localMem ? "postfx_local" : "postfx", t, pixels, 8.0 * pixels, (197.0 * 13.0 + 10.0) * pixels);
    ClApi::clReleaseMemObject(input);
    ClApi::clReleaseMemObject(output);
}

// ------------------------------------------------------------ deformer
// Per vertex: writes its position and normal (32 bytes); about 45
// operations (coordinates, two cosines and a sine counted as 1 each, the
// square root, the displacement, the cross product and its normalisation).
void benchDeformer(ClSession& s, int segments)
{
    cl_kernel k = makeKernel(s, deformerKernelSource(), clDeformerKernelName(false, true));
    cl_uint width = static_cast<cl_uint>(segments) + 1, height = width;
    size_t n = static_cast<size_t>(width) * height;
    cl_mem positions = makeBuffer(s, CL_MEM_WRITE_ONLY, n * 16, nullptr);
    cl_mem normals = makeBuffer(s, CL_MEM_WRITE_ONLY, n * 16, nullptr);
    float frequency = 4.1f, time = 1.0f;
    cl_uint zero = 0;
    clSetKernelArgs(k, positions, normals, width, height, frequency, time, zero, zero);
    ClWorkSize w = workSize2D(width, height, true, kernelWorkGroupSize(k, s.device));
    Timing t = timeKernel(s, k, w, positions);
    report("deformer", t, static_cast<double>(n), 32.0 * n, 45.0 * n);
    ClApi::clReleaseMemObject(positions);
    ClApi::clReleaseMemObject(normals);
}

} // namespace

int main(int argc, char** argv)
{
    int deviceType = kClDeviceTypeCpu;
    int particles = 1000000;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--gpu"))
            deviceType = kClDeviceTypeGpu;
        else if (!strncmp(argv[i], "--runs=", 7))
            g_runs = std::max(1, atoi(argv[i] + 7));
        else if (!strncmp(argv[i], "--particles=", 12))
            particles = std::min(std::max(1, atoi(argv[i] + 12)), kMaxParticles);
        else {
            fprintf(stderr, "usage: cl_kernel_bench [--gpu] [--runs=N] [--particles=N]\n");
            return 2;
        }
    }
    probeOpenCl();
    ClSession s;
    s.deviceType = deviceType;
    s.platformIndex = selectPlatformFirstWithType(deviceType);
    if (s.platformIndex < 0) {
        fprintf(stderr, "cl_kernel_bench: no OpenCL %s device\n", clDeviceTypeName(deviceType));
        return 1;
    }
    s.platform = clPlatformHandle(s.platformIndex);
    s.device = selectDevice(s.platform, deviceType);
    cl_int error = 0;
    if (!createContextAndQueue(s, &error)) {
        fprintf(stderr, "cl_kernel_bench: no context (%d)\n", error);
        return 1;
    }
    const ClDeviceInfo* device =
        deviceType == kClDeviceTypeCpu ? clFirstCpuDevice(s.platformIndex) : clFirstGpuDevice(s.platformIndex);
    printf("device,%s\n", device ? device->name : "?");
    printf("kernel,median ms,min ms,items,bytes,operations\n");
    benchParticles(s, particles);
    benchJulia(s, 512);
    benchPostFx(s, 584, 562, false);
    benchPostFx(s, 584, 562, true);
    benchDeformer(s, 511);
    s.release();
    releaseClInventory();
    return 0;
}

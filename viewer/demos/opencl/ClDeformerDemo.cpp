// "CL GPU/CPU - Mesh Deformer": a finely divided square surface whose vertex
// positions and normals an OpenCL kernel recomputes every frame (a radial
// sine wave with a peak in the centre), copied into the vertex buffers and
// drawn lit with a slowly changing colour. Optional busy loops in the kernel
// make it a tunable compute benchmark; an optional check sums a per-vertex
// result on the host ("./opencl_sincossum.txt").
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/opencl/ClDemoRun.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"
#include "inventory/ClInventory.h"

namespace quarvel {

namespace {

// The four kernels share one body: CHECK stores the busy loops' result, the
// native variants use the native functions. Written for the OpenCL 1.0
// kernel language (float4 with w = 0 where a vector has three components). The plain kernels keep their
// busy loops alive with a comparison that can never hold (their sum is never
// negative, the right side always is), so that no compiler drops the
// workload while the image stays the same.
const char kDeformerSource[] = R"CLSRC(
#define DEFORMER_BODY(SIN, COS, SQRT, PI_VALUE)                                              \
    uint x = get_global_id(0);                                                              \
    uint y = get_global_id(1);                                                              \
    if (x >= width || y >= height)                                                          \
        return;                                                                             \
    uint offset = y * width + x;                                                            \
    float u = ((float)x / (float)width * 2.0f - 1.0f) * 2.0f;                               \
    float v = ((float)y / (float)height * 2.0f - 1.0f) * 2.0f;                              \
    float freq2 = frequency * (4.0f + 2.0f * COS(0.8f * u));                                \
    float phase = 2.0f * time;                                                              \
    float dist = SQRT(u * u + v * v);                                                       \
    float4 p = (float4)(u, 0.5f * SIN(freq2 * dist + phase) + 1.0f / (dist + 0.6f), v, 1.0f); \
    float c = COS(freq2 * dist + phase) / (dist + 0.00001f);                                \
    float4 t = (float4)(1.0f, c * p.x, 0.0f, 0.0f);                                         \
    float4 b = (float4)(0.0f, -c * p.z, -1.0f, 0.0f);                                       \
    float4 n = normalize(cross(b, t));                                                      \
    float4 pxyz = (float4)(p.x, p.y, p.z, 0.0f);                                            \
    float pi = PI_VALUE;                                                                    \
    float cs = 0.0f;                                                                        \
    for (uint i = 0; i < burn_loop_sin; ++i) {                                              \
        float cx = COS(pi * (float)x);                                                      \
        float sy = SIN(pi * (float)y);                                                      \
        cs += SQRT(cx * cx + sy * sy);                                                      \
    }                                                                                       \
    float sum = 0.0f;                                                                       \
    uint madLoops = burn_loop_mad * 1000u;                                                  \
    for (uint i = 0; i < madLoops; ++i)                                                     \
        sum += 1.0f / (dot(pxyz, pxyz) + 0.001f);

__kernel void surface_deformer(__global float4* positions, __global float4* normals, uint width, uint height,
                               float frequency, float time, uint burn_loop_sin, uint burn_loop_mad)
{
    DEFORMER_BODY(sin, cos, sqrt, 4.0f * tan(1.0f))
    if (cs + sum == -1.0f - fabs(time))
        p.w = 0.0f;
    positions[offset] = p;
    normals[offset] = n;
}

__kernel void surface_deformer_native_sin(__global float4* positions, __global float4* normals, uint width,
                                          uint height, float frequency, float time, uint burn_loop_sin,
                                          uint burn_loop_mad)
{
    DEFORMER_BODY(native_sin, native_cos, native_sqrt, 4.0f * native_tan(1.0f))
    if (cs + sum == -1.0f - fabs(time))
        p.w = 0.0f;
    positions[offset] = p;
    normals[offset] = n;
}

__kernel void surface_deformer_with_check(__global float4* positions, __global float4* normals, uint width,
                                          uint height, float frequency, float time, uint burn_loop_sin,
                                          uint burn_loop_mad, __global float* check)
{
    DEFORMER_BODY(sin, cos, sqrt, 4.0f * atan(1.0f))
    positions[offset] = p;
    normals[offset] = n;
    check[offset] = cs + sum;
}

__kernel void surface_deformer_with_check_native_sin(__global float4* positions, __global float4* normals,
                                                     uint width, uint height, float frequency, float time,
                                                     uint burn_loop_sin, uint burn_loop_mad, __global float* check)
{
    DEFORMER_BODY(native_sin, native_cos, native_sqrt, 4.0f * atan(1.0f))
    positions[offset] = p;
    normals[offset] = n;
    check[offset] = cs + sum;
}
)CLSRC";

// The light's colour differs between the two shader sets.
ClLighting deformerLighting(int version)
{
    // The five strings fill, in order, the normal expression, the light position, the extra
    // uniforms, the colour declarations and the Lambert expression that clLightingVertexSource and
    // clLightingPixelSource splice into their shaders. The Lambert term is negated because the
    // kernel's normal cross(b, t) works out to (c·x, -1, c·z), which points down the y axis. The
    // 150 shaders get a reddish diffuse light and the 140 shaders a near-white one.
    return {"(ModelView * In_Normal).xyz", "-10.0, 20.0, 10.0, 1.0", "uniform vec4 matDiffuse;\n",
            version == 150 ? "vec4 lightDiffuse = vec4(0.8, 0.4, 0.4, 1.0);\n"
                             "vec4 lightSpecular = vec4(0.6, 0.6, 0.6, 1.0);\n"
                             "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n"
                           : "vec4 lightDiffuse = vec4(0.9, 0.9, 0.9, 1.0);\n"
                             "vec4 lightSpecular = vec4(0.6, 0.6, 0.6, 1.0);\n"
                             "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n",
            "-dot(N, L)"};
}

// Adds the deformer's own GL resources to the shared run; ClDemoRun::release calls releaseScene
// after the OpenCL objects have been released.
struct DeformerRun : ClDemoRun {
    using ClDemoRun::ClDemoRun;
    GpuProgram program;
    MeshBuffers surface;
    float* checkValues = nullptr;

    void releaseScene() override
    {
        // checkValues is only allocated for the check kernels, and free accepts null. Setting it
        // back to null means a second releaseScene does not free it twice.
        free(checkValues);
        checkValues = nullptr;
        program.destroy();
        surface.destroy();
    }
};

// Everything deformStep needs for one frame. All of it is copied from run.cl and run.surface, and
// this struct releases nothing itself.
struct DeformState {
    cl_command_queue queue = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem positions = nullptr;
    cl_mem normals = nullptr;
    // The global size, and the optional local size, of the two-dimensional launch.
    ClWorkSize work;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    // Bytes per vertex buffer (vertices × 16). A value of 0 turns off the GL copy.
    size_t vertexBytes = 0;
    bool copyToGl = true;
};

// One kernel run; its results copied into the GL buffers unless drawing is
// off. False when the kernel cannot be run.
bool deformStep(const DeformState& s, float time, cl_uint sinLoops, cl_uint madLoops)
{
    // Only arguments 5 to 7 (time, burn_loop_sin, burn_loop_mad) change from frame to frame.
    // Arguments 0 to 4 were set once before the first step, and argument 8 was set for the check
    // kernels. Kernel arguments keep their values between enqueues, so they are not set again
    // here.
    if (ClApi::clSetKernelArg(s.kernel, 5, sizeof time, &time) != CL_SUCCESS ||
        ClApi::clSetKernelArg(s.kernel, 6, sizeof sinLoops, &sinLoops) != CL_SUCCESS ||
        ClApi::clSetKernelArg(s.kernel, 7, sizeof madLoops, &madLoops) != CL_SUCCESS ||
        ClApi::clEnqueueNDRangeKernel(s.queue, s.kernel, 2, nullptr, s.work.global, s.work.localOrNull(), 0, nullptr,
                               nullptr) != CL_SUCCESS)
        return false;
    // A successful launch with no copy still counts as success, so the caller keeps drawing the
    // buffers as they are.
    if (!s.copyToGl || s.vertexBytes == 0)
        return true;
    const GlEntryPoints& gl = glEntryPoints();
    const GLuint buffers[2] = {s.positionBuffer, s.normalBuffer};
    const cl_mem sources[2] = {s.positions, s.normals};
    // The CL buffer is read straight into the mapped GL memory. The read is blocking because the
    // pointer becomes invalid at glUnmapBuffer. If a map fails, that buffer keeps the previous
    // frame's data, and the read's result is not checked.
    for (int i = 0; i < 2; ++i) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        if (void* target = gl.glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY)) {
            ClApi::clEnqueueReadBuffer(s.queue, sources[i], CL_TRUE, 0, s.vertexBytes, target, 0, nullptr, nullptr);
            gl.glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    }
    // Unbinding keeps later GL array calls from landing in the last mapped buffer.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace

const char* deformerKernelSource()
{
    return kDeformerSource;
}

// Check variants take a ninth check argument. For example, withCheck=true with nativeSin=false
// gives "surface_deformer_with_check".
const char* clDeformerKernelName(bool withCheck, bool nativeSin)
{
    if (withCheck)
        return nativeSin ? "surface_deformer_with_check_native_sin" : "surface_deformer_with_check";
    return nativeSin ? "surface_deformer_native_sin" : "surface_deformer";
}

// For example, 100, 100, 5 gives "CL_SurfaceDeformer(X=100_Z=100_sin=5)". snprintf truncates the
// name to size.
void clDeformerTestName(char* out, size_t size, int segmentsX, int segmentsZ, int workloadSin)
{
    snprintf(out, size, "CL_SurfaceDeformer(X=%d_Z=%d_sin=%d)", segmentsX, segmentsZ, workloadSin);
}

void runClDeformerDemo(DemoSlot& slot)
{
    DeformerRun run(slot);
    const ClDemoSettings& cs = run.settings;
    // This is tested before any window opens, so with no platform only the message appears.
    if (clPlatformCount() == 0) {
        demoFail(slot, "Oooooops! No OpenCL plafform found on this system.\n\rBye...");
        return;
    }
    const int sx = cs.surfaceSegmentsX;
    const int sz = cs.surfaceSegmentsZ;
    std::string problem;
    // Each setting is checked against its range (segments 1..kMaxSurfaceSegments, workloads
    // 0..kMaxKernelWorkload). The first one out of range fills problem, and the run stops before a
    // window exists.
    if (clSizeProblem("/cl_surface_segs_x=", sx, 1, kMaxSurfaceSegments, &problem) ||
        clSizeProblem("/cl_surface_segs_z=", sz, 1, kMaxSurfaceSegments, &problem) ||
        clSizeProblem("/cl_kernel_workload_sin=", cs.workloadSin, 0, kMaxKernelWorkload, &problem) ||
        clSizeProblem("/cl_kernel_workload_mad=", cs.workloadMad, 0, kMaxKernelWorkload, &problem)) {
        demoFail(slot, "%s", problem.c_str());
        return;
    }
    if (!run.openWindow("OpenGL 3.2 window creation failed!"))
        return;
    const GlEntryPoints& gl = glEntryPoints();
    // A grid of sx × sz segments has (sx+1) × (sz+1) vertices, one work item each. For example,
    // 256 × 256 segments give 257 × 257 = 66049 vertices. The product is taken in 64 bits so that
    // it cannot overflow before the size checks.
    const cl_uint width = static_cast<cl_uint>(sx) + 1;
    const cl_uint height = static_cast<cl_uint>(sz) + 1;
    const uint64_t n = static_cast<uint64_t>(width) * height;

    Mat4 world = Mat4::identity();
    Mat4 view, projection;
    projection.setPerspective(60.0f,
                              static_cast<float>(slot.viewportWidth) / static_cast<float>(slot.viewportHeight),
                              1.0f, 500.0f, 0.00001f);
    // The camera sits at (0, 3, 3) looking at the origin with y up. The kernel's surface spans u
    // and v from -2 up to just under 2.
    view.setLookAt({0, 3, 3}, {0, 0, 0}, {0, 1, 0});
    run.surface.makeGrid(10.0f, 10.0f, sx, sz);
    // A shader failure ends the run without closing the application.
    if (!clMakeLitMesh(run.program, run.surface, run.version, deformerLighting(run.version), world, view,
                       projection))
        return run.end(false);
    if (!run.createLogo())
        return;
    size_t vertexBytes = 0, checkBytes = 0;
    // One float4 (16 bytes) of position and of normal, and one float (4 bytes) of check value, per
    // vertex. The grid's vertexCount must equal width × height, because the kernel indexes
    // vertices as y·width + x.
    if (!clByteSize(n, 16, 0, &vertexBytes) || !clByteSize(n, 4, 0, &checkBytes) ||
        run.surface.vertexCount != static_cast<int>(n)) {
        showError("Not enough memory for a surface of %d x %d segments.\n\rBye...", sx, sz);
        return run.end(false);
    }
    // The surface's own position and normal buffers, made before its first
    // draw (the mesh then draws from them).
    gl.glGenBuffers(1, &run.surface.positionBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, run.surface.positionBuffer);
    // The grid's own positions and normals fill the buffers first. GL_DYNAMIC_DRAW fits the
    // buffers being rewritten every frame.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), run.surface.positions, GL_DYNAMIC_DRAW);
    gl.glGenBuffers(1, &run.surface.normalBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, run.surface.normalBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), run.surface.normals, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    // No kernel file is given, so the built-in kernel source is what gets built.
    ClDemoStart start;
    start.mode = ClPlatformMode::FirstWithType;
    start.kernelFile = nullptr;
    start.builtinSource = kDeformerSource;
    start.errorTestName = "CL_SurfaceDeformer(kernel ERROR)";
    // The kernel choice has to agree with the check buffer and argument 8 set further down.
    start.kernelName = clDeformerKernelName(cs.workloadSinCheck, cs.nativeSin);
    if (!run.startOpenCl(start))
        return;
    cl_int error = 0;
    DeformState state;
    // The kernel only writes these buffers. Each later buffer is made only when the earlier one
    // succeeded, and error holds the code of the call that failed.
    state.positions = run.cl.createBuffer(CL_MEM_WRITE_ONLY, vertexBytes, nullptr, &error);
    state.normals = state.positions ? run.cl.createBuffer(CL_MEM_WRITE_ONLY, vertexBytes, nullptr, &error) : nullptr;
    cl_mem check = nullptr;
    if (state.normals && cs.workloadSinCheck) {
        check = run.cl.createBuffer(CL_MEM_WRITE_ONLY, checkBytes, nullptr, &error);
        run.checkValues = check ? static_cast<float*>(malloc(checkBytes)) : nullptr;
    }
    // Success needs both vertex buffers and, for a check kernel, the host array too (which exists
    // only when the check buffer does). Otherwise buffersMade reports the failure and closes the
    // application.
    if (!run.buffersMade(state.normals && (!cs.workloadSinCheck || run.checkValues), error))
        return;
    state.queue = run.cl.queue;
    state.kernel = run.cl.kernel;
    state.positionBuffer = run.surface.positionBuffer;
    state.normalBuffer = run.surface.normalBuffer;
    state.vertexBytes = vertexBytes;
    state.copyToGl = cs.glRenderInClDemos;
    float frequency = 4.1f;
    // Sets the leading kernel arguments in the kernel's order: positions, normals, width, height
    // and frequency.
    clSetKernelArgs(state.kernel, state.positions, state.normals, width, height, frequency);
    if (check)
        clSetKernelArgAt(state.kernel, 8, check);
    // This must come after startOpenCl, because an explicit work-group size queries the kernel
    // built there.
    state.work = run.workSize2D(width, height);

    // A first step at time 0 with no busy loops fills the GL buffers before the first frame. Its
    // result decides whether the first frame draws.
    bool lastStepOk = deformStep(state, 0.0f, 0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The wave is visible from both sides, so neither face is culled.
    glDisable(GL_CULL_FACE);
    float checkSum = 0.0f;
    const cl_uint sinLoops = static_cast<cl_uint>(cs.workloadSin);
    const cl_uint madLoops = static_cast<cl_uint>(cs.workloadMad);
    DrawOptions options;
    options.useNormals = true;

    // Each frame draws the previous step's results and then computes the next step. A failed step
    // hides the surface until a later step succeeds.
    run.loop("Surface Deformer", [&](uint32_t) {
        float t = run.seconds();
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (lastStepOk && cs.glRenderInClDemos) {
            run.program.use();
            // Each colour channel is (cos or sin + 1) / 2, which stays in 0..1 and changes at its
            // own rate. For example, at t = 0 the colour is (1, 0.5, 1).
            run.program.setUniform4f("matDiffuse", (cosf(0.9f * t) + 1.0f) / 2.0f, (sinf(1.1f * t) + 1.0f) / 2.0f,
                                     (cosf(1.2f * t) + 1.0f) / 2.0f, 1.0f);
            run.surface.draw(options);
            run.program.unuse();
        }
        lastStepOk = deformStep(state, t, sinLoops, madLoops);
        // The check values are read back, with a blocking read, only when the busy loop runs and
        // the check kernel is in use. They are summed in float over all n vertices.
        if (run.checkValues && sinLoops && cs.workloadSinCheck &&
            ClApi::clEnqueueReadBuffer(state.queue, check, CL_TRUE, 0, checkBytes, run.checkValues, 0, nullptr,
                                       nullptr) == CL_SUCCESS) {
            checkSum = 0.0f;
            for (uint64_t i = 0; i < n; ++i)
                checkSum += run.checkValues[i];
        }
    });

    // Only the last frame's sum is appended to the file.
    if (demoSettings().logResults && sinLoops && cs.workloadSinCheck) {
        if (FILE* f = fopen("./opencl_sincossum.txt", "a")) {
            fprintf(f, "sum = %f\n", static_cast<double>(checkSum));
            fclose(f);
        }
    }
    char testName[96];
    clDeformerTestName(testName, sizeof testName, sx, sz, cs.workloadSin);
    run.finish(testName);
}

} // namespace quarvel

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
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"
#include "inventory/ClInventory.h"

namespace quarvel {

namespace {

// The four kernels share one body: CHECK stores the busy loops' result, the
// native variants use the native functions. The plain kernels keep their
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
    float3 t = (float3)(1.0f, c * p.x, 0.0f);                                               \
    float3 b = (float3)(0.0f, -c * p.z, -1.0f);                                             \
    float3 n = normalize(cross(b, t));                                                      \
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
        sum += 1.0f / (dot(p.xyz, p.xyz) + 0.001f);

__kernel void surface_deformer(__global float4* positions, __global float4* normals, uint width, uint height,
                               float frequency, float time, uint burn_loop_sin, uint burn_loop_mad)
{
    DEFORMER_BODY(sin, cos, sqrt, 4.0f * tan(1.0f))
    if (cs + sum == -1.0f - fabs(time))
        p.w = 0.0f;
    positions[offset] = p;
    normals[offset] = (float4)(n, 0.0f);
}

__kernel void surface_deformer_native_sin(__global float4* positions, __global float4* normals, uint width,
                                          uint height, float frequency, float time, uint burn_loop_sin,
                                          uint burn_loop_mad)
{
    DEFORMER_BODY(native_sin, native_cos, native_sqrt, 4.0f * native_tan(1.0f))
    if (cs + sum == -1.0f - fabs(time))
        p.w = 0.0f;
    positions[offset] = p;
    normals[offset] = (float4)(n, 0.0f);
}

__kernel void surface_deformer_with_check(__global float4* positions, __global float4* normals, uint width,
                                          uint height, float frequency, float time, uint burn_loop_sin,
                                          uint burn_loop_mad, __global float* check)
{
    DEFORMER_BODY(sin, cos, sqrt, 4.0f * atan(1.0f))
    positions[offset] = p;
    normals[offset] = (float4)(n, 0.0f);
    check[offset] = cs + sum;
}

__kernel void surface_deformer_with_check_native_sin(__global float4* positions, __global float4* normals,
                                                     uint width, uint height, float frequency, float time,
                                                     uint burn_loop_sin, uint burn_loop_mad, __global float* check)
{
    DEFORMER_BODY(native_sin, native_cos, native_sqrt, 4.0f * atan(1.0f))
    positions[offset] = p;
    normals[offset] = (float4)(n, 0.0f);
    check[offset] = cs + sum;
}
)CLSRC";

std::string lightingVertexSource(int version)
{
    std::string s = version == 150 ? "#version 150 core\n" : "#version 140\n";
    s += "in vec4 In_Position;\nin vec4 In_Normal;\n"
         "uniform mat4 WorldMatrix;\nuniform mat4 ViewMatrix;\nuniform mat4 ProjectionMatrix;\n"
         "out vec4 Vertex_Normal;\nout vec3 EyeVec;\nout vec3 LightDir;\n"
         "void main()\n{\n"
         "mat4 ModelView = ViewMatrix * WorldMatrix;\n"
         "gl_Position = ProjectionMatrix * ModelView * In_Position;\n"
         "Vertex_Normal = vec4((ModelView * In_Normal).xyz, 0.0);\n"
         "vec4 v = ModelView * In_Position;\n"
         "EyeVec = -v.xyz;\n"
         "LightDir = (ViewMatrix * vec4(-10.0, 20.0, 10.0, 1.0)).xyz - v.xyz;\n"
         "}";
    return s;
}

std::string lightingPixelSource(int version)
{
    bool v150 = version == 150;
    std::string s = v150 ? "#version 150 core\n" : "#version 140\nprecision highp float;\n";
    s += "uniform vec4 matDiffuse;\n"
         "in vec4 Vertex_Normal;\nin vec3 EyeVec;\nin vec3 LightDir;\nout vec4 Out_Color;\n"
         "void main()\n{\n";
    s += v150 ? "vec4 lightDiffuse = vec4(0.8, 0.4, 0.4, 1.0);\n" : "vec4 lightDiffuse = vec4(0.9, 0.9, 0.9, 1.0);\n";
    s += "vec4 lightSpecular = vec4(0.6, 0.6, 0.6, 1.0);\n"
         "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n"
         "float shininess = 90.0;\n"
         "vec3 N = normalize(Vertex_Normal.xyz);\n"
         "vec3 L = normalize(LightDir);\n"
         "float lambert = -dot(N, L);\n"
         "vec4 color = vec4(0.0, 0.0, 0.0, 0.0);\n"
         "if (lambert > 0.0)\n{\n"
         "color += lightDiffuse * matDiffuse * lambert;\n"
         "vec3 E = normalize(EyeVec);\n"
         "vec3 R = reflect(-L, N);\n"
         "color += lightSpecular * matSpecular * pow(max(dot(R, E), 0.0), shininess) * lambert;\n"
         "}\n"
         "Out_Color = color;\n}";
    return s;
}

struct DeformerScene {
    GpuProgram program;
    CornerLogo logo;
    MeshBuffers surface;
    GLuint vertexArray = 0;
    float* checkValues = nullptr;
    ClSession cl;

    void release()
    {
        cl.release();
        free(checkValues);
        checkValues = nullptr;
        logo.destroy();
        program.destroy();
        surface.destroy();
        deleteVertexArray(vertexArray);
        vertexArray = 0;
    }
};

struct DeformState {
    cl_command_queue queue = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem positions = nullptr;
    cl_mem normals = nullptr;
    ClWorkSize work;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    size_t vertexBytes = 0;
    bool copyToGl = true;
};

// One kernel run; its results copied into the GL buffers unless drawing is
// off. False when the kernel cannot be run.
bool deformStep(const DeformState& s, float time, cl_uint sinLoops, cl_uint madLoops)
{
    if (clSetKernelArg(s.kernel, 5, sizeof time, &time) != CL_SUCCESS ||
        clSetKernelArg(s.kernel, 6, sizeof sinLoops, &sinLoops) != CL_SUCCESS ||
        clSetKernelArg(s.kernel, 7, sizeof madLoops, &madLoops) != CL_SUCCESS ||
        clEnqueueNDRangeKernel(s.queue, s.kernel, 2, nullptr, s.work.global, s.work.localOrNull(), 0, nullptr,
                               nullptr) != CL_SUCCESS)
        return false;
    if (!s.copyToGl || s.vertexBytes == 0)
        return true;
    const GlEntryPoints& gl = glEntryPoints();
    const GLuint buffers[2] = {s.positionBuffer, s.normalBuffer};
    const cl_mem sources[2] = {s.positions, s.normals};
    for (int i = 0; i < 2; ++i) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        if (void* target = gl.glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY)) {
            clEnqueueReadBuffer(s.queue, sources[i], CL_TRUE, 0, s.vertexBytes, target, 0, nullptr, nullptr);
            gl.glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace

const char* deformerKernelSource()
{
    return kDeformerSource;
}

const char* clDeformerKernelName(bool withCheck, bool nativeSin)
{
    if (withCheck)
        return nativeSin ? "surface_deformer_with_check_native_sin" : "surface_deformer_with_check";
    return nativeSin ? "surface_deformer_native_sin" : "surface_deformer";
}

void clDeformerTestName(char* out, size_t size, int segmentsX, int segmentsZ, int workloadSin)
{
    snprintf(out, size, "CL_SurfaceDeformer(X=%d_Z=%d_sin=%d)", segmentsX, segmentsZ, workloadSin);
}

void runClDeformerDemo(DemoSlot& slot)
{
    const ClDemoSettings& cs = clDemoSettings();
    const int deviceType = demoSettings().clDeviceType;
    if (clPlatformCount() == 0) {
        demoFail(slot, "Oooooops! No OpenCL plafform found on this system.\n\rBye...");
        return;
    }
    const int sx = cs.surfaceSegmentsX;
    const int sz = cs.surfaceSegmentsZ;
    std::string problem;
    if (clSizeProblem("/cl_surface_segs_x=", sx, 1, kMaxSurfaceSegments, &problem) ||
        clSizeProblem("/cl_surface_segs_z=", sz, 1, kMaxSurfaceSegments, &problem) ||
        clSizeProblem("/cl_kernel_workload_sin=", cs.workloadSin, 0, kMaxKernelWorkload, &problem) ||
        clSizeProblem("/cl_kernel_workload_mad=", cs.workloadMad, 0, kMaxKernelWorkload, &problem)) {
        demoFail(slot, "%s", problem.c_str());
        return;
    }
    GlWindow glWindow;
    int major = 0, minor = 0;
    if (!clDemoOpenWindow(slot, glWindow, "OpenGL 3.2 window creation failed!", &major, &minor))
        return;
    const int version = demoShaderVersion(major, minor);
    const GlEntryPoints& gl = glEntryPoints();
    const cl_uint width = static_cast<cl_uint>(sx) + 1;
    const cl_uint height = static_cast<cl_uint>(sz) + 1;
    const uint64_t n = static_cast<uint64_t>(width) * height;

    DeformerScene scene;
    scene.cl.deviceType = deviceType;
    auto end = [&](bool closeApp) {
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, closeApp);
    };
    scene.vertexArray = bindDefaultVertexArray();
    std::string vs = lightingVertexSource(version);
    std::string ps = lightingPixelSource(version);
    if (!clDemoMakeProgram(scene.program, vs.c_str(), ps.c_str()))
        return end(false);
    Mat4 world = Mat4::identity();
    Mat4 view, projection;
    projection.setPerspective(60.0f,
                              static_cast<float>(slot.viewportWidth) / static_cast<float>(slot.viewportHeight),
                              1.0f, 500.0f, 0.00001f);
    view.setLookAt({0, 3, 3}, {0, 0, 0}, {0, 1, 0});
    scene.program.use();
    scene.program.setUniformMatrix4("WorldMatrix", world);
    scene.program.setUniformMatrix4("ViewMatrix", view);
    scene.program.setUniformMatrix4("ProjectionMatrix", projection);
    scene.surface.makeGrid(10.0f, 10.0f, sx, sz);
    scene.surface.positionAttrib = scene.program.attribLocation("In_Position");
    scene.surface.normalAttrib = scene.program.attribLocation("In_Normal");
    scene.surface.colorAttrib = -1;
    scene.surface.texCoordAttrib = -1;
    scene.program.unuse();
    if (!scene.logo.create(version, false)) {
        showError("Shader program creation failed: %s", scene.logo.program.lastLog());
        return end(false);
    }
    size_t vertexBytes = 0, checkBytes = 0;
    if (!clByteSize(n, 16, 0, &vertexBytes) || !clByteSize(n, 4, 0, &checkBytes) ||
        scene.surface.vertexCount != static_cast<int>(n)) {
        showError("Not enough memory for a surface of %d x %d segments.\n\rBye...", sx, sz);
        return end(false);
    }
    // The surface's own position and normal buffers, made before its first
    // draw (the mesh then draws from them).
    gl.glGenBuffers(1, &scene.surface.positionBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, scene.surface.positionBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), scene.surface.positions, GL_DYNAMIC_DRAW);
    gl.glGenBuffers(1, &scene.surface.normalBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, scene.surface.normalBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), scene.surface.normals, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    ClDemoStart start;
    start.mode = ClPlatformMode::FirstWithType;
    start.kernelFile = nullptr;
    start.builtinSource = kDeformerSource;
    start.errorTestName = "CL_SurfaceDeformer(kernel ERROR)";
    start.kernelName = clDeformerKernelName(cs.workloadSinCheck, cs.nativeSin);
    bool closeApp = false;
    if (!clDemoStart(slot, start, scene.cl, &closeApp))
        return end(closeApp);
    cl_int error = 0;
    DeformState state;
    state.positions = scene.cl.createBuffer(CL_MEM_WRITE_ONLY, vertexBytes, nullptr, &error);
    state.normals = state.positions ? scene.cl.createBuffer(CL_MEM_WRITE_ONLY, vertexBytes, nullptr, &error) : nullptr;
    cl_mem check = nullptr;
    if (state.normals && cs.workloadSinCheck) {
        check = scene.cl.createBuffer(CL_MEM_WRITE_ONLY, checkBytes, nullptr, &error);
        scene.checkValues = check ? static_cast<float*>(malloc(checkBytes)) : nullptr;
    }
    if (!state.normals || (cs.workloadSinCheck && !scene.checkValues)) {
        showError("OpenCL %s buffer creation failed (CL error = %d). Bye...", clDeviceTypeName(deviceType), error);
        return end(true);
    }
    state.queue = scene.cl.queue;
    state.kernel = scene.cl.kernel;
    state.positionBuffer = scene.surface.positionBuffer;
    state.normalBuffer = scene.surface.normalBuffer;
    state.vertexBytes = vertexBytes;
    state.copyToGl = cs.glRenderInClDemos;
    float frequency = 4.1f;
    clSetKernelArg(state.kernel, 0, sizeof(cl_mem), &state.positions);
    clSetKernelArg(state.kernel, 1, sizeof(cl_mem), &state.normals);
    clSetKernelArg(state.kernel, 2, sizeof width, &width);
    clSetKernelArg(state.kernel, 3, sizeof height, &height);
    clSetKernelArg(state.kernel, 4, sizeof frequency, &frequency);
    if (check)
        clSetKernelArg(state.kernel, 8, sizeof(cl_mem), &check);
    state.work = workSize2D(width, height, cs.explicitWorkgroupSize,
                            cs.explicitWorkgroupSize ? kernelWorkGroupSize(state.kernel, scene.cl.device) : 0);

    bool lastStepOk = deformStep(state, 0.0f, 0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    float checkSum = 0.0f;
    const cl_uint sinLoops = static_cast<cl_uint>(cs.workloadSin);
    const cl_uint madLoops = static_cast<cl_uint>(cs.workloadMad);
    DrawOptions options;
    options.useNormals = true;

    demoLoopStart(slot);
    while (demoFrameBegin(slot)) {
        float t = static_cast<float>(slot.stats.elapsedMs) * 0.001f;
        glWindow.makeCurrent();
        glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (lastStepOk && cs.glRenderInClDemos) {
            scene.program.use();
            scene.program.setUniform4f("matDiffuse", (cosf(0.9f * t) + 1.0f) / 2.0f, (sinf(1.1f * t) + 1.0f) / 2.0f,
                                       (cosf(1.2f * t) + 1.0f) / 2.0f, 1.0f);
            scene.surface.draw(options);
            scene.program.unuse();
        }
        lastStepOk = deformStep(state, t, sinLoops, madLoops);
        if (scene.checkValues && sinLoops && cs.workloadSinCheck &&
            clEnqueueReadBuffer(state.queue, check, CL_TRUE, 0, checkBytes, scene.checkValues, 0, nullptr,
                                nullptr) == CL_SUCCESS) {
            checkSum = 0.0f;
            for (uint64_t i = 0; i < n; ++i)
                checkSum += scene.checkValues[i];
        }
        scene.logo.draw(slot.viewportWidth);
        glWindow.present();
        if (demoFrameEnd(slot))
            demoSetCaption(slot, "%s - OpenGL %d.%d - OpenCL %s - Surface Deformer - FPS=%d", kProductName, major,
                           minor, clDeviceTypeName(deviceType), static_cast<int>(slot.stats.currentFps));
        demoFrameSleep();
    }

    if (demoSettings().logResults && sinLoops && cs.workloadSinCheck) {
        if (FILE* f = fopen("./opencl_sincossum.txt", "a")) {
            fprintf(f, "sum = %f\n", static_cast<double>(checkSum));
            fclose(f);
        }
    }
    char testName[96];
    clDeformerTestName(testName, sizeof testName, sx, sz, cs.workloadSin);
    demoEndRun(slot, testName);
    scene.release();
    slot.finished = 1;
    glWindow.release();
    demoCloseWindows(slot, true);
}

} // namespace quarvel

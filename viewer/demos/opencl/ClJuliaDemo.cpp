// "CL GPU/CPU - 4D Quaternion Julia Set": a quaternion Julia set computed per
// pixel by the OpenCL kernel of media/qjulia_kernel.cl into a square image,
// read back, uploaded into a texture and drawn over the whole window; the
// set's constant and its colour drift from one random target to the next.
#include <cstdlib>
#include <ctime>
#include <string>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/opencl/ClDemoRun.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClSetup.h"

namespace quarvel {

namespace {

struct JuliaRun : ClDemoRun {
    using ClDemoRun::ClDemoRun;
    GpuProgram program;
    MeshBuffers quad;
    GLuint texture = 0;
    unsigned char* image = nullptr;

    void releaseScene() override
    {
        free(image);
        image = nullptr;
        program.destroy();
        quad.destroy();
        if (texture)
            glDeleteTextures(1, &texture);
        texture = 0;
    }
};

// One drifting float4: from, to and the position t between them.
struct Drift {
    float value[4];
    float from[4];
    float to[4];
    float t = 0.0f;

    // t advances by 0.01; at 1 a new target (w from the generator too, or
    // fixed when fixedW is given).
    void step(bool randomW, float fixedW)
    {
        t += 0.01f;
        if (t >= 1.0f - 1e-4f) {
            t = 0.0f;
            for (int i = 0; i < 4; ++i)
                from[i] = to[i];
            for (int i = 0; i < 3; ++i)
                to[i] = static_cast<float>(rand()) / 32768.0f;
            to[3] = randomW ? static_cast<float>(rand()) / 32768.0f : fixedW;
        }
        for (int i = 0; i < 4; ++i)
            value[i] = (1.0f - t) * from[i] + t * to[i];
    }
};

} // namespace

void runClJuliaDemo(DemoSlot& slot)
{
    JuliaRun run(slot);
    const ClDemoSettings& cs = run.settings;
    if (!clRuntimeLoadable()) {
        demoFail(slot, "Oooooops! OpenCL is not installed on this system.\n\rBye...");
        return;
    }
    {
        // The kernel file must be there (and not oversized) before anything is made.
        std::string kernelSource;
        if (!readKernelFile("qjulia_kernel.cl", &kernelSource)) {
            demoFail(slot, "Ouch! Where is the OpenCL kernel for Julia demo????\n\rBye...");
            return;
        }
    }
    const int size = cs.juliaTextureSize;
    std::string problem;
    if (clSizeProblem("/cl_julia_rtt_size=", size, 1, kMaxJuliaTextureSize, &problem)) {
        demoFail(slot, "%s", problem.c_str());
        return;
    }
    if (!run.openWindow("OpenGL 3 window creation failed!"))
        return;
    if (!clMakeFullWindowQuad(run.program, run.quad, run.version))
        return run.end(false);
    if (!run.createLogo())
        return;

    size_t imageBytes = 0;
    if (!clByteSize(static_cast<uint64_t>(size) * static_cast<uint64_t>(size), 4, 0, &imageBytes) ||
        !(run.image = static_cast<unsigned char*>(calloc(imageBytes, 1)))) {
        showError("Not enough memory for a %d x %d image.\n\rBye...", size, size);
        return run.end(false);
    }
    glGenTextures(1, &run.texture);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, run.image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    ClDemoStart start;
    start.mode = ClPlatformMode::Selected;
    start.kernelFile = "qjulia_kernel.cl";
    start.builtinSource = nullptr;
    start.optionsRule = false;
    start.errorTestName = "CL_Julia4D(kernel ERROR)";
    start.kernelName = "QJuliaKernel";
    if (!run.startOpenCl(start))
        return;
    cl_int error = 0;
    cl_mem output = run.cl.createBuffer(CL_MEM_WRITE_ONLY, imageBytes, nullptr, &error);
    if (!run.buffersMade(output != nullptr, error))
        return;

    Drift mu = {{-0.278f, -0.479f, -0.231f, 0.235f}, {-0.278f, -0.479f, 0.0f, 0.0f}, {0.278f, 0.479f, 0.0f, 0.0f}};
    Drift diffuse = {{0.25f, 0.45f, 1.0f, 1.0f}, {0.25f, 0.45f, 1.0f, 1.0f}, {0.25f, 0.45f, 1.0f, 1.0f}};
    float epsilon = 0.003f;
    cl_uint imageSize = static_cast<cl_uint>(size);
    cl_kernel kernel = run.cl.kernel;
    // Our kernel takes the image size too (argument 4), so that the work-items
    // of a rounded-up global size write nothing; a kernel file of the
    // four-argument form refuses it and keeps its own rule.
    clSetKernelArgs(kernel, output, mu.value, diffuse.value, epsilon, imageSize);
    const ClWorkSize work = run.workSize2D(static_cast<size_t>(size), static_cast<size_t>(size));

    glPointSize(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    const GlEntryPoints& gl = glEntryPoints();

    run.loop("4D Quaternion Julia", [&](uint32_t) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (cs.juliaAnimated) {
            srand(static_cast<unsigned>(time(nullptr)));
            mu.step(true, 0.0f);
            diffuse.step(false, 1.0f);
            ClApi::clSetKernelArg(kernel, 1, sizeof mu.value, mu.value);
            ClApi::clSetKernelArg(kernel, 2, sizeof diffuse.value, diffuse.value);
        }
        if (ClApi::clEnqueueNDRangeKernel(run.cl.queue, kernel, 2, nullptr, work.global, work.localOrNull(), 0,
                                          nullptr, nullptr) != CL_SUCCESS)
            return;
        if (gl.glActiveTexture)
            gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, run.texture);
        ClApi::clEnqueueReadBuffer(run.cl.queue, output, CL_TRUE, 0, imageBytes, run.image, 0, nullptr, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_BGRA, GL_UNSIGNED_BYTE, run.image);
        clDrawFullWindowQuad(run.program, run.quad, slot.viewportWidth, slot.viewportHeight);
    });
    run.finish("CL_Julia4D");
}

} // namespace quarvel

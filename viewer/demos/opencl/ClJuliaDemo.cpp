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
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClSetup.h"

namespace quarvel {

namespace {

struct JuliaScene {
    GpuProgram program;
    CornerLogo logo;
    MeshBuffers quad;
    GLuint vertexArray = 0;
    GLuint texture = 0;
    unsigned char* image = nullptr;
    ClSession cl;

    void release()
    {
        cl.release();
        free(image);
        image = nullptr;
        logo.destroy();
        program.destroy();
        quad.destroy();
        if (texture)
            glDeleteTextures(1, &texture);
        texture = 0;
        deleteVertexArray(vertexArray);
        vertexArray = 0;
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
    const ClDemoSettings& cs = clDemoSettings();
    const int deviceType = demoSettings().clDeviceType;
    if (!clRuntimeLoadable()) {
        demoFail(slot, "Oooooops! OpenCL is not installed on this system.\n\rBye...");
        return;
    }
    {
        FILE* kernelFile = fopen(clMediaPath("qjulia_kernel.cl").c_str(), "rb");
        if (!kernelFile) {
            demoFail(slot, "Ouch! Where is the OpenCL kernel for Julia demo????\n\rBye...");
            return;
        }
        fclose(kernelFile);
    }
    const int size = cs.juliaTextureSize;
    std::string problem;
    if (clSizeProblem("/cl_julia_rtt_size=", size, 1, kMaxJuliaTextureSize, &problem)) {
        demoFail(slot, "%s", problem.c_str());
        return;
    }
    GlWindow glWindow;
    int major = 0, minor = 0;
    if (!clDemoOpenWindow(slot, glWindow, "OpenGL 3 window creation failed!", &major, &minor))
        return;
    const int version = demoShaderVersion(major, minor);

    JuliaScene scene;
    scene.cl.deviceType = deviceType;
    auto end = [&](bool closeApp) {
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, closeApp);
    };
    scene.vertexArray = bindDefaultVertexArray();
    if (!clDemoMakeProgram(scene.program, logoVertexSource(version), logoPixelSource(version)))
        return end(false);
    scene.program.use();
    Mat4 ortho;
    ortho.setOrtho(0, 1, 0, 1, -1, 1);
    scene.program.setUniformMatrix4("WorldViewProjectionMatrix", ortho);
    scene.program.setUniform1i("colorMap", 0);
    scene.quad.makeQuad();
    scene.quad.positionAttrib = scene.program.attribLocation("In_Position");
    scene.quad.texCoordAttrib = scene.program.attribLocation("In_UV");
    scene.quad.normalAttrib = -1;
    scene.quad.colorAttrib = -1;
    scene.program.unuse();
    if (!scene.logo.create(version, false)) {
        showError("Shader program creation failed: %s", scene.logo.program.lastLog());
        return end(false);
    }

    size_t imageBytes = 0;
    if (!clByteSize(static_cast<uint64_t>(size) * static_cast<uint64_t>(size), 4, 0, &imageBytes) ||
        !(scene.image = static_cast<unsigned char*>(calloc(imageBytes, 1)))) {
        showError("Not enough memory for a %d x %d image.\n\rBye...", size, size);
        return end(false);
    }
    glGenTextures(1, &scene.texture);
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, scene.image);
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
    bool closeApp = false;
    if (!clDemoStart(slot, start, scene.cl, &closeApp))
        return end(closeApp);
    cl_int error = 0;
    cl_mem output = scene.cl.createBuffer(CL_MEM_WRITE_ONLY, imageBytes, nullptr, &error);
    if (!output) {
        showError("OpenCL %s buffer creation failed (CL error = %d). Bye...", clDeviceTypeName(deviceType), error);
        return end(true);
    }

    Drift mu = {{-0.278f, -0.479f, -0.231f, 0.235f}, {-0.278f, -0.479f, 0.0f, 0.0f}, {0.278f, 0.479f, 0.0f, 0.0f}};
    Drift diffuse = {{0.25f, 0.45f, 1.0f, 1.0f}, {0.25f, 0.45f, 1.0f, 1.0f}, {0.25f, 0.45f, 1.0f, 1.0f}};
    float epsilon = 0.003f;
    cl_uint imageSize = static_cast<cl_uint>(size);
    cl_kernel kernel = scene.cl.kernel;
    clSetKernelArg(kernel, 0, sizeof(cl_mem), &output);
    clSetKernelArg(kernel, 1, sizeof mu.value, mu.value);
    clSetKernelArg(kernel, 2, sizeof diffuse.value, diffuse.value);
    clSetKernelArg(kernel, 3, sizeof epsilon, &epsilon);
    // Our kernel takes the image size too, so that the work-items of a
    // rounded-up global size write nothing; a kernel file of the four-argument
    // form refuses it and keeps its own rule.
    clSetKernelArg(kernel, 4, sizeof imageSize, &imageSize);
    const ClWorkSize work =
        workSize2D(static_cast<size_t>(size), static_cast<size_t>(size), cs.explicitWorkgroupSize,
                   cs.explicitWorkgroupSize ? kernelWorkGroupSize(kernel, scene.cl.device) : 0);

    glPointSize(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    const GlEntryPoints& gl = glEntryPoints();
    DrawOptions options;
    options.useTexCoords = true;

    demoLoopStart(slot);
    while (demoFrameBegin(slot)) {
        glWindow.makeCurrent();
        glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (cs.juliaAnimated) {
            srand(static_cast<unsigned>(time(nullptr)));
            mu.step(true, 0.0f);
            diffuse.step(false, 1.0f);
            clSetKernelArg(kernel, 1, sizeof mu.value, mu.value);
            clSetKernelArg(kernel, 2, sizeof diffuse.value, diffuse.value);
        }
        if (clEnqueueNDRangeKernel(scene.cl.queue, kernel, 2, nullptr, work.global, work.localOrNull(), 0, nullptr,
                                   nullptr) == CL_SUCCESS) {
            if (gl.glActiveTexture)
                gl.glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scene.texture);
            clEnqueueReadBuffer(scene.cl.queue, output, CL_TRUE, 0, imageBytes, scene.image, 0, nullptr, nullptr);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_BGRA, GL_UNSIGNED_BYTE, scene.image);
            glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            if (scene.program.use()) {
                scene.quad.draw(options);
                scene.program.unuse();
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        }
        scene.logo.draw(slot.viewportWidth);
        glWindow.present();
        if (demoFrameEnd(slot))
            demoSetCaption(slot, "%s - OpenGL %d.%d - OpenCL %s - 4D Quaternion Julia - FPS=%d", kProductName, major,
                           minor, clDeviceTypeName(deviceType), static_cast<int>(slot.stats.currentFps));
        demoFrameSleep();
    }

    demoEndRun(slot, "CL_Julia4D");
    scene.release();
    slot.finished = 1;
    glWindow.release();
    demoCloseWindows(slot, true);
}

} // namespace quarvel

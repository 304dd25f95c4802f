// "CL GPU/CPU - Post FX": a lit torus rendered with OpenGL; the frame is read
// back through a pixel buffer, an OpenCL kernel applies a disc blur that
// boosts bright pixels (a glow), and the result is drawn over the window.
#include <cmath>
#include <string>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"

namespace quarvel {

namespace {

constexpr int kRadius = 8;
constexpr float kThreshold = 0.8f;
constexpr float kHighlight = 4.0f;

std::string lightingVertexSource(int version)
{
    std::string s = version == 150 ? "#version 150 core\n" : "#version 140\n";
    s += "in vec4 In_Position;\nin vec4 In_Normal;\n"
         "uniform mat4 WorldMatrix;\nuniform mat4 ViewMatrix;\nuniform mat4 ProjectionMatrix;\n"
         "out vec4 Vertex_Normal;\nout vec3 EyeVec;\nout vec3 LightDir;\n"
         "void main()\n{\n"
         "mat4 ModelView = ViewMatrix * WorldMatrix;\n"
         "gl_Position = ProjectionMatrix * ModelView * In_Position;\n"
         "Vertex_Normal = vec4(mat3(ModelView) * In_Normal.xyz, 0.0);\n"
         "vec4 v = ModelView * In_Position;\n"
         "EyeVec = -v.xyz;\n"
         "LightDir = (ViewMatrix * vec4(20.0, 100.0, 500.0, 1.0)).xyz - v.xyz;\n"
         "}";
    return s;
}

std::string lightingPixelSource(int version)
{
    std::string s = version == 150 ? "#version 150 core\n" : "#version 140\nprecision highp float;\n";
    s += "in vec4 Vertex_Normal;\nin vec3 EyeVec;\nin vec3 LightDir;\nout vec4 Out_Color;\n"
         "void main()\n{\n"
         "vec4 lightDiffuse = vec4(0.9, 0.9, 0.8, 1.0);\n"
         "vec4 lightSpecular = vec4(0.96, 0.96, 0.96, 1.0);\n"
         "vec4 matDiffuse = vec4(0.9, 0.2, 0.2, 1.0);\n"
         "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n"
         "float shininess = 90.0;\n"
         "vec3 N = normalize(Vertex_Normal.xyz);\n"
         "vec3 L = normalize(LightDir);\n"
         "float lambert = dot(N, L);\n"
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

struct PostFxScene {
    GpuProgram lighting;
    GpuProgram quadProgram;
    CornerLogo logo;
    MeshBuffers torus;
    MeshBuffers quad;
    GLuint vertexArray = 0;
    GLuint packBuffer = 0;
    GLuint unpackBuffer = 0;
    GLuint texture = 0;
    ClSession cl;

    void release()
    {
        cl.release();
        logo.destroy();
        lighting.destroy();
        quadProgram.destroy();
        torus.destroy();
        quad.destroy();
        const GlEntryPoints& gl = glEntryPoints();
        GLuint buffers[2] = {packBuffer, unpackBuffer};
        if (gl.glDeleteBuffers)
            for (GLuint b : buffers)
                if (b)
                    gl.glDeleteBuffers(1, &b);
        packBuffer = unpackBuffer = 0;
        if (texture)
            glDeleteTextures(1, &texture);
        texture = 0;
        deleteVertexArray(vertexArray);
        vertexArray = 0;
    }
};

} // namespace

const char* clPostFxKernelName(bool useLocalMem)
{
    return useLocalMem ? "post_fx_kernel_local_mem" : "post_fx_kernel_global_mem";
}

void runClPostFxDemo(DemoSlot& slot)
{
    const ClDemoSettings& cs = clDemoSettings();
    const int deviceType = demoSettings().clDeviceType;
    if (!clRuntimeLoadable()) {
        demoFail(slot, "Oooooops! OpenCL is not installed on this system.\n\rBye...");
        return;
    }
    GlWindow glWindow;
    int major = 0, minor = 0;
    if (!clDemoOpenWindow(slot, glWindow, "OpenGL 3.2 window creation failed!", &major, &minor))
        return;
    const int version = demoShaderVersion(major, minor);
    const GlEntryPoints& gl = glEntryPoints();
    const int w = slot.viewportWidth;
    const int h = slot.viewportHeight;

    PostFxScene scene;
    scene.cl.deviceType = deviceType;
    auto end = [&](bool closeApp) {
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, closeApp);
    };
    scene.vertexArray = bindDefaultVertexArray();
    std::string vs = lightingVertexSource(version);
    std::string ps = lightingPixelSource(version);
    if (!clDemoMakeProgram(scene.lighting, vs.c_str(), ps.c_str()) ||
        !clDemoMakeProgram(scene.quadProgram, logoVertexSource(version), logoPixelSource(version)))
        return end(false);
    Mat4 world = Mat4::identity();
    Mat4 view, projection;
    projection.setPerspective(60.0f, static_cast<float>(w) / static_cast<float>(h), 1.0f, 500.0f, 0.00001f);
    view.setLookAt({0, 20, 50}, {0, 0, 0}, {0, 1, 0});
    scene.lighting.use();
    scene.lighting.setUniformMatrix4("WorldMatrix", world);
    scene.lighting.setUniformMatrix4("ViewMatrix", view);
    scene.lighting.setUniformMatrix4("ProjectionMatrix", projection);
    scene.torus.makeTorus(20.0f, 8.0f, 100);
    scene.torus.positionAttrib = scene.lighting.attribLocation("In_Position");
    scene.torus.normalAttrib = scene.lighting.attribLocation("In_Normal");
    scene.torus.colorAttrib = -1;
    scene.torus.texCoordAttrib = -1;
    scene.lighting.unuse();
    scene.quadProgram.use();
    Mat4 ortho;
    ortho.setOrtho(0, 1, 0, 1, -1, 1);
    scene.quadProgram.setUniformMatrix4("WorldViewProjectionMatrix", ortho);
    scene.quadProgram.setUniform1i("colorMap", 0);
    scene.quad.makeQuad();
    scene.quad.positionAttrib = scene.quadProgram.attribLocation("In_Position");
    scene.quad.texCoordAttrib = scene.quadProgram.attribLocation("In_UV");
    scene.quad.normalAttrib = -1;
    scene.quad.colorAttrib = -1;
    scene.quadProgram.unuse();
    if (!scene.logo.create(version, false)) {
        showError("Shader program creation failed: %s", scene.logo.program.lastLog());
        return end(false);
    }

    ClDemoStart start;
    start.mode = ClPlatformMode::FirstWithType;
    start.kernelFile = "postfx.cl";
    start.builtinSource = kPostFxKernelSource;
    start.errorTestName = "CL_PostFX(kernel ERROR)";
    start.kernelName = clPostFxKernelName(cs.useLocalMem);
    bool closeApp = false;
    if (!clDemoStart(slot, start, scene.cl, &closeApp))
        return end(closeApp);
    size_t imageBytes = 0;
    clByteSize(static_cast<uint64_t>(w) * static_cast<uint64_t>(h), 4, 0, &imageBytes);
    cl_int error = 0;
    cl_mem input = scene.cl.createBuffer(CL_MEM_READ_ONLY, imageBytes, nullptr, &error);
    cl_mem output = input ? scene.cl.createBuffer(CL_MEM_WRITE_ONLY, imageBytes, nullptr, &error) : nullptr;
    if (!output) {
        showError("OpenCL %s buffer creation failed (CL error = %d). Bye...", clDeviceTypeName(deviceType), error);
        return end(true);
    }

    cl_kernel kernel = scene.cl.kernel;
    ClWorkSize work;
    if (cs.useLocalMem)
        work = workSize2DFixed(static_cast<size_t>(w), static_cast<size_t>(h), 16, 16);
    else if (cs.explicitWorkgroupSize)
        work = workSize2D(static_cast<size_t>(w), static_cast<size_t>(h), true,
                          kernelWorkGroupSize(kernel, scene.cl.device));
    else
        work = workSize2D(static_cast<size_t>(w), static_cast<size_t>(h), false, 0);
    const size_t lx = work.hasLocal ? work.local[0] : 16;
    const size_t ly = work.hasLocal ? work.local[1] : 16;
    cl_int imgw = w, imgh = h, radius = kRadius;
    cl_int tilew = static_cast<cl_int>(lx) + 2 * kRadius;
    float threshold = kThreshold, highlight = kHighlight;
    clSetKernelArg(kernel, 0, sizeof(cl_mem), &input);
    clSetKernelArg(kernel, 1, sizeof(cl_mem), &output);
    clSetKernelArg(kernel, 2, sizeof imgw, &imgw);
    clSetKernelArg(kernel, 3, sizeof imgh, &imgh);
    clSetKernelArg(kernel, 4, sizeof tilew, &tilew);
    clSetKernelArg(kernel, 5, sizeof radius, &radius);
    clSetKernelArg(kernel, 6, sizeof threshold, &threshold);
    clSetKernelArg(kernel, 7, sizeof highlight, &highlight);
    if (cs.useLocalMem)
        clSetKernelArg(kernel, 8, (ly + 32) * (lx + 32) * 4, nullptr);

    gl.glGenBuffers(1, &scene.packBuffer);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, scene.packBuffer);
    gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(imageBytes), nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.glGenBuffers(1, &scene.unpackBuffer);
    gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, scene.unpackBuffer);
    gl.glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(imageBytes), nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glGenTextures(1, &scene.texture);
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    DrawOptions torusOptions;
    torusOptions.useNormals = true;
    DrawOptions quadOptions;
    quadOptions.useTexCoords = true;
    float angle = 90.0f;
    uint32_t deltaMs = 0;
    demoLoopStart(slot);
    while (demoFrameBegin(slot, &deltaMs)) {
        float delta = static_cast<float>(deltaMs) * 0.001f;
        glWindow.makeCurrent();
        glViewport(0, 0, w, h);
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.lighting.use();
        world.setRotationDegrees(angle, angle - 90.0f, angle - 90.0f);
        angle += delta * 14.5f;
        scene.lighting.setUniformMatrix4("WorldMatrix", world);
        scene.torus.draw(torusOptions);
        scene.lighting.unuse();

        // frame -> pack buffer -> input buffer
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, scene.packBuffer);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        if (void* pixels = gl.glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
            clEnqueueWriteBuffer(scene.cl.queue, input, CL_TRUE, 0, imageBytes, pixels, 0, nullptr, nullptr);
            gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

        if (clEnqueueNDRangeKernel(scene.cl.queue, kernel, 2, nullptr, work.global, work.localOrNull(), 0, nullptr,
                                   nullptr) == CL_SUCCESS) {
            gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, scene.unpackBuffer);
            if (void* pixels = gl.glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
                clEnqueueReadBuffer(scene.cl.queue, output, CL_TRUE, 0, imageBytes, pixels, 0, nullptr, nullptr);
                gl.glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
            }
            glBindTexture(GL_TEXTURE_2D, scene.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            glViewport(0, 0, w, h);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            if (gl.glActiveTexture)
                gl.glActiveTexture(GL_TEXTURE0);
            if (scene.quadProgram.use()) {
                scene.quad.draw(quadOptions);
                scene.quadProgram.unuse();
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        }
        scene.logo.draw(w);
        glWindow.present();
        if (demoFrameEnd(slot))
            demoSetCaption(slot, "%s - OpenGL %d.%d - OpenCL %s - PostFX - FPS=%d", kProductName, major, minor,
                           clDeviceTypeName(deviceType), static_cast<int>(slot.stats.currentFps));
        demoFrameSleep();
    }

    demoEndRun(slot, "CL_PostFX");
    scene.release();
    slot.finished = 1;
    glWindow.release();
    demoCloseWindows(slot, true);
}

} // namespace quarvel

// "GL 3.x - Triangle of Death": one static triangle with red, green and blue
// corners on an OpenGL 3.1/3.2 context; the frame rate measures the driver's
// and the present path's per-frame overhead.
#include <cstring>

#include "Gl34Demos.h"
#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/BenchmarkLog.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"

namespace quarvel {

namespace {

#define QUARVEL_TRIANGLE_SOURCES(first)                                                                  \
    {"#version " first "\nin vec4 In_Position;\nin vec4 In_Color;\nuniform mat4 WorldViewProjectionMatrix;\n" \
     "smooth out vec4 Vertex_Color;\nvoid main()\n{\ngl_Position = WorldViewProjectionMatrix * In_Position;\n" \
     "Vertex_Color = In_Color;\n}",                                                                       \
     "#version " first "\nprecision highp float;\nsmooth in vec4 Vertex_Color;\nout vec4 Out_Color;\nvoid "   \
     "main()\n{\nOut_Color = Vertex_Color;\n}"}
const char* const kSources[2][2] = {QUARVEL_TRIANGLE_SOURCES("140"), QUARVEL_TRIANGLE_SOURCES("150 core")};
#undef QUARVEL_TRIANGLE_SOURCES

struct TriangleScene {
    GpuProgram program;
    CornerLogo logo;
    MeshBuffers triangle;
    GLuint vertexArray = 0;

    void release()
    {
        logo.destroy();
        program.destroy();
        triangle.destroy();
        deleteVertexArray(vertexArray);
        vertexArray = 0;
    }
};

} // namespace

void triangleDemoThread(DemoSlot& slot)
{
    GlWindow glWindow;
    int major = 0, minor = 0;
    if (!demoOpenContext(slot, glWindow, 3, "OpenGL 3.2 window creation failed!", demoContextIsGl31,
                         "Ouch! This demo requires at least an OpenGL 3.1 support.\n\rBye...", &major, &minor))
        return;
    const char* const* sources = kSources[demoShaderVersion(major, minor) == 150 ? 1 : 0];

    TriangleScene scene;
    scene.vertexArray = bindDefaultVertexArray();
    const char* failure = nullptr;
    if (!scene.program.loadVertexShader(sources[0], static_cast<int>(strlen(sources[0])) + 1))
        failure = "Vertex shader creation failed: %s";
    else if (!scene.program.loadPixelShader(sources[1], static_cast<int>(strlen(sources[1])) + 1))
        failure = "Pixel shader creation failed: %s";
    else if (!scene.program.use())
        failure = "Shader program creation failed: %s";
    if (failure) {
        showError(failure, scene.program.lastLog());
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, false);
        return;
    }
    Mat4 world = Mat4::identity();
    Mat4 view, projection;
    view.setLookAt({0, 0, 2}, {0, 0, 0}, {0, 1, 0});
    projection.setPerspective(60.0f, static_cast<float>(slot.viewportWidth) / static_cast<float>(slot.viewportHeight),
                              1.0f, 500.0f, 0.00001f);
    Mat4 wvp = Mat4::multiply(projection, Mat4::multiply(view, world));
    scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
    scene.triangle.makeTriangle();
    scene.triangle.positionAttrib = scene.program.attribLocation("In_Position");
    scene.triangle.colorAttrib = scene.program.attribLocation("In_Color");
    scene.triangle.normalAttrib = -1;
    scene.triangle.texCoordAttrib = -1;
    scene.program.unuse();
    if (!scene.logo.create(demoShaderVersion(major, minor), false)) {
        showError("Shader program creation failed: %s", scene.logo.program.lastLog());
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, false);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);

    DrawOptions options;
    options.useColors = true;
    demoLoopStart(slot);
    while (demoFrameBegin(slot)) {
        glWindow.makeCurrent();
        glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.program.use();
        scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
        scene.triangle.draw(options);
        scene.logo.draw(slot.viewportWidth);
        glWindow.present();
        if (demoFrameEnd(slot))
            demoSetCaption(slot, "%s - OpenGL %d.%d - Triangle of Death - ThreadID=%d - FPS=%d", kProductName, major,
                           minor, static_cast<int>(slot.threadId), static_cast<int>(slot.stats.currentFps));
        demoFrameSleep();
    }

    demoEndRun(slot, "GL3_TriangleOfDeath");
    scene.release();
    slot.finished = 1;
    glWindow.release();
    demoCloseWindows(slot, true);
}

} // namespace quarvel

// "GL 3.x - Triangle of Death": one static triangle with red, green and blue
// corners on an OpenGL 3.1/3.2 context; the frame rate measures the driver's
// and the present path's per-frame overhead.
#include <cstring>

#include "Gl34Demos.h"
#include "Gl34Scene.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"

namespace quarvel {

namespace {

// Expands to a {vertex, pixel} pair for one #version line, so the two variants differ only in that
// header.
#define QUARVEL_TRIANGLE_SOURCES(first)                                                                  \
    {"#version " first "\nin vec4 In_Position;\nin vec4 In_Color;\nuniform mat4 WorldViewProjectionMatrix;\n" \
     "smooth out vec4 Vertex_Color;\nvoid main()\n{\ngl_Position = WorldViewProjectionMatrix * In_Position;\n" \
     "Vertex_Color = In_Color;\n}",                                                                       \
     "#version " first "\nprecision highp float;\nsmooth in vec4 Vertex_Color;\nout vec4 Out_Color;\nvoid "   \
     "main()\n{\nOut_Color = Vertex_Color;\n}"}
// Row 0 is GLSL 1.40 and row 1 is 1.50 core.
const char* const kSources[2][2] = {QUARVEL_TRIANGLE_SOURCES("140"), QUARVEL_TRIANGLE_SOURCES("150 core")};
#undef QUARVEL_TRIANGLE_SOURCES

} // namespace

void triangleDemoThread(DemoSlot& slot)
{
    Gl34Scene scene;
    if (!gl34OpenGl31(slot, scene))
        return;
    const int version = demoShaderVersion(scene.major, scene.minor);
    // Any version other than 150 takes the 1.40 pair.
    const char* const* sources = kSources[version == 150 ? 1 : 0];
    if (!gl34BuildProgram(slot, scene, sources[0], sources[1]))
        return;
    Mat4 world = Mat4::identity();
    Mat4 view;
    view.setLookAt({0, 0, 2}, {0, 0, 0}, {0, 1, 0});
    // Computed once. The scene never moves, so each frame sends the same matrix again.
    Mat4 wvp = Mat4::multiply(gl34Projection(slot), Mat4::multiply(view, world));
    scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
    scene.mesh.makeTriangle();
    scene.mesh.positionAttrib = scene.program.attribLocation("In_Position");
    scene.mesh.colorAttrib = scene.program.attribLocation("In_Color");
    scene.mesh.normalAttrib = -1;
    scene.mesh.texCoordAttrib = -1;
    scene.program.unuse();
    if (!gl34AddLogo(slot, scene, version, false))
        return;

    DrawOptions options;
    options.useColors = true;
    static const Gl34Demo kDemo = {"GL3_TriangleOfDeath", "Triangle of Death", false, {0, 0, 0}};
    gl34Run(slot, scene, kDemo, [&](float) {
        // Bound on each frame, since gl34Run draws the logo after this callback.
        scene.program.use();
        scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
        scene.mesh.draw(options);
    });
}

} // namespace quarvel

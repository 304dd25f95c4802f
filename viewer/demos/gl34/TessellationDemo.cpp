// "GL 4.x - Tessellation" (Tessellation of Death): one triangle sent as a
// three-vertex patch through the OpenGL 4 tessellation stages and drawn as
// a wireframe, its outer and inner levels animated over time.
#include <cmath>
#include <cstring>

#include "Gl34Demos.h"
#include "Gl34Scene.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "nuvra/kdTraceMgr.h"

namespace quarvel {

namespace {

// Vertex stage: it only transforms positions, and colours are made later in the control stage.
const char kVertexSource[] =
    "#version 400 core\nin vec4 In_Position;\nuniform mat4 WorldViewProjectionMatrix;\nvoid main()\n{\n"
    "gl_Position = WorldViewProjectionMatrix * In_Position;\n}";

// Each control point is coloured from the sine of its clip-space y. (No
// write to gl_FrontColor: that built-in does not exist in a 4.00 core
// tessellation control stage, and conforming compilers reject it.)
const char kControlSource[] =
    "#version 400 core\nlayout(vertices = 3) out;uniform float tessLevelOuter;\nuniform float tessLevelInner;\n"
    "out vec4 Colors[];\nvoid main()\n{\n"
    "gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
    "float y = (1.0+sin(gl_in[gl_InvocationID].gl_Position.y)) * 0.5;\n"
    "Colors[gl_InvocationID] = vec4(1.0-y, y, 0.0, 1.0);\n"
    "gl_TessLevelOuter[0] = tessLevelOuter;\ngl_TessLevelOuter[1] = tessLevelOuter;\n"
    "gl_TessLevelOuter[2] = tessLevelOuter;\ngl_TessLevelInner[0] = tessLevelInner;\n}";

// Evaluation stage: each generated point blends the three control points' positions and colours by
// the barycentric weights u, v and w.
const char kEvaluationSource[] =
    "#version 400 core\nlayout(triangles, equal_spacing, ccw) in;\nin vec4 Colors[];\nout vec4 color;\n"
    "vec4 interpolate(in vec4 v0, in vec4 v1, in vec4 v2, in vec4 v3)\n{\n  vec4 a = mix(v0, v1, gl_TessCoord.x);\n"
    "  vec4 b = mix(v3, v2, gl_TessCoord.x);\n  return mix(a, b, gl_TessCoord.y);\n}\nvoid main()\n{\n"
    "   float u = gl_TessCoord.x;\n   float v = gl_TessCoord.y;\n   float w = gl_TessCoord.z;\n"
    "   gl_Position = vec4(0);\n   gl_Position += u * gl_in[0].gl_Position;\n"
    "   gl_Position += v * gl_in[1].gl_Position;\n   gl_Position += w * gl_in[2].gl_Position;\n"
    "   color = vec4(0);\n   color += u * Colors[0];\n   color += v * Colors[1];\n   color += w * Colors[2];\n}";

// Pixel stage: it writes the interpolated colour unchanged.
const char kPixelSource[] = "#version 400 core\nout vec4 Out_Color;\nin vec4 color;\nvoid main()\n{\nOut_Color = color;\n}";

// Limits a level to 1..maxLevel, testing the upper bound first. With maxLevel 64, 100 becomes 64
// and 0.5 becomes 1. If maxLevel were below 1, the result would still be 1.
float clampLevel(float level, float maxLevel)
{
    if (level > maxLevel)
        level = maxLevel;
    if (level < 1.0f)
        level = 1.0f;
    return level;
}

} // namespace

void tessellationDemoThread(DemoSlot& slot)
{
    Gl34Scene scene;
    if (!gl34Open(slot, scene, 4, "OpenGL 4.0 window creation failed!", demoContextIsGl40,
                  "Ouch! This demo requires at least an OpenGL 4.0 support.\n\rBye..."))
        return;
    // Queried only after the context is open, since the limit comes from the driver.
    GLint maxLevelValue = 0;
    glGetIntegerv(GL_MAX_TESS_GEN_LEVEL, &maxLevelValue);
    float maxLevel = static_cast<float>(maxLevelValue);
    Kalidor_nsp::kdTraceMgr::getInstance()->logTrace(Kalidor_nsp::KD_TRACE_ERROR, "GL 4 Tessellation: max_tess_level=%.1f",
                                                      static_cast<double>(maxLevel));
    DemoOptions& options = demoOptions();
    // Written back into the shared options, so later readers of the options see the clamped
    // values.
    options.tessLevelOuter = clampLevel(options.tessLevelOuter, maxLevel);
    options.tessLevelInner = clampLevel(options.tessLevelInner, maxLevel);

    Mat4 world = Mat4::identity();
    Mat4 view;
    view.setLookAt({0, 0, 2}, {0, 0, 0}, {0, 1, 0});
    // Projection times view times world, so world applies first. With an identity world and the
    // camera at z=2, the triangle is seen head-on.
    Mat4 wvp = Mat4::multiply(gl34Projection(slot), Mat4::multiply(view, world));

    const char* failure = nullptr;
    // Stage numbers 0, 3, 4 and 1 are paired by the messages with the vertex, control, evaluation
    // and pixel stages.
    if (!scene.program.addStage(0, kVertexSource))
        failure = "Vertex shader creation failed: %s";
    else if (!scene.program.addStage(3, kControlSource))
        failure = "Tessellation control shader creation failed: %s";
    else if (!scene.program.addStage(4, kEvaluationSource))
        failure = "Tessellation evaluation shader creation failed: %s";
    else if (!scene.program.addStage(1, kPixelSource))
        failure = "Pixel shader creation failed: %s";
    else if (!scene.program.use())
        failure = "Shader program creation failed: %s";
    // A failing step releases everything through gl34Fail, and returning here ends the thread.
    if (failure) {
        gl34Fail(slot, scene, failure, scene.program.lastLog());
        return;
    }
    scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
    scene.program.setUniform1f("tessLevelOuter", options.tessLevelOuter);
    scene.program.setUniform1f("tessLevelInner", options.tessLevelInner);
    scene.mesh.makeTriangle();
    scene.mesh.positionAttrib = scene.program.attribLocation("In_Position");
    scene.mesh.colorAttrib = -1;  // the vertex stage reads positions only
    scene.mesh.normalAttrib = -1;
    scene.mesh.texCoordAttrib = -1;
    // Unbound before the logo is created, since the logo builds its own program.
    scene.program.unuse();
    if (!gl34AddLogo(slot, scene, 400, true))
        return;

    const GlEntryPoints& gl = glEntryPoints();
    DrawOptions draw;
    draw.useColors = true;
    draw.drawPatches = true;
    // Read once here, so changing the option during the run does not affect this run.
    bool animated = options.tessLevelAnimation;
    static const Gl34Demo kDemo = {"GL4_Tessellation", "Tessellation of Death", true, {0, 0, 0}};
    // The callback's delta is ignored; the levels follow the elapsed time instead.
    gl34Run(slot, scene, kDemo, [&](float) {
        float t = static_cast<float>(slot.stats.elapsedMs) * 0.001f;
        // Wireframe applies only to this draw; fill is restored before the logo is drawn.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        scene.program.use();
        scene.program.setUniformMatrix4("WorldViewProjectionMatrix", wvp);
        if (animated) {
            // The outer level swings between 4 and 60 and the inner between 2 and 62; at t=0 the
            // outer is 32 and the inner 62.
            scene.program.setUniform1f("tessLevelOuter", std::sin(t) * 28.0f + 32.0f);
            scene.program.setUniform1f("tessLevelInner", std::cos(t) * 30.0f + 32.0f);
        }
        // The patch size is set only when the entry point resolved. Three vertices per patch match
        // layout(vertices = 3) in the control stage.
        if (gl.glPatchParameteri)
            gl.glPatchParameteri(GL_PATCH_VERTICES, 3);
        scene.mesh.draw(draw);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    });
}

} // namespace quarvel

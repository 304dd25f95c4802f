// "GL 3.x - Illuminated Torus": a torus lit by 13 coloured point lights
// (per-pixel diffuse and specular) turning slowly on an OpenGL 3.1/3.2
// context.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Gl34Demos.h"
#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"

namespace quarvel {

namespace {

constexpr int kLightCount = 13;

// The shader pair for a GLSL version (140 or 150) and the light-loop bound:
// with the fix the loops run to the constant NUM_LIGHTS (some drivers
// mis-compile loops bounded by a uniform), else to the uniform numLights.
std::string torusVertexSource(int version, bool fixedLoops)
{
    bool v150 = version == 150;
    std::string s = v150 ? "#version 150 core\n" : "#version 140\n";
    s += "#define NUM_LIGHTS 13\n";
    if (!v150)
        s += "precision highp float;\n";
    s += "in vec4 In_Position;\nin vec4 In_Normal;\nin vec4 In_Color;\n"
         "uniform mat4 WorldMatrix;\nuniform mat4 ViewMatrix;\nuniform mat4 ProjectionMatrix;\n"
         "uniform vec4 lightsPosition[NUM_LIGHTS];\n";
    if (!(v150 && fixedLoops))
        s += "uniform int numLights;\n";
    s += v150 && fixedLoops ? "out vec4 Vertex_Normal;\n" : "out vec3 Vertex_Normal;\n";
    s += "out vec4 Vertex_Color;\nout vec3 EyeVec;\nout vec3 LightsDir[NUM_LIGHTS];\n"
         "void main()\n{\n"
         "mat4 ModelView = ViewMatrix * WorldMatrix;\n"
         "gl_Position = ProjectionMatrix * ModelView * In_Position;\n";
    s += v150 && fixedLoops ? "Vertex_Normal.xyz = mat3(ModelView) * In_Normal.xyz;\nVertex_Normal.w = 0.0;\n"
                            : "Vertex_Normal = mat3(ModelView) * In_Normal.xyz;\n";
    s += "vec4 v = ModelView * In_Position;\nEyeVec = -v.xyz;\n";
    s += fixedLoops ? "for (int i = 0; i < NUM_LIGHTS; i++)\n" : "for (int i = 0; i < numLights; i++)\n";
    s += "LightsDir[i] = lightsPosition[i].xyz - v.xyz;\n"
         "Vertex_Color = In_Color;\n}";
    return s;
}

std::string torusPixelSource(int version, bool fixedLoops)
{
    bool v150 = version == 150;
    std::string s = v150 ? "#version 150 core\n" : "#version 140\nprecision highp float;\n";
    s += "#define NUM_LIGHTS 13\n"
         "uniform vec4 lightsDiffuse[NUM_LIGHTS];\n";
    if (!(v150 && fixedLoops))
        s += "uniform int numLights;\n";
    s += v150 && fixedLoops ? "in vec4 Vertex_Normal;\n" : "in vec3 Vertex_Normal;\n";
    s += "in vec4 Vertex_Color;\nin vec3 EyeVec;\nin vec3 LightsDir[NUM_LIGHTS];\nout vec4 Out_Color;\n"
         "void main()\n{\n"
         "vec4 lightDiffuse = vec4(0.1, 0.1, 0.1, 1.0);\n"
         "vec4 lightSpecular = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "vec4 matDiffuse = vec4(0.8, 0.8, 0.8, 1.0);\n"
         "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n"
         "float matShininess = 90.0;\n"
         "vec3 N = normalize(Vertex_Normal.xyz);\n"
         "vec4 color = vec4(0.0, 0.0, 0.0, 0.0);\n";
    s += fixedLoops ? "for (int i = 0; i < NUM_LIGHTS; i++)\n" : "for (int i = 0; i < numLights; i++)\n";
    s += "{\n"
         "vec3 L = normalize(LightsDir[i]);\n"
         "float lambert = dot(N, L);\n"
         "if (lambert > 0.0)\n{\n"
         "color += lightDiffuse * matDiffuse * lambert;\n"
         "vec3 E = normalize(EyeVec);\n"
         "vec3 R = reflect(-L, N);\n"
         "float specular = pow(max(dot(R, E), 0.0), matShininess);\n"
         "color += lightsDiffuse[i] * matSpecular * specular * lambert;\n"
         "}\n}\n"
         "Out_Color = vec4(color.rgb, 1.0);\n}";
    return s;
}

struct TorusScene {
    GpuProgram program;
    CornerLogo logo;
    MeshBuffers torus;
    GLuint vertexArray = 0;
    float lightPositions[kLightCount][4];
    float lightColors[kLightCount][4];

    void release()
    {
        logo.destroy();
        program.destroy();
        torus.destroy();
        deleteVertexArray(vertexArray);
        vertexArray = 0;
    }
};

// The same lights in every run: the runtime's generator seeded 1.
void makeLights(TorusScene& scene)
{
    srand(1);
    for (int i = 0; i < kLightCount; ++i) {
        float x = static_cast<float>(rand()) / 16384.0f - 1.0f;
        float y = static_cast<float>(rand()) / 16384.0f - 1.0f;
        float z = static_cast<float>(rand()) / 16384.0f - 1.0f;
        Vec3 p = normalize({x, y, z});
        scene.lightPositions[i][0] = p.x * 20.0f;
        scene.lightPositions[i][1] = p.y * 20.0f;
        scene.lightPositions[i][2] = p.z * 20.0f;
        scene.lightPositions[i][3] = 1.0f;
        scene.lightColors[i][0] = static_cast<float>(rand()) / 65536.0f + 0.1f;
        scene.lightColors[i][1] = static_cast<float>(rand()) / 65536.0f + 0.1f;
        scene.lightColors[i][2] = static_cast<float>(rand()) * 0.7f / 32768.0f + 0.1f;
        scene.lightColors[i][3] = 1.0f;
    }
}

} // namespace

void torusDemoThread(DemoSlot& slot)
{
    GlWindow glWindow;
    int major = 0, minor = 0;
    if (!demoOpenContext(slot, glWindow, 3, "OpenGL 3.2 window creation failed!", demoContextIsGl31,
                         "Ouch! This demo requires at least an OpenGL 3.1 support.\n\rBye...", &major, &minor))
        return;
    int version = demoShaderVersion(major, minor);
    bool fixedLoops = demoOptions().torusRadeonFix;
    std::string vs = torusVertexSource(version, fixedLoops);
    std::string ps = torusPixelSource(version, fixedLoops);

    TorusScene scene;
    makeLights(scene);
    scene.vertexArray = bindDefaultVertexArray();
    const char* failure = nullptr;
    if (!scene.program.loadVertexShader(vs.c_str(), static_cast<int>(vs.size()) + 1))
        failure = "Vertex shader creation failed: %s";
    else if (!scene.program.loadPixelShader(ps.c_str(), static_cast<int>(ps.size()) + 1))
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
    projection.setPerspective(60.0f, static_cast<float>(slot.viewportWidth) / static_cast<float>(slot.viewportHeight),
                              1.0f, 500.0f, 0.00001f);
    view.setLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    scene.program.setUniformMatrix4("WorldMatrix", world);
    scene.program.setUniformMatrix4("ViewMatrix", view);
    scene.program.setUniformMatrix4("ProjectionMatrix", projection);
    scene.program.setUniform4fv("lightsPosition", kLightCount, scene.lightPositions);
    scene.program.setUniform4fv("lightsDiffuse", kLightCount, scene.lightColors);
    scene.program.setUniform1i("numLights", kLightCount);
    scene.torus.makeTorus(4.0f, 1.5f, 200);
    scene.torus.positionAttrib = scene.program.attribLocation("In_Position");
    scene.torus.normalAttrib = scene.program.attribLocation("In_Normal");
    scene.torus.colorAttrib = scene.program.attribLocation("In_Color");
    scene.torus.texCoordAttrib = -1;
    scene.program.unuse();
    if (!scene.logo.create(version, false)) {
        showError("Shader program creation failed: %s", scene.logo.program.lastLog());
        scene.release();
        glWindow.release();
        demoCloseWindows(slot, false);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);

    DrawOptions options;
    options.useNormals = true;
    options.useColors = true;
    float angle = 90.0f;
    demoLoopStart(slot);
    uint32_t deltaMs = 0;
    while (demoFrameBegin(slot, &deltaMs)) {
        float delta = static_cast<float>(deltaMs) * 0.001f;
        glWindow.makeCurrent();
        glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
        glClearColor(0.0f, 0.0f, 0.1f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world.setRotationDegrees(angle, angle - 90.0f, angle - 90.0f);
        angle += delta * 14.5f;
        scene.program.use();
        scene.program.setUniformMatrix4("WorldMatrix", world);
        scene.torus.draw(options);
        scene.logo.draw(slot.viewportWidth);
        glWindow.present();
        if (demoFrameEnd(slot))
            demoSetCaption(slot, "%s - OpenGL %d.%d - Illuminated Torus - ThreadID=%d - FPS=%d", kProductName, major,
                           minor, static_cast<int>(slot.threadId), static_cast<int>(slot.stats.currentFps));
        demoFrameSleep();
    }

    demoEndRun(slot, "GL3_IlluminatedTorus");
    scene.release();
    slot.finished = 1;
    glWindow.release();
    demoCloseWindows(slot, true);
}

} // namespace quarvel

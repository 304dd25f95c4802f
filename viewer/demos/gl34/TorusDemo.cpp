// "GL 3.x - Illuminated Torus": a torus lit by 13 coloured point lights
// (per-pixel diffuse and specular) turning slowly on an OpenGL 3.1/3.2
// context.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Gl34Demos.h"
#include "Gl34Scene.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"

namespace quarvel {

namespace {

// Must equal NUM_LIGHTS in both shaders, since the uniform arrays are uploaded with this count.
constexpr int kLightCount = 13;

// The shader pair for a GLSL version (140 or 150) and the light-loop bound:
// with the fix the loops run to the constant NUM_LIGHTS (some drivers
// mis-compile loops bounded by a uniform), else to the uniform numLights.
std::string torusVertexSource(int version, bool fixedLoops)
{
    // Only 150 selects the core header; any other version gets the 140 text with a precision line.
    bool v150 = version == 150;
    std::string s = v150 ? "#version 150 core\n" : "#version 140\n";
    s += "#define NUM_LIGHTS 13\n";
    if (!v150)
        s += "precision highp float;\n";
    s += "in vec4 In_Position;\nin vec4 In_Normal;\nin vec4 In_Color;\n"
         "uniform mat4 WorldMatrix;\nuniform mat4 ViewMatrix;\nuniform mat4 ProjectionMatrix;\n"
         "uniform vec4 lightsPosition[NUM_LIGHTS];\n";
    // numLights is declared unless both 150 and fixed loops apply; the 140 text keeps the
    // declaration even with fixed loops.
    if (!(v150 && fixedLoops))
        s += "uniform int numLights;\n";
    // The 150 fixed-loop variant carries the normal as a vec4 with w 0. The pixel source picks the
    // matching type from the same two switches, and GLSL linking rejects mismatched interface
    // types.
    s += v150 && fixedLoops ? "out vec4 Vertex_Normal;\n" : "out vec3 Vertex_Normal;\n";
    s += "out vec4 Vertex_Color;\nout vec3 EyeVec;\nout vec3 LightsDir[NUM_LIGHTS];\n"
         "void main()\n{\n"
         "mat4 ModelView = ViewMatrix * WorldMatrix;\n"
         "gl_Position = ProjectionMatrix * ModelView * In_Position;\n";
    s += v150 && fixedLoops ? "Vertex_Normal.xyz = mat3(ModelView) * In_Normal.xyz;\nVertex_Normal.w = 0.0;\n"
                            : "Vertex_Normal = mat3(ModelView) * In_Normal.xyz;\n";
    // EyeVec points from the vertex to the eye, which sits at the view-space origin.
    s += "vec4 v = ModelView * In_Position;\nEyeVec = -v.xyz;\n";
    s += fixedLoops ? "for (int i = 0; i < NUM_LIGHTS; i++)\n" : "for (int i = 0; i < numLights; i++)\n";
    // Each light direction is taken in the same space as v, so lightsPosition is used as
    // view-space positions.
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
    // Each light facing the surface adds a fixed grey diffuse term and a specular term tinted by
    // its own colour, both scaled by lambert. Lights behind the surface add nothing.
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

// Each light takes one vec4 per array, so both arrays upload directly with setUniform4fv.
struct TorusLights {
    float positions[kLightCount][4];
    float colors[kLightCount][4];
};

// The same lights in every run: the runtime's generator seeded 1.
void makeLights(TorusLights& lights)
{
    // Reseeding makes the sequence, and so the lights, the same on every call.
    srand(1);
    for (int i = 0; i < kLightCount; ++i) {
        // For rand() in 0..32767 this spans -1 to just under 1; 16384 gives 0.
        float x = static_cast<float>(rand()) / 16384.0f - 1.0f;
        float y = static_cast<float>(rand()) / 16384.0f - 1.0f;
        float z = static_cast<float>(rand()) / 16384.0f - 1.0f;
        // Normalized and then scaled by 20, which puts the lights on a sphere of radius 20 around
        // the origin.
        Vec3 p = normalize({x, y, z});
        lights.positions[i][0] = p.x * 20.0f;
        lights.positions[i][1] = p.y * 20.0f;
        lights.positions[i][2] = p.z * 20.0f;
        lights.positions[i][3] = 1.0f;
        // For the same rand range, red and green fall in 0.1..0.6 and blue in 0.1..0.8; 32767
        // gives about 0.6 for red.
        lights.colors[i][0] = static_cast<float>(rand()) / 65536.0f + 0.1f;
        lights.colors[i][1] = static_cast<float>(rand()) / 65536.0f + 0.1f;
        lights.colors[i][2] = static_cast<float>(rand()) * 0.7f / 32768.0f + 0.1f;
        lights.colors[i][3] = 1.0f;
    }
}

} // namespace

void torusDemoThread(DemoSlot& slot)
{
    Gl34Scene scene;
    if (!gl34OpenGl31(slot, scene))
        return;
    // The shader text chooses between 150 and 140 from this value, which follows the context
    // actually obtained.
    const int version = demoShaderVersion(scene.major, scene.minor);
    bool fixedLoops = demoOptions().torusRadeonFix;
    std::string vs = torusVertexSource(version, fixedLoops);
    std::string ps = torusPixelSource(version, fixedLoops);

    TorusLights lights;
    // Made before the program is built but uploaded only once the program is in use.
    makeLights(lights);
    if (!gl34BuildProgram(slot, scene, vs.c_str(), ps.c_str()))
        return;
    Mat4 world = Mat4::identity();
    Mat4 view;
    view.setLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    scene.program.setUniformMatrix4("WorldMatrix", world);
    scene.program.setUniformMatrix4("ViewMatrix", view);
    scene.program.setUniformMatrix4("ProjectionMatrix", gl34Projection(slot));
    scene.program.setUniform4fv("lightsPosition", kLightCount, lights.positions);
    scene.program.setUniform4fv("lightsDiffuse", kLightCount, lights.colors);
    scene.program.setUniform1i("numLights", kLightCount);
    scene.mesh.makeTorus(4.0f, 1.5f, 200);
    scene.mesh.positionAttrib = scene.program.attribLocation("In_Position");
    scene.mesh.normalAttrib = scene.program.attribLocation("In_Normal");
    scene.mesh.colorAttrib = scene.program.attribLocation("In_Color");
    scene.mesh.texCoordAttrib = -1;
    scene.program.unuse();
    if (!gl34AddLogo(slot, scene, version, false))
        return;

    DrawOptions options;
    options.useNormals = true;
    options.useColors = true;
    // Starts at 90, so the first frame's rotation is (90, 0, 0) degrees.
    float angle = 90.0f;
    static const Gl34Demo kDemo = {"GL3_IlluminatedTorus", "Illuminated Torus", false, {0, 0, 0.1f}};
    gl34Run(slot, scene, kDemo, [&](float delta) {
        world.setRotationDegrees(angle, angle - 90.0f, angle - 90.0f);
        // Advances 14.5 degrees per second, about 0.24 degrees a frame at 60 frames per second. It
        // is updated after the matrix is set, so each frame draws the previous frame's advance.
        angle += delta * 14.5f;
        scene.program.use();
        scene.program.setUniformMatrix4("WorldMatrix", world);
        scene.mesh.draw(options);
    });
}

} // namespace quarvel

/*
 * Draws one auto-spinning torus with a cel-shading program whose material colour changes over
 * time. toonSetup opens the scene, tries to compile the shader, and builds the light, the material
 * and the mesh. toonBeforeLock shows any stored compile error once and rewrites the material's
 * diffuse and specular from elapsed time. toonFrame draws the whole scene and toonRelease destroys
 * the shader and the material. A compile failure does not stop the run.
 */
#include "ToonDemo.h"

#include <cmath>
#include <cstdio>

#include "Gl2DemoCommon.h"
#include "Gl2DemoFacts.h"
#include "MessageBoxes.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

const char kToonVertexShader[] =
    "varying vec3 normal;\n"
    "varying vec3 P;\n"
    "void main()\n"
    "{\n"
    "    P = (gl_ModelViewMatrix * gl_Vertex).xyz;\n"
    "    normal = gl_NormalMatrix * gl_Normal;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Fragments whose N·E is under silhouetteThreshold become black outline. Otherwise the test
// pow(N·H, 90) >= 0.2, which needs N·H of about 0.982 or more, picks the specular colour, and
// every other fragment takes diffuse times 0.76. Where N·L is under 0.5 the colour is scaled by a
// further 0.7, so a diffuse of 1.0 ends at 0.76 when lit and 0.532 in shade.
const char kToonPixelShader[] =
    "uniform float silhouetteThreshold;\n"
    "varying vec3 normal;\n"
    "varying vec3 P;\n"
    "void main()\n"
    "{\n"
    "    const float shininess = 90.0;\n"
    "    vec3 N = normalize(normal);\n"
    "    vec3 E = normalize(normalize(-P) - P);\n"
    "    vec3 L = normalize(gl_LightSource[0].position.xyz - P);\n"
    "    vec3 H = normalize(L + E);\n"
    "    if (max(dot(N, E), 0.0) < silhouetteThreshold) {\n"
    "        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "        return;\n"
    "    }\n"
    "    vec4 color = gl_FrontMaterial.diffuse;\n"
    "    if (pow(max(dot(N, H), 0.0), shininess) < 0.2)\n"
    "        color *= 0.76;\n"
    "    else\n"
    "        color = gl_FrontMaterial.specular;\n"
    "    if (max(dot(N, L), 0.0) < 0.5)\n"
    "        color *= 0.7;\n"
    "    gl_FragColor = color;\n"
    "}\n";

struct ToonData : Gl2DemoObjects {
    kdGPUShader* shader = nullptr;
    kdMaterial* material = nullptr;
    float diffuse[4] = {};  // the fourth stays 0
    // A shader compile failure is shown after the lock (the demo goes on).
    char pendingMessage[1024] = {};
};

const Gl2PointLight kToonLight = {{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.9f, 0.9f, 0.9f}, {-40, 60, 40}};

bool toonSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    ToonData& d = static_cast<ToonData&>(base);
    if (!gl2OpenScene(slot, d, err, 0.2f, 0.4f, 0.6f))
        return false;

    // A shader that does not compile: its message after the lock, the torus
    // drawn without it.
    Gl2EngineFacts facts;
    Gl2Error shaderErr;
    // The shader is tried only when capability 25 is present. Its error goes into a local Gl2Error
    // and then pendingMessage, not into err, so setup continues.
    if (facts.hasCapability(25) &&
        !gl2LoadShader("ToonShader", "", kToonVertexShader, sizeof kToonVertexShader, kToonPixelShader,
                       sizeof kToonPixelShader, d.shader, shaderErr)) {
        snprintf(d.pendingMessage, sizeof d.pendingMessage, "%s", shaderErr.text);
        gl2DestroyShader(d.shader);
    }
    // The check covers a shader that was never loaded or was destroyed above.
    if (d.shader && d.shader->bind()) {
        d.shader->setUniform1f("silhouetteThreshold", 0.3f);
        d.shader->unbind();
    }

    if (!gl2SetUpCamera(slot, d, err, {60, 60, 1, {0, 40, 50}, {0, 0, 0}}))
        return false;
    char name[64];
    snprintf(name, sizeof name, "Light_%d", slot.demoId);
    // The returned light is not kept; nothing here uses it afterwards.
    gl2AddPointLight(d, name, kToonLight, false);

    snprintf(name, sizeof name, "ToonMat_%d", slot.demoId);
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    d.material = mm ? mm->createMaterial(name) : nullptr;
    // Ambient and shininess are fixed here, while toonBeforeLock writes diffuse and specular every
    // frame. Two-sided lighting is on.
    if (kdMaterial* m = d.material) {
        m->setAmbient(0.2f, 0.2f, 0.2f, 1);
        m->setShininess(60);
        gl2SetSurface(m, true, true, false);
        m->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, true);
        if (d.shader)
            m->setGPUShader(d.shader, KD_SHADER_TYPE_MAIN);
    }

    snprintf(name, sizeof name, "MeshTorus_%d", slot.demoId);
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    if (kdMesh* t = sm ? sm->createMesh(name) : nullptr) {
        d.scene->addObject(t);
        t->setOption(KD_OBJECT_LIGHTING, true);
        t->createTorus(30, 10, 80);
        t->setMaterialForAllFaces(d.material);
        // Vertex buffers are used only when capability 19 is present.
        t->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, facts.hasCapability(19));
        if (facts.hasCapability(5))
            t->setMeshDataOption(KD_MESHDATA_TEXCOORDS_UNIT0_ONLY, false);
        t->getTripod()->setPosition(0, 0, 0);
        t->setVertexColor(1, 1, 1, 1);
        // The torus neither casts nor receives shadows and auto-spins at (10, 4, -8).
        t->setOption(KD_OBJECT_CAST_SHADOW, false);
        t->setOption(KD_OBJECT_RECEIVE_SHADOW, false);
        t->setOption(KD_OBJECT_AUTO_SPIN, true);
        t->getTripod()->setAutoSpinAngles(10, 4, -8);
    }

    gl2AddLogoFontCaption(slot, d);
    return true;
}

void toonBeforeLock(DemoSlot& slot, Gl2DemoObjects& base, float)
{
    ToonData& d = static_cast<ToonData&>(base);
    // The message is shown once, outside the demo lock, then cleared so that later calls skip it.
    if (d.pendingMessage[0]) {
        showError("%s", d.pendingMessage);  // outside the demo lock
        d.pendingMessage[0] = 0;
    }
    // Converts milliseconds to seconds: 2500 ms gives t = 2.5.
    const float t = static_cast<float>(slot.stats.elapsedMs) * 0.001f;
    toonDiffuseAt(t, d.diffuse);
    if (d.material) {
        d.material->setDiffuse(d.diffuse[0], d.diffuse[1], d.diffuse[2], d.diffuse[3]);
        // Specular is diffuse plus 0.1 on each channel, so the highlight tone is brighter than the
        // lit tone. Both use d.diffuse[3], which toonDiffuseAt never writes.
        d.material->setSpecular(d.diffuse[0] + 0.1f, d.diffuse[1] + 0.1f, d.diffuse[2] + 0.1f, d.diffuse[3]);
    }
}

void toonFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    ToonData& d = static_cast<ToonData&>(base);
    // The clear colour matches the background passed to gl2OpenScene.
    static const float kClear[4] = {0.2f, 0.4f, 0.6f, 0};
    if (!gl2BeginFrame(d, kClear))
        return;
    gl2FirstFrame(d, true);  // the light is loaded for the fixed view
    d.scene->drawAll(dt);
    gl2EndFrame(slot, d, {});
}

void toonRelease(DemoSlot&, Gl2DemoObjects& base)
{
    ToonData& d = static_cast<ToonData&>(base);
    gl2DestroyShader(d.shader);
    if (kdMaterialMgr* mm = kdMaterialMgr::getInstance())
        mm->destroyMaterial(d.material);  // named after this run's id
    d.material = nullptr;
}

const Gl2DemoDesc kToonDemo = {"GL_ToonShading", gl2NewData<ToonData>, gl2DeleteData<ToonData>, toonSetup,
                               toonBeforeLock,   toonFrame,            toonRelease};

}  // namespace

void toonDiffuseAt(float t, float rgb[3])
{
    // Each channel maps a sine or cosine from -1..1 into 0..1. At t = 0 the result is (1, 0.5, 1),
    // and only three entries are written.
    rgb[0] = (std::cos(0.9f * t) + 1) / 2;
    rgb[1] = (std::sin(1.1f * t) + 1) / 2;
    rgb[2] = (std::cos(-1.2f * t) + 1) / 2;
}

void toonDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kToonDemo);
}

} // namespace quarvel

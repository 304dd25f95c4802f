/*
 * Shows a textured, specular torus on a reference grid, lit by two coloured point lights, with the
 * camera orbiting it. Set-up refuses old OpenGL, opens the scene and camera, then adds the grid,
 * lights, texture, material and torus. Before each frame lock the camera moves. Each frame clears,
 * applies the camera, draws the scene and captions the polygon count. Release destroys only the
 * texture.
 */
#include "SimpleTorusDemo.h"

#include <cmath>
#include <cstdio>

#include "Gl2DemoCommon.h"
#include "Pelicor.h"
#include "demos/gl2/DemoPictures.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

struct SimpleTorusData : Gl2DemoObjects {
    kdTexture* texture = nullptr;
    int polygonCount = 0;
    float orbitDeg = 0;
};

const char* const kStLightNames[] = {"Light01", "Light02"};
const Gl2PointLight kStLights[] = {
    {{0.2f, 0.1f, 0.1f}, {0.8f, 0.4f, 0.4f}, {0.9f, 0.2f, 0.2f}, {100, 200, 200}},
    {{0.1f, 0.1f, 0.2f}, {0.4f, 0.4f, 0.8f}, {0.2f, 0.2f, 0.9f}, {-100, 200, -200}},
};

bool stSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    const Pelicor* engine = Pelicor::getInstance();
    // The version check runs only when the engine exists and is initialised; otherwise set-up
    // continues without it.
    if (engine && engine->isInitialised())
        if (const char* refusal = simpleTorusSetupRefusal(engine->getGlVersionMajor(), engine->getGlVersionMinor()))
            return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0, 0, 0) || !gl2SetUpCamera(slot, d, err, {50, 50, 1, {0, 20, 150}, {0, 0, 0}}))
        return false;

    kdSceneMgr* sm = kdSceneMgr::getInstance();
    // The grid serves only as a visual reference: it receives no shadows, shows no bounds and is
    // left out of the scene bounds.
    if (kdGrid* g = sm ? sm->createGrid("refGrid", 400, 400, 20) : nullptr) {
        d.scene->addObject(g);
        g->setOption(KD_OBJECT_RECEIVE_SHADOW, false);
        g->setOption(KD_OBJECT_SHOW_BOUNDS, false);
        g->setOption(KD_OBJECT_IN_SCENE_BOUNDS, false);
    }

    for (int i = 0; i < 2; ++i)
        gl2AddPointLight(d, kStLightNames[i], kStLights[i], false);

    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (tm) {
        // Any texture already registered under this name is destroyed first, so running the demo
        // again creates a fresh texture from the embedded JPEG bytes.
        tm->destroyTexture(tm->getTextureByName("torus_stack_color_texture"));
        d.texture = tm->createTexture2DFromMemory("torus_stack_color_texture", demo_pictures::kTorusColorJpeg,
                                                  demo_pictures::kTorusColorJpegSize);
    }
    if (d.texture) {
        d.texture->getTextureData()->setState(KD_TEXDATA_MIPMAPS, false);
        d.texture->setAnisotropy(1);
        d.texture->setFunctionType(KD_TEXFUNC_MODULATE);
        d.texture->bind();
    }
    kdMaterial* m = gl2MaterialNamed("torus_mat");
    if (m) {
        m->setAmbient(0.4f, 0.4f, 0.4f, 1);
        m->setDiffuse(0.8f, 0.8f, 0.8f, 1);
        m->setSpecular(0.7f, 0.7f, 0.7f, 1);
        m->setShininess(90);
        gl2SetSurface(m, true, true, true);
        m->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        m->setRendererState(KD_STATE_SEPARATE_SPECULAR, true);
        m->setRendererState(KD_STATE_BLENDING, false);
        m->addTexture(d.texture);
    }

    if (kdMesh* t = sm ? sm->createMesh("Torus01") : nullptr) {
        t->createTorus(50, 15, 100);
        t->setMaterialForAllFaces(m);
        // The face count is read after createTorus and feeds the caption in stFrame.
        d.polygonCount = t->getNumFaces();
        t->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, false);
        t->getTripod()->setPosition(0, 0, 0);
        t->setVertexColor(1, 1, 0, 1);
        t->setOption(KD_OBJECT_AUTO_SPIN, false);
        t->setOption(KD_OBJECT_LIGHTING, true);  // lit by the two lights
        d.scene->addObject(t);
    }

    gl2AddLogoFontCaption(slot, d);
    return true;
}

void stBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    // The camera moves at 10 degrees per second on a circle of radius 150 at height 60 around the
    // origin, a full orbit every 36 seconds. fmod keeps the angle in [0, 360).
    d.orbitDeg = std::fmod(d.orbitDeg + 10 * dt, 360.0f);
    const float a = kdDegToRad(d.orbitDeg);
    if (d.camera)
        d.camera->setViewParams(kdVec3(150 * std::cos(a), 60, 150 * std::sin(a)), kdVec3(0, 0, 0), kdVec3(0, 1, 0));
}

void stFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    // When gl2FrameStart fails, nothing is drawn and the caption is skipped for that frame.
    if (!gl2FrameStart(d))
        return;
    // The scene's frame: cleared with its background, seen by its camera
    // with the lights placed for the moving view.
    d.scene->clear();
    d.camera->apply();
    d.scene->prepareForCamera(d.camera);
    d.scene->drawAll(dt);
    char line[64];
    snprintf(line, sizeof line, "Polygons=%d", d.polygonCount);
    gl2EndFrame(slot, d, {1, 1, 1, line});
}

void stRelease(DemoSlot&, Gl2DemoObjects& base)
{
    gl2DestroyTexture(static_cast<SimpleTorusData&>(base).texture);
}

const Gl2DemoDesc kSimpleTorusDemo = {"GL_SimpleTorus",       gl2NewData<SimpleTorusData>, gl2DeleteData<SimpleTorusData>,
                                      stSetup,                stBeforeLock,                stFrame,
                                      stRelease};

}  // namespace

// Only versions 1.0 and 1.1 are refused. Version 1.1 returns the message, while 1.2 and any major
// version above 1 return null.
const char* simpleTorusSetupRefusal(int glMajor, int glMinor)
{
    return glMajor == 1 && glMinor < 2 ? "This demo requires the support OpenGL 1.2." : nullptr;
}

void simpleTorusDemoThread(DemoSlot& slot)
{
    // This demo keeps its thread's CPU affinity.
    runGl2Demo(slot, kSimpleTorusDemo, false);
}

} // namespace quarvel

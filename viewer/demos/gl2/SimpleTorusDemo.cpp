#include "SimpleTorusDemo.h"

#include <cmath>
#include <cstdio>
#include <new>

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

Gl2DemoObjects* stCreate()
{
    return new (std::nothrow) SimpleTorusData();
}

void stDestroy(Gl2DemoObjects* d)
{
    delete static_cast<SimpleTorusData*>(d);
}

const struct {
    const char* name;
    float ambient[3], diffuse[3], specular[3], position[3];
} kStLights[] = {
    {"Light01", {0.2f, 0.1f, 0.1f}, {0.8f, 0.4f, 0.4f}, {0.9f, 0.2f, 0.2f}, {100, 200, 200}},
    {"Light02", {0.1f, 0.1f, 0.2f}, {0.4f, 0.4f, 0.8f}, {0.2f, 0.2f, 0.9f}, {-100, 200, -200}},
};

bool stSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    const Pelicor* engine = Pelicor::getInstance();
    if (engine && engine->isInitialised())
        if (const char* refusal = simpleTorusSetupRefusal(engine->getGlVersionMajor(), engine->getGlVersionMinor()))
            return err.set("%s", refusal);
    if (!gl2CreateRenderWindow(slot, d, err))
        return false;
    const int width = slot.viewportWidth, height = slot.viewportHeight;
    if (!gl2CreateScene(slot, d, 0, 0, 0, 1))
        return err.set("could not create a render window.");

    const float aspect = gl2Aspect(width, height, static_cast<float>(width));
    d.camera = gl2CreateCamera(slot, d, 50, aspect, 1, 2000);
    if (!d.camera)
        return err.set("could not create a render window.");
    d.camera->setProjPerspParams(50, aspect, 1, 4000);
    d.camera->setViewParams(kdVec3(0, 20, 150), kdVec3(0, 0, 0), kdVec3(0, 1, 0));

    kdSceneMgr* sm = kdSceneMgr::getInstance();
    if (kdGrid* g = sm ? sm->createGrid("refGrid", 400, 400, 20) : nullptr) {
        d.scene->addObject(g);
        g->setOption(KD_OBJECT_RECEIVE_SHADOW, false);
        g->setOption(KD_OBJECT_SHOW_BOUNDS, false);
        g->setOption(KD_OBJECT_IN_SCENE_BOUNDS, false);
    }

    kdLightMgr* lm = kdLightMgr::getInstance();
    for (const auto& sl : kStLights) {
        kdLight* l = lm ? lm->createLightPoint(sl.name, KD_LIGHT_DEFAULT, 1000, 1000, 1, 0, 0) : nullptr;
        if (!l)
            continue;
        d.scene->addObject(l);
        l->setAmbient(sl.ambient[0], sl.ambient[1], sl.ambient[2], 1);
        l->setDiffuse(sl.diffuse[0], sl.diffuse[1], sl.diffuse[2], 1);
        l->setSpecular(sl.specular[0], sl.specular[1], sl.specular[2], 1);
        l->getTripod()->setPosition(sl.position[0], sl.position[1], sl.position[2]);
        l->getTripod()->setLookAtPoint(0, 0, 0);
        l->setOption(KD_OBJECT_LIGHTING, false);
    }

    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (tm) {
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
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    kdMaterial* m = mm ? mm->getMaterialByName("torus_mat") : nullptr;
    if (m)
        m->clearTextures();
    else if (mm)
        m = mm->createMaterial("torus_mat");
    if (m) {
        m->setAmbient(0.4f, 0.4f, 0.4f, 1);
        m->setDiffuse(0.8f, 0.8f, 0.8f, 1);
        m->setSpecular(0.7f, 0.7f, 0.7f, 1);
        m->setShininess(90);
        m->setRendererState(KD_STATE_LIGHTING, true);
        m->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        m->setRendererState(KD_STATE_SEPARATE_SPECULAR, true);
        m->setRendererState(KD_STATE_FACE_CULLING, true);
        m->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
        m->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
        m->setRendererState(KD_STATE_BLENDING, false);
        m->setRendererState(KD_STATE_TEXTURING, true);
        m->addTexture(d.texture);
    }

    if (kdMesh* t = sm ? sm->createMesh("Torus01") : nullptr) {
        t->createTorus(50, 15, 100);
        t->setMaterialForAllFaces(m);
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
    d.orbitDeg = std::fmod(d.orbitDeg + 10 * dt, 360.0f);
    const float a = kdDegToRad(d.orbitDeg);
    if (d.camera)
        d.camera->setViewParams(kdVec3(150 * std::cos(a), 60, 150 * std::sin(a)), kdVec3(0, 0, 0), kdVec3(0, 1, 0));
    if (d.scene)
        d.scene->update(dt);
}

void stFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    kdRenderer* r = kdRenderer::getInstance();
    if (!r || !d.scene || !r->setCurrentRenderWindow(d.renderWindow))
        return;
    // The scene's frame: cleared with its background, seen by its camera
    // with the lights placed for the moving view.
    r->frameBegin(KD_FRAME_DEFAULT);
    d.scene->clear();
    d.camera->apply();
    d.scene->prepareForCamera(d.camera);
    d.scene->drawAll(dt);
    if (d.logo)
        d.logo->draw(KD_PASS_FIXED);
    r->beginText();
    gl2DrawStatistics(slot, d, 1, 1, 1);
    gl2DrawLine(d, 70, 1, 1, 1, "Polygons=%d", d.polygonCount);
    r->endText();
    r->frameEnd(KD_FRAME_DEFAULT);
    r->displayCurrentRenderWindow();
}

void stRelease(DemoSlot&, Gl2DemoObjects& base)
{
    SimpleTorusData& d = static_cast<SimpleTorusData&>(base);
    if (!d.renderWindow)
        return;
    if (kdRenderer* r = kdRenderer::getInstance())
        r->setCurrentRenderWindow(d.renderWindow);
    if (kdTextureMgr* tm = kdTextureMgr::getInstance())
        tm->destroyTexture(d.texture);
    d.texture = nullptr;
}

const Gl2DemoDesc kSimpleTorusDemo = {"GL_SimpleTorus", stCreate, stDestroy, stSetup, stBeforeLock, stFrame, stRelease};

}  // namespace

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

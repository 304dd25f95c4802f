/*
 * Holds scenes of objects, draws them in three stages, and keeps the scene manager that owns every
 * object made through its factories. Objects come from kdSceneMgr, or from the camera and light
 * managers that register with it, and stay tracked there until a scene adds them; the scene's
 * destructor then untracks and deletes them. Drawing runs the background, environment and object
 * stages in that order, and the object stage uses a material-sorted order rebuilt lazily after
 * each addObject. Lights are applied once per camera in prepareForCamera, under the camera's view
 * matrix.
 */
#include "nuvra/kdScene.h"

#include <algorithm>
#include <cmath>

#include "nuvra/kd3dsReader.h"
#include "nuvra/kdGL.h"
#include "nuvra/kdRenderer.h"
#include "nuvra/kdTraceMgr.h"

namespace Kalidor_nsp {

// --- scene --------------------------------------------------------------------

kdScene::~kdScene()
{
    // Objects are untracked before deletion so the manager's destroyAll does not delete them
    // again.
    kdSceneMgr* mgr = kdSceneMgr::getInstance();
    for (kdObject* o : m_objects) {
        if (mgr)
            mgr->untrack(o);
        delete o;
    }
}

void kdScene::setBackgroundColor(float r, float g, float b, float a)
{
    m_bkg[0] = r; m_bkg[1] = g; m_bkg[2] = b; m_bkg[3] = a;
}

void kdScene::setOption(int option, bool on)
{
    // Only this one option exists; other values are ignored and read back as false.
    if (option == KD_SCENE_CLEAR_WITH_BACKGROUND)
        m_clearWithBkg = on;
}

bool kdScene::getOption(int option) const
{
    return option == KD_SCENE_CLEAR_WITH_BACKGROUND && m_clearWithBkg;
}

bool kdScene::addObject(kdObject* obj)
{
    // Rejects objects already in a scene or under a parent, so an object is never added twice.
    if (!obj || obj->m_scene || obj->m_parent)
        return false;
    obj->m_scene = this;
    m_objects.push_back(obj);
    // Lights are also kept in their own list for prepareForCamera.
    if (obj->getKind() == KD_KIND_LIGHT)
        m_lights.push_back(static_cast<kdLight*>(obj));
    // Any addition invalidates the sorted draw order.
    m_classified = false;
    return true;
}

kdObject* kdScene::getObjectByName(const char* name) const
{
    if (!name)
        return nullptr;
    // Each top-level object is checked, then its children, before moving on, so a child can be
    // found ahead of a later top-level object of the same name.
    for (kdObject* o : m_objects) {
        if (o->m_name == name)
            return o;
        if (kdObject* c = o->getChildByName(name))
            return c;
    }
    return nullptr;
}

void kdScene::update(float dt)
{
    for (kdObject* o : m_objects)
        o->update(dt);
}

namespace {
kdMaterial* materialOf(kdObject* o)
{
    // Returns the first material in a depth-first walk, e.g. a model's first child mesh; objects
    // with no meshes yield null.
    if (o->getKind() == KD_KIND_MESH)
        return static_cast<kdMesh*>(o)->getMaterial();
    for (size_t i = 0; i < o->getNumChildren(); ++i)
        if (kdMaterial* m = materialOf(o->getChild(i)))
            return m;
    return nullptr;
}

bool inStage(kdObject* o, int stage)
{
    // Each object kind belongs to one stage; lights are drawn in the object stage.
    switch (o->getKind()) {
    case KD_KIND_BKG_IMAGE: return stage == KD_STAGE_BACKGROUND;
    case KD_KIND_SKYBOX:
    case KD_KIND_GRID: return stage == KD_STAGE_ENVIRONMENT;
    case KD_KIND_MESH:
    case KD_KIND_MODEL:
    case KD_KIND_LIGHT: return stage == KD_STAGE_OBJECTS;
    default: return false;  // cameras draw nothing; HUDs are drawn by the program
    }
}
}  // namespace

void kdScene::classifyMaterials()
{
    m_drawOrder.clear();
    for (kdObject* o : m_objects)
        if (inStage(o, KD_STAGE_OBJECTS))
            m_drawOrder.push_back(o);
    // Opaque before blended; same material next to each other.
    std::stable_sort(m_drawOrder.begin(), m_drawOrder.end(), [](kdObject* a, kdObject* b) {
        kdMaterial* ma = materialOf(a);
        kdMaterial* mb = materialOf(b);
        // Null materials count as opaque; within each group, ordering by material pointer puts
        // equal materials together, and stable_sort keeps insertion order among them.
        bool ba = ma && ma->isBlended(), bb = mb && mb->isBlended();
        if (ba != bb)
            return !ba;
        return ma < mb;
    });
    m_classified = true;
}

void kdScene::prepareForCamera(kdCamera* cam)
{
    // The camera is stored even when null, in which case draw leaves the modelview as it is.
    m_camera = cam;
    if (!cam)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(cam->getViewMatrix().m);
    // Lights are applied under the camera view, and only the first eight get slots 0..7.
    for (size_t i = 0; i < m_lights.size() && i < 8; ++i)
        m_lights[i]->apply(static_cast<int>(i));
    glPopMatrix();
}

void kdScene::clear()
{
    kdRenderer* r = kdRenderer::getInstance();
    if (!r)
        return;
    if (m_clearWithBkg)
        r->setClearColor(m_bkg[0], m_bkg[1], m_bkg[2], m_bkg[3]);
    // Without background clearing the color buffer is kept and only depth and stencil are cleared.
    r->clear(m_clearWithBkg ? KD_CLEAR_ALL : (KD_CLEAR_DEPTH | KD_CLEAR_STENCIL));
}

void kdScene::draw(int stage, float dt, int pass)
{
    (void)dt;  // motion is advanced by update(); dt is kept for callers' symmetry
    if (stage == KD_STAGE_OBJECTS) {
        if (!m_classified)
            classifyMaterials();
        if (m_camera) {
            glMatrixMode(GL_MODELVIEW);
            // The view is loaded, not pushed, and stays on the modelview stack after the object
            // stage.
            glLoadMatrixf(m_camera->getViewMatrix().m);
        }
        for (kdObject* o : m_drawOrder)
            o->draw(pass);
        return;
    }
    // The other stages draw in insertion order, unsorted.
    for (kdObject* o : m_objects)
        if (inStage(o, stage))
            o->draw(pass);
}

void kdScene::drawAll(float dt, int pass)
{
    draw(KD_STAGE_BACKGROUND, dt, pass);
    draw(KD_STAGE_ENVIRONMENT, dt, pass);
    draw(KD_STAGE_OBJECTS, dt, pass);
}

bool kdScene::getBounds(kdVec3& lo, kdVec3& hi) const
{
    bool any = false;
    for (kdObject* o : m_objects) {
        // Only objects opted into scene bounds and drawn in the object stage count, so grids,
        // skyboxes and backgrounds never widen the box.
        if (!o->getOption(KD_OBJECT_IN_SCENE_BOUNDS) || !inStage(o, KD_STAGE_OBJECTS))
            continue;
        kdVec3 a, b;
        if (!o->getWorldBounds(a, b))
            continue;
        // The first accepted box seeds lo and hi; with none accepted the function returns false
        // and leaves them untouched.
        if (!any) {
            lo = a;
            hi = b;
        } else {
            lo = kdVec3(std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z));
            hi = kdVec3(std::fmax(hi.x, b.x), std::fmax(hi.y, b.y), std::fmax(hi.z, b.z));
        }
        any = true;
    }
    return any;
}

float kdScene::getMaxDimension() const
{
    kdVec3 lo, hi;
    if (!getBounds(lo, hi))
        return 0;
    // Largest extent of the box; e.g. 4 by 2 by 10 gives 10, and a scene without bounds gives 0.
    return std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
}

// --- scene manager ------------------------------------------------------------

kdSceneMgr::~kdSceneMgr()
{
    destroyAll();
}

kdObject* kdSceneMgr::track(kdObject* obj)
{
    // Null passes through, so factory results can be wrapped without a separate check.
    if (obj)
        m_objects.push_back(obj);
    return obj;
}

void kdSceneMgr::untrack(kdObject* obj)
{
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it != m_objects.end())
        m_objects.erase(it);
}

kdScene* kdSceneMgr::createScene(const char* name, kdRenderWindow* window)
{
    kdScene* s = new (std::nothrow) kdScene();
    if (!s)
        return nullptr;
    s->m_name = name ? name : "";
    s->m_window = window;
    m_scenes.push_back(s);
    return s;
}

kdScene* kdSceneMgr::getSceneByName(const char* name)
{
    // A null name matches nothing.
    for (kdScene* s : m_scenes)
        if (name && s->m_name == name)
            return s;
    return nullptr;
}

void kdSceneMgr::destroyScene(kdScene* scene)
{
    auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (it == m_scenes.end())
        return;
    m_scenes.erase(it);
    delete scene;
}

kdMesh* kdSceneMgr::createMesh(const char* name)
{
    // A failed allocation comes back from track as null.
    return static_cast<kdMesh*>(track(new (std::nothrow) kdMesh(name)));
}

kdHud* kdSceneMgr::createHud(const char* name)
{
    return static_cast<kdHud*>(track(new (std::nothrow) kdHud(name)));
}

kdBkgImage* kdSceneMgr::createBkgImage(const char* name)
{
    return static_cast<kdBkgImage*>(track(new (std::nothrow) kdBkgImage(name)));
}

kdSkybox* kdSceneMgr::createSkybox(const char* name)
{
    return static_cast<kdSkybox*>(track(new (std::nothrow) kdSkybox(name)));
}

kdGrid* kdSceneMgr::createGrid(const char* name, float sizeX, float sizeZ, int subdivisions)
{
    return static_cast<kdGrid*>(track(new (std::nothrow) kdGrid(name, sizeX, sizeZ, subdivisions)));
}

kdModel* kdSceneMgr::createAndLoadModel(const char* path, int loadOptions, int /*flags*/)
{
    // The file is fully parsed before any object is made, so a file that fails to load creates
    // nothing.
    kd3dsModel file;
    kd3dsResult r = kd3dsReader::load(path, file);
    if (r != KD_3DS_OK) {
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_WARNING, "model %s not loaded: %s", path ? path : "(null)", kd3dsReader::resultText(r));
        return nullptr;
    }
    kdModel* model = static_cast<kdModel*>(track(new (std::nothrow) kdModel(path)));
    if (!model)
        return nullptr;
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    for (const kd3dsMesh& m : file.meshes) {
        // A mesh that fails to allocate is skipped; the model is still returned with the rest.
        kdMesh* mesh = new (std::nothrow) kdMesh(m.name.c_str());
        if (!mesh)
            continue;
        mesh->setMeshData(m.data);
        mesh->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, (loadOptions & KD_LOAD_VERTEX_BUFFERS) != 0);
        mesh->setOption(KD_OBJECT_LIGHTING, true);
        const kd3dsMaterial* fm = file.findMaterial(m.materialName.c_str());
        if (fm && (loadOptions & KD_LOAD_MATERIALS) && mm) {
            // Materials are shared by name: an existing one is reused as it is, not overwritten
            // with this file's colors.
            kdMaterial* mat = mm->getMaterialByName(fm->name.c_str());
            if (!mat && (mat = mm->createMaterial(fm->name.c_str())) != nullptr) {
                mat->setAmbient(fm->ambient[0], fm->ambient[1], fm->ambient[2], 1);
                mat->setDiffuse(fm->diffuse[0], fm->diffuse[1], fm->diffuse[2], 1);
                mat->setSpecular(fm->specular[0], fm->specular[1], fm->specular[2], 1);
                mat->setShininess(fm->shininess);
            }
            mesh->setMaterialForAllFaces(mat);
        }
        // Child meshes are not tracked by the manager, only added to the model.
        model->addChild(mesh);
    }
    return model;
}

void kdSceneMgr::destroyObject(kdObject* obj)
{
    // Objects in a scene or under a parent are left alone, so this never deletes an object still
    // referenced there.
    if (!obj || obj->m_scene || obj->m_parent)
        return;
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it == m_objects.end())
        return;
    m_objects.erase(it);
    delete obj;
}

void kdSceneMgr::destroyAll()
{
    for (kdScene* s : m_scenes)
        delete s;  // deletes and untracks its objects
    m_scenes.clear();
    // The list is swapped out first so any untrack calls made during deletion do not change the
    // vector being walked; objects with a parent are skipped.
    std::vector<kdObject*> rest;
    rest.swap(m_objects);
    for (kdObject* o : rest)
        if (!o->m_parent)
            delete o;
}

// --- cameras and lights -------------------------------------------------------

kdCamera* kdCameraMgr::createCameraPerspective(const char* name, float fovDeg, float aspect, float zNear, float zFar)
{
    kdSceneMgr* mgr = kdSceneMgr::getInstance();
    kdCamera* cam = new (std::nothrow) kdCamera(name);
    // Without a scene manager nothing would track the camera, so it is deleted and null returned.
    if (!cam || !mgr) {
        delete cam;
        return nullptr;
    }
    cam->setProjPerspParams(fovDeg, aspect, zNear, zFar);
    mgr->track(cam);
    return cam;
}

void kdCameraMgr::destroyCamera(kdCamera* cam)
{
    // Goes through destroyObject, so a camera still in a scene is not deleted.
    if (kdSceneMgr* mgr = kdSceneMgr::getInstance())
        mgr->destroyObject(cam);
}

kdLight* kdLightMgr::createLightPoint(const char* name, int flags, float range, float fade, float attConstant, float attLinear, float attQuadratic)
{
    kdSceneMgr* mgr = kdSceneMgr::getInstance();
    kdLight* l = new (std::nothrow) kdLight(name);
    if (!l || !mgr) {
        delete l;
        return nullptr;
    }
    l->m_flags = flags;
    l->m_range = range;
    l->m_fade = fade;
    // Attenuation is stored as constant, linear, quadratic in m_att order.
    l->m_att[0] = attConstant;
    l->m_att[1] = attLinear;
    l->m_att[2] = attQuadratic;
    mgr->track(l);
    return l;
}

void kdLightMgr::destroyLight(kdLight* light)
{
    // Like cameras, a light still in a scene is not deleted.
    if (kdSceneMgr* mgr = kdSceneMgr::getInstance())
        mgr->destroyObject(light);
}

} // namespace Kalidor_nsp

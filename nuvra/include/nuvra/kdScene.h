// Scenes (objects to update and draw, a background colour) and the managers
// that create scene objects, cameras and lights. Objects added to a scene
// are destroyed with it; the managers destroy whatever is left at shutdown.
#pragma once
#include <string>
#include <vector>

#include "nuvra/Singleton.h"
#include "nuvra/kdObject.h"

namespace Kalidor_nsp {

class kdRenderWindow;

class kdScene {
public:
    const char* getName() const { return m_name.c_str(); }
    kdRenderWindow* getRenderWindow() const { return m_window; }
    void setBackgroundColor(float r, float g, float b, float a);
    const float* getBackgroundColor() const { return m_bkg; }
    // kdSceneOption on or off.
    void setOption(int option, bool on);
    bool getOption(int option) const;
    // Takes ownership; false when already in a scene.
    bool addObject(kdObject* obj);
    size_t getNumObjects() const { return m_objects.size(); }
    kdObject* getObject(size_t i) const { return i < m_objects.size() ? m_objects[i] : nullptr; }
    kdObject* getObjectByName(const char* name) const;
    // The scene's lights in the order they were added.
    size_t getNumLights() const { return m_lights.size(); }
    kdLight* getLight(size_t i) const { return i < m_lights.size() ? m_lights[i] : nullptr; }

    // Advances every object's auto-spin by dt seconds.
    void update(float dt);
    // Groups the objects of stage KD_STAGE_OBJECTS by material, opaque
    // first, so each material is applied once per frame.
    void classifyMaterials();
    // Remembers the camera the following draws use and loads the lights
    // for its view.
    void prepareForCamera(kdCamera* cam);
    // Clears the render window with the background colour when
    // KD_SCENE_CLEAR_WITH_BACKGROUND is on.
    void clear();
    // Draws one stage (kdSceneStage) in a render pass (kdRenderPass).
    void draw(int stage, float dt, int pass = KD_PASS_MAIN);
    // All stages in order.
    void drawAll(float dt, int pass = KD_PASS_MAIN);
    // World bounds of every object counted in the scene bounds.
    bool getBounds(kdVec3& lo, kdVec3& hi) const;
    // Largest side of the bounds (0 when empty).
    float getMaxDimension() const;
    kdCamera* getCurrentCamera() const { return m_camera; }

private:
    friend class kdSceneMgr;
    kdScene() = default;
    ~kdScene();
    std::string m_name;
    kdRenderWindow* m_window = nullptr;
    float m_bkg[4] = {0, 0, 0, 1};
    bool m_clearWithBkg = true;
    std::vector<kdObject*> m_objects;
    std::vector<kdLight*> m_lights;
    std::vector<kdObject*> m_drawOrder;  // stage-3 objects, classified
    bool m_classified = false;
    kdCamera* m_camera = nullptr;
};

class kdSceneMgr : public kdSingleton<kdSceneMgr> {
    friend class kdSingleton<kdSceneMgr>;

public:
    // A scene drawn in a render window (may be null for off-screen use).
    kdScene* createScene(const char* name, kdRenderWindow* window);
    kdScene* getSceneByName(const char* name);
    // Destroys the scene and every object in it.
    void destroyScene(kdScene* scene);

    kdMesh* createMesh(const char* name);
    kdHud* createHud(const char* name);
    kdBkgImage* createBkgImage(const char* name);
    kdSkybox* createSkybox(const char* name);
    kdGrid* createGrid(const char* name, float sizeX, float sizeZ, int subdivisions);
    // A model of one child mesh per mesh of a 3DS file, each with its
    // material (created in the material manager under the file's material
    // name when not there yet). loadOptions: kdModelLoadOption bits. Null
    // when the file is missing or malformed (the reason in the trace log).
    kdModel* createAndLoadModel(const char* path, int loadOptions, int flags);
    // Destroys an object that is in no scene.
    void destroyObject(kdObject* obj);
    void destroyAll();

private:
    friend class kdCameraMgr;
    friend class kdLightMgr;
    friend class kdScene;
    friend class kdObject;
    kdSceneMgr() = default;
    ~kdSceneMgr();
    kdObject* track(kdObject* obj);
    void untrack(kdObject* obj);
    std::vector<kdScene*> m_scenes;
    std::vector<kdObject*> m_objects;  // every live object
};

class kdCameraMgr : public kdSingleton<kdCameraMgr> {
    friend class kdSingleton<kdCameraMgr>;

public:
    kdCamera* createCameraPerspective(const char* name, float fovDeg, float aspect, float zNear, float zFar);
    void destroyCamera(kdCamera* cam);

private:
    kdCameraMgr() = default;
};

class kdLightMgr : public kdSingleton<kdLightMgr> {
    friend class kdSingleton<kdLightMgr>;

public:
    // flags: kdLightFlags; range: distance beyond which the light is off;
    // fade: distance over which it fades out before the range; then the
    // constant, linear and quadratic attenuation.
    kdLight* createLightPoint(const char* name, int flags, float range, float fade, float attConstant, float attLinear, float attQuadratic);
    void destroyLight(kdLight* light);

private:
    kdLightMgr() = default;
};

} // namespace Kalidor_nsp

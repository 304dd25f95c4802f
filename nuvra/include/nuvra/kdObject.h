// Scene objects. Every object has a name, a tripod (where it is and how it
// is turned), options, render settings (kdShader) and children. Kinds:
// meshes, models (a parent of meshes), cameras, point lights, HUD overlays,
// background images, skyboxes and grids.
#pragma once
#include <string>
#include <vector>

#include "nuvra/kdEnums.h"
#include "nuvra/kdMaterial.h"
#include "nuvra/kdMath.h"
#include "nuvra/kdMeshData.h"

namespace Kalidor_nsp {

class kdCubeMap;
class kdTexture;

// Position, orientation and auto-spin of an object. The orientation is
// either Euler angles (degrees, applied x, then y, then z) or, after
// setLookAtPoint, the rotation that points the object's -z axis at a point.
class kdTripod {
public:
    void setPosition(float x, float y, float z) { m_position = kdVec3(x, y, z); m_dirty = true; }
    kdVec3 getPosition() const { return m_position; }
    void setOrientation(float xDeg, float yDeg, float zDeg);
    void setPitch(float deg) { setOrientation(deg, m_angles.y, m_angles.z); }
    kdVec3 getOrientation() const { return m_angles; }
    void setLookAtPoint(float x, float y, float z);
    bool hasLookAtPoint() const { return m_hasLookAt; }
    kdVec3 getLookAtPoint() const { return m_lookAt; }
    // Unit vector the object faces (its -z axis after the rotation).
    kdVec3 getDirection() const;
    // Degrees per second about x, y, z, used while auto-spin is on.
    void setAutoSpinAngles(float x, float y, float z) { m_spin = kdVec3(x, y, z); }
    kdVec3 getAutoSpinAngles() const { return m_spin; }
    // Advances the auto-spin by dt seconds (angles wrap at 360).
    void update(float dt);
    // Local transform: translation x rotation.
    const kdMat4& getTransform() const;

private:
    kdVec3 m_position, m_angles, m_spin, m_lookAt;
    bool m_hasLookAt = false;
    mutable bool m_dirty = true;
    mutable kdMat4 m_transform;
};

enum kdObjectKind {
    KD_KIND_OBJECT, KD_KIND_MESH, KD_KIND_MODEL, KD_KIND_CAMERA, KD_KIND_LIGHT,
    KD_KIND_HUD, KD_KIND_BKG_IMAGE, KD_KIND_SKYBOX, KD_KIND_GRID
};

class kdScene;

class kdObject {
public:
    virtual ~kdObject();
    const char* getName() const { return m_name.c_str(); }
    int getKind() const { return m_kind; }
    kdTripod* getTripod() { return &m_tripod; }
    kdShader* getShader() { return &m_shader; }
    // kdObjectOption on or off.
    void setOption(int option, bool on);
    bool getOption(int option) const;
    // Children move with the object and are destroyed with it.
    void addChild(kdObject* child);
    kdObject* getChildByName(const char* name) const;
    size_t getNumChildren() const { return m_children.size(); }
    kdObject* getChild(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    kdObject* getParent() const { return m_parent; }
    // Copies this object's kdShader to every child (and theirs).
    void pushShaderToChildren();
    // Parent transforms x own transform.
    kdMat4 getAbsoluteTransform() const;
    kdVec3 getAbsolutePosition() const;
    // Advances auto-spin (when on) of this object and its children.
    virtual void update(float dt);
    // Draws with the current camera (a render window must be current).
    virtual void draw(int pass);
    // Bounds in world space; false when the object has no geometry.
    virtual bool getWorldBounds(kdVec3& lo, kdVec3& hi) const;

protected:
    kdObject(int kind, const char* name);
    friend class kdScene;
    friend class kdSceneMgr;
    std::string m_name;
    int m_kind;
    kdTripod m_tripod;
    kdShader m_shader;
    unsigned m_options = 0;
    std::vector<kdObject*> m_children;
    kdObject* m_parent = nullptr;
    kdScene* m_scene = nullptr;
};

class kdMesh : public kdObject {
public:
    // Geometry builders (replace any earlier geometry); false on bad counts.
    bool createBox(float sx, float sy, float sz, int subX, int subY, int subZ);
    bool createSphere(float radius, int slices, int stacks);
    bool createTorus(float radius, float tubeRadius, int segments);
    bool createPlane(float sx, float sz, int subX, int subZ);
    bool setMeshData(const kdMeshData& data);
    kdMeshData* getMeshData() { return &m_data; }
    int getNumFaces() const { return static_cast<int>(m_data.getNumFaces()); }
    int getNumVertices() const { return static_cast<int>(m_data.getNumVertices()); }

    void setMaterialForAllFaces(kdMaterial* m) { m_material = m; }
    kdMaterial* getMaterial() const { return m_material; }
    void setVertexColor(float r, float g, float b, float a);
    // Texture coordinates multiplied by (su, sv) on a unit (0 or 1).
    void setTexCoordScale(int unit, float su, float sv);
    // kdMeshDataOption on or off.
    void setMeshDataOption(int option, bool on);
    bool getMeshDataOption(int option) const;

    // Low-level drawing, used by the renderer: buffers (created on first
    // use), one draw call, instanced draw, release.
    void bindBuffers();
    void drawElements(int instances);
    void unbindBuffers();
    void draw(int pass) override;
    bool getWorldBounds(kdVec3& lo, kdVec3& hi) const override;

protected:
    friend class kdSceneMgr;
    kdMesh(const char* name) : kdObject(KD_KIND_MESH, name) {}
    ~kdMesh() override;
    void releaseBuffers();
    void uploadBuffers();
    kdMeshData m_data;
    kdMaterial* m_material = nullptr;
    float m_color[4] = {1, 1, 1, 1};
    float m_texScale[2][2] = {{1, 1}, {1, 1}};
    bool m_useBuffers = true;
    bool m_unit0Only = false;
    bool m_buffersDirty = true;
    unsigned m_vbo[4] = {0, 0, 0, 0};  // positions, normals, texcoords, indices
};

class kdModel : public kdObject {
protected:
    friend class kdSceneMgr;
    kdModel(const char* name) : kdObject(KD_KIND_MODEL, name) {}
};

class kdCamera : public kdObject {
public:
    void setViewport(int x, int y, int w, int h);
    void getViewport(int* v) const { for (int i = 0; i < 4; ++i) v[i] = m_viewport[i]; }
    void setProjPerspParams(float fovDeg, float aspect, float zNear, float zFar);
    void setViewParams(const kdVec3& position, const kdVec3& lookAt, const kdVec3& up);
    kdVec3 getPosition() const { return m_position; }
    const kdMat4& getViewMatrix() const { return m_view; }
    const kdMat4& getProjectionMatrix() const { return m_proj; }
    kdMat4 getInverseViewMatrix() const;
    float getFar() const { return m_far; }
    // Loads viewport, projection and view into the renderer as options
    // KD_CAMERA_APPLY_VIEWPORT, _PROJECTION and _VIEW say.
    void apply();
    void draw(int) override {}

protected:
    friend class kdCameraMgr;
    kdCamera(const char* name);
    int m_viewport[4] = {0, 0, 1, 1};
    kdVec3 m_position{0, 0, 1}, m_lookAt, m_up{0, 1, 0};
    float m_fov = 60, m_aspect = 1, m_near = 1, m_far = 1000;
    kdMat4 m_view, m_proj;
};

class kdLight : public kdObject {
public:
    void setAmbient(float r, float g, float b, float a);
    void setDiffuse(float r, float g, float b, float a);
    void setSpecular(float r, float g, float b, float a);
    const float* getAmbient() const { return m_ambient; }
    const float* getDiffuse() const { return m_diffuse; }
    const float* getSpecular() const { return m_specular; }
    // Loads the light as OpenGL light `index` (0..7) with the current view.
    void apply(int index);
    void disable(int index);
    // Shadow-mapping data kept with the light.
    void setShadowProjection(float fovDeg, float zNear, float zFar) { m_shadowFov = fovDeg; m_shadowNear = zNear; m_shadowFar = zFar; }
    void getShadowProjection(float& fov, float& zNear, float& zFar) const { fov = m_shadowFov; zNear = m_shadowNear; zFar = m_shadowFar; }
    kdMat4 shadowView, shadowProjection;
    void draw(int pass) override;

protected:
    friend class kdLightMgr;
    kdLight(const char* name) : kdObject(KD_KIND_LIGHT, name) {}
    float m_ambient[4] = {0, 0, 0, 1}, m_diffuse[4] = {1, 1, 1, 1}, m_specular[4] = {1, 1, 1, 1};
    float m_range = 1000, m_fade = 1000, m_att[3] = {1, 0, 0};
    int m_flags = 0;
    float m_shadowFov = 90, m_shadowNear = 1, m_shadowFar = 1000;
};

// Textured quad in window pixels, origin at the window centre, y upwards;
// the tripod's position is the quad's centre.
class kdHud : public kdObject {
public:
    void setSize(int w, int h) { m_w = w; m_h = h; }
    void setMaterial(kdMaterial* m) { m_material = m; }
    kdMaterial* getMaterial() const { return m_material; }
    void draw(int pass) override;

protected:
    friend class kdSceneMgr;
    kdHud(const char* name) : kdObject(KD_KIND_HUD, name) {}
    int m_w = 64, m_h = 64;
    kdMaterial* m_material = nullptr;
};

// Picture stretched over the whole viewport, behind everything.
class kdBkgImage : public kdHud {
public:
    void draw(int pass) override;

protected:
    friend class kdSceneMgr;
    kdBkgImage(const char* name) : kdHud(name) { m_kind = KD_KIND_BKG_IMAGE; }
};

// Cube of six pictures (or one cube map) around the camera, drawn without
// depth. Corners of a face: 0 bottom-left, 1 bottom-right, 2 top-left,
// 3 top-right, as seen from inside.
class kdSkybox : public kdObject {
public:
    bool loadFace(int face, const char* path);
    void setCubemap(kdCubeMap* cube) { m_cube = cube; }
    void setFaceTexCoords(int face, const float uv[8]);
    void setSize(float s) { m_size = s; }
    void draw(int pass) override;

protected:
    friend class kdSceneMgr;
    kdSkybox(const char* name);
    kdTexture* m_faces[6] = {};
    float m_uv[6][8];
    kdCubeMap* m_cube = nullptr;
    float m_size = 1000;
};

// Line grid in the x-z plane.
class kdGrid : public kdObject {
public:
    void setColor(float r, float g, float b, float a);
    void draw(int pass) override;

protected:
    friend class kdSceneMgr;
    kdGrid(const char* name, float sx, float sz, int subdivisions);
    float m_sx, m_sz;
    int m_sub;
    float m_color[4] = {0.5f, 0.5f, 0.5f, 1};
};

} // namespace Kalidor_nsp

/*
 * Implements scene objects and their drawable kinds on fixed-function OpenGL. kdTripod keeps an
 * object's position and either Euler angles or a look-at point, and caches the local matrix until
 * a setter or spin marks it dirty. kdObject multiplies tripods up its parent links for world
 * transforms, and it recursively forwards update, draw and bounds to the children it owns and
 * deletes. kdMesh draws its kdMeshData from client arrays or, optionally, buffer objects that are
 * re-uploaded after each geometry change. Cameras, lights, screen overlays, a skybox and a line
 * grid each set their own GL state and emit geometry inside draw.
 */
#include "nuvra/kdObject.h"

#include <algorithm>
#include <cmath>

#include "nuvra/kdGL.h"
#include "nuvra/kdRenderer.h"
#include "nuvra/kdScene.h"
#include "nuvra/kdTexture.h"

namespace Kalidor_nsp {

// --- tripod -----------------------------------------------------------------

void kdTripod::setOrientation(float xDeg, float yDeg, float zDeg)
{
    m_angles = kdVec3(xDeg, yDeg, zDeg);
    // Setting angles ends look-at mode; setLookAtPoint turns it back on.
    m_hasLookAt = false;
    m_dirty = true;
}

void kdTripod::setLookAtPoint(float x, float y, float z)
{
    m_lookAt = kdVec3(x, y, z);
    m_hasLookAt = true;
    m_dirty = true;
}

// With a look-at point, returns the unit direction towards it unless that direction has zero
// length. Otherwise it returns local -z turned by this tripod's cached transform, which includes
// no parent transform.
kdVec3 kdTripod::getDirection() const
{
    if (m_hasLookAt) {
        kdVec3 d = (m_lookAt - m_position).normalized();
        if (d.length() > 0)
            return d;
    }
    return getTransform().transformVector(kdVec3(0, 0, -1)).normalized();
}

void kdTripod::update(float dt)
{
    // Returning early without spin keeps the cached matrix valid.
    if (m_spin.x == 0 && m_spin.y == 0 && m_spin.z == 0)
        return;
    m_angles = m_angles + m_spin * dt;
    // fmod keeps each angle inside (-360, 360), with the sign of the input.
    m_angles.x = std::fmod(m_angles.x, 360.0f);
    m_angles.y = std::fmod(m_angles.y, 360.0f);
    m_angles.z = std::fmod(m_angles.z, 360.0f);
    m_dirty = true;
}

// Although the method is const, it recomputes the cache lazily and clears the dirty flag. The
// returned reference stays valid until the next recompute.
const kdMat4& kdTripod::getTransform() const
{
    if (!m_dirty)
        return m_transform;
    kdMat4 rot;
    if (m_hasLookAt) {
        // Inverse of a view matrix from the position to the point: turns -z
        // towards the point.
        kdVec3 f = (m_lookAt - m_position).normalized();
        // When forward is nearly vertical, crossing it with +y would give an almost zero side
        // vector, so +z serves as up.
        kdVec3 up = std::fabs(f.y) > 0.999f ? kdVec3(0, 0, 1) : kdVec3(0, 1, 0);
        kdVec3 s = f.cross(up).normalized();
        kdVec3 u = s.cross(f);
        rot.at(0, 0) = s.x; rot.at(0, 1) = s.y; rot.at(0, 2) = s.z;
        rot.at(1, 0) = u.x; rot.at(1, 1) = u.y; rot.at(1, 2) = u.z;
        rot.at(2, 0) = -f.x; rot.at(2, 1) = -f.y; rot.at(2, 2) = -f.z;
        // A zero-length forward vector, when the position equals the look-at point, makes the
        // basis meaningless, so identity replaces it.
        if (f.length() == 0)
            rot.setIdentity();
        // Auto-spin still turns a looking object about its own axes.
        rot = rot * kdMat4::rotationXYZ(m_angles.x, m_angles.y, m_angles.z);
    } else {
        rot = kdMat4::rotationXYZ(m_angles.x, m_angles.y, m_angles.z);
    }
    // Rotation is applied before translation, so the object turns about its own origin and is then
    // moved to its position.
    m_transform = kdMat4::translation(m_position.x, m_position.y, m_position.z) * rot;
    m_dirty = false;
    return m_transform;
}

// --- object -----------------------------------------------------------------

kdObject::kdObject(int kind, const char* name) : m_name(name ? name : ""), m_kind(kind)
{
    // Every kind starts counted in scene bounds and with all three camera-apply options on.
    setOption(KD_OBJECT_IN_SCENE_BOUNDS, true);
    setOption(KD_CAMERA_APPLY_VIEWPORT, true);
    setOption(KD_CAMERA_APPLY_PROJECTION, true);
    setOption(KD_CAMERA_APPLY_VIEW, true);
}

kdObject::~kdObject()
{
    // Children are owned: each one is detached, untracked if a scene manager exists and then
    // deleted, which recurses through its own children.
    kdSceneMgr* mgr = kdSceneMgr::getInstance();
    for (kdObject* c : m_children) {
        c->m_parent = nullptr;
        if (mgr)
            mgr->untrack(c);
        delete c;
    }
}

void kdObject::setOption(int option, bool on)
{
    // Options are bits of m_options, and indices outside 0..KD_OBJECT_OPTION_COUNT-1 are ignored;
    // getOption reports false for them.
    if (option < 0 || option >= KD_OBJECT_OPTION_COUNT)
        return;
    if (on)
        m_options |= 1u << option;
    else
        m_options &= ~(1u << option);
}

bool kdObject::getOption(int option) const
{
    return option >= 0 && option < KD_OBJECT_OPTION_COUNT && (m_options >> option) & 1u;
}

void kdObject::addChild(kdObject* child)
{
    // Rejects null, self and any object that already has a parent, so an object sits in at most
    // one parent's list; the parent then owns it.
    if (!child || child == this || child->m_parent)
        return;
    child->m_parent = this;
    m_children.push_back(child);
}

kdObject* kdObject::getChildByName(const char* name) const
{
    if (!name)
        return nullptr;
    // Searches depth-first in pre-order, so a child is matched before its descendants, and the
    // first match in that order hides later objects with the same name.
    for (kdObject* c : m_children) {
        if (c->m_name == name)
            return c;
        if (kdObject* g = c->getChildByName(name))
            return g;
    }
    return nullptr;
}

void kdObject::pushShaderToChildren()
{
    // Overwrites the shader of every descendant, not only the direct children.
    for (kdObject* c : m_children) {
        c->m_shader = m_shader;
        c->pushShaderToChildren();
    }
}

kdMat4 kdObject::getAbsoluteTransform() const
{
    kdMat4 t = m_tripod.getTransform();
    // Each ancestor's transform is multiplied on the left, giving root * ... * parent * local.
    for (const kdObject* p = m_parent; p; p = p->m_parent)
        t = p->m_tripod.getTransform() * t;
    return t;
}

kdVec3 kdObject::getAbsolutePosition() const
{
    return getAbsoluteTransform().transformPoint(kdVec3());
}

void kdObject::update(float dt)
{
    // Auto-spin gates only this object's spin; children are updated either way.
    if (getOption(KD_OBJECT_AUTO_SPIN))
        m_tripod.update(dt);
    for (kdObject* c : m_children)
        c->update(dt);
}

// The base class draws nothing itself; subclasses draw their own geometry and then call this for
// their children.
void kdObject::draw(int pass)
{
    for (kdObject* c : m_children)
        c->draw(pass);
}

// Returns the union of the children's world boxes, or false with lo and hi untouched if no child
// reports bounds.
bool kdObject::getWorldBounds(kdVec3& lo, kdVec3& hi) const
{
    bool any = false;
    for (kdObject* c : m_children) {
        kdVec3 a, b;
        if (!c->getWorldBounds(a, b))
            continue;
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

// --- mesh -------------------------------------------------------------------

kdMesh::~kdMesh()
{
    releaseBuffers();
}

void kdMesh::releaseBuffers()
{
    // Buffer names are deleted only when a GL context is current and the entry point is loaded.
    // They are zeroed either way, so the next upload generates new ones, and the dirty flag forces
    // that upload.
    if (m_vbo[0] && wglGetCurrentContext() && glDeleteBuffers)
        glDeleteBuffers(4, m_vbo);
    for (unsigned& b : m_vbo)
        b = 0;
    m_buffersDirty = true;
}

bool kdMesh::createBox(float sx, float sy, float sz, int subX, int subY, int subZ)
{
    // The dirty flag is set even when the build fails, because a failed build still leaves the
    // data cleared.
    m_buffersDirty = true;
    return m_data.buildBox(sx, sy, sz, subX, subY, subZ);
}

bool kdMesh::createSphere(float radius, int slices, int stacks)
{
    m_buffersDirty = true;
    return m_data.buildSphere(radius, slices, stacks);
}

bool kdMesh::createTorus(float radius, float tubeRadius, int segments)
{
    m_buffersDirty = true;
    // The tube gets half the ring count, but at least 3: 24 segments give 12 and 5 give 3.
    return m_data.buildTorus(radius, tubeRadius, segments, std::max(3, segments / 2));
}

bool kdMesh::createPlane(float sx, float sz, int subX, int subZ)
{
    m_buffersDirty = true;
    return m_data.buildPlane(sx, sz, subX, subZ);
}

bool kdMesh::setMeshData(const kdMeshData& data)
{
    m_data = data;
    m_buffersDirty = true;
    return true;
}

void kdMesh::setVertexColor(float r, float g, float b, float a)
{
    m_color[0] = r; m_color[1] = g; m_color[2] = b; m_color[3] = a;
}

void kdMesh::setTexCoordScale(int unit, float su, float sv)
{
    // Only texture units 0 and 1 have scale slots; any other unit is ignored.
    if (unit == 0 || unit == 1) {
        m_texScale[unit][0] = su;
        m_texScale[unit][1] = sv;
    }
}

void kdMesh::setMeshDataOption(int option, bool on)
{
    // Only a real change releases the buffers, and then the next bind either re-uploads or uses
    // client arrays.
    if (option == KD_MESHDATA_VERTEX_BUFFERS && on != m_useBuffers) {
        m_useBuffers = on;
        releaseBuffers();
    } else if (option == KD_MESHDATA_TEXCOORDS_UNIT0_ONLY) {
        m_unit0Only = on;
    }
}

bool kdMesh::getMeshDataOption(int option) const
{
    if (option == KD_MESHDATA_VERTEX_BUFFERS) return m_useBuffers;
    if (option == KD_MESHDATA_TEXCOORDS_UNIT0_ONLY) return m_unit0Only;
    return false;
}

void kdMesh::uploadBuffers()
{
    // Without buffer-object support, buffer use is turned off and drawing falls back to client
    // arrays.
    if (!glGenBuffers) {
        m_useBuffers = false;
        return;
    }
    // Slots 0-3 hold positions, normals, texture coordinates and indices. The names are generated
    // once and reused, while the data is replaced on every upload.
    if (!m_vbo[0])
        glGenBuffers(4, m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, m_data.positions.size() * sizeof(float), m_data.positions.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo[1]);
    glBufferData(GL_ARRAY_BUFFER, m_data.normals.size() * sizeof(float), m_data.normals.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo[2]);
    glBufferData(GL_ARRAY_BUFFER, m_data.texCoords.size() * sizeof(float), m_data.texCoords.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_vbo[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_data.indices.size() * sizeof(uint32_t), m_data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_buffersDirty = false;
}

// Binds the vertex, normal and texture-coordinate arrays for drawElements; calls must run
// bindBuffers, then drawElements, then unbindBuffers. With buffers, each pointer is a null offset
// into the buffer bound at that moment; otherwise it points into host memory. Both texture units
// read the same coordinates, with per-unit tiling applied as a scale on the texture matrix.
void kdMesh::bindBuffers()
{
    if (m_useBuffers && m_buffersDirty)
        uploadBuffers();
    // This is checked again after the upload, because uploadBuffers can just have disabled
    // buffers.
    const bool vbo = m_useBuffers && m_vbo[0];
    glColor4fv(m_color);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (vbo) glBindBuffer(GL_ARRAY_BUFFER, m_vbo[0]);
    glVertexPointer(3, GL_FLOAT, 0, vbo ? nullptr : m_data.positions.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    if (vbo) glBindBuffer(GL_ARRAY_BUFFER, m_vbo[1]);
    glNormalPointer(GL_FLOAT, 0, vbo ? nullptr : m_data.normals.data());
    // Buffer 2 stays bound through the loop, so both units' coordinate pointers refer to it.
    if (vbo) glBindBuffer(GL_ARRAY_BUFFER, m_vbo[2]);
    const int units = m_unit0Only ? 1 : 2;
    kdRenderer* r = kdRenderer::getInstance();
    for (int u = 0; u < units; ++u) {
        if (glClientActiveTexture)
            glClientActiveTexture(GL_TEXTURE0 + u);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, vbo ? nullptr : m_data.texCoords.data());
        // Tiling through the texture matrix of the unit, unless the program
        // holds that matrix (a shadow projection).
        if (r && r->isTextureMatrixHeld(u))
            continue;
        glActiveTexture(GL_TEXTURE0 + u);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        if (m_texScale[u][0] != 1 || m_texScale[u][1] != 1)
            glScalef(m_texScale[u][0], m_texScale[u][1], 1);
        glMatrixMode(GL_MODELVIEW);
    }
    // The active unit is reset to 0 so later texture binds and matrix changes affect unit 0.
    glActiveTexture(GL_TEXTURE0);
    if (glClientActiveTexture)
        glClientActiveTexture(GL_TEXTURE0);
    if (vbo) {
        // A pointer keeps the binding that was current when it was set, so the array buffer can be
        // unbound. The element buffer must stay bound because drawElements passes a null index
        // offset.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_vbo[3]);
    }
}

void kdMesh::drawElements(int instances)
{
    const bool vbo = m_useBuffers && m_vbo[0];
    const GLsizei count = static_cast<GLsizei>(m_data.indices.size());
    // idx is an offset of 0 into the bound element buffer when buffers are used, and host memory
    // otherwise.
    const void* idx = vbo ? nullptr : m_data.indices.data();
    if (count == 0)
        return;
    // For more than one instance, whichever instanced entry point is loaded is used, and nothing
    // is drawn if none is.
    if (instances > 1) {
        if (glDrawElementsInstanced)
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, idx, instances);
        else if (glDrawElementsInstancedARB)
            glDrawElementsInstancedARB(GL_TRIANGLES, count, GL_UNSIGNED_INT, idx, instances);
        else if (glDrawElementsInstancedEXT)
            glDrawElementsInstancedEXT(GL_TRIANGLES, count, GL_UNSIGNED_INT, idx, instances);
        return;
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, idx);
}

void kdMesh::unbindBuffers()
{
    if (glBindBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Disables texture-coordinate arrays on units 1 then 0, so client unit 0 is left active; both
    // are disabled even if only unit 0 was enabled.
    for (int u = 1; u >= 0; --u) {
        if (glClientActiveTexture)
            glClientActiveTexture(GL_TEXTURE0 + u);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void kdMesh::draw(int pass)
{
    kdRenderer* r = kdRenderer::getInstance();
    // Nothing is drawn without faces or a renderer instance, but children are still drawn
    // afterwards.
    if (m_data.getNumFaces() > 0 && r) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(getAbsoluteTransform().m);
        if (m_material)
            m_material->applyToRenderer(pass);
        m_shader.apply();
        // Lighting is on only when the object enables it and its material, if any, does not turn
        // it off.
        r->setState(KD_STATE_LIGHTING, getOption(KD_OBJECT_LIGHTING) && (!m_material || m_material->getRendererState(KD_STATE_LIGHTING) != 0));
        bindBuffers();
        drawElements(1);
        unbindBuffers();
        if (m_material)
            m_material->unapply(pass);
        glPopMatrix();
    }
    // Children are drawn after the pop with their own absolute transforms, so the mesh matrix is
    // not applied twice.
    kdObject::draw(pass);
}

bool kdMesh::getWorldBounds(kdVec3& lo, kdVec3& hi) const
{
    kdVec3 a, b;
    // Children count only when the mesh itself has no vertices.
    if (!m_data.getBounds(a, b))
        return kdObject::getWorldBounds(lo, hi);
    kdMat4 t = getAbsoluteTransform();
    // The box is built from all 8 transformed corners of the local box, so a rotated mesh gets a
    // box that contains it but may be larger.
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose hi for x, y and z: i = 5 (binary 101) gives (b.x, a.y, b.z).
        kdVec3 p = t.transformPoint(kdVec3(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
        if (i == 0) {
            lo = hi = p;
        } else {
            lo = kdVec3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = kdVec3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
    }
    return true;
}

// --- camera -----------------------------------------------------------------

kdCamera::kdCamera(const char* name) : kdObject(KD_KIND_CAMERA, name)
{
    // Passes the default member values through the setters so the matrices and the tripod agree
    // from the start.
    setViewParams(m_position, m_lookAt, m_up);
    setProjPerspParams(m_fov, m_aspect, m_near, m_far);
}

void kdCamera::setViewport(int x, int y, int w, int h)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

void kdCamera::setProjPerspParams(float fovDeg, float aspect, float zNear, float zFar)
{
    m_fov = fovDeg;
    m_aspect = aspect;
    m_near = zNear;
    m_far = zFar;
    m_proj = kdMat4::perspective(fovDeg, aspect, zNear, zFar);
}

void kdCamera::setViewParams(const kdVec3& position, const kdVec3& lookAt, const kdVec3& up)
{
    m_position = position;
    m_lookAt = lookAt;
    m_up = up;
    // The view matrix is rebuilt, and the tripod follows the camera in look-at mode so
    // object-level position queries match it.
    m_view = kdMat4::lookAt(position, lookAt, up);
    m_tripod.setPosition(position.x, position.y, position.z);
    m_tripod.setLookAtPoint(lookAt.x, lookAt.y, lookAt.z);
}

kdMat4 kdCamera::getInverseViewMatrix() const
{
    kdMat4 inv;
    m_view.inverse(inv);
    return inv;
}

void kdCamera::apply()
{
    // Each of the three parts runs only when its option is set.
    if (getOption(KD_CAMERA_APPLY_VIEWPORT))
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    if (getOption(KD_CAMERA_APPLY_PROJECTION)) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_proj.m);
    }
    if (getOption(KD_CAMERA_APPLY_VIEW)) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m_view.m);
    }
    // Modelview is left current in every case, so later object matrices multiply onto the view.
    glMatrixMode(GL_MODELVIEW);
}

// --- light ------------------------------------------------------------------

void kdLight::setAmbient(float r, float g, float b, float a)
{
    m_ambient[0] = r; m_ambient[1] = g; m_ambient[2] = b; m_ambient[3] = a;
}

void kdLight::setDiffuse(float r, float g, float b, float a)
{
    m_diffuse[0] = r; m_diffuse[1] = g; m_diffuse[2] = b; m_diffuse[3] = a;
}

void kdLight::setSpecular(float r, float g, float b, float a)
{
    m_specular[0] = r; m_specular[1] = g; m_specular[2] = b; m_specular[3] = a;
}

void kdLight::apply(int index)
{
    // Only GL_LIGHT0 to GL_LIGHT7 are addressed; any other index does nothing.
    if (index < 0 || index > 7)
        return;
    const GLenum l = GL_LIGHT0 + index;
    kdVec3 p = getAbsolutePosition();
    // With w = 1 the light is positional, placed at the object's world position.
    const float pos[4] = {p.x, p.y, p.z, 1};
    glLightfv(l, GL_POSITION, pos);  // transformed by the current view
    glLightfv(l, GL_AMBIENT, m_ambient);
    glLightfv(l, GL_DIFFUSE, m_diffuse);
    static const float black[4] = {0, 0, 0, 1};
    // The no-specular flag sends black to GL but keeps the stored specular colour.
    glLightfv(l, GL_SPECULAR, (m_flags & KD_LIGHT_NO_SPECULAR) ? black : m_specular);
    glLightf(l, GL_CONSTANT_ATTENUATION, m_att[0]);
    glLightf(l, GL_LINEAR_ATTENUATION, m_att[1]);
    glLightf(l, GL_QUADRATIC_ATTENUATION, m_att[2]);
    glEnable(l);
}

void kdLight::disable(int index)
{
    if (index >= 0 && index <= 7)
        glDisable(GL_LIGHT0 + index);
}

void kdLight::draw(int)
{
    // The marker is drawn only when the lighting option is set on the light object.
    if (!getOption(KD_OBJECT_LIGHTING))
        return;
    // Marker: a small cross in the light's diffuse colour.
    kdVec3 p = getAbsolutePosition();
    // The enable bits and the current colour are saved, so lighting, texturing and colour are
    // restored afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(m_diffuse);
    glBegin(GL_LINES);
    const float s = 2;
    // The cross has arms of 2 units on each side of the world position, drawn under the current
    // modelview without the object transform.
    glVertex3f(p.x - s, p.y, p.z); glVertex3f(p.x + s, p.y, p.z);
    glVertex3f(p.x, p.y - s, p.z); glVertex3f(p.x, p.y + s, p.z);
    glVertex3f(p.x, p.y, p.z - s); glVertex3f(p.x, p.y, p.z + s);
    glEnd();
    glPopAttrib();
}

// --- overlays -------------------------------------------------------------------

namespace {
// Orthographic pixel space for the current viewport, origin at its centre
// (centred) or bottom-left.
void pushPixelSpace(bool centred)
{
    GLint vp[4];
    // vp[2] and vp[3] are the viewport's width and height; 800x600 centred gives x from -400 to
    // 400 and y from -300 to 300. Every call needs a popPixelSpace, which restores both matrices.
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    kdMat4 o = centred ? kdMat4::ortho(-vp[2] / 2.0f, vp[2] / 2.0f, -vp[3] / 2.0f, vp[3] / 2.0f, -1, 1)
                       : kdMat4::ortho(0, float(vp[2]), 0, float(vp[3]), -1, 1);
    glLoadMatrixf(o.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popPixelSpace()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void quad(float x0, float y0, float x1, float y1)
{
    // Texture coordinates run 0..1 corner to corner, counter-clockwise when x0 < x1 and y0 < y1.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(x0, y0);
    glTexCoord2f(1, 0); glVertex2f(x1, y0);
    glTexCoord2f(1, 1); glVertex2f(x1, y1);
    glTexCoord2f(0, 1); glVertex2f(x0, y1);
    glEnd();
}
}  // namespace

void kdHud::draw(int pass)
{
    // Depth, culling and colour state are saved and then switched off so the HUD draws on top of
    // the scene.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    pushPixelSpace(true);
    glColor4f(1, 1, 1, 1);
    if (m_material)
        m_material->applyToRenderer(KD_PASS_FIXED);
    // Lighting is disabled after the material is applied, so the material cannot turn it back on.
    glDisable(GL_LIGHTING);
    kdVec3 p = m_tripod.getPosition();
    // The tripod position is the centre in pixels from the viewport centre: position (100,50) with
    // size 64x32 gives a quad from (68,34) to (132,66).
    quad(p.x - m_w / 2.0f, p.y - m_h / 2.0f, p.x + m_w / 2.0f, p.y + m_h / 2.0f);
    if (m_material)
        m_material->unapply(KD_PASS_FIXED);
    popPixelSpace();
    glPopAttrib();
    (void)pass;
}

void kdBkgImage::draw(int)
{
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    pushPixelSpace(true);
    glColor4f(1, 1, 1, 1);
    if (m_material)
        m_material->applyToRenderer(KD_PASS_FIXED);
    glDisable(GL_LIGHTING);
    // Blending is disabled again after the material, which may have enabled it.
    glDisable(GL_BLEND);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    (void)m_w;
    // The quad always covers the whole viewport, whatever the object's position or size.
    quad(-vp[2] / 2.0f, -vp[3] / 2.0f, vp[2] / 2.0f, vp[3] / 2.0f);
    if (m_material)
        m_material->unapply(KD_PASS_FIXED);
    popPixelSpace();
    glPopAttrib();
}

// --- skybox -------------------------------------------------------------------

kdSkybox::kdSkybox(const char* name) : kdObject(KD_KIND_SKYBOX, name)
{
    // Each face defaults to corners bottom-left, bottom-right, top-left, top-right mapped to
    // (0,0), (1,0), (0,1), (1,1). The skybox is left out of scene bounds.
    static const float def[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    for (auto& f : m_uv)
        std::copy(def, def + 8, f);
    setOption(KD_OBJECT_IN_SCENE_BOUNDS, false);
}

bool kdSkybox::loadFace(int face, const char* path)
{
    // Face indices follow the corner table in draw: +x, -x, +y, -y, +z, -z.
    if (face < 0 || face > 5)
        return false;
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    kdTexture* t = tm ? tm->createTexture2DFromFile(path) : nullptr;
    // A missing texture manager or a failed load returns false and leaves the face unchanged.
    if (!t)
        return false;
    t->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_CLAMP_TO_EDGE);
    t->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_CLAMP_TO_EDGE);
    t->setFilteringMode(KD_FILTER_LINEAR);
    m_faces[face] = t;
    return true;
}

void kdSkybox::setFaceTexCoords(int face, const float uv[8])
{
    if (face >= 0 && face < 6 && uv)
        std::copy(uv, uv + 8, m_uv[face]);
}

void kdSkybox::draw(int)
{
    // Corners per face as seen from inside: bottom-left, bottom-right,
    // top-left, top-right.
    static const float c[6][4][3] = {
        {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}},      // +x right
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}},  // -x left
        {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}},      // +y top
        {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}},  // -y bottom
        {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},      // +z front (behind a camera looking down -z)
        {{1, -1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},  // -z back
    };
    // The skybox draws with depth test and writes off, so anything drawn later covers it.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    kdVec3 p = m_tripod.getPosition();
    // Centred on the camera when it is the current camera's position.
    kdScene* sc = m_scene;
    if (sc && sc->getCurrentCamera())
        p = sc->getCurrentCamera()->getPosition();
    // Only translation is applied; the tripod angles do not turn the box.
    glTranslatef(p.x, p.y, p.z);
    const float s = m_size * 0.5f;
    if (m_cube) {
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_CUBE_MAP);
        m_cube->bind();
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; ++f) {
            // The order 0, 1, 3, 2 turns the table's bottom-left, bottom-right, top-left,
            // top-right into a loop around the quad.
            const int order[4] = {0, 1, 3, 2};
            for (int k : order) {
                // In cube-map mode, the unit corner direction is also the 3D texture coordinate.
                glTexCoord3f(c[f][k][0], c[f][k][1], c[f][k][2]);
                glVertex3f(c[f][k][0] * s, c[f][k][1] * s, c[f][k][2] * s);
            }
        }
        glEnd();
        glDisable(GL_TEXTURE_CUBE_MAP);
    } else {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        for (int f = 0; f < 6; ++f) {
            // A face without a texture, or whose bind fails, is skipped and leaves a gap.
            if (!m_faces[f] || !m_faces[f]->bind())
                continue;
            glBegin(GL_QUADS);
            const int order[4] = {0, 1, 3, 2};
            for (int k : order) {
                glTexCoord2f(m_uv[f][k * 2], m_uv[f][k * 2 + 1]);
                glVertex3f(c[f][k][0] * s, c[f][k][1] * s, c[f][k][2] * s);
            }
            glEnd();
        }
        // MODULATE is set back explicitly after the REPLACE used for the faces.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glPopMatrix();
    glPopAttrib();
}

// --- grid ---------------------------------------------------------------------

kdGrid::kdGrid(const char* name, float sx, float sz, int subdivisions)
    : kdObject(KD_KIND_GRID, name), m_sx(sx), m_sz(sz), m_sub(std::max(1, std::min(subdivisions, 1000)))
{
}

void kdGrid::setColor(float r, float g, float b, float a)
{
    // The colour is used as the line colour in draw.
    m_color[0] = r; m_color[1] = g; m_color[2] = b; m_color[3] = a;
}

void kdGrid::draw(int)
{
    // Lighting and texturing are switched off, and the attribute stack restores them and the
    // colour.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(m_color);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(getAbsoluteTransform().m);
    glBegin(GL_LINES);
    for (int i = 0; i <= m_sub; ++i) {
        // There are m_sub+1 lines along each axis in the local y=0 plane: sx=10 with 4
        // subdivisions gives x = -5, -2.5, 0, 2.5 and 5.
        float x = -m_sx / 2 + m_sx * i / m_sub;
        float z = -m_sz / 2 + m_sz * i / m_sub;
        glVertex3f(x, 0, -m_sz / 2); glVertex3f(x, 0, m_sz / 2);
        glVertex3f(-m_sx / 2, 0, z); glVertex3f(m_sx / 2, 0, z);
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

} // namespace Kalidor_nsp

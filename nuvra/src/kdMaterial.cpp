/*
 * Applies material and fixed render state to OpenGL through the renderer. kdStateSet stores a
 * tri-state per render state (-1 leave alone, 0 off, 1 on) and pushes only the set ones.
 * kdMaterial adds fixed-function colors, polygon modes, up to eight textures and one GPU shader
 * for each of two passes. applyToRenderer sets these up and unapply undoes the textures and the
 * shader. kdMaterialMgr owns materials and strips their pointers to textures or shaders destroyed
 * elsewhere. kdShader applies a state set with shading, culling and polygon modes.
 */
#include "nuvra/kdMaterial.h"

#include <algorithm>
#include <cstring>

#include "nuvra/kdGL.h"
#include "nuvra/kdGPUShader.h"
#include "nuvra/kdRenderer.h"
#include "nuvra/kdTexture.h"

namespace Kalidor_nsp {

namespace {
GLenum glPolygon(int mode)
{
    switch (mode) {
    case KD_POLYGON_POINT: return GL_POINT;
    case KD_POLYGON_LINE: return GL_LINE;
    default: return GL_FILL;
    }
}

void setFaces(int* modes, int faceType, int mode)
{
    // modes[0] is the front face and modes[1] the back; any other face type changes nothing.
    if (faceType == KD_FACE_FRONT || faceType == KD_FACE_FRONT_AND_BACK) modes[0] = mode;
    if (faceType == KD_FACE_BACK || faceType == KD_FACE_FRONT_AND_BACK) modes[1] = mode;
}

void applyPolygonModes(const int* modes)
{
    // Equal modes are set in one call; a negative entry leaves that face as GL has it.
    if (modes[0] >= 0 && modes[0] == modes[1]) {
        glPolygonMode(GL_FRONT_AND_BACK, glPolygon(modes[0]));
        return;
    }
    if (modes[0] >= 0) glPolygonMode(GL_FRONT, glPolygon(modes[0]));
    if (modes[1] >= 0) glPolygonMode(GL_BACK, glPolygon(modes[1]));
}
}  // namespace

void kdStateSet::set(int state, bool on)
{
    // Index 0 is never stored or applied; states run from 1.
    if (state > 0 && state < KD_STATE_COUNT)
        m_states[state] = on ? 1 : 0;
}

void kdStateSet::apply() const
{
    kdRenderer* r = kdRenderer::getInstance();
    if (!r)
        return;
    for (int s = 1; s < KD_STATE_COUNT; ++s)
        if (m_states[s] >= 0)
            r->setState(s, m_states[s] == 1);
}

void kdStateSet::clear()
{
    // Filling every byte with -1 gives -1, meaning unset, in each entry.
    std::memset(m_states, -1, sizeof m_states);
}

void kdMaterial::setAmbient(float r, float g, float b, float a)
{
    m_ambient[0] = r; m_ambient[1] = g; m_ambient[2] = b; m_ambient[3] = a;
}

void kdMaterial::setDiffuse(float r, float g, float b, float a)
{
    m_diffuse[0] = r; m_diffuse[1] = g; m_diffuse[2] = b; m_diffuse[3] = a;
}

void kdMaterial::setSpecular(float r, float g, float b, float a)
{
    m_specular[0] = r; m_specular[1] = g; m_specular[2] = b; m_specular[3] = a;
}

void kdMaterial::setPolygonMode(int faceType, int mode)
{
    setFaces(m_polygonMode, faceType, mode);
}

bool kdMaterial::addTexture(kdTexture* tex)
{
    // A ninth texture is refused, so textures use at most units base..base+7.
    if (!tex || m_textures.size() >= 8)
        return false;
    m_textures.push_back(tex);
    return true;
}

kdTexture* kdMaterial::getTexture(int unit) const
{
    return (unit >= 0 && unit < getNumTextures()) ? m_textures[unit] : nullptr;
}

void kdMaterial::setGPUShader(kdGPUShader* shader, int type)
{
    if (type == KD_SHADER_TYPE_MAIN || type == KD_SHADER_TYPE_AMBIENT)
        m_shaders[type] = shader;
}

kdGPUShader* kdMaterial::getGPUShader(int type) const
{
    return (type == KD_SHADER_TYPE_MAIN || type == KD_SHADER_TYPE_AMBIENT) ? m_shaders[type] : nullptr;
}

void kdMaterial::applyToRenderer(int pass)
{
    kdRenderer* r = kdRenderer::getInstance();
    if (!r)
        return;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m_ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_specular);
    // GL accepts shininess only in 0..128, so the value is clamped.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, m_shininess)));
    m_states.apply();
    applyPolygonModes(m_polygonMode);
    // Factors are set only when blending is explicitly on, not when it is unset.
    if (m_states.get(KD_STATE_BLENDING) == 1)
        r->setBlendingFactors(m_blendSrc, m_blendDst);
    // Texturing counts as on unless it is explicitly off, and then only when the material has
    // textures.
    const bool texturing = m_states.get(KD_STATE_TEXTURING) != 0 && !m_textures.empty();
    const int base = r->getMaterialTextureUnitBase();
    for (int i = 0; i < getNumTextures(); ++i) {
        r->setActiveTextureUnit(base + i);
        kdTexture* t = m_textures[i];
        // A texture that fails to bind has its target disabled on its unit.
        if (texturing && t->bind()) {
            r->enableTextureTarget(t->getGlTarget(), true, t->getFunctionType());
        } else {
            r->enableTextureTarget(t->getGlTarget(), false, 0);
        }
    }
    // Unit 0 is made active again so later code starts from a known unit.
    r->setActiveTextureUnit(0);
    if (pass == KD_PASS_MAIN || pass == KD_PASS_AMBIENT) {
        // Passes other than main and ambient bind no shader, leaving whatever program is in use.
        kdGPUShader* s = m_shaders[pass == KD_PASS_MAIN ? KD_SHADER_TYPE_MAIN : KD_SHADER_TYPE_AMBIENT];
        if (s)
            s->bind();
    }
}

void kdMaterial::unapply(int pass)
{
    kdRenderer* r = kdRenderer::getInstance();
    if (pass == KD_PASS_MAIN || pass == KD_PASS_AMBIENT) {
        kdGPUShader* s = m_shaders[pass == KD_PASS_MAIN ? KD_SHADER_TYPE_MAIN : KD_SHADER_TYPE_AMBIENT];
        if (s)
            s->unbind();
    }
    if (!r)
        return;
    const int base = r->getMaterialTextureUnitBase();
    // Disables units in reverse and then returns to unit 0; the shader above is unbound even
    // without a renderer.
    for (int i = getNumTextures() - 1; i >= 0; --i) {
        r->setActiveTextureUnit(base + i);
        r->enableTextureTarget(m_textures[i]->getGlTarget(), false, 0);
    }
    r->setActiveTextureUnit(0);
}

// ---------------------------------------------------------------------------

kdMaterialMgr::~kdMaterialMgr()
{
    destroyAll();
}

kdMaterial* kdMaterialMgr::createMaterial(const char* name)
{
    kdMaterial* m = new (std::nothrow) kdMaterial();
    if (!m)
        return nullptr;
    m->m_name = name ? name : "";
    m_materials.push_back(m);
    return m;
}

kdMaterial* kdMaterialMgr::getMaterialByName(const char* name)
{
    // Null or empty names find nothing; the first match wins.
    if (!name || !*name)
        return nullptr;
    for (kdMaterial* m : m_materials)
        if (m->m_name == name)
            return m;
    return nullptr;
}

void kdMaterialMgr::destroyMaterial(kdMaterial* m)
{
    auto it = std::find(m_materials.begin(), m_materials.end(), m);
    if (it == m_materials.end())
        return;
    m_materials.erase(it);
    delete m;
}

void kdMaterialMgr::destroyAll()
{
    for (kdMaterial* m : m_materials)
        delete m;
    m_materials.clear();
}

void kdMaterialMgr::forgetTexture(kdTexture* t)
{
    for (kdMaterial* m : m_materials)
        m->m_textures.erase(std::remove(m->m_textures.begin(), m->m_textures.end(), t), m->m_textures.end());
}

void kdMaterialMgr::forgetGPUShader(kdGPUShader* s)
{
    for (kdMaterial* m : m_materials)
        for (kdGPUShader*& slot : m->m_shaders)
            if (slot == s)
                slot = nullptr;
}

// ---------------------------------------------------------------------------

void kdShader::setPolygonMode(int faceType, int mode)
{
    setFaces(m_polygonMode, faceType, mode);
}

void kdShader::apply() const
{
    m_states.apply();
    // Anything other than KD_SHADING_FLAT gives smooth shading, and anything but KD_CULL_FRONT
    // culls back faces.
    glShadeModel(m_shading == KD_SHADING_FLAT ? GL_FLAT : GL_SMOOTH);
    glCullFace(m_culling == KD_CULL_FRONT ? GL_FRONT : GL_BACK);
    applyPolygonModes(m_polygonMode);
}

} // namespace Kalidor_nsp

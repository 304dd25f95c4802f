#include "nuvra/kdTexture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "nuvra/kdGL.h"
#include "nuvra/kdMaterial.h"
#include "nuvra/kdTraceMgr.h"

namespace Kalidor_nsp {

bool kdTextureData::create(int w, int h, int pixelFormat)
{
    if (!kdImage::sizeOk(w, h))
        return false;
    m_width = w;
    m_height = h;
    m_pixelFormat = pixelFormat;
    m_texels.assign(size_t(w) * h * 4, 0.0f);
    return true;
}

float* kdTextureData::getTexel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_texels.empty())
        return nullptr;
    return &m_texels[(size_t(y) * m_width + x) * 4];
}

void kdTextureData::setTexel(int x, int y, float r, float g, float b, float a)
{
    if (float* t = getTexel(x, y)) {
        t[0] = r;
        t[1] = g;
        t[2] = b;
        t[3] = a;
    }
}

void kdTextureData::fill(float r, float g, float b, float a)
{
    for (size_t i = 0; i + 3 < m_texels.size(); i += 4) {
        m_texels[i] = r;
        m_texels[i + 1] = g;
        m_texels[i + 2] = b;
        m_texels[i + 3] = a;
    }
}

int kdTextureData::getInternalFormat() const
{
    if (m_internalFormat >= 0)
        return m_internalFormat;
    switch (m_pixelFormat) {
    case KD_PIXEL_FORMAT_RGBA_FLOAT: return KD_INTERNAL_RGBA32F;
    case KD_PIXEL_FORMAT_RGBA_HALF: return KD_INTERNAL_RGBA16F;
    default: return KD_INTERNAL_RGBA8;
    }
}

void kdTextureData::setState(int state, bool on)
{
    if (state == KD_TEXDATA_MIPMAPS)
        m_mipmaps = on;
}

bool kdTextureData::getState(int state) const
{
    return state == KD_TEXDATA_MIPMAPS && m_mipmaps;
}

bool kdTextureData::setFromImage(const kdImage& img)
{
    if (!kdImage::sizeOk(img.width, img.height) || img.rgba.size() != size_t(img.width) * img.height * 4)
        return false;
    try {
        m_texels.resize(img.rgba.size());
    } catch (const std::bad_alloc&) {
        releaseTexels();
        return false;
    }
    m_width = img.width;
    m_height = img.height;
    const size_t row = size_t(m_width) * 4;
    for (int y = 0; y < m_height; ++y)  // bottom row first
        std::memcpy(&m_texels[size_t(y) * row], &img.rgba[size_t(m_height - 1 - y) * row], row * sizeof(float));
    return true;
}

void kdTextureData::releaseTexels()
{
    std::vector<float>().swap(m_texels);
}

// ---------------------------------------------------------------------------

namespace {

GLenum glInternal(int f)
{
    switch (f) {
    case KD_INTERNAL_RGBA32F: return GL_RGBA32F_ARB;
    case KD_INTERNAL_RGB32F: return GL_RGB32F_ARB;
    case KD_INTERNAL_LUMINANCE32F: return GL_LUMINANCE32F_ARB;
    case KD_INTERNAL_RGB16F: return GL_RGB16F_ARB;
    case KD_INTERNAL_RGBA16F: return GL_RGBA16F_ARB;
    default: return GL_RGBA8;
    }
}

GLenum glWrap(int m)
{
    switch (m) {
    case KD_ADDRESS_CLAMP: return GL_CLAMP;
    case KD_ADDRESS_CLAMP_TO_EDGE: return GL_CLAMP_TO_EDGE;
    case KD_ADDRESS_MIRRORED_REPEAT: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

void uploadLevel(GLenum target, const kdTextureData& d, std::vector<float>* scratch)
{
    (void)scratch;
    const float* px = const_cast<kdTextureData&>(d).getTexels();
    glTexImage2D(target, 0, glInternal(d.getInternalFormat()), d.getWidth(), d.getHeight(), 0, GL_RGBA, GL_FLOAT, px);
}

}  // namespace

kdTexture::~kdTexture()
{
    if (m_glId && !m_external && wglGetCurrentContext())
        glDeleteTextures(1, &m_glId);
}

unsigned kdTexture::getGlTarget() const
{
    return m_cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

void kdTexture::setAddressingMode(int coord, int mode)
{
    if (coord >= 0 && coord < 3) {
        m_address[coord] = mode;
        m_paramsDirty = true;
    }
}

void kdTexture::setFilteringMode(int mode)
{
    m_filter = mode;
    m_paramsDirty = true;
}

void kdTexture::setAnisotropy(float level)
{
    m_aniso = std::max(1.0f, level);
    m_paramsDirty = true;
}

void kdTexture::applyParameters()
{
    const GLenum target = getGlTarget();
    glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap(m_address[0]));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap(m_address[1]));
    if (m_cube)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap(m_address[2]));
    const bool mips = m_data.getState(KD_TEXDATA_MIPMAPS) || m_filter == KD_FILTER_TRILINEAR;
    GLenum minF = m_filter == KD_FILTER_NEAREST ? GL_NEAREST : GL_LINEAR;
    if (m_filter == KD_FILTER_TRILINEAR && mips)
        minF = GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, m_filter == KD_FILTER_NEAREST ? GL_NEAREST : GL_LINEAR);
    if (GLEW_EXT_texture_filter_anisotropic) {
        float maxAniso = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(m_aniso, maxAniso));
    }
    m_paramsDirty = false;
}

bool kdTexture::upload()
{
    if (!m_glId)
        glGenTextures(1, &m_glId);
    const GLenum target = getGlTarget();
    glBindTexture(target, m_glId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool mips = m_data.getState(KD_TEXDATA_MIPMAPS) || m_filter == KD_FILTER_TRILINEAR;
    if (m_cube) {
        for (int f = 0; f < 6; ++f)
            uploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, m_faces[f], nullptr);
    } else {
        uploadLevel(GL_TEXTURE_2D, m_data, nullptr);
    }
    if (mips && glGenerateMipmapEXT)
        glGenerateMipmapEXT(target);
    m_dirty = false;
    m_paramsDirty = true;
    return true;
}

bool kdTexture::bind()
{
    const GLenum target = getGlTarget();
    if (!m_external && m_dirty) {
        bool have = m_cube ? m_faces[0].getTexels() != nullptr : m_data.getTexels() != nullptr;
        if (!have)
            return false;
        upload();
    } else {
        glBindTexture(target, m_glId);
    }
    if (m_paramsDirty)
        applyParameters();
    return m_glId != 0;
}

void kdTexture::unbind()
{
    glBindTexture(getGlTarget(), 0);
}

// ---------------------------------------------------------------------------

kdTextureMgr::~kdTextureMgr()
{
    destroyAll();
}

kdTexture* kdTextureMgr::adopt(kdTexture* t, const char* name)
{
    if (!t)
        return nullptr;
    try {
        t->m_name = name ? name : "";
        m_textures.push_back(t);
    } catch (const std::bad_alloc&) {
        delete t;
        return nullptr;
    }
    return t;
}

kdTexture* kdTextureMgr::createTexture2D(const char* name)
{
    return adopt(new (std::nothrow) kdTexture(), name);
}

kdTexture* kdTextureMgr::createTexture2DFromFile(const char* path, int pixelFormat)
{
    kdImage img;
    if (!img.load(path)) {
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_ERROR, "texture file not loaded: %s", path ? path : "(null)");
        return nullptr;
    }
    kdTexture* tex = adopt(new (std::nothrow) kdTexture(), path);
    if (!tex)
        return nullptr;
    if (!tex->m_data.setFromImage(img)) {
        destroyTexture(tex);
        return nullptr;
    }
    tex->m_data.setPixelFormat(pixelFormat);
    return tex;
}

kdTexture* kdTextureMgr::createTexture2DFromMemory(const char* name, const void* data, size_t size, int pixelFormat)
{
    kdImage img;
    if (!img.decode(static_cast<const uint8_t*>(data), size)) {
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_ERROR, "texture picture not decoded: %s", name ? name : "(unnamed)");
        return nullptr;
    }
    kdTexture* tex = adopt(new (std::nothrow) kdTexture(), name);
    if (!tex)
        return nullptr;
    if (!tex->m_data.setFromImage(img)) {
        destroyTexture(tex);
        return nullptr;
    }
    tex->m_data.setPixelFormat(pixelFormat);
    return tex;
}

kdCubeMap* kdTextureMgr::createCubeMap(const char* name, const kdImage faces[6])
{
    kdCubeMap* cube = new (std::nothrow) kdCubeMap();
    if (!cube)
        return nullptr;
    for (int f = 0; f < 6; ++f) {
        // Cube faces go up rows top to bottom (the cube-map convention).
        kdImage flipped;
        try {
            flipped = faces[f];
        } catch (const std::bad_alloc&) {
            delete cube;
            return nullptr;
        }
        flipped.flipVertical();
        if (!cube->m_faces[f].setFromImage(flipped)) {
            delete cube;
            return nullptr;
        }
        cube->m_faces[f].setPixelFormat(KD_PIXEL_FORMAT_RGBA_FLOAT);
        cube->m_faces[f].setInternalFloatPixelFormat(KD_INTERNAL_RGBA16F);
    }
    adopt(cube, name);
    return cube;
}

kdTexture* kdTextureMgr::getTextureByName(const char* name)
{
    for (kdTexture* t : m_textures)
        if (name && t->m_name == name)
            return t;
    return nullptr;
}

void kdTextureMgr::destroyTexture(kdTexture* tex)
{
    auto it = std::find(m_textures.begin(), m_textures.end(), tex);
    if (it == m_textures.end())
        return;
    m_textures.erase(it);
    if (kdMaterialMgr* mm = kdMaterialMgr::getInstance())
        mm->forgetTexture(tex);
    delete tex;
}

void kdTextureMgr::destroyAll()
{
    for (kdTexture* t : m_textures)
        delete t;
    m_textures.clear();
}

} // namespace Kalidor_nsp

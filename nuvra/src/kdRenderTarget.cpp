/*
 * Wraps an EXT framebuffer object holding either several color textures plus an optional depth
 * renderbuffer, or a single depth texture, so drawing can be redirected into it. Textures are
 * registered with the texture manager through adopt(), with m_external set and dirty flags
 * cleared, because their GL names are generated and filled here. create() and createDepthTarget()
 * both release first, so a target can be rebuilt in place. activate() and deactivate() must be
 * paired, since deactivate rebinds the framebuffer saved by activate. kdRenderTargetMgr deletes
 * the targets it creates on request or all at once, and the file also holds the GL side of the
 * RGBE cube map loader.
 */
#include "nuvra/kdRenderTarget.h"

#include <algorithm>

#include "nuvra/kdGL.h"
#include "nuvra/kdRgbeReader.h"
#include "nuvra/kdTexture.h"
#include "nuvra/kdTraceMgr.h"

namespace Kalidor_nsp {

namespace {
// Maps the engine's internal-format constant to a GL color internal format; any unlisted value
// falls back to GL_RGBA8.
GLenum targetInternal(int f)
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
// Depth renderbuffer format; any value other than 16 or 32 bits yields 24-bit depth.
GLenum depthInternal(int f)
{
    switch (f) {
    case KD_DEPTH_16: return GL_DEPTH_COMPONENT16;
    case KD_DEPTH_32: return GL_DEPTH_COMPONENT32;
    default: return GL_DEPTH_COMPONENT24;
    }
}
}  // namespace

kdRenderTarget::~kdRenderTarget()
{
    release();
}

void kdRenderTarget::release()
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    // GL names can only be deleted with a context current; without one they are just zeroed, and
    // the manager entries are still dropped.
    const bool ctx = wglGetCurrentContext() != nullptr;
    for (kdTexture* t : m_colors) {
        if (ctx && t->m_glId) glDeleteTextures(1, &t->m_glId);
        t->m_glId = 0;
        // destroyTexture receives the object even when its GL name was not deleted, so the
        // pointers in m_colors are dead after this loop.
        if (tm) tm->destroyTexture(t);
    }
    m_colors.clear();
    if (m_depth) {
        if (ctx && m_depth->m_glId) glDeleteTextures(1, &m_depth->m_glId);
        m_depth->m_glId = 0;
        if (tm) tm->destroyTexture(m_depth);
        m_depth = nullptr;
    }
    // Extension pointers are checked because they stay null until glewInit has run.
    if (ctx && m_depthRb && glDeleteRenderbuffersEXT) glDeleteRenderbuffersEXT(1, &m_depthRb);
    if (ctx && m_fbo && glDeleteFramebuffersEXT) glDeleteFramebuffersEXT(1, &m_fbo);
    // Zeroing both names means a second release, such as the destructor's after an explicit call,
    // deletes nothing more.
    m_depthRb = m_fbo = 0;
}

int kdRenderTarget::create(int width, int height, int colorTargets, int /*pixelFormat*/, int internalFormat, int depthFormat)
{
    // Releasing first lets a target be recreated with a new size or layout without keeping the
    // previous FBO.
    release();
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    // Without GL 2.0 only one color attachment is allowed, and the limit is clamped to 8 to fit
    // the buffers array; e.g. a driver reporting 4 draw buffers rejects colorTargets 5 with 1.
    GLint maxBuffers = 1;
    if (GLEW_VERSION_2_0)
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxBuffers);
    // Returns 1 on any failure and 0 on success; no GL object exists before this check passes.
    if (!tm || !glGenFramebuffersEXT || width < 1 || height < 1 || width > 16384 || height > 16384 || colorTargets < 0 ||
        colorTargets > std::min<int>(maxBuffers, 8))
        return 1;
    m_width = width;
    m_height = height;
    glGenFramebuffersEXT(1, &m_fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_fbo);
    GLenum buffers[8];
    for (int i = 0; i < colorTargets; ++i) {
        // Every color texture is named <target>_color; a failed allocation stops the loop and is
        // caught by the count check after completeness.
        kdTexture* t = tm->adopt(new (std::nothrow) kdTexture(), (m_name + "_color").c_str());
        if (!t) break;
        t->m_external = true;
        t->m_dirty = false;
        t->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_CLAMP_TO_EDGE);
        t->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_CLAMP_TO_EDGE);
        glGenTextures(1, &t->m_glId);
        glBindTexture(GL_TEXTURE_2D, t->m_glId);
        // Null data only allocates storage of the chosen internal format; pixelFormat is not used.
        glTexImage2D(GL_TEXTURE_2D, 0, targetInternal(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Parameters were set directly on GL, so they are marked as already applied.
        t->m_paramsDirty = false;
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D, t->m_glId, 0);
        // Attachment i is written to draw buffer slot i once glDrawBuffers is called below.
        buffers[i] = GL_COLOR_ATTACHMENT0_EXT + i;
        m_colors.push_back(t);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (depthFormat != KD_DEPTH_NONE) {
        glGenRenderbuffersEXT(1, &m_depthRb);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_depthRb);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depthInternal(depthFormat), width, height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_depthRb);
    }
    // An FBO's default draw buffer is already attachment 0, so glDrawBuffers is only needed for
    // two or more textures.
    if (m_colors.size() > 1 && glDrawBuffers)
        glDrawBuffers(static_cast<GLsizei>(m_colors.size()), buffers);
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // The FBO is unbound on both paths, so creation leaves the window framebuffer bound.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // A short count means a texture allocation failed; e.g. 3 requested but 2 made is handled like
    // an incomplete FBO and everything is released.
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT || int(m_colors.size()) != colorTargets) {
        if (kdTraceMgr* tr = kdTraceMgr::getInstance())
            tr->logTrace(KD_TRACE_ERROR, "render target %s incomplete (0x%x)", m_name.c_str(), status);
        release();
        return 1;
    }
    return 0;
}

// Builds a depth-only target whose 24-bit depth texture can be sampled afterwards; returns 1 on
// failure and 0 on success.
int kdRenderTarget::createDepthTarget(int width, int height)
{
    release();
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (!tm || !glGenFramebuffersEXT || width < 1 || height < 1 || width > 16384 || height > 16384)
        return 1;
    m_width = width;
    m_height = height;
    m_depth = tm->adopt(new (std::nothrow) kdTexture(), (m_name + "_depth").c_str());
    if (!m_depth)
        return 1;
    m_depth->m_external = true;
    m_depth->m_dirty = false;
    m_depth->m_paramsDirty = false;
    glGenTextures(1, &m_depth->m_glId);
    glBindTexture(GL_TEXTURE_2D, m_depth->m_glId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling the depth texture returns depth replicated into luminance.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffersEXT(1, &m_fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, m_depth->m_glId, 0);
    // With no color attachment, draw and read buffers must be none or the EXT completeness check
    // fails.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Unlike create(), this failure is not traced; both release and return 1.
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        release();
        return 1;
    }
    return 0;
}

void kdRenderTarget::activate()
{
    if (!m_fbo)
        return;
    // Saving the current binding lets targets nest. The viewport is set to the target size and
    // deactivate does not restore it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &m_prevFbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_fbo);
    glViewport(0, 0, m_width, m_height);
}

void kdRenderTarget::deactivate()
{
    // Only meaningful after activate on the same target.
    if (m_fbo)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(m_prevFbo));
}

kdRenderTargetMgr::~kdRenderTargetMgr()
{
    destroyAll();
}

kdRenderTarget* kdRenderTargetMgr::createRenderTarget(const char* name)
{
    kdRenderTarget* rt = new (std::nothrow) kdRenderTarget();
    if (!rt)
        return nullptr;
    // A null name becomes empty and then prefixes texture names as _color or _depth.
    rt->m_name = name ? name : "";
    m_targets.push_back(rt);
    return rt;
}

void kdRenderTargetMgr::destroyRenderTarget(kdRenderTarget* rt)
{
    // Pointers not created here are ignored rather than deleted.
    auto it = std::find(m_targets.begin(), m_targets.end(), rt);
    if (it == m_targets.end())
        return;
    m_targets.erase(it);
    delete rt;
}

void kdRenderTargetMgr::destroyAll()
{
    // Deleting each target runs release(), so GL names are freed only if a context is current
    // here.
    for (kdRenderTarget* rt : m_targets)
        delete rt;
    m_targets.clear();
}

// The GL side of the RGBE reader.
kdCubeMap* kdRgbeReader::loadRGBECubeMap(const char* path)
{
    // loadCrossFaces fills all six faces from the file; any result other than KD_RGBE_OK is logged
    // and null is returned.
    kdImage faces[6];
    kdRgbeResult r = loadCrossFaces(path, faces);
    if (r != KD_RGBE_OK) {
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_ERROR, "HDR cube map %s not loaded: %s", path ? path : "(null)", resultText(r));
        return nullptr;
    }
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    kdCubeMap* cube = tm ? tm->createCubeMap(path, faces) : nullptr;
    if (cube) {
        cube->setFilteringMode(KD_FILTER_LINEAR);
        // A bind and unbind right after creation lets bind() do its work now rather than at first
        // draw.
        cube->bind();
        cube->unbind();
    }
    return cube;
}

} // namespace Kalidor_nsp

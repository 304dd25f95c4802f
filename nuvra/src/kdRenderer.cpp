/*
 * Drives OpenGL on Windows: it makes WGL contexts for existing windows, reads driver capabilities,
 * and offers a thin state and drawing API over fixed-function GL. Each kdRenderWindow holds a
 * device context and a GL context; kdRenderer owns the windows, shares objects from the first
 * window's context into later ones, and keeps the window current on the calling thread in a
 * thread-local pointer. Most calls act on whatever context is current, so a window must be made
 * current first (creating one leaves it current). Fonts are GDI bitmap display lists drawn at
 * window positions, and beginText and endText bracket text drawing by pushing and popping GL
 * attributes.
 */
#include "nuvra/kdRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "nuvra/kdGL.h"
#include "nuvra/kdObject.h"
#include "nuvra/kdTexture.h"
#include "nuvra/kdTraceMgr.h"

namespace Kalidor_nsp {

namespace {

// Sends one-argument messages to the tracer; callers pass a format with a single %s, and nothing
// is logged when no tracer exists.
void trace(int level, const char* fmt, const char* arg)
{
    if (kdTraceMgr* t = kdTraceMgr::getInstance())
        t->logTrace(level, fmt, arg);
}

// The render window current on each thread.
thread_local kdRenderWindow* t_current = nullptr;

// Window class of the probe window; the registration lasts for the process, so later probes reuse
// it.
const char kDummyClass[] = "NuvraPixelFormatProbe";

// Finds a multisampled pixel format through WGL_ARB_pixel_format, using a
// throw-away window and context. 0 when there is none.
int chooseMultisampleFormat(int colorBits, int depthBits, int stencilBits, int samples, bool doubleBuffer)
{
    // WGL_ARB_pixel_format can only be queried through a current context, and a window's pixel
    // format can be set only once, so a hidden popup gets a plain format just to load the
    // extension.
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = inst;
    wc.lpszClassName = kDummyClass;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    HWND wnd = CreateWindowA(kDummyClass, "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, inst, nullptr);
    if (!wnd)
        return 0;
    HDC dc = GetDC(wnd);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    int pf = ChoosePixelFormat(dc, &pfd);
    int result = 0;
    HGLRC rc = nullptr;
    // The caller's current context is saved and restored afterwards, so probing does not disturb
    // another window.
    HGLRC prevRc = wglGetCurrentContext();
    HDC prevDc = wglGetCurrentDC();
    if (pf && SetPixelFormat(dc, pf, &pfd) && (rc = wglCreateContext(dc)) != nullptr && wglMakeCurrent(dc, rc)) {
        // glewInit loads wglChoosePixelFormatARB; the pointer stays null when the driver lacks the
        // extension.
        glewInit();
        if (wglChoosePixelFormatARB) {
            const int attribs[] = {WGL_DRAW_TO_WINDOW_ARB, GL_TRUE, WGL_SUPPORT_OPENGL_ARB, GL_TRUE,
                                   WGL_DOUBLE_BUFFER_ARB, doubleBuffer ? GL_TRUE : GL_FALSE,
                                   WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB, WGL_COLOR_BITS_ARB, colorBits,
                                   WGL_DEPTH_BITS_ARB, depthBits, WGL_STENCIL_BITS_ARB, stencilBits,
                                   WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, samples, 0};
            int formats[4] = {};
            UINT count = 0;
            // The first match is taken; the extension returns formats sorted best first.
            if (wglChoosePixelFormatARB(dc, attribs, nullptr, 4, formats, &count) && count > 0)
                result = formats[0];
        }
    }
    wglMakeCurrent(prevDc, prevRc);
    if (rc)
        wglDeleteContext(rc);
    // Only the format index survives; the probe window and its context are destroyed here.
    ReleaseDC(wnd, dc);
    DestroyWindow(wnd);
    return result;
}

}  // namespace

// --- hardware caps ------------------------------------------------------------

int kdHardwareCaps::vendorFromString(const char* v)
{
    // Lower-cases up to 127 characters into a zero-filled buffer, then matches substrings in
    // order. E.g. "ATI Technologies Inc." yields KD_VENDOR_AMD, while a bare "ATI" matches only
    // through the exact comparison since "ati " needs a trailing space. Empty input gives
    // KD_VENDOR_UNKNOWN, any other unmatched text KD_VENDOR_OTHER.
    if (!v)
        return KD_VENDOR_UNKNOWN;
    char low[128] = {};
    for (size_t i = 0; i + 1 < sizeof low && v[i]; ++i)
        low[i] = static_cast<char>(v[i] >= 'A' && v[i] <= 'Z' ? v[i] + 32 : v[i]);
    if (std::strstr(low, "nvidia")) return KD_VENDOR_NVIDIA;
    if (std::strstr(low, "ati ") || std::strstr(low, "ati technologies") || std::strstr(low, "amd") || std::strcmp(low, "ati") == 0)
        return KD_VENDOR_AMD;
    if (std::strstr(low, "intel")) return KD_VENDOR_INTEL;
    if (std::strstr(low, "s3 ")) return KD_VENDOR_S3;
    return low[0] ? KD_VENDOR_OTHER : KD_VENDOR_UNKNOWN;
}

// Must run with a context current and after glewInit, since glGetString and the GLEW flags both
// read the current context.
void kdHardwareCaps::read()
{
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return std::string(s ? reinterpret_cast<const char*>(s) : "");
    };
    m_vendorName = str(GL_VENDOR);
    m_renderer = str(GL_RENDERER);
    m_version = str(GL_VERSION);
    m_vendor = vendorFromString(m_vendorName.c_str());
    // The version string begins with major.minor, e.g. "2.1.2 ..." gives 2 and 1; anything
    // unparseable is taken as 1.1.
    if (std::sscanf(m_version.c_str(), "%d.%d", &m_major, &m_minor) != 2) {
        m_major = 1;
        m_minor = 1;
    }
    const bool gl20 = m_major >= 2;
    // Every flag is reset first, so rereading on another context drops capabilities it lacks.
    std::fill(std::begin(m_caps), std::end(m_caps), false);
    m_caps[KD_CAP_MULTITEXTURE] = GLEW_VERSION_1_3 || GLEW_ARB_multitexture;
    m_caps[KD_CAP_VERTEX_BUFFERS] = GLEW_VERSION_1_5 || GLEW_ARB_vertex_buffer_object;
    m_caps[KD_CAP_FRAMEBUFFER_OBJECTS] = GLEW_EXT_framebuffer_object || GLEW_ARB_framebuffer_object;
    m_caps[KD_CAP_POINT_SPRITES] = gl20 || GLEW_ARB_point_sprite;
    m_caps[KD_CAP_OPENGL_2_0] = gl20;
    m_caps[KD_CAP_INSTANCING] = GLEW_VERSION_3_1 || GLEW_ARB_draw_instanced || GLEW_EXT_draw_instanced;
    m_caps[KD_CAP_FLOAT_TEXTURES] = GLEW_VERSION_3_0 || GLEW_ARB_texture_float;
    m_caps[KD_CAP_ANISOTROPY] = GLEW_EXT_texture_filter_anisotropic;
    GLint v = 0;
    // These limits are GL 2.0 queries; on older contexts the fields are not written.
    if (gl20) {
        glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &v);
        m_maxVertexUniforms = v;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &v);
        m_maxDrawBuffers = v;
        glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &v);
        m_maxVertexTextureUnits = v;
    }
    v = 1;
    // The default of 1 remains if the query fails.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    m_maxTextureUnits = v;
    glGetError();  // queries a profile lacks are not failures
}

// --- render window ------------------------------------------------------------

bool kdRenderWindow::create(HWND__* hwnd, int w, int h, int colorBits, int depthBits, int stencilBits, int samples, int buffering, int swapInterval,
                            HGLRC__* share)
{
    // Steps run in a fixed order: pixel format, context, optional sharing, make current, GLEW,
    // caps. A false return leaves partial state that the caller clears with release().
    m_hwnd = hwnd;
    m_width = w;
    m_height = h;
    m_dc = GetDC(hwnd);
    if (!m_dc)
        return false;
    // Any buffering value other than KD_SINGLE_BUFFER means double buffering.
    const bool dbl = buffering != KD_SINGLE_BUFFER;
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (dbl ? PFD_DOUBLEBUFFER : 0);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(colorBits);
    pfd.cDepthBits = static_cast<BYTE>(depthBits);
    pfd.cStencilBits = static_cast<BYTE>(stencilBits);
    pfd.iLayerType = PFD_MAIN_PLANE;
    int pf = 0;
    // If multisampling is asked for but no such format exists, the plain ChoosePixelFormat result
    // is used and m_samples later reports 0.
    if (samples > 0)
        pf = chooseMultisampleFormat(colorBits, depthBits, stencilBits, samples, dbl);
    if (!pf)
        pf = ChoosePixelFormat(m_dc, &pfd);
    if (!pf) {
        trace(KD_TRACE_ERROR, "no pixel format for the render window %s", m_name.c_str());
        return false;
    }
    // DescribePixelFormat fills pfd with the chosen format's real description before
    // SetPixelFormat, which can succeed only once per window.
    DescribePixelFormat(m_dc, pf, sizeof pfd, &pfd);
    if (!SetPixelFormat(m_dc, pf, &pfd)) {
        trace(KD_TRACE_ERROR, "pixel format not set on the window %s", "(SetPixelFormat failed)");
        return false;
    }
    m_rc = wglCreateContext(m_dc);
    if (!m_rc) {
        trace(KD_TRACE_ERROR, "OpenGL context not created %s", "");
        return false;
    }
    // Objects (textures, buffers, shaders) are shared between the windows;
    // the new context must never have been current for that.
    if (share && !wglShareLists(share, m_rc))
        trace(KD_TRACE_WARNING, "render window: %s", "objects not shared with the other windows");
    if (!wglMakeCurrent(m_dc, m_rc))
        return false;
    // glewInit runs per context because entry points can differ between contexts.
    if (glewInit() != GLEW_OK) {
        trace(KD_TRACE_ERROR, "OpenGL entry points not loaded %s", "");
        return false;
    }
    m_caps.read();
    m_samples = 0;
    if (GLEW_VERSION_1_3 || GLEW_ARB_multisample) {
        GLint sb = 0, s = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sb);
        glGetIntegerv(GL_SAMPLES, &s);
        // The sample count counts only when a sample buffer exists; e.g. sb 0 with s 4 yields 0.
        m_samples = sb ? s : 0;
    }
    // The interval applies to the now-current context; 1 syncs swaps to vertical blank, 0 does
    // not.
    if (wglSwapIntervalEXT)
        wglSwapIntervalEXT(swapInterval);
    return true;
}

void kdRenderWindow::release()
{
    // The context is made non-current first, so this thread keeps no binding to a deleted context.
    if (m_rc) {
        if (wglGetCurrentContext() == m_rc)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_rc);
        m_rc = nullptr;
    }
    if (m_dc) {
        // The DC goes back to its window; both handles are nulled, so release can run twice.
        ReleaseDC(m_hwnd, m_dc);
        m_dc = nullptr;
    }
}

// --- font ---------------------------------------------------------------------

void kdFont::draw()
{
    // Draws with the window current on this thread; with no glyph lists, no text or no current
    // window it returns silently.
    if (!m_listBase || m_text.empty() || !t_current)
        return;
    glColor4fv(m_color);
    // Window positions count up from the bottom while m_y counts down from the top; e.g. height
    // 600, m_y 10, m_pixelHeight 16 gives baseline 574.
    const int baseline = t_current->getHeight() - (m_y + m_pixelHeight);
    int x = m_x;
    for (unsigned char ch : m_text) {
        // Without glWindowPos2i each glyph continues from the raster position left by the previous
        // bitmap.
        if (glWindowPos2i)
            glWindowPos2i(x, baseline);
        glCallList(m_listBase + ch);
        // A zero advance, as when the width query failed, falls back to half the pixel height.
        x += m_advance[ch] > 0 ? m_advance[ch] : m_pixelHeight / 2;
    }
}

// --- renderer -----------------------------------------------------------------

kdRenderer::~kdRenderer()
{
    // Windows are released in creation order, the first being the context later windows shared
    // objects with.
    for (kdRenderWindow* w : m_windows) {
        w->release();
        delete w;
    }
    m_windows.clear();
}

kdRenderWindow* kdRenderer::createRenderWindow(HWND__* hwnd, int width, int height, int colorBits, int depthBits,
                                               int stencilBits, int samples, int buffering, int fullscreen, int swapInterval)
{
    // IsWindow rejects handles of destroyed windows before any GDI call.
    if (!hwnd || !IsWindow(hwnd)) {
        trace(KD_TRACE_ERROR, "render window: %s", "no window");
        return nullptr;
    }
    if (fullscreen != KD_WINDOWED)
        trace(KD_TRACE_WARNING, "render window: %s", "full screen not supported, windowed instead");
    kdRenderWindow* w = new (std::nothrow) kdRenderWindow();
    if (!w)
        return nullptr;
    // A context to share objects with, made before the new one is current.
    HGLRC share = m_windows.empty() ? nullptr : m_windows.front()->m_rc;
    if (!w->create(hwnd, width, height, colorBits, depthBits, stencilBits, samples, buffering, swapInterval, share)) {
        w->release();
        delete w;
        // A failed create may have made its own context current and release then cleared it, so
        // the previous current window is restored.
        if (t_current)
            wglMakeCurrent(t_current->m_dc, t_current->m_rc);
        return nullptr;
    }
    m_windows.push_back(w);
    // create made the new context current, so the new window becomes this thread's current window.
    t_current = w;
    return w;
}

void kdRenderer::destroyRenderWindow(kdRenderWindow* win)
{
    // Unknown pointers are ignored; release unbinds the context from this thread if it is current.
    auto it = std::find(m_windows.begin(), m_windows.end(), win);
    if (it == m_windows.end())
        return;
    m_windows.erase(it);
    if (t_current == win)
        t_current = nullptr;
    win->release();
    delete win;
}

bool kdRenderer::setCurrentRenderWindow(kdRenderWindow* win)
{
    // Null makes no context current and always succeeds.
    if (!win) {
        wglMakeCurrent(nullptr, nullptr);
        t_current = nullptr;
        return true;
    }
    if (std::find(m_windows.begin(), m_windows.end(), win) == m_windows.end())
        return false;
    // A window already current skips wglMakeCurrent; a failed switch leaves t_current unchanged.
    if (wglGetCurrentContext() != win->m_rc && !wglMakeCurrent(win->m_dc, win->m_rc))
        return false;
    t_current = win;
    return true;
}

kdRenderWindow* kdRenderer::getCurrentRenderWindow() const
{
    return t_current;
}

void kdRenderer::displayCurrentRenderWindow()
{
    // Presents the back buffer of this thread's current window; it has effect only for
    // double-buffered formats.
    if (t_current && t_current->m_dc)
        SwapBuffers(t_current->m_dc);
}

void kdRenderer::initCurrentRenderWindowStates()
{
    if (!t_current)
        return;
    // Default state for a new context: LEQUAL depth, counter-clockwise front faces with back
    // culling, and renormalized normals so scaled models light correctly.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    // A local viewer computes specular from the true eye direction instead of a fixed one.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glViewport(0, 0, t_current->getWidth(), t_current->getHeight());
    if (t_current->getMultisampleCount() > 0)
        glEnable(GL_MULTISAMPLE);
}

int kdRenderer::getMultisampleCount() const
{
    return t_current ? t_current->getMultisampleCount() : 0;
}

void kdRenderer::frameBegin(int)
{
    // Masks are re-enabled because glClear honours them; a frame ended with writes disabled would
    // otherwise leave depth or color uncleared.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void kdRenderer::frameEnd(int)
{
    // glFlush only submits commands; presenting happens in displayCurrentRenderWindow.
    glFlush();
}

void kdRenderer::setClearColor(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
}

void kdRenderer::clear(int flags)
{
    GLbitfield bits = 0;
    // Engine flags are translated bit by bit; zero flags produce glClear(0), which clears nothing.
    if (flags & KD_CLEAR_COLOR) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & KD_CLEAR_DEPTH) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & KD_CLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    glClear(bits);
}

void kdRenderer::setState(int state, bool on)
{
    auto cap = [on](GLenum e) { on ? glEnable(e) : glDisable(e); };
    switch (state) {
    case KD_STATE_VSYNC:
        // Acts on the current context only.
        if (wglSwapIntervalEXT) wglSwapIntervalEXT(on ? 1 : 0);
        break;
    case KD_STATE_LIGHTING: cap(GL_LIGHTING); break;
    case KD_STATE_TWO_SIDED_LIGHTING: glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE); break;
    case KD_STATE_SEPARATE_SPECULAR:
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, on ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        break;
    case KD_STATE_TEXTURING: cap(GL_TEXTURE_2D); break;
    case KD_STATE_FACE_CULLING: cap(GL_CULL_FACE); break;
    case KD_STATE_DEPTH_TEST: cap(GL_DEPTH_TEST); break;
    case KD_STATE_DEPTH_WRITE: glDepthMask(on ? GL_TRUE : GL_FALSE); break;
    case KD_STATE_BLENDING: cap(GL_BLEND); break;
    case KD_STATE_COLOR_WRITE: glColorMask(on, on, on, on); break;
    case KD_STATE_ALPHA_TEST:
        cap(GL_ALPHA_TEST);
        // The alpha function is reset to greater than 0 on every call, even when disabling, so
        // fully transparent texels are discarded whenever the test is on.
        glAlphaFunc(GL_GREATER, 0.0f);
        break;
    default: break;
    }
}

bool kdRenderer::getState(int state) const
{
    // States without a query here, such as vsync, the lighting-model settings or color write,
    // report false.
    switch (state) {
    case KD_STATE_LIGHTING: return glIsEnabled(GL_LIGHTING);
    case KD_STATE_TEXTURING: return glIsEnabled(GL_TEXTURE_2D);
    case KD_STATE_FACE_CULLING: return glIsEnabled(GL_CULL_FACE);
    case KD_STATE_DEPTH_TEST: return glIsEnabled(GL_DEPTH_TEST);
    case KD_STATE_BLENDING: return glIsEnabled(GL_BLEND);
    case KD_STATE_ALPHA_TEST: return glIsEnabled(GL_ALPHA_TEST);
    case KD_STATE_DEPTH_WRITE: {
        GLboolean b = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &b);
        return b != GL_FALSE;
    }
    default: return false;
    }
}

void kdRenderer::setDepthComparisonMode(int mode)
{
    // The index follows the engine's mode numbering; e.g. mode 5 selects GL_LEQUAL, and
    // out-of-range modes leave the function unchanged.
    static const GLenum modes[] = {GL_NEVER, GL_ALWAYS, GL_LESS, GL_GREATER, GL_EQUAL, GL_LEQUAL, GL_GEQUAL, GL_NOTEQUAL};
    if (mode >= 0 && mode < 8)
        glDepthFunc(modes[mode]);
}

void kdRenderer::setBlendingFactors(int src, int dst)
{
    static const GLenum f[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
    // Both factors must lie in 0..9 or nothing changes; e.g. src 2 with dst 5 gives SRC_ALPHA,
    // ONE_MINUS_SRC_ALPHA.
    if (src >= 0 && src < 10 && dst >= 0 && dst < 10)
        glBlendFunc(f[src], f[dst]);
}

void kdRenderer::setSceneAmbientColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
}

void kdRenderer::setViewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
}

void kdRenderer::setActiveTextureUnit(int unit)
{
    // Units outside 0..31 or a missing entry point are ignored silently.
    if (glActiveTexture && unit >= 0 && unit < 32)
        glActiveTexture(GL_TEXTURE0 + unit);
}

int kdRenderer::getActiveTextureUnit() const
{
    GLint u = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &u);
    // Returns a zero-based index; e.g. GL_TEXTURE3 reads as 3.
    return u - GL_TEXTURE0;
}

void kdRenderer::enableTextureTarget(unsigned glTarget, bool on, int function)
{
    if (on) {
        glEnable(glTarget);
        static const GLint f[] = {GL_MODULATE, GL_REPLACE, GL_ADD, GL_DECAL};
        // Out-of-range functions fall back to modulate.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (function >= 0 && function < 4) ? f[function] : GL_MODULATE);
    } else {
        glDisable(glTarget);
    }
}

void kdRenderer::bindTexture(int unit, kdTexture* tex)
{
    // The active unit stays at unit afterwards; a null texture only switches units.
    setActiveTextureUnit(unit);
    if (tex)
        tex->bind();
}

void kdRenderer::setTextureMatrix(int unit, const kdMat4& m)
{
    setActiveTextureUnit(unit);
    // The texture matrix stack is per unit, so the unit must be active before loading; modelview
    // and unit 0 are restored after.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(m.m);
    glMatrixMode(GL_MODELVIEW);
    setActiveTextureUnit(0);
    // For units 0..7 this records whether the matrix differs bytewise from a default-constructed
    // kdMat4.
    if (unit >= 0 && unit < 8)
        m_heldTexMatrix[unit] = std::memcmp(m.m, kdMat4().m, sizeof m.m) != 0;
}

void kdRenderer::setDepthCompare(int unit, bool on)
{
    setActiveTextureUnit(unit);
    // Acts on the 2D texture bound to that unit; with compare on, sampling returns whether r is
    // less than or equal to the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, on ? GL_COMPARE_R_TO_TEXTURE : GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    setActiveTextureUnit(0);
}

void kdRenderer::bindMesh(kdMesh* mesh)
{
    if (mesh)
        mesh->bindBuffers();
}

void kdRenderer::drawMesh(kdMesh* mesh)
{
    if (!mesh)
        return;
    // The mesh transform is multiplied onto the current modelview, normally the camera view, and
    // popped after, so meshes do not affect each other.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(mesh->getAbsoluteTransform().m);
    mesh->drawElements(1);
    glPopMatrix();
}

void kdRenderer::drawMeshInstanced(kdMesh* mesh)
{
    if (!mesh)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(mesh->getAbsoluteTransform().m);
    // One instance is a plain draw (gl_InstanceID 0), never two.
    mesh->drawElements(m_instances < 1 ? 1 : m_instances);
    glPopMatrix();
}

void kdRenderer::unbindMesh(kdMesh* mesh)
{
    if (mesh)
        mesh->unbindBuffers();
}

void kdRenderer::drawFullscreenQuad(int w, int h)
{
    // Both matrices are saved and restored so the quad leaves the scene's camera intact; the
    // viewport is left at w by h.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Ortho over 0..w and 0..h makes one unit one pixel, and the texture coordinates span the
    // whole texture.
    glLoadMatrixf(kdMat4::ortho(0, float(w), 0, float(h), -1, 1).m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, w, h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(1, 0); glVertex2f(float(w), 0);
    glTexCoord2f(1, 1); glVertex2f(float(w), float(h));
    glTexCoord2f(0, 1); glVertex2f(0, float(h));
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void kdRenderer::drawPointSprites(int count, const float* positions, const float* colors, const float* texCoord0, float size)
{
    if (count <= 0 || !positions)
        return;
    // Enable and point state are pushed, but client array state is not covered by glPushAttrib, so
    // the arrays are disabled by hand below.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
    glEnable(GL_POINT_SPRITE);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    // Program point size lets a vertex shader set each point's size; glPointSize applies
    // otherwise.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glPointSize(size);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Positions, colors and texture coordinates are 4 floats per point, tightly packed.
    glVertexPointer(4, GL_FLOAT, 0, positions);
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colors);
    }
    if (texCoord0) {
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(4, GL_FLOAT, 0, texCoord0);
    }
    glDrawArrays(GL_POINTS, 0, count);
    // All three arrays are disabled even if unused, so none stays enabled for later draws.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

kdFont* kdRenderer::createFont(const char* face, int pointSize)
{
    if (!t_current || !face)
        return nullptr;
    kdFont* f = new (std::nothrow) kdFont();
    if (!f)
        return nullptr;
    std::snprintf(f->m_face, sizeof f->m_face, "%s", face);
    f->m_size = pointSize;
    HDC dc = t_current->m_dc;
    // Points are converted to pixels at the DC's DPI, and a negative height asks GDI for character
    // height rather than cell height; e.g. 12 pt at 96 dpi gives -16.
    const int height = -MulDiv(pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_DONTCARE | DEFAULT_PITCH, f->m_face);
    if (!font) {
        delete f;
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // Ascent serves as the pixel height that draw() uses to place the baseline; if metrics fail
    // the requested pixel height is used.
    f->m_pixelHeight = tm.tmAscent > 0 ? tm.tmAscent : -height;
    // 256 lists cover every byte value, so draw() can index m_listBase + ch for any unsigned char.
    f->m_listBase = glGenLists(256);
    // On failure the font is still returned with m_listBase 0, which makes draw() skip it.
    if (!f->m_listBase || !wglUseFontBitmapsA(dc, 0, 256, f->m_listBase)) {
        if (f->m_listBase)
            glDeleteLists(f->m_listBase, 256);
        f->m_listBase = 0;
        trace(KD_TRACE_WARNING, "font %s: glyphs not made, text is not drawn", f->m_face);
    }
    // Advances of every character: text is placed character by character,
    // so glyphs without pixels (the space) still take their room.
    INT widths[256] = {};
    if (GetCharWidth32A(dc, 0, 255, widths))
        for (int i = 0; i < 256; ++i)
            f->m_advance[i] = static_cast<short>(widths[i]);
    // The GDI font is needed only while building lists and widths, so it is deselected and deleted
    // here.
    SelectObject(dc, old);
    DeleteObject(font);
    return f;
}

void kdRenderer::releaseFont(kdFont* font)
{
    if (!font)
        return;
    // Lists are deleted only while a context is current.
    if (font->m_listBase && wglGetCurrentContext())
        glDeleteLists(font->m_listBase, 256);
    delete font;
}

void kdRenderer::beginText()
{
    // Saves what text drawing changes; endText pops it, so the calls must pair.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIST_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Shaders are turned off so bitmaps use the current color; the program binding is not in the
    // pushed groups, so endText does not restore it.
    if (glUseProgram)
        glUseProgram(0);
}

void kdRenderer::endText()
{
    glPopAttrib();
}

} // namespace Kalidor_nsp

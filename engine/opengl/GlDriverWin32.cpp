// WGL, GDI and GLEW behind WglApi and GlApi, and the probe's entry points
// that the render window calls.
#include <windows.h>

#include <GL/glew.h>
#include <GL/wglew.h>

#include <cstring>

#include "core/EngineCore.h"
#include "core/RenderWindow.h"
#include "opengl/GlDriver.h"
#include "opengl/GlProbe.h"
#include "platform/Platform.h"

namespace Pelicornm {

namespace {

// Used as both the class name and the window title of the multisample dummy window; it is
// registered on each open and unregistered on close.
const char kDummyClass[] = "_DummyRW";

// WGL ARB entry points are not found by plain linking; they come from wglGetProcAddress while a
// context is current.
typedef BOOL(WINAPI* GetPixelFormatAttribivFn)(HDC, int, int, UINT, const int*, int*);
typedef const char*(WINAPI* GetExtensionsStringArbFn)(HDC);
typedef const char*(WINAPI* GetExtensionsStringExtFn)(void);
typedef HGLRC(WINAPI* CreateContextAttribsFn)(HDC, HGLRC, const int*);

// Looked up once for the process (again only while still missing).
GetPixelFormatAttribivFn g_getPixelFormatAttribiv = nullptr;
GetExtensionsStringArbFn g_getExtensionsStringArb = nullptr;
// These globals are shared by every Win32Wgl, so a later probe reuses entry points an earlier one
// found.
CreateContextAttribsFn g_createContextAttribs = nullptr;

template <typename Fn>
Fn lookUp(const char* name) {
    void* p = reinterpret_cast<void*>(wglGetProcAddress(name));
    // Some drivers answer small integers instead of null for missing names.
    const INT_PTR v = reinterpret_cast<INT_PTR>(p);
    // Each of these values counts as not found, so callers only ever see null or a pointer they
    // can call.
    if (v == 0 || v == 1 || v == 2 || v == 3 || v == -1) return nullptr;
    return reinterpret_cast<Fn>(p);
}

// Builds one descriptor for both ChoosePixelFormat and SetPixelFormat: a double-buffered RGBA
// window format on the main plane with the requested bit depths, plus PFD_SUPPORT_COMPOSITION when
// asked.
PIXELFORMATDESCRIPTOR describe(const PixelFormatRequest& r) {
    PIXELFORMATDESCRIPTOR pfd;
    ZeroMemory(&pfd, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    if (r.composition) pfd.dwFlags |= PFD_SUPPORT_COMPOSITION;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(r.colorBits);
    pfd.cDepthBits = static_cast<BYTE>(r.depthBits);
    pfd.cStencilBits = static_cast<BYTE>(r.stencilBits);
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Holds at most one dummy window at a time; the destructor closes it, so an early return from the
// probe leaves no window, DC or registered class behind.
class Win32Wgl : public WglApi {
public:
    ~Win32Wgl() override { closeDummyWindow(); }

    void* openDummyWindow() override {
        // Tears down any earlier dummy window first, so repeated opens never stack windows or
        // registrations.
        closeDummyWindow();
        instance_ = GetModuleHandleA(nullptr);
        WNDCLASSA wc;
        ZeroMemory(&wc, sizeof(wc));
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance_;
        wc.lpszClassName = kDummyClass;
        // A failed registration is not fatal here: it only keeps closeDummyWindow from
        // unregistering, and creating the window is still tried.
        registered_ = RegisterClassA(&wc) != 0;
        dummyWindow_ = CreateWindowExA(0, kDummyClass, kDummyClass, WS_POPUP, 0, 0, 100, 100, nullptr,
                                       nullptr, instance_, nullptr);
        // Whatever exists so far (the class, for instance) is undone by the next closeDummyWindow,
        // which the destructor also calls.
        if (!dummyWindow_) return nullptr;
        dummyDc_ = GetDC(dummyWindow_);
        return dummyDc_;
    }

    void closeDummyWindow() override {
        // The DC is released before its window is destroyed, and the class is unregistered only
        // once its window is gone.
        if (dummyDc_) ReleaseDC(dummyWindow_, dummyDc_);
        dummyDc_ = nullptr;
        if (dummyWindow_) DestroyWindow(dummyWindow_);
        dummyWindow_ = nullptr;
        if (registered_) UnregisterClassA(kDummyClass, instance_);
        registered_ = false;
    }

    // A null window gives a null DC, which createProbeContext takes as failure.
    void* getWindowDc(void* window) override { return window ? GetDC(static_cast<HWND>(window)) : nullptr; }
    void releaseWindowDc(void* window, void* dc) override {
        ReleaseDC(static_cast<HWND>(window), static_cast<HDC>(dc));
    }

    int choosePixelFormat(void* dc, const PixelFormatRequest& request) override {
        const PIXELFORMATDESCRIPTOR pfd = describe(request);
        return ChoosePixelFormat(static_cast<HDC>(dc), &pfd);
    }
    bool setPixelFormat(void* dc, int format, const PixelFormatRequest& request) override {
        const PIXELFORMATDESCRIPTOR pfd = describe(request);
        return SetPixelFormat(static_cast<HDC>(dc), format, &pfd) != FALSE;
    }
    void* createContext(void* dc) override { return wglCreateContext(static_cast<HDC>(dc)); }
    bool makeCurrent(void* dc, void* context) override {
        return wglMakeCurrent(static_cast<HDC>(dc), static_cast<HGLRC>(context)) != FALSE;
    }
    void deleteContext(void* context) override {
        if (context) wglDeleteContext(static_cast<HGLRC>(context));
    }

    // Each pointer is looked up only while it is still null, so a name that is missing now is
    // asked for again on a later call, possibly with another context current.
    void resolveArbEntryPoints() override {
        if (!g_getPixelFormatAttribiv)
            g_getPixelFormatAttribiv = lookUp<GetPixelFormatAttribivFn>("wglGetPixelFormatAttribivARB");
        if (!g_getExtensionsStringArb)
            g_getExtensionsStringArb = lookUp<GetExtensionsStringArbFn>("wglGetExtensionsStringARB");
        if (!g_createContextAttribs)
            g_createContextAttribs = lookUp<CreateContextAttribsFn>("wglCreateContextAttribsARB");
    }
    const char* extensionsStringArb(void* dc) override {
        return g_getExtensionsStringArb ? g_getExtensionsStringArb(static_cast<HDC>(dc)) : nullptr;
    }
    const char* extensionsStringExt() override {
        // Loaded by GLEW's WGL initialisation on the probe context.
        return wglGetExtensionsStringEXT ? wglGetExtensionsStringEXT() : nullptr;
    }
    bool getPixelFormatAttribs(void* dc, int format, int count, const int* names, int* values) override {
        if (!g_getPixelFormatAttribiv) return false;
        return g_getPixelFormatAttribiv(static_cast<HDC>(dc), format, 0, static_cast<UINT>(count), names,
                                        values) != FALSE;
    }
    // Builds a zero-terminated attribute list with major and minor always, and flags and profile
    // mask only when non-zero; nine slots fit the longest case of four pairs plus the terminator.
    // Example: 3.2 with a profile mask and no flags gives MAJOR, 3, MINOR, 2, PROFILE_MASK, mask,
    // 0.
    void* createContextAttribs(void* dc, const ContextAttempt& a) override {
        if (!g_createContextAttribs) return nullptr;
        int attribs[9];
        int n = 0;
        attribs[n++] = WGL_CONTEXT_MAJOR_VERSION_ARB;
        attribs[n++] = a.major;
        attribs[n++] = WGL_CONTEXT_MINOR_VERSION_ARB;
        attribs[n++] = a.minor;
        if (a.flags) {
            attribs[n++] = WGL_CONTEXT_FLAGS_ARB;
            attribs[n++] = a.flags;
        }
        if (a.profileMask) {
            attribs[n++] = WGL_CONTEXT_PROFILE_MASK_ARB;
            attribs[n++] = a.profileMask;
        }
        attribs[n] = 0;
        // A null share context means the new context shares objects with no other.
        return g_createContextAttribs(static_cast<HDC>(dc), nullptr, attribs);
    }

private:
    HINSTANCE instance_ = nullptr;
    bool registered_ = false;
    HWND dummyWindow_ = nullptr;
    HDC dummyDc_ = nullptr;
};

// Each call acts on whatever context is current on the calling thread, which is the probe context
// during the probe.
class GlewGl : public GlApi {
public:
    void initLoader() override {
        // Entry points are loaded whatever the flags say (glGetStringi on
        // compatibility contexts); the capability rules read the flags of
        // the driver's extension list (glewGetExtension), not these.
        glewExperimental = GL_TRUE;
        glewInit();
    }
    const char* getString(unsigned name) override {
        return reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(name)));
    }
    bool hasGetStringi() override {
        if (!glGetStringi) return false;
        // Only OpenGL 3.0 and later contexts know GL_NUM_EXTENSIONS.
        const char* v = getString(GL_VERSION);
        // Only the first character of GL_VERSION is tested: "3.3.0" passes, while "2.1" makes
        // readExtensionList fall back to the blank-separated GL_EXTENSIONS string.
        return v && v[0] >= '3' && v[0] <= '9';
    }
    const char* getStringi(unsigned name, unsigned index) override {
        return glGetStringi ? reinterpret_cast<const char*>(glGetStringi(static_cast<GLenum>(name), index))
                            : nullptr;
    }
    void getIntegerv(unsigned pname, int* values) override { glGetIntegerv(static_cast<GLenum>(pname), values); }
    void getFloatv(unsigned pname, float* values) override { glGetFloatv(static_cast<GLenum>(pname), values); }
    bool hasExtension(const char* name) override { return glewGetExtension(name) == GL_TRUE; }
    // Answers only for the three names the probe asks about; any other name reports false.
    bool hasEntryPoint(const char* name) override {
        if (std::strcmp(name, "glDrawBuffersARB") == 0) return glDrawBuffersARB != nullptr;
        if (std::strcmp(name, "glGetStringi") == 0) return glGetStringi != nullptr;
        if (std::strcmp(name, "glPointParameterf") == 0) return glPointParameterf != nullptr;
        return false;
    }
    void lightModeli(unsigned pname, int value) override { glLightModeli(static_cast<GLenum>(pname), value); }
    void pointParameterf(unsigned pname, float value) override {
        // Skipped when the entry point was not loaded, so the call never goes through null.
        if (glPointParameterf) glPointParameterf(static_cast<GLenum>(pname), value);
    }
};

// True only when the platform layer has a system object that reports a valid NT version with a
// major of 6 or higher; any missing piece gives false, and then no composition support is
// requested.
bool ntSixOrLater() {
    Platform& p = platform();
    if (!p.system) return false;
    const OsVersion v = p.system->osVersion();
    return v.valid && v.platformId == kPlatformNt && v.major >= 6;
}

}  // namespace

bool createGlContextAndProbe(RenderWindow& rw) {
    // A repeated init (the first found no primary adapter) probes a new
    // window: the context of the earlier one goes first.
    if (EngineCore* core = rw.core())
        if (core->win.glContext) releaseGlContext(*core);
    // Both driver objects live only for this call; Win32Wgl's destructor closes any dummy window
    // still open.
    Win32Wgl wgl;
    GlewGl gl;
    return createGlContextAndProbeWith(rw, wgl, gl, ntSixOrLater());
}

// Unbinds the context first when it is current on this thread, since it is deleted next. The DC is
// released only when the window does not own it. Both handles end null, so a second call does
// nothing.
void releaseGlContext(EngineCore& core) {
    if (core.win.glContext) {
        if (wglGetCurrentContext() == static_cast<HGLRC>(core.win.glContext)) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(core.win.glContext));
    }
    core.win.glContext = nullptr;
    if (core.win.deviceContext && !core.win.dcOwnedByWindow)
        ReleaseDC(static_cast<HWND>(core.win.window), static_cast<HDC>(core.win.deviceContext));
    core.win.deviceContext = nullptr;
}

// Only unbinds the context; the context and its DC stay for a later makeCurrent.
void releaseCurrentGlContext(EngineCore& core) {
    if (core.win.glContext && wglGetCurrentContext() == static_cast<HGLRC>(core.win.glContext))
        wglMakeCurrent(nullptr, nullptr);
}

int queryCurrentSamples() { return queryGlInteger(GL_SAMPLES); }

// Returns 0 when no context is current on this thread. It also returns 0 when the driver leaves
// the value untouched, because v starts at 0.
int queryGlInteger(unsigned pname) {
    if (!wglGetCurrentContext()) return 0;
    GLint v = 0;
    glGetIntegerv(static_cast<GLenum>(pname), &v);
    return v;
}

}  // namespace Pelicornm

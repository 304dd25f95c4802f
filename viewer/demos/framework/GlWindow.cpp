/*
 * Sets up an OpenGL surface on a caller's window and keeps the few WGL extension entry points it
 * needs in process-wide atomics, which can only be filled while some context is current.
 * findMultisamplePixelFormat searches the driver's formats on a throw-away window, because a
 * window's pixel format can be set only once. GlWindow::create uses the format it finds, or a
 * plain one, and makes a legacy context. When asked for 3.0 or later and WGL_ARB_create_context is
 * offered, it swaps that context for one from contextLadder before fixing the initial GL state.
 * makeCurrent only works after a successful create, and release undoes create.
 */
#include "GlWindow.h"
#include "TestFaults.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "DemoSlot.h"
#include "GlHelpers.h"

namespace quarvel {

namespace {

// Null until cacheWglEntryPoints runs under a current context; a null entry is fetched again on
// the next call.
std::atomic<PFNWGLGETEXTENSIONSSTRINGARBPROC> g_getExtensionsString{nullptr};
std::atomic<PFNWGLCREATECONTEXTATTRIBSARBPROC> g_createContextAttribs{nullptr};
std::atomic<PFNWGLGETPIXELFORMATATTRIBIVARBPROC> g_getPixelFormatAttribiv{nullptr};
// Gives each multisample search its own window class name, together with the thread id.
std::atomic<long> g_dummyClassCounter{0};

template <typename Fn>
Fn wglEntry(const char* name)
{
    PROC p = wglGetProcAddress(name);
    INT_PTR v = reinterpret_cast<INT_PTR>(p);
    // Treats 0, 1, 2, 3 and -1 as failure as well as null, so callers only need a null check.
    if (v == 0 || v == 1 || v == 2 || v == 3 || v == -1)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

// Fills the process-wide cache of the WGL extension entry points (a context
// must be current); every thread stores the same addresses.
void cacheWglEntryPoints()
{
    if (!g_getExtensionsString.load())
        g_getExtensionsString = wglEntry<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB");
    if (!g_createContextAttribs.load())
        g_createContextAttribs = wglEntry<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    if (!g_getPixelFormatAttribiv.load())
        g_getPixelFormatAttribiv = wglEntry<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
}

// Null when wglGetExtensionsStringARB could not be fetched, so callers must check before strstr.
const char* wglExtensions(HDC dc)
{
    PFNWGLGETEXTENSIONSSTRINGARBPROC fn = g_getExtensionsString.load();
    return fn ? fn(dc) : nullptr;
}

// Used both to pick a format with ChoosePixelFormat and as the descriptor handed to
// SetPixelFormat, including with a multisample format from the search.
PIXELFORMATDESCRIPTOR plainDescriptor()
{
    PIXELFORMATDESCRIPTOR pfd;
    ZeroMemory(&pfd, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.cStencilBits = 0;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

} // namespace

// Example: code 3 gives 3.2; code 6 or -1 returns false and leaves *major and *minor untouched.
bool glContextVersionNumbers(GlContextVersion code, int* major, int* minor)
{
    static const int table[6][2] = {{2, 0}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}};
    if (code < 0 || code > 5)
        return false;
    *major = table[code][0];
    *minor = table[code][1];
    return true;
}

// Format numbers are 1-based and 0 means none. Example with samples 4 and qualifying formats 3, 5
// and 7 holding 2, 8 and 4 samples: format 3 sets best to 2, format 5 raises it to 8, then format
// 7 matches exactly and is returned.
int chooseMultisampleFormat(const PixelFormatAttribs* formats, int count, int samples)
{
    int choice = 0;
    int best = 0;
    for (int n = 1; n <= count; ++n) {
        const PixelFormatAttribs& f = formats[n - 1];
        bool qualifies = f.supportOpenGl && f.acceleration == WGL_FULL_ACCELERATION_ARB && f.drawToWindow &&
                         f.doubleBuffer && f.pixelType == WGL_TYPE_RGBA_ARB && f.depthBits == 24 &&
                         f.stencilBits == 8 && f.colorBits == 32;
        if (!qualifies || f.sampleBuffers != 1)
            continue;
        if (f.samples == samples)
            return n;  // the count asked for, wherever it stands in the list
        if (f.samples > best) {
            best = f.samples;
            choice = n;
        }
    }
    return choice;
}

// Makes a hidden window and a legacy context only so the ARB pixel-format functions can be fetched
// and queried. Every object is torn down in reverse order before returning, whether or not a
// format was found.
int findMultisamplePixelFormat(int samples)
{
    // A class name of its own for every search, so that searches of several
    // threads (and the engine's probe) never register or unregister the
    // same class under each other.
    char className[64];
    snprintf(className, sizeof className, "_DummyRW_%lu_%ld", GetCurrentThreadId(), ++g_dummyClassCounter);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    // Nothing has been created yet, so returning 0 here needs no cleanup.
    if (!RegisterClassA(&wc))
        return 0;
    int choice = 0;
    HWND window = CreateWindowExA(0, className, className, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                  100, 100, nullptr, nullptr, instance, nullptr);
    HDC dc = window ? GetDC(window) : nullptr;
    HGLRC context = nullptr;
    if (dc) {
        PIXELFORMATDESCRIPTOR pfd = plainDescriptor();
        int format = ChoosePixelFormat(dc, &pfd);
        if (format && SetPixelFormat(dc, format, &pfd))
            context = wglCreateContext(dc);
        // A context that cannot be made current is dropped here, so the block below only runs with
        // a current context.
        if (context && !wglMakeCurrent(dc, context)) {
            wglDeleteContext(context);
            context = nullptr;
        }
    }
    if (context) {
        cacheWglEntryPoints();
        const char* ext = wglExtensions(dc);
        PFNWGLGETPIXELFORMATATTRIBIVARBPROC getAttribs = g_getPixelFormatAttribiv.load();
        if (ext && getAttribs && strstr(ext, "WGL_ARB_pixel_format") && strstr(ext, "WGL_ARB_multisample")) {
            int countName = WGL_NUMBER_PIXEL_FORMATS_ARB;
            int count = 0;
            // Format index 1, layer 0 and the single name WGL_NUMBER_PIXEL_FORMATS_ARB return the
            // total format count.
            if (getAttribs(dc, 1, 0, 1, &countName, &count) && count > 0) {
                static const int names[10] = {WGL_SUPPORT_OPENGL_ARB, WGL_ACCELERATION_ARB,
                                              WGL_DRAW_TO_WINDOW_ARB, WGL_DOUBLE_BUFFER_ARB,
                                              WGL_PIXEL_TYPE_ARB,     WGL_DEPTH_BITS_ARB,
                                              WGL_STENCIL_BITS_ARB,   WGL_SAMPLE_BUFFERS_ARB,
                                              WGL_SAMPLES_ARB,        WGL_COLOR_BITS_ARB};
                PixelFormatAttribs* formats = new PixelFormatAttribs[count];
                for (int n = 1; n <= count; ++n) {
                    int values[10] = {};
                    // A failed query zeroes the record, so supportOpenGl is 0 and the format can
                    // never qualify.
                    if (!getAttribs(dc, n, 0, 10, names, values))
                        memset(values, 0, sizeof values);
                    // Relies on PixelFormatAttribs being exactly ten ints in the same order as
                    // names.
                    memcpy(&formats[n - 1], values, sizeof values);
                }
                choice = chooseMultisampleFormat(formats, count, samples);
                delete[] formats;
            }
        }
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    if (dc)
        ReleaseDC(window, dc);
    if (window)
        DestroyWindow(window);
    // Runs even when window creation failed, since the class was registered.
    UnregisterClassA(className, instance);
    return choice;
}

// Example: (3, 2) with capacity 16 writes (3,2,compat), (3,1,compat), (3,0,compat), (3,2,none),
// (3,1,none), (3,0,none) and returns 6. The n < capacity check caps the total across both
// profiles.
int contextLadder(int major, int minor, ContextAttempt* out, int capacity)
{
    int n = 0;
    for (int profile = 0; profile < 2; ++profile)
        for (int m = minor; m >= 0 && n < capacity; --m)
            out[n++] = {major, m, profile == 0 ? WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB : 0};
    return n;
}

bool GlWindow::create(HWND target, int w, int h, int samples, GlContextVersion code)
{
    DemoLockGuard lock;
    width = w;
    height = h;
    versionCode = code;
    // Stays false until the last step, so after any early return makeCurrent refuses. The dc and
    // context left set are cleaned up by release.
    created = false;
    int major = 0;
    int minor = 0;
    if (!glContextVersionNumbers(code, &major, &minor))
        return false;

    // The search runs before SetPixelFormat on the target, because the target's format can only be
    // set once.
    int format = samples != 0 ? findMultisamplePixelFormat(samples) : 0;
    bool msaaFormatFound = format != 0;

    window = target;
    dc = GetDC(target);
    if (!dc)
        return false;
    PIXELFORMATDESCRIPTOR pfd = plainDescriptor();
    if (!msaaFormatFound) {
        format = ChoosePixelFormat(dc, &pfd);
        if (!format)
            return false;
    }
    if (!SetPixelFormat(dc, format, &pfd))
        return false;

    // When failOnceForTest reports true, no context is made and create returns false, as if
    // wglCreateContext had failed.
    context = failOnceForTest("gl_context") ? nullptr : wglCreateContext(dc);
    if (!context)
        return false;
    if (!wglMakeCurrent(dc, context))
        return false;
    current = true;

    // Needs the legacy context to be current, because wglGetProcAddress only answers under a
    // current context.
    cacheWglEntryPoints();
    const char* ext = wglExtensions(dc);
    bool attributeRoute = ext && strstr(ext, "WGL_ARB_create_context") && g_createContextAttribs.load();

    // For 2.0, or without the extension, the legacy context is kept as the final one.
    if (major >= 3 && attributeRoute) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        context = nullptr;
        current = false;
        PFNWGLCREATECONTEXTATTRIBSARBPROC createAttribs = g_createContextAttribs.load();
        ContextAttempt ladder[16];
        int attempts = contextLadder(major, minor, ladder, 16);
        // The first attempt that yields a context ends the walk. For 4.1 the order is 4.1
        // compatibility, 4.0 compatibility, 4.1 without profile, then 4.0 without profile.
        for (int i = 0; i < attempts && !context; ++i) {
            // The list is zero-terminated. Slots 4 and 5 either hold the profile pair or stay 0,
            // which ends the list after the minor version; slot 6 is always the terminator.
            int attribs[7] = {WGL_CONTEXT_MAJOR_VERSION_ARB, ladder[i].major, WGL_CONTEXT_MINOR_VERSION_ARB,
                              ladder[i].minor, 0, 0, 0};
            if (ladder[i].profileMask) {
                attribs[4] = WGL_CONTEXT_PROFILE_MASK_ARB;
                attribs[5] = ladder[i].profileMask;
            }
            context = createAttribs(dc, nullptr, attribs);
        }
        // If every ladder step fails, a plain legacy context is used, so the version may be lower
        // than requested.
        if (!context)
            context = wglCreateContext(dc);
        if (!context || !wglMakeCurrent(dc, context))
            return false;
        current = true;
    }

    samplesInUse = 0;
    if (msaaFormatFound) {
        glEnable(GL_MULTISAMPLE);
        int values[1] = {0};
        int name = WGL_SAMPLES_ARB;
        PFNWGLGETPIXELFORMATATTRIBIVARBPROC getAttribs = g_getPixelFormatAttribiv.load();
        // samplesInUse stays 0 if this query fails, even though GL_MULTISAMPLE was enabled.
        if (getAttribs && getAttribs(dc, format, 0, 1, &name, values))
            samplesInUse = values[0];
    }

    // Must follow wglMakeCurrent, since GL entry points are resolved against the current context.
    loadGlEntryPoints();
    checkGlError();
    checkGlError();

    glViewport(0, 0, width, height);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    // An interval of 0 turns off vertical sync, so present does not wait for the display.
    if (glEntryPoints().wglSwapIntervalEXT)
        glEntryPoints().wglSwapIntervalEXT(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    created = true;
    return true;
}

// Retries wglMakeCurrent on each call until it succeeds, and caches the result in current.
bool GlWindow::makeCurrent()
{
    if (!created)
        return false;
    if (!current)
        current = wglMakeCurrent(dc, context) != FALSE;
    return current;
}

void GlWindow::present()
{
    if (dc)
        SwapBuffers(dc);
}

// Can run more than once (the destructor calls it too). window is kept, while dc is released only
// when both dc and window are set.
void GlWindow::release()
{
    DemoLockGuard lock;
    if (context || current)
        wglMakeCurrent(nullptr, nullptr);
    if (context)
        wglDeleteContext(context);
    context = nullptr;
    if (dc && window)
        ReleaseDC(window, dc);
    dc = nullptr;
    current = false;
    created = false;
}

// Needs a current context. Below 3.0 both numbers come from single digits of GL_VERSION, so
// "2.1.2" gives 2 and 1. From 3.0 on, the integer queries override the parsed major.
bool GlWindow::queryContextVersion(int* major, int* minor)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || !version[0])
        return false;
    *major = version[0] - '0';
    if (version[0] < '3') {
        *minor = version[1] && version[2] ? version[2] - '0' : 0;
    } else {
        GLint v = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &v);
        *major = v;
        v = 0;
        glGetIntegerv(GL_MINOR_VERSION, &v);
        *minor = v;
    }
    return true;
}

} // namespace quarvel

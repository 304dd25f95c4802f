// The OpenGL probe against two small driver interfaces: WglApi for windows,
// pixel formats and contexts, GlApi for the queries on a current context.
// GlDriverWin32.cpp talks to WGL and GLEW; tests drive the same steps with
// in-memory drivers.
#pragma once

#include "opengl/GlProbeLogic.h"

namespace Pelicornm {

class RenderWindow;
struct EngineCore;

struct PixelFormatRequest {
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 8;
    bool composition = false;  // PFD_SUPPORT_COMPOSITION (Windows NT 6 and later)
};

class WglApi {
public:
    virtual ~WglApi() = default;
    // The hidden 100 x 100 popup of the multisample enumeration (class
    // "_DummyRW"); returns its device context, null when it cannot be made.
    virtual void* openDummyWindow() = 0;
    // Releases the dummy device context, destroys the window and unregisters
    // the class (whatever of it exists).
    virtual void closeDummyWindow() = 0;
    virtual void* getWindowDc(void* window) = 0;
    virtual void releaseWindowDc(void* window, void* dc) = 0;
    // ChoosePixelFormat; 0 when nothing matches.
    virtual int choosePixelFormat(void* dc, const PixelFormatRequest& request) = 0;
    virtual bool setPixelFormat(void* dc, int format, const PixelFormatRequest& request) = 0;
    // wglCreateContext; null on failure.
    virtual void* createContext(void* dc) = 0;
    // wglMakeCurrent (null dc and context make none current).
    virtual bool makeCurrent(void* dc, void* context) = 0;
    virtual void deleteContext(void* context) = 0;
    // Looks up wglGetPixelFormatAttribivARB, wglGetExtensionsStringARB and
    // wglCreateContextAttribsARB once for the process (a context must be
    // current; a lookup that found nothing is tried again next time).
    virtual void resolveArbEntryPoints() = 0;
    // wglGetExtensionsStringARB(dc); null when the entry point is missing.
    virtual const char* extensionsStringArb(void* dc) = 0;
    // wglGetExtensionsStringEXT(); null when the entry point is missing.
    virtual const char* extensionsStringExt() = 0;
    // wglGetPixelFormatAttribivARB(dc, format, 0, count, names, values);
    // false when the entry point is missing or the call fails.
    virtual bool getPixelFormatAttribs(void* dc, int format, int count, const int* names, int* values) = 0;
    // wglCreateContextAttribsARB with major, minor and, when non-zero, the
    // flags and profile mask; null when the entry point is missing or the
    // driver refuses.
    virtual void* createContextAttribs(void* dc, const ContextAttempt& attempt) = 0;
};

class GlApi {
public:
    virtual ~GlApi() = default;
    // Loads the entry points and extension flags for the current context.
    virtual void initLoader() = 0;
    virtual const char* getString(unsigned name) = 0;
    // glGetStringi is loaded (and the context is one that has it).
    virtual bool hasGetStringi() = 0;
    virtual const char* getStringi(unsigned name, unsigned index) = 0;
    // glGetIntegerv / glGetFloatv: values the driver does not know stay as
    // they were.
    virtual void getIntegerv(unsigned pname, int* values) = 0;
    virtual void getFloatv(unsigned pname, float* values) = 0;
    // The extension flag: name is in the driver's GL extension list.
    virtual bool hasExtension(const char* name) = 0;
    // The named entry point was loaded.
    virtual bool hasEntryPoint(const char* name) = 0;
    virtual void lightModeli(unsigned pname, int value) = 0;
    virtual void pointParameterf(unsigned pname, float value) = 0;
};

// ---- the steps of the probe, in the order createGlContextAndProbeWith runs them

// Fills the MSAA list from the pixel formats of a dummy window (when the
// driver has WGL_ARB_pixel_format and WGL_ARB_multisample).
void enumerateMsaaModes(WglApi& wgl, EngineCore& core, bool composition);

// Device context, pixel format and context on the render window's window,
// through the fallback ladder; makes it current. False (device context
// released) when no context could be made current.
bool createProbeContext(WglApi& wgl, RenderWindow& rw);

// The merged GL + WGL extension list with its two counts.
void readExtensionList(GlApi& gl, WglApi& wgl, EngineCore& core);
// versionMajor, versionMinor, the version string and number, capability 23.
void readVersionFacts(GlApi& gl, EngineCore& core);
// GL_VENDOR (and the vendor kind when still unknown) and GL_RENDERER.
void readVendorAndRenderer(GlApi& gl, EngineCore& core);
// The limits and the capability flags, in the driver-query order of the probe.
void readLimitsAndCapabilities(GlApi& gl, EngineCore& core);

// The whole probe: MSAA enumeration, context, GLEW, context-ready flag,
// extensions, version, vendor and renderer, limits and capabilities.
bool createGlContextAndProbeWith(RenderWindow& rw, WglApi& wgl, GlApi& gl, bool composition);

}  // namespace Pelicornm

// The OpenGL surface of a raw-OpenGL demo: a pixel format with optional
// multisampling, a context of a requested version (through
// WGL_ARB_create_context when the driver has it), a fixed initial state.
// Made, used and released by one demo thread.
#pragma once
#include <windows.h>

namespace quarvel {

// 0: 2.0, 1: 3.0, 2: 3.1, 3: 3.2, 4: 4.0, 5: 4.1.
using GlContextVersion = int;
// (major, minor) of a version code; false for any other code.
bool glContextVersionNumbers(GlContextVersion code, int* major, int* minor);

// The attributes of one pixel format that the multisample search reads, in
// the order it asks for them.
struct PixelFormatAttribs {
    int supportOpenGl;
    int acceleration;
    int drawToWindow;
    int doubleBuffer;
    int pixelType;
    int depthBits;
    int stencilBits;
    int sampleBuffers;
    int samples;
    int colorBits;
};
// The choice among formats 1..count (formats[n - 1] describes format n):
// qualifying formats are OpenGL, fully accelerated, window, double-buffered,
// RGBA with 24 depth, 8 stencil and 32 colour bits and one sample buffer;
// the first with the requested count wins, else the first with the largest
// count; 0 when none qualifies.
int chooseMultisampleFormat(const PixelFormatAttribs* formats, int count, int samples);

// Searches the driver's pixel formats on a throw-away window; 0 when none.
int findMultisamplePixelFormat(int samples);

// The attribute lists of the context ladder for (major, minor): the
// compatibility-profile list with minor lowered one by one down to 0, then
// the list without profile the same way. Each attempt is written as
// {major, minor, profileMask (0 = no profile attribute)}.
struct ContextAttempt {
    int major;
    int minor;
    int profileMask;
};
int contextLadder(int major, int minor, ContextAttempt* out, int capacity);

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow() { release(); }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool create(HWND window, int width, int height, int samples, GlContextVersion versionCode);
    bool makeCurrent();
    void present();
    void release();
    bool queryContextVersion(int* major, int* minor);

    HDC dc = nullptr;
    HGLRC context = nullptr;
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    bool created = false;
    bool current = false;
    GlContextVersion versionCode = 0;
    // The sample count of the multisample format in use (0 without).
    int samplesInUse = 0;
};

} // namespace quarvel

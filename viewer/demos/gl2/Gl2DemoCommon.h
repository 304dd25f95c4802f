// What every OpenGL 2 demo shares: the thread frame (CPU spreading, the
// demo lock held for set-up, every frame's engine calls and the release),
// the render window, scene and camera naming, the logo overlay, the overlay
// font and the statistics lines, the teardown, media paths from the
// viewer's folder and the thread's own pseudo-random generator.
//
// Messages are never shown while the demo lock is held: set-up routines
// write their message into a buffer and the thread frame shows it after
// leaving the lock, so one demo's error box does not stop the others.
#pragma once
#include <cstddef>
#include <cstdint>

#include "demos/framework/DemoSlot.h"
#include "nuvra/NuvraInterface.h"

namespace quarvel {

// The engine objects every OpenGL 2 demo keeps in its slot.
struct Gl2DemoObjects {
    Kalidor_nsp::kdRenderWindow* renderWindow = nullptr;
    Kalidor_nsp::kdScene* scene = nullptr;
    Kalidor_nsp::kdCamera* camera = nullptr;
    Kalidor_nsp::kdFont* font = nullptr;
    Kalidor_nsp::kdHud* logo = nullptr;
    Kalidor_nsp::kdTexture* logoTexture = nullptr;
    Kalidor_nsp::kdMaterial* logoMaterial = nullptr;
    int firstFrame = 0;
};

// A set-up failure's message (empty: fail without a message), and error
// boxes a set-up asks for on its way (a shader's compile or link log); the
// thread frame shows the boxes, then the failure, after leaving the lock.
struct Gl2Error {
    char text[1024] = {};
    bool set(const char* format, ...) __attribute__((format(printf, 2, 3)));  // returns false
    static constexpr int kMaxNotes = 8;
    char notes[kMaxNotes][1024] = {};
    int noteCount = 0;
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));  // dropped past kMaxNotes
};

// One OpenGL 2 demo as the thread frame runs it. The demo's data derives from
// Gl2DemoObjects; every routine but beforeLock runs inside the demo lock.
struct Gl2DemoDesc {
    const char* testName;
    Gl2DemoObjects* (*create)();
    void (*destroy)(Gl2DemoObjects* data);
    // Builds the scene; false with the message in err.
    bool (*setup)(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err);
    // Work without engine calls on shared state (camera paths, scene update).
    void (*beforeLock)(DemoSlot& slot, Gl2DemoObjects& data, float dt);
    // Draws and presents one frame.
    void (*frame)(DemoSlot& slot, Gl2DemoObjects& data, float dt);
    // The demo's own release before the shared teardown (may be null).
    void (*release)(DemoSlot& slot, Gl2DemoObjects& data);
};

// The thread routine of an OpenGL 2 demo (the demo thread contract with the
// OpenGL 2 rules). Without spreadCpu the thread keeps its CPU affinity and
// leaves spreadCounter as it is (it still builds its scene under the lock).
void runGl2Demo(DemoSlot& slot, const Gl2DemoDesc& desc, bool spreadCpu = true);

// CPU affinity mask of the n-th OpenGL 2 demo thread: (n mod cpuCount) + 1
// taken as a mask.
uintptr_t gl2SpreadMask(int spreadCounter, int cpuCount);
// Camera aspect: width / height, or `flat` when the height is below 1.
float gl2Aspect(int width, int height, float flat);

// Set-up steps 2 to 4 (render window of the client size with the slot's
// MSAA, the renderer's per-window set-up); slot.msaaReported := the
// renderer's multisample count.
bool gl2CreateRenderWindow(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err);
// "Scene_%d" (demoId) names the render window and the scene.
bool gl2CreateScene(DemoSlot& slot, Gl2DemoObjects& data, float r, float g, float b, float a);
// "Camera_%d" (or `name` when given): perspective camera added to the scene
// with the viewport (0, 0, width, height).
Kalidor_nsp::kdCamera* gl2CreateCamera(DemoSlot& slot, Gl2DemoObjects& data, float fov, float aspect, float zNear,
                                       float zFar, const char* name = nullptr);
// Set-up steps 15 to 17: logo overlay, "Verdana" 10 font, renderer state 1
// off, firstFrame, caption, windowReady.
void gl2AddLogoFontCaption(DemoSlot& slot, Gl2DemoObjects& data);
// The four statistics lines in a colour.
void gl2DrawStatistics(DemoSlot& slot, Gl2DemoObjects& data, float r, float g, float b);
// A fifth line at (5, 70).
void gl2DrawLine(Gl2DemoObjects& data, int y, float r, float g, float b, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// The shared teardown: font, logo texture and material, scene, render window.
void gl2Teardown(Gl2DemoObjects& data);

// The absolute path of a media file given relative to the viewer's folder
// ("media/textures/x.jpg"); the process's current directory is not used.
void gl2MediaPath(const char* relative, char* out, size_t outSize);

// The demo thread's own linear congruential generator (one state per
// thread, starting at 1): state = state * 214013 + 2531011 mod 2^32, each
// draw bits 16 to 30 of the new state.
void gl2SeedRandom(uint32_t seed);
int gl2Random();
constexpr int kGl2RandomMax = 32767;

} // namespace quarvel

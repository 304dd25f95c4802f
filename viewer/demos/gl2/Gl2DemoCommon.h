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
#include <new>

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

// A demo's own data, allocated for the thread frame (create and destroy of
// Gl2DemoDesc): gl2NewData<FurData>, gl2DeleteData<FurData>.
template <class Data>
Gl2DemoObjects* gl2NewData()
{
    return new (std::nothrow) Data();
}
template <class Data>
void gl2DeleteData(Gl2DemoObjects* data)
{
    delete static_cast<Data*>(data);
}

// One OpenGL 2 demo as the thread frame runs it. The demo's data derives from
// Gl2DemoObjects; every routine but beforeLock runs inside the demo lock.
struct Gl2DemoDesc {
    const char* testName;
    Gl2DemoObjects* (*create)();
    void (*destroy)(Gl2DemoObjects* data);
    // Builds the scene; false with the message in err.
    bool (*setup)(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err);
    // Work without engine calls on shared state (camera paths, may be null);
    // the scene's update follows it.
    void (*beforeLock)(DemoSlot& slot, Gl2DemoObjects& data, float dt);
    // Draws and presents one frame.
    void (*frame)(DemoSlot& slot, Gl2DemoObjects& data, float dt);
    // The demo's own release before the shared teardown, with its render
    // window current (may be null; not called without a render window).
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
// The set-up's first steps: the render window, then "Scene_%d" cleared
// with (r, g, b, 1); false with the message in err.
bool gl2OpenScene(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err, float r, float g, float b);

// The demo's camera: made with (createFov, aspect, 1, 2000), then given the
// projection (fov, aspect, zNear, 4000) and the view from eye to target with
// y up. The aspect of a window without height is its width, or 1 with
// flatAspectOne.
struct Gl2CameraView {
    float createFov, fov, zNear;
    float eye[3], target[3];
    const char* name = nullptr;  // "Camera_%d" when null
    bool flatAspectOne = false;
};
bool gl2SetUpCamera(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err, const Gl2CameraView& view);

// A point light added to the scene at `position`, looking at the origin.
struct Gl2PointLight {
    float ambient[3], diffuse[3], specular[3], position[3];
};
Kalidor_nsp::kdLight* gl2AddPointLight(Gl2DemoObjects& data, const char* name, const Gl2PointLight& light,
                                       bool lit);

// The material `name` found again (its textures cleared) or made.
Kalidor_nsp::kdMaterial* gl2MaterialNamed(const char* name);
// Filled polygons on both faces with lighting, face culling and texturing
// on or off.
void gl2SetSurface(Kalidor_nsp::kdMaterial* m, bool lighting, bool faceCulling, bool texturing);
// A mesh added to the scene with the material on all its faces and vertex
// buffers on.
Kalidor_nsp::kdMesh* gl2AddMesh(Gl2DemoObjects& data, const char* name, Kalidor_nsp::kdMaterial* m);
// A picture from the viewer's folder (gl2MediaPath) as a texture; null when
// it cannot be read.
Kalidor_nsp::kdTexture* gl2LoadMediaTexture(const char* relative,
                                            int pixelFormat = Kalidor_nsp::KD_PIXEL_FORMAT_RGBA_UBYTE);
// The GPU shader `name` from its two stages: false with "<prefix>Vertex
// Shader Error: <log>" (or "Pixel") in err when a stage does not compile;
// true with a null shader when there is no programmable pipeline.
bool gl2LoadShader(const char* name, const char* errorPrefix, const char* vertex, int vertexSize, const char* pixel,
                   int pixelSize, Kalidor_nsp::kdGPUShader*& out, Gl2Error& err);

// Set-up steps 15 to 17: logo overlay, "Verdana" 10 font, renderer state 1
// off, firstFrame, caption, windowReady.
void gl2AddLogoFontCaption(DemoSlot& slot, Gl2DemoObjects& data);
// A frame's start: null when there is nothing to draw, else the renderer
// with the demo's window current and the frame begun.
Kalidor_nsp::kdRenderer* gl2FrameStart(Gl2DemoObjects& data);
// gl2FrameStart, then the window cleared (in `clearColor` when given) and
// the camera applied with its viewport, projection and view.
Kalidor_nsp::kdRenderer* gl2BeginFrame(Gl2DemoObjects& data, const float* clearColor);
// The camera applied with its viewport, projection and view.
void gl2ApplyCamera(Kalidor_nsp::kdCamera* camera);
// On the first frame only: the scene's materials classified and, with
// prepare, the scene prepared for the camera; true on that frame.
bool gl2FirstFrame(Gl2DemoObjects& data, bool prepare);
// A frame's end: the logo and the statistics lines in a colour, with
// `line` at (5, 70) when given (the text under the logo with textFirst),
// then the frame presented.
struct Gl2Overlay {
    float r = 1, g = 1, b = 1;
    const char* line = nullptr;
    bool textFirst = false;
};
void gl2EndFrame(DemoSlot& slot, Gl2DemoObjects& data, const Gl2Overlay& overlay);
// Destroy one object of the demo's own and forget it.
void gl2DestroyShader(Kalidor_nsp::kdGPUShader*& shader);
void gl2DestroyTexture(Kalidor_nsp::kdTexture*& texture);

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

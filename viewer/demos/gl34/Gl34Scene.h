// What the raw OpenGL 3 and 4 demos share: their window and context, one
// program with its mesh and the corner logo, the set-up failure path, the
// frame loop with its statistics and caption, and the end of the run. A demo
// holds its shaders, uniforms and per-frame motion.
#pragma once
#include <functional>

#include "demos/framework/DemoSlot.h"
#include "demos/framework/GlHelpers.h"
#include "demos/framework/GlWindow.h"

namespace quarvel {

struct Gl34Scene {
    GlWindow window;
    GpuProgram program;
    CornerLogo logo;
    MeshBuffers mesh;
    GLuint vertexArray = 0;
    int major = 0, minor = 0;
    // The demo lock, held from the opened context to the frame loop.
    DemoLockGuard setUpLock{false};

    // The logo, program, mesh and vertex array (the window stays).
    void release();
};

// The demo's context (demoOpenContext with its messages), its real version
// in major and minor, and the default vertex array bound; false when the
// demo ends here (already closed). On success the demo lock is held for the
// rest of the set-up (gl34Fail and gl34Run let it go).
bool gl34Open(DemoSlot& slot, Gl34Scene& scene, GlContextVersion version, const char* creationMessage,
              bool (*versionOk)(int major, int minor), const char* versionMessage);
// gl34Open for the OpenGL 3 demos: a 3.2 request, at least 3.1 accepted.
bool gl34OpenGl31(DemoSlot& slot, Gl34Scene& scene);
// The program from a vertex and a pixel stage, in use; a failure goes
// through gl34Fail with the failing step's message.
bool gl34BuildProgram(DemoSlot& slot, Gl34Scene& scene, const char* vertex, const char* pixel);
// A set-up failure: everything released, the box `format` with the log and
// the window closed (no application close). Returns false.
bool gl34Fail(DemoSlot& slot, Gl34Scene& scene, const char* format, const char* log);
// The corner logo (a failure goes through gl34Fail), then filled polygons
// without face culling.
bool gl34AddLogo(DemoSlot& slot, Gl34Scene& scene, int glslVersion, bool useStages);
// The demos' projection: 60 degrees over the window's aspect, near 1, far 500.
Mat4 gl34Projection(const DemoSlot& slot);

// A run's fixed facts: its benchmark test name, its title in the caption
// ("<product> - OpenGL 3.2 - <title> - ThreadID=<id> - FPS=<fps>", or with
// fpsFirst "<product> - FPS=<fps> - OpenGL 4.1 - <title> - ThreadID=<id>")
// and its clear colour (alpha 1).
struct Gl34Demo {
    const char* testName;
    const char* title;
    bool fpsFirst;
    float clear[3];
};

// The frame loop and the run's end. Every frame: the context current, the
// viewport, colour and depth cleared with depth test on, draw(dt in
// seconds), the logo, present; the caption when a measuring interval
// closed. Then the benchmark row, the release, finished, and the windows
// closed.
void gl34Run(DemoSlot& slot, Gl34Scene& scene, const Gl34Demo& demo, const std::function<void(float)>& draw);

} // namespace quarvel

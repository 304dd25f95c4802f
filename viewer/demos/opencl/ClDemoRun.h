// One run of an OpenCL demo: the steps the four demos take in the same order
// (window and context checks, corner logo, OpenCL start, buffers, work sizes,
// frame loop, end of the run) over the objects they all own. A demo derives
// from it, adds its own objects, kernels and options, and releases its own
// objects in releaseScene.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ViewerSettings.h"
#include "demos/framework/DemoSlot.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/framework/GlWindow.h"
#include "demos/opencl/ClSetup.h"

namespace quarvel {

class ClDemoRun {
public:
    explicit ClDemoRun(DemoSlot& slot);
    virtual ~ClDemoRun() = default;
    ClDemoRun(const ClDemoRun&) = delete;
    ClDemoRun& operator=(const ClDemoRun&) = delete;

    // The GlWindow of version 3 with the OpenCL checks (clDemoOpenWindow),
    // the shader version for its context and the default vertex array. False:
    // the message is shown and the windows closed; the demo just ends.
    bool openWindow(const char* windowFailText);
    // The corner logo, made after the demo's own programs. False: the
    // program's log is shown and the run ended (end(false)).
    bool createLogo();
    // The platform, device, context, program and kernel (clDemoStart). False:
    // the run is ended as the failure asks.
    bool startOpenCl(const ClDemoStart& start);
    // After the demo's buffers: false when one of them could not be made (the
    // message with error, then end(true)).
    bool buffersMade(bool made, cl_int error);
    // Ends a run that never reached its loop: everything released, the windows
    // closed (and the application with closeAppAtEnd when closeApp).
    void end(bool closeApp);

    // The work sizes of the settings (an explicit local size from the
    // kernel's work-group size when explicitWorkgroupSize is on).
    ClWorkSize workSize1D(size_t count);
    ClWorkSize workSize2D(size_t width, size_t height);

    // The frame loop: each frame, under the demo lock, makes the context
    // current and sets the viewport over the window, calls frame(deltaMs) for
    // the demo's own work, draws the corner logo and presents; then keeps the
    // statistics and the caption
    // "<product> - OpenGL <major>.<minor> - OpenCL GPU|CPU - <sceneName> - FPS=<n>".
    template <typename Frame>
    void loop(const char* sceneName, Frame&& frame)
    {
        demoLoopStart(slot);
        uint32_t deltaMs = 0;
        while (demoFrameBegin(slot, &deltaMs)) {
            {
                DemoLockGuard frameLock;
                glWindow.makeCurrent();
                glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
                frame(deltaMs);
                logo.draw(slot.viewportWidth);
                glWindow.present();
            }
            endFrame(sceneName);
        }
    }
    // The end of a finished run: the benchmark row under testName, every
    // object released, the windows closed (and the application with
    // closeAppAtEnd).
    void finish(const char* testName);

    // Seconds since the run started, as the kernels and colours take them.
    float seconds() const { return static_cast<float>(slot.stats.elapsedMs) * 0.001f; }
    const char* deviceName() const { return clDeviceTypeName(cl.deviceType); }

    DemoSlot& slot;
    const ClDemoSettings& settings;
    GlWindow glWindow;
    int major = 0, minor = 0;
    int version = 140;  // the GLSL set: 140 or 150
    GLuint vertexArray = 0;
    CornerLogo logo;
    ClSession cl;

protected:
    // The demo's own objects (host arrays, GL programs, meshes, buffers,
    // textures); runs after the OpenCL objects are released.
    virtual void releaseScene() {}

private:
    void endFrame(const char* sceneName);
    void release();
};

// The textured-quad program over the whole window (setOrtho (0, 1, 0, 1, -1,
// 1), "colorMap" on unit 0) and its quad; false when the program cannot be
// made (its message shown).
bool clMakeFullWindowQuad(GpuProgram& program, MeshBuffers& quad, int version);
// Draws the bound texture through that quad over the whole window (depth
// test and writes off meanwhile), then unbinds the texture.
void clDrawFullWindowQuad(GpuProgram& program, MeshBuffers& quad, int width, int height);

// The lit-surface program of the post-processing and deformer demos (140 or
// 150 set), uniforms "WorldMatrix", "ViewMatrix", "ProjectionMatrix" and
// attributes "In_Position", "In_Normal": the vertex stage passes the normal,
// the eye vector and the direction to a light, the pixel stage adds a
// diffuse and a specular term where lambert > 0. What differs between the
// two demos:
struct ClLighting {
    const char* normal;         // the vertex stage's vec3 normal from ModelView and In_Normal
    const char* lightPosition;  // the light in world space, "x, y, z, 1.0"
    const char* uniforms;       // the pixel stage's own uniforms
    const char* colours;        // lightDiffuse, lightSpecular, matDiffuse, matSpecular
    const char* lambert;        // the diffuse factor from N and L
};
std::string clLightingVertexSource(int version, const ClLighting& lighting);
std::string clLightingPixelSource(int version, const ClLighting& lighting);
// Builds the program (its message shown on failure), sets the three matrices
// and points the mesh's positions and normals at its attributes.
bool clMakeLitMesh(GpuProgram& program, MeshBuffers& mesh, int version, const ClLighting& lighting,
                   const Mat4& world, const Mat4& view, const Mat4& projection);

} // namespace quarvel

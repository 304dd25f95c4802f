/*
 * Runs the shared life of the raw OpenGL 3 and 4 demos in call order. gl34Open opens the context
 * and takes the set-up lock. The program is built by gl34BuildProgram or by the demo's own stages,
 * gl34AddLogo adds the logo, and gl34Run drives the frames and ends the run. Any failing set-up
 * step goes through gl34Fail, which releases what the scene holds and lets the lock go, so the
 * demo only has to return. The Gl34Scene passed along is the one state all of them share.
 */
#include "Gl34Scene.h"

#include <cstring>
#include <string>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"

namespace quarvel {

void Gl34Scene::release()
{
    // GPU objects go first, while the window's context still exists; callers release the window
    // only after this.
    logo.destroy();
    program.destroy();
    mesh.destroy();
    deleteVertexArray(vertexArray);
    // Zeroed so the scene no longer names a deleted vertex array.
    vertexArray = 0;
}

bool gl34Open(DemoSlot& slot, Gl34Scene& scene, GlContextVersion version, const char* creationMessage,
              bool (*versionOk)(int major, int minor), const char* versionMessage)
{
    // On failure the lock was never entered, so the caller returns without going through gl34Fail.
    if (!demoOpenContext(slot, scene.window, version, creationMessage, versionOk, versionMessage, &scene.major,
                         &scene.minor))
        return false;
    scene.setUpLock.enter();
    // Kept in the scene so release can delete it with the other GPU objects.
    scene.vertexArray = bindDefaultVertexArray();
    return true;
}

bool gl34OpenGl31(DemoSlot& slot, Gl34Scene& scene)
{
    return gl34Open(slot, scene, 3, "OpenGL 3.2 window creation failed!", demoContextIsGl31,
                    "Ouch! This demo requires at least an OpenGL 3.1 support.\n\rBye...");
}

bool gl34BuildProgram(DemoSlot& slot, Gl34Scene& scene, const char* vertex, const char* pixel)
{
    const char* failure = nullptr;
    // The length passed counts the terminating zero; a 120-character source is passed as 121.
    if (!scene.program.loadVertexShader(vertex, static_cast<int>(std::strlen(vertex)) + 1))
        failure = "Vertex shader creation failed: %s";
    else if (!scene.program.loadPixelShader(pixel, static_cast<int>(std::strlen(pixel)) + 1))
        failure = "Pixel shader creation failed: %s";
    else if (!scene.program.use())
        failure = "Shader program creation failed: %s";
    // Only the first failing step is reported, because the else-if chain stops there.
    return failure ? gl34Fail(slot, scene, failure, scene.program.lastLog()) : true;
}

bool gl34Fail(DemoSlot& slot, Gl34Scene& scene, const char* format, const char* log)
{
    // The log belongs to a program released below.
    std::string text = log ? log : "";
    // Scene objects first, then the window, then the lock. The GPU objects still need the context,
    // and the box is shown after the lock is let go, so other demo threads are not held while it
    // is open.
    scene.release();
    scene.window.release();
    scene.setUpLock.leave();
    showError(format, text.c_str());
    demoCloseWindows(slot, false);
    return false;
}

bool gl34AddLogo(DemoSlot& slot, Gl34Scene& scene, int glslVersion, bool useStages)
{
    if (!scene.logo.create(glslVersion, useStages))
        return gl34Fail(slot, scene, "Shader program creation failed: %s", scene.logo.program.lastLog());
    // Filled polygons without culling are the state the demos draw in; the tessellation demo
    // switches to lines only inside its draw callback.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    return true;
}

Mat4 gl34Projection(const DemoSlot& slot)
{
    Mat4 projection;
    // An 800 x 600 viewport gives an aspect of 1.333.
    projection.setPerspective(60.0f, static_cast<float>(slot.viewportWidth) / static_cast<float>(slot.viewportHeight),
                              1.0f, 500.0f, 0.00001f);
    return projection;
}

void gl34Run(DemoSlot& slot, Gl34Scene& scene, const Gl34Demo& demo, const std::function<void(float)>& draw)
{
    const float* clear = demo.clear;
    scene.setUpLock.leave();  // from here on, frame by frame
    demoLoopStart(slot);
    uint32_t deltaMs = 0;
    // deltaMs receives the milliseconds since the previous frame; 16 becomes 0.016 s for draw.
    while (demoFrameBegin(slot, &deltaMs)) {
        {
            // The lock is held only around each frame's GL work, so other demo threads can run
            // their own frames in between.
            DemoLockGuard frameLock;
            scene.window.makeCurrent();
            glViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
            glClearColor(clear[0], clear[1], clear[2], 1.0f);
            glEnable(GL_DEPTH_TEST);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw(static_cast<float>(deltaMs) * 0.001f);
            scene.logo.draw(slot.viewportWidth);
            scene.window.present();
        }
        // The caption and its FPS change only when a measuring interval closes, not on every
        // frame.
        if (demoFrameEnd(slot)) {
            const int fps = static_cast<int>(slot.stats.currentFps), thread = static_cast<int>(slot.threadId);
            if (demo.fpsFirst)
                demoSetCaption(slot, "%s - FPS=%d - OpenGL %d.%d - %s - ThreadID=%d", kProductName, fps, scene.major,
                               scene.minor, demo.title, thread);
            else
                demoSetCaption(slot, "%s - OpenGL %d.%d - %s - ThreadID=%d - FPS=%d", kProductName, scene.major,
                               scene.minor, demo.title, thread, fps);
        }
        demoFrameSleep();
    }
    demoEndRun(slot, demo.testName);
    {
        // finished is set after the GPU objects are released and before the window goes.
        DemoLockGuard releaseLock;
        scene.release();
        slot.finished = 1;
        scene.window.release();
    }
    demoCloseWindows(slot, true);
}

} // namespace quarvel

/*
 * Shared machinery for the OpenGL 2 demo threads. runGl2Demo creates a demo's data and builds its
 * scene under the demo lock, then loops over frames, and finally releases everything under the
 * lock again. The set-up helpers fill the Gl2DemoObjects fields in a set order: render window,
 * scene, camera, lights and meshes, then logo and font. The per-frame helpers rely on that order:
 * gl2BeginFrame or gl2FrameStart first, gl2FirstFrame once, and gl2EndFrame last to draw the
 * overlay and present. Errors are written into a Gl2Error buffer rather than shown, so no message
 * box appears while the lock is held.
 */
#include "Gl2DemoCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MessageBoxes.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoCatalogue.h"
#include "demos/framework/DemoThread.h"
#include "demos/gl2/DemoPictures.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {
// Each demo thread has its own state, so its sequence depends only on its own seeding; a thread
// that never seeds starts from 1.
thread_local uint32_t t_randomState = 1;
}  // namespace

// Formats into the fixed 1024-byte text, truncating longer messages, and always returns false so a
// set-up can end with return err.set(...).
bool Gl2Error::set(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return false;
}

// Keeps at most kMaxNotes messages; later ones are dropped silently, and each is truncated to its
// own 1024-byte buffer.
void Gl2Error::note(const char* format, ...)
{
    if (noteCount >= kMaxNotes)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(notes[noteCount], sizeof notes[noteCount], format, args);
    va_end(args);
    ++noteCount;
}

void gl2SeedRandom(uint32_t seed)
{
    t_randomState = seed;
}

// Each call advances the state, then returns bits 16 to 30 of the new state, so every result lies
// in 0..kGl2RandomMax (32767).
int gl2Random()
{
    t_randomState = t_randomState * 214013u + 2531011u;
    return static_cast<int>((t_randomState >> 16) & 0x7FFF);
}

// Clamps both inputs so the modulo is defined, then returns the remainder plus one as a bit mask;
// counter 5 with 4 CPUs gives 5 % 4 + 1 = 2 (binary 10), while counter 2 gives 3 (binary 11).
uintptr_t gl2SpreadMask(int counter, int cpuCount)
{
    if (cpuCount < 1)
        cpuCount = 1;
    if (counter < 0)
        counter = 0;
    return static_cast<uintptr_t>(counter % cpuCount) + 1;
}

// For example 800 x 600 gives 1.333; a height of 0 returns flat instead of dividing by zero.
float gl2Aspect(int width, int height, float flat)
{
    return height < 1 ? flat : static_cast<float>(width) / static_cast<float>(height);
}

// Joins the viewer's directory and the relative path, truncated to outSize, then turns every
// forward slash into a backslash; a null relative gives the directory alone.
void gl2MediaPath(const char* relative, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    snprintf(out, outSize, "%s%s", startupSettings().appDirectory, relative ? relative : "");
    for (char* p = out; *p; ++p)
        if (*p == '/')
            *p = '\\';
}

bool gl2CreateRenderWindow(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err)
{
    // A window already present fails with err left empty, which runGl2Demo treats as closing the
    // windows without a message box.
    if (data.renderWindow)
        return false;  // no message
    RECT client = {};
    GetClientRect(slot.window, &client);
    // The client size measured here is what the camera viewport, the logo position and the overlay
    // later use.
    slot.viewportWidth = client.right - client.left;
    slot.viewportHeight = client.bottom - client.top;
    kdRenderer* renderer = kdRenderer::getInstance();
    data.renderWindow = renderer ? renderer->createRenderWindow(slot.window, slot.viewportWidth, slot.viewportHeight, 32, 24, 8,
                                                                slot.msaaSamples, KD_DOUBLE_BUFFER, KD_WINDOWED, 1)
                                 : nullptr;
    if (!data.renderWindow)
        return err.set("could not create a render window.");
    renderer->initCurrentRenderWindowStates();
    // Records the sample count the renderer actually reports, which need not match the requested
    // slot.msaaSamples.
    slot.msaaReported = renderer->getMultisampleCount();
    return true;
}

bool gl2CreateScene(DemoSlot& slot, Gl2DemoObjects& data, float r, float g, float b, float a)
{
    char name[64];
    // With demoId 3, both the render window and the scene are named Scene_3.
    snprintf(name, sizeof name, "Scene_%d", slot.demoId);
    data.renderWindow->setName(name);
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    data.scene = sm ? sm->createScene(name, data.renderWindow) : nullptr;
    if (!data.scene)
        return false;
    data.scene->setBackgroundColor(r, g, b, a);
    return true;
}

kdCamera* gl2CreateCamera(DemoSlot& slot, Gl2DemoObjects& data, float fov, float aspect, float zNear, float zFar,
                          const char* name)
{
    char buf[64];
    if (!name) {
        snprintf(buf, sizeof buf, "Camera_%d", slot.demoId);
        name = buf;
    }
    kdCameraMgr* cm = kdCameraMgr::getInstance();
    kdCamera* cam = cm ? cm->createCameraPerspective(name, fov, aspect, zNear, zFar) : nullptr;
    if (!cam)
        return nullptr;
    data.scene->addObject(cam);
    // The viewport covers the whole client area as measured when the render window was made.
    cam->setViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
    return cam;
}

bool gl2OpenScene(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err, float r, float g, float b)
{
    if (!gl2CreateRenderWindow(slot, data, err))
        return false;
    // gl2CreateRenderWindow has already written its own message, so only a scene failure sets one
    // here.
    if (!gl2CreateScene(slot, data, r, g, b, 1))
        return err.set("could not create a render window.");
    return true;
}

bool gl2SetUpCamera(DemoSlot& slot, Gl2DemoObjects& data, Gl2Error& err, const Gl2CameraView& view)
{
    // The fallback applies only when the height is below 1: it is 1 with flatAspectOne, else the
    // width, so a 640 x 0 window gets aspect 640.
    const float aspect =
        gl2Aspect(slot.viewportWidth, slot.viewportHeight, view.flatAspectOne ? 1 : static_cast<float>(slot.viewportWidth));
    // The camera is made with near 1 and far 2000, then its projection is set again with
    // view.zNear and far 4000.
    data.camera = gl2CreateCamera(slot, data, view.createFov, aspect, 1, 2000, view.name);
    if (!data.camera)
        return err.set("could not create a render window.");
    data.camera->setProjPerspParams(view.fov, aspect, view.zNear, 4000);
    data.camera->setViewParams(kdVec3(view.eye[0], view.eye[1], view.eye[2]),
                               kdVec3(view.target[0], view.target[1], view.target[2]), kdVec3(0, 1, 0));
    return true;
}

kdLight* gl2AddPointLight(Gl2DemoObjects& data, const char* name, const Gl2PointLight& light, bool lit)
{
    kdLightMgr* lm = kdLightMgr::getInstance();
    kdLight* l = lm ? lm->createLightPoint(name, KD_LIGHT_DEFAULT, 1000, 1000, 1, 0, 0) : nullptr;
    if (!l)
        return nullptr;
    // The light joins the scene before its colours and position from light are applied.
    data.scene->addObject(l);
    l->setAmbient(light.ambient[0], light.ambient[1], light.ambient[2], 1);
    l->setDiffuse(light.diffuse[0], light.diffuse[1], light.diffuse[2], 1);
    l->setSpecular(light.specular[0], light.specular[1], light.specular[2], 1);
    l->getTripod()->setPosition(light.position[0], light.position[1], light.position[2]);
    l->getTripod()->setLookAtPoint(0, 0, 0);
    l->setOption(KD_OBJECT_LIGHTING, lit);
    return l;
}

kdMaterial* gl2MaterialNamed(const char* name)
{
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    if (!mm)
        return nullptr;
    // A material found again by name has its textures cleared, so a caller adding textures after a
    // restart does not pile them onto the old ones.
    kdMaterial* m = mm->getMaterialByName(name);
    if (m)
        m->clearTextures();
    else
        m = mm->createMaterial(name);
    return m;
}

void gl2SetSurface(kdMaterial* m, bool lighting, bool faceCulling, bool texturing)
{
    m->setRendererState(KD_STATE_LIGHTING, lighting);
    m->setRendererState(KD_STATE_FACE_CULLING, faceCulling);
    m->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
    m->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
    m->setRendererState(KD_STATE_TEXTURING, texturing);
}

kdMesh* gl2AddMesh(Gl2DemoObjects& data, const char* name, kdMaterial* m)
{
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    kdMesh* mesh = sm ? sm->createMesh(name) : nullptr;
    if (!mesh)
        return nullptr;
    data.scene->addObject(mesh);
    mesh->setMaterialForAllFaces(m);
    mesh->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, true);
    return mesh;
}

kdTexture* gl2LoadMediaTexture(const char* relative, int pixelFormat)
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    char path[MAX_PATH];
    gl2MediaPath(relative, path, sizeof path);
    // Null either when no texture manager exists or when the file at the built path cannot be made
    // into a texture.
    return tm ? tm->createTexture2DFromFile(path, pixelFormat) : nullptr;
}

bool gl2LoadShader(const char* name, const char* errorPrefix, const char* vertex, int vertexSize, const char* pixel,
                   int pixelSize, kdGPUShader*& out, Gl2Error& err)
{
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();
    out = gm ? gm->createGPUShader(name) : nullptr;
    // A missing manager or shader is not a failure: out stays null and the caller draws without
    // shaders.
    if (!out)
        return true;  // no programmable pipeline: drawn without it
    // Any nonzero return counts as failure; the vertex stage is checked before the pixel stage is
    // loaded, so a vertex error reports only the vertex log.
    if (out->loadVertexShaderFromMemory(vertex, vertexSize) != 0)
        return err.set("%sVertex Shader Error: %s", errorPrefix, out->getVertexShaderLog());
    if (out->loadPixelShaderFromMemory(pixel, pixelSize) != 0)
        return err.set("%sPixel Shader Error: %s", errorPrefix, out->getPixelShaderLog());
    return true;
}

void gl2AddLogoFontCaption(DemoSlot& slot, Gl2DemoObjects& data)
{
    char name[64];
    snprintf(name, sizeof name, "QuarvelLogoTex_%d", slot.demoId);
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    // The logo comes from embedded JPEG data under a per-demo name; without the texture, scene
    // manager or material manager the demo runs with no logo.
    data.logoTexture = tm ? tm->createTexture2DFromMemory(name, demo_pictures::kQuarvelLogoJpeg,
                                                          demo_pictures::kQuarvelLogoJpegSize)
                          : nullptr;
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    if (data.logoTexture && sm && mm) {
        data.logo = sm->createHud(nullptr);
        if (data.logo) {
            data.scene->addObject(data.logo);
            data.logo->setSize(128, 128);
            // Places the 128 x 128 HUD from half the viewport size; for 800 x 600 the position is
            // (336, -236, 0).
            data.logo->getTripod()->setPosition(static_cast<float>(slot.viewportWidth / 2 - 64),
                                                static_cast<float>(-slot.viewportHeight / 2 + 64), 0);
            data.logoMaterial = mm->createMaterial(nullptr);
            if (data.logoMaterial) {
                kdMaterial* m = data.logoMaterial;
                m->setRendererState(KD_STATE_LIGHTING, false);
                m->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
                m->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
                m->setRendererState(KD_STATE_BLENDING, true);
                // Blend factors (one, one) add the logo's colours onto what is already in the
                // frame.
                m->setBlendingFactors(KD_BLEND_ONE, KD_BLEND_ONE);
                m->setRendererState(KD_STATE_TEXTURING, true);
                m->addTexture(data.logoTexture);
                data.logo->setMaterial(m);
            }
            data.logo->setOption(KD_OBJECT_LIGHTING, false);
        }
    }
    kdRenderer* renderer = kdRenderer::getInstance();
    if (renderer) {
        data.font = renderer->createFont("Verdana", 10);
        renderer->setState(KD_STATE_VSYNC, false);
    }
    // Arms gl2FirstFrame so that material classification runs on the next drawn frame, after all
    // set-up objects exist.
    data.firstFrame = 1;
    demoSetCaption(slot, "%s - %s - [ThreadID=%d]", kProductName, slot.info ? slot.info->title : "",
                   static_cast<int>(GetCurrentThreadId()));
    // Set last, after the caption, once the window's set-up objects are in place.
    slot.windowReady = 1;
}

void gl2DrawLine(Gl2DemoObjects& data, int y, float r, float g, float b, const char* format, ...)
{
    // Without a font nothing is drawn, so the statistics lines vanish when font creation failed.
    if (!data.font)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is truncated.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    data.font->setText(text);
    data.font->setPosition2D(5, y);
    data.font->setColor(r, g, b, 1);
    data.font->draw();
}

void gl2DrawStatistics(DemoSlot& slot, Gl2DemoObjects& data, float r, float g, float b)
{
    const FrameStats& s = slot.stats;
    Pelicor* engine = Pelicor::getInstance();
    // An engine that is missing or not yet initialised shows an empty renderer name.
    const char* renderer = engine && engine->isInitialised() ? engine->getPrimaryGpuName() : "";
    kdRenderer* kr = kdRenderer::getInstance();
    gl2DrawLine(data, 10, r, g, b, "Current FPS: %d", static_cast<int>(s.currentFps));
    gl2DrawLine(data, 25, r, g, b, "FPS: Max: %d - Min: %d - Avg: %d", static_cast<int>(s.maxFps),
                static_cast<int>(s.minFps), static_cast<int>(s.avgFps));
    gl2DrawLine(data, 40, r, g, b, "Renderer: %s - MSAA=%dX", renderer, kr ? kr->getMultisampleCount() : 0);
    // elapsedMs is shown in seconds; 12345 ms prints as 12.3 sec.
    gl2DrawLine(data, 55, r, g, b, "Frames=%d - Elapsed time=%4.1f sec", static_cast<int>(s.frameCount),
                static_cast<double>(s.elapsedMs) * 0.001);
}

kdRenderer* gl2FrameStart(Gl2DemoObjects& data)
{
    kdRenderer* r = kdRenderer::getInstance();
    // Null tells the caller to skip the frame: no renderer, no scene, or the demo's window could
    // not be made current.
    if (!r || !data.scene || !r->setCurrentRenderWindow(data.renderWindow))
        return nullptr;
    r->frameBegin(KD_FRAME_DEFAULT);
    return r;
}

void gl2ApplyCamera(kdCamera* camera)
{
    camera->setOption(KD_CAMERA_APPLY_VIEWPORT, true);
    camera->setOption(KD_CAMERA_APPLY_PROJECTION, true);
    camera->setOption(KD_CAMERA_APPLY_VIEW, true);
    camera->apply();
}

kdRenderer* gl2BeginFrame(Gl2DemoObjects& data, const float* clearColor)
{
    kdRenderer* r = gl2FrameStart(data);
    if (!r)
        return nullptr;
    // A null clearColor keeps the renderer's current clear colour.
    if (clearColor)
        r->setClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    r->clear();
    gl2ApplyCamera(data.camera);
    return r;
}

bool gl2FirstFrame(Gl2DemoObjects& data, bool prepare)
{
    // Returns true only once, on the first call after gl2AddLogoFontCaption set firstFrame.
    if (!data.firstFrame)
        return false;
    data.scene->classifyMaterials();
    if (prepare)
        data.scene->prepareForCamera(data.camera);
    data.firstFrame = 0;
    return true;
}

void gl2EndFrame(DemoSlot& slot, Gl2DemoObjects& data, const Gl2Overlay& overlay)
{
    kdRenderer* r = kdRenderer::getInstance();
    // With textFirst false the logo is drawn before the text, so the text lands over it; with
    // textFirst true it is drawn after the text.
    if (data.logo && !overlay.textFirst)
        data.logo->draw(KD_PASS_FIXED);
    r->beginText();
    gl2DrawStatistics(slot, data, overlay.r, overlay.g, overlay.b);
    if (overlay.line)
        gl2DrawLine(data, 70, overlay.r, overlay.g, overlay.b, "%s", overlay.line);
    r->endText();
    if (data.logo && overlay.textFirst)
        data.logo->draw(KD_PASS_FIXED);
    // The frame ends and the window is presented only after the overlay, so the overlay is part of
    // the same image.
    r->frameEnd(KD_FRAME_DEFAULT);
    r->displayCurrentRenderWindow();
}

void gl2DestroyShader(kdGPUShader*& shader)
{
    if (kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance())
        gm->destroyGPUShader(shader);
    // The pointer is cleared even without a manager, so a repeated call passes null.
    shader = nullptr;
}

void gl2DestroyTexture(kdTexture*& texture)
{
    if (kdTextureMgr* tm = kdTextureMgr::getInstance())
        tm->destroyTexture(texture);
    texture = nullptr;
}

void gl2Teardown(Gl2DemoObjects& data)
{
    // Every other object is made after the render window, so without one there is nothing to tear
    // down.
    if (!data.renderWindow)
        return;
    kdRenderer* renderer = kdRenderer::getInstance();
    if (!renderer)
        return;
    // The demo's window is made current first, so the font, scene and logo objects are released
    // with it current.
    renderer->setCurrentRenderWindow(data.renderWindow);
    renderer->releaseFont(data.font);
    data.font = nullptr;
    if (kdSceneMgr* sm = kdSceneMgr::getInstance())
        sm->destroyScene(data.scene);
    data.scene = nullptr;
    data.camera = nullptr;
    data.logo = nullptr;
    // The logo's texture and material are made anew at every start.
    if (kdMaterialMgr* mm = kdMaterialMgr::getInstance())
        mm->destroyMaterial(data.logoMaterial);
    data.logoMaterial = nullptr;
    if (kdTextureMgr* tm = kdTextureMgr::getInstance())
        tm->destroyTexture(data.logoTexture);
    data.logoTexture = nullptr;
    // The render window goes last, after everything made for it.
    renderer->destroyRenderWindow(data.renderWindow);
    data.renderWindow = nullptr;
}

void runGl2Demo(DemoSlot& slot, const Gl2DemoDesc& desc, bool spreadCpu)
{
    // The demo's own release runs with its render window current.
    auto release = [&](Gl2DemoObjects& data) {
        // The demo's own release runs only with a render window and a renderer; the shared
        // teardown runs in every case.
        kdRenderer* renderer = kdRenderer::getInstance();
        if (desc.release && data.renderWindow && renderer) {
            renderer->setCurrentRenderWindow(data.renderWindow);
            desc.release(slot, data);
        }
        gl2Teardown(data);
    };
    Gl2DemoObjects* data = desc.create();
    // A failed allocation closes the windows with no message.
    if (!data) {
        demoCloseWindows(slot, false);
        return;
    }
    // slot.demoData points at the data for the whole run and is cleared before each destroy.
    slot.demoData = data;
    Gl2Error err;
    bool ready;
    {
        DemoLockGuard lock;
        if (spreadCpu) {
            // Each spreading thread reads and advances the counter under the lock, so threads
            // starting together get different counter values.
            SetThreadAffinityMask(GetCurrentThread(), gl2SpreadMask(spreadCounter, demoSettings().cpuCount));
            ++spreadCounter;
        }
        // On a set-up failure the release runs while still under the lock, freeing whatever set-up
        // had already made.
        ready = desc.setup(slot, *data, err);
        if (!ready)
            release(*data);
        // The lock ends here: a message below blocks this thread only.
    }
    // Notes are shown outside the lock and before the failure message.
    for (int i = 0; i < err.noteCount; ++i)
        showError("%s", err.notes[i]);
    if (!ready) {
        slot.demoData = nullptr;
        desc.destroy(data);
        // An empty text means a failure without a message, such as a second render window, which
        // only closes the windows.
        if (err.text[0])
            demoFail(slot, "%s", err.text);
        else
            demoCloseWindows(slot, false);
        return;
    }

    demoLoopStart(slot);
    uint32_t deltaMs = 0;
    // demoFrameBegin reports the milliseconds since the last frame; dt is that value in seconds,
    // so 16 ms gives 0.016.
    while (demoFrameBegin(slot, &deltaMs)) {
        const float dt = static_cast<float>(deltaMs) * 0.001f;
        // beforeLock and the scene update run without holding the lock, which stays free for other
        // demo threads meanwhile.
        if (desc.beforeLock)
            desc.beforeLock(slot, *data, dt);
        if (data->scene)
            data->scene->update(dt);
        {
            DemoLockGuard lock;
            // A stop request seen only now (the viewer may have released the
            // engine meanwhile at exit): draw nothing more.
            if (slot.stopRequested.load())
                break;
            desc.frame(slot, *data, dt);
        }
        demoFrameEnd(slot);
        demoFrameSleep();
    }
    // Reached when the loop ends, including a stop seen under the lock; the release and the
    // finished flag are then set together under the lock.
    demoEndRun(slot, desc.testName);
    {
        DemoLockGuard lock;
        release(*data);
        slot.finished = 1;
    }
    // The data is destroyed outside the lock, after slot.demoData no longer points at it.
    slot.demoData = nullptr;
    desc.destroy(data);
    demoCloseWindows(slot, true);
}

} // namespace quarvel

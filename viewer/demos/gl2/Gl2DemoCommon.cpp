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
thread_local uint32_t t_randomState = 1;

class DemoLockGuard {
public:
    DemoLockGuard() : lock_(demoLock()) { if (lock_) EnterCriticalSection(lock_); }
    ~DemoLockGuard() { leave(); }
    void leave()
    {
        if (lock_) LeaveCriticalSection(lock_);
        lock_ = nullptr;
    }

private:
    CRITICAL_SECTION* lock_;
};
}  // namespace

bool Gl2Error::set(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return false;
}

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

int gl2Random()
{
    t_randomState = t_randomState * 214013u + 2531011u;
    return static_cast<int>((t_randomState >> 16) & 0x7FFF);
}

uintptr_t gl2SpreadMask(int counter, int cpuCount)
{
    if (cpuCount < 1)
        cpuCount = 1;
    if (counter < 0)
        counter = 0;
    return static_cast<uintptr_t>(counter % cpuCount) + 1;
}

float gl2Aspect(int width, int height, float flat)
{
    return height < 1 ? flat : static_cast<float>(width) / static_cast<float>(height);
}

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
    if (data.renderWindow)
        return false;  // no message
    RECT client = {};
    GetClientRect(slot.window, &client);
    slot.viewportWidth = client.right - client.left;
    slot.viewportHeight = client.bottom - client.top;
    kdRenderer* renderer = kdRenderer::getInstance();
    data.renderWindow = renderer ? renderer->createRenderWindow(slot.window, slot.viewportWidth, slot.viewportHeight, 32, 24, 8,
                                                                slot.msaaSamples, KD_DOUBLE_BUFFER, KD_WINDOWED, 1)
                                 : nullptr;
    if (!data.renderWindow)
        return err.set("could not create a render window.");
    renderer->initCurrentRenderWindowStates();
    slot.msaaReported = renderer->getMultisampleCount();
    return true;
}

bool gl2CreateScene(DemoSlot& slot, Gl2DemoObjects& data, float r, float g, float b, float a)
{
    char name[64];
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
    cam->setViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
    return cam;
}

void gl2AddLogoFontCaption(DemoSlot& slot, Gl2DemoObjects& data)
{
    char name[64];
    snprintf(name, sizeof name, "QuarvelLogoTex_%d", slot.demoId);
    kdTextureMgr* tm = kdTextureMgr::getInstance();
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
            data.logo->getTripod()->setPosition(static_cast<float>(slot.viewportWidth / 2 - 64),
                                                static_cast<float>(-slot.viewportHeight / 2 + 64), 0);
            data.logoMaterial = mm->createMaterial(nullptr);
            if (data.logoMaterial) {
                kdMaterial* m = data.logoMaterial;
                m->setRendererState(KD_STATE_LIGHTING, false);
                m->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
                m->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
                m->setRendererState(KD_STATE_BLENDING, true);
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
    data.firstFrame = 1;
    demoSetCaption(slot, "%s - %s - [ThreadID=%d]", kProductName, slot.info ? slot.info->title : "",
                   static_cast<int>(GetCurrentThreadId()));
    slot.windowReady = 1;
}

void gl2DrawLine(Gl2DemoObjects& data, int y, float r, float g, float b, const char* format, ...)
{
    if (!data.font)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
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
    const char* renderer = engine && engine->isInitialised() ? engine->getPrimaryGpuName() : "";
    kdRenderer* kr = kdRenderer::getInstance();
    gl2DrawLine(data, 10, r, g, b, "Current FPS: %d", static_cast<int>(s.currentFps));
    gl2DrawLine(data, 25, r, g, b, "FPS: Max: %d - Min: %d - Avg: %d", static_cast<int>(s.maxFps),
                static_cast<int>(s.minFps), static_cast<int>(s.avgFps));
    gl2DrawLine(data, 40, r, g, b, "Renderer: %s - MSAA=%dX", renderer, kr ? kr->getMultisampleCount() : 0);
    gl2DrawLine(data, 55, r, g, b, "Frames=%d - Elapsed time=%4.1f sec", static_cast<int>(s.frameCount),
                static_cast<double>(s.elapsedMs) * 0.001);
}

void gl2Teardown(Gl2DemoObjects& data)
{
    if (!data.renderWindow)
        return;
    kdRenderer* renderer = kdRenderer::getInstance();
    if (!renderer)
        return;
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
    renderer->destroyRenderWindow(data.renderWindow);
    data.renderWindow = nullptr;
}

void runGl2Demo(DemoSlot& slot, const Gl2DemoDesc& desc, bool spreadCpu)
{
    Gl2DemoObjects* data = desc.create();
    if (!data) {
        demoCloseWindows(slot, false);
        return;
    }
    slot.demoData = data;
    Gl2Error err;
    bool ready;
    {
        DemoLockGuard lock;
        if (spreadCpu) {
            SetThreadAffinityMask(GetCurrentThread(), gl2SpreadMask(spreadCounter, demoSettings().cpuCount));
            ++spreadCounter;
        }
        ready = desc.setup(slot, *data, err);
        if (!ready) {
            if (desc.release)
                desc.release(slot, *data);
            gl2Teardown(*data);
        }
        // The lock ends here: a message below blocks this thread only.
    }
    for (int i = 0; i < err.noteCount; ++i)
        showError("%s", err.notes[i]);
    if (!ready) {
        slot.demoData = nullptr;
        desc.destroy(data);
        if (err.text[0])
            demoFail(slot, "%s", err.text);
        else
            demoCloseWindows(slot, false);
        return;
    }

    demoLoopStart(slot);
    uint32_t deltaMs = 0;
    while (demoFrameBegin(slot, &deltaMs)) {
        const float dt = static_cast<float>(deltaMs) * 0.001f;
        if (desc.beforeLock)
            desc.beforeLock(slot, *data, dt);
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
    demoEndRun(slot, desc.testName);
    {
        DemoLockGuard lock;
        if (desc.release)
            desc.release(slot, *data);
        gl2Teardown(*data);
        slot.finished = 1;
    }
    slot.demoData = nullptr;
    desc.destroy(data);
    demoCloseWindows(slot, true);
}

} // namespace quarvel

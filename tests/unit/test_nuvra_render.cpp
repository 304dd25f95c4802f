// Nuvra on a real OpenGL context (Wine's WGL on Mesa llvmpipe): render
// windows and caps, scene drawing read back from the framebuffer, GPU shader
// logs and uniforms by name, instanced drawing, textures, cube maps from an
// RGBE cross, render targets, fonts and model loading.
#include <gtest/gtest.h>

#include <windows.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "NuvraFixtures.h"
#include "demos/gl2/DemoPictures.h"
#include "nuvra/Nuvra.h"

using namespace Kalidor_nsp;

namespace {

// Width and height of both test windows in pixels, so the centre pixel is (32, 32).
const int kSize = 64;

// Shares one window and render window across every test in the suite, instead of creating a GL
// context per test.
class NuvraRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "NuvraRenderTest";
        RegisterClassA(&wc);
        // A WS_POPUP window has no frame, so its client area is the full kSize x kSize that the
        // camera viewport and pixel reads assume.
        s_wnd = CreateWindowA("NuvraRenderTest", "nuvra", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr, wc.hInstance, nullptr);
        // The window is shown without taking focus.
        ShowWindow(s_wnd, SW_SHOWNOACTIVATE);
        s_win = kdRenderer::getInstance()->createRenderWindow(s_wnd, kSize, kSize, 32, 24, 8, 0, KD_DOUBLE_BUFFER, KD_WINDOWED, 0);
        // States are initialised only when a render window exists; a null s_win is reported by
        // SetUp in each test instead.
        if (s_win)
            kdRenderer::getInstance()->initCurrentRenderWindowStates();
    }
    static void TearDownTestSuite()
    {
        // Runs once after the last test; this is the window the last test made current again.
        kdRenderer::getInstance()->destroyRenderWindow(s_win);
        DestroyWindow(s_wnd);
    }
    void SetUp() override
    {
        // Every test needs the context, so a failed creation in SetUpTestSuite is reported here.
        ASSERT_NE(s_win, nullptr) << "no render window";
        // The window is made current again in case an earlier test switched or destroyed the
        // current window.
        ASSERT_TRUE(kdRenderer::getInstance()->setCurrentRenderWindow(s_win));
    }
    // RGB of a pixel of the back buffer, 0..255.
    static void pixel(int x, int y, int rgb[3])
    {
        unsigned char p[4] = {};
        // Reads come from the back buffer, which is where the drawing calls here render.
        glReadBuffer(GL_BACK);
        // glReadPixels counts y from the bottom-left, so (1, 1) is a corner pixel. The alpha byte
        // is read and dropped.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        for (int i = 0; i < 3; ++i)
            rgb[i] = p[i];
    }
    static HWND s_wnd;
    static kdRenderWindow* s_win;
};
HWND NuvraRender::s_wnd = nullptr;
kdRenderWindow* NuvraRender::s_win = nullptr;

// A scene with an unlit red 2 x 2 plane facing a camera 5 units away.
struct PlaneScene {
    kdScene* scene = nullptr;
    kdCamera* cam = nullptr;
    kdMesh* mesh = nullptr;
    kdMaterial* mat = nullptr;
    // The camera stands at (0, 5, 0) and looks at the origin with -z as up, so world x runs along
    // screen x. At distance 5 the view's half width is 5·tan 30° ≈ 2.89, so the plane's half width
    // of 1 covers about 32 / 2.89 ≈ 11 pixels either side of the centre.
    explicit PlaneScene(kdRenderWindow* win)
    {
        scene = kdSceneMgr::getInstance()->createScene("PlaneScene", win);
        cam = kdCameraMgr::getInstance()->createCameraPerspective("PlaneCam", 60, 1, 1, 100);
        scene->addObject(cam);
        cam->setViewport(0, 0, kSize, kSize);
        cam->setViewParams(kdVec3(0, 5, 0), kdVec3(0, 0, 0), kdVec3(0, 0, -1));
        mesh = kdSceneMgr::getInstance()->createMesh("plane");
        mesh->createPlane(2, 2, 1, 1);
        // Red vertex colour with lighting and texturing off, so an unshaded draw gives pure red
        // pixels.
        mesh->setVertexColor(1, 0, 0, 1);
        mat = kdMaterialMgr::getInstance()->createMaterial("plane_mat");
        mat->setRendererState(KD_STATE_LIGHTING, false);
        mat->setRendererState(KD_STATE_TEXTURING, false);
        mesh->setMaterialForAllFaces(mat);
        scene->addObject(mesh);
        // Blue background, so any pixel the plane misses reads as blue.
        scene->setBackgroundColor(0, 0, 1, 1);
    }
    ~PlaneScene()
    {
        // The scene is destroyed first and then the material separately.
        kdSceneMgr::getInstance()->destroyScene(scene);
        kdMaterialMgr::getInstance()->destroyMaterial(mat);
    }
    void drawFrame()
    {
        kdRenderer* r = kdRenderer::getInstance();
        // drawFrame keeps this order of calls: clear, apply the camera, let the scene prepare for
        // it, then draw, all inside frameBegin/frameEnd.
        r->frameBegin();
        scene->clear();
        cam->apply();
        scene->prepareForCamera(cam);
        scene->drawAll(0);
        r->frameEnd();
    }
};

}  // namespace

TEST_F(NuvraRender, WindowCapsAndRefusals)
{
    kdHardwareCaps* caps = s_win->getHardwareCaps();
    EXPECT_TRUE(caps->getGPUCap(KD_CAP_OPENGL_2_0));
    EXPECT_TRUE(caps->getGPUCap(KD_CAP_VERTEX_BUFFERS));
    EXPECT_TRUE(caps->getGPUCap(KD_CAP_FRAMEBUFFER_OBJECTS));
    EXPECT_GE(caps->getMaxVertexUniformComponents(), 512);
    EXPECT_GE(caps->getMaxDrawBuffers(), 2);
    EXPECT_STRNE(caps->getRendererName(), "");
    // An unknown capability ID answers false.
    EXPECT_FALSE(caps->getGPUCap(999));
    EXPECT_EQ(kdHardwareCaps::vendorFromString("NVIDIA Corporation"), KD_VENDOR_NVIDIA);
    EXPECT_EQ(kdHardwareCaps::vendorFromString("ATI Technologies Inc."), KD_VENDOR_AMD);
    EXPECT_EQ(kdHardwareCaps::vendorFromString("Mesa"), KD_VENDOR_OTHER);
    // A null window handle is refused.
    EXPECT_EQ(kdRenderer::getInstance()->createRenderWindow(nullptr, 10, 10, 32, 24, 8, 0, 2, 0, 1), nullptr);
    EXPECT_EQ(kdRenderer::getInstance()->getCurrentRenderWindow(), s_win);  // unchanged by the refusal
}

TEST_F(NuvraRender, SceneDrawsItsMeshOverTheBackground)
{
    PlaneScene ps(s_win);
    ps.drawFrame();
    int centre[3], corner[3];
    pixel(kSize / 2, kSize / 2, centre);
    pixel(1, 1, corner);
    // The centre falls inside the plane's about 11-pixel half width, so it should be red; the
    // corner lies outside and should be blue.
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 50);
    EXPECT_LT(corner[0], 50);
    EXPECT_GT(corner[2], 200);
    // The plane faces +y: seen from below it is culled.
    ps.cam->setViewParams(kdVec3(0, -5, 0), kdVec3(0, 0, 0), kdVec3(0, 0, 1));
    // Culling is a material state, so it takes effect only on the next draw of that material.
    ps.mat->setRendererState(KD_STATE_FACE_CULLING, true);
    ps.drawFrame();
    pixel(kSize / 2, kSize / 2, centre);
    EXPECT_GT(centre[2], 200) << "back face drawn";
}

TEST_F(NuvraRender, GpuShaderLogsAndUniformsByName)
{
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();
    kdGPUShader* bad = gm->createGPUShader("bad");
    ASSERT_NE(bad, nullptr);
    const char broken[] = "void main() { gl_Position = undefinedThing; }";
    // Loaders return 0 on success, so nonzero means the compile failed. sizeof includes the
    // terminating null.
    EXPECT_NE(bad->loadVertexShaderFromMemory(broken, sizeof broken), 0);
    EXPECT_STRNE(bad->getVertexShaderLog(), "");
    // A program whose vertex stage failed must not bind.
    EXPECT_FALSE(bad->bind());
    gm->destroyGPUShader(bad);

    kdGPUShader* s = gm->createGPUShader("tint");
    const char vs[] = "void main() { gl_Position = ftransform(); }";
    const char ps[] = "uniform vec4 tint[2];\nuniform float k;\nvoid main() { gl_FragColor = tint[1] * k; }";
    ASSERT_EQ(s->loadVertexShaderFromMemory(vs, sizeof vs), 0) << s->getVertexShaderLog();
    ASSERT_EQ(s->loadPixelShaderFromMemory(ps, sizeof ps), 0) << s->getPixelShaderLog();
    PlaneScene scene(s_win);
    scene.mat->setGPUShader(s, KD_SHADER_TYPE_MAIN);
    ASSERT_TRUE(s->bind()) << s->getProgramLog();
    const float tints[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    // The count of 2 reads eight floats, one vec4 per element; tint[1] is (0, 1, 0, 1).
    EXPECT_TRUE(s->setUniform4fv("tint", tints, 2));
    EXPECT_TRUE(s->setUniform1f("k", 1.0f));
    // An unknown uniform name is refused rather than ignored.
    EXPECT_FALSE(s->setUniform1f("noSuchUniform", 1.0f));
    // The uniforms were set while bound; GL keeps them in the program object, so the material's
    // later draw uses them.
    s->unbind();
    scene.drawFrame();
    int centre[3];
    pixel(kSize / 2, kSize / 2, centre);
    EXPECT_LT(centre[0], 50);
    // tint[1] times k = 1 gives pure green.
    EXPECT_GT(centre[1], 200);  // the shader's green, not the vertex red
    gm->destroyGPUShader(s);
    // Destroying the shader through the manager also clears it from the material that uses it.
    EXPECT_EQ(scene.mat->getGPUShader(KD_SHADER_TYPE_MAIN), nullptr);  // forgotten by the material
}

TEST_F(NuvraRender, InstancedDrawPlacesEveryInstance)
{
    ASSERT_TRUE(s_win->getHardwareCaps()->getGPUCap(KD_CAP_INSTANCING));
    kdGPUShader* s = kdGPUShaderMgr::getInstance()->createGPUShader("instances");
    const char vs[] =
        "#version 120\n#extension GL_ARB_draw_instanced : enable\n"
        "uniform vec4 offsets[2];\n"
        "void main() { gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex * vec4(0.3, 1.0, 0.3, 1.0) + offsets[gl_InstanceIDARB]); }";
    const char ps[] = "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }";
    ASSERT_EQ(s->loadVertexShaderFromMemory(vs, sizeof vs), 0) << s->getVertexShaderLog();
    ASSERT_EQ(s->loadPixelShaderFromMemory(ps, sizeof ps), 0) << s->getPixelShaderLog();
    PlaneScene scene(s_win);
    kdRenderer* r = kdRenderer::getInstance();
    // The mesh is drawn by hand with bindMesh and drawMeshInstanced rather than drawAll. frameEnd
    // is never called, so the reads below see the back buffer as drawn.
    r->frameBegin();
    scene.scene->clear();
    scene.cam->apply();
    ASSERT_TRUE(s->bind()) << s->getProgramLog();
    const float offsets[8] = {-1.2f, 0, 0, 0, 1.2f, 0, 0, 0};
    s->setUniform4fv("offsets", offsets, 2);
    r->bindMesh(scene.mesh);
    // The instance count is set before the instanced draw that uses it.
    r->setNumDrawInstances(2);
    r->drawMeshInstanced(scene.mesh);
    r->unbindMesh(scene.mesh);
    s->unbind();
    int left[3], right[3], centre[3];
    // The camera looks down -y with -z up: world x maps to screen x.
    pixel(kSize / 2 - 13, kSize / 2, left);  // 1.2 / (5 tan 30) of the half width
    // Instance 1 spans x 0.9 to 1.5, which is about 10 to 17 pixels right of centre, so +13 lands
    // inside it; instance 0 mirrors this on the left.
    pixel(kSize / 2 + 13, kSize / 2, right);
    pixel(kSize / 2, kSize / 2, centre);
    EXPECT_GT(left[1], 200);
    EXPECT_GT(right[1], 200);
    // Neither narrowed instance reaches x = 0, so the centre keeps the blue clear colour.
    EXPECT_GT(centre[2], 200);  // nothing drawn between them
    kdGPUShaderMgr::getInstance()->destroyGPUShader(s);
}

TEST_F(NuvraRender, TexturesCubeMapsTargetsFontsAndModels)
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    kdTexture* logo = tm->createTexture2DFromMemory("logo", demo_pictures::kQuarvelLogoJpeg, demo_pictures::kQuarvelLogoJpegSize);
    ASSERT_NE(logo, nullptr);
    logo->setAnisotropy(16);
    logo->setFilteringMode(KD_FILTER_TRILINEAR);
    EXPECT_TRUE(logo->bind());
    EXPECT_NE(logo->getGlId(), 0u);
    // 13 is the length of "not a picture" without its null; bytes that are not a picture give no
    // texture.
    EXPECT_EQ(tm->createTexture2DFromMemory("junk", "not a picture", 13), nullptr);

    kdTexture* blank = tm->createTexture2D("blank");
    ASSERT_TRUE(blank->getTextureData()->create(4, 4, KD_PIXEL_FORMAT_RGBA_FLOAT));
    // A texel at x 1, y 2 is set to a value above 1.
    blank->getTextureData()->setTexel(1, 2, 2.5f, 0, 0, 1);  // float texels keep values above 1
    EXPECT_TRUE(blank->bind());
    float back[4 * 16] = {};
    // This reads back the texture bound by blank->bind() above.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, back);
    // Row 2, column 1 of a 4-wide image with 4 floats per texel is index (2·4 + 1)·4 = 36.
    EXPECT_FLOAT_EQ(back[(2 * 4 + 1) * 4], 2.5f);
    tm->destroyTexture(blank);

    // A cube map from a generated cross (faces of 2 x 2).
    nuvra_fixtures::Bytes cross = nuvra_fixtures::verticalCross(2);
    const char* path = "nuvra_render_cross.hdr";
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(cross.data(), 1, cross.size(), f);
    std::fclose(f);
    // The temporary file is removed right after loading, so the cube map must not depend on the
    // file afterwards.
    kdCubeMap* cube = kdRgbeReader::loadRGBECubeMap(path);
    std::remove(path);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->isCubeMap());
    // A missing file yields null.
    EXPECT_EQ(kdRgbeReader::loadRGBECubeMap("no_such.hdr"), nullptr);

    // Render target with two float colour targets and depth.
    kdRenderTarget* rt = kdRenderTargetMgr::getInstance()->createRenderTarget("rt");
    // create returns 0 on success here and 1 for the refused count below. Two colour targets are
    // made in half-float format.
    ASSERT_EQ(rt->create(32, 32, 2, KD_PIXEL_FORMAT_RGBA_HALF, KD_INTERNAL_RGBA16F, KD_DEPTH_24), 0);
    ASSERT_NE(rt->getColorTexture(1), nullptr);
    rt->activate();
    // A clear value of 3 would clamp to 1 in an 8-bit target, so reading back 3.0 shows the float
    // format held.
    glClearColor(3, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rt->deactivate();
    glBindTexture(GL_TEXTURE_2D, rt->getColorTexture(1)->getGlId());
    std::vector<float> rtPixels(32 * 32 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rtPixels.data());
    // Target 1 is read, so the single clear reached both targets.
    EXPECT_FLOAT_EQ(rtPixels[0], 3.0f);  // both targets cleared, float kept
    kdRenderTarget* depth = kdRenderTargetMgr::getInstance()->createRenderTarget("shadow");
    EXPECT_EQ(depth->createDepthTarget(64, 64), 0);
    // A request for 99 colour targets is refused.
    EXPECT_EQ(rt->create(32, 32, 99, KD_PIXEL_FORMAT_RGBA_HALF, KD_INTERNAL_RGBA16F, KD_DEPTH_24), 1);
    kdRenderTargetMgr::getInstance()->destroyRenderTarget(rt);
    kdRenderTargetMgr::getInstance()->destroyRenderTarget(depth);

    kdFont* font = kdRenderer::getInstance()->createFont("Verdana", 10);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->getFaceName(), "Verdana");
    kdRenderer::getInstance()->releaseFont(font);

    // A 3DS model: a child mesh per file mesh, the file's material by name.
    nuvra_fixtures::Bytes model = nuvra_fixtures::square3ds("knot", "knot_mat_test");
    const char* mpath = "nuvra_render_model.3DS";
    f = std::fopen(mpath, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(model.data(), 1, model.size(), f);
    std::fclose(f);
    // The fixture is written to the working directory and removed once loaded.
    kdModel* m = kdSceneMgr::getInstance()->createAndLoadModel(mpath, KD_LOAD_ALL, 0);
    std::remove(mpath);
    ASSERT_NE(m, nullptr);
    // Each mesh of the file becomes a named child of the model.
    kdMesh* knot = static_cast<kdMesh*>(m->getChildByName("knot"));
    ASSERT_NE(knot, nullptr);
    EXPECT_EQ(knot->getNumFaces(), 2);
    kdMaterial* mat = kdMaterialMgr::getInstance()->getMaterialByName("knot_mat_test");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(knot->getMaterial(), mat);
    // The material is registered with the global material manager under its file name, with
    // diffuse red at 1.
    EXPECT_FLOAT_EQ(mat->getDiffuse()[0], 1.0f);
    kdSceneMgr::getInstance()->destroyObject(m);
    EXPECT_EQ(kdSceneMgr::getInstance()->createAndLoadModel("no_such.3DS", KD_LOAD_ALL, 0), nullptr);
    tm->destroyTexture(logo);
}

TEST_F(NuvraRender, RenderWindowsShareTheirObjects)
{
    // The texture is made and uploaded while the suite's window is current.
    kdTexture* t = kdTextureMgr::getInstance()->createTexture2D("shared");
    ASSERT_TRUE(t->getTextureData()->create(2, 2, KD_PIXEL_FORMAT_RGBA_FLOAT));
    ASSERT_TRUE(t->bind());
    HWND other = CreateWindowA("NuvraRenderTest", "second", WS_POPUP, 80, 0, kSize, kSize, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    kdRenderer* r = kdRenderer::getInstance();
    kdRenderWindow* second = r->createRenderWindow(other, kSize, kSize, 32, 24, 8, 0, KD_DOUBLE_BUFFER, KD_WINDOWED, 0);
    ASSERT_NE(second, nullptr);
    // Creating a render window makes it current.
    EXPECT_EQ(r->getCurrentRenderWindow(), second);
    // Run in the second context, glIsTexture is true only if the two contexts share objects.
    EXPECT_TRUE(glIsTexture(t->getGlId())) << "a texture of the first window is unknown to the second";
    r->destroyRenderWindow(second);
    DestroyWindow(other);
    // Destroying the current window leaves none current.
    EXPECT_EQ(r->getCurrentRenderWindow(), nullptr);
    // The suite window is made current again before the texture is destroyed, so later tests start
    // from it.
    ASSERT_TRUE(r->setCurrentRenderWindow(s_win));
    kdTextureMgr::getInstance()->destroyTexture(t);
}

// Nuvra on a real OpenGL context: what a multi-pass effect such as shadow
// mapping needs of the renderer. A texture matrix the program holds (the
// shadow projection on unit 0) survives mesh binding, which otherwise loads
// each unit's tiling; a material's textures can start at a unit other than 0,
// keeping unit 0 for the program's own texture.
#include <gtest/gtest.h>

#include <windows.h>
#include <GL/glew.h>

#include "demos/gl2/DemoPictures.h"
#include "nuvra/Nuvra.h"

using namespace Kalidor_nsp;

namespace {

kdMat4 textureMatrix(int unit)
{
    kdMat4 m;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetFloatv(GL_TEXTURE_MATRIX, m.m);
    glActiveTexture(GL_TEXTURE0);
    return m;
}

GLint boundTexture(int unit)
{
    GLint id = -1;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
    glActiveTexture(GL_TEXTURE0);
    return id;
}

void expectMatrix(const kdMat4& got, const kdMat4& want, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-6f) << what << " element " << i;
}

}  // namespace

TEST(NuvraPasses, HeldTextureMatrixAndMaterialUnitBase)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NuvraPassesTest";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowA("NuvraPassesTest", "nuvra", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(wnd, nullptr);
    kdRenderer* r = kdRenderer::getInstance();
    kdRenderWindow* win = r->createRenderWindow(wnd, 32, 32, 32, 24, 8, 0, KD_DOUBLE_BUFFER, KD_WINDOWED, 0);
    ASSERT_NE(win, nullptr);

    // Texture matrices: the mesh tiles 4 x 4 on both units.
    kdMesh* mesh = kdSceneMgr::getInstance()->createMesh("tiled");
    ASSERT_TRUE(mesh->createPlane(2, 2, 1, 1));
    mesh->setTexCoordScale(0, 4, 4);
    mesh->setTexCoordScale(1, 4, 4);
    const kdMat4 tiling = kdMat4::scale(4, 4, 1);
    const kdMat4 shadow = kdMat4::translation(0.5f, 0.5f, 0.5f) * kdMat4::scale(0.5f, 0.5f, 0.5f);
    r->setTextureMatrix(0, shadow);
    EXPECT_TRUE(r->isTextureMatrixHeld(0));
    EXPECT_FALSE(r->isTextureMatrixHeld(1));
    r->bindMesh(mesh);
    expectMatrix(textureMatrix(0), shadow, "held unit 0");
    expectMatrix(textureMatrix(1), tiling, "unit 1");
    r->unbindMesh(mesh);
    r->setTextureMatrix(0, kdMat4());  // released
    EXPECT_FALSE(r->isTextureMatrixHeld(0));
    r->bindMesh(mesh);
    expectMatrix(textureMatrix(0), tiling, "released unit 0");
    r->unbindMesh(mesh);
    kdSceneMgr::getInstance()->destroyObject(mesh);

    // Material textures from unit 1: unit 0 keeps what the program bound.
    kdTexture* tex = kdTextureMgr::getInstance()->createTexture2DFromMemory(
        "unit_base_tex", demo_pictures::kQuarvelLogoJpeg, demo_pictures::kQuarvelLogoJpegSize);
    ASSERT_NE(tex, nullptr);
    ASSERT_TRUE(tex->bind());
    GLuint own = 0;
    glGenTextures(1, &own);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, own);
    kdMaterial* mat = kdMaterialMgr::getInstance()->createMaterial("unit_base_mat");
    mat->setRendererState(KD_STATE_TEXTURING, true);
    mat->addTexture(tex);
    r->setMaterialTextureUnitBase(1);
    mat->applyToRenderer(KD_PASS_FIXED);
    EXPECT_EQ(boundTexture(1), static_cast<GLint>(tex->getGlId()));
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(own));
    mat->unapply(KD_PASS_FIXED);
    r->setMaterialTextureUnitBase(0);
    mat->applyToRenderer(KD_PASS_FIXED);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(tex->getGlId()));
    mat->unapply(KD_PASS_FIXED);

    kdMaterialMgr::getInstance()->destroyMaterial(mat);
    kdTextureMgr::getInstance()->destroyTexture(tex);
    glDeleteTextures(1, &own);
    r->destroyRenderWindow(win);
    DestroyWindow(wnd);
}

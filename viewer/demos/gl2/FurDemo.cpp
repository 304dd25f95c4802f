#include "FurDemo.h"

#include <cmath>
#include <cstdio>

#include "Gl2DemoCommon.h"
#include "Pelicor.h"
#include "demos/gl2/DemoPictures.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

const char kFurVertexShader[] =
    "#define NUM_LIGHTS 2\n"
    "uniform mat4 mv;\n"
    "uniform float FurLength;\n"
    "uniform float UVScale;\n"
    "varying vec3 normal;\n"
    "varying vec3 lightDir[NUM_LIGHTS];\n"
    "void main()\n"
    "{\n"
    "    vec3 P = gl_Vertex.xyz + gl_Normal * FurLength;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0 * UVScale;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vec4(P, 1.0);\n"
    "    vec3 E = (gl_ModelViewMatrix * vec4(P, 1.0)).xyz;\n"
    "    lightDir[0] = (mv * vec4(20.0, 150.0, 100.0, 1.0)).xyz - E;\n"
    "    lightDir[1] = (mv * vec4(-20.0, -150.0, 100.0, 1.0)).xyz - E;\n"
    "    normal = gl_NormalMatrix * gl_Normal;\n"
    "}\n";

const char kFurPixelShader[] =
    "#define NUM_LIGHTS 2\n"
    "uniform sampler2D tigerMap;\n"
    "uniform sampler2D furMap;\n"
    "uniform float Layer;\n"
    "varying vec3 normal;\n"
    "varying vec3 lightDir[NUM_LIGHTS];\n"
    "void main()\n"
    "{\n"
    "    vec3 N = normalize(normal);\n"
    "    vec4 T = texture2D(tigerMap, gl_TexCoord[0].xy);\n"
    "    vec4 F = texture2D(furMap, gl_TexCoord[0].xy);\n"
    "    float k = pow(1.0 - Layer, 1.2);\n"
    "    F.a = F.a * k;\n"
    "    T = T * F;\n"
    "    vec4 color = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "    for (int i = 0; i < NUM_LIGHTS; i++)\n"
    "    {\n"
    "        vec3 L = normalize(lightDir[i]);\n"
    "        color += gl_LightSource[i].ambient * gl_FrontMaterial.ambient * T;\n"
    "        float lambert = clamp(dot(N, L), 0.0, 1.0);\n"
    "        color += gl_LightSource[i].diffuse * gl_FrontMaterial.diffuse * lambert * T;\n"
    "    }\n"
    "    gl_FragColor = color;\n"
    "}\n";

// Process-wide: the shell noise textures (made anew at every start) and the
// fur colour texture; the two materials are found again by name.
kdTexture* g_shellTextures[kFurNoiseTextureCount] = {};
kdTexture* g_furColorTexture = nullptr;

struct FurData : Gl2DemoObjects {
    kdMesh* furMesh = nullptr;
    kdMesh* innerMesh = nullptr;
    kdGPUShader* shader = nullptr;
    kdBkgImage* background = nullptr;
    kdTexture* backgroundTexture = nullptr;
    kdMaterial* backgroundMaterial = nullptr;
    kdMaterial* furMaterial = nullptr;
};

Gl2DemoObjects* furCreate()
{
    return new (std::nothrow) FurData();
}

void furDestroy(Gl2DemoObjects* d)
{
    delete static_cast<FurData*>(d);
}

kdMaterial* materialNamed(const char* name)
{
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    if (!mm)
        return nullptr;
    kdMaterial* m = mm->getMaterialByName(name);
    if (m)
        m->clearTextures();
    else
        m = mm->createMaterial(name);
    return m;
}

bool makeShellTextures(DemoSlot& slot)
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (!tm)
        return false;
    for (int i = 0; i < kFurNoiseTextureCount; ++i) {
        tm->destroyTexture(g_shellTextures[i]);  // the previous start's
        char name[64];
        snprintf(name, sizeof name, "FurShellTex%d_%d", i, slot.demoId);
        kdTexture* t = tm->createTexture2D(name);
        g_shellTextures[i] = t;
        if (!t)
            return false;
        kdTextureData* data = t->getTextureData();
        if (!data->create(kFurNoiseTextureSize, kFurNoiseTextureSize, KD_PIXEL_FORMAT_RGBA_FLOAT))
            return false;
        t->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_REPEAT);
        t->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_REPEAT);
        t->setFilteringMode(KD_FILTER_LINEAR);
        furFillNoiseTexels(i, data->getTexels(), kFurNoiseTextureSize);
        t->bind();
        data->releaseTexels();  // on the GPU now
    }
    return true;
}

bool furSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    FurData& d = static_cast<FurData&>(base);
    Pelicor* engine = Pelicor::getInstance();
    if (!engine || !engine->hasCapability(25))
        return err.set("Fur demo requires the support of OpenGL 2.0.");
    if (!gl2CreateRenderWindow(slot, d, err))
        return false;
    const int width = slot.viewportWidth, height = slot.viewportHeight;
    if (!gl2CreateScene(slot, d, 0.4f, 0.4f, 0.4f, 1))
        return err.set("could not create a render window.");

    // "FurShader": without a shader object the demo runs without it.
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();
    d.shader = gm ? gm->createGPUShader("FurShader") : nullptr;
    if (d.shader) {
        if (d.shader->loadVertexShaderFromMemory(kFurVertexShader, sizeof kFurVertexShader) != 0)
            return err.set("Fur Vertex Shader Error: %s", d.shader->getVertexShaderLog());
        if (d.shader->loadPixelShaderFromMemory(kFurPixelShader, sizeof kFurPixelShader) != 0)
            return err.set("Fur Pixel Shader Error: %s", d.shader->getPixelShaderLog());
        if (d.shader->bind()) {
            d.shader->setUniform1f("UVScale", 1.0f);
            d.shader->setUniform1i("tigerMap", 0);
            d.shader->setUniform1i("furMap", 1);
            d.shader->unbind();
        }
    }

    // Textures: the shell noise, then the fur colour from the viewer's folder.
    makeShellTextures(slot);
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (tm)
        tm->destroyTexture(g_furColorTexture);
    char path[MAX_PATH];
    gl2MediaPath("media/textures/fur_color.jpg", path, sizeof path);
    g_furColorTexture = tm ? tm->createTexture2DFromFile(path) : nullptr;
    if (!g_furColorTexture)
        return err.set("Could not load fur color texture. Fur Benchmark startup failed.");
    g_furColorTexture->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_REPEAT);
    g_furColorTexture->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_REPEAT);
    g_furColorTexture->setFilteringMode(KD_FILTER_LINEAR);
    g_furColorTexture->bind();

    // Camera.
    const float aspect = gl2Aspect(width, height, static_cast<float>(width));
    d.camera = gl2CreateCamera(slot, d, 50, aspect, 1, 2000);
    if (!d.camera)
        return err.set("could not create a render window.");
    d.camera->setProjPerspParams(60, aspect, 1, 4000);
    d.camera->setViewParams(kdVec3(0, 20, 140), kdVec3(0, 0, 0), kdVec3(0, 1, 0));

    // Two point lights.
    kdLightMgr* lm = kdLightMgr::getInstance();
    const float lightPos[2][3] = {{-20, 50, 100}, {20, -50, 100}};
    for (int i = 0; i < 2 && lm; ++i) {
        char name[64];
        snprintf(name, sizeof name, "FurLight0%d_%d", i + 1, slot.demoId);
        kdLight* l = lm->createLightPoint(name, KD_LIGHT_DEFAULT, 1000, 1000, 1, 0, 0);
        if (!l)
            continue;
        d.scene->addObject(l);
        l->setAmbient(0.3f, 0.3f, 0.3f, 1);
        l->setDiffuse(0.8f, 0.8f, 0.6f, 1);
        l->setSpecular(0, 0, 0, 1);
        l->getTripod()->setPosition(lightPos[i][0], lightPos[i][1], lightPos[i][2]);
        l->getTripod()->setLookAtPoint(0, 0, 0);
        l->setOption(KD_OBJECT_LIGHTING, false);
    }

    // The fur material and mesh.
    kdMaterial* fur = materialNamed("fur_box_mat");
    d.furMaterial = fur;
    if (fur) {
        fur->setAmbient(0.4f, 0.3f, 0.2f, 1);
        fur->setDiffuse(0.9f, 0.8f, 0.8f, 1);
        fur->setRendererState(KD_STATE_LIGHTING, true);
        fur->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        fur->setRendererState(KD_STATE_FACE_CULLING, true);
        fur->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
        fur->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
        fur->setRendererState(KD_STATE_BLENDING, true);
        fur->setBlendingFactors(KD_BLEND_SRC_ALPHA, KD_BLEND_ONE_MINUS_SRC_ALPHA);
        fur->setRendererState(KD_STATE_TEXTURING, true);
        fur->addTexture(g_furColorTexture);
        fur->setGPUShader(d.shader, KD_SHADER_TYPE_MAIN);
    }
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    char name[64];
    snprintf(name, sizeof name, "FurMesh_%d", slot.demoId);
    d.furMesh = sm ? sm->createMesh(name) : nullptr;
    if (d.furMesh) {
        d.scene->addObject(d.furMesh);
        d.furMesh->createBox(80, 80, 80, 8, 8, 8);
        d.furMesh->setMaterialForAllFaces(fur);
        d.furMesh->getTripod()->setPosition(0, 0, 0);
        d.furMesh->setVertexColor(1, 1, 0, 1);
        d.furMesh->setOption(KD_OBJECT_LIGHTING, false);
        d.furMesh->setOption(KD_OBJECT_AUTO_SPIN, true);
        d.furMesh->getTripod()->setAutoSpinAngles(11, 7, 3);
    }

    // The inner box.
    kdMaterial* inner = materialNamed("inner_box_mat");
    if (inner) {
        inner->setAmbient(0.4f, 0.4f, 0.4f, 1);
        inner->setDiffuse(0.8f, 0.8f, 0.8f, 1);
        inner->setSpecular(0.1f, 0.1f, 0.1f, 1);
        inner->setShininess(1);
        inner->setRendererState(KD_STATE_LIGHTING, true);
        inner->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        inner->setRendererState(KD_STATE_FACE_CULLING, true);
        inner->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
        inner->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
        inner->setRendererState(KD_STATE_BLENDING, false);
        inner->setRendererState(KD_STATE_TEXTURING, true);
        inner->addTexture(g_furColorTexture);
    }
    snprintf(name, sizeof name, "FurMeshInner_%d", slot.demoId);
    d.innerMesh = sm ? sm->createMesh(name) : nullptr;
    if (d.innerMesh) {
        d.scene->addObject(d.innerMesh);
        d.innerMesh->createBox(79, 79, 79, 4, 4, 4);
        d.innerMesh->setMaterialForAllFaces(inner);
        d.innerMesh->getTripod()->setPosition(0, 0, 0);
        d.innerMesh->setVertexColor(1, 1, 0, 1);
        d.innerMesh->setOption(KD_OBJECT_LIGHTING, true);
        d.innerMesh->setOption(KD_OBJECT_AUTO_SPIN, true);
        d.innerMesh->getTripod()->setAutoSpinAngles(11, 7, 3);
    }

    // Background picture held in the program.
    snprintf(name, sizeof name, "FurBkgImg_%d", slot.demoId);
    d.background = sm ? sm->createBkgImage(name) : nullptr;
    if (d.background) {
        d.scene->addObject(d.background);
        d.background->setSize(width, height);
        d.backgroundMaterial = materialNamed("bkg_img_mat");
        d.background->setMaterial(d.backgroundMaterial);
        if (tm) {
            tm->destroyTexture(tm->getTextureByName("fur_bkg_texture"));
            d.backgroundTexture = tm->createTexture2DFromMemory("fur_bkg_texture", demo_pictures::kFurBackgroundJpeg,
                                                                demo_pictures::kFurBackgroundJpegSize);
        }
        if (d.backgroundTexture && d.backgroundMaterial) {
            d.backgroundMaterial->setRendererState(KD_STATE_TEXTURING, true);
            d.backgroundMaterial->addTexture(d.backgroundTexture);
        }
    }

    gl2AddLogoFontCaption(slot, d);
    return true;
}

void furBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    // Only this demo's own objects move.
    if (base.scene)
        base.scene->update(dt);
}

void furFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    FurData& d = static_cast<FurData&>(base);
    kdRenderer* r = kdRenderer::getInstance();
    if (!r || !d.scene || !r->setCurrentRenderWindow(d.renderWindow))
        return;
    r->frameBegin(KD_FRAME_DEFAULT);
    r->setClearColor(0, 0, 0, 0);
    r->clear();
    d.camera->setOption(KD_CAMERA_APPLY_VIEWPORT, true);
    d.camera->setOption(KD_CAMERA_APPLY_PROJECTION, true);
    d.camera->setOption(KD_CAMERA_APPLY_VIEW, true);
    d.camera->apply();
    if (d.firstFrame) {
        d.scene->classifyMaterials();
        d.scene->prepareForCamera(d.camera);
        if (d.shader && d.shader->bind()) {
            d.shader->setUniformMatrix4fv("mv", d.camera->getViewMatrix().m);
            d.shader->unbind();
        }
        d.firstFrame = 0;
    }
    d.scene->draw(KD_STAGE_BACKGROUND, dt);
    d.scene->draw(KD_STAGE_ENVIRONMENT, dt);
    if (d.innerMesh)
        d.innerMesh->draw(KD_PASS_MAIN);

    // The shells: material, buffers and shader stay bound for all draws.
    if (d.furMesh && d.furMaterial && d.shader) {
        d.furMaterial->applyToRenderer(KD_PASS_FIXED);
        r->bindMesh(d.furMesh);
        if (d.shader->bind()) {
            for (int j = 0; j < kFurShellCount; ++j) {
                const float t = static_cast<float>(j + 1) / kFurShellCount;
                d.shader->setUniform1f("FurLength", t * kFurMaxLength);
                d.shader->setUniform1f("Layer", t);
                r->setActiveTextureUnit(1);
                kdTexture* shell = g_shellTextures[static_cast<int>(static_cast<float>(j) / kFurShellCount * kFurNoiseTextureCount)];
                if (shell)
                    shell->bind();
                r->drawMesh(d.furMesh);
            }
            d.shader->unbind();
        }
        r->unbindMesh(d.furMesh);
        r->setActiveTextureUnit(0);
        d.furMaterial->unapply(KD_PASS_FIXED);
    }

    d.scene->draw(KD_STAGE_OBJECTS, dt);
    if (d.logo)
        d.logo->draw(KD_PASS_FIXED);
    r->beginText();
    gl2DrawStatistics(slot, d, 1, 1, 1);
    r->endText();
    r->frameEnd(KD_FRAME_DEFAULT);
    r->displayCurrentRenderWindow();
}

void furRelease(DemoSlot&, Gl2DemoObjects& base)
{
    FurData& d = static_cast<FurData&>(base);
    if (!d.renderWindow)
        return;
    if (kdRenderer* r = kdRenderer::getInstance())
        r->setCurrentRenderWindow(d.renderWindow);
    // The shader and background texture are made anew at every start.
    if (kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance())
        gm->destroyGPUShader(d.shader);
    d.shader = nullptr;
    if (kdTextureMgr* tm = kdTextureMgr::getInstance())
        tm->destroyTexture(d.backgroundTexture);
    d.backgroundTexture = nullptr;
}

const Gl2DemoDesc kFurDemo = {"GL_Furry_Cube", furCreate, furDestroy, furSetup, furBeforeLock, furFrame, furRelease};

}  // namespace

int furFillNoiseTexels(int index, float* rgba, int size)
{
    if (!rgba || size < 1)
        return 0;
    const float d = static_cast<float>(index) / 10.0f;
    const float c = 1.0f - d;
    const float e = d < 0.3f ? 0.3f : (d > 0.9f ? 0.9f : d);
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4] = e;
        rgba[i * 4 + 1] = e;
        rgba[i * 4 + 2] = e;
        rgba[i * 4 + 3] = 0;
    }
    const int n = static_cast<int>(static_cast<float>(kFurHairCount) * c);
    gl2SeedRandom(static_cast<uint32_t>(n));
    for (int k = 0; k < n; ++k) {
        const int x = gl2Random() * size / (kGl2RandomMax + 1);
        const int y = gl2Random() * size / (kGl2RandomMax + 1);
        float* t = rgba + (static_cast<size_t>(y) * size + x) * 4;
        t[0] = d;
        t[1] = d;
        t[2] = d;
        t[3] = c;
    }
    return n;
}

void furDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kFurDemo);
}

} // namespace quarvel

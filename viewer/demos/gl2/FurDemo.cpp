/*
 * Runs the fur demo on runGl2Demo through the kFurDemo table. furSetup builds a shader, shell
 * noise textures, a fur colour texture, two lights, a fur box with a slightly smaller inner box,
 * and a background. Each frame, furFrame draws the inner box and then redraws the fur mesh once
 * per shell: the shader pushes each shell further out along its normals and fades it, and a noise
 * texture on unit 1 decides where hairs stay opaque. furRelease destroys the shader and textures
 * that every start makes anew. furFillNoiseTexels produces the noise.
 */
#include "FurDemo.h"

#include <cmath>
#include <cstdio>

#include "Gl2DemoCommon.h"
#include "Pelicor.h"
#include "demos/gl2/DemoPictures.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Each shell moves vertices out by FurLength along the normal. Light directions come from the two
// positions written here, moved into eye space by the mv uniform.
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

// Alpha fades as (1 - Layer)^1.2. Layer 0.5 keeps about 0.44 of the noise alpha, and Layer 1 makes
// the outermost shell invisible.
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

// The shell noise textures and the fur colour texture belong to one run:
// made at its start, destroyed in its release while its window is current
// (names left from an earlier run may since name another demo's texture in
// the shared objects). The materials are found again by name.
struct FurData : Gl2DemoObjects {
    // Null entries are skipped when drawing and when destroying.
    kdTexture* shellTextures[kFurNoiseTextureCount] = {};
    kdTexture* furColorTexture = nullptr;
    kdMesh* furMesh = nullptr;
    kdMesh* innerMesh = nullptr;
    kdGPUShader* shader = nullptr;
    kdBkgImage* background = nullptr;
    kdTexture* backgroundTexture = nullptr;
    kdMaterial* backgroundMaterial = nullptr;
    kdMaterial* furMaterial = nullptr;
};

const Gl2PointLight kFurLights[2] = {
    {{0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.6f}, {0, 0, 0}, {-20, 50, 100}},
    {{0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.6f}, {0, 0, 0}, {20, -50, 100}},
};

// Names carry demoId so that slots running at the same time do not share textures. If it returns
// early, textures already made stay in the array for furRelease to destroy.
bool makeShellTextures(DemoSlot& slot, FurData& d)
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (!tm)
        return false;
    for (int i = 0; i < kFurNoiseTextureCount; ++i) {
        char name[64];
        snprintf(name, sizeof name, "FurShellTex%d_%d", i, slot.demoId);
        kdTexture* t = tm->createTexture2D(name);
        d.shellTextures[i] = t;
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
    // Without an engine or this capability, setup stops before the scene is opened.
    if (!engine || !engine->hasCapability(25))
        return err.set("Fur demo requires the support of OpenGL 2.0.");
    if (!gl2OpenScene(slot, d, err, 0.4f, 0.4f, 0.4f))
        return false;
    const int width = slot.viewportWidth, height = slot.viewportHeight;

    // "FurShader": without a shader object the demo runs without it.
    if (!gl2LoadShader("FurShader", "Fur ", kFurVertexShader, sizeof kFurVertexShader, kFurPixelShader,
                       sizeof kFurPixelShader, d.shader, err))
        return false;
    // tigerMap reads unit 0, which holds the material's fur colour texture. furMap reads unit 1,
    // where furFrame binds a shell texture before each draw.
    if (d.shader && d.shader->bind()) {
        d.shader->setUniform1f("UVScale", 1.0f);
        d.shader->setUniform1i("tigerMap", 0);
        d.shader->setUniform1i("furMap", 1);
        d.shader->unbind();
    }

    // Textures: the shell noise, then the fur colour from the viewer's folder.
    makeShellTextures(slot, d);
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    d.furColorTexture = gl2LoadMediaTexture("media/textures/fur_color.jpg");
    if (!d.furColorTexture)
        return err.set("Could not load fur color texture. Fur Benchmark startup failed.");
    d.furColorTexture->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_REPEAT);
    d.furColorTexture->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_REPEAT);
    d.furColorTexture->setFilteringMode(KD_FILTER_LINEAR);
    d.furColorTexture->bind();

    // Needs an open scene from gl2OpenScene, as do the lights and meshes added below.
    if (!gl2SetUpCamera(slot, d, err, {50, 60, 1, {0, 20, 140}, {0, 0, 0}}))
        return false;

    // Two point lights.
    for (int i = 0; i < 2; ++i) {
        char name[64];
        snprintf(name, sizeof name, "FurLight0%d_%d", i + 1, slot.demoId);
        gl2AddPointLight(d, name, kFurLights[i], false);
    }

    // The fur material and mesh.
    kdMaterial* fur = gl2MaterialNamed("fur_box_mat");
    d.furMaterial = fur;
    if (fur) {
        fur->setAmbient(0.4f, 0.3f, 0.2f, 1);
        fur->setDiffuse(0.9f, 0.8f, 0.8f, 1);
        gl2SetSurface(fur, true, true, true);
        fur->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        // Alpha blending lets the shader's fading alpha composite each shell over the ones drawn
        // before it.
        fur->setRendererState(KD_STATE_BLENDING, true);
        fur->setBlendingFactors(KD_BLEND_SRC_ALPHA, KD_BLEND_ONE_MINUS_SRC_ALPHA);
        fur->addTexture(d.furColorTexture);
        fur->setGPUShader(d.shader, KD_SHADER_TYPE_MAIN);
    }
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    char name[64];
    snprintf(name, sizeof name, "FurMesh_%d", slot.demoId);
    d.furMesh = sm ? sm->createMesh(name) : nullptr;
    if (d.furMesh) {
        d.scene->addObject(d.furMesh);
        // The inner box at 79 sits just inside the 80 fur box, and both spin at the same angles,
        // so they stay aligned.
        d.furMesh->createBox(80, 80, 80, 8, 8, 8);
        d.furMesh->setMaterialForAllFaces(fur);
        d.furMesh->getTripod()->setPosition(0, 0, 0);
        d.furMesh->setVertexColor(1, 1, 0, 1);
        d.furMesh->setOption(KD_OBJECT_LIGHTING, false);
        d.furMesh->setOption(KD_OBJECT_AUTO_SPIN, true);
        d.furMesh->getTripod()->setAutoSpinAngles(11, 7, 3);
    }

    // The inner box.
    kdMaterial* inner = gl2MaterialNamed("inner_box_mat");
    if (inner) {
        inner->setAmbient(0.4f, 0.4f, 0.4f, 1);
        inner->setDiffuse(0.8f, 0.8f, 0.8f, 1);
        inner->setSpecular(0.1f, 0.1f, 0.1f, 1);
        inner->setShininess(1);
        gl2SetSurface(inner, true, true, true);
        inner->setRendererState(KD_STATE_TWO_SIDED_LIGHTING, false);
        inner->setRendererState(KD_STATE_BLENDING, false);
        inner->addTexture(d.furColorTexture);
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
        d.backgroundMaterial = gl2MaterialNamed("bkg_img_mat");
        d.background->setMaterial(d.backgroundMaterial);
        if (tm) {
            // This name has no demo id, so any texture still held under it is destroyed before it
            // is made again.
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

void furFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    FurData& d = static_cast<FurData&>(base);
    static const float kClear[4] = {0, 0, 0, 0};
    kdRenderer* r = gl2BeginFrame(d, kClear);
    if (!r)
        return;
    // mv is set only once, when gl2FirstFrame reports true, so the light directions follow the
    // camera's view at that moment.
    if (gl2FirstFrame(d, true) && d.shader && d.shader->bind()) {
        d.shader->setUniformMatrix4fv("mv", d.camera->getViewMatrix().m);
        d.shader->unbind();
    }
    d.scene->draw(KD_STAGE_BACKGROUND, dt);
    d.scene->draw(KD_STAGE_ENVIRONMENT, dt);
    // Drawn before the shells so their blending covers it.
    if (d.innerMesh)
        d.innerMesh->draw(KD_PASS_MAIN);

    // The shells: material, buffers and shader stay bound for all draws.
    if (d.furMesh && d.furMaterial && d.shader) {
        d.furMaterial->applyToRenderer(KD_PASS_FIXED);
        r->bindMesh(d.furMesh);
        if (d.shader->bind()) {
            for (int j = 0; j < kFurShellCount; ++j) {
                // Shell j gets t = (j + 1) / count, so the outermost shell reaches kFurMaxLength
                // with Layer 1.
                const float t = static_cast<float>(j + 1) / kFurShellCount;
                d.shader->setUniform1f("FurLength", t * kFurMaxLength);
                d.shader->setUniform1f("Layer", t);
                // Unit 1 is the furMap sampler's unit.
                r->setActiveTextureUnit(1);
                // Maps shells evenly onto the noise textures. For example, with 20 shells and 10
                // textures, shells 0 and 1 use texture 0 and shell 19 uses texture 9.
                kdTexture* shell = d.shellTextures[static_cast<int>(static_cast<float>(j) / kFurShellCount * kFurNoiseTextureCount)];
                if (shell)
                    shell->bind();
                r->drawMesh(d.furMesh);
            }
            d.shader->unbind();
        }
        // Unbinds in reverse order, ending on unit 0 so later draws see the usual active unit.
        r->unbindMesh(d.furMesh);
        r->setActiveTextureUnit(0);
        d.furMaterial->unapply(KD_PASS_FIXED);
    }

    d.scene->draw(KD_STAGE_OBJECTS, dt);
    gl2EndFrame(slot, d, {});
}

void furRelease(DemoSlot&, Gl2DemoObjects& base)
{
    FurData& d = static_cast<FurData&>(base);
    // The shader and all textures are made anew at every start.
    gl2DestroyShader(d.shader);
    gl2DestroyTexture(d.backgroundTexture);
    gl2DestroyTexture(d.furColorTexture);
    for (kdTexture*& t : d.shellTextures)
        gl2DestroyTexture(t);
}

const Gl2DemoDesc kFurDemo = {"GL_Furry_Cube", gl2NewData<FurData>, gl2DeleteData<FurData>, furSetup, nullptr,
                              furFrame,        furRelease};

}  // namespace

// Returns the number of hairs scattered, or 0 when rgba is null or size is below 1. Seeding with n
// makes each index give the same pattern every run.
int furFillNoiseTexels(int index, float* rgba, int size)
{
    if (!rgba || size < 1)
        return 0;
    const float d = static_cast<float>(index) / 10.0f;
    const float c = 1.0f - d;
    // Background grey is d clamped to 0.3..0.9, with alpha 0, so only hair texels show. Example:
    // index 2 gives d 0.2, c 0.8 and grey 0.3.
    const float e = d < 0.3f ? 0.3f : (d > 0.9f ? 0.9f : d);
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4] = e;
        rgba[i * 4 + 1] = e;
        rgba[i * 4 + 2] = e;
        rgba[i * 4 + 3] = 0;
    }
    // Higher indices get fewer hairs, and those hairs are fainter (alpha c = 1 - d). Index 0 gives
    // the full kFurHairCount hairs.
    const int n = static_cast<int>(static_cast<float>(kFurHairCount) * c);
    gl2SeedRandom(static_cast<uint32_t>(n));
    for (int k = 0; k < n; ++k) {
        // Scales a random value into 0..size-1.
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

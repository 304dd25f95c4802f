/*
 * Renders a knot that reflects and refracts an HDR cube map into an off-screen float target with
 * two colour outputs: the shaded colour, and the depth with a 0..1 blur factor. Post passes on
 * targets of the settings' size then apply depth of field, a bright pass, a four-level blur chain,
 * an additive bloom sum, and tone mapping with radial blur, before the result is copied to the
 * window. hdrSetup builds the shaders, targets, environment and knot in HdrData. hdrBeforeLock
 * moves the orbiting camera and the focal distance, hdrFrame reads both to run the passes, and
 * hdrRelease frees what setup made.
 */
#include "HdrDofDemo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Gl2DemoCommon.h"
#include "InstancingDemo.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Twelve offsets in x and y, each within about one unit. hdrDofFilterTaps divides them by the
// viewport size, and kDofPixel then scales them by each pixel's circle of confusion.
const float kPoissonTaps[12][2] = {
    {-0.326212f, -0.405805f}, {-0.840144f, -0.07358f}, {-0.695914f, 0.457137f}, {-0.203345f, 0.620716f},
    {0.96234f, -0.194983f},   {0.473434f, -0.480026f}, {0.519456f, 0.767022f},  {0.185461f, -0.893124f},
    {0.507431f, 0.064425f},   {0.89642f, 0.412458f},   {-0.32194f, -0.932615f}, {-0.791559f, -0.597705f},
};

// Shared vertex stage of every post shader: it passes texture unit 0's coordinates through and
// transforms the quad with the fixed pipeline.
const char kPassThroughVertex[] =
    "void main()\n"
    "{\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Radial blur of the depth-of-field image plus the bloom sum, tone mapped.
const char kToneMappingPixel[] =
    "uniform sampler2D tex;\n"
    "uniform sampler2D bloom;\n"
    "uniform float exposure;\n"
    "uniform float bloomFactor;\n"
    "uniform float radialBlurFactor;\n"
    "uniform float brightThreshold;\n"
    "uniform float blurStart;\n"
    "uniform float blurWidth;\n"
    "uniform int blurSamples;\n"
    "uniform vec2 blurCenter;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    vec4 color = texture2D(tex, uv);\n"
    "    vec4 sum = vec4(0.0);\n"
    "    float last = float(blurSamples - 1);\n"
    "    for (int i = 0; i < blurSamples; i++)\n"
    "    {\n"
    "        float scale = blurStart + blurWidth * (float(i) / last);\n"
    "        sum += texture2D(tex, (uv - blurCenter) * scale + blurCenter);\n"
    "    }\n"
    "    color += sum / float(blurSamples) * radialBlurFactor;\n"
    "    color += texture2D(bloom, uv) * bloomFactor;\n"
    "    float YD = exposure * (exposure / brightThreshold + 1.0) / (exposure + 1.0);\n"
    "    gl_FragColor = color * YD;\n"
    "}\n";

// Plain copy of unit 0. It draws the final screen quad, and it also serves as the shader for the
// additive bloom sum in hdrFrame.
const char kFinalViewerPixel[] =
    "uniform sampler2D tex;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(tex, gl_TexCoord[0].xy);\n"
    "}\n";

// Bright pass. Luminance is 0.30 R + 0.59 G + 0.11 B, and a texel is kept only when that exceeds
// brightThreshold. With the default threshold 4, a texel of (5, 5, 5) has luminance 5 and passes,
// while (3, 3, 3) becomes black.
const char kBloomPixel[] =
    "uniform sampler2D tex;\n"
    "uniform float brightThreshold;\n"
    "void main()\n"
    "{\n"
    "    vec4 color = texture2D(tex, gl_TexCoord[0].xy);\n"
    "    float luminance = dot(vec4(0.30, 0.59, 0.11, 0.0), color);\n"
    "    gl_FragColor = luminance > brightThreshold ? color : vec4(0.0);\n"
    "}\n";

// 3x3 tent blur with weights 4 (centre), 2 (edges) and 1 (corners), which add up to the divisor
// 16. The offsets are one texel of a w x h target, so w and h must be the size of the target being
// written.
const char kBlurPixel[] =
    "uniform sampler2D tex;\n"
    "uniform float w;\n"
    "uniform float h;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    float dx = 1.0 / w;\n"
    "    float dy = 1.0 / h;\n"
    "    vec4 sum = 4.0 * texture2D(tex, uv);\n"
    "    sum += 2.0 * texture2D(tex, uv + vec2(dx, 0.0));\n"
    "    sum += 2.0 * texture2D(tex, uv - vec2(dx, 0.0));\n"
    "    sum += 2.0 * texture2D(tex, uv + vec2(0.0, dy));\n"
    "    sum += 2.0 * texture2D(tex, uv - vec2(0.0, dy));\n"
    "    sum += texture2D(tex, uv + vec2(dx, dy));\n"
    "    sum += texture2D(tex, uv + vec2(-dx, dy));\n"
    "    sum += texture2D(tex, uv + vec2(dx, -dy));\n"
    "    sum += texture2D(tex, uv + vec2(-dx, -dy));\n"
    "    gl_FragColor = sum / 16.0;\n"
    "}\n";

// Depth of field. The centre texel has weight 1, and each of the 12 taps is offset by
// vFilterTaps[i] times the centre's blur factor times fMaxCoC. A tap whose depth is smaller than
// the centre's contributes with the centre's blur factor; any other tap contributes with its own.
// The sum is divided by the total weight, so a pixel with blur factor 0 keeps its own colour.
const char kDofPixel[] =
    "uniform sampler2D SceneColorSampler;\n"
    "uniform sampler2D DepthBlurSampler;\n"
    "uniform float fMaxCoC;\n"
    "uniform vec2 vFilterTaps[12];\n"
    "uniform float w;\n"
    "uniform float h;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    vec4 sum = texture2D(SceneColorSampler, uv);\n"
    "    vec2 centre = texture2D(DepthBlurSampler, uv).xy;\n"
    "    float size = centre.y * fMaxCoC;\n"
    "    float weight = 1.0;\n"
    "    for (int i = 0; i < 12; i++)\n"
    "    {\n"
    "        vec2 coord = uv + vFilterTaps[i] * size;\n"
    "        vec4 tap = texture2D(SceneColorSampler, coord);\n"
    "        vec2 tapDepth = texture2D(DepthBlurSampler, coord).xy;\n"
    "        float contribution = tapDepth.x < centre.x ? centre.y : tapDepth.y;\n"
    "        sum += tap * contribution;\n"
    "        weight += contribution;\n"
    "    }\n"
    "    gl_FragColor = sum / weight;\n"
    "}\n";

// Outputs the clip-space z as depth_z for the depth-of-field output. It also outputs a world-space
// normal from the upper 3x3 of ModelWorld4x4 and a world-space vector from eyePos to the vertex,
// so both need the object's world matrix and the eye position each frame.
const char kChromaticVertex[] =
    "uniform mat4 ModelWorld4x4;\n"
    "uniform vec3 eyePos;\n"
    "varying float depth_z;\n"
    "varying vec3 N;\n"
    "varying vec3 E;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = ftransform();\n"
    "    depth_z = gl_Position.z;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    N = mat3(ModelWorld4x4[0].xyz, ModelWorld4x4[1].xyz, ModelWorld4x4[2].xyz) * gl_Normal;\n"
    "    E = (ModelWorld4x4 * gl_Vertex).xyz - eyePos;\n"
    "}\n";

// Mixes a cube-map reflection with a per-channel refraction, using one index from IoR_Values for
// each of R, G and B, by a Fresnel term of bias + (1 - cos)^power * (1 - bias). refraction returns
// a zero vector when k <= 0. Output 0 is the colour. Output 1 holds depth_z and the blur factor
// clamp(|z - focalDistance|, 0, focalRange) / focalRange. For example, z = 400 with focus 360 and
// range 150 gives 40/150 ≈ 0.27.
const char kChromaticPixel[] =
    "uniform sampler2D tex;\n"
    "uniform samplerCube env;\n"
    "uniform float reflectionFactor;\n"
    "uniform vec3 IoR_Values;\n"
    "uniform vec3 fresnelValues;\n"
    "uniform float focalDistance;\n"
    "uniform float focalRange;\n"
    "varying float depth_z;\n"
    "varying vec3 N;\n"
    "varying vec3 E;\n"
    "vec3 refraction(vec3 i, vec3 n, float eta)\n"
    "{\n"
    "    float c = dot(-i, n);\n"
    "    float k = 1.0 - eta * eta * (1.0 - c * c);\n"
    "    vec3 t = eta * i + (eta * c - sqrt(abs(k))) * n;\n"
    "    return k <= 0.0 ? vec3(0.0) : t;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec3 n = normalize(N);\n"
    "    vec3 i = normalize(E);\n"
    "    vec3 reflectColor = textureCube(env, normalize(reflect(i, n))).rgb;\n"
    "    vec3 refractColor;\n"
    "    refractColor.r = textureCube(env, refraction(i, n, IoR_Values.x)).r;\n"
    "    refractColor.g = textureCube(env, refraction(i, n, IoR_Values.y)).g;\n"
    "    refractColor.b = textureCube(env, refraction(i, n, IoR_Values.z)).b;\n"
    "    vec3 base = texture2D(tex, gl_TexCoord[0].xy).rgb;\n"
    "    float bias = fresnelValues.x;\n"
    "    float power = fresnelValues.y;\n"
    "    float fresnel = bias + pow(1.0 - dot(-i, n), power) * (1.0 - bias);\n"
    "    vec3 color = mix(refractColor, reflectColor, fresnel);\n"
    "    gl_FragData[0] = vec4(mix(base, color, reflectionFactor), 1.0);\n"
    "    gl_FragData[1] = vec4(depth_z, clamp(abs(depth_z - focalDistance), 0.0, focalRange) / focalRange, 0.0, 0.0);\n"
    "}\n";

// The indices of the post shaders. The order must match the rows of kPostShaders, because
// createPostShaders and hdrFrame index d.post by these values.
enum PostShader { kToneMapping, kFinalViewer, kBloom, kBlur, kDof, kPostShaderCount };
struct PostShaderSource {
    const char* name;
    const char* pixel;
};
// One row per PostShader value, giving the engine shader name and the pixel stage, which is paired
// with kPassThroughVertex.
const PostShaderSource kPostShaders[kPostShaderCount] = {
    {"ToneMapping", kToneMappingPixel}, {"FinalViewer", kFinalViewerPixel}, {"Bloom", kBloomPixel},
    {"Blur", kBlurPixel},               {"DOF", kDofPixel},
};

// The render target slots. kBlur512 through kBlur64 must stay consecutive and last: setup derives
// the pyramid level as i - kBlur512, and hdrFrame loops from kBlur512 to kBlur64.
enum Target { kSceneTarget, kDofTarget, kBrightTarget, kToneTarget, kBlur512, kBlur256, kBlur128, kBlur64, kTargetCount };

// Per-start state of the demo. post is indexed by PostShader and targets by Target, and any entry
// may stay null. orbitAngle is in degrees and drives the camera in hdrBeforeLock.
struct HdrData : Gl2DemoObjects {
    HdrDofSettings settings;
    kdGPUShader* post[kPostShaderCount] = {};
    kdGPUShader* chromatic = nullptr;
    kdRenderTarget* targets[kTargetCount] = {};
    kdCubeMap* cube = nullptr;
    kdTexture* knotTexture = nullptr;
    kdObject* knot = nullptr;
    float orbitAngle = 0;
};

// Copies the tone-mapping settings into a bound shader, both at setup and every frame. With the
// defaults, the final scale YD = 0.99 * (0.99 / 4 + 1) / 1.99 ≈ 0.62. The radial blur samples 60
// scales running from blurStart 1.0 down to 1.0 + (-0.5) = 0.5 about blurCenter.
void setToneMappingUniforms(kdGPUShader* s, const HdrDofSettings& c)
{
    s->setUniform1f("exposure", c.exposure);
    s->setUniform1f("bloomFactor", c.bloomFactor);
    s->setUniform1f("radialBlurFactor", c.radialBlurFactor);
    s->setUniform1f("brightThreshold", c.brightThreshold);
    s->setUniform1f("blurStart", c.blurStart);
    s->setUniform1f("blurWidth", c.blurWidth);
    s->setUniform1i("blurSamples", c.blurSamples);
    s->setUniform2f("blurCenter", c.blurCenter[0], c.blurCenter[1]);
}

// Creates, binds and initialises each post shader in table order, then unbinds it. The first
// failure returns false, and shaders created before it stay in d.post for hdrRelease. The sampler
// units set here must match the units hdrFrame binds: 0 for the colour image, and 1 for the bloom
// or depth/blur image. FinalViewer and Blur need only tex = 0.
bool createPostShaders(DemoSlot& slot, HdrData& d, Gl2Error& err)
{
    for (int i = 0; i < kPostShaderCount; ++i) {
        d.post[i] = gl2CreateEffectShader(kPostShaders[i].name, kPassThroughVertex, kPostShaders[i].pixel, err);
        if (!d.post[i] || !gl2BindEffectShader(d.post[i], err))
            return false;
        kdGPUShader* s = d.post[i];
        const HdrDofSettings& c = d.settings;
        switch (i) {
        case kToneMapping:
            s->setUniform1i("tex", 0);
            s->setUniform1i("bloom", 1);
            setToneMappingUniforms(s, c);
            break;
        case kBloom:
            s->setUniform1i("tex", 0);
            s->setUniform1f("brightThreshold", c.brightThreshold);
            break;
        case kDof: {
            s->setUniform1i("SceneColorSampler", 0);
            s->setUniform1i("DepthBlurSampler", 1);
            s->setUniform1f("fMaxCoC", c.maxCoC);
            float taps[24];
            // The taps are scaled by the slot's viewport size as it is at setup. The per-frame DOF
            // update changes only w, h and fMaxCoC.
            hdrDofFilterTaps(slot.viewportWidth, slot.viewportHeight, taps);
            s->setUniform2fv("vFilterTaps", taps, 12);
            break;
        }
        default:
            s->setUniform1i("tex", 0);
            break;
        }
        s->unbind();
    }
    return true;
}

// "media/textures/hdr_dof_tex.jpg" as the knot material wants it.
kdTexture* loadKnotTexture()
{
    // The texture is switched to a half-float format, linear filtering, no mipmaps and anisotropy
    // 1 before bind uploads it. releaseTexels then drops the CPU copy, so these settings must come
    // before bind.
    kdTexture* t = gl2LoadMediaTexture("media/textures/hdr_dof_tex.jpg");
    if (!t)
        return nullptr;
    t->getTextureData()->setInternalFloatPixelFormat(KD_INTERNAL_RGBA16F);
    t->setFilteringMode(KD_FILTER_LINEAR);
    t->getTextureData()->setState(KD_TEXDATA_MIPMAPS, false);
    t->setAnisotropy(1);
    t->bind();
    t->getTextureData()->releaseTexels();
    return t;
}

void dressKnotMaterial(HdrData& d, kdMaterial* m)
{
    // The material's textures are cleared first so that the knot texture lands on unit 0 and the
    // cube map on unit 1, matching tex = 0 and env = 1 in the chromatic shader.
    m->clearTextures();
    m->addTexture(d.knotTexture);
    m->addTexture(d.cube);
    m->setGPUShader(d.chromatic, KD_SHADER_TYPE_MAIN);
}

bool createKnot(HdrData& d, Gl2Error& err)
{
    // Loads the knot model if possible and otherwise builds a torus. Either way d.knot is set,
    // because hdrFrame reads its absolute transform for ModelWorld4x4.
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    kdMaterialMgr* mm = kdMaterialMgr::getInstance();
    if (!sm || !mm)
        return err.set("Could not load the mesh.");
    char path[MAX_PATH];
    gl2MediaPath("media/models/knot.3DS", path, sizeof path);
    kdModel* model = sm->createAndLoadModel(path, KD_LOAD_ALL, 0);
    if (model) {
        d.scene->addObject(model);
        kdShader* sh = model->getShader();
        sh->setRendererState(KD_STATE_TEXTURING, true);
        sh->setRendererState(KD_STATE_LIGHTING, false);
        sh->setRendererState(KD_STATE_FACE_CULLING, true);
        sh->setShadingMode(KD_SHADING_SMOOTH);
        sh->setFaceCullingMode(KD_CULL_BACK);
        sh->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
        sh->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
        model->pushShaderToChildren();
        // The child named "knot" is used when present, and otherwise the whole model.
        d.knot = model->getChildByName("knot");
        if (!d.knot)
            d.knot = model;
        // When the model has no material named "knot_mat", the model keeps its own materials and
        // no knot texture is loaded. This still counts as success.
        if (kdMaterial* m = mm->getMaterialByName("knot_mat")) {
            d.knotTexture = loadKnotTexture();
            if (!d.knotTexture)
                return err.set("Could not load the mesh.");
            dressKnotMaterial(d, m);
        }
        return true;
    }
    // No model file: a torus with the same material.
    kdMesh* torus = sm->createMesh(nullptr);
    if (!torus)
        return err.set("Could not load the mesh.");
    d.scene->addObject(torus);
    d.knot = torus;
    torus->createTorus(130, 60, 30);
    kdShader* sh = torus->getShader();
    sh->setRendererState(KD_STATE_FACE_CULLING, true);
    sh->setFaceCullingMode(KD_CULL_BACK);
    sh->setPolygonMode(KD_FACE_FRONT_AND_BACK, KD_POLYGON_FILL);
    sh->setPolygonMode(KD_FACE_FRONT, KD_POLYGON_FILL);
    // The material is looked up by name first and created only when absent.
    kdMaterial* m = mm->getMaterialByName("knot_mat");
    if (!m)
        m = mm->createMaterial("knot_mat");
    if (!m)
        return err.set("Could not load the mesh.");
    m->setRendererState(KD_STATE_TEXTURING, true);
    d.knotTexture = loadKnotTexture();
    if (!d.knotTexture)
        return err.set("Could not load the mesh.");
    dressKnotMaterial(d, m);
    torus->setMaterialForAllFaces(m);
    torus->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, true);
    // The torus is placed at the origin, pitched 90 degrees and set to auto-spin at (11, 7, 3), so
    // its transform changes every frame.
    torus->getTripod()->setPosition(0, 0, 0);
    torus->getTripod()->setPitch(90);
    torus->setVertexColor(1, 1, 0, 1);
    torus->setOption(KD_OBJECT_LIGHTING, true);
    torus->setOption(KD_OBJECT_AUTO_SPIN, true);
    torus->getTripod()->setAutoSpinAngles(11, 7, 3);
    return true;
}

bool hdrSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    HdrData& d = static_cast<HdrData&>(base);
    // The requirements are checked before anything is created, so a refusal leaves nothing for
    // hdrRelease to free.
    if (const char* refusal = hdrDofRequirementError(Gl2EngineFacts()))
        return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0.4f, 0.4f, 0.4f) ||
        !gl2SetUpCamera(slot, d, err, {60, 60, 0.1f, {0, 20, 400}, {0, 0, 0}}))
        return false;
    // The settings are rebuilt from the defaults at every setup, using the GPU vendor.
    // focalDistance and focalRange are overwritten each frame by hdrBeforeLock.
    d.settings = hdrDofSettingsFor(d.renderWindow->getHardwareCaps()->getGPUVendor());

    // A failure here replaces any message the helpers noted with a generic one and ends setup.
    if (!createPostShaders(slot, d, err))
        return err.set("Could not create post-processing shaders.");
    d.chromatic = gl2CreateEffectShader("ChromaticEffect", kChromaticVertex, kChromaticPixel, err);
    if (!d.chromatic || !gl2BindEffectShader(d.chromatic, err))
        return err.set("Could not create effects shaders.");
    d.chromatic->setUniform1i("tex", 0);
    d.chromatic->setUniform1i("env", 1);
    d.chromatic->setUniform1f("reflectionFactor", 0.7f);
    d.chromatic->setUniform3f("IoR_Values", 1.14f, 1.12f, 1.1f);
    d.chromatic->setUniform3f("fresnelValues", 0.15f, 2, 0);
    d.chromatic->unbind();

    // Render targets (a missing one only leaves its pass without effect).
    kdRenderTargetMgr* rm = kdRenderTargetMgr::getInstance();
    // The size of every full-resolution target, 1024 x 1024 by default. The blur levels are
    // derived from it.
    const int tw = d.settings.targetWidth, th = d.settings.targetHeight;
    static const char* const names[kTargetCount] = {"HdrScene", "HdrDof",     "HdrBright",  "HdrTone",
                                                    "HdrBlur512", "HdrBlur256", "HdrBlur128", "HdrBlur64"};
    // Stops early if there is no target manager. A target that cannot be created stays null, and
    // postPass and colorOf then skip or return null for it.
    for (int i = 0; i < kTargetCount && rm; ++i) {
        char name[64];
        // The name carries the slot's demoId, so that each slot's targets get their own names.
        snprintf(name, sizeof name, "%s_%d", names[i], slot.demoId);
        d.targets[i] = rm->createRenderTarget(name);
        if (!d.targets[i])
            continue;
        // Negative for the four full-size targets. For kBlur256 the level is 1, so with the 1024
        // default hdrDofPyramidSize gives 1024 / 4 = 256.
        const int level = i - kBlur512;
        const int w = level >= 0 ? hdrDofPyramidSize(tw, level) : tw;
        const int h = level >= 0 ? hdrDofPyramidSize(th, level) : th;
        // The scene target gets two colour attachments for gl_FragData[0] and [1], plus a 24-bit
        // depth buffer for drawing the knot. The post targets need one attachment and no depth.
        d.targets[i]->create(w, h, i == kSceneTarget ? 2 : 1, KD_PIXEL_FORMAT_RGBA_HALF, KD_INTERNAL_RGBA16F,
                             i == kSceneTarget ? KD_DEPTH_24 : KD_DEPTH_NONE);
    }

    // Environment.
    char path[MAX_PATH];
    gl2MediaPath("media/textures/galileo_cross.hdr", path, sizeof path);
    // The environment cube is required by both the skybox and the chromatic shader's env sampler,
    // so setup fails without it.
    d.cube = kdRgbeReader::loadRGBECubeMap(path);
    if (!d.cube)
        return err.set("Could not load HRD cubemap.");
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    kdSkybox* sky = sm ? sm->createSkybox("sky") : nullptr;
    if (sky) {
        d.scene->addObject(sky);
        sky->setOption(KD_OBJECT_LIGHTING, true);
        sky->setCubemap(d.cube);
    }
    // Background clearing is turned off; hdrFrame clears each target itself.
    d.scene->setOption(KD_SCENE_CLEAR_WITH_BACKGROUND, false);

    if (!createKnot(d, err))
        return false;
    gl2AddLogoFontCaption(slot, d);
    return true;
}

// Advances the orbit by 10 degrees per second; dt = 0.5 adds 5 degrees. The eye stays on a circle
// of radius 360 in the y = 0 plane, so focalDistance, the eye's distance from the origin, is
// always 360.
void hdrBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    HdrData& d = static_cast<HdrData&>(base);
    d.orbitAngle += 10 * dt;
    const float theta = kdDegToRad(d.orbitAngle);
    const kdVec3 eye(360 * std::cos(theta), 0, 360 * std::sin(theta));
    if (d.camera)
        d.camera->setViewParams(eye, kdVec3(0, 0, 0), kdVec3(0, 1, 0));
    d.settings.focalDistance = eye.length();
    d.settings.focalRange = 150;
}

// One post-processing pass: target activated and cleared, shader bound, a
// quad of w x h drawn.
void postPass(kdRenderer* r, kdRenderTarget* target, kdGPUShader* s, int w, int h)
{
    // Skips the pass entirely when its target or shader is missing. The target is cleared before
    // drawing, so the pass always replaces the target's contents.
    if (!target || !s)
        return;
    target->activate();
    r->clear();
    if (s->bind()) {
        r->drawFullscreenQuad(w, h);
        s->unbind();
    }
    target->deactivate();
}

// Null-safe access to a target's colour attachment i; a missing target yields a null texture to
// bind.
kdTexture* colorOf(kdRenderTarget* t, int i)
{
    return t ? t->getColorTexture(i) : nullptr;
}

// Disables lighting, culling, blending and alpha test for the full-screen passes, both before the
// post chain and before the screen copy.
void postStatesOff(kdRenderer* r)
{
    r->setState(KD_STATE_LIGHTING, false);
    r->setState(KD_STATE_FACE_CULLING, false);
    r->setState(KD_STATE_BLENDING, false);
    r->setState(KD_STATE_ALPHA_TEST, false);
}

// Draws the scene into the scene target, then runs the post chain on targets of the settings'
// size, and finally draws the tone target at the slot's viewport size.
void hdrFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    HdrData& d = static_cast<HdrData&>(base);
    kdRenderer* r = gl2FrameStart(d);
    if (!r)
        return;
    const HdrDofSettings& c = d.settings;
    const int tw = c.targetWidth, th = c.targetHeight;
    r->clear();

    // Scene into its two targets.
    kdRenderTarget** t = d.targets;
    // Without a scene target the knot draws to the current framebuffer, and the passes that read
    // it get null textures.
    if (t[kSceneTarget])
        t[kSceneTarget]->activate();
    // The viewport is set to the target size for the scene pass and restored to the slot's size
    // before the frame ends.
    d.camera->setViewport(0, 0, tw, th);
    d.camera->setOption(KD_CAMERA_APPLY_VIEWPORT, true);
    d.camera->setOption(KD_CAMERA_APPLY_PROJECTION, true);
    d.camera->setOption(KD_CAMERA_APPLY_VIEW, true);
    d.camera->apply();
    // Material classification and camera preparation run only on the first frame after setup.
    if (d.firstFrame) {
        d.scene->classifyMaterials();
        d.scene->prepareForCamera(d.camera);
        d.firstFrame = 0;
    }
    r->clear();
    // The chromatic shader's per-frame uniforms (focal values, eye position and the knot's world
    // matrix) are set while it is bound, before drawAll uses it.
    if (d.chromatic->bind()) {
        const kdVec3 eye = d.camera->getPosition();
        d.chromatic->setUniform1f("focalDistance", c.focalDistance);
        d.chromatic->setUniform1f("focalRange", c.focalRange);
        d.chromatic->setUniform3f("eyePos", eye.x, eye.y, eye.z);
        d.chromatic->setUniformMatrix4fv("ModelWorld4x4", d.knot->getAbsoluteTransform().m);
        d.chromatic->unbind();
    }
    d.scene->drawAll(dt, KD_PASS_MAIN);
    if (t[kSceneTarget])
        t[kSceneTarget]->deactivate();

    // Post-processing on the fixed-size targets.
    postStatesOff(r);
    // Unit 0 holds the scene colour and unit 1 the depth and blur output, matching the DOF
    // shader's sampler units from setup.
    r->bindTexture(0, colorOf(t[kSceneTarget], 0));
    r->bindTexture(1, colorOf(t[kSceneTarget], 1));
    r->setActiveTextureUnit(0);
    if (d.post[kDof]->bind()) {
        d.post[kDof]->setUniform1f("w", static_cast<float>(tw));
        d.post[kDof]->setUniform1f("h", static_cast<float>(th));
        // Each frame the shader receives half of maxCoC, not the full value set at setup.
        d.post[kDof]->setUniform1f("fMaxCoC", c.maxCoC * 0.5f);
        d.post[kDof]->unbind();
    }
    postPass(r, t[kDofTarget], d.post[kDof], tw, th);
    // Unit 0 is set back to the scene colour so that the bright pass reads the unblurred HDR
    // image.
    r->bindTexture(0, colorOf(t[kSceneTarget], 0));
    postPass(r, t[kBrightTarget], d.post[kBloom], tw, th);
    kdRenderTarget* source = t[kBrightTarget];
    // Each level blurs the previous one, starting from the bright target. With 1024 targets that
    // is 1024 to 512 to 256 to 128 to 64, and the w and h uniforms follow the level's own size so
    // the taps stay one texel apart. A missing level is skipped, and the next level reads the last
    // one that exists.
    for (int i = kBlur512; i <= kBlur64; ++i) {
        kdRenderTarget* level = t[i];
        if (!level)
            continue;
        r->bindTexture(0, colorOf(source, 0));
        if (d.post[kBlur]->bind()) {
            d.post[kBlur]->setUniform1f("w", static_cast<float>(level->getWidth()));
            d.post[kBlur]->setUniform1f("h", static_cast<float>(level->getHeight()));
            d.post[kBlur]->unbind();
        }
        postPass(r, level, d.post[kBlur], level->getWidth(), level->getHeight());
        source = level;
    }
    // Bloom sum: the pyramid added up in the bright target.
    if (t[kBrightTarget] && d.post[kFinalViewer]->bind()) {
        t[kBrightTarget]->activate();
        r->clear();
        r->setState(KD_STATE_BLENDING, true);
        r->setBlendingFactors(KD_BLEND_ONE, KD_BLEND_ONE);
        r->setState(KD_STATE_DEPTH_TEST, false);
        for (int i = kBlur512; i <= kBlur64; ++i) {
            if (!t[i])
                continue;
            r->bindTexture(0, colorOf(t[i], 0));
            r->drawFullscreenQuad(tw, th);
        }
        // Depth test is turned back on and blending off, so later passes draw as usual.
        r->setState(KD_STATE_DEPTH_TEST, true);
        r->setState(KD_STATE_BLENDING, false);
        d.post[kFinalViewer]->unbind();
        t[kBrightTarget]->deactivate();
    }
    // Tone mapping of the depth-of-field image with its radial blur and bloom.
    r->setClearColor(0, 0, 0, 0);
    // Unit 1 gets the bloom sum and unit 0 the depth-of-field image, matching bloom = 1 and tex =
    // 0 from setup.
    r->bindTexture(1, colorOf(t[kBrightTarget], 0));
    r->bindTexture(0, colorOf(t[kDofTarget], 0));
    if (d.post[kToneMapping]->bind()) {
        setToneMappingUniforms(d.post[kToneMapping], c);
        d.post[kToneMapping]->unbind();
    }
    postPass(r, t[kToneTarget], d.post[kToneMapping], tw, th);
    // To the screen.
    postStatesOff(r);
    r->bindTexture(0, colorOf(t[kToneTarget], 0));
    if (d.post[kFinalViewer]->bind()) {
        r->drawFullscreenQuad(slot.viewportWidth, slot.viewportHeight);
        d.post[kFinalViewer]->unbind();
    }
    // Unit 1 is unbound and unit 0 left active, so later drawing does not sample the bloom
    // texture.
    r->bindTexture(1, nullptr);
    r->setActiveTextureUnit(0);

    // The camera's viewport goes back to the slot's size before gl2EndFrame draws the caption.
    d.camera->setViewport(0, 0, slot.viewportWidth, slot.viewportHeight);
    d.camera->setOption(KD_CAMERA_APPLY_VIEWPORT, true);
    d.camera->apply();
    gl2EndFrame(slot, d, {1, 1, 1, nullptr, true});
}

// Frees the render targets, shaders, knot texture and cube made by setup, and nulls the pointers.
// The targets are destroyed only when a target manager exists.
void hdrRelease(DemoSlot&, Gl2DemoObjects& base)
{
    HdrData& d = static_cast<HdrData&>(base);
    if (kdRenderTargetMgr* rm = kdRenderTargetMgr::getInstance())
        for (kdRenderTarget*& t : d.targets) {
            rm->destroyRenderTarget(t);
            t = nullptr;
        }
    for (kdGPUShader*& s : d.post)
        gl2DestroyShader(s);
    gl2DestroyShader(d.chromatic);
    gl2DestroyTexture(d.knotTexture);
    if (kdTextureMgr* tm = kdTextureMgr::getInstance())
        tm->destroyTexture(d.cube);
    d.cube = nullptr;
    d.knot = nullptr;
}

// Registers the demo's data type and its setup, per-frame, draw and release routines for
// runGl2Demo.
const Gl2DemoDesc kHdrDofDemo = {"GL_HDR_DoF", gl2NewData<HdrData>, gl2DeleteData<HdrData>, hdrSetup, hdrBeforeLock,
                                 hdrFrame,     hdrRelease};

}  // namespace

// Starts from the struct defaults and changes only the bloom and radial-blur weights. For
// KD_VENDOR_NVIDIA they are 0.05 and 0.2, and for any other code 0.15 and 0.6.
HdrDofSettings hdrDofSettingsFor(int gpuVendor)
{
    HdrDofSettings s;
    const bool nvidia = gpuVendor == KD_VENDOR_NVIDIA;
    s.bloomFactor = nvidia ? 0.05f : 0.15f;
    s.radialBlurFactor = nvidia ? 0.2f : 0.6f;
    return s;
}

// Sizes below 1 are treated as 1, which avoids a division by zero. For a 1024-wide viewport, the
// first x offset becomes -0.326212 / 1024 ≈ -0.000319. The x values go to even slots and the y
// values to odd slots.
void hdrDofFilterTaps(int viewportWidth, int viewportHeight, float taps[24])
{
    const float sx = 1.0f / static_cast<float>(viewportWidth < 1 ? 1 : viewportWidth);
    const float sy = 1.0f / static_cast<float>(viewportHeight < 1 ? 1 : viewportHeight);
    for (int i = 0; i < 12; ++i) {
        taps[i * 2] = kPoissonTaps[i][0] * sx;
        taps[i * 2 + 1] = kPoissonTaps[i][1] * sy;
    }
}

// Divides by 2 << level, which is 2, 4, 8 or 16. For 1024: level 0 gives 512 and level 3 gives 64.
// Levels outside 0..3 return size unchanged, and a result below 1 becomes 1; for example, size 10
// at level 3 gives 0, which is raised to 1.
int hdrDofPyramidSize(int size, int level)
{
    if (level < 0 || level > 3)
        return size;
    const int s = size / (2 << level);
    return s < 1 ? 1 : s;
}

// The checks run in order, and the first one that fails returns its message. A null result means
// the demo may start.
const char* hdrDofRequirementError(const DemoRequirementFacts& facts)
{
    if (!facts.hasCapability(25))
        return "HDR DoF demo requires the support of OpenGL 2.0.";
    if (facts.maxDrawBuffers() < 2)
        return "HDR DoF demo requires at least 2 render targets.";
    return nullptr;
}

// Runs the whole demo life cycle for this slot through runGl2Demo with the HDR descriptor.
void hdrDofDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kHdrDofDemo);
}

} // namespace quarvel

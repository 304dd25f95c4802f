/*
 * Renders four spheres, two spinning tori and a ground box, each lit by two lights with shadow
 * mapping, through the shared demo lifecycle. ssSetup builds the shaders, the depth render target,
 * the cameras, lights, materials and meshes, and ssBeforeLock moves the camera and the lights.
 * ssFrame draws an ambient pass, then for each light a depth pass into the one shared shadow
 * target followed by an additive lit pass that reads it, and ssRelease frees what setup made. The
 * depth pass hands the light's view and projection matrices to the lit pass through fields on the
 * light, so each light's two passes must run back to back before the next light overwrites the
 * target.
 */
#include "SoftShadowsDemo.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Gl2DemoCommon.h"
#include "Gl2DemoFacts.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Ambient pass output: scene ambient times material ambient times the colour-map texel, fully
// opaque. No light source is read, so this pass gives every surface its base tone and its depth.
const char kAmbientVertexShader[] =
    "void main()\n"
    "{\n"
    "    gl_Position = ftransform();\n"
    "    gl_FrontColor = gl_Color;\n"
    "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
    "}\n";

const char kAmbientPixelShader[] =
    "uniform sampler2D colorMap;\n"
    "void main()\n"
    "{\n"
    "    vec3 texel = texture2D(colorMap, gl_TexCoord[0].xy).rgb;\n"
    "    gl_FragColor = vec4(gl_LightModel.ambient.rgb * gl_FrontMaterial.ambient.rgb * texel, 1.0);\n"
    "}\n";

// The lit pass: the shadow map on unit 0 (its texture matrix is the shadow
// projection), the colour map on unit 1 (its texture matrix the tiling).
const char kPhongVertexShader[] =
    "varying vec4 projCoord;\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "varying vec3 lightDir;\n"
    "void main()\n"
    "{\n"
    "    vec4 V = gl_ModelViewMatrix * gl_Vertex;\n"
    "    projCoord = gl_TextureMatrix[0] * V;\n"
    "    normal = gl_NormalMatrix * gl_Normal;\n"
    "    eyeVec = -V.xyz;\n"
    "    lightDir = gl_LightSource[0].position.xyz - V.xyz;\n"
    "    gl_TexCoord[0] = gl_TextureMatrix[1] * gl_MultiTexCoord0;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Samples the shadow map 12 times around the projected point, with offsets inside the unit disc
// scaled by filter_scale. At 0.002 on a 1024-texel map that is about 2 texels, and the result is
// the fraction of passing comparisons in steps of 1/12. The 0.0005 taken off the depth keeps a
// surface from shadowing itself. The whole colour, this light's ambient term included, is
// multiplied by that fraction.
const char kPhongPixelShader[] =
    "#version 120\n"
    "uniform float filter_scale;\n"
    "uniform sampler2DShadow shadowMap;\n"
    "uniform sampler2D colorMap;\n"
    "varying vec4 projCoord;\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "varying vec3 lightDir;\n"
    "const vec2 taps[12] = vec2[12](\n"
    "    vec2(0.617481, -0.613392), vec2(-0.040254, 0.170019), vec2(0.791925, -0.299417),\n"
    "    vec2(0.493210, 0.645680), vec2(0.027070, 0.421003), vec2(-0.271096, -0.817194),\n"
    "    vec2(-0.668203, -0.705374), vec2(-0.108615, 0.977050), vec2(0.142369, 0.063326),\n"
    "    vec2(0.326090, -0.667531), vec2(-0.295755, -0.098422), vec2(0.215369, -0.885922));\n"
    "void main()\n"
    "{\n"
    "    vec3 s = projCoord.xyz / projCoord.w;\n"
    "    s.z -= 0.0005;\n"
    "    float shadow = 0.0;\n"
    "    for (int i = 0; i < 12; i++)\n"
    "        shadow += shadow2D(shadowMap, vec3(s.xy + taps[i] * filter_scale, s.z)).r;\n"
    "    shadow /= 12.0;\n"
    "    vec3 T = texture2D(colorMap, gl_TexCoord[0].xy).rgb;\n"
    "    vec3 color = gl_LightSource[0].ambient.rgb * gl_FrontMaterial.ambient.rgb * T;\n"
    "    vec3 N = normalize(normal);\n"
    "    vec3 E = normalize(eyeVec);\n"
    "    vec3 L = normalize(lightDir);\n"
    "    float lambert = dot(N, L);\n"
    "    if (lambert > 0.0) {\n"
    "        color += gl_LightSource[0].diffuse.rgb * gl_FrontMaterial.diffuse.rgb * lambert * T;\n"
    "        float highlight = pow(max(dot(reflect(-L, N), E), 0.0), gl_FrontMaterial.shininess);\n"
    "        color += gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb * highlight;\n"
    "    }\n"
    "    gl_FragColor = vec4(color * shadow, gl_FrontMaterial.diffuse.a);\n"
    "}\n";

// One row per material: the colour-map file with its filtering and anisotropy, the material name
// it is bound to, the grey levels used for ambient, diffuse and specular, and the shininess.
struct SsTexture {
    const char* path;
    int filtering;
    float anisotropy;
    const char* material;
    float ambient, diffuse, specular, shininess;
};
const SsTexture kSsTextures[] = {
    {"media/textures/ss_color1.jpg", KD_FILTER_LINEAR, 1, "ss_sphere_mat", 0.4f, 0.8f, 0.8f, 120},
    {"media/textures/ss_color2.jpg", KD_FILTER_LINEAR, 1, "ss_torus_mat", 0.4f, 0.8f, 0.8f, 120},
    {"media/textures/ss_color3.jpg", KD_FILTER_TRILINEAR, 16, "ss_ground_mat", 0.8f, 0.8f, 0.2f, 60},
};
// Must equal the row count of kSsTextures. Setup treats mats[0], mats[1] and mats[2] as the
// sphere, torus and ground materials.
constexpr int kSsTextureCount = 3;

const char* const kSsLightNames[] = {"ss_Light01", "ss_Light02"};
// Two point lights with differently tinted colour sets. ssBeforeLock overwrites their positions
// every frame.
const Gl2PointLight kSsLights[] = {
    {{0.3f, 0.2f, 0.1f}, {0.9f, 0.4f, 0.2f}, {0.6f, 0.2f, 0.1f}, {100, 200, 400}},
    {{0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.9f}, {0.1f, 0.2f, 0.6f}, {-100, 200, 400}},
};

// Sphere centres at the corners of a 400-unit square. A height of 55 puts the bottom of a
// radius-50 sphere at y = 5.
const float kSpherePositions[4][3] = {{-200, 55, -200}, {200, 55, -200}, {200, 55, 200}, {-200, 55, 200}};

// Per-run state on top of the shared demo objects. lights holds only the lights that were actually
// created, so it may hold fewer than two, and every user checks its size.
struct SoftShadowsData : Gl2DemoObjects {
    kdGPUShader* ambientShader = nullptr;
    kdGPUShader* phongShader = nullptr;
    kdRenderTarget* shadowTarget = nullptr;
    kdCamera* shadowCamera = nullptr;
    std::vector<kdLight*> lights;
    kdTexture* textures[kSsTextureCount] = {};
    int triangleCount = 0;
    float cameraDeg = 0;
    float lightDeg = 0;
};

bool ssSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    SoftShadowsData& d = static_cast<SoftShadowsData&>(base);
    Gl2EngineFacts facts;
    // The requirement check runs before any scene object is made, so a refused run creates
    // nothing.
    if (const char* refusal = softShadowsSetupRefusal(facts))
        return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0, 0, 0))
        return false;

    if (!gl2LoadShader("SSAmbientPassShader", "SSAmbientPassShader ", kAmbientVertexShader, sizeof kAmbientVertexShader,
                       kAmbientPixelShader, sizeof kAmbientPixelShader, d.ambientShader, err))
        return false;
    // Sampler uniforms are set once here and need the program bound. The ambient pass reads
    // colorMap from unit 0.
    if (d.ambientShader && d.ambientShader->bind()) {
        d.ambientShader->setUniform1i("colorMap", 0);
        d.ambientShader->unbind();
    }
    if (!gl2LoadShader("SSPhongPassShader", "SSPhongPassShader ", kPhongVertexShader, sizeof kPhongVertexShader,
                       kPhongPixelShader, sizeof kPhongPixelShader, d.phongShader, err))
        return false;
    // The lit pass reads the shadow map from unit 0 and the material texture from unit 1; litPass
    // shifts the material unit base to 1 to match.
    if (d.phongShader && d.phongShader->bind()) {
        d.phongShader->setUniform1i("shadowMap", 0);
        d.phongShader->setUniform1i("colorMap", 1);
        d.phongShader->setUniform1f("filter_scale", 0.002f);
        d.phongShader->unbind();
    }

    kdRenderTargetMgr* rtm = kdRenderTargetMgr::getInstance();
    d.shadowTarget = rtm ? rtm->createRenderTarget("shadow_rt") : nullptr;
    // A createDepthTarget result of 1 counts as failure. The target is kShadowMapSize square, the
    // same size depthPass gives the shadow camera's viewport.
    if (!d.shadowTarget || d.shadowTarget->createDepthTarget(kShadowMapSize, kShadowMapSize) == 1)
        return err.set("Could not create depth render targer!");

    char name[64];
    // Names carry slot.demoId so that objects from different runs never share a name.
    snprintf(name, sizeof name, "ss_ShadowMapCamera_%d", slot.demoId);
    kdCameraMgr* cm = kdCameraMgr::getInstance();
    // depthPass overwrites this camera's projection, viewport and view from each light every
    // frame, so only its existence matters here.
    d.shadowCamera = cm ? cm->createCameraPerspective(name, 90, 1, 1, 2000) : nullptr;
    snprintf(name, sizeof name, "ss_Camera_%d", slot.demoId);
    if (!gl2SetUpCamera(slot, d, err, {60, 60, 1, {0, 200, 350}, {0, 50, 0}, name}))
        return false;
    if (!d.shadowCamera)
        return err.set("could not create a render window.");

    // A light that cannot be created is skipped; this does not fail setup.
    for (int i = 0; i < 2; ++i)
        if (kdLight* l = gl2AddPointLight(d, kSsLightNames[i], kSsLights[i], true))
            d.lights.push_back(l);

    // Textures and materials; media from the viewer's folder.
    kdMaterial* mats[kSsTextureCount] = {};
    for (int i = 0; i < kSsTextureCount; ++i) {
        const SsTexture& st = kSsTextures[i];
        // Any texture that fails to load aborts setup. Textures loaded before it stay recorded in
        // d.textures.
        kdTexture* t = gl2LoadMediaTexture(st.path);
        d.textures[i] = t;
        if (!t)
            return err.set("Could not load soft shadows textures!");
        t->setFilteringMode(st.filtering);
        t->setAnisotropy(st.anisotropy);
        t->getTextureData()->setState(KD_TEXDATA_MIPMAPS, false);
        t->bind();
        kdMaterial* m = gl2MaterialNamed(st.material);
        mats[i] = m;
        // A missing material is not an error: mats[i] stays null and the meshes below receive that
        // null.
        if (!m)
            continue;
        m->setAmbient(st.ambient, st.ambient, st.ambient, 1);
        m->setDiffuse(st.diffuse, st.diffuse, st.diffuse, 1);
        m->setSpecular(st.specular, st.specular, st.specular, 1);
        m->setShininess(st.shininess);
        gl2SetSurface(m, true, true, true);
        m->addTexture(t);
        // Each material carries both programs, the main one and the ambient one, which line up
        // with the KD_PASS_MAIN and KD_PASS_AMBIENT draws in ssFrame.
        m->setGPUShader(d.phongShader, KD_SHADER_TYPE_MAIN);
        m->setGPUShader(d.ambientShader, KD_SHADER_TYPE_AMBIENT);
    }

    // Meshes.
    for (int i = 0; i < 4; ++i) {
        snprintf(name, sizeof name, "ss_Sphere%d", i + 1);
        if (kdMesh* s = gl2AddMesh(d, name, mats[0])) {
            s->createSphere(50, 40, 40);
            s->getTripod()->setPosition(kSpherePositions[i][0], kSpherePositions[i][1], kSpherePositions[i][2]);
            s->setVertexColor(1, 1, 0, 1);
            // The summed face count of all meshes is what the frame caption shows.
            d.triangleCount += s->getNumFaces();
        }
    }
    const struct {
        const char* name;
        float radius, tube, spin;
    } tori[] = {{"ss_TorusOuter", 100, 20, 20}, {"ss_TorusInner", 65, 15, -60}};
    for (const auto& t : tori) {
        if (kdMesh* m = gl2AddMesh(d, t.name, mats[1])) {
            m->createTorus(t.radius, t.tube, 80);
            m->getTripod()->setPosition(0, 125, 0);
            m->getTripod()->setOrientation(90, 0, 0);
            m->setVertexColor(1, 1, 0, 1);
            m->setOption(KD_OBJECT_AUTO_SPIN, true);
            m->getTripod()->setAutoSpinAngles(0, t.spin, 0);
            d.triangleCount += m->getNumFaces();
        }
    }
    if (kdMesh* g = gl2AddMesh(d, "ss_GroundMesh", mats[2])) {
        g->createBox(600, 10, 600, 10, 10, 4);
        g->setVertexColor(1, 1, 1, 1);
        // Texture coordinates on units 0 and 1 are scaled by 4, so the ground texture repeats four
        // times across the 600-unit box.
        g->setTexCoordScale(0, 4, 4);
        g->setTexCoordScale(1, 4, 4);
        g->getTripod()->setPosition(0, 0, 0);
        d.triangleCount += g->getNumFaces();
    }

    // The shadow far distance grows with the scene. A max dimension of 600, for example, gives 2 *
    // 600 + 100 = 1300.
    const float maxDim = d.scene->getMaxDimension();
    for (kdLight* l : d.lights)
        l->setShadowProjection(100, 100, 2 * maxDim + 100);

    gl2AddLogoFontCaption(slot, d);
    return true;
}

void ssBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    SoftShadowsData& d = static_cast<SoftShadowsData&>(base);
    // fmod keeps both angles in [0, 360). Each second of dt adds 10 degrees to the camera angle
    // and 20 to the light angle.
    d.cameraDeg = std::fmod(d.cameraDeg + 10 * dt, 360.0f);
    d.lightDeg = std::fmod(d.lightDeg + 20 * dt, 360.0f);
    const float a = kdDegToRad(d.cameraDeg), p = kdDegToRad(d.lightDeg);
    // The camera orbits at radius 500 and height 200 and always looks at (0, 50, 0).
    if (d.camera)
        d.camera->setViewParams(kdVec3(500 * std::cos(a), 200, 500 * std::sin(a)), kdVec3(0, 50, 0), kdVec3(0, 1, 0));
    if (d.lights.size() > 0) {
        d.lights[0]->getTripod()->setPosition(400 * std::cos(p), 200, 400 * std::sin(p));
        d.lights[0]->getTripod()->setLookAtPoint(0, 0, 0);
    }
    if (d.lights.size() > 1) {
        // Light 1 swaps sin and cos, which mirrors light 0 across the x = z line: at 0 degrees
        // light 0 is at (400, 200, 0) and light 1 at (0, 200, 400). Both aim at the origin, and
        // depthPass looks along that direction.
        d.lights[1]->getTripod()->setPosition(400 * std::sin(p), 200, 400 * std::cos(p));
        d.lights[1]->getTripod()->setLookAtPoint(0, 0, 0);
    }
}

// Depth of the scene seen from the light into "shadow_rt".
void depthPass(SoftShadowsData& d, kdRenderer* r, kdLight* light, float dt)
{
    kdCamera* sc = d.shadowCamera;
    d.shadowTarget->activate();
    float fov = 100, zNear = 100, zFar = 1000;
    // Reads back the fov and the near and far planes that ssSetup gave the light.
    light->getShadowProjection(fov, zNear, zFar);
    sc->setViewport(0, 0, kShadowMapSize, kShadowMapSize);
    sc->setProjPerspParams(fov, 1, zNear, zFar);
    const kdVec3 pos = light->getAbsolutePosition();
    // The shadow camera sits at the light and looks one unit along the light's direction.
    sc->setViewParams(pos, pos + light->getTripod()->getDirection(), kdVec3(0, 1, 0));
    gl2ApplyCamera(sc);
    // The matrices are stored on the light because litPass builds its shadow texture matrix from
    // them after this target is deactivated.
    light->shadowView = sc->getViewMatrix();
    light->shadowProjection = sc->getProjectionMatrix();
    r->setState(KD_STATE_DEPTH_TEST, true);
    r->setState(KD_STATE_DEPTH_WRITE, true);
    r->setDepthComparisonMode(KD_COMPARE_LESS);
    r->clear(KD_CLEAR_DEPTH);
    r->setState(KD_STATE_LIGHTING, false);
    r->setState(KD_STATE_BLENDING, false);
    r->setState(KD_STATE_ALPHA_TEST, false);
    // Only depth is written: colour writes, lighting, blending and alpha test are off and culling
    // is on. Colour writes are turned back on before leaving.
    r->setState(KD_STATE_COLOR_WRITE, false);
    r->setState(KD_STATE_FACE_CULLING, true);
    d.scene->prepareForCamera(sc);
    d.scene->draw(KD_STAGE_OBJECTS, dt, KD_PASS_FIXED);
    r->setState(KD_STATE_COLOR_WRITE, true);
    d.shadowTarget->deactivate();
    // Restores the window-sized viewport, replacing the shadow-map viewport, so the lit pass
    // covers the whole window.
    r->setViewport(0, 0, d.renderWindow->getWidth(), d.renderWindow->getHeight());
}

// This light's contribution added over the ambient pass, shadowed.
void litPass(SoftShadowsData& d, kdRenderer* r, kdLight* light, int index, float dt)
{
    // The main camera is applied again because depthPass left the shadow camera current.
    gl2ApplyCamera(d.camera);
    d.scene->prepareForCamera(d.camera);
    // Scene ambient is set to 0 so the ambient pass's share is not added a second time. The light
    // is loaded as light 0 because the phong shader reads gl_LightSource[0] only.
    r->setSceneAmbientColor(0, 0, 0, 1);
    light->apply(0);
    r->setState(KD_STATE_DEPTH_TEST, true);
    // With depth writes off and LESS_EQUAL, only fragments at the depth the ambient pass stored
    // get through. ONE/ONE blending then adds each light onto the frame: lights giving 0.3 and 0.4
    // on a pixel add 0.7 over its ambient.
    r->setState(KD_STATE_DEPTH_WRITE, false);
    r->setDepthComparisonMode(KD_COMPARE_LESS_EQUAL);
    r->setState(KD_STATE_BLENDING, true);
    r->setBlendingFactors(KD_BLEND_ONE, KD_BLEND_ONE);
    // The shadow map goes on unit 0 with depth comparison on, so shadow2D returns a pass or fail.
    // Its texture matrix takes eye-space points to map coordinates as the vertex shader expects,
    // and unit base 1 moves material textures to where colorMap reads.
    r->bindTexture(0, d.shadowTarget->getDepthTexture());
    r->setDepthCompare(0, true);
    r->setTextureMatrix(0, shadowTextureMatrix(light->shadowProjection, light->shadowView, d.camera->getInverseViewMatrix()));
    r->setMaterialTextureUnitBase(1);
    d.scene->draw(KD_STAGE_OBJECTS, dt, KD_PASS_MAIN);
    // Undoes the unit-0 state (comparison off, identity texture matrix) and restores depth writes,
    // LESS and no blending, so the next depth pass starts from plain state.
    r->setMaterialTextureUnitBase(0);
    r->bindTexture(0, d.shadowTarget->getDepthTexture());
    r->setDepthCompare(0, false);
    r->setTextureMatrix(0, kdMat4());
    r->setState(KD_STATE_DEPTH_WRITE, true);
    r->setDepthComparisonMode(KD_COMPARE_LESS);
    r->setState(KD_STATE_BLENDING, false);
    light->apply(index);  // back to its own light number
}

void ssFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    SoftShadowsData& d = static_cast<SoftShadowsData&>(base);
    static const float kClear[4] = {0, 0, 0, 0};
    kdRenderer* r = gl2BeginFrame(d, kClear);
    if (!r)
        return;
    gl2FirstFrame(d, false);
    d.scene->prepareForCamera(d.camera);

    // Ambient pass: lays down the depth the lit passes add onto.
    gl2ApplyCamera(d.camera);
    // Ambient pass: scene ambient is 0.1, each light is loaded under its own index, and depth is
    // written with LESS.
    r->setSceneAmbientColor(0.1f, 0.1f, 0.1f, 1);
    for (size_t i = 0; i < d.lights.size(); ++i)
        d.lights[i]->apply(static_cast<int>(i));
    r->setState(KD_STATE_DEPTH_TEST, true);
    r->setState(KD_STATE_DEPTH_WRITE, true);
    r->setDepthComparisonMode(KD_COMPARE_LESS);
    d.scene->draw(KD_STAGE_OBJECTS, dt, KD_PASS_AMBIENT);

    // Without a depth texture only the ambient pass is drawn. Otherwise each light's depth pass is
    // followed at once by its lit pass, because both lights share the one shadow target.
    if (d.shadowTarget->getDepthTexture()) {
        for (size_t i = 0; i < d.lights.size(); ++i) {
            depthPass(d, r, d.lights[i], dt);
            litPass(d, r, d.lights[i], static_cast<int>(i), dt);
        }
    }

    char line[64];
    snprintf(line, sizeof line, "Triangles=%d", d.triangleCount);
    gl2EndFrame(slot, d, {1, 1, 1, line});
}

void ssRelease(DemoSlot&, Gl2DemoObjects& base)
{
    SoftShadowsData& d = static_cast<SoftShadowsData&>(base);
    // The render target and the shadow camera go back to their managers and the pointers are
    // nulled. d.lights is only emptied.
    if (kdRenderTargetMgr* rtm = kdRenderTargetMgr::getInstance())
        rtm->destroyRenderTarget(d.shadowTarget);
    d.shadowTarget = nullptr;
    if (kdCameraMgr* cm = kdCameraMgr::getInstance())
        cm->destroyCamera(d.shadowCamera);
    d.shadowCamera = nullptr;
    gl2DestroyShader(d.ambientShader);
    gl2DestroyShader(d.phongShader);
    for (kdTexture*& t : d.textures)
        gl2DestroyTexture(t);
    d.lights.clear();
}

// Lifecycle table handed to runGl2Demo: the name, the data constructor and destructor, then setup,
// before-lock update, frame and release.
const Gl2DemoDesc kSoftShadowsDemo = {"GL_SoftShadows", gl2NewData<SoftShadowsData>, gl2DeleteData<SoftShadowsData>,
                                      ssSetup,          ssBeforeLock,                ssFrame,
                                      ssRelease};

}  // namespace

kdMat4 shadowTextureMatrix(const kdMat4& lightProjection, const kdMat4& lightView, const kdMat4& cameraInverseView)
{
    // The bias maps -1..1 to 0..1 on each axis: for x = -1, 0.5 * -1 + 0.5 = 0, and for x = 1 it
    // gives 1. Read right to left, the product takes an eye-space point to world, to the light's
    // view, to the light's clip space, then to map coordinates.
    const kdMat4 bias = kdMat4::translation(0.5f, 0.5f, 0.5f) * kdMat4::scale(0.5f, 0.5f, 0.5f);
    return bias * lightProjection * lightView * cameraInverseView;
}

const char* softShadowsSetupRefusal(const DemoRequirementFacts& facts)
{
    // Capability 25 is checked first, so its message is the one returned when both capabilities
    // are missing.
    if (!facts.hasCapability(25))
        return "Soft Shadows demo requires the support of OpenGL 2.0.";
    if (!facts.hasCapability(20))
        return "Soft Shadows demo requires FBO support.";
    return nullptr;
}

void softShadowsDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kSoftShadowsDemo);
}

} // namespace quarvel

/*
 * Builds a scene of a lit planet, a skybox, a blended plane and an asteroid belt. The belt is one
 * small sphere mesh drawn in batches by hardware instancing, with each instance's position and
 * rotation passed in uniform arrays. AsteroidBelt links the helpers: giGenerateBelt fills each
 * asteroid's base positions, angles and speeds once, and each frame giStageBatch turns a batch's
 * angles into quaternions in the staged arrays that giFrame uploads. The instancing vertex stage
 * is compiled from a header and body, trying the variants of giInstancingVertexSource until one
 * compiles. gl2CreateEffectShader and gl2BindEffectShader are general helpers that also serve
 * other demos.
 */
#include "InstancingDemo.h"

#include <cmath>
#include <cstdio>
#include <cstring>


using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Returned by giRequirementError when capability 29 is missing.
const char kHwInstancingError[] =
    "This demo requires the support of hardware geometry instancing.\n\rOpenGL HW Geometry Instancing requires a "
    "GeForce 8 (and higher), a Radeon HD 2000 (or higher) or a S3 Graphics Chrome 400 Series.";
// Returned by giRequirementError when the GL_EXT_gpu_shader4 extension is absent.
const char kGpuShader4Error[] =
    "This demo requires the support of GL_EXT_gpu_shader4.\n\rOpenGL HW Geometry Instancing requires a GeForce 8 "
    "(and higher), a Radeon HD 2000 (or higher) or a S3 Graphics Chrome 400 Series.";

// The instancing vertex stage after its header: NUM_INSTANCES and
// INSTANCE_ID come from the variant.
const char kInstancingVertexBody[] =
    "uniform vec4 position[NUM_INSTANCES];\n"
    "uniform vec4 rotation[NUM_INSTANCES];\n"
    "uniform mat4 ViewMat4x4;\n"
    "uniform vec4 light_position[2];\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "varying vec3 lightDir[2];\n"
    "void main()\n"
    "{\n"
    "    vec4 q = rotation[INSTANCE_ID];\n"
    "    float x = q.x;\n"
    "    float y = q.y;\n"
    "    float z = q.z;\n"
    "    float w = q.w;\n"
    "    mat4 T = mat4(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y), 0.0,\n"
    "                  2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x), 0.0,\n"
    "                  2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y), 0.0,\n"
    "                  0.0, 0.0, 0.0, 1.0);\n"
    "    T[3].xyz = position[INSTANCE_ID].xyz;\n"
    "    mat4 MV = ViewMat4x4 * T;\n"
    "    vec4 P = MV * gl_Vertex;\n"
    "    gl_Position = gl_ProjectionMatrix * P;\n"
    "    eyeVec = -P.xyz;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    lightDir[0] = (ViewMat4x4 * (-light_position[0])).xyz - P.xyz;\n"
    "    lightDir[1] = (ViewMat4x4 * (-light_position[1])).xyz - P.xyz;\n"
    "    normal = mat3(MV[0].xyz, MV[1].xyz, MV[2].xyz) * gl_Normal;\n"
    "}\n";

// Headers of the instancing stage, in the order they are tried after the
// vendor's own: the standard instancing extension, then GLSL 1.40 with the
// compatibility built-ins.
struct InstancingHeader {
    // Text placed before the defines; it may be empty.
    const char* text;
    // The built-in variable that the INSTANCE_ID define expands to in the body.
    const char* instanceId;
};
// Variant 0 for every vendor code except KD_VENDOR_AMD.
const InstancingHeader kVendorHeader = {
    "#version 120\n#extension GL_EXT_gpu_shader4: enable\n#extension GL_EXT_draw_instanced: enable\n", "gl_InstanceID"};
// Variant 0 for KD_VENDOR_AMD: no header, with gl_InstanceID used directly.
const InstancingHeader kVendor2Header = {"", "gl_InstanceID"};
// Variants 1 and 2. Their count decides where giInstancingVertexSource stops returning true.
const InstancingHeader kFallbackHeaders[] = {
    {"#version 120\n#extension GL_ARB_draw_instanced: require\n", "gl_InstanceIDARB"},
    {"#version 140\n#extension GL_ARB_compatibility: require\n", "gl_InstanceID"},
};

// Per-vertex stage for the planet. The light directions come from negated light positions moved
// into view space by ViewMat4x4, so that uniform must be set each frame before the planet is
// drawn.
const char kPhongVertex[] =
    "uniform mat4 ViewMat4x4;\n"
    "uniform vec4 light_position[2];\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "varying vec3 lightDir[2];\n"
    "void main()\n"
    "{\n"
    "    vec4 V = gl_ModelViewMatrix * gl_Vertex;\n"
    "    normal = gl_NormalMatrix * gl_Normal;\n"
    "    eyeVec = -V.xyz;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = ftransform();\n"
    "    lightDir[0] = (ViewMat4x4 * (-light_position[0])).xyz - V.xyz;\n"
    "    lightDir[1] = (ViewMat4x4 * (-light_position[1])).xyz - V.xyz;\n"
    "}\n";

// Used both by the planet shader and as the pixel stage of the instancing shader. It adds an
// ambient term of 0.02 and, for each of two lights, diffuse and specular terms only where the
// lambert term is positive. The specular term is also scaled by lambert, so it fades toward
// grazing light.
const char kPhongPixel[] =
    "uniform sampler2D colorMap;\n"
    "uniform vec4 light_diffuse[2];\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "varying vec3 lightDir[2];\n"
    "void main()\n"
    "{\n"
    "    const float ambientLight = 0.02;\n"
    "    const float specularLight = 0.1;\n"
    "    vec3 t = texture2D(colorMap, gl_TexCoord[0].xy).rgb;\n"
    "    vec3 N = normalize(normal);\n"
    "    vec3 color = ambientLight * gl_FrontMaterial.ambient.rgb * t;\n"
    "    for (int i = 0; i < 2; i++)\n"
    "    {\n"
    "        vec3 L = normalize(lightDir[i]);\n"
    "        float lambert = dot(N, L);\n"
    "        if (lambert > 0.0)\n"
    "        {\n"
    "            color += light_diffuse[i].rgb * gl_FrontMaterial.diffuse.rgb * lambert * t;\n"
    "            vec3 R = reflect(-L, N);\n"
    "            vec3 E = normalize(eyeVec);\n"
    "            float s = pow(max(dot(R, E), 0.0), gl_FrontMaterial.shininess);\n"
    "            color += specularLight * gl_FrontMaterial.specular.rgb * s * lambert;\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = vec4(color, 1.0);\n"
    "}\n";

// Vertex stage for the belt plane: it passes on a view-space normal, the eye vector and the
// texture coordinates.
const char kBeltVertex[] =
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "void main()\n"
    "{\n"
    "    vec4 V = gl_ModelViewMatrix * gl_Vertex;\n"
    "    normal = gl_NormalMatrix * gl_Normal;\n"
    "    eyeVec = -V.xyz;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// Scales the plane's texture by |N·E|, so the plane is brightest when seen face-on from either
// side.
const char kBeltPixel[] =
    "uniform sampler2D colorMap;\n"
    "varying vec3 normal;\n"
    "varying vec3 eyeVec;\n"
    "void main()\n"
    "{\n"
    "    vec3 t = texture2D(colorMap, gl_TexCoord[0].xy).rgb;\n"
    "    gl_FragColor = vec4(t * abs(dot(normalize(normal), normalize(eyeVec))), 1.0);\n"
    "}\n";

struct SkyFace {
    const char* path;
    int face;
};
// Six image paths, each paired with a cube face. giRelease uses the same paths to find and destroy
// the face textures.
const SkyFace kSkyFaces[] = {
    {"media/textures/space_skybox/right.jpg", KD_CUBE_POSITIVE_X},
    {"media/textures/space_skybox/left.jpg", KD_CUBE_NEGATIVE_X},
    {"media/textures/space_skybox/front.jpg", KD_CUBE_POSITIVE_Z},
    {"media/textures/space_skybox/back.jpg", KD_CUBE_NEGATIVE_Z},
    {"media/textures/space_skybox/top.jpg", KD_CUBE_POSITIVE_Y},
    {"media/textures/space_skybox/bottom.jpg", KD_CUBE_NEGATIVE_Y},
};

// Per-start state of the demo. textures holds the planet rock, asteroid rock and plane textures,
// in that order. renderCalls is the batch count shown in the caption.
struct GiData : Gl2DemoObjects {
    AsteroidBelt belt;
    kdSkybox* sky = nullptr;
    kdMesh* planet = nullptr;
    kdMesh* asteroid = nullptr;
    kdMesh* beltPlane = nullptr;
    kdGPUShader* instancing = nullptr;
    kdGPUShader* phong = nullptr;
    kdGPUShader* beltShader = nullptr;
    kdMaterial* satMaterial = nullptr;
    kdTexture* textures[3] = {};
    int renderCalls = 0;
};

// Uploads the two light positions and diffuse colours from the belt, and sets colorMap to unit 0.
// The shader must already be bound.
void setLightUniforms(kdGPUShader* s, const AsteroidBelt& belt)
{
    s->setUniform4fv("light_position", &belt.lightPosition[0][0], 2);
    s->setUniform4fv("light_diffuse", &belt.lightDiffuse[0][0], 2);
    s->setUniform1i("colorMap", 0);
}

}  // namespace

// Compiles the instancing vertex stage by trying variants in order until one loads. It then adds
// the Phong pixel stage. On any failure it notes the error, destroys the shader and returns null.
kdGPUShader* giCreateInstancingShader(int vendor, int instances, Gl2Error& err)
{
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();
    kdGPUShader* s = gm ? gm->createGPUShader("GIEffectInstancing") : nullptr;
    if (!s)
        return nullptr;
    // If a variant does not fit in 8192 bytes, giInstancingVertexSource returns false and the loop
    // ends there.
    char source[8192];
    char firstLog[1024] = {};
    bool compiled = false;
    // The loop ends after the last fallback, because giInstancingVertexSource returns false for
    // variant 2 + 1.
    for (int variant = 0; giInstancingVertexSource(variant, vendor, instances, source, sizeof source); ++variant) {
        if (s->loadVertexShaderFromMemory(source, static_cast<int>(std::strlen(source)) + 1) == 0) {
            compiled = true;
            break;
        }
        // Only the first variant's log is kept and traced. That log is the one reported if every
        // variant fails.
        if (variant == 0) {
            snprintf(firstLog, sizeof firstLog, "%s", s->getVertexShaderLog());
            if (kdTraceMgr* t = kdTraceMgr::getInstance())
                t->logTrace(KD_TRACE_WARNING, "[GIEffectInstancing] variant rejected, trying the next: %s", firstLog);
        }
    }
    if (!compiled) {
        err.note("[%s] Vertex Shader Error: %s", "GIEffectInstancing", firstLog);
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_WARNING, "[%s] Vertex Shader Error: %s", "GIEffectInstancing", firstLog);
        gm->destroyGPUShader(s);
        return nullptr;
    }
    // sizeof kPhongPixel already counts the terminating null, which matches the strlen + 1 lengths
    // used elsewhere.
    if (s->loadPixelShaderFromMemory(kPhongPixel, sizeof kPhongPixel) != 0) {
        err.note("[%s] Pixel Shader Error: %s", "GIEffectInstancing", s->getPixelShaderLog());
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_WARNING, "[%s] Pixel Shader Error: %s", "GIEffectInstancing", s->getPixelShaderLog());
        gm->destroyGPUShader(s);
        return nullptr;
    }
    return s;
}

namespace {

// Loads a media texture with trilinear filtering, mipmaps and the given anisotropy. It then
// uploads it with bind and drops the CPU copy, so these settings must come before bind.
bool loadTexture(const char* relative, float anisotropy, kdTexture*& out)
{
    out = gl2LoadMediaTexture(relative);
    if (!out)
        return false;
    out->setFilteringMode(KD_FILTER_TRILINEAR);
    out->getTextureData()->setState(KD_TEXDATA_MIPMAPS, true);
    out->setAnisotropy(anisotropy);
    out->bind();
    out->getTextureData()->releaseTexels();  // on the GPU now
    return true;
}

// Returns a material with fixed lighting values, one texture and no GPU shader, or null when no
// material can be had for the name. Callers may then set a shader.
kdMaterial* litMaterial(const char* name, kdTexture* tex)
{
    kdMaterial* m = gl2MaterialNamed(name);
    if (!m)
        return nullptr;
    m->setAmbient(0.4f, 0.4f, 0.4f, 1);
    m->setDiffuse(0.8f, 0.8f, 0.8f, 1);
    m->setSpecular(0.8f, 0.8f, 0.8f, 1);
    m->setShininess(120);
    gl2SetSurface(m, true, true, true);
    // Opaque: the belt plane drawn before leaves blending on otherwise.
    m->setRendererState(KD_STATE_BLENDING, false);
    m->addTexture(tex);
    m->setGPUShader(nullptr, KD_SHADER_TYPE_MAIN);
    return m;
}

// Checks the requirements, opens the scene and sets up the camera. It builds three shaders, the
// skybox, the textures and materials, and the three meshes. Only the instancing shader, the skybox
// faces and the textures are fatal when they fail.
bool giSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    GiData& d = static_cast<GiData&>(base);
    const Gl2EngineFacts facts;
    if (const char* refusal = giRequirementError(facts))
        return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0.4f, 0.4f, 0.4f))
        return false;
    kdHardwareCaps* caps = d.renderWindow->getHardwareCaps();
    const int vendor = caps->getGPUVendor();
    AsteroidBelt& belt = d.belt;
    // Worked out before the instancing shader is built, because the count is compiled into
    // NUM_INSTANCES, which sizes its uniform arrays.
    belt.instancesPerDraw = giInstancesPerDraw(caps->getMaxVertexUniformComponents(), vendor);
    if (!gl2SetUpCamera(slot, d, err, {90, 80, 0.1f, {0, 50, 180}, {0, 0, 0}, nullptr, true}))
        return false;

    // Shaders: the instancing one must link; Phong and belt may fail alone.
    d.instancing = giCreateInstancingShader(vendor, belt.instancesPerDraw, err);
    if (!d.instancing)
        return err.set("Could not create effect shaders.");
    if (!gl2BindEffectShader(d.instancing, err))
        return err.set("Could not create effect shaders.");
    setLightUniforms(d.instancing, belt);
    d.instancing->unbind();
    d.phong = gl2CreateEffectShader("GIEffectPhong", kPhongVertex, kPhongPixel, err);
    if (!d.phong)
        return err.set("Could not create effect shaders.");
    // If Phong fails to link, setup goes on: the planet falls back to no shader, and the belt
    // shader is never made, so the plane has none either.
    const bool phongLinked = gl2BindEffectShader(d.phong, err);
    if (phongLinked) {
        setLightUniforms(d.phong, belt);
        d.phong->unbind();
        // Created only when Phong linked. Even if it then fails to bind, the plane material checks
        // isLinked before using it.
        d.beltShader = gl2CreateEffectShader("GIEffectBelt", kBeltVertex, kBeltPixel, err);
        if (!d.beltShader)
            return err.set("Could not create effect shaders.");
        if (gl2BindEffectShader(d.beltShader, err)) {
            d.beltShader->setUniform1i("colorMap", 0);
            d.beltShader->unbind();
        }
    }

    // Skybox.
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    // Background clearing is turned off further down, so the skybox must exist; it is what covers
    // the window.
    d.sky = sm ? sm->createSkybox("sky") : nullptr;
    if (!d.sky)
        return err.set("Could not load skybox.");
    d.scene->addObject(d.sky);
    d.sky->setOption(KD_OBJECT_LIGHTING, true);
    d.scene->setOption(KD_SCENE_CLEAR_WITH_BACKGROUND, false);
    // Each face is loaded from its media path, and a missing face ends setup.
    for (const SkyFace& f : kSkyFaces) {
        char path[MAX_PATH];
        gl2MediaPath(f.path, path, sizeof path);
        if (!d.sky->loadFace(f.face, path))
            return err.set("Could not load skybox.");
    }
    static const float topCorners[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    d.sky->setFaceTexCoords(KD_CUBE_POSITIVE_Y, topCorners);

    // Textures and materials.
    if (!loadTexture("media/textures/rock019.jpg", 4, d.textures[0]) ||
        !loadTexture("media/textures/rock029.jpg", 16, d.textures[1]) ||
        !loadTexture("media/textures/pwave.jpg", 4, d.textures[2]))
        return err.set("Could not load textures.");
    // The planet uses Phong only when it linked. Otherwise litMaterial's null shader remains.
    kdMaterial* planetMat = litMaterial("gi_demo_planet_mat", d.textures[0]);
    if (planetMat)
        planetMat->setGPUShader(phongLinked ? d.phong : nullptr, KD_SHADER_TYPE_MAIN);
    // Used by the instanced draw in giFrame, which applies it in the fixed pass around all
    // batches.
    d.satMaterial = litMaterial("gi_demo_sat_mat", d.textures[1]);
    kdMaterial* planeMat = gl2MaterialNamed("gi_demo_plane_mat");
    // The plane blends with factors SRC_COLOR, ONE, which adds to what is already drawn. It uses
    // the belt shader only when that shader exists and is linked.
    if (planeMat) {
        gl2SetSurface(planeMat, false, false, true);
        planeMat->addTexture(d.textures[2]);
        planeMat->setRendererState(KD_STATE_BLENDING, true);
        planeMat->setBlendingFactors(KD_BLEND_SRC_COLOR, KD_BLEND_ONE);
        planeMat->setGPUShader(d.beltShader && d.beltShader->isLinked() ? d.beltShader : nullptr, KD_SHADER_TYPE_MAIN);
    }

    // Meshes.
    d.planet = gl2AddMesh(d, nullptr, planetMat);
    if (d.planet) {
        // The planet is placed at the origin, pitched 90 degrees, and set to auto-spin 5 degrees
        // around one axis.
        d.planet->createSphere(50, 30, 30);
        d.planet->getTripod()->setPosition(0, 0, 0);
        d.planet->setVertexColor(1, 1, 0, 1);
        d.planet->getTripod()->setPitch(90);
        d.planet->setOption(KD_OBJECT_AUTO_SPIN, true);
        d.planet->getTripod()->setAutoSpinAngles(0, 5, 0);
    }
    d.asteroid = gl2AddMesh(d, nullptr, d.satMaterial);
    if (d.asteroid) {
        d.asteroid->createSphere(1.1f, 20, 20);
        d.asteroid->getTripod()->setPosition(0, 0, 80);
        d.asteroid->setVertexColor(1, 1, 0, 1);
        // The caption's triangle count: the sphere's faces times every asteroid instance.
        belt.triangleCount = d.asteroid->getNumFaces() * kAsteroidCount;
    }
    // Runs even when the asteroid mesh could not be made, so the belt data always exists.
    giGenerateBelt(belt);
    d.beltPlane = gl2AddMesh(d, nullptr, planeMat);
    if (d.beltPlane) {
        d.beltPlane->createPlane(300, 300, 4, 4);
        d.beltPlane->getTripod()->setPosition(0, 0, 0);
        d.beltPlane->setVertexColor(0.4f, 0.4f, 0.6f, 1);
    }

    gl2AddLogoFontCaption(slot, d);
    return true;
}

// Adds dt degrees to the orbit, and moves the camera on a circle of radius 140 at height 20,
// looking at the origin.
void giBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    GiData& d = static_cast<GiData&>(base);
    d.belt.orbitAngle += dt;  // one degree per second
    const float theta = kdDegToRad(d.belt.orbitAngle);
    if (d.camera)
        d.camera->setViewParams(kdVec3(140 * std::cos(theta), 20, 140 * std::sin(theta)), kdVec3(0, 0, 0),
                                kdVec3(0, 1, 0));
}

// Draws, in order, the skybox, the planet, the instanced belt in batches and the blended plane. It
// then ends the frame with a caption of triangles, instances and draw calls.
void giFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    GiData& d = static_cast<GiData&>(base);
    kdRenderer* r = gl2BeginFrame(d, nullptr);  // the skybox covers the window
    if (!r)
        return;
    // Handles the first frame's preparation for this scene.
    gl2FirstFrame(d, true);
    const kdMat4& view = d.camera->getViewMatrix();
    if (d.sky) {
        const kdVec3 eye = d.camera->getPosition();
        // The skybox is moved to the eye each frame, so the camera never reaches its walls.
        d.sky->getTripod()->setPosition(eye.x, eye.y, eye.z);
        d.sky->draw(KD_PASS_MAIN);
    }
    // The Phong shader's view matrix is set before the planet is drawn, because its light
    // directions depend on it.
    if (d.phong && d.phong->bind()) {
        d.phong->setUniformMatrix4fv("ViewMat4x4", view.m);
        d.phong->unbind();
    }
    if (d.planet)
        d.planet->draw(KD_PASS_MAIN);

    // The belt: material, buffers and shader stay bound for every batch.
    d.renderCalls = 0;
    AsteroidBelt& belt = d.belt;
    // The instanced path needs the mesh, its material and shader, and the hardware instancing
    // capability. Without these only renderCalls = 0 is shown.
    if (d.asteroid && d.satMaterial && d.instancing && d.renderWindow->getHardwareCaps()->getGPUCap(KD_CAP_INSTANCING)) {
        // The material and mesh buffers are bound once, and all batches reuse them. They are
        // released after the loop.
        d.satMaterial->applyToRenderer(KD_PASS_FIXED);
        r->bindMesh(d.asteroid);
        if (d.instancing->bind()) {
            d.instancing->setUniformMatrix4fv("ViewMat4x4", view.m);
            // g is the batch size compiled into the shader. Each batch stages its asteroids and
            // then uploads them starting at index first.
            const int g = belt.instancesPerDraw;
            const int batches = giBatchCount(g);
            for (int b = 0; b < batches; ++b) {
                const int first = b * g;
                // The last batch takes only the remainder. For example, with 1000 asteroids and g
                // = 400, the batches draw 400, 400 and 200.
                const int k = kAsteroidCount - first < g ? kAsteroidCount - first : g;
                giStageBatch(belt, first, k, dt);
                // The upload starts at row first, so uniform index 0 in the shader is asteroid
                // first, and INSTANCE_ID runs from 0 to k - 1.
                d.instancing->setUniform4fv("position", belt.stagedPosition[first], k);
                d.instancing->setUniform4fv("rotation", belt.stagedRotation[first], k);
                r->setNumDrawInstances(k);
                r->drawMeshInstanced(d.asteroid);
            }
            d.instancing->unbind();
            // Set only when the shader was bound; otherwise it stays 0.
            d.renderCalls = batches;
        }
        r->unbindMesh(d.asteroid);
        d.satMaterial->unapply(KD_PASS_FIXED);
    }
    if (d.beltPlane)
        d.beltPlane->draw(KD_PASS_MAIN);

    char line[128];
    snprintf(line, sizeof line, "Asteroid Belt: Num Triangles=%d - num Instances=%d - Render Calls=%d",
             belt.triangleCount, kAsteroidCount, d.renderCalls);
    gl2EndFrame(slot, d, {1, 1, 1, line, true});
}

// Destroys the three shaders and three textures made at setup. It also destroys each skybox face
// texture, found by the media path it was loaded from.
void giRelease(DemoSlot&, Gl2DemoObjects& base)
{
    GiData& d = static_cast<GiData&>(base);
    // Shaders and textures are made anew at every start; the skybox faces
    // go with the scene's textures below.
    gl2DestroyShader(d.instancing);
    gl2DestroyShader(d.phong);
    gl2DestroyShader(d.beltShader);
    for (kdTexture*& t : d.textures)
        gl2DestroyTexture(t);
    if (kdTextureMgr* tm = kdTextureMgr::getInstance()) {
        // The skybox's faces are named by their paths.
        for (const SkyFace& f : kSkyFaces) {
            char path[MAX_PATH];
            gl2MediaPath(f.path, path, sizeof path);
            tm->destroyTexture(tm->getTextureByName(path));
        }
    }
}

const Gl2DemoDesc kInstancingDemo = {"GL_GeometryInstancing", gl2NewData<GiData>, gl2DeleteData<GiData>, giSetup,
                                     giBeforeLock,            giFrame,             giRelease};

}  // namespace

// Each instance uses two vec4 uniforms, so 8 components. For example, if 1000 components are left
// after kGiReservedVertexUniforms, 1000 / 8 = 125, which is below the 400 cap and so is used as
// is. With KD_VENDOR_AMD the cap is 64. The result is never below 1.
int giInstancesPerDraw(int maxVertexUniformComponents, int gpuVendor)
{
    const int limit = gpuVendor == KD_VENDOR_AMD ? 64 : 400;
    // The arrays get what the stage's other uniforms leave.
    const int fit = (maxVertexUniformComponents - kGiReservedVertexUniforms) / 8;
    const int g = fit < limit ? fit : limit;
    return g < 1 ? 1 : g;
}

// Rounds up: the number of draws of at most g instances needed to cover kAsteroidCount. A g below
// 1 is treated as 1.
int giBatchCount(int instancesPerDraw)
{
    const int g = instancesPerDraw < 1 ? 1 : instancesPerDraw;
    return (kAsteroidCount + g - 1) / g;
}

// For a gl2Random() value between 0 and kGl2RandomMax, value * scale lies in [0, 1). That gives
// angles in [-30, 30), speeds in [-10, 10), and y in [-5, 5). x and z are points at distance 100
// from the centre, along an angle that grows with the index, each jittered by -20 to +20.
void giGenerateBelt(AsteroidBelt& belt)
{
    const float scale = 1.0f / (kGl2RandomMax + 1);
    for (int i = 0; i < kAsteroidCount; ++i) {
        for (int c = 0; c < 3; ++c)
            belt.angles[i][c] = static_cast<float>(gl2Random()) * 60.0f * scale - 30.0f;
        belt.angles[i][3] = 0;
        for (int c = 0; c < 3; ++c)
            belt.angularSpeed[i][c] = static_cast<float>(gl2Random()) * 20.0f * scale - 10.0f;
        belt.angularSpeed[i][3] = 0;
        // The angle grows by the same fixed step for each index.
        const float a = static_cast<float>(i) * 0.0006283185f;
        const float x = static_cast<float>(gl2Random()) * 40.0f * scale + 100.0f * std::sin(a) - 20.0f;
        const float y = static_cast<float>(gl2Random()) * 10.0f * scale - 5.0f;
        const float z = static_cast<float>(gl2Random()) * 40.0f * scale + 100.0f * std::cos(a) - 20.0f;
        belt.basePosition[i][0] = x;
        belt.basePosition[i][1] = y;
        belt.basePosition[i][2] = z;
        belt.basePosition[i][3] = 1;
    }
}

// Ignores ranges that start outside the belt or are empty. It shortens count at the belt's end;
// for example, first 800 with count 400 in a belt of 1000 stages 200.
void giStageBatch(AsteroidBelt& belt, int first, int count, float dt)
{
    if (first < 0 || count < 1 || first >= kAsteroidCount)
        return;
    if (count > kAsteroidCount - first)
        count = kAsteroidCount - first;
    for (int i = first; i < first + count; ++i) {
        // The rotation is built from the angles before this frame's advance, so a staged rotation
        // lags its angles by one step.
        const kdQuaternion q = kdQuaternion::EulerAnglesToQuaternion(belt.angles[i]);
        for (int c = 0; c < 3; ++c)
            belt.angles[i][c] += belt.angularSpeed[i][c] * dt;
        float* rot = belt.stagedRotation[i];
        rot[0] = q.x;
        rot[1] = q.y;
        rot[2] = q.z;
        rot[3] = q.w;
        // Only xyz is copied from the base position; w is set to 1 on the next line.
        std::memcpy(belt.stagedPosition[i], belt.basePosition[i], 3 * sizeof(float));
        belt.stagedPosition[i][3] = 1;
    }
}

// The checks run in order, and the first failing one returns its message. A null result means the
// demo may start.
const char* giRequirementError(const DemoRequirementFacts& facts)
{
    if (!facts.hasCapability(29))
        return kHwInstancingError;
    if (!facts.isExtensionSupported("GL_EXT_gpu_shader4"))
        return kGpuShader4Error;
    return nullptr;
}

// Writes the header, the NUM_INSTANCES and INSTANCE_ID defines, and the shared body into out.
// Variant 0 depends on the vendor, and variants 1 and up index kFallbackHeaders. It returns false
// for variants out of range, for an empty buffer, and for output that would be truncated. Instance
// counts below 1 become 1.
bool giInstancingVertexSource(int variant, int gpuVendor, int instances, char* out, size_t outSize)
{
    const int fallbacks = static_cast<int>(sizeof kFallbackHeaders / sizeof kFallbackHeaders[0]);
    if (!out || outSize == 0 || variant < 0 || variant > fallbacks)
        return false;
    const InstancingHeader& h =
        variant == 0 ? (gpuVendor == KD_VENDOR_AMD ? kVendor2Header : kVendorHeader) : kFallbackHeaders[variant - 1];
    const int n = snprintf(out, outSize, "%s#define NUM_INSTANCES %d\n#define INSTANCE_ID %s\n%s", h.text,
                           instances < 1 ? 1 : instances, h.instanceId, kInstancingVertexBody);
    // snprintf returns the full length; a value of outSize or more means the source was cut short.
    return n > 0 && static_cast<size_t>(n) < outSize;
}

// Loads the vertex stage and then the pixel stage. The pixel stage is tried only when the vertex
// stage loaded. On failure the stage and its log are noted and traced, and the shader is
// destroyed, so the caller gets either a loaded shader or null.
kdGPUShader* gl2CreateEffectShader(const char* name, const char* vertexSource, const char* pixelSource, Gl2Error& err)
{
    kdGPUShaderMgr* gm = kdGPUShaderMgr::getInstance();
    kdGPUShader* s = gm ? gm->createGPUShader(name) : nullptr;
    if (!s)
        return nullptr;
    const char* stage = nullptr;
    const char* log = nullptr;
    if (s->loadVertexShaderFromMemory(vertexSource, static_cast<int>(std::strlen(vertexSource)) + 1) != 0) {
        stage = "Vertex";
        log = s->getVertexShaderLog();
    } else if (s->loadPixelShaderFromMemory(pixelSource, static_cast<int>(std::strlen(pixelSource)) + 1) != 0) {
        stage = "Pixel";
        log = s->getPixelShaderLog();
    }
    if (!stage)
        return s;
    err.note("[%s] %s Shader Error: %s", name, stage, log);
    if (kdTraceMgr* t = kdTraceMgr::getInstance())
        t->logTrace(KD_TRACE_WARNING, "[%s] %s Shader Error: %s", name, stage, log);
    gm->destroyGPUShader(s);
    return nullptr;
}

// Counts a bind as successful only when it also leaves an empty program log. A bind that succeeds
// with log text is undone, so no program stays bound after a false result.
bool gl2BindEffectShader(kdGPUShader* shader, Gl2Error& err)
{
    if (!shader)
        return false;
    const bool bound = shader->bind();
    const char* log = shader->getProgramLog();
    if (bound && !log[0])
        return true;
    if (bound)
        shader->unbind();
    err.note("[%s] GPU Shader Error: %s", shader->getName(), log[0] ? log : "link failed");
    if (kdTraceMgr* t = kdTraceMgr::getInstance())
        t->logTrace(KD_TRACE_WARNING, "[%s] GPU Shader Error: %s", shader->getName(), log[0] ? log : "link failed");
    return false;
}

// Runs the whole demo life cycle for this slot through runGl2Demo with the instancing descriptor.
void instancingDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kInstancingDemo);
}

} // namespace quarvel

/*
 * Runs a point sprite fountain over a spinning textured ground plane. Set-up checks requirements,
 * then builds the scene, shader, camera, textures and ground, and allocates the particle arrays.
 * Each frame the camera orbits and the scene draws. Then particleStep frees, launches and gathers
 * particles into three flat arrays, and the vertex stage turns them into positions from launch
 * velocity, gravity and age. The records keep only launch values, so the CPU never integrates
 * motion.
 */
#include "PointSpriteDemo.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "Gl2DemoCommon.h"
#include "Gl2DemoFacts.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Position is the launch point plus velocity times t plus half of a downward acceleration of 130
// times t squared. Alpha falls linearly from 1 at launch to 0 at timelife, so a particle aged 2 of
// 4 seconds is drawn at half opacity.
const char kPsVertexShader[] =
    "#version 120\n"
    "uniform float timelife;\n"
    "void main()\n"
    "{\n"
    "    vec3 velocity = gl_MultiTexCoord0.xyz;\n"
    "    float t = gl_MultiTexCoord0.w;\n"
    "    vec3 position = gl_Vertex.xyz + velocity * t + vec3(0.0, -130.0, 0.0) * t * t / 2.0;\n"
    "    gl_FrontColor = vec4(gl_Color.rgb, 1.0 - t / timelife);\n"
    "    gl_PointSize = 10.0;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);\n"
    "}\n";

// gl_PointCoord spans the sprite, so each point shows the whole texture tinted by the particle
// colour and faded by its alpha.
const char kPsPixelShader[] =
    "#version 120\n"
    "uniform sampler2D colorMap;\n"
    "void main()\n"
    "{\n"
    "    vec3 texel = texture2D(colorMap, gl_PointCoord).rgb;\n"
    "    gl_FragColor = vec4(texel * gl_Color.rgb, gl_Color.a);\n"
    "}\n";

// Maps the generator's output linearly into [a, b]: a draw of half kGl2RandomMax with a = 300 and
// b = 330 yields 315.
float uniformDraw(float a, float b)
{
    return a + static_cast<float>(gl2Random()) / static_cast<float>(kGl2RandomMax) * (b - a);
}

struct PointSpriteData : Gl2DemoObjects {
    // The particle arrays are raw allocations, so the destructor frees them too. Because release
    // nulls its pointers, this call after psRelease deletes nothing twice.
    ~PointSpriteData() { particles.release(); }
    ParticleSystem particles;
    kdGPUShader* shader = nullptr;
    kdTexture* groundTexture = nullptr;
    kdTexture* spriteTexture = nullptr;
    kdMesh* ground = nullptr;
    float orbitDeg = 0;
    int drawn = 0;
};

kdTexture* loadTexture(const char* relative)
{
    kdTexture* t = gl2LoadMediaTexture(relative);
    if (!t)
        return nullptr;
    t->setFilteringMode(KD_FILTER_LINEAR);
    t->getTextureData()->setState(KD_TEXDATA_MIPMAPS, false);
    t->setAnisotropy(1);
    t->bind();
    return t;
}

bool psSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    PointSpriteData& d = static_cast<PointSpriteData&>(base);
    Gl2EngineFacts facts;
    if (const char* refusal = pointSpriteSetupRefusal(facts))
        return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0, 0, 0))
        return false;
    if (!gl2LoadShader("PSShader", "PSShader ", kPsVertexShader, sizeof kPsVertexShader, kPsPixelShader,
                       sizeof kPsPixelShader, d.shader, err))
        return false;
    if (d.shader) {
        if (!d.shader->bind())
            return err.set("PSShader Shader Program Error: %s", d.shader->getProgramLog());
        d.shader->setUniform1i("colorMap", 0);
        d.shader->unbind();
    }

    if (!gl2SetUpCamera(slot, d, err, {50, 50, 1, {0, 250, 350}, {0, 0, 0}}))
        return false;

    // Media from the viewer's folder (the current directory is left alone).
    d.groundTexture = loadTexture("media/textures/ps_color2.jpg");
    d.spriteTexture = loadTexture("media/textures/ps_color1.jpg");
    if (!d.groundTexture || !d.spriteTexture)
        return err.set("Could not load particle system textures!");

    kdMaterial* groundMat = gl2MaterialNamed("ps_ground_mat");
    if (groundMat) {
        gl2SetSurface(groundMat, false, true, true);
        groundMat->addTexture(d.groundTexture);
    }
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    d.ground = sm ? sm->createMesh("ps_ground_mesh") : nullptr;
    if (d.ground) {
        d.scene->addObject(d.ground);
        d.ground->createPlane(1000, 1000, 4, 4);
        d.ground->setMaterialForAllFaces(groundMat);
        d.ground->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, true);
        d.ground->getTripod()->setPosition(0, 0, 0);
        d.ground->setVertexColor(1, 1, 1, 1);
        d.ground->setOption(KD_OBJECT_AUTO_SPIN, true);
        d.ground->getTripod()->setAutoSpinAngles(0, -100, 0);
    }

    if (!d.particles.allocate())
        return err.set("Not enough memory for %d particles.", kParticleCount);
    // timelife must match kParticleTimeLife, the age at which particleStep frees a record, so the
    // fade reaches zero just as a particle stops being drawn.
    if (d.shader && d.shader->bind()) {
        d.shader->setUniform1f("timelife", kParticleTimeLife);
        d.shader->unbind();
    }
    gl2AddLogoFontCaption(slot, d);
    return true;
}

void psBeforeLock(DemoSlot&, Gl2DemoObjects& base, float dt)
{
    PointSpriteData& d = static_cast<PointSpriteData&>(base);
    d.orbitDeg = std::fmod(d.orbitDeg + 10 * dt, 360.0f);
    const float a = kdDegToRad(d.orbitDeg);
    if (d.camera)
        d.camera->setViewParams(kdVec3(400 * std::cos(a), 200, 400 * std::sin(a)), kdVec3(0, 50, 0), kdVec3(0, 1, 0));
}

void psFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    PointSpriteData& d = static_cast<PointSpriteData&>(base);
    static const float kClear[4] = {0, 0, 0, 0};
    kdRenderer* r = gl2BeginFrame(d, kClear);
    if (!r)
        return;
    gl2FirstFrame(d, false);
    d.scene->prepareForCamera(d.camera);
    d.scene->drawAll(dt);

    // Particles: launched, aged and gathered here; moved on the GPU.
    const int launches = particleEmissionCount(kParticleEmissionRate, dt, &d.particles.carry);
    d.drawn = particleStep(d.particles, launches, dt);
    d.camera->apply();  // the view for the sprites
    // Additive blending (source alpha, one) makes the draw order of overlapping sprites
    // irrelevant, so depth writes are turned off. Both states are restored for the next frame's
    // scene draw.
    r->setState(KD_STATE_DEPTH_WRITE, false);
    r->setState(KD_STATE_BLENDING, true);
    r->setBlendingFactors(KD_BLEND_SRC_ALPHA, KD_BLEND_ONE);
    if (d.shader && d.shader->bind()) {
        r->bindTexture(0, d.spriteTexture);
        // Only the first d.drawn entries of each array are filled this frame. The w of velocityAge
        // holds the age, which the vertex stage reads as t.
        r->drawPointSprites(d.drawn, d.particles.positions, d.particles.colors, d.particles.velocityAge, 10.0f);
        d.shader->unbind();
    }
    r->setState(KD_STATE_BLENDING, false);
    r->setState(KD_STATE_DEPTH_WRITE, true);

    char line[64];
    snprintf(line, sizeof line, "Particles=%d", d.drawn);
    gl2EndFrame(slot, d, {1, 1, 1, line});
}

void psRelease(DemoSlot&, Gl2DemoObjects& base)
{
    PointSpriteData& d = static_cast<PointSpriteData&>(base);
    d.particles.release();
    gl2DestroyShader(d.shader);
    gl2DestroyTexture(d.spriteTexture);
    gl2DestroyTexture(d.groundTexture);
}

const Gl2DemoDesc kPointSpriteDemo = {"GL_PointSprite", gl2NewData<PointSpriteData>, gl2DeleteData<PointSpriteData>,
                                      psSetup,          psBeforeLock,                psFrame,
                                      psRelease};

}  // namespace

// Calling release first means a repeated allocate does not leak the earlier arrays. If any of the
// four allocations fails, all are freed and nulled.
bool ParticleSystem::allocate()
{
    release();
    records = new (std::nothrow) ParticleRecord[kParticleCount];
    positions = new (std::nothrow) float[kParticleCount * 4];
    colors = new (std::nothrow) float[kParticleCount * 4];
    velocityAge = new (std::nothrow) float[kParticleCount * 4];
    if (!records || !positions || !colors || !velocityAge) {
        release();
        return false;
    }
    for (int i = 0; i < kParticleCount; ++i)
        records[i] = ParticleRecord{{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, -1.0f};
    carry = 0;
    return true;
}

void ParticleSystem::release()
{
    delete[] records;
    delete[] positions;
    delete[] colors;
    delete[] velocityAge;
    records = nullptr;
    positions = colors = velocityAge = nullptr;
}

// Whole launches are trunc(rate x dt), and the fraction accumulates in *carry. At rate 10000 and
// dt 0.01666, f = 166.6, so n = 166 and carry is 0.6. On the next frame carry reaches 1.2, giving
// n = 167 and leaving 0.2. With a null carry the count is simply truncated.
int particleEmissionCount(float rate, float dt, float* carry)
{
    const float f = rate * dt;
    int n = static_cast<int>(f);
    if (!carry)
        return n;
    *carry += f - static_cast<float>(n);
    if (*carry >= 1.0f) {
        const int whole = static_cast<int>(*carry);
        n += whole;
        *carry -= static_cast<float>(whole);
    }
    return n;
}

// Speed is drawn in [300, 330]. The horizontal direction is redrawn until its length lies between
// 0.1 and 0.2, and the vertical part is drawn in [0.6, 0.9], so launches leave in a ring around
// the upward axis. Each colour channel is drawn in [0.8, 1].
void particleLaunch(ParticleRecord& r)
{
    const float speed = uniformDraw(300, 330);
    float x = 0, z = 0, len = 0;
    do {
        x = uniformDraw(-1, 1) * 0.4f - 0.2f;
        z = uniformDraw(-1, 1) * 0.4f - 0.2f;
        len = std::sqrt(x * x + z * z);
    } while (len < 0.1f || len > 0.2f);
    const float y = uniformDraw(0.6f, 0.9f);
    r.velocity[0] = x * speed;
    r.velocity[1] = y * speed;
    r.velocity[2] = z * speed;
    r.velocity[3] = 1;
    r.position[0] = r.position[1] = r.position[2] = 0;
    r.position[3] = 1;
    r.color[0] = uniformDraw(0.8f, 1);
    r.color[1] = uniformDraw(0.8f, 1);
    r.color[2] = uniformDraw(0.8f, 1);
    r.color[3] = 1;
    r.age = 0;
}

// Records are walked in index order, so the free records with the lowest indices take the
// launches. Launches left over when no free record remains are lost. Returns 0 when nothing is
// allocated.
int particleStep(ParticleSystem& ps, int launches, float dt)
{
    if (!ps.records)
        return 0;
    int count = 0;
    for (int i = 0; i < kParticleCount; ++i) {
        ParticleRecord& r = ps.records[i];
        // A record that reaches timelife is freed before the launch test, so it can be relaunched
        // in the same pass.
        if (r.age >= kParticleTimeLife)
            r.age = -1.0f;
        if (launches > 0 && r.age == -1.0f) {
            particleLaunch(r);
            --launches;
        }
        if (r.age >= 0 && r.age < kParticleTimeLife) {
            float* p = ps.positions + count * 4;
            float* v = ps.velocityAge + count * 4;
            float* c = ps.colors + count * 4;
            for (int k = 0; k < 4; ++k) {
                p[k] = r.position[k];
                v[k] = r.velocity[k];
                c[k] = r.color[k];
            }
            // The drawn age is the age before this frame's dt is added, so a particle launched
            // this frame is drawn at t = 0 at the origin.
            v[3] = r.age;
            r.age += dt;
            ++count;
        }
    }
    return count;
}

// The OpenGL 2.0 check runs first, so a driver missing both capabilities gets only that message.
const char* pointSpriteSetupRefusal(const DemoRequirementFacts& facts)
{
    if (!facts.hasCapability(25))
        return "ParticleSystem demo requires the support of OpenGL 2.0.";
    if (!facts.hasCapability(24))
        return "ParticleSystem demo requires the support of point sprite.";
    return nullptr;
}

void pointSpriteDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kPointSpriteDemo);
}

} // namespace quarvel

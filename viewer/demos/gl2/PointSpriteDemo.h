// "GL 2.1 - GLSL Point Sprite Particles": a fountain of up to 40100 point
// sprites launched from the origin; their motion is computed in the vertex
// stage from the launch values, the CPU only ages and gathers them.
#pragma once
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"

namespace quarvel {

constexpr int kParticleCount = 40100;
constexpr float kParticleTimeLife = 4.0f;
constexpr float kParticleEmissionRate = 10000.0f;

struct ParticleRecord {
    float position[4];
    float velocity[4];
    float color[4];
    float age;  // seconds since launch; -1 free
};

// The records and the three draw arrays (positions, colours, velocity with
// age in w), kParticleCount each.
struct ParticleSystem {
    ParticleRecord* records = nullptr;
    float* positions = nullptr;
    float* colors = nullptr;
    float* velocityAge = nullptr;
    float carry = 0;
    bool allocate();  // every record free
    void release();
};

// Launches this frame: trunc(rate x dt) plus the whole part of the carried
// fractions (the rest stays in *carry).
int particleEmissionCount(float rate, float dt, float* carry);
// Fills a record from the calling thread's generator (speed, direction in a
// ring around the vertical, colour), age 0.
void particleLaunch(ParticleRecord& r);
// One frame: frees the expired, launches `launches` into free records (the
// rest are dropped), gathers the alive ones into the draw arrays and ages
// them by dt. Returns the count gathered.
int particleStep(ParticleSystem& ps, int launches, float dt);

// The set-up's own requirement check: null or the refusal.
const char* pointSpriteSetupRefusal(const DemoRequirementFacts& facts);

// The thread routine (GL catalogue entry 7).
void pointSpriteDemoThread(DemoSlot& slot);

} // namespace quarvel

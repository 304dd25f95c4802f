// Quarvel - OpenCL particles: one work-item moves one particle per frame,
// pulled towards the window centre and pushed away from the mouse cursor.
// The positions buffer holds the current positions (window pixels, y up);
// the particle records keep each particle's velocity and mass.

typedef struct {
    float2 pos;     // initial position (the positions buffer is the live one)
    float2 accel;   // unused
    float2 vel;
    float mass;     // 5 to 20
    float radius;   // unused
} Particle;

#define DAMP 0.85f
#define CENTER_FORCE 0.05f
#define RADIUS_SQ (200.0f * 200.0f)
#define MASS_F 0.7f

#define DAMP_S 0.42f
#define CENTER_FORCE_S 0.01f
#define RADIUS_SQ_S (100.0f * 100.0f)

__kernel void updateParticleWithoutCollision(__global Particle* particles, __global float2* pOut,
                                             uint particleCount, float2 mousePos, float2 dimensions, float time)
{
    uint id = get_global_id(0);
    if (id >= particleCount)
        return;
    float2 p = pOut[id];
    float2 vel = particles[id].vel;
    float mass = particles[id].mass;
    float2 diff = mousePos - p;
    float distSQ = dot(diff, diff);
    float2 force = (dimensions * 0.5f - p) * CENTER_FORCE;
    if (distSQ < RADIUS_SQ) {
        diff = diff * 300.0f / (distSQ + 0.000001f);
        force -= diff * mass * MASS_F;
    }
    vel += force * mass * MASS_F;
    pOut[id] = p + vel;
    particles[id].vel = vel * DAMP;
}

__kernel void updateParticleWithoutCollisionSin(__global Particle* particles, __global float2* pOut,
                                                uint particleCount, float2 mousePos, float2 dimensions, float time)
{
    uint id = get_global_id(0);
    if (id >= particleCount)
        return;
    float2 p = pOut[id];
    float2 vel = particles[id].vel;
    float mass = particles[id].mass;
    float2 diff = mousePos - p;
    float distSQ = dot(diff, diff);
    float2 force = (dimensions * 0.5f - p) * CENTER_FORCE_S;
    if (distSQ < RADIUS_SQ_S) {
        diff = diff * 300.0f / (distSQ + 0.000001f);
        force -= diff * mass;
    }
    vel += force * mass;
    pOut[id] = p + sin(vel * cos(time * 0.5f));
    particles[id].vel = vel * DAMP_S;
}

__kernel void updateParticleWithoutCollisionNativeSin(__global Particle* particles, __global float2* pOut,
                                                      uint particleCount, float2 mousePos, float2 dimensions,
                                                      float time)
{
    uint id = get_global_id(0);
    if (id >= particleCount)
        return;
    float2 p = pOut[id];
    float2 vel = particles[id].vel;
    float mass = particles[id].mass;
    float2 diff = mousePos - p;
    float distSQ = dot(diff, diff);
    float2 force = (dimensions * 0.5f - p) * CENTER_FORCE_S;
    if (distSQ < RADIUS_SQ_S) {
        diff = diff * 300.0f / (distSQ + 0.000001f);
        force -= diff * mass;
    }
    vel += force * mass;
    pOut[id] = p + native_sin(vel * native_cos(time * 0.5f));
    particles[id].vel = vel * DAMP_S;
}

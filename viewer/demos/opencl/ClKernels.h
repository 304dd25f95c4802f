// The OpenCL demos' built-in kernel sources. The particle and
// post-processing sources are media/particles.cl and media/postfx.cl as
// built (the files beside the program win when they can be read); the
// deformer's lives in its demo; the Julia demo has none (its kernel file is
// required).
#pragma once

namespace quarvel {

extern const char kParticlesKernelSource[];
extern const char kPostFxKernelSource[];
const char* deformerKernelSource();

// The particle record, identical on host and device (32 bytes).
struct ClParticle {
    float pos[2];
    float accel[2];
    float vel[2];
    float mass;
    float radius;
};
static_assert(sizeof(ClParticle) == 32, "the kernel's particle record is 32 bytes");

} // namespace quarvel

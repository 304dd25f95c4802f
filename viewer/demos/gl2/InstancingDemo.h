// "GL 2.1 - HW Geometry Instancing": a belt of 10000 asteroids around a
// textured planet inside a space skybox, the asteroids drawn with hardware
// instancing in batches sized by the GPU's vertex uniform budget. Also the
// effect shader routine the HDR demo shares.
#pragma once
#include <cstddef>

#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"
#include "demos/gl2/Gl2DemoCommon.h"
#include "demos/gl2/Gl2DemoFacts.h"

namespace quarvel {

constexpr int kAsteroidCount = 10000;

// AsteroidBelt: four floats per asteroid in every array.
struct AsteroidBelt {
    float basePosition[kAsteroidCount][4];
    float angles[kAsteroidCount][4];
    float angularSpeed[kAsteroidCount][4];
    float stagedPosition[kAsteroidCount][4];
    float stagedRotation[kAsteroidCount][4];
    int instancesPerDraw = 1;
    int triangleCount = 0;
    float orbitAngle = 0;
    float lightPosition[2][4] = {{-460, 100, -460, 1}, {460, 100, 460, 1}};
    float lightDiffuse[2][4] = {{0.6f, 0.6f, 0.9f, 1}, {0.9f, 0.6f, 0.6f, 1}};
};

// Vertex uniform components the instancing stage keeps for everything but
// its two instance arrays: the view matrix, the two light positions and the
// built-in projection matrix (40), with room to spare.
constexpr int kGiReservedVertexUniforms = 64;
// Asteroids per instanced draw: min((M - 64) / 8, 64 on vendor code 2 else
// 400), at least 1 (a driver reporting too few vertex uniform components
// still draws, one asteroid per call).
int giInstancesPerDraw(int maxVertexUniformComponents, int gpuVendor);
// Draw calls for the whole belt: ceil(10000 / G).
int giBatchCount(int instancesPerDraw);
// Angles, angular speeds and base positions of the 10000 asteroids from the
// calling thread's generator (draw order: three angles, three speeds, then
// x, y, z of the position).
void giGenerateBelt(AsteroidBelt& belt);
// Stages asteroids [first, first + count): the rotation quaternion of the
// current angles, then the angles advanced by angularSpeed x dt; the base
// position with w = 1.
void giStageBatch(AsteroidBelt& belt, int first, int count, float dt);
// The set-up's refusal for missing instancing or GL_EXT_gpu_shader4 (null
// when the demo may start).
const char* giRequirementError(const DemoRequirementFacts& facts);

// The vertex stage source of "GIEffectInstancing" in one variant, with
// `instances` entries in its position and rotation arrays: variant 0 the
// one for the GPU's vendor (vendor code 2 without a version line), then
// further variants for drivers that reject it. False past the last variant
// or when out is too small.
bool giInstancingVertexSource(int variant, int gpuVendor, int instances, char* out, size_t outSize);

// "GIEffectInstancing" with the Phong pixel stage: the vendor's variant,
// else the first further variant the driver compiles; when none does, the
// box "[GIEffectInstancing] Vertex Shader Error: %s" with the vendor
// variant's log goes to err and the result is null.
Kalidor_nsp::kdGPUShader* giCreateInstancingShader(int gpuVendor, int instances, Gl2Error& err);

// The effect shader routine: creates the GPU shader `name` and compiles
// both stages. A stage that does not compile adds the box "[%s] Vertex
// Shader Error: %s" (or "Pixel") to err, writes it to the engine trace as a
// warning, destroys the shader and yields null.
Kalidor_nsp::kdGPUShader* gl2CreateEffectShader(const char* name, const char* vertexSource, const char* pixelSource,
                                                 Gl2Error& err);
// Binds the shader and reads its program log: a link failure adds the box
// "[%s] GPU Shader Error: %s" (also to the trace) and returns false; true
// leaves the shader bound.
bool gl2BindEffectShader(Kalidor_nsp::kdGPUShader* shader, Gl2Error& err);

// The thread routine (GL catalogue entry 5).
void instancingDemoThread(DemoSlot& slot);

} // namespace quarvel

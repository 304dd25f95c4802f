// "GL 2.1 - Soft Shadows": spheres, two tori and a ground block lit by two
// orbiting lights; each light renders a depth map and lights the scene in a
// pass of its own, its shadow edges softened by 12 depth comparisons.
#pragma once
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"
#include "nuvra/NuvraInterface.h"

namespace quarvel {

constexpr int kShadowMapSize = 1024;

// The matrix that takes eye-space points of the viewing camera to the
// light's shadow-map coordinates (0..1 in x, y and depth): the bias that
// scales by 0.5 and adds 0.5, times the light's projection, its view and
// the camera's inverse view.
Kalidor_nsp::kdMat4 shadowTextureMatrix(const Kalidor_nsp::kdMat4& lightProjection, const Kalidor_nsp::kdMat4& lightView,
                                        const Kalidor_nsp::kdMat4& cameraInverseView);

// The set-up's own requirement check: null or the refusal.
const char* softShadowsSetupRefusal(const DemoRequirementFacts& facts);

// The thread routine (GL catalogue entry 6).
void softShadowsDemoThread(DemoSlot& slot);

} // namespace quarvel

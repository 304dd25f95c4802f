// "GL 2.1 - HDR, DoF and RadialBlur": a knot reflecting and refracting a
// high-dynamic-range environment, rendered off screen into two float
// targets at once, then blurred by depth of field, bright-passed into a
// bloom pyramid, radially blurred and tone mapped.
#pragma once

#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"

namespace quarvel {

// HdrDofSettings (set at every start).
struct HdrDofSettings {
    int targetWidth = 1024, targetHeight = 1024;
    float exposure = 0.99f;
    float bloomFactor = 0.15f;
    float radialBlurFactor = 0.6f;
    int blurSamples = 60;
    float brightThreshold = 4.0f;
    float blurStart = 1.0f;
    float blurWidth = -0.5f;
    float blurCenter[2] = {0.5f, 0.5f};
    float focalDistance = 0;
    float focalRange = 150;
    float maxCoC = 10;
};

// The settings for a GPU vendor code (code 1: bloom 0.05, radial blur 0.2).
HdrDofSettings hdrDofSettingsFor(int gpuVendor);
// The 12 Poisson taps of the depth-of-field stage scaled to pixels of a
// viewport (x / width, y / height), as 24 floats.
void hdrDofFilterTaps(int viewportWidth, int viewportHeight, float taps[24]);
// Side of bloom pyramid level `level` (0..3: 1/2, 1/4, 1/8, 1/16 of size).
int hdrDofPyramidSize(int size, int level);
// The set-up's refusal for a missing OpenGL 2.0 or fewer than two render
// targets (null when the demo may start).
const char* hdrDofRequirementError(const DemoRequirementFacts& facts);

// The thread routine (GL catalogue entry 4).
void hdrDofDemoThread(DemoSlot& slot);

} // namespace quarvel

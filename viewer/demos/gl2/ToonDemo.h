// "GL 2.1 - CEL-SHADING": a spinning torus in three flat tones with a black
// silhouette, its colour cycling.
#pragma once
#include "demos/framework/DemoSlot.h"

namespace quarvel {

// The torus's diffuse colour t seconds into the run (r, g, b; the fourth
// component stays 0): ((cos 0.9t + 1) / 2, (sin 1.1t + 1) / 2,
// (cos(-1.2t) + 1) / 2).
void toonDiffuseAt(float t, float rgb[3]);

// The thread routine (GL catalogue entry 9).
void toonDemoThread(DemoSlot& slot);

} // namespace quarvel

// "GL 2.1 - Vertex Displacement Mapping": a 500 x 500 grid plane lifted by
// a texture read in the vertex stage and rippling over time.
#pragma once
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"

namespace quarvel {

// The set-up's own requirement check: null or the refusal.
const char* vtfSetupRefusal(const DemoRequirementFacts& facts);

// The thread routine (GL catalogue entry 8).
void vtfDemoThread(DemoSlot& slot);

} // namespace quarvel

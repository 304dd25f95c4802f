// "GL 1.2 - Simple Mesh": a textured torus over a grid lit by two coloured
// lights, fixed-function only, seen from an orbiting camera.
#pragma once
#include "demos/framework/DemoSlot.h"

namespace quarvel {

// The set-up's own requirement check on the OpenGL version: null or the
// refusal (versions 1.0 and 1.1 are refused).
const char* simpleTorusSetupRefusal(int glMajor, int glMinor);

// The thread routine (GL catalogue entry 10).
void simpleTorusDemoThread(DemoSlot& slot);

} // namespace quarvel

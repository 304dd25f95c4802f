#include "Gl2Demos.h"

namespace quarvel {

// The OpenGL 2 demos are not part of the viewer yet.
DemoThreadRoutine gl2FurryCubeDemoThread = nullptr;
DemoThreadRoutine gl2HdrDofDemoThread = nullptr;
DemoThreadRoutine gl2InstancingDemoThread = nullptr;
DemoThreadRoutine gl2SoftShadowsDemoThread = nullptr;
DemoThreadRoutine gl2PointSpritesDemoThread = nullptr;
DemoThreadRoutine gl2DisplacementDemoThread = nullptr;
DemoThreadRoutine gl2ToonDemoThread = nullptr;
DemoThreadRoutine gl2SimpleTorusDemoThread = nullptr;

} // namespace quarvel

#include "Gl2Demos.h"

#include "FurDemo.h"
#include "HdrDofDemo.h"
#include "InstancingDemo.h"

namespace quarvel {

// The OpenGL 2 demos not written yet are null (their launch returns false).
DemoThreadRoutine gl2FurryCubeDemoThread = furDemoThread;
DemoThreadRoutine gl2HdrDofDemoThread = hdrDofDemoThread;
DemoThreadRoutine gl2InstancingDemoThread = instancingDemoThread;
DemoThreadRoutine gl2SoftShadowsDemoThread = nullptr;
DemoThreadRoutine gl2PointSpritesDemoThread = nullptr;
DemoThreadRoutine gl2DisplacementDemoThread = nullptr;
DemoThreadRoutine gl2ToonDemoThread = nullptr;
DemoThreadRoutine gl2SimpleTorusDemoThread = nullptr;

} // namespace quarvel

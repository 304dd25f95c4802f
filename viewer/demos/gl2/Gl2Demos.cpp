#include "Gl2Demos.h"

#include "FurDemo.h"
#include "PointSpriteDemo.h"
#include "SimpleTorusDemo.h"
#include "SoftShadowsDemo.h"
#include "ToonDemo.h"
#include "VtfDemo.h"

namespace quarvel {

// The OpenGL 2 demos not written yet are null (their launch returns false).
DemoThreadRoutine gl2FurryCubeDemoThread = furDemoThread;
DemoThreadRoutine gl2HdrDofDemoThread = nullptr;
DemoThreadRoutine gl2InstancingDemoThread = nullptr;
DemoThreadRoutine gl2SoftShadowsDemoThread = softShadowsDemoThread;
DemoThreadRoutine gl2PointSpritesDemoThread = pointSpriteDemoThread;
DemoThreadRoutine gl2DisplacementDemoThread = vtfDemoThread;
DemoThreadRoutine gl2ToonDemoThread = toonDemoThread;
DemoThreadRoutine gl2SimpleTorusDemoThread = simpleTorusDemoThread;

} // namespace quarvel

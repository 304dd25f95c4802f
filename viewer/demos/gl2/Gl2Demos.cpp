/*
 * Points each exported OpenGL 2 catalogue routine at its demo's thread function, so launching a
 * catalogue entry runs that demo. The names do not always match: gl2FurryCubeDemoThread runs
 * furDemoThread, and gl2DisplacementDemoThread runs vtfDemoThread.
 */
#include "Gl2Demos.h"

#include "FurDemo.h"
#include "HdrDofDemo.h"
#include "InstancingDemo.h"
#include "PointSpriteDemo.h"
#include "SimpleTorusDemo.h"
#include "SoftShadowsDemo.h"
#include "ToonDemo.h"
#include "VtfDemo.h"

namespace quarvel {

DemoThreadRoutine gl2FurryCubeDemoThread = furDemoThread;
DemoThreadRoutine gl2HdrDofDemoThread = hdrDofDemoThread;
DemoThreadRoutine gl2InstancingDemoThread = instancingDemoThread;
DemoThreadRoutine gl2SoftShadowsDemoThread = softShadowsDemoThread;
DemoThreadRoutine gl2PointSpritesDemoThread = pointSpriteDemoThread;
DemoThreadRoutine gl2DisplacementDemoThread = vtfDemoThread;
DemoThreadRoutine gl2ToonDemoThread = toonDemoThread;
DemoThreadRoutine gl2SimpleTorusDemoThread = simpleTorusDemoThread;

} // namespace quarvel

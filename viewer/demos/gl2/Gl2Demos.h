// The OpenGL 2 demos' thread routines (GL catalogue entries 3 to 10). Null
// until the demo exists: its launch then returns false.
#pragma once
#include "demos/framework/DemoSlot.h"

namespace quarvel {

extern DemoThreadRoutine gl2FurryCubeDemoThread;        // GL 3
extern DemoThreadRoutine gl2HdrDofDemoThread;           // GL 4
extern DemoThreadRoutine gl2InstancingDemoThread;       // GL 5
extern DemoThreadRoutine gl2SoftShadowsDemoThread;      // GL 6
extern DemoThreadRoutine gl2PointSpritesDemoThread;     // GL 7
extern DemoThreadRoutine gl2DisplacementDemoThread;     // GL 8
extern DemoThreadRoutine gl2ToonDemoThread;             // GL 9
extern DemoThreadRoutine gl2SimpleTorusDemoThread;      // GL 10

} // namespace quarvel

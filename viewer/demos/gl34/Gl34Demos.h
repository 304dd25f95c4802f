// The raw-OpenGL 3 and 4 demos (GL catalogue entries 0 to 2).
#pragma once
#include "demos/framework/DemoSlot.h"

namespace quarvel {

void tessellationDemoThread(DemoSlot& slot);  // GL 0, "GL4_Tessellation"
void torusDemoThread(DemoSlot& slot);         // GL 1, "GL3_IlluminatedTorus"
void triangleDemoThread(DemoSlot& slot);      // GL 2, "GL3_TriangleOfDeath"

} // namespace quarvel

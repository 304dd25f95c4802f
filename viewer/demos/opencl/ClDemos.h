// The OpenCL demos' thread routines, one per demo (the GPU and CPU entries of
// a demo share one). Null until the demo exists: its launch then returns
// false.
#pragma once
#include "demos/framework/DemoSlot.h"

namespace quarvel {

extern DemoThreadRoutine clJuliaDemoThread;
extern DemoThreadRoutine clParticlesDemoThread;
extern DemoThreadRoutine clDeformerDemoThread;
extern DemoThreadRoutine clPostFxDemoThread;

} // namespace quarvel

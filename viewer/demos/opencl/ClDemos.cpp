#include "ClDemos.h"

namespace quarvel {

// The OpenCL demos are not part of the viewer yet.
DemoThreadRoutine clJuliaDemoThread = nullptr;
DemoThreadRoutine clParticlesDemoThread = nullptr;
DemoThreadRoutine clDeformerDemoThread = nullptr;
DemoThreadRoutine clPostFxDemoThread = nullptr;

} // namespace quarvel

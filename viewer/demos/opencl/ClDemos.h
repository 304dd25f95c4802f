// The OpenCL demos' thread routines, one per demo (the GPU and CPU entries of
// a demo share one), as the launchers' routine table holds them.
#pragma once
#include <cstddef>

#include "demos/framework/DemoSlot.h"

namespace quarvel {

extern DemoThreadRoutine clJuliaDemoThread;
extern DemoThreadRoutine clParticlesDemoThread;
extern DemoThreadRoutine clDeformerDemoThread;
extern DemoThreadRoutine clPostFxDemoThread;

// The demos ("CL_Julia4D", "CL_Particles", "CL_SurfaceDeformer(...)",
// "CL_PostFX"); the device type is DemoSettings.clDeviceType.
void runClJuliaDemo(DemoSlot& slot);
void runClParticlesDemo(DemoSlot& slot);
void runClDeformerDemo(DemoSlot& slot);
void runClPostFxDemo(DemoSlot& slot);

// The kernel each demo runs for its settings.
const char* clParticlesKernelName(bool withSin, bool nativeSin);
const char* clDeformerKernelName(bool withCheck, bool nativeSin);
const char* clPostFxKernelName(bool useLocalMem);
// "CL_SurfaceDeformer(X=%d_Z=%d_sin=%d)".
void clDeformerTestName(char* out, size_t size, int segmentsX, int segmentsZ, int workloadSin);

} // namespace quarvel

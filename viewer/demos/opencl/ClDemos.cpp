/*
 * Binds each OpenCL demo's thread routine pointer to the run function that carries out that demo.
 */
#include "ClDemos.h"

namespace quarvel {

DemoThreadRoutine clJuliaDemoThread = &runClJuliaDemo;
DemoThreadRoutine clParticlesDemoThread = &runClParticlesDemo;
DemoThreadRoutine clDeformerDemoThread = &runClDeformerDemo;
DemoThreadRoutine clPostFxDemoThread = &runClPostFxDemo;

} // namespace quarvel

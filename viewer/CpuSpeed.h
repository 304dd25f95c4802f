// The CPU speed (a second of counting) is measured by the start-up probe
// kProbeCpuSpeed on a worker thread (StartupProbes.h); the first reader waits
// for it. Read the speed only through viewerCpuSpeedMHz() (not the engine's
// getCpuSpeedMHz() nor startupSettings().cpuSpeedMHz directly): the worker
// writes both.
#pragma once

#include <atomic>

namespace quarvel {

// The probe's work: the engine's measurement into startupSettings() (given
// up, leaving 0, when *stop turns true).
void measureCpuSpeed(const std::atomic<bool>* stop = nullptr);
// The measured speed in MHz. With the start-up probes started: waits for the
// measurement (at most kFactsWaitMs; 0 when it is not done by then). Without
// them: measures on the calling thread, once.
int viewerCpuSpeedMHz();

} // namespace quarvel

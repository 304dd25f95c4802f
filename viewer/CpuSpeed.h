// The CPU-speed measurement (a second of counting) runs on a worker thread
// begun right after the engine starts; the first reader waits for it. Read the
// speed only through viewerCpuSpeedMHz() (not the engine's getCpuSpeedMHz()
// nor startupSettings().cpuSpeedMHz directly): the worker writes both.
#pragma once

namespace quarvel {

// Starts the measurement (once; later calls do nothing).
void startCpuSpeedMeasurement();
// The measured speed in MHz: waits for the worker when it still runs, then
// keeps the value in startupSettings().cpuSpeedMHz. Without a started
// measurement, measures on the calling thread.
int viewerCpuSpeedMHz();

} // namespace quarvel

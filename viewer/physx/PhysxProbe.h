// Whether PhysX hardware acceleration is present, asked of the PhysX runtime
// ("PhysXLoader.dll") once per run.
#pragma once

namespace quarvel {

// Loads the runtime, creates the SDK with the viewer's descriptor, reads the
// hardware version (non-zero: true), releases the SDK and unloads the
// library. The answer is kept once the SDK entry point was called; when the
// library or its entry point is missing the answer is false and the next
// call tries again.
bool probePhysxHardware();

// Tests: forget the kept answer.
void resetPhysxProbe();

} // namespace quarvel

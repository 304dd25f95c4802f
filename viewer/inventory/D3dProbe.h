// The viewer's Direct3D inventory: taken once by one of the start-up probes on
// a worker thread (making a device can take a driver a while), complete and
// read-only from then on. The user-interface thread never takes it: before
// the probe is done, readers see an empty inventory and the windows that show
// it fill in when the probe reports (kFactsArrivedMessage).
#pragma once

#include "d3d/D3dInventory.h"

namespace quarvel {

// Takes the inventory (once; "/disable_d3d_support" leaves it empty).
void probeD3d();
// True once the inventory is complete.
bool d3dProbeDone();
// The inventory when complete, else an empty one.
const Pelicornm::D3dInventory& d3dInventory();
// Replaces the inventory (tests, previews); marks it complete.
void setD3dInventory(const Pelicornm::D3dInventory& inventory);

} // namespace quarvel

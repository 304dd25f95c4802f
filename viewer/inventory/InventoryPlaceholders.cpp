// Placeholder until the OpenCL and CUDA inventories land: no devices.
#include "inventory/Inventory.h"

namespace quarvel {

void probeOpenCl() {}
void probeCuda() {}
void releaseClInventory() {}
void releaseCudaInventory() {}
void clearClApi() {}

} // namespace quarvel

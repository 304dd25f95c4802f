// The adapter page's compute facts from the viewer's inventories.
#include "inventory/ClInventory.h"
#include "pages/ComputeFacts.h"

namespace quarvel {

ComputeFacts gatherComputeFacts()
{
    // The inventories' queries answer "no platform" and "no CUDA device"
    // until the inventories are taken at start-up.
    ComputeFacts facts;
    facts.clAnyGpu = clHasGpuDevice(0);
    facts.clAnyCpu = clHasCpuDevice(0);
    return facts;
}

} // namespace quarvel

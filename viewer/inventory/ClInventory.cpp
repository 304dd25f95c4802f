// The viewer's OpenCL probe over the one OpenCL inventory.
#include "inventory/ClInventory.h"

#include "ViewerSettings.h"

namespace quarvel {

void probeOpenCl()
{
    if (!startupSettings().openClProbeEnabled)  // "/disable_cl_support"
        return;
    Pelicornm::probeClInventory(true);
}

} // namespace quarvel

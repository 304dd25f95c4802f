#include "inventory/D3dProbe.h"

#include <mutex>

#include "ViewerSettings.h"

namespace quarvel {

namespace {

std::mutex g_mutex;
bool g_started = false;
bool g_done = false;
Pelicornm::D3dInventory g_inventory;
const Pelicornm::D3dInventory g_empty;

void publish(const Pelicornm::D3dInventory& inventory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_inventory = inventory;
    g_done = true;
}

} // namespace

void probeD3d()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_started || g_done)
            return;
        g_started = true;
    }
    Pelicornm::D3dInventory inventory;
    if (startupSettings().d3dProbeEnabled)
        Pelicornm::probeD3dInventory(inventory);
    publish(inventory);
}

bool d3dProbeDone()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done;
}

const Pelicornm::D3dInventory& d3dInventory()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done ? g_inventory : g_empty;
}

void setD3dInventory(const Pelicornm::D3dInventory& inventory) { publish(inventory); }

} // namespace quarvel

#include "inventory/VulkanProbe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ViewerSettings.h"

namespace quarvel {

namespace {

std::mutex g_mutex;
std::condition_variable g_finished;
bool g_running = false;
bool g_done = false;
Pelicornm::VulkanInventory g_inventory;
const Pelicornm::VulkanInventory g_empty;

void publish(const Pelicornm::VulkanInventory& inventory)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_inventory = inventory;
        g_done = true;
        g_running = false;
    }
    g_finished.notify_all();
}

} // namespace

void probeVulkan()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_running || g_done)
            return;
        g_running = true;
    }
    Pelicornm::VulkanInventory inventory;
    if (startupSettings().vulkanProbeEnabled)
        Pelicornm::probeVulkanInventory(inventory);
    publish(inventory);
}

bool vulkanProbeDone()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done;
}

const Pelicornm::VulkanInventory& vulkanInventory()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done ? g_inventory : g_empty;
}

void releaseVulkanInventory()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_running)
        g_inventory = Pelicornm::VulkanInventory();
}

void setVulkanInventory(const Pelicornm::VulkanInventory& inventory)
{
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (g_running)
            g_finished.wait_for(lock, std::chrono::milliseconds(kVulkanProbeWaitMs), [] { return g_done; });
    }
    publish(inventory);
}

} // namespace quarvel

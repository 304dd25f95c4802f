#include "inventory/VulkanProbe.h"

#include <mutex>
#include <vector>

#include "ViewerSettings.h"

namespace quarvel {

namespace {

std::mutex g_mutex;
HANDLE g_worker = nullptr;
bool g_done = false;
Pelicornm::VulkanInventory g_inventory;
std::vector<HWND> g_waiters;
const Pelicornm::VulkanInventory g_empty;

void publish(const Pelicornm::VulkanInventory& inventory)
{
    std::vector<HWND> waiters;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_inventory = inventory;
        g_done = true;
        waiters.swap(g_waiters);
    }
    for (HWND window : waiters)
        if (IsWindow(window))
            PostMessageA(window, kVulkanReadyMessage, 0, 0);
}

DWORD WINAPI probe(void*)
{
    Pelicornm::VulkanInventory inventory;
    Pelicornm::probeVulkanInventory(inventory);
    publish(inventory);
    return 0;
}

// Waits for the worker at most ms; true when it has ended (or never ran).
bool joinWorker(DWORD ms)
{
    HANDLE worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        worker = g_worker;
    }
    if (!worker)
        return true;
    if (WaitForSingleObject(worker, ms) != WAIT_OBJECT_0)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_worker == worker) {
        CloseHandle(g_worker);
        g_worker = nullptr;
    }
    return true;
}

} // namespace

void startVulkanProbe()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_worker || g_done)
            return;
        if (startupSettings().vulkanProbeEnabled) {
            g_worker = CreateThread(nullptr, 0, probe, nullptr, 0, nullptr);
            if (g_worker)
                return;
        }
    }
    // Switched off, or no thread: an empty inventory at once.
    publish(Pelicornm::VulkanInventory());
}

bool vulkanProbeDone()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done;
}

const Pelicornm::VulkanInventory& vulkanInventory()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_done)
            return g_inventory;
        started = g_worker != nullptr;
    }
    if (!started) {
        if (startupSettings().vulkanProbeEnabled)
            probe(nullptr);
        else
            publish(Pelicornm::VulkanInventory());
    } else if (!joinWorker(kVulkanProbeWaitMs)) {
        return g_empty;  // the loader hangs: the facts stay out
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_done ? g_inventory : g_empty;
}

bool notifyWhenVulkanReady(HWND window)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_done)
        return false;
    g_waiters.push_back(window);
    return true;
}

void releaseVulkanInventory()
{
    if (!joinWorker(kVulkanProbeWaitMs))
        return;  // still in the loader: its records stay as they are
    std::lock_guard<std::mutex> lock(g_mutex);
    g_inventory = Pelicornm::VulkanInventory();
    g_waiters.clear();
}

void setVulkanInventory(const Pelicornm::VulkanInventory& inventory)
{
    joinWorker(kVulkanProbeWaitMs);
    publish(inventory);
}

} // namespace quarvel

// Texts of the Vulkan page, its detailed window and the adapter page's
// Vulkan row.
#include "pages/VulkanPageText.h"

#include "ViewerSettings.h"
#include "core/TextField.h"
#include "quarvel_vulkan_ids.h"
#include "vulkan/VulkanText.h"

namespace quarvel {

using namespace Pelicornm;

namespace {

unsigned long long mb(uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); }

const char* const kPending = "...";

// Every control the page disables without a device, and until the probe is
// done.
const int kDeviceControls[] = {
    IDC_VULKAN_DETAILS_BUTTON, IDC_VULKAN_DEVICE_GROUP, IDC_VULKAN_DEVICE_LABEL, IDC_VULKAN_DEVICE_COMBO,
    IDC_VULKAN_NAME_LABEL, IDC_VULKAN_TYPE_LABEL, IDC_VULKAN_API_LABEL, IDC_VULKAN_DRIVER_LABEL,
    IDC_VULKAN_DRIVER_INFO_LABEL, IDC_VULKAN_VENDOR_LABEL, IDC_VULKAN_DEVICE_ID_LABEL, IDC_VULKAN_HEAPS_LABEL,
    IDC_VULKAN_QUEUES_LABEL, IDC_VULKAN_EXTENSIONS_LABEL, IDC_VULKAN_FEATURES_LABEL, IDC_VULKAN_IMAGE_LABEL,
    IDC_VULKAN_WORK_GROUPS_LABEL, IDC_VULKAN_WORK_GROUP_SIZE_LABEL, IDC_VULKAN_SHARED_MEM_LABEL,
    IDC_VULKAN_INSTANCE_LABEL,
};
static_assert(sizeof(kDeviceControls) / sizeof(kDeviceControls[0]) <= PageFill::kMaxEnables,
              "the enables fit one fill");

const int kDeviceFields[] = {
    IDC_VULKAN_NAME, IDC_VULKAN_TYPE, IDC_VULKAN_API, IDC_VULKAN_DRIVER, IDC_VULKAN_DRIVER_INFO,
    IDC_VULKAN_VENDOR, IDC_VULKAN_DEVICE_ID, IDC_VULKAN_HEAPS, IDC_VULKAN_QUEUES, IDC_VULKAN_EXTENSIONS,
    IDC_VULKAN_FEATURES, IDC_VULKAN_IMAGE, IDC_VULKAN_WORK_GROUPS, IDC_VULKAN_WORK_GROUP_SIZE,
    IDC_VULKAN_SHARED_MEM,
};

std::string driverInfoText(const VulkanDeviceInfo& d)
{
    if (!d.hasDriverProperties)
        return "N/A";
    if (!d.driverInfo[0])
        return d.driverName;
    return formatString("%s - %s", d.driverName, d.driverInfo);
}

std::string instanceText(const VulkanInventory& inv)
{
    return formatString("%s - %d extensions, %d layers", formatVulkanApiVersion(inv.instanceVersion).c_str(),
                  static_cast<int>(inv.instanceExtensions.size()), static_cast<int>(inv.layers.size()));
}

} // namespace

void fillVulkanPage(const VulkanInventory& inv, bool probeDone, PageFill* fill)
{
    if (!probeDone) {
        // No device to show or detail yet: nothing may ask for one.
        fill->set(IDC_VULKAN_DEVICE_COUNT, "Number of Vulkan devices: %s", kPending);
        fill->set(IDC_VULKAN_INSTANCE, "%s", kPending);
        for (int id : kDeviceControls)
            fill->enable(id, false);
        return;
    }
    if (inv.available)
        fill->set(IDC_VULKAN_INSTANCE, "%s", instanceText(inv).c_str());
    else
        fill->set(IDC_VULKAN_INSTANCE, "%s", "");
    if (!inv.devices.empty()) {
        fill->set(IDC_VULKAN_DEVICE_COUNT, "Number of Vulkan devices: %d", static_cast<int>(inv.devices.size()));
        for (int id : kDeviceControls)
            fill->enable(id, true);
        return;
    }
    fill->set(IDC_VULKAN_DEVICE_COUNT, "%s", inv.available ? "Number of Vulkan devices: 0" : "No Vulkan support");
    for (int id : kDeviceFields)
        fill->set(id, "%s", "");
    for (int id : kDeviceControls)
        fill->enable(id, id == IDC_VULKAN_INSTANCE_LABEL && inv.available);
}

void fillVulkanDevice(const VulkanDeviceInfo& d, PageFill* fill)
{
    const VkPhysicalDeviceLimits& l = d.limits;
    size_t features = 0;
    vulkanFeatureRows(&features);
    fill->set(IDC_VULKAN_NAME, "%s", d.name);
    fill->set(IDC_VULKAN_TYPE, "%s", vulkanDeviceTypeText(d.type).c_str());
    fill->set(IDC_VULKAN_API, "%s", formatVulkanApiVersion(d.apiVersion).c_str());
    fill->set(IDC_VULKAN_DRIVER, "%s", vulkanDriverVersionText(d).c_str());
    fill->set(IDC_VULKAN_FEATURES, "%d of %d", vulkanFeatureCount(d.features), static_cast<int>(features));
    fill->set(IDC_VULKAN_DRIVER_INFO, "%s", driverInfoText(d).c_str());
    fill->set(IDC_VULKAN_VENDOR, "%s", formatVulkanVendor(d.vendorId).c_str());
    fill->set(IDC_VULKAN_DEVICE_ID, "%s", formatVulkanId(d.deviceId).c_str());
    fill->set(IDC_VULKAN_HEAPS, "%s", vulkanHeapsText(d).c_str());
    fill->set(IDC_VULKAN_QUEUES, "%s", vulkanQueuesText(d).c_str());
    fill->set(IDC_VULKAN_EXTENSIONS, "%d", static_cast<int>(d.extensions.size()));
    fill->set(IDC_VULKAN_SHARED_MEM, "%u KB", l.maxComputeSharedMemorySize / 1024);
    fill->set(IDC_VULKAN_IMAGE, "%u / %u", l.maxImageDimension2D, l.maxImageDimension3D);
    fill->set(IDC_VULKAN_WORK_GROUPS, "%u x %u x %u", l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1],
              l.maxComputeWorkGroupCount[2]);
    fill->set(IDC_VULKAN_WORK_GROUP_SIZE, "%u x %u x %u (%u invocations)", l.maxComputeWorkGroupSize[0],
              l.maxComputeWorkGroupSize[1], l.maxComputeWorkGroupSize[2], l.maxComputeWorkGroupInvocations);
}

std::string vulkanDeviceItem(int index, const VulkanDeviceInfo& d) { return formatString("%d: %s", index + 1, d.name); }

std::string adapterVulkanText(const VulkanInventory& inv, bool probeDone)
{
    if (!probeDone)
        return kPending;
    if (!inv.available)
        return "No Vulkan support";
    if (inv.devices.empty())
        return formatString("%s - 0 devices", formatVulkanApiVersion(inv.instanceVersion).c_str());
    const VulkanDeviceInfo& d = inv.devices[0];
    return formatString("%s - %s", formatVulkanApiVersion(d.apiVersion).c_str(), d.name);
}

std::string vulkanHeapsText(const VulkanDeviceInfo& d)
{
    uint64_t local = 0, other = 0;
    for (const VulkanMemoryHeap& h : d.memoryHeaps)
        ((h.flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) ? local : other) += h.size;
    const size_t n = d.memoryHeaps.size();
    std::string out = formatString("%d %s", static_cast<int>(n), n == 1 ? "heap" : "heaps");
    if (local)
        out += formatString("%s %llu MB local", out.find(':') == std::string::npos ? ":" : ",", mb(local));
    if (other)
        out += formatString("%s %llu MB other", out.find(':') == std::string::npos ? ":" : ",", mb(other));
    return out;
}

std::string vulkanQueuesText(const VulkanDeviceInfo& d)
{
    unsigned queues = 0, graphics = 0, compute = 0;
    for (const VulkanQueueFamily& q : d.queueFamilies) {
        queues += q.count;
        if (q.flags & VK_QUEUE_GRAPHICS_BIT)
            graphics += q.count;
        if (q.flags & VK_QUEUE_COMPUTE_BIT)
            compute += q.count;
    }
    const size_t n = d.queueFamilies.size();
    return formatString("%d %s, %u %s (%u graphics, %u compute)", static_cast<int>(n), n == 1 ? "family" : "families",
                        queues, queues == 1 ? "queue" : "queues", graphics, compute);
}

std::string vulkanDetailsCaption() { return formatString("%s - Vulkan Information", kProductName); }

} // namespace quarvel

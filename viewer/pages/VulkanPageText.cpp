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

// Every control the page disables without a device.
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

std::string driverText(const VulkanDeviceInfo& d)
{
    return formatVulkanDriverVersion(d.vendorId, d.driverId, d.driverVersion);
}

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
        fill->set(IDC_VULKAN_DEVICE_COUNT, "Number of Vulkan devices: %s", kPending);
        fill->set(IDC_VULKAN_INSTANCE, "%s", kPending);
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
    fill->set(IDC_VULKAN_DRIVER, "%s", driverText(d).c_str());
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
    if (inv.devices.empty())
        return "No Vulkan support";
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

std::vector<std::string> vulkanInstanceLines(const VulkanInventory& inv)
{
    std::vector<std::string> l;
    l.push_back("[Instance]");
    l.push_back(formatString("\tVersion: %s", formatVulkanApiVersion(inv.instanceVersion).c_str()));
    l.push_back(formatString("[Instance extensions: %d]", static_cast<int>(inv.instanceExtensions.size())));
    for (const VulkanExtension& e : inv.instanceExtensions)
        l.push_back(formatString("\t%s (version %u)", e.name, e.version));
    l.push_back(formatString("[Instance layers: %d]", static_cast<int>(inv.layers.size())));
    for (const VulkanLayer& layer : inv.layers)
        l.push_back(formatString("\t%s (API %s, version %u): %s", layer.name, formatVulkanApiVersion(layer.apiVersion).c_str(),
                           layer.implementationVersion, layer.description));
    return l;
}

std::vector<std::string> vulkanDeviceLines(const VulkanDeviceInfo& d)
{
    std::vector<std::string> l;
    l.push_back(formatString("\tName: %s", d.name));
    l.push_back(formatString("\tType: %s", vulkanDeviceTypeText(d.type).c_str()));
    l.push_back(formatString("\tAPI version: %s", formatVulkanApiVersion(d.apiVersion).c_str()));
    l.push_back(formatString("\tDriver version: %s", driverText(d).c_str()));
    l.push_back(formatString("\tVendor ID: %s", formatVulkanVendor(d.vendorId).c_str()));
    l.push_back(formatString("\tDevice ID: %s", formatVulkanId(d.deviceId).c_str()));
    if (d.hasDriverProperties) {
        l.push_back(formatString("\tDriver name: %s", d.driverName));
        l.push_back(formatString("\tDriver info: %s", d.driverInfo));
    }
    l.push_back("[Limits]");
    size_t count = 0;
    const VulkanLimitRow* limits = vulkanLimitRows(&count);
    for (size_t i = 0; i < count; ++i)
        l.push_back(formatString("\t%s: %s", limits[i].name, formatVulkanLimit(d.limits, limits[i]).c_str()));
    const VulkanFeatureRow* features = vulkanFeatureRows(&count);
    l.push_back(formatString("[Features: %d of %d]", vulkanFeatureCount(d.features), static_cast<int>(count)));
    for (size_t i = 0; i < count; ++i)
        l.push_back(formatString("\t%s: %s", features[i].name, vulkanFeature(d.features, features[i]) ? "yes" : "no"));
    l.push_back(formatString("[Memory heaps: %d]", static_cast<int>(d.memoryHeaps.size())));
    for (size_t i = 0; i < d.memoryHeaps.size(); ++i)
        l.push_back(formatString("\tHeap %d: %llu MB (%llu bytes), %s", static_cast<int>(i), mb(d.memoryHeaps[i].size),
                           static_cast<unsigned long long>(d.memoryHeaps[i].size),
                           formatVulkanHeapFlags(d.memoryHeaps[i].flags).c_str()));
    l.push_back(formatString("[Memory types: %d]", static_cast<int>(d.memoryTypes.size())));
    for (size_t i = 0; i < d.memoryTypes.size(); ++i)
        l.push_back(formatString("\tType %d: heap %u, %s", static_cast<int>(i), d.memoryTypes[i].heapIndex,
                           formatVulkanMemoryPropertyFlags(d.memoryTypes[i].flags).c_str()));
    l.push_back(formatString("[Queue families: %d]", static_cast<int>(d.queueFamilies.size())));
    for (size_t i = 0; i < d.queueFamilies.size(); ++i)
        l.push_back(formatString("\tFamily %d: %u queue(s), %s", static_cast<int>(i), d.queueFamilies[i].count,
                           formatVulkanQueueFlags(d.queueFamilies[i].flags).c_str()));
    l.push_back(formatString("[Device extensions: %d]", static_cast<int>(d.extensions.size())));
    for (const VulkanExtension& e : d.extensions)
        l.push_back(formatString("\t%s (version %u)", e.name, e.version));
    return l;
}

std::vector<std::string> vulkanDetailLines(const VulkanInventory& inv)
{
    std::vector<std::string> l = vulkanInstanceLines(inv);
    for (size_t i = 0; i < inv.devices.size(); ++i) {
        l.push_back(formatString("[Device %d]", static_cast<int>(i)));
        const std::vector<std::string> device = vulkanDeviceLines(inv.devices[i]);
        l.insert(l.end(), device.begin(), device.end());
    }
    return l;
}

std::string vulkanDetailsCaption() { return formatString("%s - Vulkan Information", kProductName); }

} // namespace quarvel

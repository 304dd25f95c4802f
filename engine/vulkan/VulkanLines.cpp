#include "vulkan/VulkanLines.h"

#include "core/TextField.h"
#include "vulkan/VulkanText.h"

namespace Pelicornm {

namespace {

unsigned long long mb(uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); }

}  // namespace

std::vector<std::string> vulkanInstanceLines(const VulkanInventory& inv) {
    std::vector<std::string> l;
    l.push_back("[Instance]");
    l.push_back(formatString("\tVersion: %s", formatVulkanApiVersion(inv.instanceVersion).c_str()));
    l.push_back(formatString("[Instance extensions: %d]", static_cast<int>(inv.instanceExtensions.size())));
    for (const VulkanExtension& e : inv.instanceExtensions)
        l.push_back(formatString("\t%s (version %u)", e.name, e.version));
    l.push_back(formatString("[Instance layers: %d]", static_cast<int>(inv.layers.size())));
    for (const VulkanLayer& layer : inv.layers)
        l.push_back(formatString("\t%s (API %s, version %u): %s", layer.name,
                                 formatVulkanApiVersion(layer.apiVersion).c_str(), layer.implementationVersion,
                                 layer.description));
    return l;
}

std::vector<std::string> vulkanDeviceLines(const VulkanDeviceInfo& d) {
    std::vector<std::string> l;
    l.push_back(formatString("\tName: %s", d.name));
    l.push_back(formatString("\tType: %s", vulkanDeviceTypeText(d.type).c_str()));
    l.push_back(formatString("\tAPI version: %s", formatVulkanApiVersion(d.apiVersion).c_str()));
    l.push_back(formatString("\tDriver version: %s", vulkanDriverVersionText(d).c_str()));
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

std::vector<std::string> vulkanDetailLines(const VulkanInventory& inv) {
    std::vector<std::string> l = vulkanInstanceLines(inv);
    for (size_t i = 0; i < inv.devices.size(); ++i) {
        l.push_back(formatString("[Device %d]", static_cast<int>(i)));
        const std::vector<std::string> device = vulkanDeviceLines(inv.devices[i]);
        l.insert(l.end(), device.begin(), device.end());
    }
    return l;
}

}  // namespace Pelicornm

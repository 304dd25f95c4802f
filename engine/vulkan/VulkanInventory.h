// The Vulkan inventory: the instance's version, extensions and layers and,
// per physical device, its properties, limits, features, memory and queues,
// read once through the loader's entry points (VulkanApi) into plain records.
// The viewer's page, report and XML and pelicor's JSON all read these records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan_core.h>

namespace Pelicornm {

// Counts the runtime answers are checked against: a larger count is cut to
// these (the two-call enumerations then answer VK_INCOMPLETE, which keeps
// what was read).
constexpr uint32_t kVulkanMaxDevices = 16;
constexpr uint32_t kVulkanMaxExtensions = 1024;
constexpr uint32_t kVulkanMaxLayers = 256;
constexpr uint32_t kVulkanMaxQueueFamilies = 64;

struct VulkanExtension {
    char name[VK_MAX_EXTENSION_NAME_SIZE] = {};
    uint32_t version = 0;  // the extension's own revision
};

struct VulkanLayer {
    char name[VK_MAX_EXTENSION_NAME_SIZE] = {};
    uint32_t apiVersion = 0;  // the Vulkan version the layer was written against
    uint32_t implementationVersion = 0;
    char description[VK_MAX_DESCRIPTION_SIZE] = {};
};

struct VulkanMemoryHeap {
    uint64_t size = 0;
    uint32_t flags = 0;  // VkMemoryHeapFlags
};

struct VulkanMemoryType {
    uint32_t flags = 0;  // VkMemoryPropertyFlags
    uint32_t heapIndex = 0;
};

struct VulkanQueueFamily {
    uint32_t flags = 0;  // VkQueueFlags
    uint32_t count = 0;
    uint32_t timestampValidBits = 0;
};

// One physical device; every field starts at zero (texts empty).
struct VulkanDeviceInfo {
    char name[VK_MAX_PHYSICAL_DEVICE_NAME_SIZE] = {};
    uint32_t type = 0;  // VkPhysicalDeviceType
    uint32_t apiVersion = 0;
    uint32_t driverVersion = 0;  // vendor-defined: see formatVulkanDriverVersion
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    // From VkPhysicalDeviceDriverProperties, where the device has them.
    bool hasDriverProperties = false;
    uint32_t driverId = 0;  // VkDriverId
    char driverName[VK_MAX_DRIVER_NAME_SIZE] = {};
    char driverInfo[VK_MAX_DRIVER_INFO_SIZE] = {};
    VkPhysicalDeviceLimits limits = {};
    VkPhysicalDeviceFeatures features = {};
    std::vector<VulkanMemoryHeap> memoryHeaps;   // at most VK_MAX_MEMORY_HEAPS
    std::vector<VulkanMemoryType> memoryTypes;   // at most VK_MAX_MEMORY_TYPES
    std::vector<VulkanQueueFamily> queueFamilies;
    std::vector<VulkanExtension> extensions;
};

struct VulkanInventory {
    bool available = false;        // an instance was created
    uint32_t instanceVersion = 0;  // VK_API_VERSION_1_0 where the loader cannot tell
    std::vector<VulkanExtension> instanceExtensions;
    std::vector<VulkanLayer> layers;
    std::vector<VulkanDeviceInfo> devices;
};

// The loader's entry points the inventory calls. The global ones come from
// vkGetInstanceProcAddr(NULL, ...), the others from the created instance; a
// missing one is null.
struct VulkanApi {
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    PFN_vkEnumerateInstanceVersion enumerateInstanceVersion = nullptr;
    PFN_vkEnumerateInstanceExtensionProperties enumerateInstanceExtensionProperties = nullptr;
    PFN_vkEnumerateInstanceLayerProperties enumerateInstanceLayerProperties = nullptr;
    PFN_vkCreateInstance createInstance = nullptr;
    // Bound from the instance by bindVulkanInstance.
    PFN_vkDestroyInstance destroyInstance = nullptr;
    PFN_vkEnumeratePhysicalDevices enumeratePhysicalDevices = nullptr;
    PFN_vkGetPhysicalDeviceProperties getPhysicalDeviceProperties = nullptr;
    // Core 1.1 on a 1.1 instance; the KHR alias on a 1.0 instance with
    // VK_KHR_get_physical_device_properties2.
    PFN_vkGetPhysicalDeviceProperties2 getPhysicalDeviceProperties2 = nullptr;
    PFN_vkGetPhysicalDeviceFeatures getPhysicalDeviceFeatures = nullptr;
    PFN_vkGetPhysicalDeviceMemoryProperties getPhysicalDeviceMemoryProperties = nullptr;
    PFN_vkGetPhysicalDeviceQueueFamilyProperties getPhysicalDeviceQueueFamilyProperties = nullptr;
    PFN_vkEnumerateDeviceExtensionProperties enumerateDeviceExtensionProperties = nullptr;
};

// True when version is a Vulkan version (variant 0) of major.minor or later;
// a version of another variant is never one.
bool vulkanVersionAtLeast(uint32_t version, uint32_t major, uint32_t minor);

// Looks up the global entry points through api.getInstanceProcAddr.
void bindVulkanGlobals(VulkanApi& api);

// Creates an instance through api, takes the inventory and destroys the
// instance again. False (inventory empty, available false) when an entry
// point is missing or vkCreateInstance fails.
bool fillVulkanInventory(VulkanApi& api, VulkanInventory& inv);

// Loads "vulkan-1.dll", fills the inventory and unloads the library. False
// when the library, vkGetInstanceProcAddr or an instance is missing.
bool probeVulkanInventory(VulkanInventory& inv);

}  // namespace Pelicornm

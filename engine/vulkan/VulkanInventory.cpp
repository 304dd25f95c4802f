// The Vulkan inventory taken through VulkanApi: one instance, every physical
// device, each list read with the two-call enumeration and cut to a checked
// count, each text copied bounded.
#include "vulkan/VulkanInventory.h"

#include <cstring>

#include "core/Utf8.h"

namespace Pelicornm {

namespace {

// Texts of the runtime's records are fixed arrays of UTF-8 that a faulty
// driver may leave unterminated: copy at most the array's size - 1, and never
// half a character.
template <size_t N, size_t M>
void copyVkText(char (&dst)[N], const char (&src)[M]) {
    copyUtf8TextN(dst, N, src, M);
}

template <typename Fn>
Fn instanceProc(const VulkanApi& api, VkInstance instance, const char* name) {
    return reinterpret_cast<Fn>(api.getInstanceProcAddr(instance, name));
}

// The two-call enumeration: the count, then at most `cap` records. A failing
// call leaves the list empty; VK_INCOMPLETE keeps the records written.
template <typename T, typename Call>
std::vector<T> enumerate(Call&& call, uint32_t cap) {
    std::vector<T> out;
    uint32_t count = 0;
    if (call(&count, static_cast<T*>(nullptr)) < 0 || count == 0) return out;
    if (count > cap) count = cap;
    out.assign(count, T{});
    uint32_t written = count;
    const VkResult r = call(&written, out.data());
    if (r < 0) {
        out.clear();
        return out;
    }
    if (written < count) out.resize(written);
    return out;
}

std::vector<VulkanExtension> extensionList(const std::vector<VkExtensionProperties>& raw) {
    std::vector<VulkanExtension> out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        copyVkText(out[i].name, raw[i].extensionName);
        out[i].version = raw[i].specVersion;
    }
    return out;
}

bool listed(const std::vector<VulkanExtension>& list, const char* name) {
    for (const VulkanExtension& e : list)
        if (std::strcmp(e.name, name) == 0) return true;
    return false;
}

// properties2: vkGetPhysicalDeviceProperties2 (or its KHR alias) may be used
// on the device; core12: so may what Vulkan 1.2 made core.
void readProperties(const VulkanApi& api, VkPhysicalDevice handle, bool properties2, bool core12,
                    VulkanDeviceInfo& d) {
    VkPhysicalDeviceProperties props = {};
    VkPhysicalDeviceDriverProperties driver = {};
    driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
    // Driver properties: VK_KHR_driver_properties, core from Vulkan 1.2.
    const bool wantDriver = properties2 && (listed(d.extensions, VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME) || core12);
    if (wantDriver) {
        VkPhysicalDeviceProperties2 props2 = {};
        props2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
        props2.pNext = &driver;
        api.getPhysicalDeviceProperties2(handle, &props2);
        props = props2.properties;
        d.hasDriverProperties = true;
        d.driverId = static_cast<uint32_t>(driver.driverID);
        copyVkText(d.driverName, driver.driverName);
        copyVkText(d.driverInfo, driver.driverInfo);
    } else {
        api.getPhysicalDeviceProperties(handle, &props);
    }
    copyVkText(d.name, props.deviceName);
    d.type = static_cast<uint32_t>(props.deviceType);
    d.apiVersion = props.apiVersion;
    d.driverVersion = props.driverVersion;
    d.vendorId = props.vendorID;
    d.deviceId = props.deviceID;
    d.limits = props.limits;
}

void readMemory(const VulkanApi& api, VkPhysicalDevice handle, VulkanDeviceInfo& d) {
    VkPhysicalDeviceMemoryProperties memory = {};
    api.getPhysicalDeviceMemoryProperties(handle, &memory);
    const uint32_t heaps = memory.memoryHeapCount < VK_MAX_MEMORY_HEAPS ? memory.memoryHeapCount : VK_MAX_MEMORY_HEAPS;
    for (uint32_t i = 0; i < heaps; ++i)
        d.memoryHeaps.push_back({memory.memoryHeaps[i].size, memory.memoryHeaps[i].flags});
    const uint32_t types = memory.memoryTypeCount < VK_MAX_MEMORY_TYPES ? memory.memoryTypeCount : VK_MAX_MEMORY_TYPES;
    for (uint32_t i = 0; i < types; ++i)
        d.memoryTypes.push_back({memory.memoryTypes[i].propertyFlags, memory.memoryTypes[i].heapIndex});
}

// How the instance offers vkGetPhysicalDeviceProperties2.
struct Properties2 {
    bool core = false;  // a Vulkan 1.1 instance asking for 1.3: for devices of 1.1 and later
    bool khr = false;   // a 1.0 instance with VK_KHR_get_physical_device_properties2: for every device
};

void readDevice(const VulkanApi& api, VkPhysicalDevice handle, Properties2 instance, VulkanDeviceInfo& d) {
    d.extensions = extensionList(enumerate<VkExtensionProperties>(
        [&](uint32_t* n, VkExtensionProperties* p) {
            return api.enumerateDeviceExtensionProperties(handle, nullptr, n, p);
        },
        kVulkanMaxExtensions));
    // The core properties first: the device's own API version decides whether
    // vkGetPhysicalDeviceProperties2 (Vulkan 1.1) may be used on it.
    // What a core version added may be used on a device of that version
    // when the instance asked for it too (a 1.0 instance asks for 1.0).
    VkPhysicalDeviceProperties core = {};
    api.getPhysicalDeviceProperties(handle, &core);
    d.apiVersion = core.apiVersion;
    const bool core11 = instance.core && vulkanVersionAtLeast(core.apiVersion, 1, 1);
    const bool core12 = instance.core && vulkanVersionAtLeast(core.apiVersion, 1, 2);
    const bool properties2 = api.getPhysicalDeviceProperties2 && (core11 || instance.khr);
    readProperties(api, handle, properties2, core12, d);
    api.getPhysicalDeviceFeatures(handle, &d.features);
    readMemory(api, handle, d);
    const std::vector<VkQueueFamilyProperties> families = [&] {
        std::vector<VkQueueFamilyProperties> out;
        uint32_t count = 0;
        api.getPhysicalDeviceQueueFamilyProperties(handle, &count, nullptr);
        if (count == 0) return out;
        if (count > kVulkanMaxQueueFamilies) count = kVulkanMaxQueueFamilies;
        out.assign(count, VkQueueFamilyProperties{});
        api.getPhysicalDeviceQueueFamilyProperties(handle, &count, out.data());
        if (count < out.size()) out.resize(count);
        return out;
    }();
    for (const VkQueueFamilyProperties& q : families)
        d.queueFamilies.push_back({q.queueFlags, q.queueCount, q.timestampValidBits});
}

// khrProperties2: a 1.0 instance with VK_KHR_get_physical_device_properties2
// enabled, which has the KHR entry point only (a 1.1 command is not allowed
// on it).
bool bindInstance(VulkanApi& api, VkInstance instance, bool khrProperties2) {
    api.destroyInstance = instanceProc<PFN_vkDestroyInstance>(api, instance, "vkDestroyInstance");
    api.enumeratePhysicalDevices = instanceProc<PFN_vkEnumeratePhysicalDevices>(api, instance, "vkEnumeratePhysicalDevices");
    api.getPhysicalDeviceProperties =
        instanceProc<PFN_vkGetPhysicalDeviceProperties>(api, instance, "vkGetPhysicalDeviceProperties");
    api.getPhysicalDeviceProperties2 = instanceProc<PFN_vkGetPhysicalDeviceProperties2>(
        api, instance, khrProperties2 ? "vkGetPhysicalDeviceProperties2KHR" : "vkGetPhysicalDeviceProperties2");
    api.getPhysicalDeviceFeatures = instanceProc<PFN_vkGetPhysicalDeviceFeatures>(api, instance, "vkGetPhysicalDeviceFeatures");
    api.getPhysicalDeviceMemoryProperties =
        instanceProc<PFN_vkGetPhysicalDeviceMemoryProperties>(api, instance, "vkGetPhysicalDeviceMemoryProperties");
    api.getPhysicalDeviceQueueFamilyProperties = instanceProc<PFN_vkGetPhysicalDeviceQueueFamilyProperties>(
        api, instance, "vkGetPhysicalDeviceQueueFamilyProperties");
    api.enumerateDeviceExtensionProperties =
        instanceProc<PFN_vkEnumerateDeviceExtensionProperties>(api, instance, "vkEnumerateDeviceExtensionProperties");
    return api.destroyInstance && api.enumeratePhysicalDevices && api.getPhysicalDeviceProperties &&
           api.getPhysicalDeviceFeatures && api.getPhysicalDeviceMemoryProperties &&
           api.getPhysicalDeviceQueueFamilyProperties && api.enumerateDeviceExtensionProperties;
}

}  // namespace

bool vulkanVersionAtLeast(uint32_t version, uint32_t major, uint32_t minor) {
    if (VK_API_VERSION_VARIANT(version) != 0) return false;
    const uint32_t vMajor = VK_API_VERSION_MAJOR(version);
    return vMajor > major || (vMajor == major && VK_API_VERSION_MINOR(version) >= minor);
}

void bindVulkanGlobals(VulkanApi& api) {
    if (!api.getInstanceProcAddr) return;
    api.enumerateInstanceVersion = instanceProc<PFN_vkEnumerateInstanceVersion>(api, nullptr, "vkEnumerateInstanceVersion");
    api.enumerateInstanceExtensionProperties = instanceProc<PFN_vkEnumerateInstanceExtensionProperties>(
        api, nullptr, "vkEnumerateInstanceExtensionProperties");
    api.enumerateInstanceLayerProperties =
        instanceProc<PFN_vkEnumerateInstanceLayerProperties>(api, nullptr, "vkEnumerateInstanceLayerProperties");
    api.createInstance = instanceProc<PFN_vkCreateInstance>(api, nullptr, "vkCreateInstance");
}

bool fillVulkanInventory(VulkanApi& api, VulkanInventory& inv) {
    inv = VulkanInventory();
    if (!api.getInstanceProcAddr || !api.createInstance || !api.enumerateInstanceExtensionProperties) return false;

    // A Vulkan 1.0 loader has no vkEnumerateInstanceVersion.
    uint32_t version = VK_API_VERSION_1_0;
    if (api.enumerateInstanceVersion && api.enumerateInstanceVersion(&version) != VK_SUCCESS)
        version = VK_API_VERSION_1_0;
    const std::vector<VulkanExtension> extensions = extensionList(enumerate<VkExtensionProperties>(
        [&](uint32_t* n, VkExtensionProperties* p) { return api.enumerateInstanceExtensionProperties(nullptr, n, p); },
        kVulkanMaxExtensions));
    std::vector<VulkanLayer> layers;
    if (api.enumerateInstanceLayerProperties) {
        const std::vector<VkLayerProperties> raw = enumerate<VkLayerProperties>(
            [&](uint32_t* n, VkLayerProperties* p) { return api.enumerateInstanceLayerProperties(n, p); },
            kVulkanMaxLayers);
        for (const VkLayerProperties& l : raw) {
            VulkanLayer layer;
            copyVkText(layer.name, l.layerName);
            copyVkText(layer.description, l.description);
            layer.apiVersion = l.specVersion;
            layer.implementationVersion = l.implementationVersion;
            layers.push_back(layer);
        }
    }

    // A 1.0 instance must ask for 1.0; a newer one may ask for any version
    // and the devices answer with their own. Without core
    // vkGetPhysicalDeviceProperties2 the KHR extension gives it.
    const bool core11 = vulkanVersionAtLeast(version, 1, 1);
    const char* enabled[2] = {};
    uint32_t enabledCount = 0;
    const bool khrProperties2 = !core11 && listed(extensions, VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME);
    if (khrProperties2) enabled[enabledCount++] = VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME;
    VkInstanceCreateFlags flags = 0;
    if (listed(extensions, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME)) {
        enabled[enabledCount++] = VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME;
        flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
    }
    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Pelicor";
    app.pEngineName = "Pelicor";
    app.apiVersion = core11 ? VK_API_VERSION_1_3 : VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.flags = flags;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = enabledCount;
    info.ppEnabledExtensionNames = enabled;
    VkInstance instance = VK_NULL_HANDLE;
    if (api.createInstance(&info, nullptr, &instance) != VK_SUCCESS || instance == VK_NULL_HANDLE) return false;
    if (!bindInstance(api, instance, khrProperties2)) {
        if (api.destroyInstance) api.destroyInstance(instance, nullptr);
        return false;
    }

    inv.available = true;
    inv.instanceVersion = version;
    inv.instanceExtensions = extensions;
    inv.layers = layers;
    Properties2 properties2;
    properties2.core = core11;
    properties2.khr = khrProperties2;
    const std::vector<VkPhysicalDevice> handles = enumerate<VkPhysicalDevice>(
        [&](uint32_t* n, VkPhysicalDevice* p) { return api.enumeratePhysicalDevices(instance, n, p); },
        kVulkanMaxDevices);
    inv.devices.resize(handles.size());
    for (size_t i = 0; i < handles.size(); ++i) readDevice(api, handles[i], properties2, inv.devices[i]);
    api.destroyInstance(instance, nullptr);
    return true;
}

}  // namespace Pelicornm

// The Vulkan inventory over an in-memory runtime: the loader's entry points
// answered from a table of devices, so counts, texts and failures can be
// whatever a faulty driver might give. The number formats are checked
// against the vendors' published schemes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vulkan/VulkanInventory.h"
#include "vulkan/VulkanText.h"

using namespace Pelicornm;

namespace {

struct FakeDevice {
    VkPhysicalDeviceProperties props = {};
    VkPhysicalDeviceFeatures features = {};
    VkPhysicalDeviceMemoryProperties memory = {};
    std::vector<VkQueueFamilyProperties> queues;
    std::vector<VkExtensionProperties> extensions;
    uint32_t reportedExtensionCount = 0;  // 0: the true count
    VkPhysicalDeviceDriverProperties driver = {};
};

struct FakeRuntime {
    uint32_t instanceVersion = VK_API_VERSION_1_3;
    bool hasEnumerateVersion = true;
    std::vector<VkExtensionProperties> instanceExtensions;
    std::vector<VkLayerProperties> layers;
    VkResult createResult = VK_SUCCESS;
    VkResult enumerateDevicesResult = VK_SUCCESS;
    std::vector<FakeDevice> devices;
    int instancesAlive = 0;
    uint32_t askedApiVersion = 0;
    std::vector<std::string> enabledExtensions;
    int properties2Calls = 0;
};

FakeRuntime* g_rt = nullptr;

VkPhysicalDevice handleOf(size_t i) { return reinterpret_cast<VkPhysicalDevice>(static_cast<uintptr_t>(0x1000 + i)); }
FakeDevice& deviceOf(VkPhysicalDevice h) { return g_rt->devices[reinterpret_cast<uintptr_t>(h) - 0x1000]; }

template <typename T>
VkResult answer(const std::vector<T>& items, uint32_t reported, uint32_t* count, T* out) {
    const uint32_t total = reported ? reported : static_cast<uint32_t>(items.size());
    if (!out) {
        *count = total;
        return VK_SUCCESS;
    }
    const uint32_t n = *count < items.size() ? *count : static_cast<uint32_t>(items.size());
    for (uint32_t i = 0; i < n; ++i) out[i] = items[i];
    *count = n;
    return n < total ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL fakeEnumerateInstanceVersion(uint32_t* v) {
    *v = g_rt->instanceVersion;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL fakeEnumerateInstanceExtensions(const char*, uint32_t* n, VkExtensionProperties* p) {
    return answer(g_rt->instanceExtensions, 0, n, p);
}
VKAPI_ATTR VkResult VKAPI_CALL fakeEnumerateLayers(uint32_t* n, VkLayerProperties* p) {
    return answer(g_rt->layers, 0, n, p);
}
VKAPI_ATTR VkResult VKAPI_CALL fakeCreateInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks*,
                                                  VkInstance* out) {
    if (g_rt->createResult != VK_SUCCESS) return g_rt->createResult;
    g_rt->askedApiVersion = info->pApplicationInfo ? info->pApplicationInfo->apiVersion : 0;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i)
        g_rt->enabledExtensions.push_back(info->ppEnabledExtensionNames[i]);
    ++g_rt->instancesAlive;
    *out = reinterpret_cast<VkInstance>(static_cast<uintptr_t>(0x42));
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL fakeDestroyInstance(VkInstance, const VkAllocationCallbacks*) { --g_rt->instancesAlive; }
VKAPI_ATTR VkResult VKAPI_CALL fakeEnumeratePhysicalDevices(VkInstance, uint32_t* n, VkPhysicalDevice* p) {
    if (g_rt->enumerateDevicesResult < 0) return g_rt->enumerateDevicesResult;
    std::vector<VkPhysicalDevice> handles;
    for (size_t i = 0; i < g_rt->devices.size(); ++i) handles.push_back(handleOf(i));
    return answer(handles, 0, n, p);
}
VKAPI_ATTR void VKAPI_CALL fakeGetProperties(VkPhysicalDevice h, VkPhysicalDeviceProperties* p) { *p = deviceOf(h).props; }
VKAPI_ATTR void VKAPI_CALL fakeGetProperties2(VkPhysicalDevice h, VkPhysicalDeviceProperties2* p) {
    ++g_rt->properties2Calls;
    p->properties = deviceOf(h).props;
    for (auto* s = static_cast<VkBaseOutStructure*>(p->pNext); s; s = s->pNext)
        if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES) {
            VkBaseOutStructure* next = s->pNext;
            *reinterpret_cast<VkPhysicalDeviceDriverProperties*>(s) = deviceOf(h).driver;
            s->sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
            s->pNext = next;
        }
}
VKAPI_ATTR void VKAPI_CALL fakeGetFeatures(VkPhysicalDevice h, VkPhysicalDeviceFeatures* f) { *f = deviceOf(h).features; }
VKAPI_ATTR void VKAPI_CALL fakeGetMemory(VkPhysicalDevice h, VkPhysicalDeviceMemoryProperties* m) { *m = deviceOf(h).memory; }
VKAPI_ATTR void VKAPI_CALL fakeGetQueues(VkPhysicalDevice h, uint32_t* n, VkQueueFamilyProperties* p) {
    answer(deviceOf(h).queues, 0, n, p);
}
VKAPI_ATTR VkResult VKAPI_CALL fakeEnumerateDeviceExtensions(VkPhysicalDevice h, const char*, uint32_t* n,
                                                             VkExtensionProperties* p) {
    return answer(deviceOf(h).extensions, deviceOf(h).reportedExtensionCount, n, p);
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL fakeGetInstanceProcAddr(VkInstance instance, const char* name) {
    struct Entry {
        const char* name;
        PFN_vkVoidFunction fn;
        bool global;
    };
    const Entry entries[] = {
        {"vkEnumerateInstanceVersion", reinterpret_cast<PFN_vkVoidFunction>(fakeEnumerateInstanceVersion), true},
        {"vkEnumerateInstanceExtensionProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeEnumerateInstanceExtensions), true},
        {"vkEnumerateInstanceLayerProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeEnumerateLayers), true},
        {"vkCreateInstance", reinterpret_cast<PFN_vkVoidFunction>(fakeCreateInstance), true},
        {"vkDestroyInstance", reinterpret_cast<PFN_vkVoidFunction>(fakeDestroyInstance), false},
        {"vkEnumeratePhysicalDevices", reinterpret_cast<PFN_vkVoidFunction>(fakeEnumeratePhysicalDevices), false},
        {"vkGetPhysicalDeviceProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeGetProperties), false},
        {"vkGetPhysicalDeviceProperties2", reinterpret_cast<PFN_vkVoidFunction>(fakeGetProperties2), false},
        {"vkGetPhysicalDeviceFeatures", reinterpret_cast<PFN_vkVoidFunction>(fakeGetFeatures), false},
        {"vkGetPhysicalDeviceMemoryProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeGetMemory), false},
        {"vkGetPhysicalDeviceQueueFamilyProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeGetQueues), false},
        {"vkEnumerateDeviceExtensionProperties", reinterpret_cast<PFN_vkVoidFunction>(fakeEnumerateDeviceExtensions), false},
    };
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) != 0) continue;
        if (e.global != (instance == VK_NULL_HANDLE)) return nullptr;
        if (e.fn == reinterpret_cast<PFN_vkVoidFunction>(fakeEnumerateInstanceVersion) && !g_rt->hasEnumerateVersion)
            return nullptr;
        return e.fn;
    }
    return nullptr;
}

VkExtensionProperties ext(const char* name, uint32_t version) {
    VkExtensionProperties e = {};
    std::strncpy(e.extensionName, name, sizeof e.extensionName - 1);
    e.specVersion = version;
    return e;
}

FakeDevice discreteGpu() {
    FakeDevice d;
    std::strcpy(d.props.deviceName, "Fake GeForce");
    d.props.deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    d.props.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 260);
    d.props.driverVersion = (535u << 22) | (98u << 14);
    d.props.vendorID = 0x10DE;
    d.props.deviceID = 0x2684;
    d.props.limits.maxImageDimension2D = 32768;
    d.props.limits.maxComputeWorkGroupCount[0] = 2147483647;
    d.props.limits.maxComputeWorkGroupCount[1] = 65535;
    d.props.limits.maxComputeWorkGroupCount[2] = 65535;
    d.props.limits.framebufferColorSampleCounts = VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_2_BIT | VK_SAMPLE_COUNT_4_BIT | VK_SAMPLE_COUNT_8_BIT;
    d.props.limits.maxSamplerAnisotropy = 16.0f;
    d.features.geometryShader = VK_TRUE;
    d.features.inheritedQueries = VK_TRUE;
    d.memory.memoryHeapCount = 2;
    d.memory.memoryHeaps[0] = {24ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    d.memory.memoryHeaps[1] = {32ull << 30, 0};
    d.memory.memoryTypeCount = 1;
    d.memory.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    d.queues.push_back({VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT, 16, 64, {1, 1, 1}});
    d.queues.push_back({VK_QUEUE_TRANSFER_BIT, 2, 64, {1, 1, 1}});
    d.extensions = {ext("VK_KHR_swapchain", 70), ext("VK_KHR_driver_properties", 1)};
    d.driver.driverID = VK_DRIVER_ID_NVIDIA_PROPRIETARY;
    std::strcpy(d.driver.driverName, "NVIDIA");
    std::strcpy(d.driver.driverInfo, "535.98");
    return d;
}

FakeDevice cpuDevice() {
    FakeDevice d;
    std::strcpy(d.props.deviceName, "Fake CPU rasteriser");
    d.props.deviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;
    d.props.apiVersion = VK_MAKE_API_VERSION(0, 1, 0, 2);
    d.props.driverVersion = VK_MAKE_VERSION(0, 0, 1);
    d.props.vendorID = VK_VENDOR_ID_MESA;
    d.queues.push_back({VK_QUEUE_GRAPHICS_BIT, 1, 64, {1, 1, 1}});
    return d;
}

class VulkanInventoryTest : public ::testing::Test {
protected:
    void SetUp() override { g_rt = &rt; }
    void TearDown() override { g_rt = nullptr; }
    bool fill() {
        VulkanApi api;
        api.getInstanceProcAddr = fakeGetInstanceProcAddr;
        bindVulkanGlobals(api);
        return fillVulkanInventory(api, inv);
    }
    FakeRuntime rt;
    VulkanInventory inv;
};

TEST_F(VulkanInventoryTest, TwoDevicesEveryFactAndTheInstanceDestroyed) {
    rt.instanceExtensions = {ext("VK_KHR_surface", 25), ext("VK_KHR_get_physical_device_properties2", 2)};
    VkLayerProperties layer = {};
    std::strcpy(layer.layerName, "VK_LAYER_FAKE_check");
    std::strcpy(layer.description, "checks");
    layer.specVersion = VK_MAKE_API_VERSION(0, 1, 3, 211);
    layer.implementationVersion = 3;
    rt.layers = {layer};
    rt.devices = {discreteGpu(), cpuDevice()};
    ASSERT_TRUE(fill());
    EXPECT_EQ(0, rt.instancesAlive);
    EXPECT_EQ(VK_API_VERSION_1_3, rt.askedApiVersion);
    EXPECT_TRUE(inv.available);
    EXPECT_EQ("1.3.0", formatVulkanApiVersion(inv.instanceVersion));
    ASSERT_EQ(2u, inv.instanceExtensions.size());
    EXPECT_STREQ("VK_KHR_surface", inv.instanceExtensions[0].name);
    EXPECT_EQ(25u, inv.instanceExtensions[0].version);
    ASSERT_EQ(1u, inv.layers.size());
    EXPECT_STREQ("VK_LAYER_FAKE_check", inv.layers[0].name);
    EXPECT_EQ(3u, inv.layers[0].implementationVersion);

    ASSERT_EQ(2u, inv.devices.size());
    const VulkanDeviceInfo& gpu = inv.devices[0];
    EXPECT_STREQ("Fake GeForce", gpu.name);
    EXPECT_EQ("Discrete GPU", vulkanDeviceTypeText(gpu.type));
    EXPECT_EQ("1.3.260", formatVulkanApiVersion(gpu.apiVersion));
    EXPECT_EQ("535.98.0.0", formatVulkanDriverVersion(gpu.vendorId, gpu.driverId, gpu.driverVersion));
    EXPECT_EQ("0x10DE", formatVulkanId(gpu.vendorId));
    EXPECT_EQ("0x2684", formatVulkanId(gpu.deviceId));
    ASSERT_TRUE(gpu.hasDriverProperties);
    EXPECT_STREQ("NVIDIA", gpu.driverName);
    EXPECT_STREQ("535.98", gpu.driverInfo);
    EXPECT_EQ(32768u, gpu.limits.maxImageDimension2D);
    ASSERT_EQ(2u, gpu.memoryHeaps.size());
    EXPECT_EQ(24ull << 30, gpu.memoryHeaps[0].size);
    EXPECT_EQ(24ull << 30, vulkanDeviceLocalBytes(gpu));
    ASSERT_EQ(2u, gpu.queueFamilies.size());
    EXPECT_EQ("GRAPHICS | COMPUTE | TRANSFER", formatVulkanQueueFlags(gpu.queueFamilies[0].flags));
    EXPECT_EQ(16u, gpu.queueFamilies[0].count);
    ASSERT_EQ(2u, gpu.extensions.size());
    EXPECT_STREQ("VK_KHR_driver_properties", gpu.extensions[1].name);
    EXPECT_EQ(2, vulkanFeatureCount(gpu.features));

    // A Vulkan 1.0 device is never asked through vkGetPhysicalDeviceProperties2.
    const VulkanDeviceInfo& cpu = inv.devices[1];
    EXPECT_STREQ("Fake CPU rasteriser", cpu.name);
    EXPECT_FALSE(cpu.hasDriverProperties);
    EXPECT_EQ(1, rt.properties2Calls);
    EXPECT_EQ("0x10005 (Mesa)", formatVulkanVendor(cpu.vendorId));
    EXPECT_EQ("0.0.1", formatVulkanDriverVersion(cpu.vendorId, cpu.driverId, cpu.driverVersion));
}

TEST_F(VulkanInventoryTest, AVulkan10LoaderAsksFor10AndEnablesProperties2) {
    rt.hasEnumerateVersion = false;
    rt.instanceExtensions = {ext("VK_KHR_get_physical_device_properties2", 2)};
    rt.devices = {cpuDevice()};
    ASSERT_TRUE(fill());
    EXPECT_EQ(VK_API_VERSION_1_0, rt.askedApiVersion);
    ASSERT_EQ(1u, rt.enabledExtensions.size());
    EXPECT_EQ("VK_KHR_get_physical_device_properties2", rt.enabledExtensions[0]);
    EXPECT_EQ("1.0.0", formatVulkanApiVersion(inv.instanceVersion));
}

TEST_F(VulkanInventoryTest, FailuresLeaveTheFactsEmpty) {
    rt.devices = {discreteGpu()};
    rt.createResult = VK_ERROR_INCOMPATIBLE_DRIVER;
    EXPECT_FALSE(fill());
    EXPECT_FALSE(inv.available);
    EXPECT_TRUE(inv.devices.empty());

    // A failing device enumeration: an instance, no device, nothing leaked.
    rt.createResult = VK_SUCCESS;
    rt.enumerateDevicesResult = VK_ERROR_INITIALIZATION_FAILED;
    EXPECT_TRUE(fill());
    EXPECT_TRUE(inv.available);
    EXPECT_TRUE(inv.devices.empty());
    EXPECT_EQ(0, rt.instancesAlive);

    // No loader entry point at all.
    VulkanApi none;
    EXPECT_FALSE(fillVulkanInventory(none, inv));
}

TEST_F(VulkanInventoryTest, OversizedTextsAndCountsAreCut) {
    FakeDevice d = discreteGpu();
    std::memset(d.props.deviceName, 'N', sizeof d.props.deviceName);  // no terminator
    std::memset(d.driver.driverInfo, 'I', sizeof d.driver.driverInfo);
    d.memory.memoryHeapCount = 1000;  // past VK_MAX_MEMORY_HEAPS
    d.memory.memoryTypeCount = 1000;
    d.extensions.clear();
    for (uint32_t i = 0; i < kVulkanMaxExtensions + 5; ++i) d.extensions.push_back(ext("VK_EXT_many", i));
    d.reportedExtensionCount = 1u << 30;  // a count no buffer should be sized by
    rt.devices = {d};
    ASSERT_TRUE(fill());
    const VulkanDeviceInfo& got = inv.devices[0];
    EXPECT_EQ(VK_MAX_PHYSICAL_DEVICE_NAME_SIZE - 1, std::strlen(got.name));
    EXPECT_EQ(VK_MAX_DRIVER_INFO_SIZE - 1, std::strlen(got.driverInfo));
    EXPECT_EQ(VK_MAX_MEMORY_HEAPS, got.memoryHeaps.size());
    EXPECT_EQ(VK_MAX_MEMORY_TYPES, got.memoryTypes.size());
    EXPECT_EQ(kVulkanMaxExtensions, got.extensions.size());
}

// Driver versions by the vendors' published schemes.
TEST(VulkanText, DriverVersionSchemes) {
    struct Case {
        uint32_t vendor, driverId, version;
        const char* text;
    } cases[] = {
        {0x10DE, VK_DRIVER_ID_NVIDIA_PROPRIETARY, (535u << 22) | (98u << 14), "535.98.0.0"},
        {0x10DE, 0, (472u << 22) | (12u << 14) | (3u << 6) | 5u, "472.12.3.5"},
        {0x8086, VK_DRIVER_ID_INTEL_PROPRIETARY_WINDOWS, (100u << 14) | 9466u, "100.9466"},
        {0x8086, 0, (31u << 14) | 101u, "31.101"},
        // Intel's open driver and NVIDIA's open one use the standard scheme.
        {0x8086, VK_DRIVER_ID_INTEL_OPEN_SOURCE_MESA, VK_MAKE_VERSION(23, 1, 2), "23.1.2"},
        {0x10DE, VK_DRIVER_ID_MESA_NVK, VK_MAKE_VERSION(24, 0, 0), "24.0.0"},
        {0x1002, VK_DRIVER_ID_AMD_PROPRIETARY, VK_MAKE_VERSION(2, 0, 279), "2.0.279"},
        {VK_VENDOR_ID_MESA, VK_DRIVER_ID_MESA_LLVMPIPE, 1, "0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, formatVulkanDriverVersion(c.vendor, c.driverId, c.version)) << c.text;
}

TEST(VulkanText, VersionsIdsFlagsAndLimits) {
    EXPECT_EQ("1.3.230", formatVulkanApiVersion(VK_MAKE_API_VERSION(0, 1, 3, 230)));
    EXPECT_EQ("1.2.0 (variant 1)", formatVulkanApiVersion(VK_MAKE_API_VERSION(1, 1, 2, 0)));
    EXPECT_EQ("0x10005", formatVulkanId(0x10005));
    EXPECT_EQ("0x0000", formatVulkanId(0));
    EXPECT_EQ("0x1234", formatVulkanVendor(0x1234));
    EXPECT_EQ("none", formatVulkanQueueFlags(0));
    EXPECT_EQ("TRANSFER | 0x10000", formatVulkanQueueFlags(VK_QUEUE_TRANSFER_BIT | 0x10000));
    EXPECT_EQ("DEVICE_LOCAL | HOST_VISIBLE",
              formatVulkanMemoryPropertyFlags(VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT));
    EXPECT_EQ("1, 4, 64", formatVulkanSampleCounts(VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_4_BIT | VK_SAMPLE_COUNT_64_BIT));
    EXPECT_EQ("CPU", vulkanDeviceTypeText(VK_PHYSICAL_DEVICE_TYPE_CPU));
    EXPECT_EQ("VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU", vulkanDeviceTypeName(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU));

    const FakeDevice gpu = discreteGpu();
    size_t count = 0;
    const VulkanLimitRow* rows = vulkanLimitRows(&count);
    std::string workGroups, anisotropy, samples;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = rows[i].name;
        if (name == "maxComputeWorkGroupCount") workGroups = formatVulkanLimit(gpu.props.limits, rows[i]);
        if (name == "maxSamplerAnisotropy") anisotropy = formatVulkanLimit(gpu.props.limits, rows[i]);
        if (name == "framebufferColorSampleCounts") samples = formatVulkanLimit(gpu.props.limits, rows[i]);
    }
    EXPECT_EQ("2147483647 x 65535 x 65535", workGroups);
    EXPECT_EQ("16", anisotropy);
    EXPECT_EQ("1, 2, 4, 8", samples);
}

}  // namespace

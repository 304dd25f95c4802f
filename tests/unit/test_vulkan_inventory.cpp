// The Vulkan inventory over an in-memory runtime: the loader's entry points
// answered from a table of devices, so counts, texts and failures can be
// whatever a faulty driver might give. The number formats are checked
// against the vendors' published schemes. Then what is made of the
// inventory: pelicor's JSON, the viewer's page texts and its controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DialogTemplate.h"
#include "EngineReport.h"
#include "TextCoding.h"
#include "core/Utf8.h"
#include "inventory/VulkanProbe.h"
#include "pages/PageCommon.h"
#include "pages/PageFill.h"
#include "pages/Pages.h"
#include "pages/VulkanPageText.h"
#include "quarvel_pages_ids.h"
#include "quarvel_vulkan_ids.h"
#include "vulkan/VulkanInventory.h"
#include "vulkan/VulkanLines.h"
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
    int properties2Calls = 0;     // vkGetPhysicalDeviceProperties2 (core 1.1)
    int properties2KhrCalls = 0;  // vkGetPhysicalDeviceProperties2KHR
    int driverPropertiesAsked = 0;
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
void answerProperties2(VkPhysicalDevice h, VkPhysicalDeviceProperties2* p) {
    p->properties = deviceOf(h).props;
    for (auto* s = static_cast<VkBaseOutStructure*>(p->pNext); s; s = s->pNext)
        if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES) {
            ++g_rt->driverPropertiesAsked;
            VkBaseOutStructure* next = s->pNext;
            *reinterpret_cast<VkPhysicalDeviceDriverProperties*>(s) = deviceOf(h).driver;
            s->sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
            s->pNext = next;
        }
}
VKAPI_ATTR void VKAPI_CALL fakeGetProperties2(VkPhysicalDevice h, VkPhysicalDeviceProperties2* p) {
    ++g_rt->properties2Calls;
    answerProperties2(h, p);
}
VKAPI_ATTR void VKAPI_CALL fakeGetProperties2Khr(VkPhysicalDevice h, VkPhysicalDeviceProperties2* p) {
    ++g_rt->properties2KhrCalls;
    answerProperties2(h, p);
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
        // A loader answers for the core name whatever the instance's version.
        {"vkGetPhysicalDeviceProperties2", reinterpret_cast<PFN_vkVoidFunction>(fakeGetProperties2), false},
        {"vkGetPhysicalDeviceProperties2KHR", reinterpret_cast<PFN_vkVoidFunction>(fakeGetProperties2Khr), false},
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
        // The KHR alias exists where its extension was enabled.
        if (e.fn == reinterpret_cast<PFN_vkVoidFunction>(fakeGetProperties2Khr) &&
            std::find(g_rt->enabledExtensions.begin(), g_rt->enabledExtensions.end(),
                      "VK_KHR_get_physical_device_properties2") == g_rt->enabledExtensions.end())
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

// Which vkGetPhysicalDeviceProperties2 the inventory calls, and whether it
// asks for the driver properties (core in Vulkan 1.2), by the versions of
// the instance and the device: what a core version added may be used where
// the instance asked for that version and the device has it; a 1.0 instance
// has the KHR entry point only; a version of another variant is no Vulkan
// version at all.
TEST_F(VulkanInventoryTest, Properties2ByTheVersionsOfInstanceAndDevice) {
    const uint32_t v10 = VK_MAKE_API_VERSION(0, 1, 0, 2), v12 = VK_MAKE_API_VERSION(0, 1, 2, 0);
    const uint32_t variant1 = VK_MAKE_API_VERSION(1, 1, 2, 0);
    struct Case {
        const char* what;
        bool loader10;             // no vkEnumerateInstanceVersion
        uint32_t instanceVersion;  // else what it answers
        bool khrOffered;           // VK_KHR_get_physical_device_properties2
        uint32_t deviceVersion;
        bool driverExtension;      // the device lists VK_KHR_driver_properties
        uint32_t asked;            // VkApplicationInfo::apiVersion
        int coreCalls, khrCalls;
        bool driverProperties;
    } cases[] = {
        {"1.0 loader + KHR, 1.2 device with the driver extension", true, 0, true, v12, true, VK_API_VERSION_1_0, 0, 1,
         true},
        // Nothing for vkGetPhysicalDeviceProperties2 to chain: not called.
        {"1.0 loader + KHR, 1.2 device without it", true, 0, true, v12, false, VK_API_VERSION_1_0, 0, 0, false},
        {"1.0 loader without KHR, 1.2 device", true, 0, false, v12, true, VK_API_VERSION_1_0, 0, 0, false},
        {"1.3 loader, 1.2 device", false, VK_API_VERSION_1_3, true, v12, false, VK_API_VERSION_1_3, 1, 0, true},
        {"1.3 loader, 1.0 device", false, VK_API_VERSION_1_3, true, v10, true, VK_API_VERSION_1_3, 0, 0, false},
        {"1.3 loader, device of variant 1", false, VK_API_VERSION_1_3, true, variant1, true, VK_API_VERSION_1_3, 0, 0,
         false},
        {"instance of variant 1 + KHR, 1.2 device", false, VK_MAKE_API_VERSION(1, 1, 3, 0), true, v12, true,
         VK_API_VERSION_1_0, 0, 1, true},
    };
    for (const Case& c : cases) {
        rt = FakeRuntime();
        rt.hasEnumerateVersion = !c.loader10;
        rt.instanceVersion = c.instanceVersion;
        if (c.khrOffered) rt.instanceExtensions = {ext("VK_KHR_get_physical_device_properties2", 2)};
        FakeDevice d = cpuDevice();
        d.props.apiVersion = c.deviceVersion;
        if (c.driverExtension) d.extensions = {ext("VK_KHR_driver_properties", 1)};
        d.driver.driverID = VK_DRIVER_ID_MESA_LLVMPIPE;
        std::strcpy(d.driver.driverName, "llvmpipe");
        rt.devices = {d};
        ASSERT_TRUE(fill()) << c.what;
        ASSERT_EQ(1u, inv.devices.size()) << c.what;
        EXPECT_EQ(c.asked, rt.askedApiVersion) << c.what;
        EXPECT_EQ(c.coreCalls, rt.properties2Calls) << c.what;
        EXPECT_EQ(c.khrCalls, rt.properties2KhrCalls) << c.what;
        EXPECT_EQ(c.driverProperties ? 1 : 0, rt.driverPropertiesAsked) << c.what;
        EXPECT_EQ(c.driverProperties, inv.devices[0].hasDriverProperties) << c.what;
        EXPECT_STREQ(c.driverProperties ? "llvmpipe" : "", inv.devices[0].driverName) << c.what;
        EXPECT_STREQ("Fake CPU rasteriser", inv.devices[0].name) << c.what;
        EXPECT_EQ(c.deviceVersion, inv.devices[0].apiVersion) << c.what;
        EXPECT_EQ(0, rt.instancesAlive) << c.what;
    }
}

TEST(VulkanText, VersionsCompareByMajorAndMinorOfVariant0) {
    struct Case {
        uint32_t version, major, minor;
        bool atLeast;
    } cases[] = {
        {VK_MAKE_API_VERSION(0, 1, 1, 0), 1, 1, true},   {VK_MAKE_API_VERSION(0, 1, 0, 4095), 1, 1, false},
        {VK_MAKE_API_VERSION(0, 1, 3, 0), 1, 2, true},   {VK_MAKE_API_VERSION(0, 2, 0, 0), 1, 3, true},
        {VK_MAKE_API_VERSION(1, 1, 3, 0), 1, 1, false},  {VK_MAKE_API_VERSION(7, 1, 0, 0), 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.atLeast, vulkanVersionAtLeast(c.version, c.major, c.minor))
            << formatVulkanApiVersion(c.version) << " >= " << c.major << "." << c.minor;
}

// The queue flags by the names of the Khronos header's VkQueueFlagBits
// (VK_QUEUE_<NAME>_BIT[_VENDOR]).
TEST(VulkanText, QueueFlagNames) {
    struct Case {
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0x1 | 0x2 | 0x4, "GRAPHICS | COMPUTE | TRANSFER"},
        {0x8 | 0x10, "SPARSE_BINDING | PROTECTED"},
        {0x20, "VIDEO_DECODE"},
        {0x40, "VIDEO_ENCODE"},
        {0x100, "OPTICAL_FLOW"},
        {0x2 | 0x40 | 0x80, "COMPUTE | VIDEO_ENCODE | 0x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, formatVulkanQueueFlags(c.flags)) << c.flags;
}

// ------------------------------------------------------------ UTF-8 texts

TEST(Utf8, WholeLengthLeavesOutTheHeadOfACutCharacter) {
    struct Case {
        const char* text;
        size_t whole;
    } cases[] = {
        {"abc", 3},
        {"ab\xC3", 2},                 // e acute cut after its first byte
        {"ab\xC3\xA9", 4},             // and whole
        {"\xE2\x84", 0},               // U+2122 cut after two of three bytes
        {"x\xE2\x84\xA2", 4},
        {"\xF0\x9D\x84", 0},           // U+1D11E cut after three of four
        {"\xF0\x9D\x84\x9E", 4},
        {"a\x80", 2},                  // a stray continuation byte: not a cut, kept
        {"a\xFF", 2},                  // no UTF-8 at all: kept
    };
    for (const Case& c : cases) EXPECT_EQ(c.whole, utf8WholeLength(c.text, std::strlen(c.text))) << c.text;
}

TEST_F(VulkanInventoryTest, ABoundedCopyNeverEndsInsideACharacter) {
    FakeDevice d = discreteGpu();
    // 253 bytes, then U+2122 (three bytes) filling the array: a copy of 255
    // bytes at most would end with two bytes of it.
    std::memset(d.props.deviceName, 'N', sizeof d.props.deviceName);
    std::memcpy(d.props.deviceName + sizeof d.props.deviceName - 3, "\xE2\x84\xA2", 3);
    // U+2122 whole just before the cut: kept.
    std::memset(d.driver.driverName, 'D', sizeof d.driver.driverName);
    std::memcpy(d.driver.driverName + sizeof d.driver.driverName - 4, "\xE2\x84\xA2", 3);
    // Bytes that are no UTF-8 at all, not cut: kept for the views to replace.
    std::strcpy(d.driver.driverInfo, "Mesa \xFF\xFE");
    rt.devices = {d};
    ASSERT_TRUE(fill());
    const VulkanDeviceInfo& got = inv.devices[0];
    EXPECT_EQ(VK_MAX_PHYSICAL_DEVICE_NAME_SIZE - 3, std::strlen(got.name));
    EXPECT_EQ('N', got.name[VK_MAX_PHYSICAL_DEVICE_NAME_SIZE - 4]);
    EXPECT_EQ(VK_MAX_DRIVER_NAME_SIZE - 1, std::strlen(got.driverName));
    EXPECT_EQ(std::string("\xE2\x84\xA2"), std::string(got.driverName + VK_MAX_DRIVER_NAME_SIZE - 4));
    EXPECT_STREQ("Mesa \xFF\xFE", got.driverInfo);
}

VulkanInventory utf8Inventory() {
    VulkanInventory inv;
    inv.available = true;
    inv.instanceVersion = VK_MAKE_API_VERSION(0, 1, 3, 0);
    VulkanLayer layer;
    std::strcpy(layer.name, "VK_LAYER_FAKE_check");
    std::strcpy(layer.description, "cut \xE2\x84");  // U+2122 cut by a copy
    inv.layers = {layer};
    VulkanDeviceInfo d;
    std::strcpy(d.name, "Fake\xE2\x84\xA2 GPU");  // U+2122
    d.type = VK_PHYSICAL_DEVICE_TYPE_CPU;
    d.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 260);
    d.hasDriverProperties = true;
    std::strcpy(d.driverName, "fake");
    std::strcpy(d.driverInfo, "Caf\xC3\xA9 \xFF\xFE build");  // e acute, then no UTF-8
    inv.devices = {d};
    return inv;
}

// pelicor --json: texts that are not UTF-8 come out as U+FFFD, never as an
// exception, and the document reads back under a strict parser.
TEST(VulkanJson, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    report::Json doc;
    doc["vulkan"] = report::vulkanJson(utf8Inventory());
    std::string text;
    ASSERT_NO_THROW(text = report::formatJson(doc));
    nlohmann::json back;
    ASSERT_NO_THROW(back = nlohmann::json::parse(text)) << text;
    const nlohmann::json& device = back["vulkan"]["devices"][0];
    EXPECT_EQ("Fake\xE2\x84\xA2 GPU", device["name"].get<std::string>());
    const std::string info = device["driver_info"].get<std::string>();
    EXPECT_EQ(0u, info.find("Caf\xC3\xA9 ")) << info;
    EXPECT_NE(std::string::npos, info.find("\xEF\xBF\xBD")) << info;  // U+FFFD
    EXPECT_EQ(std::string::npos, info.find('\xFF')) << info;
    EXPECT_EQ(info.size() - 6, info.rfind(" build")) << info;
    const std::string description = back["vulkan"]["layers"][0]["description"].get<std::string>();
    EXPECT_EQ("cut \xEF\xBF\xBD", description.substr(0, 7)) << description;
}

// ------------------------------------------------------------ the viewer

using quarvel::PageFill;

// While the probe runs the page shows "..." and nothing that would ask for
// a device: no device control, "Details..." among them, is enabled.
TEST(VulkanPageText, WhileTheProbeRunsEveryDeviceControlIsDisabled) {
    PageFill fill;
    quarvel::fillVulkanPage(VulkanInventory(), false, &fill);
    EXPECT_STREQ("Number of Vulkan devices: ...", fill.textOf(IDC_VULKAN_DEVICE_COUNT));
    for (int id : {IDC_VULKAN_DETAILS_BUTTON, IDC_VULKAN_DEVICE_COMBO, IDC_VULKAN_NAME_LABEL, IDC_VULKAN_DEVICE_GROUP})
        EXPECT_EQ(0, fill.enabledState(id)) << id;
    EXPECT_EQ("...", quarvel::adapterVulkanText(VulkanInventory(), false));
}

// The page, the GPU page's row, the report and the JSON say the same thing:
// no loader is no Vulkan; an instance without devices is Vulkan with none.
TEST(VulkanPageText, AnInstanceWithoutDevicesIsVulkanWithNone) {
    VulkanInventory none;
    VulkanInventory empty;
    empty.available = true;
    empty.instanceVersion = VK_MAKE_API_VERSION(0, 1, 3, 0);
    struct Case {
        const VulkanInventory& inv;
        const char* count;
        const char* instance;
        const char* row;
        bool available;
    } cases[] = {
        {none, "No Vulkan support", "", "No Vulkan support", false},
        {empty, "Number of Vulkan devices: 0", "1.3.0 - 0 extensions, 0 layers", "1.3.0 - 0 devices", true},
    };
    for (const Case& c : cases) {
        PageFill fill;
        quarvel::fillVulkanPage(c.inv, true, &fill);
        EXPECT_STREQ(c.count, fill.textOf(IDC_VULKAN_DEVICE_COUNT));
        EXPECT_STREQ(c.instance, fill.textOf(IDC_VULKAN_INSTANCE));
        EXPECT_EQ(0, fill.enabledState(IDC_VULKAN_DETAILS_BUTTON)) << c.count;
        EXPECT_EQ(c.available ? 1 : 0, fill.enabledState(IDC_VULKAN_INSTANCE_LABEL)) << c.count;
        EXPECT_EQ(c.row, quarvel::adapterVulkanText(c.inv, true));
        const nlohmann::json json = nlohmann::json::parse(report::formatJson(report::vulkanJson(c.inv)));
        EXPECT_EQ(c.available, json["available"].get<bool>());
        EXPECT_EQ(0u, json["devices"].size());
    }
}

// Reading the inventory before the start-up probe has taken it gives the
// empty inventory at once: a reader (the UI thread) never loads the runtime
// nor waits for it. A process of its own: the inventory is process-wide.
TEST(VulkanProbe, ReadingNeverTakesTheInventory) {
    EXPECT_EXIT(
        {
            const VulkanInventory& got = quarvel::vulkanInventory();
            int faults = 0;
            if (got.available || !got.devices.empty()) faults |= 1;
            if (quarvel::vulkanProbeDone()) faults |= 2;
            std::exit(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

std::wstring wideTextOf(HWND dialog, int id) {
    wchar_t buffer[512] = {};
    GetDlgItemTextW(dialog, id, buffer, 512);
    return buffer;
}

// The runtime's texts are UTF-8: the page's fields, its device list, the GPU
// page's row and the detailed window's list show their characters.
TEST(VulkanPageDialog, RuntimeTextsShowTheirCharacters) {
    using quarvel_test::DialogTemplate;
    quarvel::setVulkanInventory(utf8Inventory());
    DialogTemplate t;
    t.add(quarvel_test::kComboBoxAtom, IDC_VULKAN_DEVICE_COMBO, CBS_DROPDOWNLIST | WS_VSCROLL);
    for (int id : {IDC_VULKAN_DEVICE_COUNT, IDC_VULKAN_INSTANCE, IDC_VULKAN_NAME, IDC_VULKAN_DRIVER_INFO,
                   IDC_ADAPTER_VULKAN})
        t.add(quarvel_test::kEditAtom, id, ES_READONLY | ES_AUTOHSCROLL);
    t.add(quarvel_test::kButtonAtom, IDC_VULKAN_DETAILS_BUTTON, BS_PUSHBUTTON);
    HWND page = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.get(), nullptr, quarvel::vulkanPageProc, 0);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(L"Fake\u2122 GPU", wideTextOf(page, IDC_VULKAN_NAME));
    EXPECT_EQ(L"fake - Caf\u00E9 \uFFFD\uFFFD build", wideTextOf(page, IDC_VULKAN_DRIVER_INFO));
    EXPECT_EQ(L"Number of Vulkan devices: 1", wideTextOf(page, IDC_VULKAN_DEVICE_COUNT));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_VULKAN_DETAILS_BUTTON)));
    wchar_t item[256] = {};
    SendDlgItemMessageW(page, IDC_VULKAN_DEVICE_COMBO, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::wstring(L"1: Fake\u2122 GPU"), item);
    quarvel::showAdapterVulkanRow(page);
    EXPECT_EQ(L"1.3.260 - Fake\u2122 GPU", wideTextOf(page, IDC_ADAPTER_VULKAN));
    DestroyWindow(page);

    HWND list = CreateWindowExW(0, L"LISTBOX", nullptr, WS_POPUP | LBS_HASSTRINGS, 0, 0, 200, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, list);
    quarvel::fillDetailList(list, vulkanDetailLines(utf8Inventory()), quarvel::TextCoding::Utf8);
    std::vector<std::wstring> lines;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        wchar_t line[600] = {};
        if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 600)
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    DestroyWindow(list);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::wstring(L"\tName: Fake\u2122 GPU")));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     std::wstring(L"\tDriver info: Caf\u00E9 \uFFFD\uFFFD build")));
    quarvel::setVulkanInventory(VulkanInventory());
}

}  // namespace

// How the Vulkan inventory's numbers read: versions, vendor IDs, device
// types, flag words, and the tables of the limits and features every view
// (page, report, XML, JSON) prints in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vulkan/VulkanInventory.h"

namespace Pelicornm {

// An API version as major.minor.patch ("1.3.230"); a non-zero variant
// follows as " (variant N)".
std::string formatVulkanApiVersion(uint32_t version);

// The driver version by its vendor's scheme:
//  - NVIDIA (0x10DE) with its own driver: 10.8.8.6 bits, "535.98.0.0";
//  - Intel (0x8086) with its Windows driver: 18.14 bits, "100.9466";
//  - any other: major.minor.patch of VK_MAKE_VERSION ("0.0.1").
// driverId 0 (no driver properties) counts as the vendor's own driver.
std::string formatVulkanDriverVersion(uint32_t vendorId, uint32_t driverId, uint32_t version);
// The device's driver version by that scheme.
std::string vulkanDriverVersionText(const VulkanDeviceInfo& d);

// "0x10DE", "0x10005": at least four hex digits, never cut.
std::string formatVulkanId(uint32_t id);
// "NVIDIA", "AMD", "Intel", ..., the Khronos vendor IDs ("Mesa"); null when
// unknown.
const char* vulkanVendorName(uint32_t vendorId);
// "0x10005 (Mesa)" or "0x1234".
std::string formatVulkanVendor(uint32_t vendorId);

// "CPU", "Integrated GPU", "Discrete GPU", "Virtual GPU", "Other" (and
// "Unknown (N)").
std::string vulkanDeviceTypeText(uint32_t type);
// The enumerant: "VK_PHYSICAL_DEVICE_TYPE_CPU".
std::string vulkanDeviceTypeName(uint32_t type);

// Flag words joined by " | " ("GRAPHICS | COMPUTE | TRANSFER"); bits
// without a name as one "0x..." word; "none" for 0.
std::string formatVulkanQueueFlags(uint32_t flags);
std::string formatVulkanMemoryPropertyFlags(uint32_t flags);
std::string formatVulkanHeapFlags(uint32_t flags);
// The sample counts of a VkSampleCountFlags mask: "1, 2, 4, 8".
std::string formatVulkanSampleCounts(uint32_t mask);

// ------------------------------------------------------------ limits
enum class VulkanLimitKind {
    Uint,          // uint32_t
    Uint2,         // uint32_t[2]
    Uint3,         // uint32_t[3]
    DeviceSize,    // VkDeviceSize
    Float,         // float
    SampleCounts,  // VkSampleCountFlags
};

struct VulkanLimitRow {
    const char* name;  // the member's name in VkPhysicalDeviceLimits
    VulkanLimitKind kind;
    size_t offset;     // of the member
};

// The limits shown, in order.
const VulkanLimitRow* vulkanLimitRows(size_t* count);
// Element i (0 for single values) as a number (a sample-count mask as is).
double vulkanLimitNumber(const VkPhysicalDeviceLimits& limits, const VulkanLimitRow& row, int i);
// Elements of the row: 1, 2 or 3.
int vulkanLimitElements(const VulkanLimitRow& row);
// "16384", "65535 x 65535 x 65535", "16", "1, 2, 4".
std::string formatVulkanLimit(const VkPhysicalDeviceLimits& limits, const VulkanLimitRow& row);

// ------------------------------------------------------------ features
struct VulkanFeatureRow {
    const char* name;  // the member's name in VkPhysicalDeviceFeatures
    size_t offset;
};

// Every member of VkPhysicalDeviceFeatures, in the structure's order.
const VulkanFeatureRow* vulkanFeatureRows(size_t* count);
bool vulkanFeature(const VkPhysicalDeviceFeatures& features, const VulkanFeatureRow& row);
// How many of the features the device has.
int vulkanFeatureCount(const VkPhysicalDeviceFeatures& features);

// The total of the heaps that are device-local.
uint64_t vulkanDeviceLocalBytes(const VulkanDeviceInfo& d);

}  // namespace Pelicornm

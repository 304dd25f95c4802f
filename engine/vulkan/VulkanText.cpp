// Versions, IDs, flag words and the limit and feature tables of the Vulkan
// inventory.
#include "vulkan/VulkanText.h"

#include <cstring>

#include "core/TextField.h"

namespace Pelicornm {

namespace {

struct FlagName {
    uint32_t bit;
    const char* name;
};

template <size_t N>
std::string flagWords(uint32_t flags, const FlagName (&names)[N]) {
    if (flags == 0) return "none";
    std::string out;
    uint32_t rest = flags;
    for (const FlagName& f : names) {
        if ((flags & f.bit) == 0) continue;
        if (!out.empty()) out += " | ";
        out += f.name;
        rest &= ~f.bit;
    }
    if (rest != 0) {
        if (!out.empty()) out += " | ";
        out += formatString("0x%X", rest);
    }
    return out;
}

// VK_QUEUE_VIDEO_ENCODE_BIT_KHR: headers before the release of
// VK_KHR_video_encode_queue declare it for beta extensions only.
#if defined(VK_KHR_video_encode_queue) || defined(VK_ENABLE_BETA_EXTENSIONS)
constexpr uint32_t kQueueVideoEncodeBit = VK_QUEUE_VIDEO_ENCODE_BIT_KHR;
#else
constexpr uint32_t kQueueVideoEncodeBit = 0x00000040;
#endif

const FlagName kQueueFlags[] = {
    {VK_QUEUE_GRAPHICS_BIT, "GRAPHICS"},
    {VK_QUEUE_COMPUTE_BIT, "COMPUTE"},
    {VK_QUEUE_TRANSFER_BIT, "TRANSFER"},
    {VK_QUEUE_SPARSE_BINDING_BIT, "SPARSE_BINDING"},
    {VK_QUEUE_PROTECTED_BIT, "PROTECTED"},
    {VK_QUEUE_VIDEO_DECODE_BIT_KHR, "VIDEO_DECODE"},
    {kQueueVideoEncodeBit, "VIDEO_ENCODE"},
    {VK_QUEUE_OPTICAL_FLOW_BIT_NV, "OPTICAL_FLOW"},
};

const FlagName kMemoryPropertyFlags[] = {
    {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "DEVICE_LOCAL"},
    {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, "HOST_VISIBLE"},
    {VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, "HOST_COHERENT"},
    {VK_MEMORY_PROPERTY_HOST_CACHED_BIT, "HOST_CACHED"},
    {VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT, "LAZILY_ALLOCATED"},
    {VK_MEMORY_PROPERTY_PROTECTED_BIT, "PROTECTED"},
    {VK_MEMORY_PROPERTY_DEVICE_COHERENT_BIT_AMD, "DEVICE_COHERENT_AMD"},
    {VK_MEMORY_PROPERTY_DEVICE_UNCACHED_BIT_AMD, "DEVICE_UNCACHED_AMD"},
    {VK_MEMORY_PROPERTY_RDMA_CAPABLE_BIT_NV, "RDMA_CAPABLE_NV"},
};

const FlagName kHeapFlags[] = {
    {VK_MEMORY_HEAP_DEVICE_LOCAL_BIT, "DEVICE_LOCAL"},
    {VK_MEMORY_HEAP_MULTI_INSTANCE_BIT, "MULTI_INSTANCE"},
};

constexpr uint32_t kPciVendorNvidia = 0x10DE;
constexpr uint32_t kPciVendorIntel = 0x8086;

#define LIMIT(member, kind) {#member, VulkanLimitKind::kind, offsetof(VkPhysicalDeviceLimits, member)}
const VulkanLimitRow kLimits[] = {
    LIMIT(maxImageDimension1D, Uint),
    LIMIT(maxImageDimension2D, Uint),
    LIMIT(maxImageDimension3D, Uint),
    LIMIT(maxImageDimensionCube, Uint),
    LIMIT(maxImageArrayLayers, Uint),
    LIMIT(maxTexelBufferElements, Uint),
    LIMIT(maxUniformBufferRange, Uint),
    LIMIT(maxStorageBufferRange, Uint),
    LIMIT(maxPushConstantsSize, Uint),
    LIMIT(maxMemoryAllocationCount, Uint),
    LIMIT(maxSamplerAllocationCount, Uint),
    LIMIT(bufferImageGranularity, DeviceSize),
    LIMIT(maxBoundDescriptorSets, Uint),
    LIMIT(maxPerStageResources, Uint),
    LIMIT(maxVertexInputAttributes, Uint),
    LIMIT(maxVertexOutputComponents, Uint),
    LIMIT(maxFragmentOutputAttachments, Uint),
    LIMIT(maxComputeSharedMemorySize, Uint),
    LIMIT(maxComputeWorkGroupCount, Uint3),
    LIMIT(maxComputeWorkGroupInvocations, Uint),
    LIMIT(maxComputeWorkGroupSize, Uint3),
    LIMIT(maxSamplerAnisotropy, Float),
    LIMIT(maxViewports, Uint),
    LIMIT(maxViewportDimensions, Uint2),
    LIMIT(maxFramebufferWidth, Uint),
    LIMIT(maxFramebufferHeight, Uint),
    LIMIT(maxFramebufferLayers, Uint),
    LIMIT(framebufferColorSampleCounts, SampleCounts),
    LIMIT(framebufferDepthSampleCounts, SampleCounts),
    LIMIT(framebufferStencilSampleCounts, SampleCounts),
    LIMIT(sampledImageColorSampleCounts, SampleCounts),
    LIMIT(sampledImageDepthSampleCounts, SampleCounts),
    LIMIT(storageImageSampleCounts, SampleCounts),
    LIMIT(maxColorAttachments, Uint),
    LIMIT(minUniformBufferOffsetAlignment, DeviceSize),
    LIMIT(minStorageBufferOffsetAlignment, DeviceSize),
    LIMIT(nonCoherentAtomSize, DeviceSize),
    LIMIT(timestampPeriod, Float),
};
#undef LIMIT

#define FEATURE(member) {#member, offsetof(VkPhysicalDeviceFeatures, member)}
const VulkanFeatureRow kFeatures[] = {
    FEATURE(robustBufferAccess),
    FEATURE(fullDrawIndexUint32),
    FEATURE(imageCubeArray),
    FEATURE(independentBlend),
    FEATURE(geometryShader),
    FEATURE(tessellationShader),
    FEATURE(sampleRateShading),
    FEATURE(dualSrcBlend),
    FEATURE(logicOp),
    FEATURE(multiDrawIndirect),
    FEATURE(drawIndirectFirstInstance),
    FEATURE(depthClamp),
    FEATURE(depthBiasClamp),
    FEATURE(fillModeNonSolid),
    FEATURE(depthBounds),
    FEATURE(wideLines),
    FEATURE(largePoints),
    FEATURE(alphaToOne),
    FEATURE(multiViewport),
    FEATURE(samplerAnisotropy),
    FEATURE(textureCompressionETC2),
    FEATURE(textureCompressionASTC_LDR),
    FEATURE(textureCompressionBC),
    FEATURE(occlusionQueryPrecise),
    FEATURE(pipelineStatisticsQuery),
    FEATURE(vertexPipelineStoresAndAtomics),
    FEATURE(fragmentStoresAndAtomics),
    FEATURE(shaderTessellationAndGeometryPointSize),
    FEATURE(shaderImageGatherExtended),
    FEATURE(shaderStorageImageExtendedFormats),
    FEATURE(shaderStorageImageMultisample),
    FEATURE(shaderStorageImageReadWithoutFormat),
    FEATURE(shaderStorageImageWriteWithoutFormat),
    FEATURE(shaderUniformBufferArrayDynamicIndexing),
    FEATURE(shaderSampledImageArrayDynamicIndexing),
    FEATURE(shaderStorageBufferArrayDynamicIndexing),
    FEATURE(shaderStorageImageArrayDynamicIndexing),
    FEATURE(shaderClipDistance),
    FEATURE(shaderCullDistance),
    FEATURE(shaderFloat64),
    FEATURE(shaderInt64),
    FEATURE(shaderInt16),
    FEATURE(shaderResourceResidency),
    FEATURE(shaderResourceMinLod),
    FEATURE(sparseBinding),
    FEATURE(sparseResidencyBuffer),
    FEATURE(sparseResidencyImage2D),
    FEATURE(sparseResidencyImage3D),
    FEATURE(sparseResidency2Samples),
    FEATURE(sparseResidency4Samples),
    FEATURE(sparseResidency8Samples),
    FEATURE(sparseResidency16Samples),
    FEATURE(sparseResidencyAliased),
    FEATURE(variableMultisampleRate),
    FEATURE(inheritedQueries),
};
#undef FEATURE
static_assert(sizeof(kFeatures) / sizeof(kFeatures[0]) == sizeof(VkPhysicalDeviceFeatures) / sizeof(VkBool32),
              "one row per member of VkPhysicalDeviceFeatures");

template <typename T>
T readAt(const void* base, size_t offset) {
    T v{};
    std::memcpy(&v, static_cast<const char*>(base) + offset, sizeof(T));
    return v;
}

}  // namespace

std::string formatVulkanApiVersion(uint32_t version) {
    std::string text = formatString("%u.%u.%u", VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version),
                              VK_API_VERSION_PATCH(version));
    if (VK_API_VERSION_VARIANT(version) != 0) text += formatString(" (variant %u)", VK_API_VERSION_VARIANT(version));
    return text;
}

std::string formatVulkanDriverVersion(uint32_t vendorId, uint32_t driverId, uint32_t v) {
    if (vendorId == kPciVendorNvidia && (driverId == 0 || driverId == VK_DRIVER_ID_NVIDIA_PROPRIETARY))
        return formatString("%u.%u.%u.%u", (v >> 22) & 0x3FF, (v >> 14) & 0xFF, (v >> 6) & 0xFF, v & 0x3F);
    if (vendorId == kPciVendorIntel && (driverId == 0 || driverId == VK_DRIVER_ID_INTEL_PROPRIETARY_WINDOWS))
        return formatString("%u.%u", v >> 14, v & 0x3FFF);
    return formatString("%u.%u.%u", VK_VERSION_MAJOR(v), VK_VERSION_MINOR(v), VK_VERSION_PATCH(v));
}

std::string vulkanDriverVersionText(const VulkanDeviceInfo& d) {
    return formatVulkanDriverVersion(d.vendorId, d.driverId, d.driverVersion);
}

std::string formatVulkanId(uint32_t id) { return formatString("0x%04X", id); }

const char* vulkanVendorName(uint32_t vendorId) {
    switch (vendorId) {
    case 0x1002: return "AMD";
    case 0x1010: return "ImgTec";
    case 0x10DE: return "NVIDIA";
    case 0x13B5: return "ARM";
    case 0x5143: return "Qualcomm";
    case 0x8086: return "Intel";
    case VK_VENDOR_ID_VIV: return "Vivante";
    case VK_VENDOR_ID_VSI: return "VeriSilicon";
    case VK_VENDOR_ID_KAZAN: return "Kazan";
    case VK_VENDOR_ID_CODEPLAY: return "Codeplay";
    case VK_VENDOR_ID_MESA: return "Mesa";
    case VK_VENDOR_ID_POCL: return "PoCL";
    default: return nullptr;
    }
}

std::string formatVulkanVendor(uint32_t vendorId) {
    const char* name = vulkanVendorName(vendorId);
    return name ? formatVulkanId(vendorId) + " (" + name + ")" : formatVulkanId(vendorId);
}

std::string vulkanDeviceTypeText(uint32_t type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return "Other";
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "Integrated GPU";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "Discrete GPU";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "Virtual GPU";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "CPU";
    default: return formatString("Unknown (%u)", type);
    }
}

std::string vulkanDeviceTypeName(uint32_t type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return "VK_PHYSICAL_DEVICE_TYPE_OTHER";
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "VK_PHYSICAL_DEVICE_TYPE_CPU";
    default: return formatString("%u", type);
    }
}

std::string formatVulkanQueueFlags(uint32_t flags) { return flagWords(flags, kQueueFlags); }
std::string formatVulkanMemoryPropertyFlags(uint32_t flags) { return flagWords(flags, kMemoryPropertyFlags); }
std::string formatVulkanHeapFlags(uint32_t flags) { return flagWords(flags, kHeapFlags); }

std::string formatVulkanSampleCounts(uint32_t mask) {
    std::string out;
    for (uint32_t bit = 1; bit <= VK_SAMPLE_COUNT_64_BIT; bit <<= 1) {
        if ((mask & bit) == 0) continue;
        if (!out.empty()) out += ", ";
        out += formatString("%u", bit);
    }
    return out.empty() ? "none" : out;
}

const VulkanLimitRow* vulkanLimitRows(size_t* count) {
    if (count) *count = sizeof(kLimits) / sizeof(kLimits[0]);
    return kLimits;
}

int vulkanLimitElements(const VulkanLimitRow& row) {
    return row.kind == VulkanLimitKind::Uint3 ? 3 : row.kind == VulkanLimitKind::Uint2 ? 2 : 1;
}

double vulkanLimitNumber(const VkPhysicalDeviceLimits& limits, const VulkanLimitRow& row, int i) {
    if (i < 0 || i >= vulkanLimitElements(row)) return 0;
    switch (row.kind) {
    case VulkanLimitKind::Uint:
    case VulkanLimitKind::Uint2:
    case VulkanLimitKind::Uint3:
    case VulkanLimitKind::SampleCounts:
        return readAt<uint32_t>(&limits, row.offset + sizeof(uint32_t) * static_cast<size_t>(i));
    case VulkanLimitKind::DeviceSize:
        return static_cast<double>(readAt<VkDeviceSize>(&limits, row.offset));
    case VulkanLimitKind::Float:
        return readAt<float>(&limits, row.offset);
    }
    return 0;
}

std::string formatVulkanLimit(const VkPhysicalDeviceLimits& limits, const VulkanLimitRow& row) {
    switch (row.kind) {
    case VulkanLimitKind::Uint:
        return formatString("%u", readAt<uint32_t>(&limits, row.offset));
    case VulkanLimitKind::Uint2:
    case VulkanLimitKind::Uint3: {
        std::string out;
        for (int i = 0; i < vulkanLimitElements(row); ++i) {
            if (i) out += " x ";
            out += formatString("%u", readAt<uint32_t>(&limits, row.offset + sizeof(uint32_t) * static_cast<size_t>(i)));
        }
        return out;
    }
    case VulkanLimitKind::DeviceSize:
        return formatString("%llu", static_cast<unsigned long long>(readAt<VkDeviceSize>(&limits, row.offset)));
    case VulkanLimitKind::Float:
        return formatString("%g", static_cast<double>(readAt<float>(&limits, row.offset)));
    case VulkanLimitKind::SampleCounts:
        return formatVulkanSampleCounts(readAt<uint32_t>(&limits, row.offset));
    }
    return std::string();
}

const VulkanFeatureRow* vulkanFeatureRows(size_t* count) {
    if (count) *count = sizeof(kFeatures) / sizeof(kFeatures[0]);
    return kFeatures;
}

bool vulkanFeature(const VkPhysicalDeviceFeatures& features, const VulkanFeatureRow& row) {
    return readAt<VkBool32>(&features, row.offset) != VK_FALSE;
}

int vulkanFeatureCount(const VkPhysicalDeviceFeatures& features) {
    int n = 0;
    for (const VulkanFeatureRow& row : kFeatures)
        if (vulkanFeature(features, row)) ++n;
    return n;
}

uint64_t vulkanDeviceLocalBytes(const VulkanDeviceInfo& d) {
    uint64_t total = 0;
    for (const VulkanMemoryHeap& h : d.memoryHeaps)
        if (h.flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) total += h.size;
    return total;
}

}  // namespace Pelicornm

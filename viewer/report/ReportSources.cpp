#include "report/ReportSources.h"

#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"
#include "inventory/D3dProbe.h"
#include "inventory/VulkanProbe.h"
#include "pages/LinkTables.h"

namespace quarvel {

namespace {

ReportCudaDevice reportDevice(const CudaDeviceInfo& d)
{
    ReportCudaDevice r;
    r.name = d.name;
    // The true size where the driver gave it (the 32-bit one wraps at 4 GiB).
    r.totalMemBytes = d.totalMemBytes64 ? d.totalMemBytes64 : d.totalMemBytes;
    r.maxThreadsPerBlock = d.maxThreadsPerBlock;
    for (int k = 0; k < 3; ++k) {
        r.maxThreadsDim[k] = d.maxThreadsDim[k];
        r.maxGridSize[k] = d.maxGridSize[k];
    }
    r.totalConstantMemory = d.totalConstantMemory;
    r.regsPerBlock = d.regsPerBlock;
    r.clockRateKHz = d.clockRateKHz;
    r.textureAlign = d.textureAlign;
    r.computeMajor = d.computeMajor;
    r.computeMinor = d.computeMinor;
    r.warpSize = d.warpSize;
    r.multiProcessorCount = d.multiProcessorCount;
    return r;
}

ReportClDevice reportDevice(const ClDeviceInfo& d)
{
    ReportClDevice r;
    r.name = d.name;
    r.vendor = d.vendor;
    r.version = d.version;
    r.driverVersion = d.driverVersion;
    r.profile = d.profile;
    r.localMemTypeText = d.localMemTypeText;
    r.type = d.type;
    r.vendorId = d.vendorId;
    r.maxComputeUnits = d.maxComputeUnits;
    r.maxClockMHz = d.maxClockMHz;
    r.maxWorkItemDimensions = d.maxWorkItemDimensions;
    for (int k = 0; k < 3; ++k)
        r.maxWorkItemSizes[k] = d.maxWorkItemSizes[k];
    r.maxWorkGroupSize = d.maxWorkGroupSize;
    r.addressBits = d.addressBits;
    r.maxMemAllocSize = d.maxMemAllocSize;
    r.globalMemSize = d.globalMemSize;
    r.maxParameterSize = d.maxParameterSize;
    r.globalMemCachelineSize = d.globalMemCachelineSize;
    r.globalMemCacheSize = d.globalMemCacheSize;
    r.errorCorrectionSupport = d.errorCorrectionSupport;
    r.localMemSize = d.localMemSize;
    r.maxConstantBufferSize = d.maxConstantBufferSize;
    r.nativeKernelSupported = d.nativeKernelSupported;
    r.imageSupport = d.imageSupport;
    r.maxReadImageArgs = d.maxReadImageArgs;
    r.maxWriteImageArgs = d.maxWriteImageArgs;
    r.image2dMaxWidth = d.image2dMaxWidth;
    r.image2dMaxHeight = d.image2dMaxHeight;
    r.image3dMaxWidth = d.image3dMaxWidth;
    r.image3dMaxHeight = d.image3dMaxHeight;
    r.image3dMaxDepth = d.image3dMaxDepth;
    r.maxSamplers = d.maxSamplers;
    r.nvComputeCapabilityMajor = d.nvComputeCapabilityMajor;
    r.nvComputeCapabilityMinor = d.nvComputeCapabilityMinor;
    r.nvRegistersPerBlock = d.nvRegistersPerBlock;
    r.nvWarpSize = d.nvWarpSize;
    r.nvGpuOverlap = d.nvGpuOverlap;
    r.nvKernelExecTimeout = d.nvKernelExecTimeout;
    r.nvIntegratedMemory = d.nvIntegratedMemory;
    r.preferredVectorWidthChar = d.preferredVectorWidthChar;
    r.preferredVectorWidthShort = d.preferredVectorWidthShort;
    r.preferredVectorWidthInt = d.preferredVectorWidthInt;
    r.preferredVectorWidthLong = d.preferredVectorWidthLong;
    r.preferredVectorWidthFloat = d.preferredVectorWidthFloat;
    r.preferredVectorWidthDouble = d.preferredVectorWidthDouble;
    r.extensions = d.extensions;
    return r;
}

} // namespace

void addInventoryInputs(ReportInputs& in)
{
    const CudaDeviceInfo* cuda = cudaDevices();
    for (int i = 0; cuda && i < cudaDeviceCount(); ++i)
        in.cudaDevices.push_back(reportDevice(cuda[i]));
    const ClPlatformInfo* platforms = clPlatforms();
    for (int p = 0; platforms && p < clPlatformCount(); ++p) {
        const ClPlatformInfo& src = platforms[p];
        ReportClPlatform platform;
        platform.name = src.name;
        platform.version = src.version;
        platform.profile = src.profile;
        platform.vendor = src.vendor;
        for (const ClDeviceInfo& device : src.devices)
            platform.devices.push_back(reportDevice(device));
        in.clPlatforms.push_back(std::move(platform));
    }
    in.vulkan = &vulkanInventory();
    in.d3d = &d3dInventory();
}

// The tables the Tools page chooses for the same vendor kind, so the report
// is the same whether the page was filled (the window) or not (headless).
void addLinkInputs(ReportInputs& in, int vendorKind)
{
    const DriverLink* drivers = driverLinksForVendor(vendorKind);
    in.driverLinksSet = drivers != nullptr;
    for (const DriverLink* row = drivers; row && row->label; ++row)
        in.driverLinks.push_back({"", row->url ? row->url : ""});
    const ReviewLink* reviews = reviewLinksForVendor(vendorKind);
    in.reviewLinksSet = reviews != nullptr;
    for (const ReviewLink* row = reviews; row && row->matchKey; ++row)
        in.reviewLinks.push_back({row->matchKey, row->url ? row->url : ""});
}

} // namespace quarvel

// What the full report reads: the engine's getters it prints (GPU 0 where a
// getter takes a GPU), the NVIDIA threading setting from the registry, and
// the viewer's inventories and link tables. The viewer connects the engine
// (EngineReportFacade); the tests pass fakes.
#pragma once

#include "core/SensorValues.h"

#include <cstdint>
#include <string>
#include <vector>

#include "d3d/D3dInventory.h"
#include "vulkan/VulkanInventory.h"

namespace quarvel {

// The registry's answer for NVIDIA's OpenGL threading setting.
enum class ThreadControlRead {
    Skipped,  // a key could not be opened or named: the item is left out
    Missing,  // both keys open, the value could not be read
    Read,     // value holds the DWORD
};

class ReportFacade {
public:
    virtual ~ReportFacade() = default;

    // ---- system
    virtual const char* getCpuName() = 0;
    virtual int getCpuCoreCount() = 0;
    virtual int getCpuFamily() = 0;
    virtual int getCpuModel() = 0;
    virtual int getCpuStepping() = 0;
    virtual unsigned getPhysicalMemoryKB() = 0;
    virtual unsigned long long getPhysicalMemoryBytes() = 0;
    virtual const char* getOsDescription() = 0;
    virtual const char* getDirectXVersion() = 0;

    // ---- primary adapter
    virtual bool isPrimaryAdapterFound() = 0;
    virtual int getVendorKind() = 0;
    virtual int getPhysicalGpuCount() = 0;
    virtual int getLogicalGpuCount() = 0;
    virtual int getAdlAdapterCount() = 0;
    virtual const char* getDisplayDeviceString() = 0;
    virtual const char* getDbRendererName() = 0;
    virtual const char* getDeviceDescription() = 0;
    virtual const char* getAdapterString() = 0;
    virtual int getVendorId() = 0;
    virtual int getDeviceId() = 0;
    virtual int getSubDeviceId() = 0;
    virtual int getSubVendorId() = 0;
    // readAdlPerfLevels(adapter) refreshes the adapter's levels; the level
    // getters then read them (clocks in 10-kHz units).
    virtual bool readAdlPerfLevels(int adapter) = 0;
    virtual int getAdlPerfLevelCount(int adapter) = 0;
    virtual bool getAdlPerfLevel(int adapter, int level, int* engineClock, int* memoryClock) = 0;
    virtual const char* getDriverDescription() = 0;
    virtual const char* getDriverBranch() = 0;
    virtual const char* getCatalystVersion() = 0;         // null when unknown
    virtual const char* getCatalystReleaseVersion() = 0;  // null when unknown
    virtual const char* getPrimaryGpuCodename() = 0;
    // What the GPU database adds to the classic facts: "" or 0 where it knows
    // nothing more (always for a GPU of the classic tables).
    virtual const char* getPrimaryGpuArchitecture() { return ""; }
    virtual int getPrimaryGpuLaunchYear() { return 0; }
    virtual const char* getPrimaryDbMemoryType() { return ""; }
    virtual int getPrimaryDbMemoryBusWidth() { return 0; }
    virtual int getPrimaryDbTextureUnits() { return 0; }
    virtual int getPrimaryDbRopCount() { return 0; }
    virtual int getShaderCoreCount() = 0;
    virtual int getVertexShaderUnitCount() = 0;
    virtual int getPixelShaderUnitCount() = 0;
    virtual int getNvSmCount(int physicalIndex) = 0;
    virtual int getAmdSimdCount() = 0;
    virtual int getNvTpcCount(int physicalIndex) = 0;
    virtual int getTdpWatts() = 0;
    virtual int getVideoMemorySizeMB() = 0;
    virtual int getNvMemoryType(int physicalIndex) = 0;
    virtual int getNvPerfLevelCount(int physicalIndex) = 0;
    virtual bool getNvPerfLevelClocks(int physicalIndex, int level, int* gpuKHz, int* memKHz, int* shaderKHz) = 0;
    virtual const char* getBiosVersion() = 0;
    virtual int getDisplayWidth() = 0;
    virtual int getDisplayHeight() = 0;
    virtual int getDisplayRefreshHz() = 0;
    virtual int getDisplayBitsPerPixel() = 0;

    // ---- OpenGL
    virtual const char* getGlVendor() = 0;
    virtual const char* getGlRenderer() = 0;
    virtual const char* getGlVersionString() = 0;
    virtual const char* getGlslVersionString() = 0;
    virtual int getMaxTextureUnits() = 0;
    virtual int getMaxVertexTextureImageUnits() = 0;
    virtual int getMaxTextureImageUnits() = 0;
    virtual int getMaxGeometryTextureImageUnits() = 0;
    virtual int getMaxTextureSize() = 0;
    virtual float getMaxAnisotropy() = 0;
    virtual float getMaxPointSize() = 0;
    virtual int getMaxLights() = 0;
    virtual int getMaxViewportSize() = 0;
    virtual int getMaxVertexUniformComponents() = 0;
    virtual int getMaxFragmentUniformComponents() = 0;
    virtual int getMaxGeometryUniformComponents() = 0;
    virtual int getMaxVaryingFloats() = 0;
    virtual int getMaxVertexBindableUniforms() = 0;
    virtual int getMaxFragmentBindableUniforms() = 0;
    virtual int getMaxGeometryBindableUniforms() = 0;
    virtual bool hasCapability(int capability) = 0;
    virtual int getMaxDrawBuffers() = 0;
    virtual int getMsaaModeCount() = 0;
    virtual int getMsaaModeSamples(int i) = 0;
    virtual int getExtensionCount() = 0;
    virtual int getGlExtensionCount() = 0;
    virtual int getWglExtensionCount() = 0;
    virtual const char* getExtensionName(int i) = 0;

    // ---- live values of GPU 0: one pass of the classic calls and the newer
    // interfaces, each value with its source (false, *out cleared: none)
    virtual bool readLiveSensors(Pelicornm::LiveSensors* out)
    {
        if (out) out->clear();
        return false;
    }

    // ---- NVIDIA control panel
    virtual int getCplCoreTemperature() = 0;
    virtual const char* getCplDisplayAdapter() = 0;
    virtual const char* getCplDisplayBoard() = 0;
    virtual const char* getCplDisplayDriver() = 0;
    virtual const char* getCplBusMode() = 0;
    virtual int getCplBusTransferRate() = 0;
    virtual int getCplVideoMemoryMB() = 0;
    virtual int getCplGpuCount() = 0;
    virtual int getCplSliGpuCount() = 0;
    virtual const char* getCplSliMode() = 0;

    // ---- the operating system
    virtual bool isWindowsNtFamily() = 0;
    // NVIDIA's "OGL_ThreadControl" of the primary display's driver key.
    virtual ThreadControlRead readOglThreadControl(unsigned long* value) = 0;
};

// ---- the viewer's inventories, as the report prints them

struct ReportCudaDevice {
    std::string name;
    uint64_t totalMemBytes = 0;  // the true size
    int maxThreadsPerBlock = 0;
    int maxThreadsDim[3] = {};
    int maxGridSize[3] = {};
    int totalConstantMemory = 0;
    int regsPerBlock = 0;
    int clockRateKHz = 0;
    int textureAlign = 0;
    int computeMajor = 0;
    int computeMinor = 0;
    int warpSize = 0;
    int multiProcessorCount = 0;
};

struct ReportClDevice {
    std::string name, vendor, version, driverVersion, profile, localMemTypeText;
    uint64_t type = 0;
    uint32_t vendorId = 0, maxComputeUnits = 0, maxClockMHz = 0, maxWorkItemDimensions = 0;
    uint64_t maxWorkItemSizes[3] = {};
    uint64_t maxWorkGroupSize = 0;
    uint32_t addressBits = 0;
    uint64_t maxMemAllocSize = 0, globalMemSize = 0, maxParameterSize = 0;
    uint32_t globalMemCachelineSize = 0;
    uint64_t globalMemCacheSize = 0;
    bool errorCorrectionSupport = false;
    uint64_t localMemSize = 0, maxConstantBufferSize = 0;
    int nativeKernelSupported = 0;
    bool imageSupport = false;
    uint32_t maxReadImageArgs = 0, maxWriteImageArgs = 0;
    uint64_t image2dMaxWidth = 0, image2dMaxHeight = 0;
    uint64_t image3dMaxWidth = 0, image3dMaxHeight = 0, image3dMaxDepth = 0;
    uint32_t maxSamplers = 0;
    uint32_t nvComputeCapabilityMajor = 0, nvComputeCapabilityMinor = 0, nvRegistersPerBlock = 0,
             nvWarpSize = 0, nvGpuOverlap = 0, nvKernelExecTimeout = 0, nvIntegratedMemory = 0;
    uint32_t preferredVectorWidthChar = 0, preferredVectorWidthShort = 0, preferredVectorWidthInt = 0,
             preferredVectorWidthLong = 0, preferredVectorWidthFloat = 0, preferredVectorWidthDouble = 0;
    std::vector<std::string> extensions;
};

struct ReportClPlatform {
    std::string name, version, profile, vendor;
    std::vector<ReportClDevice> devices;
};

// One row of a link table: the review rows apply when matchKey occurs in the
// adapter's name; the driver rows are all printed.
struct ReportLink {
    std::string matchKey;
    std::string url;
};

// Everything the pass reads besides the facade.
struct ReportInputs {
    int cpuSpeedMHz = 0;
    int physxVersion = 0;
    bool isVistaFlag = false;
    std::vector<ReportCudaDevice> cudaDevices;
    std::vector<ReportClPlatform> clPlatforms;
    // The Vulkan inventory (null or not available: no Vulkan section).
    const Pelicornm::VulkanInventory* vulkan = nullptr;
    const Pelicornm::D3dInventory* d3d = nullptr;
    bool driverLinksSet = false;
    std::vector<ReportLink> driverLinks;
    bool reviewLinksSet = false;
    std::vector<ReportLink> reviewLinks;
    // The code page the facade's texts are in (0: the system's ANSI code
    // page).
    unsigned codePage = 0;
};

} // namespace quarvel

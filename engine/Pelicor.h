// Pelicor: the GPU analysis engine's facade. One object per process, obtained
// with getInstance(). init() probes everything once and takes a snapshot; most
// getters return stored values, the live ones (temperatures, clocks, fan,
// load, memory use, active 3D applications, display mode, NVX counters) query
// the hardware on every call. Strings returned belong to the engine and stay
// valid until shutdown().
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/GpuRecord.h"
#include "opengl/GlBlock.h"

namespace Pelicornm {
class RenderWindow;
struct EngineCore;
struct AdlAdapterRecord;
}  // namespace Pelicornm

class Pelicor {
public:
    using GpuRecord = Pelicornm::GpuRecord;

    // ---- lifecycle
    static Pelicor* getInstance();
    bool init(int x, int y, int width, int height, int glMajor, int glMinor);
    bool initDefaultWindow(int glMajor, int glMinor);
    // init in two halves, for a program that shows the adapter before the
    // OpenGL facts are in. initAdapters probes the adapters, the system and
    // the driver's registry keys and takes their part of the snapshot (without
    // a primary adapter it also runs the OpenGL probe, as init does).
    // probeOpenGl then makes the context, probes it and takes the OpenGL part,
    // on any one thread, and leaves no context current there. Until it has
    // returned no OpenGL getter may be read: the caller publishes its end
    // (the facts never change afterwards). Outside the adapter phase's
    // snapshot the facts are init's, except that the driver's registry keys
    // are read even when no OpenGL context can be made.
    bool initAdapters(int x, int y, int width, int height, int glMajor, int glMinor);
    void probeOpenGl();
    bool shutdown();
    bool sortGpusByBusId();
    bool isInitialised() const { return initialised_; }

    // ---- primary adapter (snapshot)
    bool isPrimaryAdapterFound() const { return primaryAdapterFound_; }
    int getVendorKind() const;
    int getVendorId() const { return vendorId_; }
    int getDeviceId() const { return deviceId_; }
    int getSubVendorId() const;
    int getSubDeviceId() const;
    const char* getPrimaryGpuName() const { return primaryGpuName_.c_str(); }
    const char* getPrimaryGpuCodename() const { return primaryGpuCodename_.c_str(); }
    const char* getDriverDescription() const { return driverDescription_.c_str(); }
    const char* getBiosVersion() const { return biosVersion_.c_str(); }
    int getVideoMemorySizeMB() const { return videoMemoryMB_; }
    int getShaderCoreCount() const;
    int getTdpWatts() const { return tdpWatts_; }
    int getAmdSimdCount() const { return 0; }
    int getVertexShaderUnitCount() const { return vertexShaderUnits_; }
    int getPixelShaderUnitCount() const { return pixelShaderUnits_; }
    int getTextureUnitCount() const { return textureUnits_; }
    int getRopCount() const { return ropCount_; }
    int getPhysicalGpuCount() const { return physicalGpuCount_; }
    int getLogicalGpuCount() const { return logicalGpuCount_; }
    const char* getDbRendererName() const;
    const char* getDisplayDeviceString() const;
    const char* getDeviceDescription() const;
    const char* getAdapterString() const;
    const char* getDriverVersionString() const;
    const char* getDriverDate() const;
    const char* getCatalystVersion() const;
    const char* getCatalystReleaseVersion() const;
    bool supportsTextureArraysAndBuffers() const { return textureArraysAndBuffers_; }
    int getPrimaryDbIndex() const { return primaryDbIndex_; }
    // What the GPU database adds for the primary adapter: where its facts come
    // from (Pelicornm::GpuDbSource), the architecture and launch year, and the
    // memory type and bus width (empty or 0 where it has none).
    int getPrimaryDbSource() const { return primaryDb_.source; }
    const char* getPrimaryGpuArchitecture() const { return primaryDb_.architecture; }
    int getPrimaryGpuLaunchYear() const { return primaryDb_.launchYear; }
    const char* getPrimaryDbMemoryType() const { return primaryDb_.memoryType; }
    int getPrimaryDbMemoryBusWidth() const { return primaryDb_.memoryBusWidth; }

    // ---- OpenGL
    const char* getGlVendor() const;
    const char* getGlRenderer() const;
    const char* getGlVersionString() const;
    const char* getGlslVersionString() const;
    int getGlVersionMajor() const;
    int getGlVersionMinor() const;
    bool hasCapability(int cap) const;
    bool isExtensionSupported(const char* name) const;
    int getExtensionCount() const;
    int getGlExtensionCount() const;
    int getWglExtensionCount() const;
    const char* getExtensionName(int i) const;
    int getMsaaModeCount() const;
    int getMsaaModeSamples(int i) const;
    int getMaxMsaaSamples() const { return maxMsaaSamples_; }
    int getCurrentSamples() const { return currentSamples_; }
    bool isGlContextReady() const;
    bool isArbContextCreated() const;
    int getMaxTextureUnits() const;
    int getMaxVertexTextureImageUnits() const;
    int getMaxTextureImageUnits() const;
    int getMaxGeometryTextureImageUnits() const;
    int getMaxTextureSize() const;
    float getMaxAnisotropy() const;
    int getMaxDrawBuffers() const;
    int getMaxVertexUniformComponents() const;
    int getMaxFragmentUniformComponents() const;
    int getMaxGeometryUniformComponents() const;
    int getMaxVaryingFloats() const;
    int getMaxVertexAttribs() const;
    float getMaxPointSize() const;
    int getMaxLights() const;
    int getMaxViewportSize() const;
    int getMaxArrayTextureLayers() const;
    int getMaxTextureBufferSize() const;
    int getMaxVertexBindableUniforms() const;
    int getMaxFragmentBindableUniforms() const;
    int getMaxGeometryBindableUniforms() const;
    int getMaxTessControlTextureImageUnits() const;
    int getMaxTessEvaluationTextureImageUnits() const;
    double getMaxTessGenLevel() const;
    int getMaxTessControlUniformComponents() const;
    int getMaxTessEvaluationUniformComponents() const;
    // live NVX memory counters (the engine's context must be current)
    bool hasNvxGpuMemoryInfo() const;
    int getNvxDedicatedVideoMemoryKB() const;
    int getNvxTotalAvailableMemoryKB() const;
    int getNvxCurrentAvailableMemoryKB() const;
    int getNvxEvictionCount() const;
    int getNvxEvictedMemoryKB() const;

    // ---- per GPU (index into the GPU list; a bad index gives 0, null or false)
    int getGpuCount() const;
    int getGpuBusId(int gpu) const;
    const char* getGpuName(int gpu) const;
    const char* getGpuCodename(int gpu) const;
    const char* getGpuBiosString(int gpu) const;
    const char* getGpuDriverString(int gpu) const;
    const char* getGpuDriverDate(int gpu) const;
    const char* getGpuCatalystVersion(int gpu) const;
    const char* getGpuCatalystReleaseVersion(int gpu) const;
    int getGpuMemorySizeMB(int gpu) const;
    bool getGpuMemoryBus(int gpu, int* busWidthBits, char* locationText) const;
    const char* getGpuMemoryTypeName(int gpu) const;
    // The GPU database's architecture and launch year of a GPU ("" and 0
    // where it has none).
    const char* getGpuArchitecture(int gpu) const;
    int getGpuLaunchYear(int gpu) const;
    bool getGpuTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC);
    // Whether the driver answered the latest read of a GpuReading
    // (kReadingTemperatures: getGpuTemperatures, kReadingFanRpm: the RPM of
    // getFanSpeed); those getters may succeed with the last value when it did
    // not, so a reader that must not repeat old values asks this.
    bool isGpuReadingAnswered(int gpu, unsigned reading) const;
    bool getGpuMinTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC);
    bool getGpuMaxTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC);
    bool getGpuPciIds(int gpu, int* vendorId, int* deviceId, int* subVendorId, int* subDeviceId) const;
    int getPerfStateCount(int gpu) const;
    // Reads the GPU's whole performance-state table from the driver anew.
    bool getPerfState(int gpu, int index, int* stateId, float* gpuMHz, float* memMHz, float* shaderMHz,
                      float* voltage);
    // Reads the table once and keeps it as the stored states (false: the
    // driver did not answer); for a pass over every state without one driver
    // call per state.
    bool refreshPerfStates(int gpu);
    bool getGpuCurrentClocks(int gpu, int* level, float* gpuMHz, float* memMHz, float* shaderMHz,
                             float* voltage);
    bool getFanSpeed(int gpu, float* percent, float* rpm);
    bool getGpuLoad(int gpu, float* gpuPercent, float* memoryControllerPercent);
    bool getMemoryUsage(int gpu, int* dedicatedKB, int* availableKB, float* usedPercent);
    // The newer interfaces' pass over a GPU (NVML for NVIDIA): call it after
    // the classic live getters of the same pass; it fills, value by value,
    // what the classic calls did not answer and what they never had. The
    // record then holds every live value of the pass with its source (null
    // for a bad index). False when no newer interface serves the GPU.
    bool readLiveSensors(int gpu);
    const Pelicornm::LiveSensors* getLiveSensors(int gpu) const;
    // A whole pass for a caller that reads no classic value itself: the
    // classic live reads (temperatures, current clocks, fan, loads, memory
    // use), then readLiveSensors.
    bool readLiveSensorsPass(int gpu);
    int getActive3dAppCount(int gpu);
    int getActive3dAppPid(int gpu, int i) const;
    const char* getActive3dAppName(int gpu, int i) const;
    int getGpuTdpWatts(int gpu);
    int getGpuVertexShaderUnitCount(int gpu);
    int getGpuPixelShaderUnitCount(int gpu);
    int getGpuCoreCount(int gpu);
    int getGpuTpcCount(int gpu) const;
    int getGpuTpcMask(int gpu) const;
    int getGpuTpcMask2(int gpu) const;
    int getGpuSpCount(int gpu) const;
    int getGpuBackend(int gpu) const;
    // The GPU temperature of the primary vendor's back-end, for a window title.
    float getGpuTemperatureForTitle(int gpu);

    // ---- NVIDIA
    const char* getDriverBranch() const;
    int getDriverVersionNumber() const;
    int getCplCoreTemperature();
    const char* getCplDisplayAdapter() const;
    const char* getCplDisplayDriver() const;
    const char* getCplDisplayBoard();
    const char* getCplBusMode() const;
    int getCplBusTransferRate() const;
    int getCplVideoMemoryMB() const;
    int getCplGpuCount() const;
    int getCplSliGpuCount() const;
    const char* getCplSliMode() const;
    int getNvPerfLevelCount(int physicalIndex);
    bool getNvPerfLevelClocks(int physicalIndex, int level, int* gpuKHz, int* memKHz, int* shaderKHz);
    int getNvMemoryType(int physicalIndex);
    int getNvTpcCount(int physicalIndex);
    int getNvSmCount(int physicalIndex);

    // ---- AMD
    int getAdlAdapterCount() const;
    const Pelicornm::AdlAdapterRecord* getAdlAdapter(int i) const;
    bool readAdlPerfLevels(int i);

    // ---- system
    int getDisplayWidth();
    int getDisplayHeight();
    int getDisplayRefreshHz();
    int getDisplayBitsPerPixel();
    const char* getCpuName() const { return cpuName_.c_str(); }
    const char* getOsDescription() const { return osDescription_.c_str(); }
    int getCpuSpeedMHz();
    // The same, given up when *stop turns true while it counts (0 then,
    // nothing stored).
    int getCpuSpeedMHz(const std::atomic<bool>* stop);
    int getCpuCoreCount() const;
    int getCpuFamily() const;
    int getCpuModel() const;
    int getCpuStepping() const;
    unsigned long long getPhysicalMemoryBytes() const;  // whole size, above 4 GiB too
    unsigned getPhysicalMemoryKB() const;
    const char* getDirectXVersion();
    bool isVista() const { return isVista_; }
    int getPhysxVersion() const { return physxVersion_; }
    bool isPhysxOnGpu() const { return physxOnGpu_; }

    // ---- OpenCL: views of the one OpenCL inventory (opencl/ClInventory.h);
    // probeOpenCl takes it with the library unloaded at the end of the probe
    bool probeOpenCl();
    void releaseOpenCl();
    bool hasOpenClDevice() const;
    int getOpenClPlatformCount() const;
    const char* getOpenClPlatformProfile(int i) const;
    const char* getOpenClPlatformVersion(int i) const;

    // ---- internals for the engine and its tests
    Pelicornm::RenderWindow* renderWindow() const { return renderWindow_; }
    Pelicornm::EngineCore* core() const;
    Pelicornm::GpuList* gpuList() const;
    GpuRecord* gpu(int index) const;
    // Takes the snapshot from the render window's core (end of a successful
    // init): the adapter part, then the OpenGL part.
    void takeSnapshot();
    void takeAdapterSnapshot();
    void takeGlSnapshot();

private:
    Pelicor();
    ~Pelicor();
    Pelicor(const Pelicor&) = delete;
    Pelicor& operator=(const Pelicor&) = delete;
    void* openProbeWindow(int x, int y, int width, int height);
    void closeProbeWindow();
    bool finishInit();

    bool glPending_ = false;  // initAdapters done, probeOpenGl not yet run

    bool initialised_ = false;
    std::vector<std::unique_ptr<Pelicornm::RenderWindow>> renderWindows_;
    int primaryDbIndex_ = -1;
    Pelicornm::GpuDbInfo primaryDb_;
    Pelicornm::RenderWindow* renderWindow_ = nullptr;
    void* probeWindow_ = nullptr;
    bool isVista_ = false;
    int physxVersion_ = 0;
    bool physxOnGpu_ = false;
    bool primaryAdapterFound_ = false;

    // snapshot
    std::string primaryGpuName_, driverDescription_, primaryGpuCodename_, biosVersion_, cpuName_,
        osDescription_, glVersionString_, glslVersionString_, directXVersion_;
    int tdpWatts_ = 0, unifiedShaderUnits_ = 0, vertexShaderUnits_ = 0, pixelShaderUnits_ = 0,
        textureUnits_ = 0, ropCount_ = 0;
    bool textureArraysAndBuffers_ = false;
    int videoMemoryMB_ = 0, vendorId_ = 0, deviceId_ = 0, physicalGpuCount_ = 0,
        logicalGpuCount_ = 0, maxMsaaSamples_ = 0, currentSamples_ = 0;
    int glMajor_ = 0, glMinor_ = 0;
    Pelicornm::GlLimits limits_;
    Pelicornm::TessLimits tess_;
    std::vector<std::string> extensions_;
    int glExtensionCount_ = 0, wglExtensionCount_ = 0;
    int displayMode_[4] = {};
    bool openClProbed_ = false;  // the inventory was taken by probeOpenCl
};

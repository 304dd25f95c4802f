// What the monitor asks of the engine. The program forwards every call to the
// Pelicor facade (PelicorMonitorEngine); tests drive the monitor with their
// own implementation. Strings may be null where the facade may return null.
#pragma once

#include "core/SensorValues.h"

namespace orvane {

class MonitorEngine {
public:
    virtual ~MonitorEngine() = default;

    // ---- per GPU (index into the engine's GPU list)
    virtual int getGpuCount() = 0;
    virtual bool getGpuPciIds(int gpu, int* vendorId, int* deviceId, int* subVendorId, int* subDeviceId) = 0;
    virtual const char* getGpuName(int gpu) = 0;
    virtual const char* getGpuCodename(int gpu) = 0;
    virtual int getGpuBusId(int gpu) = 0;
    virtual const char* getGpuDriverString(int gpu) = 0;
    virtual const char* getGpuDriverDate(int gpu) = 0;
    virtual const char* getGpuCatalystVersion(int gpu) = 0;
    virtual const char* getGpuCatalystReleaseVersion(int gpu) = 0;
    virtual const char* getGpuBiosString(int gpu) = 0;
    virtual int getGpuMemorySizeMB(int gpu) = 0;
    virtual bool getGpuMemoryBus(int gpu, int* busWidthBits, char* locationText) = 0;  // text: 128 chars
    virtual const char* getGpuMemoryTypeName(int gpu) = 0;
    virtual int getGpuCoreCount(int gpu) = 0;
    virtual int getGpuVertexShaderUnitCount(int gpu) = 0;
    virtual int getGpuPixelShaderUnitCount(int gpu) = 0;
    virtual int getGpuTpcCount(int gpu) = 0;
    virtual int getGpuTpcMask(int gpu) = 0;
    virtual int getGpuTpcMask2(int gpu) = 0;
    virtual int getGpuSpCount(int gpu) = 0;
    virtual int getGpuTdpWatts(int gpu) = 0;
    virtual bool getGpuTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC) = 0;
    // Whether the driver answered the latest getGpuTemperatures (an AMD GPU's
    // getter also succeeds with its last values when it did not).
    virtual bool getGpuTemperaturesAnswered(int gpu) = 0;
    // Whether the RPM of the latest getFanSpeed was answered (NVIDIA's getter
    // also succeeds with the last RPM when only the fan level answered).
    virtual bool getFanRpmAnswered(int gpu) = 0;
    virtual bool getGpuMinTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC,
                                       float* powerSupplyC) = 0;
    virtual bool getGpuMaxTemperatures(int gpu, float* gpuC, float* boardC, float* memoryC,
                                       float* powerSupplyC) = 0;
    virtual int getPerfStateCount(int gpu) = 0;
    virtual bool getPerfState(int gpu, int index, int* stateId, float* gpuMHz, float* memMHz, float* shaderMHz,
                              float* voltage) = 0;
    virtual bool getGpuCurrentClocks(int gpu, int* level, float* gpuMHz, float* memMHz, float* shaderMHz,
                                     float* voltage) = 0;
    virtual bool getFanSpeed(int gpu, float* percent, float* rpm) = 0;
    virtual bool getGpuLoad(int gpu, float* gpuPercent, float* memoryControllerPercent) = 0;
    virtual bool getMemoryUsage(int gpu, int* dedicatedKB, int* availableKB, float* usedPercent) = 0;
    // The newer interfaces' pass after the classic getters above: *out
    // receives every live value of the GPU with its source. False (and *out
    // cleared) where no newer interface serves the GPU.
    virtual bool readLiveSensors(int gpu, Pelicornm::LiveSensors* out) {
        (void)gpu;
        if (out) out->clear();
        return false;
    }
    virtual int getActive3dAppCount(int gpu) = 0;
    virtual int getActive3dAppPid(int gpu, int i) = 0;
    virtual const char* getActive3dAppName(int gpu, int i) = 0;

    // ---- system and NVIDIA driver
    virtual const char* getOsDescription() = 0;
    virtual const char* getDriverBranch() = 0;

    // ---- primary adapter snapshot (fallback view)
    virtual bool isPrimaryAdapterFound() = 0;
    virtual const char* getPrimaryGpuName() = 0;
    virtual const char* getDriverDescription() = 0;
    virtual const char* getPrimaryGpuCodename() = 0;
    virtual const char* getBiosVersion() = 0;
    virtual int getShaderCoreCount() = 0;
    virtual int getTdpWatts() = 0;
    virtual int getVideoMemorySizeMB() = 0;
    virtual int getVendorId() = 0;
    virtual int getDeviceId() = 0;

    // ---- OpenGL (strings: null or empty when unknown)
    virtual const char* getGlRenderer() = 0;
    virtual const char* getGlVersionString() = 0;
    virtual const char* getGlslVersionString() = 0;
    virtual int getExtensionCount() = 0;
    virtual bool hasNvxGpuMemoryInfo() = 0;
    virtual int getNvxDedicatedVideoMemoryKB() = 0;
    virtual int getNvxTotalAvailableMemoryKB() = 0;
    virtual int getNvxCurrentAvailableMemoryKB() = 0;
    virtual int getNvxEvictionCount() = 0;
    virtual int getNvxEvictedMemoryKB() = 0;

    // ---- OpenCL platform inventory
    virtual bool probeOpenCl() = 0;
    virtual bool hasOpenClDevice() = 0;
    virtual int getOpenClPlatformCount() = 0;
    virtual const char* getOpenClPlatformVersion(int i) = 0;
    virtual const char* getOpenClPlatformProfile(int i) = 0;
};

// Forwards to Pelicor::getInstance().
MonitorEngine& pelicorMonitorEngine();

}  // namespace orvane

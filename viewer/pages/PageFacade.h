// What the adapter and Tools pages read of the engine, as an interface: the
// pages' fill functions take one, the viewer passes the engine's (every call
// goes to the Pelicor facade), tests pass a fake. Per-GPU calls take the GPU
// index; the pages always ask for GPU 0.
#pragma once

#include "core/SensorValues.h"

namespace quarvel {

class PageFacade {
public:
    virtual ~PageFacade() = default;

    // primary adapter
    virtual bool isPrimaryAdapterFound() const = 0;
    virtual int getVendorKind() const = 0;
    virtual int getPhysicalGpuCount() const = 0;
    virtual int getLogicalGpuCount() const = 0;
    virtual int getAdlAdapterCount() const = 0;
    virtual const char* getPrimaryGpuName() const = 0;
    virtual const char* getDriverVersionString() const = 0;
    virtual const char* getDriverDate() const = 0;
    virtual int getDriverVersionNumber() const = 0;
    virtual const char* getDriverBranch() const = 0;
    virtual const char* getDriverDescription() const = 0;
    virtual const char* getPrimaryGpuCodename() const = 0;
    virtual int getShaderCoreCount() const = 0;
    virtual int getVertexShaderUnitCount() const = 0;
    virtual int getPixelShaderUnitCount() const = 0;
    virtual int getTdpWatts() const = 0;
    // The GPU database's memory type and bus width ("" and 0 where it has none).
    virtual const char* getPrimaryDbMemoryType() const { return ""; }
    virtual int getPrimaryDbMemoryBusWidth() const { return 0; }
    virtual const char* getBiosVersion() const = 0;
    virtual int getVendorId() const = 0;
    virtual int getDeviceId() const = 0;
    virtual int getSubVendorId() const = 0;
    virtual int getSubDeviceId() const = 0;

    // per GPU (live ones query the hardware on every call)
    virtual int getGpuMemorySizeMB(int gpu) const = 0;
    virtual bool getGpuMemoryBus(int gpu, int* busWidthBits) const = 0;
    virtual const char* getGpuMemoryTypeName(int gpu) const = 0;
    virtual const char* getGpuBiosString(int gpu) const = 0;
    virtual bool getFanSpeed(int gpu, float* percent, float* rpm) = 0;
    virtual bool getGpuLoad(int gpu, float* gpuPercent, float* mcuPercent) = 0;
    virtual bool getMemoryUsage(int gpu, float* usedPercent) = 0;
    // The newer interfaces' pass (NVML, Overdrive N/8) after the classic
    // reads above: every live value of the GPU with its source. False (and
    // *out cleared) where no newer interface serves the GPU.
    virtual bool readLiveSensors(int gpu, Pelicornm::LiveSensors* out)
    {
        (void)gpu;
        if (out) out->clear();
        return false;
    }
    virtual int getPerfStateCount(int gpu) const = 0;
    virtual bool getPerfState(int gpu, int index, float* gpuMHz, float* memMHz, float* shaderMHz,
                              float* voltage) = 0;
    virtual float getGpuTemperatureForTitle(int gpu) = 0;
    // The main window's caption update (which reads the temperature again and
    // writes it into the caption); returns the temperature it read.
    virtual float updateTitleTemperature(int gpu) = 0;

    // OpenGL
    virtual int getGlVersionMajor() const = 0;
    virtual int getGlVersionMinor() const = 0;
    virtual const char* getGlslVersionString() const = 0;
    virtual const char* getGlRenderer() const = 0;
    virtual int getExtensionCount() const = 0;
    virtual int getGlExtensionCount() const = 0;
    virtual int getWglExtensionCount() const = 0;

    // system
    virtual const char* getCpuName() const = 0;
    virtual const char* getOsDescription() const = 0;
    virtual unsigned long long getPhysicalMemoryBytes() const = 0;
    virtual int getDisplayWidth() = 0;
    virtual int getDisplayHeight() = 0;
    virtual int getDisplayRefreshHz() = 0;
    virtual int getDisplayBitsPerPixel() = 0;

    // active 3D applications of a GPU
    virtual int getActive3dAppCount(int gpu) = 0;
    virtual int getActive3dAppPid(int gpu, int i) const = 0;
    virtual const char* getActive3dAppName(int gpu, int i) const = 0;
};

// The engine's facade behind the interface (the process-wide instance).
PageFacade& enginePageFacade();

} // namespace quarvel

// The pages' view of the engine: every call forwarded to the Pelicor facade.
#include "Pelicor.h"
#include "TitleTemperature.h"
#include "pages/PageFacade.h"

namespace quarvel {

namespace {

class EngineFacade final : public PageFacade {
public:
    bool isPrimaryAdapterFound() const override { return e()->isPrimaryAdapterFound(); }
    int getVendorKind() const override { return e()->getVendorKind(); }
    int getPhysicalGpuCount() const override { return e()->getPhysicalGpuCount(); }
    int getLogicalGpuCount() const override { return e()->getLogicalGpuCount(); }
    int getAdlAdapterCount() const override { return e()->getAdlAdapterCount(); }
    const char* getPrimaryGpuName() const override { return e()->getPrimaryGpuName(); }
    const char* getDriverVersionString() const override { return e()->getDriverVersionString(); }
    const char* getDriverDate() const override { return e()->getDriverDate(); }
    int getDriverVersionNumber() const override { return e()->getDriverVersionNumber(); }
    const char* getDriverBranch() const override { return e()->getDriverBranch(); }
    const char* getDriverDescription() const override { return e()->getDriverDescription(); }
    const char* getPrimaryGpuCodename() const override { return e()->getPrimaryGpuCodename(); }
    int getShaderCoreCount() const override { return e()->getShaderCoreCount(); }
    int getVertexShaderUnitCount() const override { return e()->getVertexShaderUnitCount(); }
    int getPixelShaderUnitCount() const override { return e()->getPixelShaderUnitCount(); }
    int getTdpWatts() const override { return e()->getTdpWatts(); }
    const char* getPrimaryDbMemoryType() const override { return e()->getPrimaryDbMemoryType(); }
    int getPrimaryDbMemoryBusWidth() const override { return e()->getPrimaryDbMemoryBusWidth(); }
    const char* getBiosVersion() const override { return e()->getBiosVersion(); }
    int getVendorId() const override { return e()->getVendorId(); }
    int getDeviceId() const override { return e()->getDeviceId(); }
    int getSubVendorId() const override { return e()->getSubVendorId(); }
    int getSubDeviceId() const override { return e()->getSubDeviceId(); }

    int getGpuMemorySizeMB(int gpu) const override { return e()->getGpuMemorySizeMB(gpu); }
    bool getGpuMemoryBus(int gpu, int* busWidthBits) const override
    {
        char location[64] = {};
        return e()->getGpuMemoryBus(gpu, busWidthBits, location);
    }
    const char* getGpuMemoryTypeName(int gpu) const override { return e()->getGpuMemoryTypeName(gpu); }
    const char* getGpuBiosString(int gpu) const override { return e()->getGpuBiosString(gpu); }
    bool getFanSpeed(int gpu, float* percent, float* rpm) override { return e()->getFanSpeed(gpu, percent, rpm); }
    bool getGpuLoad(int gpu, float* gpuPercent, float* mcuPercent) override
    {
        return e()->getGpuLoad(gpu, gpuPercent, mcuPercent);
    }
    bool getMemoryUsage(int gpu, float* usedPercent) override
    {
        int dedicated = 0, available = 0;
        return e()->getMemoryUsage(gpu, &dedicated, &available, usedPercent);
    }
    bool readLiveSensors(int gpu, Pelicornm::LiveSensors* out) override
    {
        const bool served = e()->readLiveSensors(gpu);
        const Pelicornm::LiveSensors* live = e()->getLiveSensors(gpu);
        if (out) *out = live ? *live : Pelicornm::LiveSensors();
        return served;
    }
    int getPerfStateCount(int gpu) const override { return e()->getPerfStateCount(gpu); }
    bool getPerfState(int gpu, int index, float* gpuMHz, float* memMHz, float* shaderMHz, float* voltage) override
    {
        int state = 0;
        return e()->getPerfState(gpu, index, &state, gpuMHz, memMHz, shaderMHz, voltage);
    }
    float getGpuTemperatureForTitle(int gpu) override { return e()->getGpuTemperatureForTitle(gpu); }
    float updateTitleTemperature(int gpu) override { return quarvel::updateTitleTemperature(gpu); }

    int getGlVersionMajor() const override { return e()->getGlVersionMajor(); }
    int getGlVersionMinor() const override { return e()->getGlVersionMinor(); }
    const char* getGlslVersionString() const override { return e()->getGlslVersionString(); }
    const char* getGlRenderer() const override { return e()->getGlRenderer(); }
    int getExtensionCount() const override { return e()->getExtensionCount(); }
    int getGlExtensionCount() const override { return e()->getGlExtensionCount(); }
    int getWglExtensionCount() const override { return e()->getWglExtensionCount(); }

    const char* getCpuName() const override { return e()->getCpuName(); }
    const char* getOsDescription() const override { return e()->getOsDescription(); }
    unsigned long long getPhysicalMemoryBytes() const override { return e()->getPhysicalMemoryBytes(); }
    int getDisplayWidth() override { return e()->getDisplayWidth(); }
    int getDisplayHeight() override { return e()->getDisplayHeight(); }
    int getDisplayRefreshHz() override { return e()->getDisplayRefreshHz(); }
    int getDisplayBitsPerPixel() override { return e()->getDisplayBitsPerPixel(); }

    int getActive3dAppCount(int gpu) override { return e()->getActive3dAppCount(gpu); }
    int getActive3dAppPid(int gpu, int i) const override { return e()->getActive3dAppPid(gpu, i); }
    const char* getActive3dAppName(int gpu, int i) const override { return e()->getActive3dAppName(gpu, i); }

private:
    static Pelicor* e() { return Pelicor::getInstance(); }
};

} // namespace

PageFacade& enginePageFacade()
{
    static EngineFacade facade;
    return facade;
}

} // namespace quarvel

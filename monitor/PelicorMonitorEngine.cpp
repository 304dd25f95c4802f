// The monitor's engine interface on the Pelicor facade.
#include "MonitorEngine.h"

#include "Pelicor.h"

namespace orvane {
namespace {

class PelicorMonitorEngine final : public MonitorEngine {
public:
    int getGpuCount() override { return e()->getGpuCount(); }
    bool getGpuPciIds(int gpu, int* v, int* d, int* sv, int* sd) override { return e()->getGpuPciIds(gpu, v, d, sv, sd); }
    const char* getGpuName(int gpu) override { return e()->getGpuName(gpu); }
    const char* getGpuCodename(int gpu) override { return e()->getGpuCodename(gpu); }
    int getGpuBusId(int gpu) override { return e()->getGpuBusId(gpu); }
    const char* getGpuDriverString(int gpu) override { return e()->getGpuDriverString(gpu); }
    const char* getGpuDriverDate(int gpu) override { return e()->getGpuDriverDate(gpu); }
    const char* getGpuCatalystVersion(int gpu) override { return e()->getGpuCatalystVersion(gpu); }
    const char* getGpuCatalystReleaseVersion(int gpu) override { return e()->getGpuCatalystReleaseVersion(gpu); }
    const char* getGpuBiosString(int gpu) override { return e()->getGpuBiosString(gpu); }
    int getGpuMemorySizeMB(int gpu) override { return e()->getGpuMemorySizeMB(gpu); }
    bool getGpuMemoryBus(int gpu, int* width, char* location) override {
        return e()->getGpuMemoryBus(gpu, width, location);
    }
    const char* getGpuMemoryTypeName(int gpu) override { return e()->getGpuMemoryTypeName(gpu); }
    int getGpuCoreCount(int gpu) override { return e()->getGpuCoreCount(gpu); }
    int getGpuVertexShaderUnitCount(int gpu) override { return e()->getGpuVertexShaderUnitCount(gpu); }
    int getGpuPixelShaderUnitCount(int gpu) override { return e()->getGpuPixelShaderUnitCount(gpu); }
    int getGpuTpcCount(int gpu) override { return e()->getGpuTpcCount(gpu); }
    int getGpuTpcMask(int gpu) override { return e()->getGpuTpcMask(gpu); }
    int getGpuTpcMask2(int gpu) override { return e()->getGpuTpcMask2(gpu); }
    int getGpuSpCount(int gpu) override { return e()->getGpuSpCount(gpu); }
    int getGpuTdpWatts(int gpu) override { return e()->getGpuTdpWatts(gpu); }
    bool getGpuTemperatures(int gpu, float* g, float* b, float* m, float* p) override {
        return e()->getGpuTemperatures(gpu, g, b, m, p);
    }
    bool getGpuTemperaturesAnswered(int gpu) override {
        return e()->isGpuReadingAnswered(gpu, Pelicornm::kReadingTemperatures);
    }
    bool getFanRpmAnswered(int gpu) override { return e()->isGpuReadingAnswered(gpu, Pelicornm::kReadingFanRpm); }
    bool getGpuMinTemperatures(int gpu, float* g, float* b, float* m, float* p) override {
        return e()->getGpuMinTemperatures(gpu, g, b, m, p);
    }
    bool getGpuMaxTemperatures(int gpu, float* g, float* b, float* m, float* p) override {
        return e()->getGpuMaxTemperatures(gpu, g, b, m, p);
    }
    int getPerfStateCount(int gpu) override { return e()->getPerfStateCount(gpu); }
    bool getPerfState(int gpu, int index, int* id, float* g, float* m, float* s, float* v) override {
        return e()->getPerfState(gpu, index, id, g, m, s, v);
    }
    bool getGpuCurrentClocks(int gpu, int* level, float* g, float* m, float* s, float* v) override {
        return e()->getGpuCurrentClocks(gpu, level, g, m, s, v);
    }
    bool getFanSpeed(int gpu, float* percent, float* rpm) override { return e()->getFanSpeed(gpu, percent, rpm); }
    bool getGpuLoad(int gpu, float* load, float* mc) override { return e()->getGpuLoad(gpu, load, mc); }
    bool getMemoryUsage(int gpu, int* ded, int* avail, float* used) override {
        return e()->getMemoryUsage(gpu, ded, avail, used);
    }
    bool readLiveSensors(int gpu, Pelicornm::LiveSensors* out) override {
        const bool served = e()->readLiveSensors(gpu);
        const Pelicornm::LiveSensors* live = e()->getLiveSensors(gpu);
        if (out) *out = live ? *live : Pelicornm::LiveSensors();
        return served;
    }
    int getActive3dAppCount(int gpu) override { return e()->getActive3dAppCount(gpu); }
    int getActive3dAppPid(int gpu, int i) override { return e()->getActive3dAppPid(gpu, i); }
    const char* getActive3dAppName(int gpu, int i) override { return e()->getActive3dAppName(gpu, i); }

    const char* getOsDescription() override { return e()->getOsDescription(); }
    const char* getDriverBranch() override { return e()->getDriverBranch(); }

    bool isPrimaryAdapterFound() override { return e()->isPrimaryAdapterFound(); }
    const char* getPrimaryGpuName() override { return e()->getPrimaryGpuName(); }
    const char* getDriverDescription() override { return e()->getDriverDescription(); }
    const char* getPrimaryGpuCodename() override { return e()->getPrimaryGpuCodename(); }
    const char* getBiosVersion() override { return e()->getBiosVersion(); }
    int getShaderCoreCount() override { return e()->getShaderCoreCount(); }
    int getTdpWatts() override { return e()->getTdpWatts(); }
    int getVideoMemorySizeMB() override { return e()->getVideoMemorySizeMB(); }
    int getVendorId() override { return e()->getVendorId(); }
    int getDeviceId() override { return e()->getDeviceId(); }

    const char* getGlRenderer() override { return e()->getGlRenderer(); }
    const char* getGlVersionString() override { return e()->getGlVersionString(); }
    const char* getGlslVersionString() override { return e()->getGlslVersionString(); }
    int getExtensionCount() override { return e()->getExtensionCount(); }
    bool hasNvxGpuMemoryInfo() override { return e()->hasNvxGpuMemoryInfo(); }
    int getNvxDedicatedVideoMemoryKB() override { return e()->getNvxDedicatedVideoMemoryKB(); }
    int getNvxTotalAvailableMemoryKB() override { return e()->getNvxTotalAvailableMemoryKB(); }
    int getNvxCurrentAvailableMemoryKB() override { return e()->getNvxCurrentAvailableMemoryKB(); }
    int getNvxEvictionCount() override { return e()->getNvxEvictionCount(); }
    int getNvxEvictedMemoryKB() override { return e()->getNvxEvictedMemoryKB(); }

    bool probeOpenCl() override { return e()->probeOpenCl(); }
    bool hasOpenClDevice() override { return e()->hasOpenClDevice(); }
    int getOpenClPlatformCount() override { return e()->getOpenClPlatformCount(); }
    const char* getOpenClPlatformVersion(int i) override { return e()->getOpenClPlatformVersion(i); }
    const char* getOpenClPlatformProfile(int i) override { return e()->getOpenClPlatformProfile(i); }

private:
    static Pelicor* e() { return Pelicor::getInstance(); }
};

}  // namespace

MonitorEngine& pelicorMonitorEngine() {
    static PelicorMonitorEngine engine;
    return engine;
}

}  // namespace orvane

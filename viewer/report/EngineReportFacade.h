// The report's facade on the engine: each getter forwards to Pelicor (GPU 0
// where it takes a GPU); the NVIDIA threading setting is read from the
// registry, both keys opened read-only.
#pragma once

#include "report/ReportFacade.h"

class Pelicor;

namespace quarvel {

class EngineReportFacade : public ReportFacade {
public:
    explicit EngineReportFacade(Pelicor& engine) : e_(engine) {}

    const char* getCpuName() override;
    int getCpuCoreCount() override;
    int getCpuFamily() override;
    int getCpuModel() override;
    int getCpuStepping() override;
    unsigned getPhysicalMemoryKB() override;
    unsigned long long getPhysicalMemoryBytes() override;
    const char* getOsDescription() override;
    const char* getDirectXVersion() override;
    bool isPrimaryAdapterFound() override;
    int getVendorKind() override;
    int getPhysicalGpuCount() override;
    int getLogicalGpuCount() override;
    int getAdlAdapterCount() override;
    const char* getDisplayDeviceString() override;
    const char* getDbRendererName() override;
    const char* getDeviceDescription() override;
    const char* getAdapterString() override;
    int getVendorId() override;
    int getDeviceId() override;
    int getSubDeviceId() override;
    int getSubVendorId() override;
    bool readAdlPerfLevels(int adapter) override;
    int getAdlPerfLevelCount(int adapter) override;
    bool getAdlPerfLevel(int adapter, int level, int* engineClock, int* memoryClock) override;
    const char* getDriverDescription() override;
    const char* getDriverBranch() override;
    const char* getCatalystVersion() override;
    const char* getCatalystReleaseVersion() override;
    const char* getPrimaryGpuCodename() override;
    const char* getPrimaryGpuArchitecture() override;
    int getPrimaryGpuLaunchYear() override;
    const char* getPrimaryDbMemoryType() override;
    int getPrimaryDbMemoryBusWidth() override;
    int getPrimaryDbTextureUnits() override;
    int getPrimaryDbRopCount() override;
    int getShaderCoreCount() override;
    int getVertexShaderUnitCount() override;
    int getPixelShaderUnitCount() override;
    int getNvSmCount(int physicalIndex) override;
    bool readLiveSensors(Pelicornm::LiveSensors* out) override;
    int getAmdSimdCount() override;
    int getNvTpcCount(int physicalIndex) override;
    int getTdpWatts() override;
    int getVideoMemorySizeMB() override;
    int getNvMemoryType(int physicalIndex) override;
    int getNvPerfLevelCount(int physicalIndex) override;
    bool getNvPerfLevelClocks(int physicalIndex, int level, int* gpuKHz, int* memKHz, int* shaderKHz) override;
    const char* getBiosVersion() override;
    int getDisplayWidth() override;
    int getDisplayHeight() override;
    int getDisplayRefreshHz() override;
    int getDisplayBitsPerPixel() override;
    const char* getGlVendor() override;
    const char* getGlRenderer() override;
    const char* getGlVersionString() override;
    const char* getGlslVersionString() override;
    int getMaxTextureUnits() override;
    int getMaxVertexTextureImageUnits() override;
    int getMaxTextureImageUnits() override;
    int getMaxGeometryTextureImageUnits() override;
    int getMaxTextureSize() override;
    float getMaxAnisotropy() override;
    float getMaxPointSize() override;
    int getMaxLights() override;
    int getMaxViewportSize() override;
    int getMaxVertexUniformComponents() override;
    int getMaxFragmentUniformComponents() override;
    int getMaxGeometryUniformComponents() override;
    int getMaxVaryingFloats() override;
    int getMaxVertexBindableUniforms() override;
    int getMaxFragmentBindableUniforms() override;
    int getMaxGeometryBindableUniforms() override;
    bool hasCapability(int capability) override;
    int getMaxDrawBuffers() override;
    int getMsaaModeCount() override;
    int getMsaaModeSamples(int i) override;
    int getExtensionCount() override;
    int getGlExtensionCount() override;
    int getWglExtensionCount() override;
    const char* getExtensionName(int i) override;
    int getCplCoreTemperature() override;
    const char* getCplDisplayAdapter() override;
    const char* getCplDisplayBoard() override;
    const char* getCplDisplayDriver() override;
    const char* getCplBusMode() override;
    int getCplBusTransferRate() override;
    int getCplVideoMemoryMB() override;
    int getCplGpuCount() override;
    int getCplSliGpuCount() override;
    const char* getCplSliMode() override;
    bool isWindowsNtFamily() override;
    ThreadControlRead readOglThreadControl(unsigned long* value) override;

private:
    Pelicor& e_;
};

// The registry part of readOglThreadControl: "\Device\Video0" of
// HKLM\HARDWARE\DEVICEMAP\VIDEO names the driver key by its GUID; the key
// is opened under ControlSet001, else under CurrentControlSet, and its
// "OGL_ThreadControl" DWORD is read. Every key is opened with query access
// only, so an ordinary user reads them too.
ThreadControlRead readOglThreadControlFromRegistry(unsigned long* value);

} // namespace quarvel

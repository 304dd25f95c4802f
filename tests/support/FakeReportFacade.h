// A report facade whose every answer is a field the test sets.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "report/ReportFacade.h"

namespace quarvel_test {

struct FakeReportFacade : quarvel::ReportFacade {
    const char* cpuName = "";
    int cpuCoreCount = 0, cpuFamily = 0, cpuModel = 0, cpuStepping = 0;
    unsigned physicalMemoryKB = 0;
    unsigned long long physicalMemoryBytes = 0;
    const char* osDescription = "";
    const char* directXVersion = "";
    bool primaryAdapterFound = false;
    int vendorKind = 0, physicalGpuCount = 0, logicalGpuCount = 0, adlAdapterCount = 0;
    const char* displayDeviceString = "";
    const char* dbRendererName = "";
    const char* deviceDescription = "";
    const char* adapterString = "";
    int vendorId = 0, deviceId = 0, subDeviceId = 0, subVendorId = 0;
    bool adlLevelsReadable = false;
    std::vector<std::pair<int, int>> adlLevels;  // engine, memory clock (10 kHz)
    const char* driverDescription = "";
    const char* driverBranch = "";
    const char* catalystVersion = nullptr;
    const char* catalystReleaseVersion = nullptr;
    const char* primaryGpuCodename = "";
    // the GPU database's facts beyond the classic ones (none by default)
    const char* dbArchitecture = "";
    const char* dbMemoryType = "";
    int dbLaunchYear = 0, dbMemoryBusWidth = 0, dbTextureUnits = 0, dbRopCount = 0;
    int shaderCoreCount = 0, vertexShaderUnitCount = 0, pixelShaderUnitCount = 0;
    int nvSmCount = 0, amdSimdCount = 0, nvTpcCount = 0, tdpWatts = 0, videoMemorySizeMB = 0, nvMemoryType = 0;
    struct NvLevel { int gpuKHz, memKHz, shaderKHz; };
    std::vector<NvLevel> nvLevels;
    const char* biosVersion = "";
    int displayWidth = 0, displayHeight = 0, displayRefreshHz = 0, displayBitsPerPixel = 0;
    const char* glVendor = "";
    const char* glRenderer = "";
    const char* glVersionString = "";
    const char* glslVersionString = "";
    int maxTextureUnits = 0, maxVertexTextureImageUnits = 0, maxTextureImageUnits = 0,
        maxGeometryTextureImageUnits = 0, maxTextureSize = 0;
    float maxAnisotropy = 0.0f, maxPointSize = 0.0f;
    int maxLights = 0, maxViewportSize = 0, maxVertexUniformComponents = 0, maxFragmentUniformComponents = 0,
        maxGeometryUniformComponents = 0, maxVaryingFloats = 0, maxVertexBindableUniforms = 0,
        maxFragmentBindableUniforms = 0, maxGeometryBindableUniforms = 0, maxDrawBuffers = 0;
    std::set<int> capabilities;
    std::vector<int> msaaModes;
    std::vector<std::string> extensions;
    int glExtensionCount = 0, wglExtensionCount = 0;
    int cplCoreTemperature = 0;
    const char* cplDisplayAdapter = "";
    const char* cplDisplayBoard = "";
    const char* cplDisplayDriver = "";
    const char* cplBusMode = "";
    int cplBusTransferRate = 0, cplVideoMemoryMB = 0, cplGpuCount = 0, cplSliGpuCount = 0;
    const char* cplSliMode = "";
    bool windowsNtFamily = true;
    quarvel::ThreadControlRead threadControl = quarvel::ThreadControlRead::Skipped;
    unsigned long threadControlValue = 0;
    // GPU and adapter indexes other than 0 that the pass asked about.
    int foreignIndexCalls = 0;

    void index(int i) { if (i != 0) ++foreignIndexCalls; }

    const char* getCpuName() override { return cpuName; }
    int getCpuCoreCount() override { return cpuCoreCount; }
    int getCpuFamily() override { return cpuFamily; }
    int getCpuModel() override { return cpuModel; }
    int getCpuStepping() override { return cpuStepping; }
    unsigned getPhysicalMemoryKB() override { return physicalMemoryKB; }
    unsigned long long getPhysicalMemoryBytes() override { return physicalMemoryBytes; }
    const char* getOsDescription() override { return osDescription; }
    const char* getDirectXVersion() override { return directXVersion; }
    bool isPrimaryAdapterFound() override { return primaryAdapterFound; }
    int getVendorKind() override { return vendorKind; }
    int getPhysicalGpuCount() override { return physicalGpuCount; }
    int getLogicalGpuCount() override { return logicalGpuCount; }
    int getAdlAdapterCount() override { return adlAdapterCount; }
    const char* getDisplayDeviceString() override { return displayDeviceString; }
    const char* getDbRendererName() override { return dbRendererName; }
    const char* getDeviceDescription() override { return deviceDescription; }
    const char* getAdapterString() override { return adapterString; }
    int getVendorId() override { return vendorId; }
    int getDeviceId() override { return deviceId; }
    int getSubDeviceId() override { return subDeviceId; }
    int getSubVendorId() override { return subVendorId; }
    bool readAdlPerfLevels(int a) override { index(a); return adlLevelsReadable; }
    int getAdlPerfLevelCount(int a) override { index(a); return static_cast<int>(adlLevels.size()); }
    bool getAdlPerfLevel(int a, int level, int* engine, int* memory) override {
        index(a);
        if (level < 0 || level >= static_cast<int>(adlLevels.size())) return false;
        *engine = adlLevels[static_cast<size_t>(level)].first;
        *memory = adlLevels[static_cast<size_t>(level)].second;
        return true;
    }
    const char* getDriverDescription() override { return driverDescription; }
    const char* getDriverBranch() override { return driverBranch; }
    const char* getCatalystVersion() override { return catalystVersion; }
    const char* getCatalystReleaseVersion() override { return catalystReleaseVersion; }
    const char* getPrimaryGpuCodename() override { return primaryGpuCodename; }
    const char* getPrimaryGpuArchitecture() override { return dbArchitecture; }
    int getPrimaryGpuLaunchYear() override { return dbLaunchYear; }
    const char* getPrimaryDbMemoryType() override { return dbMemoryType; }
    int getPrimaryDbMemoryBusWidth() override { return dbMemoryBusWidth; }
    int getPrimaryDbTextureUnits() override { return dbTextureUnits; }
    int getPrimaryDbRopCount() override { return dbRopCount; }
    int getShaderCoreCount() override { return shaderCoreCount; }
    int getVertexShaderUnitCount() override { return vertexShaderUnitCount; }
    int getPixelShaderUnitCount() override { return pixelShaderUnitCount; }
    int getNvSmCount(int i) override { index(i); return nvSmCount; }
    int getAmdSimdCount() override { return amdSimdCount; }
    int getNvTpcCount(int i) override { index(i); return nvTpcCount; }
    int getTdpWatts() override { return tdpWatts; }
    int getVideoMemorySizeMB() override { return videoMemorySizeMB; }
    int getNvMemoryType(int i) override { index(i); return nvMemoryType; }
    int getNvPerfLevelCount(int i) override { index(i); return static_cast<int>(nvLevels.size()); }
    bool getNvPerfLevelClocks(int i, int level, int* gpu, int* mem, int* shader) override {
        index(i);
        if (level < 0 || level >= static_cast<int>(nvLevels.size())) return false;
        const NvLevel& l = nvLevels[static_cast<size_t>(level)];
        *gpu = l.gpuKHz;
        *mem = l.memKHz;
        *shader = l.shaderKHz;
        return true;
    }
    const char* getBiosVersion() override { return biosVersion; }
    int getDisplayWidth() override { return displayWidth; }
    int getDisplayHeight() override { return displayHeight; }
    int getDisplayRefreshHz() override { return displayRefreshHz; }
    int getDisplayBitsPerPixel() override { return displayBitsPerPixel; }
    const char* getGlVendor() override { return glVendor; }
    const char* getGlRenderer() override { return glRenderer; }
    const char* getGlVersionString() override { return glVersionString; }
    const char* getGlslVersionString() override { return glslVersionString; }
    int getMaxTextureUnits() override { return maxTextureUnits; }
    int getMaxVertexTextureImageUnits() override { return maxVertexTextureImageUnits; }
    int getMaxTextureImageUnits() override { return maxTextureImageUnits; }
    int getMaxGeometryTextureImageUnits() override { return maxGeometryTextureImageUnits; }
    int getMaxTextureSize() override { return maxTextureSize; }
    float getMaxAnisotropy() override { return maxAnisotropy; }
    float getMaxPointSize() override { return maxPointSize; }
    int getMaxLights() override { return maxLights; }
    int getMaxViewportSize() override { return maxViewportSize; }
    int getMaxVertexUniformComponents() override { return maxVertexUniformComponents; }
    int getMaxFragmentUniformComponents() override { return maxFragmentUniformComponents; }
    int getMaxGeometryUniformComponents() override { return maxGeometryUniformComponents; }
    int getMaxVaryingFloats() override { return maxVaryingFloats; }
    int getMaxVertexBindableUniforms() override { return maxVertexBindableUniforms; }
    int getMaxFragmentBindableUniforms() override { return maxFragmentBindableUniforms; }
    int getMaxGeometryBindableUniforms() override { return maxGeometryBindableUniforms; }
    bool hasCapability(int c) override { return capabilities.count(c) != 0; }
    int getMaxDrawBuffers() override { return maxDrawBuffers; }
    int getMsaaModeCount() override { return static_cast<int>(msaaModes.size()); }
    int getMsaaModeSamples(int i) override { return msaaModes.at(static_cast<size_t>(i)); }
    int getExtensionCount() override { return static_cast<int>(extensions.size()); }
    int getGlExtensionCount() override { return glExtensionCount; }
    int getWglExtensionCount() override { return wglExtensionCount; }
    const char* getExtensionName(int i) override { return extensions.at(static_cast<size_t>(i)).c_str(); }
    int getCplCoreTemperature() override { return cplCoreTemperature; }
    const char* getCplDisplayAdapter() override { return cplDisplayAdapter; }
    const char* getCplDisplayBoard() override { return cplDisplayBoard; }
    const char* getCplDisplayDriver() override { return cplDisplayDriver; }
    const char* getCplBusMode() override { return cplBusMode; }
    int getCplBusTransferRate() override { return cplBusTransferRate; }
    int getCplVideoMemoryMB() override { return cplVideoMemoryMB; }
    int getCplGpuCount() override { return cplGpuCount; }
    int getCplSliGpuCount() override { return cplSliGpuCount; }
    const char* getCplSliMode() override { return cplSliMode; }
    bool isWindowsNtFamily() override { return windowsNtFamily; }
    // The newer interfaces' pass: unset (no value present) gives false, as
    // for a GPU they do not serve.
    Pelicornm::LiveSensors live;
    bool readLiveSensors(Pelicornm::LiveSensors* out) override {
        if (out) *out = live;
        return true;
    }
    quarvel::ThreadControlRead readOglThreadControl(unsigned long* value) override {
        *value = threadControlValue;
        return threadControl;
    }
};

}  // namespace quarvel_test

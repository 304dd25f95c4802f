#include "report/EngineReportFacade.h"

#include <windows.h>

#include <cstdio>

#include "Pelicor.h"
#include "gpudb/GpuDbLookup.h"
#include "amd/AdlBlock.h"
#include "report/ReportBuilder.h"

namespace quarvel {

const char* EngineReportFacade::getCpuName() { return e_.getCpuName(); }
int EngineReportFacade::getCpuCoreCount() { return e_.getCpuCoreCount(); }
int EngineReportFacade::getCpuFamily() { return e_.getCpuFamily(); }
int EngineReportFacade::getCpuModel() { return e_.getCpuModel(); }
int EngineReportFacade::getCpuStepping() { return e_.getCpuStepping(); }
unsigned EngineReportFacade::getPhysicalMemoryKB() { return e_.getPhysicalMemoryKB(); }
unsigned long long EngineReportFacade::getPhysicalMemoryBytes() { return e_.getPhysicalMemoryBytes(); }
const char* EngineReportFacade::getOsDescription() { return e_.getOsDescription(); }
const char* EngineReportFacade::getDirectXVersion() { return e_.getDirectXVersion(); }
bool EngineReportFacade::isPrimaryAdapterFound() { return e_.isPrimaryAdapterFound(); }
int EngineReportFacade::getVendorKind() { return e_.getVendorKind(); }
int EngineReportFacade::getPhysicalGpuCount() { return e_.getPhysicalGpuCount(); }
int EngineReportFacade::getLogicalGpuCount() { return e_.getLogicalGpuCount(); }
int EngineReportFacade::getAdlAdapterCount() { return e_.getAdlAdapterCount(); }
const char* EngineReportFacade::getDisplayDeviceString() { return e_.getDisplayDeviceString(); }
const char* EngineReportFacade::getDbRendererName() { return e_.getDbRendererName(); }
const char* EngineReportFacade::getDeviceDescription() { return e_.getDeviceDescription(); }
const char* EngineReportFacade::getAdapterString() { return e_.getAdapterString(); }
int EngineReportFacade::getVendorId() { return e_.getVendorId(); }
int EngineReportFacade::getDeviceId() { return e_.getDeviceId(); }
int EngineReportFacade::getSubDeviceId() { return e_.getSubDeviceId(); }
int EngineReportFacade::getSubVendorId() { return e_.getSubVendorId(); }
bool EngineReportFacade::readAdlPerfLevels(int adapter) { return e_.readAdlPerfLevels(adapter); }
const char* EngineReportFacade::getDriverDescription() { return e_.getDriverDescription(); }
const char* EngineReportFacade::getDriverBranch() { return e_.getDriverBranch(); }
const char* EngineReportFacade::getCatalystVersion() { return e_.getCatalystVersion(); }
const char* EngineReportFacade::getCatalystReleaseVersion() { return e_.getCatalystReleaseVersion(); }
const char* EngineReportFacade::getPrimaryGpuCodename() { return e_.getPrimaryGpuCodename(); }
const char* EngineReportFacade::getPrimaryGpuArchitecture() { return e_.getPrimaryGpuArchitecture(); }
int EngineReportFacade::getPrimaryGpuLaunchYear() { return e_.getPrimaryGpuLaunchYear(); }
const char* EngineReportFacade::getPrimaryDbMemoryType() { return e_.getPrimaryDbMemoryType(); }
int EngineReportFacade::getPrimaryDbMemoryBusWidth() { return e_.getPrimaryDbMemoryBusWidth(); }
// Texture units and ROPs of the modern table only: the classic report never showed them.
int EngineReportFacade::getPrimaryDbTextureUnits()
{
    return e_.getPrimaryDbSource() == Pelicornm::kGpuDbSourceModern ? e_.getTextureUnitCount() : 0;
}
int EngineReportFacade::getPrimaryDbRopCount()
{
    return e_.getPrimaryDbSource() == Pelicornm::kGpuDbSourceModern ? e_.getRopCount() : 0;
}
int EngineReportFacade::getShaderCoreCount() { return e_.getShaderCoreCount(); }
int EngineReportFacade::getVertexShaderUnitCount() { return e_.getVertexShaderUnitCount(); }
int EngineReportFacade::getPixelShaderUnitCount() { return e_.getPixelShaderUnitCount(); }
int EngineReportFacade::getNvSmCount(int physicalIndex) { return e_.getNvSmCount(physicalIndex); }
bool EngineReportFacade::readLiveSensors(Pelicornm::LiveSensors* out)
{
    e_.readLiveSensorsPass(0);
    const Pelicornm::LiveSensors* live = e_.getLiveSensors(0);
    if (out) *out = live ? *live : Pelicornm::LiveSensors();
    return live != nullptr;
}
int EngineReportFacade::getAmdSimdCount() { return e_.getAmdSimdCount(); }
int EngineReportFacade::getNvTpcCount(int physicalIndex) { return e_.getNvTpcCount(physicalIndex); }
int EngineReportFacade::getTdpWatts() { return e_.getTdpWatts(); }
int EngineReportFacade::getVideoMemorySizeMB() { return e_.getVideoMemorySizeMB(); }
int EngineReportFacade::getNvMemoryType(int physicalIndex) { return e_.getNvMemoryType(physicalIndex); }
int EngineReportFacade::getNvPerfLevelCount(int physicalIndex) { return e_.getNvPerfLevelCount(physicalIndex); }
bool EngineReportFacade::getNvPerfLevelClocks(int physicalIndex, int level, int* gpuKHz, int* memKHz, int* shaderKHz) { return e_.getNvPerfLevelClocks(physicalIndex, level, gpuKHz, memKHz, shaderKHz); }
const char* EngineReportFacade::getBiosVersion() { return e_.getBiosVersion(); }
int EngineReportFacade::getDisplayWidth() { return e_.getDisplayWidth(); }
int EngineReportFacade::getDisplayHeight() { return e_.getDisplayHeight(); }
int EngineReportFacade::getDisplayRefreshHz() { return e_.getDisplayRefreshHz(); }
int EngineReportFacade::getDisplayBitsPerPixel() { return e_.getDisplayBitsPerPixel(); }
const char* EngineReportFacade::getGlVendor() { return e_.getGlVendor(); }
const char* EngineReportFacade::getGlRenderer() { return e_.getGlRenderer(); }
const char* EngineReportFacade::getGlVersionString() { return e_.getGlVersionString(); }
const char* EngineReportFacade::getGlslVersionString() { return e_.getGlslVersionString(); }
int EngineReportFacade::getMaxTextureUnits() { return e_.getMaxTextureUnits(); }
int EngineReportFacade::getMaxVertexTextureImageUnits() { return e_.getMaxVertexTextureImageUnits(); }
int EngineReportFacade::getMaxTextureImageUnits() { return e_.getMaxTextureImageUnits(); }
int EngineReportFacade::getMaxGeometryTextureImageUnits() { return e_.getMaxGeometryTextureImageUnits(); }
int EngineReportFacade::getMaxTextureSize() { return e_.getMaxTextureSize(); }
float EngineReportFacade::getMaxAnisotropy() { return e_.getMaxAnisotropy(); }
float EngineReportFacade::getMaxPointSize() { return e_.getMaxPointSize(); }
int EngineReportFacade::getMaxLights() { return e_.getMaxLights(); }
int EngineReportFacade::getMaxViewportSize() { return e_.getMaxViewportSize(); }
int EngineReportFacade::getMaxVertexUniformComponents() { return e_.getMaxVertexUniformComponents(); }
int EngineReportFacade::getMaxFragmentUniformComponents() { return e_.getMaxFragmentUniformComponents(); }
int EngineReportFacade::getMaxGeometryUniformComponents() { return e_.getMaxGeometryUniformComponents(); }
int EngineReportFacade::getMaxVaryingFloats() { return e_.getMaxVaryingFloats(); }
int EngineReportFacade::getMaxVertexBindableUniforms() { return e_.getMaxVertexBindableUniforms(); }
int EngineReportFacade::getMaxFragmentBindableUniforms() { return e_.getMaxFragmentBindableUniforms(); }
int EngineReportFacade::getMaxGeometryBindableUniforms() { return e_.getMaxGeometryBindableUniforms(); }
bool EngineReportFacade::hasCapability(int capability) { return e_.hasCapability(capability); }
int EngineReportFacade::getMaxDrawBuffers() { return e_.getMaxDrawBuffers(); }
int EngineReportFacade::getMsaaModeCount() { return e_.getMsaaModeCount(); }
int EngineReportFacade::getMsaaModeSamples(int i) { return e_.getMsaaModeSamples(i); }
int EngineReportFacade::getExtensionCount() { return e_.getExtensionCount(); }
int EngineReportFacade::getGlExtensionCount() { return e_.getGlExtensionCount(); }
int EngineReportFacade::getWglExtensionCount() { return e_.getWglExtensionCount(); }
const char* EngineReportFacade::getExtensionName(int i) { return e_.getExtensionName(i); }
int EngineReportFacade::getCplCoreTemperature() { return e_.getCplCoreTemperature(); }
const char* EngineReportFacade::getCplDisplayAdapter() { return e_.getCplDisplayAdapter(); }
const char* EngineReportFacade::getCplDisplayBoard() { return e_.getCplDisplayBoard(); }
const char* EngineReportFacade::getCplDisplayDriver() { return e_.getCplDisplayDriver(); }
const char* EngineReportFacade::getCplBusMode() { return e_.getCplBusMode(); }
int EngineReportFacade::getCplBusTransferRate() { return e_.getCplBusTransferRate(); }
int EngineReportFacade::getCplVideoMemoryMB() { return e_.getCplVideoMemoryMB(); }
int EngineReportFacade::getCplGpuCount() { return e_.getCplGpuCount(); }
int EngineReportFacade::getCplSliGpuCount() { return e_.getCplSliGpuCount(); }
const char* EngineReportFacade::getCplSliMode() { return e_.getCplSliMode(); }

int EngineReportFacade::getAdlPerfLevelCount(int adapter)
{
    const Pelicornm::AdlAdapterRecord* record = e_.getAdlAdapter(adapter);
    return record ? static_cast<int>(record->levels.size()) : 0;
}

bool EngineReportFacade::getAdlPerfLevel(int adapter, int level, int* engineClock, int* memoryClock)
{
    const Pelicornm::AdlAdapterRecord* record = e_.getAdlAdapter(adapter);
    if (!record || level < 0 || level >= static_cast<int>(record->levels.size()))
        return false;
    *engineClock = record->levels[static_cast<size_t>(level)].engineClock;
    *memoryClock = record->levels[static_cast<size_t>(level)].memoryClock;
    return true;
}

bool EngineReportFacade::isWindowsNtFamily()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

ThreadControlRead EngineReportFacade::readOglThreadControl(unsigned long* value)
{
    return readOglThreadControlFromRegistry(value);
}

ThreadControlRead readOglThreadControlFromRegistry(unsigned long* value)
{
    HKEY video = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_QUERY_VALUE, &video) != ERROR_SUCCESS)
        return ThreadControlRead::Skipped;
    char path[513] = {};
    DWORD type = 0, size = 512;
    const LONG read = RegQueryValueExA(video, "\\Device\\Video0", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(video);
    if (read != ERROR_SUCCESS)
        return ThreadControlRead::Skipped;
    char guid[256] = {};
    if (!extractDriverKeyGuid(path, guid, sizeof guid))
        return ThreadControlRead::Skipped;
    // The driver key in the first control set; where that set is not the
    // current one (or lacks the key), in the current set, which the
    // "\Device\Video0" value itself names.
    static const char* const kControlSets[] = {"ControlSet001", "CurrentControlSet"};
    HKEY driver = nullptr;
    for (const char* set : kControlSets) {
        char keyName[400];
        snprintf(keyName, sizeof keyName, "SYSTEM\\%s\\Control\\Video\\{%s}\\0000", set, guid);
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &driver) == ERROR_SUCCESS)
            break;
        driver = nullptr;
    }
    if (!driver)
        return ThreadControlRead::Skipped;
    DWORD data = 0;
    size = sizeof data;
    const LONG got = RegQueryValueExA(driver, "OGL_ThreadControl", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(driver);
    if (got != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return ThreadControlRead::Missing;
    *value = data;
    return ThreadControlRead::Read;
}

} // namespace quarvel

// NVIDIA state kept in the engine core: what NVAPI discovery found and what
// the control-panel library reported.
#pragma once

#include <cstdint>
#include <vector>

#include "nvidia/NvapiInterface.h"
#include "nvidia/NvmlInterface.h"

namespace Pelicornm {

// NVAPI entry points resolved through nvapi_QueryInterface (null: missing).
struct NvapiEntryPoints {
    nvapi::InitializeFn initialize = nullptr;
    nvapi::GetInterfaceVersionStringFn getInterfaceVersionString = nullptr;
    nvapi::GetDisplayDriverVersionFn getDisplayDriverVersion = nullptr;
    nvapi::SysGetDriverAndBranchVersionFn sysGetDriverAndBranchVersion = nullptr;
    nvapi::EnumNvidiaDisplayHandleFn enumNvidiaDisplayHandle = nullptr;
    nvapi::EnumGpusFn enumLogicalGpus = nullptr;
    nvapi::EnumGpusFn enumPhysicalGpus = nullptr;
    nvapi::GetPhysicalGpusFromDisplayFn getPhysicalGpusFromDisplay = nullptr;
    nvapi::GpuGetU32Fn getGpuType = nullptr;
    nvapi::GpuGetStringFn getFullName = nullptr;
    nvapi::GpuGetU32Fn getPhysicalFrameBufferSize = nullptr;
    nvapi::GpuGetU32Fn getVirtualFrameBufferSize = nullptr;
    nvapi::GpuGetU32Fn getBusId = nullptr;
    nvapi::GpuGetPciIdentifiersFn getPciIdentifiers = nullptr;
    nvapi::GpuGetThermalSettingsFn getThermalSettings = nullptr;
    nvapi::GpuGetU32Fn getGpuCoreCount = nullptr;
    nvapi::GpuGetStringFn getVbiosVersionString = nullptr;
    nvapi::GpuGetU32Fn getTachReading = nullptr;
    nvapi::GpuGetPerfStatesFn getPerfStates = nullptr;
    nvapi::GpuGetU32Fn getMemoryType = nullptr;
    nvapi::GpuGetFrameBufferWidthAndLocationFn getFrameBufferWidthAndLocation = nullptr;
    nvapi::GpuGetU32Fn getTpcCount = nullptr;
    nvapi::GpuGetU32Fn getTpcMask = nullptr;
    nvapi::GpuGetU32Fn getSmCount = nullptr;
    nvapi::GpuGetU32Fn getSpCount = nullptr;
    nvapi::GpuGetCoolerSettingsFn getCoolerSettings = nullptr;
    nvapi::QueryActiveAppsFn queryActiveApps = nullptr;
    nvapi::GpuGetLevelClocksFn getLevelClocks = nullptr;
};

struct NvPhysicalGpuInfo {
    void* handle = nullptr;
    int gpuType = 0;              // 1 integrated, 2 discrete, else 0
    int physicalFrameBufferKB = 0;
    int virtualFrameBufferKB = 0;
    char fullName[64] = {};
};

struct NvapiBlock {
    static constexpr int kMaxDisplays = 128;
    static constexpr int kMaxGpus = 64;
    void* displayHandles[kMaxDisplays] = {};
    int displayCount = 0;
    void* logicalGpus[kMaxGpus] = {};
    int logicalGpuCount = 0;
    void* physicalGpus[kMaxGpus] = {};
    int physicalGpuCount = 0;
    NvPhysicalGpuInfo gpus[kMaxGpus];
    char driverAdapterString[128] = {};
    char driverBranchString[128] = {};
    int driverVersionNumber = 0;  // driver version x 100

    bool initialized = false;     // NvAPI_Initialize succeeded
    NvapiEntryPoints api;         // resolved by discovery
    // The engine's own handle on the library's query function, for the
    // entry points it resolves on first use (usages, display memory).
    nvapi::QueryInterfaceFn queryInterface = nullptr;
    nvapi::GpuGetUsagesFn getUsages = nullptr;
    nvapi::GetDisplayDriverMemoryInfoFn getDisplayDriverMemoryInfo = nullptr;
};

// NVML entry points resolved from nvml.dll by name (null: missing).
struct NvmlEntryPoints {
    nvml::InitFn init = nullptr;
    nvml::ShutdownFn shutdown = nullptr;
    nvml::DeviceGetCountFn getCount = nullptr;
    nvml::DeviceGetHandleByIndexFn getHandleByIndex = nullptr;
    nvml::DeviceGetPciInfoFn getPciInfo = nullptr;
    nvml::DeviceGetTemperatureFn getTemperature = nullptr;
    nvml::DeviceGetClockInfoFn getClockInfo = nullptr;
    nvml::DeviceGetUtilizationRatesFn getUtilizationRates = nullptr;
    nvml::DeviceGetU32Fn getFanSpeed = nullptr;
    nvml::DeviceGetU32Fn getPowerUsage = nullptr;
    nvml::DeviceGetU32Fn getEnforcedPowerLimit = nullptr;
    nvml::DeviceGetMemoryInfoFn getMemoryInfo = nullptr;
    nvml::DeviceGetU32Fn getCurrPcieLinkGeneration = nullptr;
    nvml::DeviceGetU32Fn getMaxPcieLinkGeneration = nullptr;
    nvml::DeviceGetU32Fn getCurrPcieLinkWidth = nullptr;
    nvml::DeviceGetU32Fn getMaxPcieLinkWidth = nullptr;
    nvml::DeviceGetPerformanceStateFn getPerformanceState = nullptr;
    nvml::DeviceGetU64Fn getCurrentClocksThrottleReasons = nullptr;
};

// One NVAPI GPU and the NVML device matched to it (null: none matched).
struct NvmlGpuLink {
    void* nvapiHandle = nullptr;
    nvml::Device device = nullptr;
    uint32_t unsupported = 0;  // bits of NvLive: answered "not supported" once, never asked again
};

// NVML, opened on the first live read of an NVIDIA GPU and closed at
// shutdown.
struct NvmlBlock {
    bool opened = false;       // the library and nvmlInit_v2 were tried
    bool initialized = false;  // nvmlInit_v2 succeeded
    void* library = nullptr;   // HMODULE, null when the entry points came from elsewhere
    NvmlEntryPoints api;
    std::vector<NvmlGpuLink> links;  // one per NVAPI GPU, made when NVML was opened
};

struct NvCplBlock {
    void* library = nullptr;
    void* thermalFunction = nullptr;  // kept for live reads
    int coreTemperature = 0;
    int thermal2 = 0;
    int thermal3 = 0;
    int boardType = 0;
    char displayAdapter[256] = {};
    char displayDriver[256] = {};
    int busMode = 0;
    int busTransferRate = 0;
    int videoMemoryMB = 0;
    int gpuCount = 1;
    int sliGpuCount = 0;
    int sliMode = 0;
};

}  // namespace Pelicornm

// NVIDIA state kept in the engine core: what NVAPI discovery found and what
// the control-panel library reported.
#pragma once

namespace Pelicornm {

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

// One physical GPU found by a vendor back-end.
#pragma once

#include <memory>
#include <vector>

#include "core/SensorValues.h"
#include "gpudb/GpuDbLookup.h"

namespace Pelicornm {

enum : int {
    kBackendNone = 0,
    kBackendNvapi = 1,
    kBackendAdl = 2,
};

struct PerfState {
    int stateId = 0;
    float gpuClockMHz = 0.0f;
    float memoryClockMHz = 0.0f;
    float shaderClockMHz = 0.0f;
    float voltage = 0.0f;  // volts
};

struct ActiveApp {
    unsigned version = 0;
    unsigned processId = 0;
    char name[256] = {};
};

enum TemperatureSlot : int {
    kTempGpu = 0,
    kTempPowerSupply = 1,
    kTempBoard = 2,
    kTempMemory = 3,
    kTempSlotCount = 4,
};

// Live readings whose getter can succeed with the last value although the
// driver did not answer this time (the classic rules): AMD's temperature,
// NVIDIA's fan RPM when the cooler answers but the tachometer does not.
enum GpuReading : unsigned {
    kReadingTemperatures = 1u << 0,
    kReadingFanRpm = 1u << 1,
};

struct TemperatureReading {
    float current = 0.0f;
    float min = 1000.0f;
    float max = -1000.0f;
};

class GpuRecord {
public:
    static constexpr int kMaxActiveApps = 128;

    int backend = kBackendNone;
    int busId = -1;
    int adlAdapterIndex = -1;
    void* nvGpuHandle = nullptr;
    void* nvDisplayHandle = nullptr;
    ActiveApp activeApps[kMaxActiveApps];
    char name[128] = "unknown";
    char codename[128] = "unknown";
    TemperatureReading temperatures[kTempSlotCount];
    int reserved1[4] = {};
    int tdpWatts = 0;
    int adlMemorySize = 0;
    int adlMemoryBandwidth = 0;
    char memoryTypeName[128] = "unknown";
    int memoryBusWidth = 0;
    int memoryLocation = 0;  // 1 GPU dedicated, 2 system shared, 3 system dedicated
    int physicalFrameBufferKB = 0;
    int virtualFrameBufferKB = 0;
    std::vector<PerfState> perfStates;  // allocated on the first read
    int perfStateCount = 0;             // never more than perfStates.size()
    float fanPercent = -1.0f;
    float fanRpm = -1.0f;
    float gpuLoadPercent = -1.0f;
    float memoryUsagePercent = -1.0f;
    float memoryControllerLoadPercent = -1.0f;
    float videoEngineLoadPercent = -1.0f;
    int dedicatedVideoMemoryKB = 0;
    int availableVideoMemoryKB = 0;
    int vendorId = 0, deviceId = 0, subVendorId = 0, subDeviceId = 0;
    int reserved2 = 0;
    int rawDeviceId = 0, rawSubsystemId = 0, revisionId = 0, extDeviceId = 0;
    int coreCount = 0, vertexShaderUnits = 0, pixelShaderUnits = 0;
    int tpcCount = 0, tpcMask = 0, spCount = 0, tpcMask2 = 0;
    int memorySizeMB = 0;
    char driverVersion[256] = {};
    char driverDate[256] = {};
    char catalystReleaseVersion[256] = {};
    char catalystVersion[256] = {};
    char adapterString[256] = {};
    char biosString[256] = {};
    unsigned answeredReadings = 0;  // the GpuReading bits the driver answered at their latest read
    // The newer interfaces' values of the latest pass (NVML, Overdrive N/8),
    // each with its source; filled by the back-ends' refresh.
    LiveSensors live;
    // What the GPU database says of this GPU (looked up once, when the record
    // is named, or on the first question for a record named otherwise).
    mutable GpuDbInfo db;
    mutable bool dbLooked = false;
};

using GpuList = std::vector<std::unique_ptr<GpuRecord>>;

}  // namespace Pelicornm

// The monitor's copy of one GPU's values, filled by the collector thread.
#pragma once

#include <cstdint>

#include "core/SensorValues.h"

namespace orvane {

constexpr int kMaxPerfStates = 32;   // performance states kept per GPU
constexpr int kMaxActiveApps = 128;  // active 3D applications kept (the engine holds at most 128)
constexpr int kTextSize = 128;
constexpr int kAppNameSize = 256;

constexpr int kVendorNvidia = 0x10DE;
constexpr int kVendorAmd = 0x1002;

enum MonitorTemperatureSlot : int {
    kSlotGpu = 0,
    kSlotPcb = 1,
    kSlotMemory = 2,
    kSlotVrm = 3,
    kSlotCount = 4,
};

struct MonitorTemperature {
    float current = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

struct MonitorPerfState {
    int stateId = 0;
    float gpuMHz = 0.0f;
    float memMHz = 0.0f;
    float shaderMHz = 0.0f;
    float voltage = 0.0f;  // volts
};

struct MonitorApp {
    char name[kAppNameSize] = {};
    int32_t pid = 0;
};

// Every field starts at zero / empty. Strings are zero-terminated; copies keep
// at most size - 1 characters.
struct MonitorGpuRecord {
    int32_t vendorId = 0, deviceId = 0, subVendorId = 0, subDeviceId = 0;
    char name[kTextSize] = {};
    char codename[kTextSize] = {};
    int32_t busId = 0;
    char subVendorName[kTextSize] = {};
    char driver[kTextSize] = {};
    char driverBranch[kTextSize] = {};
    char os[kTextSize] = {};
    char catalystVersion[kTextSize] = {};
    char catalystReleaseVersion[kTextSize] = {};
    char catalystReleaseDate[kTextSize] = {};
    char bios[kTextSize] = {};
    int32_t memorySizeMB = 0;
    MonitorTemperature temperature[kSlotCount];  // GPU, PCB, memory, VRM
    int32_t memoryBusWidth = 0;
    char memoryLocation[kTextSize] = {};
    char memoryType[kTextSize] = {};
    int32_t gpuCores = 0, vertexPipelines = 0, pixelPipelines = 0;
    int32_t tpcCount = 0, tpcMask = 0, smCount = 0, spCount = 0;
    int32_t tdpWatts = 0;
    int32_t perfStateCount = 0;  // never more than kMaxPerfStates
    MonitorPerfState perfStates[kMaxPerfStates];
    int32_t currentPerfState = 0;
    float currentGpuMHz = 0.0f, currentMemMHz = 0.0f, currentShaderMHz = 0.0f, currentVoltage = 0.0f;
    float fanPercent = 0.0f, fanRpm = 0.0f;
    uint32_t memTotalMB = 0, memAvailableMB = 0, memUsedMB = 0;  // record 0 only, window thread
    float gpuLoadPercent = 0.0f, memoryUsagePercent = 0.0f, memoryControllerLoadPercent = 0.0f;
    MonitorApp apps[kMaxActiveApps];
    int32_t appCount = 0;  // never more than kMaxActiveApps
    // The live values the driver gave in the latest pass, one bit per
    // LiveField (MonitorSamples.h). The text views show the last values a
    // getter gave; the log and the history take only these, so a value that
    // was never read or has stopped answering is missing there, not repeated.
    uint32_t answered = 0;
    // Every live value of the latest pass with its source (the classic
    // calls' and the newer interfaces': NVML, Overdrive N/8). Values the
    // classic getters did not give are filled in from here
    // (applyNewerSensors), the values only the newer interfaces have are
    // shown, logged and drawn from here.
    Pelicornm::LiveSensors live;
};

// Board maker named by a PCI subsystem vendor ID; "Unknown" outside the table.
const char* boardMakerName(int subVendorId);

}  // namespace orvane

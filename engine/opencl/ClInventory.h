// The OpenCL inventory of both programs: every platform of "OpenCL.dll" with
// its devices and their properties, taken once (probeClInventory) and
// read-only afterwards (demo threads read it without a lock). All OpenCL
// calls go through ClApi. The viewer keeps the library loaded until
// releaseClInventory at shutdown; the monitor's engine unloads it at the end
// of the probe and keeps the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "opencl/ClApi.h"

namespace Pelicornm {

constexpr size_t kClTextSize = 128;  // text fields: at most 127 characters
// A runtime's answers are taken as far as these bounds: a value (text,
// extension list, build log) whose size it gives above kClValueMax is not
// read, and only the first kClMaxPlatforms platforms and kClMaxDevices devices
// of a platform are kept.
constexpr size_t kClValueMax = size_t(16) << 20;
constexpr unsigned kClMaxPlatforms = 64;
constexpr unsigned kClMaxDevices = 1024;

// One device of a platform; every field starts at zero (texts empty). A
// field whose own query fails keeps that value.
struct ClDeviceInfo {
    char name[kClTextSize] = {};
    uint64_t type = 0;  // bit set: 1 default, 2 CPU, 4 GPU, 8 accelerator
    char vendor[kClTextSize] = {};
    char version[kClTextSize] = {};
    char driverVersion[kClTextSize] = {};
    char profile[kClTextSize] = {};
    uint32_t vendorId = 0;
    uint32_t maxComputeUnits = 0;
    uint32_t maxClockMHz = 0;
    uint32_t maxWorkItemDimensions = 0;
    size_t maxWorkItemSizes[3] = {};  // the first three dimensions
    size_t maxWorkGroupSize = 0;
    uint32_t addressBits = 0;
    uint64_t maxMemAllocSize = 0;
    uint64_t globalMemSize = 0;
    size_t maxParameterSize = 0;
    uint32_t globalMemCachelineSize = 0;
    uint64_t globalMemCacheSize = 0;
    bool errorCorrectionSupport = false;
    char localMemTypeText[kClTextSize] = {};  // "Local (scratchpad)" or "Global"
    uint64_t localMemSize = 0;
    uint64_t maxConstantBufferSize = 0;
    uint64_t queueProperties = 0;
    int nativeKernelSupported = 0;  // 1 when the device runs native kernels
    bool imageSupport = false;
    uint32_t maxReadImageArgs = 0;
    uint32_t maxWriteImageArgs = 0;
    size_t image2dMaxWidth = 0;
    size_t image2dMaxHeight = 0;
    size_t image3dMaxWidth = 0;
    size_t image3dMaxHeight = 0;
    size_t image3dMaxDepth = 0;
    uint32_t maxSamplers = 0;
    // Read only when the device lists "cl_nv_device_attribute_query".
    uint32_t nvComputeCapabilityMajor = 0;
    uint32_t nvComputeCapabilityMinor = 0;
    uint32_t nvRegistersPerBlock = 0;
    uint32_t nvWarpSize = 0;
    uint32_t nvGpuOverlap = 0;
    uint32_t nvKernelExecTimeout = 0;
    uint32_t nvIntegratedMemory = 0;
    uint32_t preferredVectorWidthChar = 0;
    uint32_t preferredVectorWidthShort = 0;
    uint32_t preferredVectorWidthInt = 0;
    uint32_t preferredVectorWidthLong = 0;
    uint32_t preferredVectorWidthFloat = 0;
    uint32_t preferredVectorWidthDouble = 0;
    std::vector<std::string> extensions;  // names of at most 127 characters
};

struct ClPlatformInfo {
    char name[kClTextSize] = {};
    char version[kClTextSize] = {};
    char profile[kClTextSize] = {};
    char vendor[kClTextSize] = {};
    std::vector<std::string> extensions;  // names of at most 127 characters
    cl_platform_id id = nullptr;          // stored only when the vendor query answered
    std::vector<ClDeviceInfo> devices;
    unsigned deviceCount = 0;  // devices of all types
};

// ------------------------------------------------------------ taking the inventory
// Loads "OpenCL.dll" and fills the inventory through ClApi bound to it.
// keepLoaded: the module stays loaded (clApiModule) until releaseClInventory;
// otherwise it is unloaded and the table cleared at the end of the probe (the
// records hold copies). A library without clGetPlatformIDs or without
// platforms is unloaded either way. Returns the number of platforms.
int probeClInventory(bool keepLoaded);
// Fills the inventory through ClApi from whatever it is bound to (the probe
// after loading the library; tests through their own resolver). Returns the
// number of platforms.
int fillClInventoryFromApi();
// Frees every record and unloads the library when it is still loaded;
// clPlatformCount() becomes 0.
void releaseClInventory();
// Replaces the inventory by the given records (tests, simulation).
void setClInventory(std::vector<ClPlatformInfo> platforms);

const ClPlatformInfo* clPlatforms();  // clPlatformCount() records; null when none
int clPlatformCount();
// The loaded "OpenCL.dll" (an HMODULE), null when none is loaded.
void* openClModule();

// ------------------------------------------------------------ queries
// All return false, 0 or null for a platform index at or beyond the platform
// count or a platform whose name is empty.
cl_platform_id clPlatformHandle(int platform);
// Devices whose type is exactly CL_DEVICE_TYPE_GPU (4), respectively
// CL_DEVICE_TYPE_CPU (2): a device of type 5 (GPU and default) counts for
// neither.
bool clHasGpuDevice(int platform);
bool clHasCpuDevice(int platform);
int clCountGpuDevices(int platform);
int clCountCpuDevices(int platform);
const ClDeviceInfo* clFirstGpuDevice(int platform);
const ClDeviceInfo* clFirstCpuDevice(int platform);
// The device's extension list holds name (compared on at most 127 characters).
bool clDeviceHasExtension(int platform, int device, const char* name);
bool clDeviceInfoHasExtension(const ClDeviceInfo* device, const char* name);
// The build log of a program for a device: its text up to the first zero
// byte; empty when the runtime gives none (or one above kClValueMax).
std::string clProgramBuildLog(cl_program program, cl_device_id device);

// At least one platform exists and platform 0 has at least one device.
bool clFirstPlatformHasDevices();

}  // namespace Pelicornm

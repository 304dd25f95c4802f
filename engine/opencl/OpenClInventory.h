// OpenCL platforms and devices as the OpenCL runtime reports them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pelicornm {

// One device of a platform; every field starts at zero (texts empty).
struct OpenClDeviceInfo {
    char name[128] = {};
    uint64_t type = 0;  // bit set: 1 default, 2 CPU, 4 GPU, 8 accelerator
    char vendor[128] = {};
    char version[128] = {};
    char driverVersion[128] = {};
    char profile[128] = {};
    uint32_t vendorId = 0;
    uint32_t maxComputeUnits = 0;
    uint32_t maxClockMHz = 0;
    uint32_t maxWorkItemDimensions = 0;
    size_t maxWorkItemSizes[3] = {};
    size_t maxWorkGroupSize = 0;
    uint32_t addressBits = 0;
    uint64_t maxMemAllocSize = 0;
    uint64_t globalMemSize = 0;
    size_t maxParameterSize = 0;
    uint32_t globalMemCachelineSize = 0;
    uint64_t globalMemCacheSize = 0;
    bool errorCorrectionSupport = false;
    char localMemTypeText[128] = {};  // "Local (scratchpad)" or "Global"
    uint64_t localMemSize = 0;
    uint64_t maxConstantBufferSize = 0;
    uint64_t queueProperties = 0;
    int nativeKernelSupported = 0;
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

struct OpenClPlatformInfo {
    char name[128] = {};
    char version[128] = {};
    char profile[128] = {};
    char vendor[128] = {};
    std::vector<std::string> extensions;  // names of at most 127 characters
    void* id = nullptr;                   // stored only when the vendor query answered
    std::vector<OpenClDeviceInfo> devices;
    unsigned deviceCount = 0;             // devices of all types
};

// The entry points of an OpenCL runtime the inventory calls (OpenCL 1.0
// signatures, handles as opaque pointers, results as cl_int).
class OpenClRuntime {
public:
    virtual ~OpenClRuntime() = default;
    virtual bool hasPlatformInfo() const = 0;
    virtual bool hasDeviceIds() const = 0;
    virtual bool hasDeviceInfo() const = 0;
    virtual int getPlatformIds(unsigned numEntries, void** platforms, unsigned* numPlatforms) = 0;
    virtual int getPlatformInfo(void* platform, unsigned param, size_t size, void* value, size_t* sizeRet) = 0;
    virtual int getDeviceIds(void* platform, uint64_t type, unsigned numEntries, void** devices,
                             unsigned* numDevices) = 0;
    virtual int getDeviceInfo(void* device, unsigned param, size_t size, void* value, size_t* sizeRet) = 0;
};

// The monitor's inventory: loads OpenCL.dll for the probe only.
struct OpenClInventory {
    std::vector<OpenClPlatformInfo> platforms;
    void* library = nullptr;  // OpenCL.dll while loaded
    ~OpenClInventory();
};

// Fills the inventory through the runtime: platforms, then each platform's
// devices. False (inventory empty) when the runtime reports no platform.
bool fillOpenClInventory(OpenClRuntime& runtime, OpenClInventory& inv);

// Loads "OpenCL.dll", fills the inventory and unloads the library again.
// False when the library or clGetPlatformIDs is missing or no platform is
// reported.
bool probeOpenClInventory(OpenClInventory& inv);
// Frees the records and unloads the library if it is still loaded.
void releaseOpenClInventory(OpenClInventory& inv);

// At least one platform, and the first one has at least one device.
bool openClInventoryHasDevice(const OpenClInventory& inv);
// Profile and version text of platform i; null at or beyond the count.
const char* openClPlatformProfile(const OpenClInventory& inv, int i);
const char* openClPlatformVersion(const OpenClInventory& inv, int i);

// Inventory queries. A platform index out of range, or a platform whose name
// is empty, gives false, 0 or null.
void* openClPlatformHandle(const OpenClInventory& inv, int p);
// Devices whose type is exactly the given bit set (CL_DEVICE_TYPE_GPU 4,
// CL_DEVICE_TYPE_CPU 2).
int openClCountDevicesOfType(const OpenClInventory& inv, int p, uint64_t type);
const OpenClDeviceInfo* openClFirstDeviceOfType(const OpenClInventory& inv, int p, uint64_t type);
bool openClHasGpuDevice(const OpenClInventory& inv, int p);
bool openClHasCpuDevice(const OpenClInventory& inv, int p);
int openClCountGpuDevices(const OpenClInventory& inv, int p);
int openClCountCpuDevices(const OpenClInventory& inv, int p);
const OpenClDeviceInfo* openClFirstGpuDevice(const OpenClInventory& inv, int p);
const OpenClDeviceInfo* openClFirstCpuDevice(const OpenClInventory& inv, int p);
// The device's extension list holds name (compared on at most 127 characters).
bool openClDeviceHasExtension(const OpenClInventory& inv, int p, int d, const char* name);
bool openClDeviceInfoHasExtension(const OpenClDeviceInfo* device, const char* name);

}  // namespace Pelicornm

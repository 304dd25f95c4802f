// OpenCL.dll loaded by name, its entry points looked up by name, behind
// OpenClRuntime.
#include <windows.h>

#include "opencl/ClTypes.h"
#include "opencl/OpenClInventory.h"

namespace Pelicornm {

namespace {

// Casts the GetProcAddress result through void* to the function-pointer type; a name the module
// does not export yields a null pointer, which the has checks and the forwarding methods test
// before any call.
template <typename Fn>
Fn procOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Resolves all four entry points once, in the constructor, from the module handle. The object must
// not be used after that module is freed, and probeOpenClInventory frees it right after filling.
class Win32OpenClRuntime : public OpenClRuntime {
public:
    explicit Win32OpenClRuntime(HMODULE module)
        : getPlatformIds_(procOf<cl::GetPlatformIDsFn>(module, "clGetPlatformIDs")),
          getPlatformInfo_(procOf<cl::GetPlatformInfoFn>(module, "clGetPlatformInfo")),
          getDeviceIds_(procOf<cl::GetDeviceIDsFn>(module, "clGetDeviceIDs")),
          getDeviceInfo_(procOf<cl::GetDeviceInfoFn>(module, "clGetDeviceInfo")) {}

    // Not part of OpenClRuntime: only probeOpenClInventory uses it, to give up before filling when
    // clGetPlatformIDs is absent.
    bool hasPlatformIds() const { return getPlatformIds_ != nullptr; }
    bool hasPlatformInfo() const override { return getPlatformInfo_ != nullptr; }
    bool hasDeviceIds() const override { return getDeviceIds_ != nullptr; }
    bool hasDeviceInfo() const override { return getDeviceInfo_ != nullptr; }

    int getPlatformIds(unsigned numEntries, void** platforms, unsigned* numPlatforms) override {
        // A missing entry point gives -1 instead of a call through a null pointer; the same
        // pattern holds for the three methods below.
        if (!getPlatformIds_) return -1;
        return getPlatformIds_(numEntries, reinterpret_cast<cl::cl_platform_id*>(platforms), numPlatforms);
    }
    int getPlatformInfo(void* platform, unsigned param, size_t size, void* value, size_t* sizeRet) override {
        if (!getPlatformInfo_) return -1;
        return getPlatformInfo_(static_cast<cl::cl_platform_id>(platform), param, size, value, sizeRet);
    }
    int getDeviceIds(void* platform, uint64_t type, unsigned numEntries, void** devices,
                     unsigned* numDevices) override {
        if (!getDeviceIds_) return -1;
        return getDeviceIds_(static_cast<cl::cl_platform_id>(platform), type, numEntries,
                             reinterpret_cast<cl::cl_device_id*>(devices), numDevices);
    }
    int getDeviceInfo(void* device, unsigned param, size_t size, void* value, size_t* sizeRet) override {
        if (!getDeviceInfo_) return -1;
        return getDeviceInfo_(static_cast<cl::cl_device_id>(device), param, size, value, sizeRet);
    }

private:
    cl::GetPlatformIDsFn getPlatformIds_;
    cl::GetPlatformInfoFn getPlatformInfo_;
    cl::GetDeviceIDsFn getDeviceIds_;
    cl::GetDeviceInfoFn getDeviceInfo_;
};

void unload(OpenClInventory& inv) {
    if (inv.library) FreeLibrary(static_cast<HMODULE>(inv.library));
    inv.library = nullptr;
}

}  // namespace

bool probeOpenClInventory(OpenClInventory& inv) {
    // Starts from no records and no loaded module, so a repeated probe keeps nothing from the
    // earlier one.
    releaseOpenClInventory(inv);
    HMODULE module = LoadLibraryA("OpenCL.dll");
    if (!module) return false;
    // Stored in the inventory so that unload, or a later releaseOpenClInventory, frees it.
    inv.library = module;
    Win32OpenClRuntime runtime(module);
    // The && short-circuits: without clGetPlatformIDs the inventory is not filled at all and the
    // probe reports false.
    const bool found = runtime.hasPlatformIds() && fillOpenClInventory(runtime, inv);
    // The records hold copies: the library is not needed after the probe.
    unload(inv);
    return found;
}

// Clearing the platforms also drops every device record, because devices live inside their
// platform's record.
void releaseOpenClInventory(OpenClInventory& inv) {
    inv.platforms.clear();
    unload(inv);
}

}  // namespace Pelicornm

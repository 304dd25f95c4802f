// The part of the PhysX 2.8 runtime's loader interface the viewer calls:
// "NxCreatePhysicsSDK" in "PhysXLoader.dll" creates the SDK object, which
// answers its hardware version and is released. Shared by the viewer's probe
// and the stand-in runtime (standins/physx).
#pragma once
#include <cstdint>

namespace physx_loader {

// SDK 2.8.3
constexpr uint32_t kSdkVersion = 0x02080300;

// The descriptor handed to NxCreatePhysicsSDK.
struct SdkDescriptor {
    uint32_t hwPageSize;
    uint32_t hwPageMax;
    uint32_t hwConvexMax;
    uint32_t flags;
    uint32_t cookerThreadMask;
    uint32_t gpuHeapSize;
    uint32_t meshCacheSize;
};

// The descriptor values the viewer passes.
constexpr SdkDescriptor kViewerDescriptor = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};

// The SDK object, as far as the viewer uses it.
class PhysicsSdk {
public:
    virtual void release() = 0;
    virtual int getHwVersion() = 0;

protected:
    ~PhysicsSdk() = default;
};

// NxCreatePhysicsSDK(version, allocator, output stream, descriptor, error code)
using CreateSdkFn = PhysicsSdk*(__cdecl*)(uint32_t sdkVersion, void* allocator, void* outputStream,
                                          const SdkDescriptor* descriptor, int* errorCode);
constexpr const char* kLoaderDll = "PhysXLoader.dll";
constexpr const char* kCreateSdkName = "NxCreatePhysicsSDK";

} // namespace physx_loader

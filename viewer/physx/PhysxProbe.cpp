#include "physx/PhysxProbe.h"

#include <windows.h>

#include "physx/PhysxSdk.h"

namespace quarvel {

namespace {
bool g_probed = false;
bool g_hardware = false;
} // namespace

bool probePhysxHardware()
{
    if (g_probed)
        return g_hardware;
    HMODULE library = LoadLibraryA(physx_loader::kLoaderDll);
    if (!library)
        return false;
    auto create = reinterpret_cast<physx_loader::CreateSdkFn>(
        reinterpret_cast<void*>(GetProcAddress(library, physx_loader::kCreateSdkName)));
    if (!create) {
        FreeLibrary(library);
        return false;
    }
    const physx_loader::SdkDescriptor descriptor = physx_loader::kViewerDescriptor;
    bool hardware = false;
    if (physx_loader::PhysicsSdk* sdk = create(physx_loader::kSdkVersion, nullptr, nullptr, &descriptor, nullptr)) {
        hardware = sdk->getHwVersion() != 0;
        sdk->release();
    }
    g_hardware = hardware;
    g_probed = true;
    FreeLibrary(library);
    return g_hardware;
}

void resetPhysxProbe()
{
    g_probed = false;
    g_hardware = false;
}

} // namespace quarvel

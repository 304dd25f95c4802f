// Simulated PhysX runtime loader: the [physx] section of the profile (keys in
// standins/README.md). Without the section the library refuses to load, as on
// a machine without the runtime.
#include <windows.h>

#include <cstdint>
#include <string>

#include "SimProfile.h"
#include "physx/PhysxSdk.h"

using physx_loader::PhysicsSdk;
using physx_loader::SdkDescriptor;

namespace {

const sim::Section* physxSection() { return sim::profile().first("physx"); }

// Error codes written to the caller's error word.
constexpr int kErrorNone = 0;
constexpr int kErrorWrongVersion = 2;
constexpr int kErrorInvalidDescriptor = 3;
constexpr int kErrorNoHardware = 4;

class SimSdk final : public PhysicsSdk {
public:
    explicit SimSdk(int hwVersion) : hwVersion_(hwVersion) {}
    void release() override { delete this; }
    int getHwVersion() override { return hwVersion_; }

private:
    ~SimSdk() = default;
    int hwVersion_;
};

bool sameDescriptor(const SdkDescriptor& a, const SdkDescriptor& b)
{
    return a.hwPageSize == b.hwPageSize && a.hwPageMax == b.hwPageMax && a.hwConvexMax == b.hwConvexMax &&
           a.flags == b.flags && a.cookerThreadMask == b.cookerThreadMask && a.gpuHeapSize == b.gpuHeapSize &&
           a.meshCacheSize == b.meshCacheSize;
}

void answer(int* errorCode, int code)
{
    if (errorCode)
        *errorCode = code;
}

} // namespace

extern "C" PhysicsSdk* __cdecl NxCreatePhysicsSDK(uint32_t sdkVersion, void* /*allocator*/,
                                                                         void* /*outputStream*/,
                                                                         const SdkDescriptor* descriptor,
                                                                         int* errorCode)
{
    const sim::Section* s = physxSection();
    if (!s)
        return nullptr;
    if (sdkVersion != physx_loader::kSdkVersion) {
        answer(errorCode, kErrorWrongVersion);
        return nullptr;
    }
    if (!descriptor || !sameDescriptor(*descriptor, physx_loader::kViewerDescriptor)) {
        answer(errorCode, kErrorInvalidDescriptor);
        return nullptr;
    }
    if (s->str("sdk", "ok") == "null") {
        answer(errorCode, kErrorNoHardware);
        return nullptr;
    }
    answer(errorCode, kErrorNone);
    return new SimSdk(static_cast<int>(s->integer("hw_version", 0)));
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        const sim::Section* s = physxSection();
        if (!s || !s->flag("available", true))
            return FALSE;
    }
    return TRUE;
}

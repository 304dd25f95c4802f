// The NVIDIA control-panel library (nvcpl.dll): facts of the primary display.
#include <windows.h>

#include "core/EngineCore.h"
#include "core/TextField.h"
#include "nvidia/NvCplInterface.h"
#include "nvidia/NvapiDecode.h"
#include "nvidia/NvidiaBackend.h"

namespace Pelicornm {

namespace {

template <typename Fn>
Fn cplFunction(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

}  // namespace

void loadNvidiaControlPanel(EngineCore& core) {
    void* library = core.cpl.library;
    core.cpl = NvCplBlock();
    if (!library) library = LoadLibraryA(nvcpl::kLibraryName);
    core.cpl.library = library;
}

void unloadNvidiaControlPanel(EngineCore& core) {
    if (core.cpl.library) FreeLibrary(static_cast<HMODULE>(core.cpl.library));
    core.cpl.library = nullptr;
    core.cpl.thermalFunction = nullptr;
}

bool readNvidiaControlPanel(EngineCore& core) {
    if (core.vendorKind != kGpuVendorNvidia) return false;
    NvCplBlock& cpl = core.cpl;
    if (!cpl.library) cpl.library = LoadLibraryA(nvcpl::kLibraryName);
    if (!cpl.library) return false;

    auto thermal = cplFunction<nvcpl::GetThermalSettingsFn>(cpl.library, "NvCplGetThermalSettings");
    cpl.thermalFunction = reinterpret_cast<void*>(thermal);
    if (thermal) {
        uint32_t coreC = 0, second = 0, third = 0;
        if (thermal(0, &coreC, &second, &third)) {
            cpl.coreTemperature = static_cast<int>(coreC);
            cpl.thermal2 = static_cast<int>(second);
            cpl.thermal3 = static_cast<int>(third);
        }
    }

    if (auto displayInfo = cplFunction<nvcpl::GetDisplayInfoFn>(cpl.library, "NvGetDisplayInfo")) {
        nvcpl::NvCplDisplayInfo info = {};
        info.size = sizeof(info);
        info.requestFields1 = 0xFFFFFFFFu;
        info.requestFields2 = 0xFFFFFFFFu;
        if (displayInfo("0", &info)) {
            copyTextN(cpl.displayAdapter, sizeof(cpl.displayAdapter), info.adapterName, sizeof(info.adapterName));
            if (info.infoMask & nvcpl::kInfoBoardType) cpl.boardType = static_cast<int>(info.boardType);
            copyTextN(cpl.displayDriver, sizeof(cpl.displayDriver), info.driverVersion, sizeof(info.driverVersion));
        }
    }

    if (auto getInt = cplFunction<nvcpl::GetDataIntFn>(cpl.library, "NvCplGetDataInt")) {
        long v = 0;
        if (getInt(nvcpl::kQueryBusMode, &v)) cpl.busMode = static_cast<int>(v);
        if (getInt(nvcpl::kQueryBusTransferRate, &v)) cpl.busTransferRate = static_cast<int>(v);
        if (getInt(nvcpl::kQueryVideoMemoryMB, &v)) cpl.videoMemoryMB = static_cast<int>(v);
        v = 1;
        if (getInt(nvcpl::kQueryGpuCount, &v)) cpl.gpuCount = v < 1 ? 1 : static_cast<int>(v);
        v = -1;
        if (!getInt(nvcpl::kQuerySliGpuCount, &v)) v = -1;
        cpl.sliGpuCount = v < 0 ? 0 : static_cast<int>(v);
        if (cpl.sliGpuCount > 0) {
            long flags = 0;
            if (!getInt(nvcpl::kQuerySliFlags, &flags)) flags = 0;
            cpl.sliMode = sliModeFromFlags(static_cast<uint32_t>(flags));
        }
    }
    return true;
}

int readNvidiaCplCoreTemperature(EngineCore& core) {
    NvCplBlock& cpl = core.cpl;
    auto thermal = reinterpret_cast<nvcpl::GetThermalSettingsFn>(cpl.thermalFunction);
    if (!thermal) return 0;
    uint32_t coreC = 0, second = 0, third = 0;
    if (thermal(0, &coreC, &second, &third)) {
        cpl.coreTemperature = static_cast<int>(coreC);
        cpl.thermal2 = static_cast<int>(second);
        cpl.thermal3 = static_cast<int>(third);
    }
    return cpl.coreTemperature;
}

}  // namespace Pelicornm

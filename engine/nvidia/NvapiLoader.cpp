#include "nvidia/NvapiLoader.h"

#include <windows.h>

namespace Pelicornm {

using namespace nvapi;

const char* nvapiLibraryName() { return sizeof(void*) == 8 ? "nvapi64.dll" : "nvapi.dll"; }

namespace {
QueryInterfaceFn g_override = nullptr;
}  // namespace

QueryInterfaceFn setNvapiQueryInterfaceOverride(QueryInterfaceFn query) {
    QueryInterfaceFn previous = g_override;
    g_override = query;
    return previous;
}

QueryInterfaceFn loadNvapiQueryInterface() {
    if (g_override) return g_override;
    HMODULE module = LoadLibraryA(nvapiLibraryName());
    if (!module) return nullptr;
    return reinterpret_cast<QueryInterfaceFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "nvapi_QueryInterface")));
}

namespace {
template <typename Fn>
void resolve(QueryInterfaceFn query, NvU32 id, Fn& out) {
    out = reinterpret_cast<Fn>(query(id));
}
}  // namespace

void resolveNvapiEntryPoints(QueryInterfaceFn query, NvapiEntryPoints& api) {
    api = NvapiEntryPoints();
    if (!query) return;
    resolve(query, kIdInitialize, api.initialize);
    resolve(query, kIdGetInterfaceVersionString, api.getInterfaceVersionString);
    resolve(query, kIdGetDisplayDriverVersion, api.getDisplayDriverVersion);
    resolve(query, kIdSysGetDriverAndBranchVersion, api.sysGetDriverAndBranchVersion);
    resolve(query, kIdEnumNvidiaDisplayHandle, api.enumNvidiaDisplayHandle);
    resolve(query, kIdEnumLogicalGpus, api.enumLogicalGpus);
    resolve(query, kIdEnumPhysicalGpus, api.enumPhysicalGpus);
    resolve(query, kIdGetPhysicalGpusFromDisplay, api.getPhysicalGpusFromDisplay);
    resolve(query, kIdGpuGetGpuType, api.getGpuType);
    resolve(query, kIdGpuGetFullName, api.getFullName);
    resolve(query, kIdGpuGetPhysicalFrameBufferSize, api.getPhysicalFrameBufferSize);
    resolve(query, kIdGpuGetVirtualFrameBufferSize, api.getVirtualFrameBufferSize);
    resolve(query, kIdGpuGetBusId, api.getBusId);
    resolve(query, kIdGpuGetPciIdentifiers, api.getPciIdentifiers);
    resolve(query, kIdGpuGetThermalSettings, api.getThermalSettings);
    resolve(query, kIdGpuGetGpuCoreCount, api.getGpuCoreCount);
    resolve(query, kIdGpuGetVbiosVersionString, api.getVbiosVersionString);
    resolve(query, kIdGpuGetTachReading, api.getTachReading);
    resolve(query, kIdGpuGetPerfStates, api.getPerfStates);
    resolve(query, kIdGpuGetMemoryType, api.getMemoryType);
    resolve(query, kIdGpuGetFrameBufferWidthAndLocation, api.getFrameBufferWidthAndLocation);
    resolve(query, kIdGpuGetTpcCount, api.getTpcCount);
    resolve(query, kIdGpuGetTpcMask, api.getTpcMask);
    resolve(query, kIdGpuGetSmCount, api.getSmCount);
    resolve(query, kIdGpuGetSpCount, api.getSpCount);
    resolve(query, kIdGpuGetCoolerSettings, api.getCoolerSettings);
    resolve(query, kIdQueryActiveApps, api.queryActiveApps);
    resolve(query, kIdGpuGetLevelClocks, api.getLevelClocks);
}

}  // namespace Pelicornm

#include "nvidia/NvmlLoader.h"

#include <windows.h>

#include <cstdio>

namespace Pelicornm {

using namespace nvml;

namespace {

const NvmlEntryPoints* g_override = nullptr;

HMODULE loadFrom(const char* folder) {
    if (!folder || !folder[0]) return nullptr;
    char path[MAX_PATH] = {};
    const int n = std::snprintf(path, sizeof(path), "%s\\nvml.dll", folder);
    if (n <= 0 || n >= static_cast<int>(sizeof(path))) return nullptr;
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE loadNvmlModule() {
    char system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        if (HMODULE m = loadFrom(system)) return m;
    }
    char programFiles[MAX_PATH] = {};
    const DWORD k = GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH);
    if (k == 0 || k >= MAX_PATH) return nullptr;
    char nvsmi[MAX_PATH] = {};
    const int len = std::snprintf(nvsmi, sizeof(nvsmi), "%s\\NVIDIA Corporation\\NVSMI", programFiles);
    if (len <= 0 || len >= static_cast<int>(sizeof(nvsmi))) return nullptr;
    return loadFrom(nvsmi);
}

template <typename Fn>
void resolve(HMODULE m, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

}  // namespace

const NvmlEntryPoints* setNvmlEntryPointsOverride(const NvmlEntryPoints* api) {
    const NvmlEntryPoints* previous = g_override;
    g_override = api;
    return previous;
}

bool loadNvmlLibrary(NvmlBlock& block) {
    block.api = NvmlEntryPoints();
    if (g_override) {
        block.api = *g_override;
        return true;
    }
    HMODULE m = loadNvmlModule();
    if (!m) return false;
    block.library = m;
    NvmlEntryPoints& api = block.api;
    resolve(m, kNameInit, api.init);
    resolve(m, kNameShutdown, api.shutdown);
    resolve(m, kNameDeviceGetCount, api.getCount);
    resolve(m, kNameDeviceGetHandleByIndex, api.getHandleByIndex);
    resolve(m, kNameDeviceGetPciInfo, api.getPciInfo);
    resolve(m, kNameDeviceGetTemperature, api.getTemperature);
    resolve(m, kNameDeviceGetClockInfo, api.getClockInfo);
    resolve(m, kNameDeviceGetUtilizationRates, api.getUtilizationRates);
    resolve(m, kNameDeviceGetFanSpeed, api.getFanSpeed);
    resolve(m, kNameDeviceGetPowerUsage, api.getPowerUsage);
    resolve(m, kNameDeviceGetEnforcedPowerLimit, api.getEnforcedPowerLimit);
    resolve(m, kNameDeviceGetMemoryInfo, api.getMemoryInfo);
    resolve(m, kNameDeviceGetCurrPcieLinkGeneration, api.getCurrPcieLinkGeneration);
    resolve(m, kNameDeviceGetMaxPcieLinkGeneration, api.getMaxPcieLinkGeneration);
    resolve(m, kNameDeviceGetCurrPcieLinkWidth, api.getCurrPcieLinkWidth);
    resolve(m, kNameDeviceGetMaxPcieLinkWidth, api.getMaxPcieLinkWidth);
    resolve(m, kNameDeviceGetPerformanceState, api.getPerformanceState);
    resolve(m, kNameDeviceGetCurrentClocksThrottleReasons, api.getCurrentClocksThrottleReasons);
    return true;
}

void unloadNvmlLibrary(NvmlBlock& block) {
    if (block.library) FreeLibrary(static_cast<HMODULE>(block.library));
    block.library = nullptr;
    block.api = NvmlEntryPoints();
    block.opened = false;
}

}  // namespace Pelicornm

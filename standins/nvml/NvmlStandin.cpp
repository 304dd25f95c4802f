// Simulated NVML runtime. It speaks the interface of nvidia/NvmlInterface.h
// and simulates one device per [nvml] section of the profile (keys in
// standins/README.md). Without an [nvml] section the library refuses to load,
// as on a machine without it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SimProfile.h"
#include "nvidia/NvmlInterface.h"

using namespace nvml;

namespace {

int g_initCount = 0;  // nvmlInit_v2 is reference counted

std::vector<const sim::Section*> devices() { return sim::profile().all("nvml"); }

bool listContains(const sim::Section* s, const char* key, const char* role) {
    if (!s) return false;
    for (const std::string& item : s->list(key))
        if (item == role) return true;
    return false;
}

constexpr uintptr_t kDeviceTag = 0x004E0000;

Device makeHandle(int index) { return reinterpret_cast<Device>(kDeviceTag + static_cast<uintptr_t>(index) * 0x10u); }

int handleIndex(Device h) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    const size_t count = devices().size();
    if (v < kDeviceTag || (v - kDeviceTag) % 0x10u != 0) return -1;
    const uintptr_t i = (v - kDeviceTag) / 0x10u;
    return i < count ? static_cast<int>(i) : -1;
}

// The status of a device call for `role`; *s receives the device's section.
Return check(Device h, const char* role, const sim::Section** s) {
    if (g_initCount <= 0) return kErrorUninitialized;
    const int i = handleIndex(h);
    if (i < 0) return kErrorInvalidArgument;
    const sim::Section* d = devices()[static_cast<size_t>(i)];
    if (listContains(d, "unsupported", role)) return kErrorNotSupported;
    if (listContains(d, "fail", role)) return kErrorUnknown;
    *s = d;
    return kSuccess;
}

double liveNumber(const sim::Section& s, const char* key, double def) {
    const double v = s.live(key, def, sim::now());
    return v < 0.0 ? 0.0 : v;
}

unsigned liveU32(const sim::Section& s, const char* key, double def) {
    return static_cast<unsigned>(liveNumber(s, key, def) + 0.5);
}

// The [nvidia-gpu] section of the same ordinal, for defaults of the PCI keys.
const sim::Section* nvapiGpu(int ordinal) {
    const std::vector<const sim::Section*> gpus = sim::profile().all("nvidia-gpu");
    return ordinal < static_cast<int>(gpus.size()) ? gpus[static_cast<size_t>(ordinal)] : nullptr;
}

Return readU32(Device h, const char* role, const char* key, unsigned* out) {
    if (!out) return kErrorInvalidArgument;
    const sim::Section* s = nullptr;
    const Return st = check(h, role, &s);
    if (st != kSuccess) return st;
    if (!s->has(key)) return kErrorNotSupported;
    *out = liveU32(*s, key, 0.0);
    return kSuccess;
}

}  // namespace

extern "C" {

Return NVML_CALL nvmlInit_v2() {
    const std::vector<const sim::Section*> d = devices();
    if (d.empty() || listContains(d[0], "fail", "init")) return kErrorDriverNotLoaded;
    ++g_initCount;
    return kSuccess;
}

Return NVML_CALL nvmlShutdown() {
    if (g_initCount <= 0) return kErrorUninitialized;
    --g_initCount;
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetCount_v2(unsigned* count) {
    if (!count) return kErrorInvalidArgument;
    if (g_initCount <= 0) return kErrorUninitialized;
    *count = static_cast<unsigned>(devices().size());
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetHandleByIndex_v2(unsigned index, Device* device) {
    if (!device) return kErrorInvalidArgument;
    if (g_initCount <= 0) return kErrorUninitialized;
    if (index >= devices().size()) return kErrorInvalidArgument;
    *device = makeHandle(static_cast<int>(index));
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetPciInfo_v3(Device h, PciInfo* pci) {
    if (!pci) return kErrorInvalidArgument;
    const sim::Section* s = nullptr;
    const Return st = check(h, "pci_info", &s);
    if (st != kSuccess) return st;
    const sim::Section* g = nvapiGpu(s->ordinal);
    const long long defBus = g ? g->integer("bus_id", 1 + s->ordinal) : 1 + s->ordinal;
    const long long defDevice = g ? g->integer("device_id", 0) : 0;
    const long long defSubVendor = g ? g->integer("subsystem_vendor", 0x10DE) : 0x10DE;
    const long long defSubDevice = g ? g->integer("subsystem_device", 0) : 0;
    std::memset(pci, 0, sizeof(*pci));
    pci->domain = static_cast<unsigned>(s->integer("domain", 0));
    pci->bus = static_cast<unsigned>(s->integer("bus", defBus)) & 0xFFu;
    pci->device = static_cast<unsigned>(s->integer("device", 0)) & 0x1Fu;
    const unsigned deviceId = static_cast<unsigned>(s->integer("device_id", defDevice)) & 0xFFFFu;
    const unsigned vendorId = static_cast<unsigned>(s->integer("vendor_id", 0x10DE)) & 0xFFFFu;
    pci->pciDeviceId = deviceId << 16 | vendorId;
    pci->pciSubSystemId = (static_cast<unsigned>(s->integer("subsystem_device", defSubDevice)) & 0xFFFFu) << 16 |
                          (static_cast<unsigned>(s->integer("subsystem_vendor", defSubVendor)) & 0xFFFFu);
    std::snprintf(pci->busId, sizeof(pci->busId), "%08X:%02X:%02X.0", pci->domain, pci->bus, pci->device);
    std::snprintf(pci->busIdLegacy, sizeof(pci->busIdLegacy), "%04X:%02X:%02X.0", pci->domain & 0xFFFFu, pci->bus,
                  pci->device);
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetTemperature(Device h, unsigned sensor, unsigned* celsius) {
    if (sensor != kTemperatureGpu) return kErrorInvalidArgument;
    return readU32(h, "temperature", "temperature", celsius);
}

Return NVML_CALL nvmlDeviceGetClockInfo(Device h, unsigned type, unsigned* mhz) {
    static const char* const kKeys[] = {"clock_graphics", "clock_sm", "clock_mem", "clock_video"};
    if (type > kClockVideo) return kErrorInvalidArgument;
    // "clock" names every clock; "clock_graphics" etc. one of them.
    const sim::Section* s = nullptr;
    Return st = check(h, "clock", &s);
    if (st != kSuccess) return st;
    return readU32(h, kKeys[type], kKeys[type], mhz);
}

Return NVML_CALL nvmlDeviceGetUtilizationRates(Device h, Utilization* u) {
    if (!u) return kErrorInvalidArgument;
    const sim::Section* s = nullptr;
    const Return st = check(h, "utilization", &s);
    if (st != kSuccess) return st;
    if (!s->has("gpu_util") && !s->has("memory_util")) return kErrorNotSupported;
    u->gpu = liveU32(*s, "gpu_util", 0.0);
    u->memory = liveU32(*s, "memory_util", 0.0);
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetFanSpeed(Device h, unsigned* percent) {
    return readU32(h, "fan", "fan_percent", percent);
}

Return NVML_CALL nvmlDeviceGetPowerUsage(Device h, unsigned* mw) { return readU32(h, "power", "power_mw", mw); }

Return NVML_CALL nvmlDeviceGetEnforcedPowerLimit(Device h, unsigned* mw) {
    return readU32(h, "power_limit", "power_limit_mw", mw);
}

Return NVML_CALL nvmlDeviceGetMemoryInfo(Device h, Memory* m) {
    if (!m) return kErrorInvalidArgument;
    const sim::Section* s = nullptr;
    const Return st = check(h, "memory", &s);
    if (st != kSuccess) return st;
    if (!s->has("memory_total")) return kErrorNotSupported;
    const double total = liveNumber(*s, "memory_total", 0.0);
    double used = liveNumber(*s, "memory_used", 0.0);
    if (used > total) used = total;
    m->total = static_cast<unsigned long long>(total);
    m->used = static_cast<unsigned long long>(used);
    m->free = m->total - m->used;
    return kSuccess;
}

Return NVML_CALL nvmlDeviceGetCurrPcieLinkGeneration(Device h, unsigned* v) {
    return readU32(h, "pcie_gen", "pcie_gen", v);
}
Return NVML_CALL nvmlDeviceGetMaxPcieLinkGeneration(Device h, unsigned* v) {
    return readU32(h, "pcie_gen_max", "pcie_gen_max", v);
}
Return NVML_CALL nvmlDeviceGetCurrPcieLinkWidth(Device h, unsigned* v) {
    return readU32(h, "pcie_width", "pcie_width", v);
}
Return NVML_CALL nvmlDeviceGetMaxPcieLinkWidth(Device h, unsigned* v) {
    return readU32(h, "pcie_width_max", "pcie_width_max", v);
}

Return NVML_CALL nvmlDeviceGetPerformanceState(Device h, unsigned* pstate) {
    return readU32(h, "pstate", "pstate", pstate);
}

Return NVML_CALL nvmlDeviceGetCurrentClocksThrottleReasons(Device h, unsigned long long* mask) {
    if (!mask) return kErrorInvalidArgument;
    const sim::Section* s = nullptr;
    const Return st = check(h, "throttle", &s);
    if (st != kSuccess) return st;
    if (!s->has("throttle_reasons")) return kErrorNotSupported;
    *mask = static_cast<unsigned long long>(s->integer("throttle_reasons", 0));
    return kSuccess;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    return devices().empty() ? FALSE : TRUE;  // no NVML on this machine
}

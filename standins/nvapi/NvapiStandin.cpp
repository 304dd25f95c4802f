// Simulated NVAPI runtime. It speaks the interface of nvidia/NvapiInterface.h
// and simulates the GPUs of the profile's [nvapi] and [nvidia-gpu] sections
// (keys in standins/README.md). Records are checked for their version words;
// nothing is ever written past the capacity of a caller's record, whatever
// counts the profile makes it report.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SimProfile.h"
#include "nvidia/NvapiInterface.h"

using namespace nvapi;

namespace {

// Set only by Initialize. While it is false, checkGlobal refuses every other call with
// kApiNotInitialized, and a failed Initialize clears it again.
bool g_initialized = false;

// ------------------------------------------------------------ profile access

const sim::Section* globalSection() { return sim::profile().first("nvapi"); }
// Each [nvidia-gpu] section is one simulated physical GPU, and its position in this vector is the
// index carried by its physical handle.
std::vector<const sim::Section*> gpuSections() { return sim::profile().all("nvidia-gpu"); }

// A null section matches nothing. An item matches if it equals either the short role or the full
// exported name, so a profile may use either form in its fail and missing lists.
bool listContains(const sim::Section* s, const char* key, const char* role, const char* name) {
    if (!s) return false;
    for (const std::string& item : s->list(key))
        if (item == role || item == name) return true;
    return false;
}

// snprintf truncates to size-1 characters and always terminates, so dst is never overrun. A size
// of zero writes nothing at all.
void copyString(char* dst, size_t size, const std::string& src) {
    if (size == 0) return;
    std::snprintf(dst, size, "%s", src.c_str());
}

// The value is clamped in 64-bit before narrowing, so huge profile numbers cannot wrap. For
// example, clampInt(5000000, 0, 1 << 20) gives 1048576.
int clampInt(long long v, int lo, int hi) { return static_cast<int>(std::max<long long>(lo, std::min<long long>(v, hi))); }

NvU32 liveU32(const sim::Section& s, const char* key, double def) {
    const double v = s.live(key, def, sim::now());
    return v <= 0.0 ? 0u : static_cast<NvU32>(v + 0.5);
}

// One item of a comma list, possibly live, with a phase of its own.
double liveItem(const sim::Section& s, const std::vector<std::string>& items, size_t i, double def) {
    // A missing item yields def. The phase 1.7 * ordinal + 0.9 * i keeps two GPUs, or two items of
    // one GPU, from moving in step.
    if (i >= items.size()) return def;
    return sim::liveValue(items[i], def, sim::now(), 1.7 * s.ordinal + 0.9 * static_cast<double>(i));
}

// ------------------------------------------------------------ handles

NvHandle makeHandle(uintptr_t tag, int index) {
    // Handles are plain integers: a tag base plus 0x10 per index. For example, physical index 2
    // becomes 0x00510020.
    return reinterpret_cast<NvHandle>(tag + static_cast<uintptr_t>(index) * 0x10u);
}
int handleIndex(NvHandle h, uintptr_t tag, int count) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // A value below the tag, or one not on a 0x10 step, is rejected. A value at or past count is
    // also rejected, so a handle of another kind or a stale index yields -1 rather than a section.
    if (v < tag || (v - tag) % 0x10u != 0) return -1;
    const uintptr_t i = (v - tag) / 0x10u;
    return i < static_cast<uintptr_t>(count) ? static_cast<int>(i) : -1;
}

// Each handle kind has its own base, so handleIndex tells the kinds apart. Display and logical
// handles fall below the physical base and are rejected by checkGpu.
constexpr uintptr_t kPhysicalTag = 0x00510000;
constexpr uintptr_t kLogicalTag = 0x004C0000;
constexpr uintptr_t kDisplayTag = 0x00440000;

// Without a displays key, a GPU drives the one display numbered like its ordinal. Items are read
// with atoi, so a non-numeric item counts as display 0.
std::vector<int> displaysOf(const sim::Section& gpu) {
    std::vector<int> out;
    if (!gpu.has("displays")) {
        out.push_back(gpu.ordinal);
        return out;
    }
    for (const std::string& item : gpu.list("displays")) out.push_back(std::atoi(item.c_str()));
    return out;
}

// display_count wins when present. Otherwise the count is one past the highest display any GPU
// lists, with a minimum of 1. For example, displays "0,3" give 4, and no GPU sections give 1.
int displayCount() {
    const sim::Section* g = globalSection();
    if (g && g->has("display_count")) return clampInt(g->integer("display_count"), 0, 1 << 20);
    int highest = -1;
    for (const sim::Section* s : gpuSections())
        for (int d : displaysOf(*s)) highest = std::max(highest, d);
    return highest + 1 > 0 ? highest + 1 : 1;
}

// logical_gpus overrides the count. Otherwise there is one logical GPU per physical section.
int logicalGpuCount() {
    const sim::Section* g = globalSection();
    const int physical = static_cast<int>(gpuSections().size());
    if (g && g->has("logical_gpus")) return clampInt(g->integer("logical_gpus"), 0, 1 << 20);
    return physical;
}

// ------------------------------------------------------------ call checks

struct Role {
    // role is the short key and name the exported function name. Both are matched against the fail
    // and missing lists.
    const char* role;
    const char* name;
};

// Status of a call not tied to a GPU.
NvStatus checkGlobal(const Role& r) {
    // Initialization is checked before the fail list, so an uninitialized call reports
    // kApiNotInitialized even if its role is also listed as failing.
    if (!g_initialized) return kApiNotInitialized;
    if (listContains(globalSection(), "fail", r.role, r.name)) return kError;
    return kOk;
}

// Status of a call on a physical GPU; *gpu receives its section.
NvStatus checkGpu(const Role& r, NvHandle h, const sim::Section** gpu) {
    // The checks run in a fixed order: initialization, the global fail list, the handle, then the
    // GPU's own fail list. *gpu is written only when every check passes.
    const NvStatus st = checkGlobal(r);
    if (st != kOk) return st;
    const std::vector<const sim::Section*> gpus = gpuSections();
    const int i = handleIndex(h, kPhysicalTag, static_cast<int>(gpus.size()));
    if (i < 0) return kInvalidHandle;
    if (listContains(gpus[static_cast<size_t>(i)], "fail", r.role, r.name)) return kError;
    *gpu = gpus[static_cast<size_t>(i)];
    return kOk;
}

// Each function gets its own function-local static kRole, which it passes to the check helpers.
#define ROLE(role, name) static const Role kRole = {role, name}

// ------------------------------------------------------------ general

NvStatus NVAPI_CALL Initialize() {
    ROLE("initialize", "NvAPI_Initialize");
    const sim::Section* g = globalSection();
    // Without an [nvapi] section the library reports kLibraryNotFound, and g_initialized is reset
    // so that later calls also fail.
    if (!g) {
        g_initialized = false;
        return kLibraryNotFound;
    }
    if (listContains(g, "fail", kRole.role, kRole.name)) {
        g_initialized = false;
        return kError;
    }
    g_initialized = true;
    return kOk;
}

NvStatus NVAPI_CALL GetInterfaceVersionString(char text[kShortString]) {
    ROLE("interface_version", "NvAPI_GetInterfaceVersionString");
    // Argument checks come before the status check, so a null buffer gives kInvalidArgument even
    // before Initialize.
    if (!text) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // Reaching this line requires that checkGlobal passed, which needs a successful Initialize,
    // and that found the [nvapi] section.
    copyString(text, kShortString, globalSection()->str("interface_version", "NVAPI Open Source Interface"));
    return kOk;
}

std::string adapterString() {
    const sim::Section* g = globalSection();
    if (g && g->has("adapter_string")) return g->str("adapter_string");
    const std::vector<const sim::Section*> gpus = gpuSections();
    return gpus.empty() ? std::string() : gpus[0]->str("name", "GeForce GPU");
}

NvStatus NVAPI_CALL GetDisplayDriverVersion(NvHandle display, NvDisplayDriverVersion* info) {
    ROLE("driver_version", "NvAPI_GetDisplayDriverVersion");
    if (!info) return kInvalidArgument;
    if (info->version != kDisplayDriverVersionVer) return kIncompatibleStructVersion;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // A null display is accepted and means no particular display. A non-null handle must be a
    // valid display handle.
    if (display && handleIndex(display, kDisplayTag, displayCount()) < 0) return kInvalidHandle;
    const sim::Section* g = globalSection();
    info->driverVersion = static_cast<NvU32>(g->integer("driver_version", 0));
    info->buildChangeList = 9012345;
    copyString(info->buildBranch, sizeof(info->buildBranch), g->str("driver_branch", "r260_00"));
    // This is the adapter_string override, or the first GPU's name, or an empty string when there
    // are no GPUs.
    copyString(info->adapterString, sizeof(info->adapterString), adapterString());
    return kOk;
}

NvStatus NVAPI_CALL SysGetDriverAndBranchVersion(NvU32* version, char branch[kShortString]) {
    ROLE("driver_and_branch", "NvAPI_SYS_GetDriverAndBranchVersion");
    if (!version || !branch) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    const sim::Section* g = globalSection();
    *version = static_cast<NvU32>(g->integer("driver_version", 0));
    copyString(branch, kShortString, g->str("driver_branch", "r260_00"));
    return kOk;
}

NvStatus NVAPI_CALL EnumNvidiaDisplayHandle(NvU32 index, NvHandle* display) {
    ROLE("enum_displays", "NvAPI_EnumNvidiaDisplayHandle");
    if (!display) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // Callers enumerate from index 0 upward until kEndEnumeration. An index at or past
    // displayCount() ends the walk.
    if (index >= static_cast<NvU32>(displayCount())) return kEndEnumeration;
    *display = makeHandle(kDisplayTag, static_cast<int>(index));
    return kOk;
}

NvStatus NVAPI_CALL EnumLogicalGpus(NvHandle gpus[kMaxLogicalGpus], NvU32* count) {
    ROLE("enum_logical", "NvAPI_EnumLogicalGPUs");
    if (!gpus || !count) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    const int n = logicalGpuCount();
    if (n == 0) return kDeviceNotFound;
    // At most kMaxLogicalGpus handles are written, however large logical_gpus makes n.
    for (int i = 0; i < n && i < kMaxLogicalGpus; ++i) gpus[i] = makeHandle(kLogicalTag, i);
    *count = static_cast<NvU32>(n);  // may exceed the handles written
    return kOk;
}

NvStatus NVAPI_CALL EnumPhysicalGpus(NvHandle gpus[kMaxPhysicalGpus], NvU32* count) {
    ROLE("enum_physical", "NvAPI_EnumPhysicalGPUs");
    if (!gpus || !count) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // physical_gpu_count may report more GPUs than the 64 handles written.
    const sim::Section* g = globalSection();
    const int sections = static_cast<int>(gpuSections().size());
    const int n = g && g->has("physical_gpu_count")
                      ? clampInt(g->integer("physical_gpu_count"), 0, 1 << 20)
                      : sections;
    // physical_gpu_count can exceed the sections. For example, with 2 sections and a count of 3,
    // the third handle is written, but checkGpu rejects it with kInvalidHandle because handleIndex
    // bounds by the real section count.
    if (n == 0) return kDeviceNotFound;
    for (int i = 0; i < n && i < kMaxPhysicalGpus; ++i) gpus[i] = makeHandle(kPhysicalTag, i);
    *count = static_cast<NvU32>(n);
    return kOk;
}

NvStatus NVAPI_CALL GetPhysicalGpusFromDisplay(NvHandle display, NvHandle gpus[kMaxPhysicalGpus], NvU32* count) {
    ROLE("gpus_from_display", "NvAPI_GetPhysicalGPUsFromDisplay");
    if (!gpus || !count) return kInvalidArgument;
    const NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // A null display fails here, since 0 lies below the display tag. Unlike
    // GetDisplayDriverVersion, this call has no default display.
    const int d = handleIndex(display, kDisplayTag, displayCount());
    if (d < 0) return kInvalidHandle;
    const std::vector<const sim::Section*> sections = gpuSections();
    int n = 0;
    for (size_t i = 0; i < sections.size() && n < kMaxPhysicalGpus; ++i) {
        const std::vector<int> ds = displaysOf(*sections[i]);
        // GPUs are returned in section order, one for each that lists display d. If none does, the
        // call still succeeds with a count of 0.
        if (std::find(ds.begin(), ds.end(), d) != ds.end()) gpus[n++] = makeHandle(kPhysicalTag, static_cast<int>(i));
    }
    *count = static_cast<NvU32>(n);
    return kOk;
}

// ------------------------------------------------------------ GPU facts

NvStatus getU32(const Role& r, NvHandle h, NvU32* value, const char* key, long long def, bool required) {
    // The null check precedes checkGpu, so a null output reports kInvalidArgument whatever the
    // handle.
    if (!value) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(r, h, &gpu);
    if (st != kOk) return st;
    // With required set, an absent key reports kNotSupported instead of falling back to def. The
    // TPC, SM, SP and core-count getters use this.
    if (required && !gpu->has(key)) return kNotSupported;
    *value = static_cast<NvU32>(gpu->integer(key, def));
    return kOk;
}

NvStatus NVAPI_CALL GetGpuType(NvHandle h, NvU32* v) {
    ROLE("gpu_type", "NvAPI_GPU_GetGPUType");
    return getU32(kRole, h, v, "gpu_type", 2, false);
}

NvStatus NVAPI_CALL GetFullName(NvHandle h, char text[kShortString]) {
    ROLE("full_name", "NvAPI_GPU_GetFullName");
    if (!text) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    copyString(text, kShortString, gpu->str("name", "GeForce GPU"));
    return kOk;
}

NvStatus NVAPI_CALL GetPhysicalFrameBufferSize(NvHandle h, NvU32* v) {
    ROLE("physical_fb", "NvAPI_GPU_GetPhysicalFrameBufferSize");
    return getU32(kRole, h, v, "physical_fb_kb", 1048576, false);
}

NvStatus NVAPI_CALL GetVirtualFrameBufferSize(NvHandle h, NvU32* v) {
    ROLE("virtual_fb", "NvAPI_GPU_GetVirtualFrameBufferSize");
    if (!v) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    *v = static_cast<NvU32>(gpu->integer("virtual_fb_kb", gpu->integer("physical_fb_kb", 1048576)));
    return kOk;
}

NvStatus NVAPI_CALL GetBusId(NvHandle h, NvU32* v) {
    ROLE("bus_id", "NvAPI_GPU_GetBusId");
    if (!v) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    *v = static_cast<NvU32>(gpu->integer("bus_id", 1 + gpu->ordinal));
    return kOk;
}

NvStatus NVAPI_CALL GetPciIdentifiers(NvHandle h, NvU32* deviceId, NvU32* subSystemId, NvU32* revisionId,
                                      NvU32* extDeviceId) {
    ROLE("pci_ids", "NvAPI_GPU_GetPCIIdentifiers");
    if (!deviceId || !subSystemId || !revisionId || !extDeviceId) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    // Each id is masked to 16 bits and then packed with the device (or subsystem device) in the
    // high half. For example, device 0x0A20 with vendor 0x10DE packs to 0x0A2010DE. extDeviceId
    // defaults to the masked device id.
    const NvU32 device = static_cast<NvU32>(gpu->integer("device_id", 0)) & 0xFFFFu;
    const NvU32 vendor = static_cast<NvU32>(gpu->integer("vendor_id", 0x10DE)) & 0xFFFFu;
    const NvU32 subVendor = static_cast<NvU32>(gpu->integer("subsystem_vendor", 0x10DE)) & 0xFFFFu;
    const NvU32 subDevice = static_cast<NvU32>(gpu->integer("subsystem_device", 0)) & 0xFFFFu;
    *deviceId = device << 16 | vendor;
    *subSystemId = subDevice << 16 | subVendor;
    *revisionId = static_cast<NvU32>(gpu->integer("revision", 0xA1));
    *extDeviceId = static_cast<NvU32>(gpu->integer("ext_device_id", device));
    return kOk;
}

NvStatus NVAPI_CALL GetThermalSettings(NvHandle h, NvU32 sensorIndex, NvThermalSettings* s) {
    ROLE("thermal", "NvAPI_GPU_GetThermalSettings");
    if (!s) return kInvalidArgument;
    if (s->version != kThermalSettingsVer) return kIncompatibleStructVersion;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    static const struct {
        const char* key;
        NvU32 target;
        int limit;
    } kSensors[] = {{"temp_gpu", kThermalTargetGpu, 105},
                    {"temp_memory", kThermalTargetMemory, 95},
                    {"temp_power_supply", kThermalTargetPowerSupply, 110},
                    {"temp_board", kThermalTargetBoard, 90}};
    std::vector<NvThermalSensor> sensors;
    for (const auto& k : kSensors) {
        // The GPU sensor comes first in kSensors and is kept when sensors is still empty, so it is
        // always present. The other sensors appear only when their key exists. For example, a
        // profile with only temp_board yields two sensors: GPU, then board.
        if (!gpu->has(k.key) && !(k.target == kThermalTargetGpu && sensors.empty())) continue;
        NvThermalSensor t = {};
        t.controller = k.target == kThermalTargetGpu ? 1u : 2u;  // GPU-internal, else ADM1032
        t.defaultMinTemp = 0;
        t.defaultMaxTemp = k.limit;
        // A missing key reads live at 50 degrees. Adding 0.5 before truncation rounds positive
        // readings to the nearest degree.
        t.currentTemp = static_cast<NvS32>(gpu->live(k.key, 50.0, sim::now()) + 0.5);
        t.target = k.target;
        sensors.push_back(t);
    }
    // The sensor list is capped at the record's capacity before anything is copied into s->sensor.
    const int all = static_cast<int>(std::min<size_t>(sensors.size(), kMaxThermalSensors));
    // The whole sensor array is cleared so that slots past the written sensors read as zero.
    std::memset(s->sensor, 0, sizeof(s->sensor));
    if (sensorIndex == kAllThermalSensors) {
        for (int i = 0; i < all; ++i) s->sensor[i] = sensors[static_cast<size_t>(i)];
        s->count = static_cast<NvU32>(all);
    } else {
        if (sensorIndex >= static_cast<NvU32>(all)) return kInvalidArgument;
        // A single selected sensor is always returned in slot 0 with a count of 1.
        s->sensor[0] = sensors[sensorIndex];
        s->count = 1;
    }
    // thermal_count overrides the reported count only. The sensors written stay as above, so the
    // count may differ from them.
    if (gpu->has("thermal_count")) s->count = static_cast<NvU32>(gpu->integer("thermal_count"));
    return kOk;
}

NvStatus NVAPI_CALL GetGpuCoreCount(NvHandle h, NvU32* v) {
    ROLE("core_count", "NvAPI_GPU_GetGpuCoreCount");
    return getU32(kRole, h, v, "core_count", 0, true);
}

NvStatus NVAPI_CALL GetVbiosVersionString(NvHandle h, char text[kShortString]) {
    ROLE("vbios", "NvAPI_GPU_GetVbiosVersionString");
    if (!text) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    copyString(text, kShortString, gpu->str("bios", "70.00.00.00.00"));
    return kOk;
}

NvStatus NVAPI_CALL GetTachReading(NvHandle h, NvU32* v) {
    ROLE("tach", "NvAPI_GPU_GetTachReading");
    if (!v) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    *v = gpu->has("fan_rpm") ? liveU32(*gpu, "fan_rpm", 1500)
                             : static_cast<NvU32>(sim::liveValue("1500 ~ 200 / 40", 1500, sim::now(), gpu->ordinal));
    return kOk;
}

NvStatus NVAPI_CALL GetDisplayDriverMemoryInfo(NvHandle display, NvDisplayDriverMemoryInfo* info) {
    ROLE("memory_info", "NvAPI_GetDisplayDriverMemoryInfo");
    if (!info) return kInvalidArgument;
    if (info->version != kDisplayDriverMemoryInfoVer) return kIncompatibleStructVersion;
    NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    const int d = display ? handleIndex(display, kDisplayTag, displayCount()) : 0;
    if (d < 0) return kInvalidHandle;
    // The display's memory is that of the first GPU driving it.
    const sim::Section* gpu = nullptr;
    for (const sim::Section* s : gpuSections()) {
        const std::vector<int> ds = displaysOf(*s);
        if (std::find(ds.begin(), ds.end(), d) != ds.end()) {
            gpu = s;
            break;
        }
    }
    if (!gpu) return kDeviceNotFound;
    if (listContains(gpu, "fail", kRole.role, kRole.name)) return kError;
    const long long dedicated = gpu->integer("dedicated_kb", gpu->integer("physical_fb_kb", 1048576));
    double available = 0.8 * static_cast<double>(dedicated);
    if (gpu->has("available_kb")) {
        available = gpu->live("available_kb", available, sim::now());
    } else {
        available += 0.1 * static_cast<double>(dedicated) * std::sin(sim::now() / 5.0 + gpu->ordinal);
    }
    available = std::max(0.0, std::min(available, static_cast<double>(dedicated)));
    info->dedicatedVideoMemoryKB = static_cast<NvU32>(dedicated);
    info->availableDedicatedVideoMemoryKB = static_cast<NvU32>(dedicated);
    info->systemVideoMemoryKB = 0;
    info->sharedSystemMemoryKB = static_cast<NvU32>(gpu->integer("shared_kb", 1048576));
    info->currentAvailableDedicatedVideoMemoryKB = static_cast<NvU32>(available);
    return kOk;
}

// ------------------------------------------------------------ performance states

struct StateClocks {
    // These defaults apply only to a state with no pstate<id> key.
    double gpuMHz = 600, memMHz = 1500, shaderMHz = 1200, millivolts = 1000;
};

StateClocks stateClocks(const sim::Section& gpu, const std::string& id) {
    StateClocks c;
    // The key is "pstate" followed by the id, holding graphics, memory and shader MHz and core
    // millivolts in that order. An item left out becomes 0, and callers then treat it as absent.
    const std::vector<std::string> items = gpu.list("pstate" + id);
    if (items.empty()) return c;
    c.gpuMHz = liveItem(gpu, items, 0, 0);
    c.memMHz = liveItem(gpu, items, 1, 0);
    c.shaderMHz = liveItem(gpu, items, 2, 0);
    c.millivolts = liveItem(gpu, items, 3, 0);
    return c;
}

std::vector<std::string> pstateIds(const sim::Section& gpu) {
    std::vector<std::string> ids = gpu.list("pstates");
    // With no pstates key, there is one state, "0". A pstates key that is present but empty gives
    // no states at all.
    if (ids.empty() && !gpu.has("pstates")) ids.push_back("0");
    return ids;
}

// Megahertz are converted to kilohertz with rounding, and non-positive values become 0. For
// example, 1.5 MHz gives 1500 kHz.
NvU32 khz(double mhz) { return mhz <= 0.0 ? 0u : static_cast<NvU32>(mhz * 1000.0 + 0.5); }

NvStatus NVAPI_CALL GetPerfStates(NvHandle h, NvPerfStatesTable* t) {
    ROLE("perf_states", "perf_states");
    if (!t) return kInvalidArgument;
    if (t->version != kPerfStatesTableVer) return kIncompatibleStructVersion;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    const std::vector<std::string> ids = pstateIds(*gpu);
    const int listed = static_cast<int>(ids.size());
    // clock_count and voltage_count set both the reported counts and how many slots each state
    // fills, up to the record's per-state capacity.
    const int clocks = clampInt(gpu->integer("clock_count", 3), 0, 1 << 20);
    const int voltages = clampInt(gpu->integer("voltage_count", 1), 0, 1 << 20);
    const NvU32 version = t->version;
    // The record is cleared with its version word saved and restored, so no stale data survives in
    // unused states or slots.
    std::memset(t, 0, sizeof(*t));
    t->version = version;
    t->flags = 0;
    // pstate_count overrides only the reported count. States are written only for listed ids, and
    // at most kMaxPstates of them.
    t->numPstates = static_cast<NvU32>(gpu->integer("pstate_count", listed));
    t->numClocks = static_cast<NvU32>(clocks);
    t->numVoltages = static_cast<NvU32>(voltages);
    for (int i = 0; i < listed && i < kMaxPstates; ++i) {
        NvPstate& p = t->pstates[i];
        const StateClocks c = stateClocks(*gpu, ids[static_cast<size_t>(i)]);
        p.stateId = static_cast<NvU32>(std::atoi(ids[static_cast<size_t>(i)].c_str()));
        const struct {
            NvU32 domain;
            double mhz;
        } domains[] = {{kClockGraphics, c.gpuMHz}, {kClockMemory, c.memMHz}, {kClockProcessor, c.shaderMHz}};
        for (int k = 0; k < kMaxClocksPerPstate && k < clocks; ++k) {
            NvPstateClock& out = p.clocks[k];
            // Slots 0 to 2 carry graphics, memory and processor when their MHz is positive. A
            // zero-MHz domain gets domain 1 at 0 kHz, and slots from 3 onward get domain 1 at 400
            // MHz.
            if (k < 3 && domains[k].mhz > 0.0) {
                out.domain = domains[k].domain;
                out.frequencyKHz = khz(domains[k].mhz);
            } else {
                out.domain = 1;  // a domain callers do not read (video)
                out.frequencyKHz = khz(k < 3 ? 0.0 : 400.0);
            }
        }
        for (int k = 0; k < kMaxVoltagesPerPstate && k < voltages; ++k) {
            NvPstateVoltage& out = p.voltages[k];
            // Only slot 0 can be the core voltage, and only with positive millivolts. Every other
            // voltage slot is domain 1 at 1200 mV.
            if (k == 0 && c.millivolts > 0.0) {
                out.domain = kVoltageCore;
                out.millivolts = static_cast<NvU32>(c.millivolts + 0.5);
            } else {
                out.domain = 1;
                out.millivolts = 1200;
            }
        }
    }
    return kOk;
}

NvStatus NVAPI_CALL GetMemoryType(NvHandle h, NvU32* v) {
    ROLE("memory_type", "memory_type");
    return getU32(kRole, h, v, "memory_type", 8, false);
}

NvStatus NVAPI_CALL GetFrameBufferWidthAndLocation(NvHandle h, NvU32* width, NvU32* location) {
    ROLE("fb_width", "fb_width");
    if (!width || !location) return kInvalidArgument;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    *width = static_cast<NvU32>(gpu->integer("bus_width", 256));
    *location = static_cast<NvU32>(gpu->integer("memory_location", 1));
    return kOk;
}

NvStatus NVAPI_CALL GetTpcCount(NvHandle h, NvU32* v) {
    ROLE("tpc_count", "tpc_count");
    return getU32(kRole, h, v, "tpc_count", 0, true);
}
NvStatus NVAPI_CALL GetTpcMask(NvHandle h, NvU32* v) {
    ROLE("tpc_mask", "tpc_mask");
    return getU32(kRole, h, v, "tpc_mask", 0, true);
}
NvStatus NVAPI_CALL GetSmCount(NvHandle h, NvU32* v) {
    ROLE("sm_count", "sm_count");
    return getU32(kRole, h, v, "sm_count", 0, true);
}
NvStatus NVAPI_CALL GetSpCount(NvHandle h, NvU32* v) {
    ROLE("sp_count", "sp_count");
    return getU32(kRole, h, v, "sp_count", 0, true);
}

// ------------------------------------------------------------ cooler, usages, applications

NvStatus NVAPI_CALL GetCoolerSettings(NvHandle h, NvU32 coolerIndex, NvCoolerSettings* s) {
    ROLE("cooler", "cooler");
    if (!s) return kInvalidArgument;
    if (s->version != kCoolerSettingsVer) return kIncompatibleStructVersion;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    std::vector<std::string> types = gpu->list("cooler_types");
    // Cooler types follow the same rule as pstates. With no cooler_types key there is one cooler
    // of type "1", and an empty key gives no coolers.
    if (types.empty() && !gpu->has("cooler_types")) types.push_back("1");
    const int listed = static_cast<int>(types.size());
    // fan_percent is read live when present, otherwise a default live spec phased by ordinal is
    // used. Either way, the level is capped at 100 when stored below.
    const NvU32 level = gpu->has("fan_percent")
                            ? liveU32(*gpu, "fan_percent", 40)
                            : static_cast<NvU32>(sim::liveValue("40 ~ 10 / 30", 40, sim::now(), gpu->ordinal) + 0.5);
    std::memset(s->cooler, 0, sizeof(s->cooler));
    // Writes never exceed kMaxCoolers. A selected cooler must lie within that capped range.
    int first = 0, n = std::min(listed, kMaxCoolers);
    if (coolerIndex != kAllCoolers) {
        if (coolerIndex >= static_cast<NvU32>(n)) return kInvalidArgument;
        // One selected cooler is written into slot 0, since the loop writes to index i - first.
        first = static_cast<int>(coolerIndex);
        n = first + 1;
    }
    for (int i = first; i < n; ++i) {
        NvCooler& c = s->cooler[i - first];
        // strtoul with base 0 accepts decimal, or hex with a 0x prefix. Text that cannot be parsed
        // gives type 0.
        c.type = static_cast<NvU32>(std::strtoul(types[static_cast<size_t>(i)].c_str(), nullptr, 0));
        c.controller = 1;
        c.defaultMinLevel = 30;
        c.defaultMaxLevel = 100;
        c.currentMinLevel = 30;
        c.currentMaxLevel = 100;
        c.currentLevel = std::min<NvU32>(level, 100);
        c.defaultPolicy = 1;
        c.currentPolicy = 1;
        c.target = 1;
        c.controlType = 1;
        c.active = 1;
    }
    // cooler_count overrides the count only when all coolers are asked for. A single-cooler query
    // always reports 1.
    s->count = coolerIndex == kAllCoolers ? static_cast<NvU32>(gpu->integer("cooler_count", listed)) : 1u;
    return kOk;
}

NvStatus NVAPI_CALL GetUsages(NvHandle h, NvUsages* u) {
    ROLE("usages", "usages");
    if (!u) return kInvalidArgument;
    // This record keeps its version in words[0], not in a named field.
    if (u->words[0] != kUsagesVer) return kIncompatibleStructVersion;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    // A driver that hangs in this call for a while.
    if (gpu->has("usages_delay_ms"))
        std::this_thread::sleep_for(std::chrono::milliseconds(clampInt(gpu->integer("usages_delay_ms"), 0, 600000)));
    // The time is read once, after any delay, so all three loads are sampled at the same instant.
    const double t = sim::now();
    auto percent = [&](const char* key, const char* def) {
        // Each load is clamped to 0..100 and rounded to a whole percent. A profile key overrides
        // the default live spec, which is phased by the GPU ordinal.
        const double v = gpu->has(key) ? gpu->live(key, 0, t) : sim::liveValue(def, 0, t, gpu->ordinal);
        return static_cast<NvU32>(std::max(0.0, std::min(100.0, v)) + 0.5);
    };
    // Every word after the version is cleared, so words not set below read 0.
    std::memset(u->words + 1, 0, sizeof(u->words) - sizeof(u->words[0]));
    // Each engine is a pair {enabled, load}: GPU, memory controller, video engine.
    u->words[1] = 1;
    u->words[2] = 1;
    u->words[kUsageGpuWord] = percent("gpu_load", "30 ~ 25 / 15");
    u->words[6] = 1;
    u->words[kUsageMemoryControllerWord] = percent("memory_controller_load", "20 ~ 15 / 15");
    u->words[10] = 1;
    u->words[kUsageVideoEngineWord] = percent("video_engine_load", "0");
    return kOk;
}

NvStatus NVAPI_CALL QueryActiveApps(NvHandle h, NvActiveApp apps[kMaxActiveApps], NvU32* count) {
    ROLE("active_apps", "active_apps");
    if (!apps || !count) return kInvalidArgument;
    NvStatus st = checkGlobal(kRole);
    if (st != kOk) return st;
    // A null handle asks for apps across all GPUs and skips the GPU check. A non-null handle must
    // be a valid physical GPU that is not failing.
    if (h) {
        const sim::Section* gpu = nullptr;
        st = checkGpu(kRole, h, &gpu);
        if (st != kOk) return st;
    }
    const sim::Section* g = globalSection();
    const std::vector<std::string> listed = g->list("apps");
    const int total = clampInt(g->integer("app_count", static_cast<long long>(listed.size())), 0, 1 << 20);
    const int written = std::min(total, kMaxActiveApps);
    // Every record that will be written is version-checked first, so a mismatch returns before any
    // record is changed.
    for (int i = 0; i < written; ++i)
        if (apps[i].version != kActiveAppVer) return kIncompatibleStructVersion;
    for (int i = 0; i < written; ++i) {
        NvActiveApp& a = apps[i];
        // A listed item is "pid:name". strtoul stops at the colon to give the pid. An item without
        // a colon is used whole as the name, and its pid is whatever leading number it has, or 0.
        if (i < static_cast<int>(listed.size())) {
            const std::string& item = listed[static_cast<size_t>(i)];
            const size_t colon = item.find(':');
            a.processId = static_cast<NvU32>(std::strtoul(item.c_str(), nullptr, 0));
            copyString(a.name, sizeof(a.name), colon == std::string::npos ? item : item.substr(colon + 1));
        } else {
            // app_count entries beyond the list are made up. For example, with apps
            // "1234:game.exe" and an app_count of 3, the records are 1234 game.exe, 9001 app1.exe
            // and 9002 app2.exe.
            a.processId = static_cast<NvU32>(9000 + i);
            std::snprintf(a.name, sizeof(a.name), "app%d.exe", i);
        }
    }
    *count = static_cast<NvU32>(total);
    return kOk;
}

NvStatus NVAPI_CALL GetLevelClocks(NvHandle h, NvU32 level, NvLevelClocks* r) {
    ROLE("level_clocks", "level_clocks");
    if (!r) return kInvalidArgument;
    if (r->version != kLevelClocksVer) return kIncompatibleStructVersion;
    const sim::Section* gpu = nullptr;
    const NvStatus st = checkGpu(kRole, h, &gpu);
    if (st != kOk) return st;
    const std::vector<std::string> ids = pstateIds(*gpu);
    // The number of levels defaults to the number of pstate ids, and levels overrides it. Any
    // level at or past the count is rejected before the record is touched.
    const int levels = clampInt(gpu->integer("levels", static_cast<long long>(ids.size())), 0, 1 << 20);
    if (level >= static_cast<NvU32>(levels)) return kInvalidArgument;
    StateClocks c;
    const std::string key = "level" + std::to_string(level);
    // A level<N> key wins, holding graphics, memory and shader MHz. Otherwise the clocks come from
    // the N-th pstate, and past those from the StateClocks defaults.
    if (gpu->has(key)) {
        const std::vector<std::string> items = gpu->list(key);
        c.gpuMHz = liveItem(*gpu, items, 0, 0);
        c.memMHz = liveItem(*gpu, items, 1, 0);
        c.shaderMHz = liveItem(*gpu, items, 2, 0);
    } else if (level < ids.size()) {
        c = stateClocks(*gpu, ids[level]);
    } else {
        c = StateClocks();
    }
    const NvU32 version = r->version;
    std::memset(r, 0, sizeof(*r));
    r->version = version;
    r->levelCount = static_cast<NvU32>(levels);
    // The second entry is half the graphics clock in domain 1. For example, a 600 MHz graphics
    // clock gives 600000 kHz for graphics and 300000 kHz for domain 1.
    const struct {
        NvU32 domain;
        NvU32 khz;
    } entries[] = {{kClockGraphics, khz(c.gpuMHz)}, {1, khz(c.gpuMHz / 2)}, {kClockMemory, khz(c.memMHz)},
                   {kClockProcessor, khz(c.shaderMHz)}};
    int n = 0;
    for (const auto& e : entries) {
        // Zero-kHz entries are skipped and the rest packed from slot 0, so an absent memory clock
        // shifts the processor entry down one slot.
        if (e.khz == 0) continue;
        r->entries[n].domain = e.domain;
        r->entries[n].flags = 1;
        r->entries[n].frequencyKHz = e.khz;
        ++n;
    }
    return kOk;
}

// ------------------------------------------------------------ interface table

struct Entry {
    NvU32 id;
    const char* role;
    const char* name;
    // This is the function pointer handed back to callers, erased to void*. Callers cast it back
    // to the matching signature.
    void* function;
};

// Any function pointer is converted to void* so that the differently typed entry points fit one
// table.
template <typename Fn>
void* fn(Fn f) {
    return reinterpret_cast<void*>(f);
}

// The table maps each interface id to its function, together with the role and name that the
// missing list matches against.
const Entry kEntries[] = {
    {kIdInitialize, "initialize", "NvAPI_Initialize", fn(&Initialize)},
    {kIdGetInterfaceVersionString, "interface_version", "NvAPI_GetInterfaceVersionString",
     fn(&GetInterfaceVersionString)},
    {kIdGetDisplayDriverVersion, "driver_version", "NvAPI_GetDisplayDriverVersion", fn(&GetDisplayDriverVersion)},
    {kIdSysGetDriverAndBranchVersion, "driver_and_branch", "NvAPI_SYS_GetDriverAndBranchVersion",
     fn(&SysGetDriverAndBranchVersion)},
    {kIdEnumNvidiaDisplayHandle, "enum_displays", "NvAPI_EnumNvidiaDisplayHandle", fn(&EnumNvidiaDisplayHandle)},
    {kIdEnumLogicalGpus, "enum_logical", "NvAPI_EnumLogicalGPUs", fn(&EnumLogicalGpus)},
    {kIdEnumPhysicalGpus, "enum_physical", "NvAPI_EnumPhysicalGPUs", fn(&EnumPhysicalGpus)},
    {kIdGetPhysicalGpusFromDisplay, "gpus_from_display", "NvAPI_GetPhysicalGPUsFromDisplay",
     fn(&GetPhysicalGpusFromDisplay)},
    {kIdGpuGetGpuType, "gpu_type", "NvAPI_GPU_GetGPUType", fn(&GetGpuType)},
    {kIdGpuGetFullName, "full_name", "NvAPI_GPU_GetFullName", fn(&GetFullName)},
    {kIdGpuGetPhysicalFrameBufferSize, "physical_fb", "NvAPI_GPU_GetPhysicalFrameBufferSize",
     fn(&GetPhysicalFrameBufferSize)},
    {kIdGpuGetVirtualFrameBufferSize, "virtual_fb", "NvAPI_GPU_GetVirtualFrameBufferSize",
     fn(&GetVirtualFrameBufferSize)},
    {kIdGpuGetBusId, "bus_id", "NvAPI_GPU_GetBusId", fn(&GetBusId)},
    {kIdGpuGetPciIdentifiers, "pci_ids", "NvAPI_GPU_GetPCIIdentifiers", fn(&GetPciIdentifiers)},
    {kIdGpuGetThermalSettings, "thermal", "NvAPI_GPU_GetThermalSettings", fn(&GetThermalSettings)},
    {kIdGpuGetGpuCoreCount, "core_count", "NvAPI_GPU_GetGpuCoreCount", fn(&GetGpuCoreCount)},
    {kIdGpuGetVbiosVersionString, "vbios", "NvAPI_GPU_GetVbiosVersionString", fn(&GetVbiosVersionString)},
    {kIdGpuGetTachReading, "tach", "NvAPI_GPU_GetTachReading", fn(&GetTachReading)},
    {kIdGetDisplayDriverMemoryInfo, "memory_info", "NvAPI_GetDisplayDriverMemoryInfo",
     fn(&GetDisplayDriverMemoryInfo)},
    {kIdGpuGetPerfStates, "perf_states", "perf_states", fn(&GetPerfStates)},
    {kIdGpuGetMemoryType, "memory_type", "memory_type", fn(&GetMemoryType)},
    {kIdGpuGetFrameBufferWidthAndLocation, "fb_width", "fb_width", fn(&GetFrameBufferWidthAndLocation)},
    {kIdGpuGetTpcCount, "tpc_count", "tpc_count", fn(&GetTpcCount)},
    {kIdGpuGetTpcMask, "tpc_mask", "tpc_mask", fn(&GetTpcMask)},
    {kIdGpuGetSmCount, "sm_count", "sm_count", fn(&GetSmCount)},
    {kIdGpuGetSpCount, "sp_count", "sp_count", fn(&GetSpCount)},
    {kIdGpuGetCoolerSettings, "cooler", "cooler", fn(&GetCoolerSettings)},
    {kIdGpuGetUsages, "usages", "usages", fn(&GetUsages)},
    {kIdQueryActiveApps, "active_apps", "active_apps", fn(&QueryActiveApps)},
    {kIdGpuGetLevelClocks, "level_clocks", "level_clocks", fn(&GetLevelClocks)},
};

}  // namespace

extern "C" void* NVAPI_CALL nvapi_QueryInterface(NvU32 id) {
    for (const Entry& e : kEntries) {
        if (e.id != id) continue;
        // This lookup does not need Initialize. A role or name on the [nvapi] missing list hides
        // the entry, so it returns null just like an unknown id.
        if (listContains(globalSection(), "missing", e.role, e.name)) return nullptr;
        return e.function;
    }
    return nullptr;
}

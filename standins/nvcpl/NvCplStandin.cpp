// Simulated NVIDIA control-panel library: the [nvcpl] section of the profile
// (keys in standins/README.md). Without the section every call fails.
#include <cstdio>
#include <cstring>
#include <string>

#include "SimProfile.h"
#include "nvidia/NvCplInterface.h"

using namespace nvcpl;

namespace {

const sim::Section* cplSection() { return sim::profile().first("nvcpl"); }

bool fails(const sim::Section* s, const std::string& what) {
    for (const std::string& item : s->list("fail"))
        if (item == what) return true;
    return false;
}

uint32_t liveU32(const sim::Section& s, const char* key, double def) {
    const double v = s.live(key, def, sim::now());
    return v <= 0.0 ? 0u : static_cast<uint32_t>(v + 0.5);
}

uint32_t sliFlags(const sim::Section& s) {
    if (s.has("sli_flags")) return static_cast<uint32_t>(s.integer("sli_flags"));
    const std::string mode = s.str("sli_mode", "off");
    if (mode == "afr") return kSliEnabled | kSliAfr;
    if (mode == "sfr") return kSliEnabled | kSliSfr;
    if (mode == "single") return kSliEnabled | kSliSingleGpu;
    if (mode == "auto") return kSliEnabled;
    return 0;
}

}  // namespace

extern "C" NvCplBool NVCPL_CALL NvCplGetThermalSettings(unsigned displayIndex, uint32_t* coreTemp,
                                                        uint32_t* ambientTemp, uint32_t* upperLimit) {
    const sim::Section* s = cplSection();
    if (!s || fails(s, "thermal") || displayIndex != 0) return 0;
    if (coreTemp) *coreTemp = s->has("core_temp") ? liveU32(*s, "core_temp", 55)
                                                  : static_cast<uint32_t>(sim::liveValue("55 ~ 5 / 30", 55, sim::now(), 0) + 0.5);
    if (ambientTemp) *ambientTemp = liveU32(*s, "ambient_temp", 30);
    if (upperLimit) *upperLimit = liveU32(*s, "third_temp", 0);
    return 1;
}

extern "C" NvCplBool NVCPL_CALL NvGetDisplayInfo(const char* display, NvCplDisplayInfo* info) {
    const sim::Section* s = cplSection();
    if (!s || !info || !display || fails(s, "display_info")) return 0;
    if (info->size != sizeof(NvCplDisplayInfo)) return 0;
    if (std::strcmp(display, "0") != 0 && std::strcmp(display, "\\\\.\\DISPLAY1") != 0) return 0;
    const uint32_t req1 = info->requestFields1, req2 = info->requestFields2;
    std::memset(info, 0, sizeof(*info));
    info->size = sizeof(*info);
    info->requestFields1 = req1;
    info->requestFields2 = req2;
    std::snprintf(info->adapterName, sizeof(info->adapterName), "%s",
                  s->str("display_adapter", "GeForce GPU").c_str());
    std::snprintf(info->driverVersion, sizeof(info->driverVersion), "%s", s->str("display_driver", "260.89").c_str());
    std::snprintf(info->displayName, sizeof(info->displayName), "%s", "\\\\.\\DISPLAY1");
    info->infoMask = 0x7;  // adapter, driver, display name
    if (s->has("board_type")) {
        info->boardType = static_cast<uint32_t>(s->integer("board_type"));
        info->infoMask |= kInfoBoardType;
    }
    return 1;
}

extern "C" NvCplBool NVCPL_CALL NvCplGetDataInt(long query, long* value) {
    const sim::Section* s = cplSection();
    if (!s || !value || fails(s, "data" + std::to_string(query))) return 0;
    switch (query) {
    case kQueryBusMode: *value = static_cast<long>(s->integer("bus_mode", 8)); return 1;
    case kQueryVideoMemoryMB: *value = static_cast<long>(s->integer("video_memory_mb", 1024)); return 1;
    case kQueryBusTransferRate: *value = static_cast<long>(s->integer("bus_rate", 16)); return 1;
    case kQueryGpuCount: *value = static_cast<long>(s->integer("gpu_count", 1)); return 1;
    case kQuerySliGpuCount: *value = static_cast<long>(s->integer("sli_gpu_count", 0)); return 1;
    case kQuerySliFlags: *value = static_cast<long>(sliFlags(*s)); return 1;
    default: return 0;
    }
}

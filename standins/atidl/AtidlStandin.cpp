// Simulated atipdlxx.dll, the AMD driver library that came before ADL. It
// answers from the profile's [atidl] section (keys in standins/README.md);
// without that section, or with `available = no`, the library refuses to
// load, as on a machine without it.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AmdSim.h"
#include "SimProfile.h"
#include "amd/AdlApi.h"

using namespace atidl;

namespace {

const sim::Section* section() { return sim::profile().first("atidl"); }

// Display indices ATIDL_GetAdapterID knows (default: display 0).
std::vector<int> knownDisplays(const sim::Section& s) {
    std::vector<int> out;
    if (!s.has("displays")) {
        out.push_back(0);
        return out;
    }
    for (const std::string& item : s.list("displays")) out.push_back(std::atoi(item.c_str()));
    return out;
}

int adapterCount(const sim::Section& s) {
    return static_cast<int>(s.integer("adapters", std::max<size_t>(1, s.list("temperatures").size())));
}

// Checks common to the per-adapter calls.
int checkAdapter(int iAdapter, const void* record, const sim::Section** out) {
    const sim::Section* s = section();
    if (!s) return ATIDL_ERR;
    if (!record) return ATIDL_ERR_INVALID_PARAM;
    if (iAdapter < 0 || iAdapter >= adapterCount(*s)) return ATIDL_ERR_INVALID_PARAM;
    *out = s;
    return ATIDL_OK;
}

double liveItem(const sim::Section& s, const char* key, int i, double def) {
    const std::vector<std::string> items = s.list(key);
    if (items.empty()) return def;
    const size_t at = std::min(static_cast<size_t>(i), items.size() - 1);
    return sim::liveValue(items[at], def, sim::now(), 0.9 * static_cast<double>(i) + 0.4);
}

}  // namespace

extern "C" {

int ATIDL_GetAdapterID(int iDisplayIndex, int* lpAdapterId) {
    const sim::Section* s = section();
    if (!s) return ATIDL_ERR;
    if (!lpAdapterId) return ATIDL_ERR_INVALID_PARAM;
    const int r = amdsim::resultOf(s, "adapter_id_result");
    if (r != ATIDL_OK) return r;
    const std::vector<int> displays = knownDisplays(*s);
    const auto it = std::find(displays.begin(), displays.end(), iDisplayIndex);
    if (it == displays.end()) return ATIDL_ERR_INVALID_PARAM;
    *lpAdapterId = static_cast<int>(it - displays.begin());
    return ATIDL_OK;
}

int ATIDL_GetTemperature(int iAdapter, int iSensor, AtidlTemperature* lpTemperature, int iFlags) {
    (void)iFlags;
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapter, lpTemperature, &s);
    if (r != ATIDL_OK) return r;
    if (iSensor != 0) return ATIDL_ERR_INVALID_PARAM;
    if (lpTemperature->iSize != static_cast<int>(sizeof(AtidlTemperature))) return ATIDL_ERR_INVALID_PARAM_SIZE;
    if ((r = amdsim::resultOf(s, "temperature_result")) != ATIDL_OK) return r;
    lpTemperature->iTemperature = static_cast<int>(std::lround(liveItem(*s, "temperatures", iAdapter, 50.0) * 1000.0));
    return ATIDL_OK;
}

int ATIDL_GetMVPUStatus(int iAdapter, AtidlMvpuStatus* lpStatus) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapter, lpStatus, &s);
    if (r != ATIDL_OK) return r;
    if (lpStatus->iSize != static_cast<int>(sizeof(AtidlMvpuStatus))) return ATIDL_ERR_INVALID_PARAM_SIZE;
    const int group = static_cast<int>(s->integer("mvpu_adapters", 1));
    lpStatus->iActivated = group > 1 ? 1 : 0;
    lpStatus->iAdapterCount = group;
    lpStatus->iReserved = 0;
    return ATIDL_OK;
}

int ATIDL_GetCurrentPMActivity(int iAdapter, AtidlPmActivity* lpActivity) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapter, lpActivity, &s);
    if (r != ATIDL_OK) return r;
    if (lpActivity->iSize != static_cast<int>(sizeof(AtidlPmActivity))) return ATIDL_ERR_INVALID_PARAM_SIZE;
    const std::vector<amdsim::Level> levels = amdsim::parseLevels(*s, "levels", sim::now());
    const int current = std::min(static_cast<int>(s->integer("current_level", 0)),
                                 std::max(0, static_cast<int>(levels.size()) - 1));
    const adl::ADLODPerformanceLevel level =
        levels.empty() ? adl::ADLODPerformanceLevel{0, 0, 0} : amdsim::toAdlLevel(levels[static_cast<size_t>(current)]);
    lpActivity->iEngineClock = level.iEngineClock;
    lpActivity->iMemoryClock = level.iMemoryClock;
    lpActivity->iVddc = level.iVddc;
    lpActivity->iActivityPercent = static_cast<int>(std::lround(s->live("activity", 10.0, sim::now())));
    lpActivity->iCurrentPerformanceLevel = current;
    lpActivity->iReserved = 0;
    return ATIDL_OK;
}

int ATIDL_GetODParameters(int iAdapter, AtidlOdParameters* lpParameters) {
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapter, lpParameters, &s);
    if (r != ATIDL_OK) return r;
    if (lpParameters->iSize != static_cast<int>(sizeof(AtidlOdParameters))) return ATIDL_ERR_INVALID_PARAM_SIZE;
    if (!s->has("levels")) return ATIDL_ERR_NOT_SUPPORTED;
    lpParameters->iNumberOfPerformanceLevels =
        static_cast<int>(amdsim::parseLevels(*s, "levels", sim::now()).size());
    lpParameters->iActivityReportingSupported = 1;
    lpParameters->iDiscretePerformanceLevels = 1;
    lpParameters->iReserved = 0;
    lpParameters->sEngineClock = amdsim::parseRange(*s, "engine_range", 100.0, {10000, 100000, 500});
    lpParameters->sMemoryClock = amdsim::parseRange(*s, "memory_range", 100.0, {15000, 150000, 500});
    lpParameters->sVddc = amdsim::parseRange(*s, "vddc_range", 1.0, {900, 1300, 5});
    return ATIDL_OK;
}

int ATIDL_GetODPerformanceLevels(int iAdapter, int iDefault, AtidlOdPerformanceLevels* lpLevels) {
    (void)iDefault;  // ATIDL keeps no separate default table here
    const sim::Section* s = nullptr;
    int r = checkAdapter(iAdapter, lpLevels, &s);
    if (r != ATIDL_OK) return r;
    if (!s->has("levels")) return ATIDL_ERR_NOT_SUPPORTED;
    const int size = lpLevels->iSize;
    const int header = adl::performanceLevelsSize(0);
    const int levelSize = static_cast<int>(sizeof(adl::ADLODPerformanceLevel));
    if (size < adl::performanceLevelsSize(1) || (size - header) % levelSize != 0) return ATIDL_ERR_INVALID_PARAM_SIZE;
    const int capacity = (size - header) / levelSize;
    const std::vector<amdsim::Level> levels = amdsim::parseLevels(*s, "levels", sim::now());
    for (int i = 0; i < capacity; ++i) {
        if (i < static_cast<int>(levels.size()))
            lpLevels->aLevels[i] = amdsim::toAdlLevel(levels[static_cast<size_t>(i)]);
        else
            std::memset(&lpLevels->aLevels[i], 0, sizeof(lpLevels->aLevels[i]));
    }
    lpLevels->iReserved = 0;
    return ATIDL_OK;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const sim::Section* s = section();
    if (!s || !s->flag("available", true)) return FALSE;  // no atipdlxx.dll on this machine
    amdsim::hideExports(instance, s->list("missing"));
    return TRUE;
}

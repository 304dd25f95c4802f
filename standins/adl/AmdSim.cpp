#include "AmdSim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace amdsim {

std::string moduleBaseName(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, sizeof(path));
    std::string s(path, n < sizeof(path) ? n : 0);
    const size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

namespace {
bool makeWritable(void* p, size_t size, DWORD* old) { return VirtualProtect(p, size, PAGE_READWRITE, old) != 0; }
void restore(void* p, size_t size, DWORD old) {
    DWORD ignored = 0;
    VirtualProtect(p, size, old, &ignored);
}
}  // namespace

int hideExports(HMODULE module, const std::vector<std::string>& names) {
    if (!module || names.empty()) return 0;
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0) return 0;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* nameRvas = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<WORD*>(base + exports->AddressOfNameOrdinals);
    const DWORD count = exports->NumberOfNames;

    DWORD oldDir = 0, oldNames = 0, oldOrdinals = 0;
    if (!makeWritable(exports, sizeof(*exports), &oldDir)) return 0;
    if (!makeWritable(nameRvas, count * sizeof(DWORD), &oldNames) ||
        !makeWritable(ordinals, count * sizeof(WORD), &oldOrdinals)) {
        restore(exports, sizeof(*exports), oldDir);
        return 0;
    }
    // Dropping entries keeps the remaining names in their sorted order.
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(base + nameRvas[i]);
        if (std::find(names.begin(), names.end(), std::string(name)) != names.end()) continue;
        nameRvas[kept] = nameRvas[i];
        ordinals[kept] = ordinals[i];
        ++kept;
    }
    exports->NumberOfNames = kept;
    restore(ordinals, count * sizeof(WORD), oldOrdinals);
    restore(nameRvas, count * sizeof(DWORD), oldNames);
    restore(exports, sizeof(*exports), oldDir);
    return static_cast<int>(count - kept);
}

std::vector<Level> parseLevels(const sim::Section& s, const char* key, double t) {
    std::vector<Level> out;
    const std::vector<std::string> items = s.list(key);
    for (size_t i = 0; i < items.size(); ++i) {
        // Parts separated by '/' outside a live value's own "/ period": a
        // live part is written in parentheses, e.g. "(850 ~ 50 / 10)/1200/1.1".
        std::vector<std::string> parts;
        std::string cur;
        int depth = 0;
        for (char c : items[i]) {
            if (c == '(') {
                ++depth;
                continue;
            }
            if (c == ')') {
                --depth;
                continue;
            }
            if (c == '/' && depth == 0) {
                parts.push_back(cur);
                cur.clear();
                continue;
            }
            cur += c;
        }
        parts.push_back(cur);
        const double phase = 1.7 * s.ordinal + 0.9 * static_cast<double>(i);
        Level l;
        if (parts.size() > 0) l.engineMHz = sim::liveValue(parts[0], 0.0, t, phase);
        if (parts.size() > 1) l.memoryMHz = sim::liveValue(parts[1], 0.0, t, phase);
        if (parts.size() > 2) l.volts = sim::liveValue(parts[2], 0.0, t, phase);
        out.push_back(l);
    }
    return out;
}

adl::ADLODPerformanceLevel toAdlLevel(const Level& level) {
    adl::ADLODPerformanceLevel out;
    out.iEngineClock = static_cast<int>(std::lround(level.engineMHz * 100.0));
    out.iMemoryClock = static_cast<int>(std::lround(level.memoryMHz * 100.0));
    out.iVddc = static_cast<int>(std::lround(level.volts * 1000.0));
    return out;
}

adl::ADLODParameterRange parseRange(const sim::Section& s, const char* key, double scale,
                                    const adl::ADLODParameterRange& def) {
    const std::vector<std::string> items = s.list(key);
    if (items.size() < 3) return def;
    adl::ADLODParameterRange r;
    r.iMin = static_cast<int>(std::lround(std::atof(items[0].c_str()) * scale));
    r.iMax = static_cast<int>(std::lround(std::atof(items[1].c_str()) * scale));
    r.iStep = static_cast<int>(std::lround(std::atof(items[2].c_str()) * scale));
    return r;
}

void putText(char* field, size_t size, const std::string& text, bool unterminated) {
    if (size == 0) return;
    if (!unterminated || text.empty()) {
        std::snprintf(field, size, "%s", text.c_str());
        return;
    }
    for (size_t i = 0; i < size; ++i) field[i] = text[i % text.size()];
}

int resultOf(const sim::Section* s, const char* key) { return s ? static_cast<int>(s->integer(key, 0)) : 0; }

}  // namespace amdsim

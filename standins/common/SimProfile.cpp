#include "SimProfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#endif

namespace sim {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

const std::string* find(const Section& s, const std::string& key) {
    for (const auto& kv : s.values)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

double seconds() {
#if defined(_WIN32)
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(freq.QuadPart);
#else
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
#endif
}

}  // namespace

bool Section::has(const std::string& key) const { return find(*this, key) != nullptr; }

std::string Section::str(const std::string& key, const std::string& def) const {
    const std::string* v = find(*this, key);
    return v ? *v : def;
}

long long Section::integer(const std::string& key, long long def) const {
    const std::string* v = find(*this, key);
    if (!v || v->empty()) return def;
    char* end = nullptr;
    long long r = std::strtoll(v->c_str(), &end, 0);
    return end == v->c_str() ? def : r;
}

double Section::number(const std::string& key, double def) const {
    const std::string* v = find(*this, key);
    if (!v || v->empty()) return def;
    char* end = nullptr;
    double r = std::strtod(v->c_str(), &end);
    return end == v->c_str() ? def : r;
}

bool Section::flag(const std::string& key, bool def) const {
    const std::string* v = find(*this, key);
    if (!v) return def;
    const std::string& s = *v;
    if (s == "1" || s == "yes" || s == "on" || s == "true") return true;
    if (s == "0" || s == "no" || s == "off" || s == "false") return false;
    return def;
}

std::vector<std::string> Section::list(const std::string& key) const {
    std::vector<std::string> out;
    const std::string* v = find(*this, key);
    if (!v) return out;
    std::stringstream ss(*v);
    std::string item;
    while (std::getline(ss, item, ',')) {
        item = trim(item);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

double Section::live(const std::string& key, double def, double t) const {
    const std::string* v = find(*this, key);
    if (!v) return def;
    return liveValue(*v, def, t, 1.7 * ordinal + 0.37 * static_cast<double>(name.size()));
}

double liveValue(const std::string& text, double def, double t, double phase) {
    const char* p = text.c_str();
    char* end = nullptr;
    double base = std::strtod(p, &end);
    if (end == p) return def;
    double amplitude = 0.0, period = 20.0;
    const char* q = end;
    while (*q == ' ') ++q;
    if (*q == '~') {
        amplitude = std::strtod(q + 1, &end);
        q = end;
        while (*q == ' ') ++q;
        if (*q == '/') {
            double per = std::strtod(q + 1, &end);
            if (per > 0.0) period = per;
        }
    }
    if (amplitude == 0.0) return base;
    const double w = 2.0 * 3.14159265358979323846 / period;
    // two incommensurate waves so the value does not look like a pure sine
    double s = 0.75 * std::sin(w * t + phase) + 0.25 * std::sin(2.71 * w * t + 2.0 * phase);
    return base + amplitude * s;
}

bool Profile::parse(const std::string& text) {
    sections.clear();
    std::stringstream ss(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(ss, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos) {
                error = "line " + std::to_string(lineNo) + ": missing ]";
                return false;
            }
            Section s;
            s.name = trim(line.substr(1, close - 1));
            for (const auto& other : sections)
                if (other.name == s.name) ++s.ordinal;
            sections.push_back(s);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || sections.empty()) {
            error = "line " + std::to_string(lineNo) + ": expected key = value inside a section";
            return false;
        }
        sections.back().values.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    loaded = true;
    return true;
}

bool Profile::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

const Section* Profile::first(const std::string& name) const {
    for (const auto& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<const Section*> Profile::all(const std::string& name) const {
    std::vector<const Section*> out;
    for (const auto& s : sections)
        if (s.name == name) out.push_back(&s);
    return out;
}

static double g_start = seconds();

double now() { return seconds() - g_start; }

namespace {
std::string profilePathFromEnvironment() {
#if defined(_WIN32)
    char buf[1024];
    DWORD n = GetEnvironmentVariableA("QUARVEL_SIM_PROFILE", buf, sizeof(buf));
    if (n == 0 || n >= sizeof(buf)) return std::string();
    std::string path(buf, n);
    // A Unix path (as the scripts pass it) is reached through Wine's Z: drive.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    return path;
#else
    const char* p = std::getenv("QUARVEL_SIM_PROFILE");
    return p ? std::string(p) : std::string();
#endif
}
}  // namespace

const Profile& profile() {
    // Re-read when the variable names another file, so one test process can
    // switch profiles between engine runs.
    static Profile p;
    static std::string loadedPath;
    static bool first = true;
    std::string path = profilePathFromEnvironment();
    if (first || path != loadedPath) {
        first = false;
        loadedPath = path;
        p = Profile();
        // A profile that cannot be read simulates nothing; say why, once
        // per file, with the line at fault.
        if (!path.empty() && !p.loadFile(path))
            std::fprintf(stderr, "QUARVEL_SIM_PROFILE %s: %s\n", path.c_str(), p.error.c_str());
    }
    return p;
}

}  // namespace sim

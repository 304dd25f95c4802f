#include "FakePlatform.h"

#include <algorithm>
#include <cctype>

#include "core/TextField.h"

namespace testing_support {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
std::vector<uint8_t> utf16(const std::string& ascii, bool terminate) {
    std::vector<uint8_t> out;
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    if (terminate) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}
}  // namespace

DisplayDeviceInfo& FakeDisplays::add(const char* name, const char* string, unsigned flags,
                                     const char* id, const char* key) {
    DisplayDeviceInfo d{};
    Pelicornm::copyText(d.deviceName, name);
    Pelicornm::copyText(d.deviceString, string);
    d.stateFlags = flags;
    Pelicornm::copyText(d.deviceId, id);
    Pelicornm::copyText(d.deviceKey, key);
    devices.push_back(d);
    return devices.back();
}

bool FakeDisplays::enumDevice(unsigned index, DisplayDeviceInfo* out) {
    if (index >= devices.size()) return false;
    *out = devices[index];
    return true;
}

void FakeRegistry::addKey(const std::string& path) { keys[lower(path)]; }

void FakeRegistry::setString(const std::string& path, const std::string& name, const std::string& text) {
    RegValue v;
    v.type = RegType::String;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    keys[lower(path)][lower(name)] = v;
}

void FakeRegistry::setUtf16Binary(const std::string& path, const std::string& name, const std::string& ascii) {
    RegValue v;
    v.type = RegType::Binary;
    v.data = utf16(ascii, true);
    keys[lower(path)][lower(name)] = v;
}

void FakeRegistry::setUtf16String(const std::string& path, const std::string& name, const std::string& ascii) {
    // What an ANSI read of a string holding UTF-16 bytes returns.
    RegValue v;
    v.type = RegType::String;
    v.data = utf16(ascii, true);
    keys[lower(path)][lower(name)] = v;
}

void FakeRegistry::setDword(const std::string& path, const std::string& name, uint32_t x) {
    RegValue v;
    v.type = RegType::Dword;
    for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<uint8_t>(x >> (8 * i)));
    keys[lower(path)][lower(name)] = v;
}

void FakeRegistry::setQword(const std::string& path, const std::string& name, uint64_t x) {
    RegValue v;
    v.type = RegType::Qword;
    for (int i = 0; i < 8; ++i) v.data.push_back(static_cast<uint8_t>(x >> (8 * i)));
    keys[lower(path)][lower(name)] = v;
}

void FakeRegistry::setBinary(const std::string& path, const std::string& name, std::vector<uint8_t> bytes) {
    RegValue v;
    v.type = RegType::Binary;
    v.data = std::move(bytes);
    keys[lower(path)][lower(name)] = v;
}

bool FakeRegistry::keyExists(const std::string& path) { return keys.count(lower(path)) != 0; }

bool FakeRegistry::readValue(const std::string& path, const std::string& name, size_t maxBytes,
                             RegValue* out) {
    reads.push_back(path + "|" + name);
    auto k = keys.find(lower(path));
    if (k == keys.end()) return false;
    auto v = k->second.find(lower(name));
    if (v == k->second.end()) return false;
    if (v->second.data.size() > maxBytes) return false;  // like ERROR_MORE_DATA
    *out = v->second;
    return true;
}

FakeSystem::FakeSystem() {
    version.valid = true;
    version.platformId = Pelicornm::kPlatformNt;
    version.major = 6;
    version.minor = 1;
    version.build = 7601;
    version.csdVersion = "Service Pack 1";
}

ScopedFakePlatform::ScopedFakePlatform() {
    platform_.displays = &displays;
    platform_.registry = &registry;
    platform_.system = &system;
    platform_.files = &files;
    previous_ = Pelicornm::setPlatform(&platform_);
}

ScopedFakePlatform::~ScopedFakePlatform() { Pelicornm::setPlatform(previous_); }

}  // namespace testing_support

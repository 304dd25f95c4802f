// In-memory display devices, registry and OS version for the engine's tests.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace testing_support {

using Pelicornm::DisplayDeviceInfo;
using Pelicornm::RegType;
using Pelicornm::RegValue;

class FakeDisplays : public Pelicornm::DisplayDevices {
public:
    std::vector<DisplayDeviceInfo> devices;

    // Adds a device; returns it for further changes.
    DisplayDeviceInfo& add(const char* name, const char* string, unsigned flags, const char* id,
                           const char* key);
    bool enumDevice(unsigned index, DisplayDeviceInfo* out) override;
};

class FakeRegistry : public Pelicornm::Registry {
public:
    // key path (case-insensitive) -> value name (case-insensitive) -> value
    std::map<std::string, std::map<std::string, RegValue>> keys;
    std::vector<std::string> reads;  // "path|name" of every read, in order

    void addKey(const std::string& path);
    void setString(const std::string& path, const std::string& name, const std::string& text);
    void setUtf16Binary(const std::string& path, const std::string& name, const std::string& ascii);
    void setUtf16String(const std::string& path, const std::string& name, const std::string& ascii);
    void setDword(const std::string& path, const std::string& name, uint32_t v);
    void setQword(const std::string& path, const std::string& name, uint64_t v);
    void setBinary(const std::string& path, const std::string& name, std::vector<uint8_t> bytes);

    bool keyExists(const std::string& path) override;
    bool readValue(const std::string& path, const std::string& name, size_t maxBytes,
                   RegValue* out) override;
};

class FakeSystem : public Pelicornm::SystemQueries {
public:
    Pelicornm::OsVersion version;
    FakeSystem();
    Pelicornm::OsVersion osVersion() override { return version; }
};

// The files beside the program: pci.ids as a string (absent unless set).
class FakeProgramFiles : public Pelicornm::ProgramFiles {
public:
    bool hasPciIds = false;
    std::string pciIdsText;
    int pciIdsReads = 0;  // requests, to check that nothing reads the file needlessly
    const std::string* pciIds(size_t maxBytes) override {
        ++pciIdsReads;
        if (!hasPciIds) return nullptr;
        if (pciIdsText.size() > maxBytes) pciIdsText.resize(maxBytes);
        return &pciIdsText;
    }
};

// Installs the fakes for the lifetime of the object.
class ScopedFakePlatform {
public:
    FakeDisplays displays;
    FakeRegistry registry;
    FakeSystem system;
    FakeProgramFiles files;

    ScopedFakePlatform();
    ~ScopedFakePlatform();

private:
    Pelicornm::Platform platform_;
    Pelicornm::Platform* previous_;
};

}  // namespace testing_support

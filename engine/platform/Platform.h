// The engine's view of the operating system. Everything the engine asks
// Windows for goes through these small interfaces, so the decision logic can
// be driven by in-memory fakes in tests; platform/Win32Platform.cpp is the
// real implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pelicornm {

// One entry of the display-device enumeration (fields sized like Win32's).
struct DisplayDeviceInfo {
    char deviceName[32];
    char deviceString[128];
    unsigned stateFlags;
    char deviceId[128];
    char deviceKey[128];
};

enum : unsigned {
    kDisplayDeviceAttachedToDesktop = 0x00000001,
    kDisplayDevicePrimaryDevice = 0x00000004,
};

class DisplayDevices {
public:
    virtual ~DisplayDevices() = default;
    // Device `index` of the enumeration; false past the last one.
    virtual bool enumDevice(unsigned index, DisplayDeviceInfo* out) = 0;
};

enum class RegType { None, String, ExpandString, MultiString, Binary, Dword, Qword, Other };

struct RegValue {
    RegType type = RegType::None;
    std::vector<uint8_t> data;  // raw bytes as stored (strings include their terminator when stored so)
};

// Read-only registry under HKEY_LOCAL_MACHINE. Paths use backslashes and are
// relative to HKEY_LOCAL_MACHINE ("SYSTEM\\ControlSet001\\...").
class Registry {
public:
    virtual ~Registry() = default;
    virtual bool keyExists(const std::string& path) = 0;
    // Reads at most maxBytes of the value; false when the key or value is missing.
    virtual bool readValue(const std::string& path, const std::string& name, size_t maxBytes,
                           RegValue* out) = 0;
};

enum : int {
    kPlatformWin32s = 0,
    kPlatformWin9x = 1,
    kPlatformNt = 2,
};

struct OsVersion {
    bool valid = false;          // the version query answered
    int platformId = kPlatformNt;
    int major = 0, minor = 0;
    int build = 0;               // full build number as returned
    std::string csdVersion;      // service pack text
    int productType = 1;         // 1 workstation, 2 domain controller, 3 server
    bool isWow64 = false;        // the process runs under WOW64
    bool serverR2 = false;       // GetSystemMetrics(SM_SERVERR2)
};

class SystemQueries {
public:
    virtual ~SystemQueries() = default;
    virtual OsVersion osVersion() = 0;
};

// Files that ship beside the programs. The text of a file is read once, on the
// first request, and kept; null when the file is missing or unreadable.
class ProgramFiles {
public:
    virtual ~ProgramFiles() = default;
    // pci.ids from the program's folder, at most maxBytes of it.
    virtual const std::string* pciIds(size_t maxBytes) = 0;
};

// The set of interfaces the engine uses. The default instance talks to
// Windows; tests install their own with setPlatform and restore it after.
struct Platform {
    DisplayDevices* displays = nullptr;
    Registry* registry = nullptr;
    SystemQueries* system = nullptr;
    ProgramFiles* files = nullptr;  // none: no file is read
};

Platform& platform();
// Installs `p` (null restores the Windows implementation); returns the previous one.
Platform* setPlatform(Platform* p);

}  // namespace Pelicornm

// Primary display adapter discovery and the driver's registry information.
// Everything outside the process is reached through platform(); text that
// comes from Windows is copied into the fixed fields with bounded copies only.
#include "adapter/AdapterDiscovery.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "adapter/DisplayBlock.h"
#include "core/EngineCore.h"
#include "core/GpuRecord.h"
#include "core/TextField.h"
#include "gpudb/GpuDbLookup.h"
#include "platform/Platform.h"

namespace Pelicornm {

namespace {

// Positions of the PCI IDs in "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssbbbb&REV_rr".
constexpr size_t kVendorPos = 8;
constexpr size_t kDevicePos = 17;
constexpr size_t kSubVendorPos = 33;
constexpr size_t kSubDevicePos = 29;
constexpr size_t kGroupLength = 4;

// Registry locations and value names.
const char kDeviceMapVideo[] = "HARDWARE\\DEVICEMAP\\VIDEO";
const char kVideo0[] = "\\Device\\Video0";
const char kDisplayClassKeyFormat[] =
    "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\000%d";
const char kVideoKeyFormat[] = "SYSTEM\\ControlSet001\\Control\\Video\\{%s}\\0000";
constexpr int kDisplayClassKeyCount = 4;

const char kMatchingDeviceId[] = "MatchingDeviceId";
const char kDriverVersion[] = "DriverVersion";
const char kDriverDate[] = "DriverDate";
const char kOpenGlDriverName[] = "OpenGLDriverName";
const char kDeviceDescription[] = "Device Description";
const char kCatalystVersion[] = "Catalyst_Version";
const char kReleaseVersion[] = "ReleaseVersion";
const char kAdapterString[] = "HardwareInformation.AdapterString";
const char kBiosString[] = "HardwareInformation.BiosString";
const char kMemorySize[] = "HardwareInformation.MemorySize";
const char kQwMemorySize[] = "HardwareInformation.qwMemorySize";

// Text values are read whole up to this size and then cut to the field, so a
// long value is truncated rather than lost.
constexpr size_t kTextReadLimit = 16384;
// HardwareInformation strings: only the first 256 bytes count.
constexpr size_t kHardwareTextBytes = 256;
// "\Device\Video0" is read up to 512 characters.
constexpr size_t kVideo0ReadLimit = 512;
// The text between the braces of "\Device\Video0" is used up to 255 characters.
constexpr size_t kVideoGuidMax = 255;

// ---------------------------------------------------------------- registry

bool readValue(const std::string& path, const char* name, size_t maxBytes, RegValue* out) {
    Registry* reg = platform().registry;
    if (!reg) return false;
    return reg->readValue(path, name, maxBytes, out);
}

bool keyExists(const std::string& path) {
    Registry* reg = platform().registry;
    return reg && reg->keyExists(path);
}

// The value's bytes up to the first zero (or its end), as a string.
std::string valueText(const RegValue& v) {
    size_t n = 0;
    while (n < v.data.size() && v.data[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(v.data.data()), n);
}

// A string value copied into a fixed field, cut to the field's size. A
// missing value leaves the field as it is.
bool readText(const std::string& path, const char* name, char* dst, size_t size) {
    RegValue v;
    if (!readValue(path, name, kTextReadLimit, &v)) return false;
    copyText(dst, size, valueText(v).c_str());
    return true;
}

// Every non-zero byte of the first `window` bytes, at most size - 1 of them:
// turns UTF-16 text (binary or string data) into 8-bit text and leaves 8-bit
// text as it is.
void copyNonZeroBytes(const RegValue& v, char* dst, size_t size, size_t window) {
    if (!dst || size == 0) return;
    const size_t limit = v.data.size() < window ? v.data.size() : window;
    size_t n = 0;
    for (size_t i = 0; i < limit && n + 1 < size; ++i) {
        if (v.data[i] != 0) dst[n++] = static_cast<char>(v.data[i]);
    }
    dst[n] = '\0';
}

bool readHardwareText(const std::string& path, const char* name, char* dst, size_t size) {
    RegValue v;
    if (!readValue(path, name, kTextReadLimit, &v)) return false;
    copyNonZeroBytes(v, dst, size, kHardwareTextBytes);
    return true;
}

// An unsigned little-endian number of at most `bytes` bytes (4 or 8). The read
// fails, like ERROR_MORE_DATA, when the stored value is larger.
bool readUnsigned(const std::string& path, const char* name, size_t bytes, uint64_t* out) {
    RegValue v;
    if (!readValue(path, name, bytes, &v)) return false;
    uint64_t x = 0;
    const size_t n = v.data.size() < bytes ? v.data.size() : bytes;
    for (size_t i = 0; i < n; ++i) x |= static_cast<uint64_t>(v.data[i]) << (8 * i);
    *out = x;
    return true;
}

// ------------------------------------------------------------ display keys

// A device's DeviceKey ("\Registry\Machine\System\CurrentControlSet\...") as a
// path under HKEY_LOCAL_MACHINE ("System\CurrentControlSet\..."); empty when
// the key does not contain "System".
std::string registryPathOfDeviceKey(const DisplayDeviceInfo& dd) {
    char key[sizeof(dd.deviceKey) + 1];
    copyTextN(key, sizeof(key), dd.deviceKey, sizeof(dd.deviceKey));
    const char* system = std::strstr(key, "System");
    return system ? std::string(system) : std::string();
}

// Walks the display devices until `visit` returns true.
template <typename Visit>
void forEachDisplayDevice(Visit visit) {
    DisplayDevices* displays = platform().displays;
    if (!displays) return;
    for (unsigned i = 0;; ++i) {
        DisplayDeviceInfo dd{};
        if (!displays->enumDevice(i, &dd)) return;
        if (visit(dd)) return;
    }
}

// Registry path of the primary display device's key; empty when no primary
// device has a DeviceKey containing "System".
std::string primaryDeviceKeyPath() {
    std::string path;
    forEachDisplayDevice([&](const DisplayDeviceInfo& dd) {
        if (!(dd.stateFlags & kDisplayDevicePrimaryDevice)) return false;
        path = registryPathOfDeviceKey(dd);
        return !path.empty();
    });
    return path;
}

// Vendor (characters 8 to 11) and device (17 to 20) of a key's
// MatchingDeviceId ("pci\ven_10de&dev_0611"). False when the value is missing.
bool readMatchingIds(const std::string& path, int* vendorId, int* deviceId) {
    RegValue v;
    if (!readValue(path, kMatchingDeviceId, kTextReadLimit, &v)) return false;
    const std::string text = valueText(v);
    int subVendor = -1, subDevice = -1;
    parsePciIds(text.c_str(), vendorId, deviceId, &subVendor, &subDevice);
    return true;
}

// The IDs of a key's MatchingDeviceId equal the given ones. IDs that could not
// be parsed never match.
bool matchesIds(const std::string& path, int vendorId, int deviceId) {
    int vendor = -1, device = -1;
    if (!readMatchingIds(path, &vendor, &device)) return false;
    return vendor >= 0 && device >= 0 && vendor == vendorId && device == deviceId;
}

std::string displayClassKey(int index) {
    char path[160];
    formatText(path, sizeof(path), kDisplayClassKeyFormat, index);
    return path;
}

// Searches the display class keys 0000 to 0003 for the adapter's vendor and
// device. `lastOpened` receives the last key that could be opened (the
// matching one when there is a match). True on a match.
bool searchDisplayClassKeys(int vendorId, int deviceId, std::string* lastOpened) {
    for (int i = 0; i < kDisplayClassKeyCount; ++i) {
        const std::string path = displayClassKey(i);
        if (!keyExists(path)) continue;
        if (lastOpened) *lastOpened = path;
        if (matchesIds(path, vendorId, deviceId)) return true;
    }
    return false;
}

// The driver key named by "\Device\Video0" (the text between its braces); empty
// when the value is missing or lacks a brace.
std::string video0DriverKey() {
    RegValue v;
    if (!readValue(kDeviceMapVideo, kVideo0, kVideo0ReadLimit, &v)) return std::string();
    const std::string text = valueText(v);
    const size_t open = text.find('{');
    if (open == std::string::npos) return std::string();
    const size_t close = text.find('}', open + 1);
    if (close == std::string::npos) return std::string();
    char guid[kVideoGuidMax + 1];
    copyTextN(guid, sizeof(guid), text.c_str() + open + 1, close - open - 1);
    char path[kVideoGuidMax + 64];
    formatText(path, sizeof(path), kVideoKeyFormat, guid);
    return path;
}

// ---------------------------------------------------------- the procedures

void readAdapterStringsXp(EngineCore& core) {
    AdapterStrings& a = core.adapter;

    std::string key = primaryDeviceKeyPath();
    if (key.empty()) {
        key = video0DriverKey();
        if (key.empty()) return;
    }

    readText(key, kDeviceDescription, a.deviceDescription, sizeof(a.deviceDescription));
    readText(key, kCatalystVersion, a.catalystVersion, sizeof(a.catalystVersion));
    readText(key, kReleaseVersion, a.catalystReleaseVersion, sizeof(a.catalystReleaseVersion));
    readHardwareText(key, kAdapterString, a.adapterString, sizeof(a.adapterString));
    readHardwareText(key, kBiosString, a.biosString, sizeof(a.biosString));
    uint64_t memory = 0;
    if (readUnsigned(key, kMemorySize, 4, &memory)) a.registryMemorySize = memory;

    std::string classKey;
    if (searchDisplayClassKeys(core.display.vendorId, core.display.deviceId, &classKey)) {
        readText(classKey, kDriverVersion, a.driverVersion, sizeof(a.driverVersion));
        readText(classKey, kDriverDate, a.driverDate, sizeof(a.driverDate));
    }
    if (!classKey.empty()) readText(classKey, kDriverVersion, a.driverVersion, sizeof(a.driverVersion));
}

void readAdapterStringsVista(EngineCore& core) {
    AdapterStrings& a = core.adapter;

    std::string key = primaryDeviceKeyPath();
    if (key.empty() || !keyExists(key)) {
        key.clear();
        if (!searchDisplayClassKeys(core.display.vendorId, core.display.deviceId, &key)) return;
    }

    readText(key, kOpenGlDriverName, a.glDriverName, sizeof(a.glDriverName));
    readText(key, kDeviceDescription, a.deviceDescription, sizeof(a.deviceDescription));
    if (core.vendorKind == kGpuVendorAmd) {
        readText(key, kCatalystVersion, a.catalystVersion, sizeof(a.catalystVersion));
        readText(key, kReleaseVersion, a.catalystReleaseVersion, sizeof(a.catalystReleaseVersion));
    }
    readHardwareText(key, kAdapterString, a.adapterString, sizeof(a.adapterString));
    readHardwareText(key, kBiosString, a.biosString, sizeof(a.biosString));
    // A 4-byte value, else an 8-byte one (cards of 4 GB and more), taken whole.
    uint64_t memory = 0;
    if (readUnsigned(key, kMemorySize, 4, &memory) || readUnsigned(key, kMemorySize, 8, &memory))
        a.registryMemorySize = memory;
    readText(key, kDriverVersion, a.driverVersion, sizeof(a.driverVersion));
    readText(key, kDriverDate, a.driverDate, sizeof(a.driverDate));
}

}  // namespace

int registryMegabytes(uint64_t bytes) {
    const uint64_t mb = bytes >> 20;
    return mb > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

int parsePciHexGroup(const char* text) {
    if (!text) return 0;
    int value = 0;
    for (size_t i = 0; i < kGroupLength && text[i] != '\0'; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(text[i]));
        const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 55;
        value = value * 16 + digit;
    }
    return value;
}

void parsePciIds(const char* deviceIdString, int* vendorId, int* deviceId, int* subVendorId,
                 int* subDeviceId) {
    // Length known up to the last position read, so nothing past the
    // terminator is touched.
    size_t length = 0;
    if (deviceIdString) {
        while (length < kSubVendorPos + kGroupLength && deviceIdString[length] != '\0') ++length;
    }
    // A group cut short by the end of the string is no ID at all: "DEV_06"
    // must not become device 0x0006 and match a database row by accident.
    auto group = [&](size_t pos, int* out) {
        if (!out) return;
        *out = pos + kGroupLength <= length ? parsePciHexGroup(deviceIdString + pos) : -1;
    };
    group(kVendorPos, vendorId);
    group(kDevicePos, deviceId);
    group(kSubVendorPos, subVendorId);
    group(kSubDevicePos, subDeviceId);
}

void findPrimaryDisplayDevice(PrimaryDisplayDevice& display) {
    if (display.found) return;
    display = PrimaryDisplayDevice();

    forEachDisplayDevice([&](const DisplayDeviceInfo& dd) {
        if (!(dd.stateFlags & kDisplayDevicePrimaryDevice)) return false;
        copyTextN(display.deviceIdString, sizeof(display.deviceIdString), dd.deviceId,
                  sizeof(dd.deviceId));
        copyTextN(display.deviceName, sizeof(display.deviceName), dd.deviceName,
                  sizeof(dd.deviceName));
        copyTextN(display.deviceString, sizeof(display.deviceString), dd.deviceString,
                  sizeof(dd.deviceString));
        return true;
    });

    display.found = display.deviceString[0] != '\0';
    if (!display.found) return;
    parsePciIds(display.deviceIdString, &display.vendorId, &display.deviceId, &display.subVendorId,
                &display.subDeviceId);
    display.revisionId = parsePciRevision(display.deviceIdString, sizeof(display.deviceIdString));
}

void readPrimaryAdapterRegistry(EngineCore& core) {
    copyText(core.adapter.driverVersion, "Unknown version");
    core.adapter.registryMemorySize = 0;

    SystemQueries* system = platform().system;
    if (!system) return;
    const OsVersion os = system->osVersion();
    if (!os.valid || os.platformId != kPlatformNt) return;  // Windows 9x: defaults only
    if (os.major < 6)
        readAdapterStringsXp(core);
    else
        readAdapterStringsVista(core);
}

bool readGpuRegistry(GpuRecord& gpu) {
    std::string key;
    forEachDisplayDevice([&](const DisplayDeviceInfo& dd) {
        const std::string path = registryPathOfDeviceKey(dd);
        if (path.empty() || !matchesIds(path, gpu.vendorId, gpu.deviceId)) return false;
        key = path;
        return true;
    });
    if (key.empty()) return false;

    readText(key, kDriverVersion, gpu.driverVersion, sizeof(gpu.driverVersion));
    readText(key, kDriverDate, gpu.driverDate, sizeof(gpu.driverDate));
    readText(key, kCatalystVersion, gpu.catalystVersion, sizeof(gpu.catalystVersion));
    readText(key, kReleaseVersion, gpu.catalystReleaseVersion, sizeof(gpu.catalystReleaseVersion));

    RegValue bios;
    if (readValue(key, kBiosString, kTextReadLimit, &bios)) {
        // The whole value counts here (not the primary adapter's 256-byte
        // window): a UTF-16 text keeps up to 255 of its characters.
        if (bios.type == RegType::Binary)
            copyNonZeroBytes(bios, gpu.biosString, sizeof(gpu.biosString), bios.data.size());
        else
            copyText(gpu.biosString, valueText(bios).c_str());
    }

    uint64_t memory = 0;
    if (readUnsigned(key, kMemorySize, 4, &memory)) gpu.memorySizeMB = registryMegabytes(memory);
    if (readUnsigned(key, kQwMemorySize, 8, &memory)) gpu.memorySizeMB = registryMegabytes(memory);
    return true;
}

}  // namespace Pelicornm

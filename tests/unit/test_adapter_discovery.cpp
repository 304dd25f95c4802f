// Adapter discovery: PCI ID parsing, the primary display device, the primary
// adapter's registry information on each Windows family and the per-GPU
// registry reading, on in-memory display devices and registry; and the
// display enumeration and registry of the real Win32 layer under Wine.
#include "adapter/AdapterDiscovery.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "adapter/DisplayBlock.h"
#include "core/EngineCore.h"
#include "core/GpuRecord.h"
#include "core/TextField.h"
#include "gpudb/GpuDb.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

namespace {

// Full device ID strings in the fixed layout parsePciIds reads. The vendor group starts at offset
// 8 and the device group at 17. The SUBSYS group starts at 29: its first four characters give the
// sub-device and its last four the sub-vendor, so kAmdId's "E140174B" yields sub-device 0xE140 and
// sub-vendor 0x174B.
const char kNvidiaId[] = "PCI\\VEN_10DE&DEV_0611&SUBSYS_01C31043&REV_A2";
const char kAmdId[] = "PCI\\VEN_1002&DEV_6898&SUBSYS_E140174B&REV_00";
const char kIntelId[] = "PCI\\VEN_8086&DEV_0112&SUBSYS_21DA17AA&REV_09";

// Driver keys as HKEY_LOCAL_MACHINE paths and as the enumeration's DeviceKey.
const std::string kPrimaryKey =
    "System\\CurrentControlSet\\Control\\Video\\{6A1B2C3D-1111-2222-3333-444455556666}\\0000";
// A second driver key, used as the non-primary device's key in the per-GPU tests.
const std::string kSecondKey =
    "System\\CurrentControlSet\\Control\\Video\\{7B2C3D4E-1111-2222-3333-444455556666}\\0000";
// The tests store driver values under kPrimaryKey but hand the enumeration this prefixed form. A
// read under kPrimaryKey therefore shows that the procedures open the part after
// "\Registry\Machine\".
const std::string kPrimaryDeviceKey = "\\Registry\\Machine\\" + kPrimaryKey;
const std::string kSecondDeviceKey = "\\Registry\\Machine\\" + kSecondKey;

// Builds class subkey names by appending one number to "000", so 0 to 9 give "0000" to "0009".
// These keys sit under ControlSet001, unlike the CurrentControlSet driver keys above.
std::string classKey(int i) {
    return "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\000" +
           std::to_string(i);
}

// Read only when the primary device has no DeviceKey; its "\Device\Video0" value names the driver
// key to use instead.
const char kDeviceMapVideo[] = "HARDWARE\\DEVICEMAP\\VIDEO";

// The fake registry records each read as "key|value name", and this counts the reads of one value
// name under any key. The name must be the whole suffix after a '|'. So
// "...|HardwareInformation.MemorySize" counts for "HardwareInformation.MemorySize" but not for
// "MemorySize", because the character before that suffix is '.'.
int readCount(const testing_support::FakeRegistry& reg, const std::string& name) {
    return static_cast<int>(std::count_if(reg.reads.begin(), reg.reads.end(), [&](const std::string& r) {
        // The size check guarantees a character before the suffix, so the '|' test never indexes
        // before the start of r.
        return r.size() > name.size() && r.compare(r.size() - name.size(), name.size(), name) == 0 &&
               r[r.size() - name.size() - 1] == '|';
    }));
}

// ------------------------------------------------------------ PCI parsing

struct HexCase {
    // The text handed to parsePciHexGroup; only its first four characters matter.
    const char* text;
    // The value the parser must return, including the values it gives to non-hex characters.
    int expected;
};

// Pins the parser's arithmetic rather than validation. Each character adds its value times its
// place weight. "G000" gives 16 * 16^3 = 65536, which lies above any four-digit hex value, and a
// short group stops at its terminator.
TEST(PciHexGroup, ParsesFourCharactersOfEitherCase) {
    const HexCase cases[] = {
        {"10DE", 0x10DE}, {"10de", 0x10DE}, {"1002", 0x1002}, {"ffff", 0xFFFF}, {"FfFf", 0xFFFF},
        {"0000", 0},      {"01C3", 0x01C3}, {"01c3", 0x01C3},
        {"10DE&DEV", 0x10DE},  // only four characters count
        {"G000", 16 * 4096},   // nothing is rejected: "G" is 71 - 55
        {"1A", 0x1A},          // a short group parses as far as it goes
        {"", 0},
    };
    // The text is streamed into the failure message so a failing case names its input.
    for (const HexCase& c : cases) EXPECT_EQ(parsePciHexGroup(c.text), c.expected) << c.text;
}

// One device ID string and the four IDs expected from it, where -1 means that group is absent or
// cut short.
struct PciCase {
    const char* id;
    int vendor, device, subVendor, subDevice;
};

// Each group is read at its fixed offset and must have all four characters before its terminator.
// "SUBSYS_01C3" still yields the sub-device, because that half comes first, but the sub-vendor is
// -1.
TEST(PciIds, FixedPositionsOfTheDeviceIdString) {
    const PciCase cases[] = {
        {kNvidiaId, 0x10DE, 0x0611, 0x1043, 0x01C3},
        {"pci\\ven_10de&dev_0611&subsys_01c31043&rev_a2", 0x10DE, 0x0611, 0x1043, 0x01C3},
        {kAmdId, 0x1002, 0x6898, 0x174B, 0xE140},
        {"PCI\\VEN_10DE&DEV_0611&SUBSYS_01C31043", 0x10DE, 0x0611, 0x1043, 0x01C3},
        {"PCI\\VEN_0000&DEV_0000&SUBSYS_00000000&REV_00", 0, 0, 0, 0},
        // Short strings: a group needs all four characters, else it is no ID (-1).
        {"PCI\\VEN_10DE&DEV_0611&SUBSYS_01C3", 0x10DE, 0x0611, -1, 0x01C3},
        {"PCI\\VEN_10DE&DEV_0611&SUBSYS_01C310", 0x10DE, 0x0611, -1, 0x01C3},
        {"PCI\\VEN_10DE&DEV_0611&SUBSYS_01C3104", 0x10DE, 0x0611, -1, 0x01C3},
        {"PCI\\VEN_10DE&DEV_06", 0x10DE, -1, -1, -1},
        {"PCI\\VEN_10DE&DEV_061", 0x10DE, -1, -1, -1},
        {"PCI\\VEN_10D", -1, -1, -1, -1},
        {"PCI\\VEN_10DE", 0x10DE, -1, -1, -1},
        {"PCI\\VEN_", -1, -1, -1, -1},
        {"", -1, -1, -1, -1},
    };
    for (const PciCase& c : cases) {
        // Starting from 7 rather than -1 shows that every output is written on every call,
        // including the -1 results.
        int v = 7, d = 7, sv = 7, sd = 7;
        parsePciIds(c.id, &v, &d, &sv, &sd);
        EXPECT_EQ(v, c.vendor) << c.id;
        EXPECT_EQ(d, c.device) << c.id;
        EXPECT_EQ(sv, c.subVendor) << c.id;
        EXPECT_EQ(sd, c.subDevice) << c.id;
    }
}

// The buffer keeps the rest of a full ID after an early terminator. A parser that looked past the
// '\0' would find valid groups there, so any value other than -1 would expose the overread.
TEST(PciIds, NeverReadsPastTheTerminator) {
    // A full device ID sits behind the terminator of a short one.
    char buffer[64];
    // The copy includes kNvidiaId's terminator, and the later cuts replace single characters
    // inside it.
    std::memcpy(buffer, kNvidiaId, sizeof(kNvidiaId));
    // Offset 12 is the '&' after the vendor group, so the visible string ends right after the four
    // vendor characters.
    buffer[12] = '\0';  // "PCI\VEN_10DE"
    int v = 0, d = 0, sv = 0, sd = 0;
    parsePciIds(buffer, &v, &d, &sv, &sd);
    EXPECT_EQ(v, 0x10DE);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(sv, -1);
    EXPECT_EQ(sd, -1);

    // Restoring the '&' rejoins the string up to the new cut. Offset 19 leaves "DEV_06", whose
    // device group has only two of its four characters.
    buffer[12] = '&';
    buffer[19] = '\0';  // "PCI\VEN_10DE&DEV_06": a cut-off device ID is none
    parsePciIds(buffer, &v, &d, &sv, &sd);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(sv, -1);

    // A null ID string still writes -1 to the outputs.
    parsePciIds(nullptr, &v, &d, &sv, &sd);
    EXPECT_EQ(v, -1);
    // Only the sub-device pointer is given, so the parser must write just the outputs it has.
    parsePciIds(kNvidiaId, nullptr, nullptr, nullptr, &sd);  // null outputs are skipped
    EXPECT_EQ(sd, 0x01C3);
}

// The assertion confirms that the database row exists. Without it, the final -1 would not show
// that the cut-off ID is kept from matching.
TEST(PciIds, CutOffDeviceIdMatchesNoDatabaseRow) {
    // Read as far as it goes, "DEV_40" would be 0x0040: the GeForce 6800 Ultra row.
    ASSERT_GE(findGpuDbRow(0x10DE, 0x0040), 0);
    int v = 0, d = 0, sv = 0, sd = 0;
    parsePciIds("PCI\\VEN_10DE&DEV_40", &v, &d, &sv, &sd);
    EXPECT_EQ(v, 0x10DE);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(findGpuDbRow(v, d), -1);
}

// ---------------------------------------------------- primary display device

TEST(PrimaryDisplayDevice, TakesTheFirstPrimaryDevice) {
    // Three devices are added. Only the second and third carry the primary flag, and the second
    // comes first in enumeration order, so it is the one chosen. The non-primary first device must
    // be skipped even though it is attached to the desktop.
    ScopedFakePlatform fake;
    fake.displays.add("\\\\.\\DISPLAY1", "Intel(R) HD Graphics 3000", kDisplayDeviceAttachedToDesktop,
                      kIntelId, kSecondDeviceKey.c_str());
    fake.displays.add("\\\\.\\DISPLAY2", "NVIDIA GeForce 9800 GT",
                      kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice, kNvidiaId,
                      kPrimaryDeviceKey.c_str());
    fake.displays.add("\\\\.\\DISPLAY3", "ATI Radeon HD 5800 Series", kDisplayDevicePrimaryDevice, kAmdId,
                      "");

    PrimaryDisplayDevice d;
    findPrimaryDisplayDevice(d);
    ASSERT_TRUE(d.found);
    EXPECT_STREQ(d.deviceName, "\\\\.\\DISPLAY2");
    EXPECT_STREQ(d.deviceString, "NVIDIA GeForce 9800 GT");
    EXPECT_STREQ(d.deviceIdString, kNvidiaId);
    EXPECT_EQ(d.vendorId, 0x10DE);
    EXPECT_EQ(d.deviceId, 0x0611);
    EXPECT_EQ(d.subVendorId, 0x1043);
    EXPECT_EQ(d.subDeviceId, 0x01C3);

    // Once found, later calls return at once.
    fake.displays.devices.clear();
    findPrimaryDisplayDevice(d);
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.vendorId, 0x10DE);
}

// Covers three ways to end with found false and all IDs at -1: an empty enumeration, no primary
// flag, and a primary flag without a device string.
TEST(PrimaryDisplayDevice, NotFoundWithoutPrimaryOrDeviceString) {
    ScopedFakePlatform fake;
    PrimaryDisplayDevice d;
    findPrimaryDisplayDevice(d);  // no device at all
    EXPECT_FALSE(d.found);
    EXPECT_EQ(d.vendorId, -1);

    fake.displays.add("\\\\.\\DISPLAY1", "NVIDIA GeForce 9800 GT", kDisplayDeviceAttachedToDesktop,
                      kNvidiaId, kPrimaryDeviceKey.c_str());
    findPrimaryDisplayDevice(d);  // no primary flag
    EXPECT_FALSE(d.found);
    // The non-primary device's strings are not copied into d.
    EXPECT_EQ(d.deviceString[0], '\0');
    EXPECT_EQ(d.vendorId, -1);

    fake.displays.devices.clear();
    // The primary device carries a full ID, yet its empty device string makes the call return
    // before any ID is parsed.
    fake.displays.add("\\\\.\\DISPLAY1", "", kDisplayDevicePrimaryDevice, kNvidiaId,
                      kPrimaryDeviceKey.c_str());
    findPrimaryDisplayDevice(d);  // primary without a device string: IDs not parsed
    EXPECT_FALSE(d.found);
    EXPECT_EQ(d.vendorId, -1);
    EXPECT_EQ(d.deviceId, -1);
    EXPECT_EQ(d.subVendorId, -1);
    EXPECT_EQ(d.subDeviceId, -1);
}

// The three enumeration fields are filled to their last byte with no terminator. The expected
// strings are exactly sizeof each source field long, so every byte is kept and d's copies end in
// their own terminator.
TEST(PrimaryDisplayDevice, UnterminatedEnumerationFieldsAreCopiedBounded) {
    ScopedFakePlatform fake;
    DisplayDeviceInfo& dd = fake.displays.add("", "", kDisplayDevicePrimaryDevice, "", "");
    std::memset(dd.deviceName, 'N', sizeof(dd.deviceName));
    std::memset(dd.deviceString, 'S', sizeof(dd.deviceString));
    std::memset(dd.deviceId, 'I', sizeof(dd.deviceId));

    PrimaryDisplayDevice d;
    findPrimaryDisplayDevice(d);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(std::string(d.deviceName), std::string(sizeof(dd.deviceName), 'N'));
    EXPECT_EQ(std::string(d.deviceString), std::string(sizeof(dd.deviceString), 'S'));
    EXPECT_EQ(std::string(d.deviceIdString), std::string(sizeof(dd.deviceId), 'I'));
}

// ------------------------------------------- registry of the primary adapter

// A machine: display devices, registry and Windows version, plus the engine
// core the procedures fill.
class PrimaryRegistry : public ::testing::Test {
protected:
    // Each test gets a fresh fake platform, so display devices, registry contents and the reads
    // log start empty.
    ScopedFakePlatform fake;
    std::unique_ptr<EngineCore> core = std::make_unique<EngineCore>();

    // Sets the version the procedures branch on. The tests use platform NT with major 5 for the XP
    // family and 6 for Vista and later, and kPlatformWin9x for the older family.
    void setWindows(int platformId, int major, int minor) {
        fake.system.version.platformId = platformId;
        fake.system.version.major = major;
        fake.system.version.minor = minor;
    }
    // Adds one device flagged attached and primary, with the given DeviceKey. An empty key stands
    // for a device without one.
    void addPrimary(const char* string, const char* id, const std::string& deviceKey) {
        fake.displays.add("\\\\.\\DISPLAY1", string,
                          kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice, id,
                          deviceKey.c_str());
    }
    // The driver key's values as a typical driver writes them.
    void fillDriverKey(const std::string& key, const std::string& tag) {
        // Writes nine values, one for each field the procedures fill. The tag marks which key a
        // result came from, and the memory size is 512 MB, that is 536870912 bytes.
        auto& r = fake.registry;
        r.setString(key, "OpenGLDriverName", "gl-" + tag + ".dll");
        r.setString(key, "Device Description", "desc-" + tag);
        r.setString(key, "Catalyst_Version", "cat-" + tag);
        r.setString(key, "ReleaseVersion", "rel-" + tag);
        r.setUtf16Binary(key, "HardwareInformation.AdapterString", "adapter-" + tag);
        r.setUtf16Binary(key, "HardwareInformation.BiosString", "Version 62.92.4E.00.01");
        r.setDword(key, "HardwareInformation.MemorySize", 512u << 20);
        r.setString(key, "DriverVersion", "ver-" + tag);
        r.setString(key, "DriverDate", "date-" + tag);
    }
    // MatchingDeviceId is the value the class-key search compares with the primary device's vendor
    // and device IDs.
    void setMatchingId(const std::string& key, const char* matchingId) {
        fake.registry.setString(key, "MatchingDeviceId", matchingId);
    }
    // Mirrors the engine's order of calls. The primary device must be found and vendorKind derived
    // first, because readPrimaryAdapterRegistry reads both to choose its keys and which values to
    // read.
    void run() {
        findPrimaryDisplayDevice(core->display);
        core->vendorKind = core->display.found ? gpuVendorFromPciVendor(core->display.vendorId)
                                               : kGpuVendorNone;
        readPrimaryAdapterRegistry(*core);
    }
    const AdapterStrings& a() const { return core->adapter; }
};

// ---- Windows 2000, XP, Server 2003

TEST_F(PrimaryRegistry, XpReadsDeviceKeyAndMatchingClassKey) {
    // In the XP family the descriptive values come from the device key, while DriverVersion and
    // DriverDate come from the class key that matches. Lowercase match IDs of vendor and device
    // only still match.
    setWindows(kPlatformNt, 5, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    fillDriverKey(kPrimaryKey, "video");
    fillDriverKey(classKey(0), "intel");
    setMatchingId(classKey(0), "pci\\ven_8086&dev_0112");
    fillDriverKey(classKey(1), "nv");
    setMatchingId(classKey(1), "pci\\ven_10de&dev_0611");
    fillDriverKey(classKey(2), "after");
    setMatchingId(classKey(2), "pci\\ven_10de&dev_0611");
    // Class key 0001 matches, and 0002 also matches but is never consulted.
    run();

    EXPECT_STREQ(a().deviceDescription, "desc-video");
    EXPECT_STREQ(a().catalystVersion, "cat-video");  // read on XP whatever the vendor
    EXPECT_STREQ(a().catalystReleaseVersion, "rel-video");
    EXPECT_STREQ(a().adapterString, "adapter-video");
    EXPECT_STREQ(a().biosString, "Version 62.92.4E.00.01");
    EXPECT_EQ(a().registryMemorySize, 512u << 20);
    EXPECT_STREQ(a().driverVersion, "ver-nv");
    EXPECT_STREQ(a().driverDate, "date-nv");
    // OpenGLDriverName is never read on XP, so no "GL:" part can appear.
    EXPECT_STREQ(a().glDriverName, "");
    EXPECT_EQ(readCount(fake.registry, "OpenGLDriverName"), 0);
    // The search stops at the match.
    EXPECT_EQ(readCount(fake.registry, "MatchingDeviceId"), 2);
}

// Neither class key matches. DriverVersion still holds the value of the last key opened, 0001,
// while DriverDate stays empty.
TEST_F(PrimaryRegistry, XpWithoutMatchTakesDriverVersionFromLastClassKeyOpened) {
    setWindows(kPlatformNt, 5, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    fillDriverKey(classKey(0), "intel");
    setMatchingId(classKey(0), "pci\\ven_8086&dev_0112");
    fillDriverKey(classKey(1), "s3");
    setMatchingId(classKey(1), "pci\\ven_5333&dev_9043");
    run();

    EXPECT_STREQ(a().driverVersion, "ver-s3");
    EXPECT_STREQ(a().driverDate, "");
    EXPECT_EQ(readCount(fake.registry, "MatchingDeviceId"), 2);  // 0002, 0003 do not open
}

// Runs on version 5.2, still the XP family. Five class keys exist and only 0004 matches, yet only
// 0000 to 0003 are read, so the version comes from 0003.
TEST_F(PrimaryRegistry, XpClassSearchCoversFourKeysOnly) {
    setWindows(kPlatformNt, 5, 2);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    for (int i = 0; i < 4; ++i) {
        fillDriverKey(classKey(i), "other" + std::to_string(i));
        setMatchingId(classKey(i), "pci\\ven_8086&dev_0112");
    }
    fillDriverKey(classKey(4), "nv");
    setMatchingId(classKey(4), "pci\\ven_10de&dev_0611");
    run();

    EXPECT_STREQ(a().driverVersion, "ver-other3");
    EXPECT_STREQ(a().driverDate, "");
    EXPECT_EQ(readCount(fake.registry, "MatchingDeviceId"), 4);
}

// With no DeviceKey the "\Device\Video0" value is read instead. The test puts the driver values
// under a ControlSet001 path holding the brace-enclosed GUID from that value, so the procedure
// takes the driver key from those braces.
TEST_F(PrimaryRegistry, XpFallsBackToDeviceVideo0) {
    setWindows(kPlatformNt, 5, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, "");  // no DeviceKey
    fake.registry.setString(kDeviceMapVideo, "\\Device\\Video0",
                            "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\"
                            "{ABCDEF01-2345-6789-ABCD-EF0123456789}\\0000");
    const std::string videoKey =
        "SYSTEM\\ControlSet001\\Control\\Video\\{ABCDEF01-2345-6789-ABCD-EF0123456789}\\0000";
    fillDriverKey(videoKey, "video0");
    fillDriverKey(classKey(0), "nv");
    setMatchingId(classKey(0), "PCI\\VEN_10DE&DEV_0611&SUBSYS_01C31043");
    run();

    EXPECT_STREQ(a().deviceDescription, "desc-video0");
    EXPECT_STREQ(a().adapterString, "adapter-video0");
    EXPECT_STREQ(a().driverVersion, "ver-nv");
    EXPECT_STREQ(a().driverDate, "date-nv");
}

// A value missing its closing brace, one missing its opening brace, and an absent value all end
// the read after the one DEVICEMAP lookup. The version stays "Unknown version" even though class
// key 0000 would match.
TEST_F(PrimaryRegistry, XpStopsWhenDeviceVideo0LacksABrace) {
    const char* values[] = {"\\Registry\\Machine\\System\\Video\\{ABCDEF01\\0000",
                            "\\Registry\\Machine\\System\\Video\\ABCDEF01}\\0000", nullptr};
    for (const char* value : values) {
        // A separate platform for each value, so reads holds only that iteration's lookups. The
        // assertion on exactly one read depends on that.
        ScopedFakePlatform local;
        local.system.version.major = 5;
        local.displays.add("\\\\.\\DISPLAY1", "NVIDIA GeForce 9800 GT", kDisplayDevicePrimaryDevice,
                           kNvidiaId, "");
        if (value) local.registry.setString(kDeviceMapVideo, "\\Device\\Video0", value);
        local.registry.setString(classKey(0), "MatchingDeviceId", "pci\\ven_10de&dev_0611");
        local.registry.setString(classKey(0), "DriverVersion", "ver-nv");
        // vendorKind is left at its default here, and the XP path still makes its DEVICEMAP read.
        auto c = std::make_unique<EngineCore>();
        findPrimaryDisplayDevice(c->display);
        readPrimaryAdapterRegistry(*c);
        EXPECT_STREQ(c->adapter.driverVersion, "Unknown version") << (value ? value : "(missing)");
        ASSERT_EQ(local.registry.reads.size(), 1u);
        EXPECT_EQ(local.registry.reads[0], std::string(kDeviceMapVideo) + "|\\Device\\Video0");
    }
}

// A 6 GB eight-byte value (6442450944 bytes) is read once in the XP family but leaves the size at
// 0. Only a four-byte value is taken there.
TEST_F(PrimaryRegistry, XpReadsMemorySizeAsFourBytesOnly) {
    setWindows(kPlatformNt, 5, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    fake.registry.setQword(kPrimaryKey, "HardwareInformation.MemorySize", 6ull << 30);
    run();
    EXPECT_EQ(a().registryMemorySize, 0u);
    EXPECT_EQ(readCount(fake.registry, "HardwareInformation.MemorySize"), 1);
}

// ---- Windows Vista and later

TEST_F(PrimaryRegistry, VistaAmdReadsEverythingInOrder) {
    // With vendorKind AMD on Vista or later, all nine values are read from the device key.
    setWindows(kPlatformNt, 6, 1);
    addPrimary("ATI Radeon HD 5800 Series", kAmdId, kPrimaryDeviceKey);
    fillDriverKey(kPrimaryKey, "amd");
    run();

    ASSERT_EQ(core->vendorKind, kGpuVendorAmd);
    EXPECT_STREQ(a().glDriverName, "gl-amd.dll");
    EXPECT_STREQ(a().deviceDescription, "desc-amd");
    EXPECT_STREQ(a().catalystVersion, "cat-amd");
    EXPECT_STREQ(a().catalystReleaseVersion, "rel-amd");
    EXPECT_STREQ(a().adapterString, "adapter-amd");
    EXPECT_STREQ(a().biosString, "Version 62.92.4E.00.01");
    EXPECT_EQ(a().registryMemorySize, 512u << 20);
    EXPECT_STREQ(a().driverVersion, "ver-amd");
    EXPECT_STREQ(a().driverDate, "date-amd");

    const char* order[] = {"OpenGLDriverName",
                           "Device Description",
                           "Catalyst_Version",
                           "ReleaseVersion",
                           "HardwareInformation.AdapterString",
                           "HardwareInformation.BiosString",
                           "HardwareInformation.MemorySize",
                           "DriverVersion",
                           "DriverDate"};
    // Exactly nine reads means no class-key search once the device key opens, and each read's key
    // and name are checked in order.
    ASSERT_EQ(fake.registry.reads.size(), sizeof(order) / sizeof(order[0]));
    for (size_t i = 0; i < fake.registry.reads.size(); ++i)
        EXPECT_EQ(fake.registry.reads[i], kPrimaryKey + "|" + order[i]);
}

TEST_F(PrimaryRegistry, VistaReadsCatalystStringsForAmdOnly) {
    // The same Vista path with a non-AMD vendor skips both Catalyst values, which the XP path
    // reads for any vendor.
    setWindows(kPlatformNt, 6, 0);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    fillDriverKey(kPrimaryKey, "nv");
    run();

    EXPECT_STREQ(a().glDriverName, "gl-nv.dll");
    EXPECT_STREQ(a().catalystVersion, "");
    EXPECT_STREQ(a().catalystReleaseVersion, "");
    EXPECT_EQ(readCount(fake.registry, "Catalyst_Version"), 0);
    EXPECT_EQ(readCount(fake.registry, "ReleaseVersion"), 0);
    EXPECT_STREQ(a().driverVersion, "ver-nv");
}

// The device key does not open, so the class search runs. Class key 0001 is absent and 0002 is
// still reached, so a missing key does not end this search. The matching key supplies every field,
// the OpenGL name and description included.
TEST_F(PrimaryRegistry, VistaSearchesClassKeysWhenDeviceKeyFails) {
    setWindows(kPlatformNt, 6, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);  // key absent
    fillDriverKey(classKey(0), "intel");
    setMatchingId(classKey(0), "pci\\ven_8086&dev_0112");
    fillDriverKey(classKey(2), "nv");
    setMatchingId(classKey(2), "pci\\ven_10de&dev_0611");
    run();

    EXPECT_STREQ(a().glDriverName, "gl-nv.dll");
    EXPECT_STREQ(a().deviceDescription, "desc-nv");
    EXPECT_STREQ(a().driverVersion, "ver-nv");
    EXPECT_STREQ(a().driverDate, "date-nv");
}

// "pci\ven_10de" lacks the device group, so it cannot match. With no key found, every field keeps
// its default.
TEST_F(PrimaryRegistry, VistaWithoutKeyOrMatchKeepsDefaults) {
    setWindows(kPlatformNt, 6, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, "");
    fillDriverKey(classKey(0), "intel");
    setMatchingId(classKey(0), "pci\\ven_8086&dev_0112");
    fillDriverKey(classKey(1), "short");
    setMatchingId(classKey(1), "pci\\ven_10de");  // device characters missing
    run();

    EXPECT_STREQ(a().driverVersion, "Unknown version");
    EXPECT_STREQ(a().driverDate, "");
    EXPECT_STREQ(a().glDriverName, "");
    EXPECT_EQ(a().registryMemorySize, 0u);
}

// With no primary device, both IDs are -1. A match that compared IDs parsed from "pci", which are
// also -1, would wrongly succeed.
TEST_F(PrimaryRegistry, NoPrimaryDeviceNeverMatchesUnparsedIds) {
    // Without a primary device the IDs are -1; a MatchingDeviceId too short to
    // hold IDs must not be taken for a match.
    setWindows(kPlatformNt, 6, 1);
    fillDriverKey(classKey(0), "bogus");
    setMatchingId(classKey(0), "pci");
    run();
    EXPECT_FALSE(core->display.found);
    EXPECT_STREQ(a().driverVersion, "Unknown version");
}

struct MemoryCase {
    // Case label streamed into failure messages.
    const char* what;
    // Selects how the fake registry stores the size: DWORD, QWORD or a four-byte binary value.
    int kind;  // 0 DWORD, 1 QWORD, 2 4-byte binary
    // The value stored, in bytes, which must also come back unchanged in registryMemorySize.
    uint64_t bytes;
    // bytes >> 20. For all ones that is 2^44 - 1 = 17592186044415.
    uint64_t expectedMB;
};

// A 3 GB DWORD is 3221225472 bytes, above the signed 32-bit maximum, and must still give 3072 MB.
// Eight-byte values are kept whole.
TEST_F(PrimaryRegistry, VistaMemorySizeIsUnsignedAndEightByteValuesCountWhole) {
    const MemoryCase cases[] = {
        {"512 MB dword", 0, 512ull << 20, 512},
        {"3 GB dword", 0, 3ull << 30, 3072},
        {"4095 MB binary", 2, 4095ull << 20, 4095},
        {"2 GB qword", 1, 2ull << 30, 2048},
        {"6 GB qword", 1, 6ull << 30, 6144},
        {"12 GB qword", 1, 12ull << 30, 12288},
        {"all-ones qword", 1, 0xFFFFFFFFFFFFFFFFull, 17592186044415ull},
    };
    for (const MemoryCase& c : cases) {
        ScopedFakePlatform local;
        local.displays.add("\\\\.\\DISPLAY1", "NVIDIA", kDisplayDevicePrimaryDevice, kNvidiaId,
                           kPrimaryDeviceKey.c_str());
        const char* name = "HardwareInformation.MemorySize";
        if (c.kind == 0) local.registry.setDword(kPrimaryKey, name, static_cast<uint32_t>(c.bytes));
        if (c.kind == 1) local.registry.setQword(kPrimaryKey, name, c.bytes);
        if (c.kind == 2) {
            std::vector<uint8_t> b;
            // Stores the low four bytes little-endian, the order a DWORD has. 4095 MB is
            // 4293918720 bytes and fits.
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(c.bytes >> (8 * i)));
            local.registry.setBinary(kPrimaryKey, name, b);
        }
        auto c2 = std::make_unique<EngineCore>();
        findPrimaryDisplayDevice(c2->display);
        readPrimaryAdapterRegistry(*c2);
        EXPECT_EQ(c2->adapter.registryMemorySize, c.bytes) << c.what;
        EXPECT_EQ(c2->adapter.registryMemorySize >> 20, c.expectedMB) << c.what;
        // what the snapshot makes of it: never a negative count
        EXPECT_EQ(registryMegabytes(c2->adapter.registryMemorySize),
                  c.expectedMB > 2147483647ull ? 2147483647 : static_cast<int>(c.expectedMB))
            << c.what;
    }
}

// The two hardware strings become 8-bit text whether they hold UTF-16 or plain bytes. "Device
// Description" is read as a plain string, so its UTF-16 bytes 'N', 0, 'V', 0 end at the first zero
// byte and leave "N".
TEST_F(PrimaryRegistry, HardwareStringsBecomeEightBitText) {
    setWindows(kPlatformNt, 6, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    // UTF-16 held in a string value (what an ANSI read can return), plain
    // 8-bit text, and a plain string value outside the byte-copy rule.
    fake.registry.setUtf16String(kPrimaryKey, "HardwareInformation.AdapterString", "GeForce 9800 GT");
    fake.registry.setString(kPrimaryKey, "HardwareInformation.BiosString", "Version 62.92.4E");
    fake.registry.setUtf16String(kPrimaryKey, "Device Description", "NVIDIA");
    run();
    EXPECT_STREQ(a().adapterString, "GeForce 9800 GT");
    EXPECT_STREQ(a().biosString, "Version 62.92.4E");
    EXPECT_STREQ(a().deviceDescription, "N");
}

// The byte-copy rule keeps only the first 256 bytes. For the 200-character UTF-16 BiosString that
// is 400 bytes cut to 256, which leaves 128 characters. The plain 300-byte AdapterString keeps 255
// characters. Plain string values are cut to their 255-character fields.
TEST_F(PrimaryRegistry, LongValuesAreTruncatedToTheirFields) {
    setWindows(kPlatformNt, 6, 1);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    // Byte-copy rule: only the first 256 bytes count, at most 255 characters.
    fake.registry.setString(kPrimaryKey, "HardwareInformation.AdapterString", std::string(300, 'a'));
    fake.registry.setUtf16Binary(kPrimaryKey, "HardwareInformation.BiosString", std::string(200, 'b'));
    // Plain strings: cut to the 255 characters of the field, not dropped.
    fake.registry.setString(kPrimaryKey, "DriverVersion", std::string(1000, 'v'));
    fake.registry.setString(kPrimaryKey, "Device Description", std::string(256, 'd'));
    run();
    EXPECT_EQ(std::string(a().adapterString), std::string(255, 'a'));
    EXPECT_EQ(std::string(a().biosString), std::string(128, 'b'));
    EXPECT_EQ(std::string(a().driverVersion), std::string(255, 'v'));
    EXPECT_EQ(std::string(a().deviceDescription), std::string(255, 'd'));
}

TEST_F(PrimaryRegistry, Windows9xKeepsOnlyTheDefaults) {
    // On the Win9x family nothing is read. The stale version and memory size are still reset to
    // their defaults, so the reset happens before the platform check.
    setWindows(kPlatformWin9x, 4, 10);
    addPrimary("NVIDIA GeForce 9800 GT", kNvidiaId, kPrimaryDeviceKey);
    fillDriverKey(kPrimaryKey, "nv");
    copyText(core->adapter.driverVersion, "stale");
    core->adapter.registryMemorySize = 123;
    run();
    EXPECT_STREQ(a().driverVersion, "Unknown version");
    EXPECT_EQ(a().registryMemorySize, 0u);
    EXPECT_TRUE(fake.registry.reads.empty());
}

// ------------------------------------------------------------ per-GPU records

class GpuRegistry : public ::testing::Test {
protected:
    ScopedFakePlatform fake;

    // Adds a device under the shared name "\\.\DISPLAY", with the key given as an
    // HKEY_LOCAL_MACHINE path and prefixed as the enumeration reports it.
    void addDevice(const char* string, unsigned flags, const char* id, const std::string& key) {
        fake.displays.add("\\\\.\\DISPLAY", string, flags, id, ("\\Registry\\Machine\\" + key).c_str());
    }
    // Writes the match ID and six values, with a 1024 MB memory size, so a result's tag shows
    // which key it came from.
    void fillKey(const std::string& key, const char* matchingId, const std::string& tag) {
        auto& r = fake.registry;
        r.setString(key, "MatchingDeviceId", matchingId);
        r.setString(key, "DriverVersion", "ver-" + tag);
        r.setString(key, "DriverDate", "date-" + tag);
        r.setString(key, "Catalyst_Version", "cat-" + tag);
        r.setString(key, "ReleaseVersion", "rel-" + tag);
        r.setUtf16Binary(key, "HardwareInformation.BiosString", "bios-" + tag);
        r.setDword(key, "HardwareInformation.MemorySize", 1024u << 20);
    }
    // A record carrying only the two IDs that readGpuRegistry looks up; every other field keeps
    // its default.
    static std::unique_ptr<GpuRecord> gpu(int vendor, int device) {
        auto g = std::make_unique<GpuRecord>();
        g->vendorId = vendor;
        g->deviceId = device;
        return g;
    }
};

// Each GPU is found by its vendor and device IDs whatever its primary flag. The second,
// non-primary device supplies the first record's values.
TEST_F(GpuRegistry, UsesTheFirstDisplayDeviceWithTheGpuIds) {
    addDevice("ATI Radeon HD 5800 Series", kDisplayDevicePrimaryDevice, kAmdId, kPrimaryKey);
    fillKey(kPrimaryKey, "pci\\ven_1002&dev_6898", "amd");
    addDevice("NVIDIA GeForce 9800 GT", 0, kNvidiaId, kSecondKey);
    fillKey(kSecondKey, "pci\\ven_10de&dev_0611", "nv");

    auto nv = gpu(0x10DE, 0x0611);
    ASSERT_TRUE(readGpuRegistry(*nv));
    EXPECT_STREQ(nv->driverVersion, "ver-nv");
    EXPECT_STREQ(nv->driverDate, "date-nv");
    EXPECT_STREQ(nv->catalystVersion, "cat-nv");
    EXPECT_STREQ(nv->catalystReleaseVersion, "rel-nv");
    EXPECT_STREQ(nv->biosString, "bios-nv");
    EXPECT_EQ(nv->memorySizeMB, 1024);

    auto amd = gpu(0x1002, 0x6898);
    ASSERT_TRUE(readGpuRegistry(*amd));
    EXPECT_STREQ(amd->driverVersion, "ver-amd");
}

// Both devices carry the same ID string, so each lookup stops at the first. Both records therefore
// get "first" and 1024 MB, never the second key's 2048 MB.
TEST_F(GpuRegistry, TwoIdenticalGpusBothGetTheFirstDevicesValues) {
    addDevice("NVIDIA GeForce GTX 580", kDisplayDevicePrimaryDevice, kNvidiaId, kPrimaryKey);
    fillKey(kPrimaryKey, "pci\\ven_10de&dev_0611", "first");
    addDevice("NVIDIA GeForce GTX 580", 0, kNvidiaId, kSecondKey);
    fillKey(kSecondKey, "pci\\ven_10de&dev_0611", "second");
    fake.registry.setDword(kSecondKey, "HardwareInformation.MemorySize", 2048u << 20);

    for (int i = 0; i < 2; ++i) {
        auto g = gpu(0x10DE, 0x0611);
        ASSERT_TRUE(readGpuRegistry(*g));
        EXPECT_STREQ(g->driverVersion, "ver-first");
        EXPECT_STREQ(g->biosString, "bios-first");
        EXPECT_EQ(g->memorySizeMB, 1024);
    }
}

// No device carries device 0x0622, and the mirror device has no key. The call returns false,
// leaves the record's fields as they were and reads no DriverVersion.
TEST_F(GpuRegistry, NoMatchingDeviceReadsNothing) {
    addDevice("NVIDIA GeForce 9800 GT", kDisplayDevicePrimaryDevice, kNvidiaId, kPrimaryKey);
    fillKey(kPrimaryKey, "pci\\ven_10de&dev_0611", "nv");
    fake.displays.add("\\\\.\\DISPLAY2", "Mirror", 0, "ROOT\\MIRROR", "");  // no "System" key

    auto g = gpu(0x10DE, 0x0622);
    copyText(g->driverVersion, "kept");
    g->memorySizeMB = 77;
    EXPECT_FALSE(readGpuRegistry(*g));
    EXPECT_STREQ(g->driverVersion, "kept");
    EXPECT_EQ(g->memorySizeMB, 77);
    EXPECT_EQ(readCount(fake.registry, "DriverVersion"), 0);
}

// One record is reused across four stored forms of BiosString. A 400-byte binary value with no
// zero bytes is taken as 8-bit text and cut at 255 characters. UTF-16 binary keeps up to 255
// characters, so 200 characters here survive where the primary-adapter rule keeps 128.
TEST_F(GpuRegistry, BiosStringAsBinaryOrString) {
    addDevice("NVIDIA", kDisplayDevicePrimaryDevice, kNvidiaId, kPrimaryKey);
    fillKey(kPrimaryKey, "pci\\ven_10de&dev_0611", "nv");
    fake.registry.setString(kPrimaryKey, "HardwareInformation.BiosString", "Version 70.4.2");
    auto g = gpu(0x10DE, 0x0611);
    ASSERT_TRUE(readGpuRegistry(*g));
    EXPECT_STREQ(g->biosString, "Version 70.4.2");

    fake.registry.setBinary(kPrimaryKey, "HardwareInformation.BiosString",
                            std::vector<uint8_t>(400, 'x'));
    ASSERT_TRUE(readGpuRegistry(*g));
    EXPECT_EQ(std::string(g->biosString), std::string(255, 'x'));

    // UTF-16 binary data of 200 characters (400 bytes): all 200 kept.
    fake.registry.setUtf16Binary(kPrimaryKey, "HardwareInformation.BiosString", std::string(200, 'u'));
    ASSERT_TRUE(readGpuRegistry(*g));
    EXPECT_EQ(std::string(g->biosString), std::string(200, 'u'));
    // 300 characters: cut at 255.
    fake.registry.setUtf16Binary(kPrimaryKey, "HardwareInformation.BiosString", std::string(300, 'w'));
    ASSERT_TRUE(readGpuRegistry(*g));
    EXPECT_EQ(std::string(g->biosString), std::string(255, 'w'));
}

TEST_F(GpuRegistry, MemorySizeIsUnsignedAndTheEightByteValueWins) {
    // Each case stores a DWORD size, a QWORD qwMemorySize, or both, and gives the megabytes
    // expected.
    struct Case {
        const char* what;
        bool hasDword;
        uint32_t dword;
        bool hasQword;
        uint64_t qword;
        int expectedMB;
    };
    // When a QWORD is present it wins, even when it is smaller than the DWORD. Results above
    // 2147483647 MB are clamped: 2^51 bytes is 2^31 = 2147483648 MB, one over that limit.
    const Case cases[] = {
        {"3 GB dword", true, 3u << 30, false, 0, 3072},
        {"dword and 6 GB qword", true, 0xFFFFFFFFu, true, 6ull << 30, 6144},
        {"qword only", false, 0, true, 8ull << 30, 8192},
        {"qword smaller than dword", true, 2u << 30, true, 1ull << 30, 1024},
        {"all-ones qword", true, 2u << 30, true, 0xFFFFFFFFFFFFFFFFull, 2147483647},
        {"2^51-byte qword", false, 0, true, 1ull << 51, 2147483647},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's platform, so keys and devices are cleared before each case
        // is rebuilt.
        fake.registry.keys.clear();
        fake.displays.devices.clear();
        addDevice("AMD", kDisplayDevicePrimaryDevice, kAmdId, kPrimaryKey);
        // Uppercase, with no subsystem group, yet it still matches the AMD IDs.
        fake.registry.setString(kPrimaryKey, "MatchingDeviceId", "PCI\\VEN_1002&DEV_6898");
        if (c.hasDword) fake.registry.setDword(kPrimaryKey, "HardwareInformation.MemorySize", c.dword);
        if (c.hasQword) fake.registry.setQword(kPrimaryKey, "HardwareInformation.qwMemorySize", c.qword);
        auto g = gpu(0x1002, 0x6898);
        ASSERT_TRUE(readGpuRegistry(*g)) << c.what;
        EXPECT_EQ(g->memorySizeMB, c.expectedMB) << c.what;
    }
}

// --------------------------------------------------- the real Win32 layer

TEST(Win32Adapter, FindsThePrimaryAdapterUnderWine) {
    // Runs against the real display enumeration with no fake installed, and needs a primary device
    // with a device string.
    PrimaryDisplayDevice d;
    findPrimaryDisplayDevice(d);
    ASSERT_TRUE(d.found) << "no primary display device with a device string";
    EXPECT_GT(std::strlen(d.deviceString), 0u);
    EXPECT_GT(std::strlen(d.deviceName), 0u);
    // The IDs are checked only for a PCI string of at least 21 characters, which reaches the end
    // of the device group at offsets 17 to 20.
    if (std::strncmp(d.deviceIdString, "PCI\\", 4) == 0 && std::strlen(d.deviceIdString) >= 21) {
        EXPECT_GE(d.vendorId, 0) << d.deviceIdString;
        EXPECT_GE(d.deviceId, 0) << d.deviceIdString;
    }
}

// The real registry procedures on the simulated NVIDIA display of the
// nv-gtx480 profile: its driver key was written into the test prefix by the
// test set-up (tools/sim-registry.sh), with the values checked here.
TEST(Win32Adapter, ReadsThePrimaryAdaptersRegistry) {
    char dir[1024] = {};
    // GetEnvironmentVariableA returns 0 when the variable is unset, and the size it needs when the
    // buffer is too small. The check therefore requires a set value that fits.
    const DWORD n = GetEnvironmentVariableA("QUARVEL_PROFILES", dir, sizeof(dir));
    ASSERT_TRUE(n > 0 && n < sizeof(dir)) << "QUARVEL_PROFILES is not set";
    const std::string profile = std::string(dir, n) + "/nv-gtx480.ini";
    ASSERT_NE(GetFileAttributesA(profile.c_str()), INVALID_FILE_ATTRIBUTES) << profile;
    // QUARVEL_SIM_PROFILE points at the profile while the two calls run.
    ASSERT_TRUE(SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", profile.c_str()));
    auto core = std::make_unique<EngineCore>();
    findPrimaryDisplayDevice(core->display);
    // vendorKind is set directly, since this profile's device is NVIDIA.
    core->vendorKind = kGpuVendorNvidia;
    readPrimaryAdapterRegistry(*core);
    // Passing null deletes the variable, so later tests in the process run without the profile.
    SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);

    EXPECT_EQ(core->display.vendorId, 0x10DE);
    EXPECT_EQ(core->display.deviceId, 0x06C0);
    EXPECT_STREQ(core->adapter.driverVersion, "8.17.12.6089");
    EXPECT_STREQ(core->adapter.driverDate, "11-24-2010");
    EXPECT_STREQ(core->adapter.glDriverName, "nvoglv64.dll");
    EXPECT_STREQ(core->adapter.deviceDescription, "NVIDIA GeForce GTX 480");
    // Stored as UTF-16 binary data, read as 8-bit text.
    EXPECT_STREQ(core->adapter.adapterString, "GeForce GTX 480");
    EXPECT_STREQ(core->adapter.biosString, "Version70.00.1A.00.02");
    // 1536 MB, read as a whole byte count.
    EXPECT_EQ(core->adapter.registryMemorySize, 1536ull << 20);
}

}  // namespace

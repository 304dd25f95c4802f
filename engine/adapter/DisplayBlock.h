// Primary display device and the primary adapter's driver strings.
#pragma once

#include <cstdint>

namespace Pelicornm {

struct PrimaryDisplayDevice {
    char deviceName[64] = {};
    char deviceString[256] = {};
    char deviceIdString[256] = {};
    int vendorId = -1;
    int deviceId = -1;
    int subVendorId = -1;
    int subDeviceId = -1;
    bool found = false;
    int revisionId = -1;  // "REV_rr" of the device-ID string, -1 without one
};

// Texts of the primary adapter (GL strings are filled by the OpenGL probe,
// the rest from the driver's registry keys).
struct AdapterStrings {
    char glVendor[256] = {};
    char glRenderer[256] = {};
    char driverVersion[256] = "Unknown version";
    char driverDate[256] = {};
    char deviceDescription[256] = {};
    char glDriverName[256] = {};
    char adapterString[256] = {};
    char biosString[256] = {};
    char catalystVersion[256] = {};
    char catalystReleaseVersion[256] = {};
    // HardwareInformation.MemorySize in bytes (unsigned; the 8-byte value wins
    // where it exists, so cards of 2 GB and more read right).
    uint64_t registryMemorySize = 0;
};

}  // namespace Pelicornm

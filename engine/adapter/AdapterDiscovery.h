// Primary display adapter discovery and the driver's registry information.
#pragma once

#include <cstddef>

namespace Pelicornm {

struct EngineCore;
struct PrimaryDisplayDevice;
class GpuRecord;

// Four characters as one hexadecimal group: each upper-cased, "0"-"9" map to
// 0-9 and every other character c to c - 55. Nothing is rejected. Fewer than
// four characters (a short string) parse as far as they go.
int parsePciHexGroup(const char* text);

// Parses the PCI IDs of a device-ID string by their fixed positions
// (vendor 8, device 17, subsystem vendor 33, subsystem device 29); an ID whose
// characters are missing stays -1.
void parsePciIds(const char* deviceIdString, int* vendorId, int* deviceId, int* subVendorId,
                 int* subDeviceId);

// Finds the primary display device and parses its PCI IDs. Returns at once
// while found is already set.
void findPrimaryDisplayDevice(PrimaryDisplayDevice& display);

// Reads the primary adapter's driver strings and memory size from the
// registry, choosing the procedure by the Windows version.
void readPrimaryAdapterRegistry(EngineCore& core);

// Reads the registry information of one GPU record (first display device
// whose MatchingDeviceId equals the record's vendor and device). False when no
// device matches.
bool readGpuRegistry(GpuRecord& gpu);

}  // namespace Pelicornm

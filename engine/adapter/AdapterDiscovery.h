// Primary display adapter discovery and the driver's registry information.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pelicornm {

struct EngineCore;
struct PrimaryDisplayDevice;
class GpuRecord;

// Four characters as one hexadecimal group: each upper-cased, "0"-"9" map to
// 0-9 and every other character c to c - 55. Nothing is rejected. Fewer than
// four characters (a short string) parse as far as they go.
int parsePciHexGroup(const char* text);

// Parses the PCI IDs of a device-ID string by their fixed positions
// (vendor 8, device 17, subsystem vendor 33, subsystem device 29). An ID needs
// all four of its characters: one cut short by the end of the string stays -1
// (no ID, which matches no database row and no registry key).
void parsePciIds(const char* deviceIdString, int* vendorId, int* deviceId, int* subVendorId,
                 int* subDeviceId);

// A registry memory size in bytes as megabytes; sizes of 2^51 bytes and more
// (garbage in an 8-byte value) give INT_MAX instead of a negative count.
int registryMegabytes(uint64_t bytes);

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

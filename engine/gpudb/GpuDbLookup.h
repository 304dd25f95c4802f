// One lookup over everything the engine knows of a GPU: the classic tables
// first (exactly as findGpuDbRow and nameGpuFromDb answer), on a miss the
// modern table, then the name in the PCI ID list beside the programs.
#pragma once

#include <cstddef>

namespace Pelicornm {

class GpuRecord;

enum GpuDbSource : int {
    kGpuDbSourceNone = 0,     // nobody knows the device
    kGpuDbSourceClassic = 1,  // a row of the classic tables
    kGpuDbSourceModern = 2,   // a row of the modern table
    kGpuDbSourcePciIds = 3,   // only the name (and codename) from pci.ids
};

// PCI identity of a GPU; -1 where unknown.
struct GpuPciKey {
    int vendorId = -1;
    int deviceId = -1;
    int revisionId = -1;
    int subVendorId = -1;
    int subDeviceId = -1;
};

// What the database says of a GPU. Numbers are 0 where nothing is known (the
// classic rows' -1 "no value" for texture units and ROPs is kept as is), texts
// empty.
struct GpuDbInfo {
    int source = kGpuDbSourceNone;
    int classicRow = -1;            // row in the vendor's classic table, or -1
    char name[128] = {};            // the name shown to the user
    char dbName[128] = {};          // the table's own name (classic: the row's, without the 0x2126 rule)
    char codename[64] = {};
    char architecture[32] = {};
    int unifiedShaderUnits = 0;
    int vertexShaderUnits = 0;
    int pixelShaderUnits = 0;
    int textureUnits = 0;
    int ropCount = 0;
    int tdpWatts = 0;
    int memoryBusWidth = 0;
    char memoryType[16] = {};
    int launchYear = 0;
};

// Fills `out` and returns its source. The PCI ID list is consulted only when
// neither table has the device, and read from the program's folder on the
// first such miss (never when every GPU is known).
int lookupGpuDb(const GpuPciKey& key, GpuDbInfo* out);

// The database's facts of a GPU record, looked up on the first call by the
// record's vendor, device, revision and subsystem and kept in the record.
const GpuDbInfo& gpuRecordDbInfo(const GpuRecord& gpu);

// Names a GPU record the way every back-end does: when the database knows the
// GPU, its name and (when there is one) codename are copied into the record
// and true is returned; otherwise the record is left as it is.
bool nameGpuRecordFromDb(GpuRecord& gpu);

// The revision of a PCI device-ID string ("...&REV_A1"), or -1 when it has
// none (looked for within the first `size` characters).
int parsePciRevision(const char* deviceIdString, size_t size);

}  // namespace Pelicornm

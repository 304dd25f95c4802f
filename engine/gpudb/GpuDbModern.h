// The modern GPU table: products launched from 2012 on, generated at build
// time from engine/gpudb/modern/*.csv (tools/gpudb_modern.py). It answers only
// devices the classic tables do not know.
#pragma once

namespace Pelicornm {

struct ModernGpuRow {
    int vendorId;
    int deviceId;
    int revisionId;          // -1: any revision
    int subVendorId;         // -1 (with subDeviceId -1): any subsystem
    int subDeviceId;
    const char* name;        // the maker's name first: "NVIDIA GeForce RTX 4090"
    const char* chip;        // codename: "AD102"
    const char* architecture;
    int shaderUnits;         // 0: not published
    int textureUnits;        // 0: not published
    int ropCount;            // 0: not published
    int memoryBusWidth;      // bits; 0: not published or system memory
    const char* memoryType;  // "" when not published
    int tdpWatts;            // 0: not published
    int launchYear;
};

// The row for a device, or null. A row matches when its vendor and device are
// equal, its revision is -1 or equal, and its subsystem is -1 or equal; among
// matches a row with a revision or a subsystem beats one without, and the
// first of equals wins. A revision or subsystem of -1 (unknown) matches only
// rows that give none.
const ModernGpuRow* findModernGpuRow(int vendorId, int deviceId, int revisionId, int subVendorId,
                                     int subDeviceId);

int getModernGpuRowCount();
const ModernGpuRow* getModernGpuRow(int index);  // null out of range

}  // namespace Pelicornm

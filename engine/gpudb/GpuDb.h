// Built-in GPU database: one table per PCI vendor (NVIDIA, AMD/ATI, S3, Intel),
// keyed by PCI device ID. Rows keep their product-family order; the first row
// with a matching device ID wins.
#pragma once

#include <cstddef>

namespace Pelicornm {

struct GpuDbRow {
    int deviceId;            // PCI device ID, -1 for a product without one
    int reserved;            // always 0
    const char* codename;    // may be empty
    const char* fullName;
    int unifiedShaderUnits;  // 0 for GPUs with separate vertex and pixel shaders
    int vertexShaderUnits;   // 0 for unified GPUs
    int pixelShaderUnits;    // 0 for unified GPUs
    int textureUnits;        // 0 or -1: no value
    int ropCount;            // 0 or -1: no value
    int tdpWatts;            // 0: no value
    const char* modelName;   // short model name (not read by any operation)
    int dxLevel;             // DirectX level x 10 (not read by any operation)
};

enum : int {
    kPciVendorNvidia = 0x10DE,
    kPciVendorAmd = 0x1002,
    kPciVendorS3 = 0x5333,
    kPciVendorIntel = 0x8086,
};

// Row index in the vendor's table, or -1 (unknown vendor, no match, device 0).
int findGpuDbRow(int vendorId, int deviceId);

// Number of rows before the all-zero row that ends the vendor's table (0 for an
// unknown vendor), and direct access to a row (null when out of range).
int getDbRowCount(int vendorId);
const GpuDbRow* getDbRow(int vendorId, int row);

// Field getters. Names: "Unknown" for row -1 (full name: any negative row);
// numbers: 0 for row -1.
const char* getDbFullName(int vendorId, int row);
const char* getDbCodename(int vendorId, int row);
int getDbUnifiedShaderUnits(int vendorId, int row);
int getDbVertexShaderUnits(int vendorId, int row);
int getDbPixelShaderUnits(int vendorId, int row);
int getDbTextureUnits(int vendorId, int row);
int getDbRopCount(int vendorId, int row);
int getDbTdpWatts(int vendorId, int row);

// Names a GPU the way every back-end does: when the database knows
// (vendorId, deviceId) the row's full name and codename are copied (bounded)
// into the buffers and the row is returned; vendor 0x1002 device 0x68F9 with
// subsystem device 0x2126 is named "ATI Radeon HD 6350". Without a row nothing
// is written and -1 is returned.
int nameGpuFromDb(int vendorId, int deviceId, int subDeviceId,
                  char* name, size_t nameSize, char* codename, size_t codenameSize);

}  // namespace Pelicornm

// Built-in GPU database: the four vendor tables and their lookups.
#include "GpuDb.h"

#include <cstdio>

namespace Pelicornm {

namespace {

constexpr GpuDbRow kNvidiaRows[] = {
#include "GpuDbNvidia.inc"
};

constexpr GpuDbRow kAmdRows[] = {
#include "GpuDbAmd.inc"
};

constexpr GpuDbRow kS3Rows[] = {
#include "GpuDbS3.inc"
};

constexpr GpuDbRow kIntelRows[] = {
#include "GpuDbIntel.inc"
};

template <size_t N>
constexpr int rowsBeforeEnd(const GpuDbRow (&)[N]) {
    return static_cast<int>(N) - 1;
}

constexpr bool isEndRow(const GpuDbRow& r) {
    return r.deviceId == 0 && r.reserved == 0 && r.codename == nullptr && r.fullName == nullptr &&
           r.unifiedShaderUnits == 0 && r.vertexShaderUnits == 0 && r.pixelShaderUnits == 0 &&
           r.textureUnits == 0 && r.ropCount == 0 && r.tdpWatts == 0 && r.modelName == nullptr &&
           r.dxLevel == 0;
}

// Every row before the end row is a real one: names present, device ID never 0.
template <size_t N>
constexpr bool isWellFormed(const GpuDbRow (&rows)[N]) {
    if (N == 0 || !isEndRow(rows[N - 1])) return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        const GpuDbRow& r = rows[i];
        if (r.deviceId == 0 || r.deviceId < -1 || r.reserved != 0) return false;
        if (r.codename == nullptr || r.fullName == nullptr || r.modelName == nullptr) return false;
        if (r.unifiedShaderUnits > 0 && (r.vertexShaderUnits != 0 || r.pixelShaderUnits != 0))
            return false;
    }
    return true;
}

static_assert(isWellFormed(kNvidiaRows), "NVIDIA table malformed");
static_assert(isWellFormed(kAmdRows), "AMD table malformed");
static_assert(isWellFormed(kS3Rows), "S3 table malformed");
static_assert(isWellFormed(kIntelRows), "Intel table malformed");
static_assert(rowsBeforeEnd(kNvidiaRows) == 420, "NVIDIA table has 420 rows");
static_assert(rowsBeforeEnd(kAmdRows) == 322, "AMD table has 322 rows");
static_assert(rowsBeforeEnd(kS3Rows) == 22, "S3 table has 22 rows");
static_assert(rowsBeforeEnd(kIntelRows) == 59, "Intel table has 59 rows");

struct VendorTable {
    const GpuDbRow* rows;
    int count;  // rows before the end row
};

VendorTable tableFor(int vendorId) {
    switch (vendorId) {
        case kPciVendorNvidia: return {kNvidiaRows, rowsBeforeEnd(kNvidiaRows)};
        case kPciVendorAmd: return {kAmdRows, rowsBeforeEnd(kAmdRows)};
        case kPciVendorS3: return {kS3Rows, rowsBeforeEnd(kS3Rows)};
        case kPciVendorIntel: return {kIntelRows, rowsBeforeEnd(kIntelRows)};
        default: return {nullptr, 0};
    }
}

const char kUnknown[] = "Unknown";

void copyBounded(char* dst, size_t dstSize, const char* src) {
    if (dst == nullptr || dstSize == 0) return;
    std::snprintf(dst, dstSize, "%s", src != nullptr ? src : "");
}

}  // namespace

int findGpuDbRow(int vendorId, int deviceId) {
    // Device IDs are positive; -1 marks rows without an ID and must not be
    // selectable, 0 is the end marker.
    if (deviceId <= 0) return -1;
    const VendorTable t = tableFor(vendorId);
    for (int i = 0; i < t.count; ++i) {
        if (t.rows[i].deviceId == deviceId) return i;
    }
    return -1;
}

int getDbRowCount(int vendorId) {
    return tableFor(vendorId).count;
}

const GpuDbRow* getDbRow(int vendorId, int row) {
    const VendorTable t = tableFor(vendorId);
    if (row < 0 || row >= t.count) return nullptr;
    return &t.rows[row];
}

const char* getDbFullName(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->fullName : kUnknown;
}

const char* getDbCodename(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->codename : kUnknown;
}

int getDbUnifiedShaderUnits(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->unifiedShaderUnits : 0;
}

int getDbVertexShaderUnits(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->vertexShaderUnits : 0;
}

int getDbPixelShaderUnits(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->pixelShaderUnits : 0;
}

int getDbTextureUnits(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->textureUnits : 0;
}

int getDbRopCount(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->ropCount : 0;
}

int getDbTdpWatts(int vendorId, int row) {
    const GpuDbRow* r = getDbRow(vendorId, row);
    return r != nullptr ? r->tdpWatts : 0;
}

int nameGpuFromDb(int vendorId, int deviceId, int subDeviceId,
                  char* name, size_t nameSize, char* codename, size_t codenameSize) {
    const int row = findGpuDbRow(vendorId, deviceId);
    if (row < 0) return -1;
    const GpuDbRow* r = getDbRow(vendorId, row);
    // The Cedar board with subsystem 0x2126 is sold as an HD 6350; the table
    // row for 0x68F9 names the HD 5450.
    const bool isHd6350 = vendorId == kPciVendorAmd && deviceId == 0x68F9 && subDeviceId == 0x2126;
    copyBounded(name, nameSize, isHd6350 ? "ATI Radeon HD 6350" : r->fullName);
    copyBounded(codename, codenameSize, r->codename);
    return row;
}

}  // namespace Pelicornm

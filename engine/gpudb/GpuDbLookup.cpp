// One lookup over the classic tables, the modern table and the PCI ID list.
#include "gpudb/GpuDbLookup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/GpuRecord.h"
#include "gpudb/GpuDb.h"
#include "gpudb/GpuDbModern.h"
#include "gpudb/PciIds.h"
#include "platform/Platform.h"

namespace Pelicornm {

namespace {

void copyText(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src != nullptr ? src : "");
}

bool fromClassic(const GpuPciKey& key, GpuDbInfo* out) {
    const int row = findGpuDbRow(key.vendorId, key.deviceId);
    if (row < 0) return false;
    out->source = kGpuDbSourceClassic;
    out->classicRow = row;
    nameGpuFromDb(key.vendorId, key.deviceId, key.subDeviceId, out->name, sizeof(out->name), out->codename,
                  sizeof(out->codename));
    copyText(out->dbName, sizeof(out->dbName), getDbFullName(key.vendorId, row));
    out->unifiedShaderUnits = getDbUnifiedShaderUnits(key.vendorId, row);
    out->vertexShaderUnits = getDbVertexShaderUnits(key.vendorId, row);
    out->pixelShaderUnits = getDbPixelShaderUnits(key.vendorId, row);
    out->textureUnits = getDbTextureUnits(key.vendorId, row);
    out->ropCount = getDbRopCount(key.vendorId, row);
    out->tdpWatts = getDbTdpWatts(key.vendorId, row);
    return true;
}

bool fromModern(const GpuPciKey& key, GpuDbInfo* out) {
    const ModernGpuRow* r =
        findModernGpuRow(key.vendorId, key.deviceId, key.revisionId, key.subVendorId, key.subDeviceId);
    if (r == nullptr) return false;
    out->source = kGpuDbSourceModern;
    copyText(out->name, sizeof(out->name), r->name);
    copyText(out->dbName, sizeof(out->dbName), r->name);
    copyText(out->codename, sizeof(out->codename), r->chip);
    copyText(out->architecture, sizeof(out->architecture), r->architecture);
    out->unifiedShaderUnits = r->shaderUnits;
    out->textureUnits = r->textureUnits;
    out->ropCount = r->ropCount;
    out->tdpWatts = r->tdpWatts;
    out->memoryBusWidth = r->memoryBusWidth;
    copyText(out->memoryType, sizeof(out->memoryType), r->memoryType);
    out->launchYear = r->launchYear;
    return true;
}

bool fromPciIds(const GpuPciKey& key, GpuDbInfo* out) {
    if (key.vendorId <= 0 || key.deviceId < 0) return false;
    ProgramFiles* files = platform().files;
    const std::string* text = files ? files->pciIds(kPciIdsMaxBytes) : nullptr;
    if (text == nullptr) return false;
    PciIdsNames names;
    if (!findPciIdsNames(text->data(), text->size(), key.vendorId, key.deviceId, &names)) return false;
    out->source = kGpuDbSourcePciIds;
    pciIdsProductName(key.vendorId, names, out->name, sizeof(out->name), out->codename, sizeof(out->codename));
    copyText(out->dbName, sizeof(out->dbName), out->name);
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int lookupGpuDb(const GpuPciKey& key, GpuDbInfo* out) {
    if (out == nullptr) return kGpuDbSourceNone;
    *out = GpuDbInfo();
    if (fromClassic(key, out) || fromModern(key, out) || fromPciIds(key, out)) return out->source;
    *out = GpuDbInfo();
    return kGpuDbSourceNone;
}

const GpuDbInfo& gpuRecordDbInfo(const GpuRecord& gpu) {
    if (!gpu.dbLooked) {
        GpuPciKey key;
        key.vendorId = gpu.vendorId;
        key.deviceId = gpu.deviceId;
        key.revisionId = gpu.revisionId;
        key.subVendorId = gpu.subVendorId;
        key.subDeviceId = gpu.subDeviceId;
        lookupGpuDb(key, &gpu.db);
        gpu.dbLooked = true;
    }
    return gpu.db;
}

bool nameGpuRecordFromDb(GpuRecord& gpu) {
    const GpuDbInfo& db = gpuRecordDbInfo(gpu);
    if (db.source == kGpuDbSourceNone) return false;
    copyText(gpu.name, sizeof(gpu.name), db.name);
    if (db.codename[0] || db.source == kGpuDbSourceClassic)
        copyText(gpu.codename, sizeof(gpu.codename), db.codename);
    return true;
}

int parsePciRevision(const char* text, size_t size) {
    if (text == nullptr) return -1;
    const size_t n = strnlen(text, size);
    for (size_t i = 0; i + 6 <= n; ++i) {
        if (i > 0 && text[i - 1] == '&' && (text[i] == 'R' || text[i] == 'r') && (text[i + 1] == 'E' || text[i + 1] == 'e') &&
            (text[i + 2] == 'V' || text[i + 2] == 'v') && text[i + 3] == '_') {
            const int hi = hexValue(text[i + 4]), lo = hexValue(text[i + 5]);
            if (hi < 0 || lo < 0) return -1;
            return hi * 16 + lo;
        }
    }
    return -1;
}

}  // namespace Pelicornm

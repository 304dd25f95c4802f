// The modern GPU table and its lookup.
#include "gpudb/GpuDbModern.h"

namespace Pelicornm {

namespace {

// The generated rows, then an end row (so that the table is never empty).
constexpr ModernGpuRow kModernRows[] = {
#include "GpuDbModernRows.inc"
    {0, 0, -1, -1, -1, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, 0},
};

constexpr int kModernRowCount = static_cast<int>(sizeof(kModernRows) / sizeof(kModernRows[0])) - 1;

// 0: no match; otherwise 1 plus one for each of revision and subsystem given by
// the row (and equal).
int matchScore(const ModernGpuRow& r, int vendorId, int deviceId, int revisionId, int subVendorId,
               int subDeviceId) {
    if (r.vendorId != vendorId || r.deviceId != deviceId) return 0;
    int score = 1;
    if (r.revisionId >= 0) {
        if (r.revisionId != revisionId) return 0;
        ++score;
    }
    if (r.subVendorId >= 0) {
        if (r.subVendorId != subVendorId || r.subDeviceId != subDeviceId) return 0;
        ++score;
    }
    return score;
}

}  // namespace

const ModernGpuRow* findModernGpuRow(int vendorId, int deviceId, int revisionId, int subVendorId,
                                     int subDeviceId) {
    if (vendorId <= 0 || deviceId <= 0) return nullptr;
    const ModernGpuRow* best = nullptr;
    int bestScore = 0;
    for (int i = 0; i < kModernRowCount; ++i) {
        const int s = matchScore(kModernRows[i], vendorId, deviceId, revisionId, subVendorId, subDeviceId);
        if (s > bestScore) {
            best = &kModernRows[i];
            bestScore = s;
        }
    }
    return best;
}

int getModernGpuRowCount() { return kModernRowCount; }

const ModernGpuRow* getModernGpuRow(int index) {
    return index >= 0 && index < kModernRowCount ? &kModernRows[index] : nullptr;
}

}  // namespace Pelicornm

// Board makers by PCI subsystem vendor ID: the "Sub device ID" field's
// format. Data, one row per maker.
#pragma once
#include <cstddef>

namespace quarvel {

struct BoardMaker {
    int subVendorId;
    const char* format;  // printf format taking sub-vendor and sub-device IDs
};

extern const BoardMaker kBoardMakers[];
extern const size_t kBoardMakerCount;

// The format for a sub-vendor ID: its row's, or "%.4X-%.4X" for any other.
const char* boardMakerFormat(int subVendorId);
// The field's text: the format filled with both IDs.
void formatBoardMaker(char* out, size_t size, int subVendorId, int subDeviceId);

} // namespace quarvel

#include "pages/BoardMakers.h"

#include <cstdio>

namespace quarvel {

const BoardMaker kBoardMakers[] = {
    {0x10DE, "NVIDIA (%.4X-%.4X)"},
    {0x1002, "AMD (%.4X-%.4X)"},
    {0x5333, "S3 (%.4X-%.4X)"},
    {0x8086, "Intel (%.4X-%.4X)"},
    {0x3842, "EVGA (%.4X-%.4X)"},
    {0x1462, "MSI (%.4X-%.4X)"},
    {0x1043, "ASUS (%.4X-%.4X)"},
    {0x1048, "ELSA (%.4X-%.4X)"},
    {0x105B, "Foxconn (%.4X-%.4X)"},
    {0x107D, "Leadtek (%.4X-%.4X)"},
    {0x19DA, "Zotac (%.4X-%.4X)"},
    {0x1458, "Gigabyte (%.4X-%.4X)"},
    {0x1569, "Palit (%.4X-%.4X)"},
    {0x174B, "Sapphire(%.4X-%.4X)"},
    {0x1682, "XFX(%.4X-%.4X)"},
    {0x103C, "HP(%.4X-%.4X)"},
};
const size_t kBoardMakerCount = sizeof kBoardMakers / sizeof kBoardMakers[0];

const char* boardMakerFormat(int subVendorId)
{
    for (size_t i = 0; i < kBoardMakerCount; ++i)
        if (kBoardMakers[i].subVendorId == subVendorId)
            return kBoardMakers[i].format;
    return "%.4X-%.4X";
}

void formatBoardMaker(char* out, size_t size, int subVendorId, int subDeviceId)
{
    snprintf(out, size, boardMakerFormat(subVendorId), static_cast<unsigned>(subVendorId),
             static_cast<unsigned>(subDeviceId));
}

} // namespace quarvel

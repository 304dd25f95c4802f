#include "core/EngineCore.h"

#include <cstring>

namespace Pelicornm {

int gpuVendorFromPciVendor(int pciVendorId) {
    switch (pciVendorId) {
    case 0x10DE: return kGpuVendorNvidia;
    case 0x1002: return kGpuVendorAmd;
    case 0x5333: return kGpuVendorS3;
    case 0x8086: return kGpuVendorIntel;
    default: return kGpuVendorOther;
    }
}

int gpuVendorFromGlVendor(const char* glVendor) {
    if (!glVendor) return kGpuVendorOther;
    if (std::strstr(glVendor, "NVIDIA")) return kGpuVendorNvidia;
    if (std::strstr(glVendor, "ATI")) return kGpuVendorAmd;
    if (std::strstr(glVendor, "S3")) return kGpuVendorS3;
    return kGpuVendorOther;
}

void EngineCore::resetGlDefaults() {
    gl = GlBlock();
    win.colorBits = 32;
    win.depthBits = 24;
    win.stencilBits = 8;
}

}  // namespace Pelicornm

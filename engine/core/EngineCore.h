// The engine's state behind one render window: every probe writes its group
// here, the facade's getters read from here (directly or from the snapshot).
#pragma once

#include "adapter/DisplayBlock.h"
#include "amd/AdlBlock.h"
#include "nvidia/NvidiaBlocks.h"
#include "opengl/GlBlock.h"
#include "system/SystemBlock.h"

namespace Pelicornm {

enum GpuVendor : int {
    kGpuVendorNone = 0,
    kGpuVendorNvidia = 1,
    kGpuVendorAmd = 2,
    kGpuVendorS3 = 3,
    kGpuVendorIntel = 4,
    kGpuVendorOther = 5,
};

// GpuVendor of a PCI vendor ID.
int gpuVendorFromPciVendor(int pciVendorId);
// GpuVendor derived from a GL_VENDOR string (used when no display device was found).
int gpuVendorFromGlVendor(const char* glVendor);

struct EngineCore {
    int vendorKind = kGpuVendorNone;
    AdapterStrings adapter;
    GlBlock gl;
    NvCplBlock cpl;
    SystemBlock sys;
    PrimaryDisplayDevice display;
    NvapiBlock nvapi;
    NvmlBlock nvml;
    AdlBlock adl;
    GlWindowState win;

    bool hasCapability(int index) const {
        return index >= 0 && index < kGlCapabilityCount && gl.capabilities[index] != 0;
    }
    void setCapability(int index, bool on) {
        if (index >= 0 && index < kGlCapabilityCount) gl.capabilities[index] = on ? 1 : 0;
    }
    // Back to the OpenGL defaults (version 1.1, no capabilities, default limits).
    void resetGlDefaults();
};

}  // namespace Pelicornm

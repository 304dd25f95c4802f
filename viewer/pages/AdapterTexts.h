// The graphics adapter page: its texts and its fill, as plain functions over
// the engine's facade (PageFacade) and the compute inventories
// (ComputeFacts). The dialog procedure (AdapterPage.cpp) writes the result.
#pragma once
#include <cstddef>

#include "pages/ComputeFacts.h"
#include "pages/PageFacade.h"
#include "pages/PageFill.h"

namespace quarvel {

// Group 1007's caption by vendor kind, physical and logical GPU counts and
// ADL adapter count.
void formatAdapterGroupCaption(char* out, size_t size, int vendorKind, int physicalGpus, int logicalGpus,
                               int adlAdapters);
// The memory in use of the newer interfaces' record, "25.0% (6144 MB)";
// false without both the used and the total memory.
bool formatMemoryInUse(char* out, size_t size, const Pelicornm::LiveSensors& live);
// "%d%% / %dRPM", "%d%%" or "N/A".
void formatFanText(char* out, size_t size, float percent, float rpm);
// Field 1011: "n/a", "%d", "Arr.vp,%dpp" or "%dvp,%dpp".
void formatShaderUnits(char* out, size_t size, int cores, int vertexUnits, int pixelUnits);
// Field 1036: "%dW" or "N/A".
void formatTdp(char* out, size_t size, int watts);
// Field 1136 (NVIDIA): "%s, %d-bit", the name, "%d-bit" or "N/A".
void formatMemoryType(char* out, size_t size, const char* typeName, int busBits);
// Field 1035.
void formatOpenGlSummary(char* out, size_t size, int major, int minor, const char* glslVersion, int extensions,
                         int glExtensions, int wglExtensions);
// Fields 1038 and 1039.
void formatOpenClSummary(char* summary, size_t summarySize, char* deviceCount, size_t countSize,
                         const ComputeFacts& facts);
// Field 1040.
void formatCudaSummary(char* out, size_t size, const ComputeFacts& facts);

// The three compute checkboxes.
struct ComputeCheckboxes {
    bool openClChecked = false;
    char openClText[32] = {};
    bool cudaChecked = false;
    bool physxChecked = false;
    char physxText[32] = {};
};
ComputeCheckboxes computeCheckboxes(const ComputeFacts& facts, int physxVersion, bool physxHardware);

// What the fill decides besides the fields.
struct AdapterFillResult {
    char rendererName[256] = {};
    char driverText[256] = {};
    bool titleTemperatureEnabled = false;
};

// Which probes' facts a fill may read; the fields of the others read "..."
// until their facts arrive.
struct AdapterFactsReady {
    bool openGl = true;
    bool openCl = true;
    bool cuda = true;
};

// The live fields (fan, load, clocks, voltage) of GPU 0.
void fillAdapterLive(PageFacade& engine, PageFill* fill);
// The whole fill: the reduced one without a primary adapter, else every
// field in order (the live ones included).
void fillAdapter(PageFacade& engine, const ComputeFacts& facts, PageFill* fill, AdapterFillResult* result,
                 const AdapterFactsReady& ready = AdapterFactsReady());
// The fields of the OpenGL, OpenCL and CUDA facts alone (the whole fill
// writes them too): written again as each probe's facts arrive.
void fillAdapterProbeFields(PageFacade& engine, const ComputeFacts& facts, const AdapterFactsReady& ready,
                            PageFill* fill);

} // namespace quarvel

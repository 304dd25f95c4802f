// The demo catalogues: the OpenGL table (11 entries) and the OpenCL table
// (8 entries, each demo twice: GPU then CPU). The index is what the main
// window's combo boxes store as item data and what the launchers receive.
#pragma once

namespace quarvel {

struct DemoInfo {
    char title[256];
    char description[512];
    char benchmarkLink[512];  // empty when there is no full benchmark
};

constexpr int kGlDemoCount = 11;
constexpr int kClDemoCount = 8;

extern const DemoInfo GlDemoCatalogue[kGlDemoCount];
extern const DemoInfo ClDemoCatalogue[kClDemoCount];

// The table and index of the demo being launched: set by every launch before
// the options dialog opens; read by that dialog and the demo window's titles.
extern const DemoInfo* currentCatalogue;
extern int currentDemoIndex;

// The entry currentCatalogue[currentDemoIndex], or null when unset.
const DemoInfo* currentDemoInfo();

} // namespace quarvel

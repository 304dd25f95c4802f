// "GL 2.1 - Furry Cube": a tumbling cube covered with fur drawn as 100
// blended shells over a background picture.
#pragma once
#include <cstddef>

#include "demos/framework/DemoSlot.h"

namespace quarvel {

// FurSettings (fixed).
constexpr float kFurMaxLength = 20.0f;
constexpr int kFurShellCount = 100;
constexpr int kFurNoiseTextureCount = 10;
constexpr int kFurNoiseTextureSize = 512;
constexpr int kFurHairCount = 350000;

// Texels (float RGBA, size x size) of shell noise texture `index` (0..9):
// the ground (e, e, e, 0) with e = index / 10 clamped to 0.3 .. 0.9, then
// trunc(350000 x (1 - index / 10)) hairs (d, d, d, 1 - d) at positions
// drawn from the calling thread's generator seeded with that count. Returns
// the hair count.
int furFillNoiseTexels(int index, float* rgba, int size);

// The thread routine (GL catalogue entry 3).
void furDemoThread(DemoSlot& slot);

} // namespace quarvel

// High-dynamic-range cube maps from one Radiance RGBE picture laid out as a
// cross: vertical (3 faces wide, 4 high) or horizontal (4 wide, 3 high).
#pragma once
#include <cstddef>
#include <cstdint>

#include "nuvra/kdImage.h"

namespace Kalidor_nsp {

class kdCubeMap;

enum kdRgbeResult {
    KD_RGBE_OK = 0,
    KD_RGBE_IO = 1,          // file missing or unreadable
    KD_RGBE_NOT_RGBE = 2,    // not a Radiance picture
    KD_RGBE_BAD_DATA = 3,    // header or pixel data malformed or truncated
    KD_RGBE_TOO_LARGE = 4,   // sizes above the library's maxima
    KD_RGBE_NOT_CROSS = 5    // sides are not 3:4 or 4:3 with a whole face size
};

class kdRgbeReader {
public:
    // Reads the header and walks every scanline (flat or run-length) without
    // decoding: KD_RGBE_OK only when the pixel data is complete for the
    // stated size. Sizes are checked before anything is allocated.
    static kdRgbeResult check(const uint8_t* data, size_t size, int* width, int* height);
    // Decodes RGBE bytes (float RGBA, alpha 1), rows top to bottom.
    static kdRgbeResult decode(const uint8_t* data, size_t size, kdImage& out);
    // Splits a cross picture into six square faces in kdCubeFace order (+x,
    // -x, +y, -y, +z, -z), each as seen from the centre of the cube with the
    // orientation OpenGL cube maps sample. False when the sides do not form
    // a cross.
    static bool splitCross(const kdImage& cross, kdImage faces[6]);
    // Reads the file and splits it. The result code says why it failed.
    static kdRgbeResult loadCrossFaces(const char* path, kdImage faces[6]);
    // Reads the cross and makes a float cube map of it (a render window must
    // be current). Null on failure, with the reason in the trace log.
    static kdCubeMap* loadRGBECubeMap(const char* path);
    static const char* resultText(kdRgbeResult r);
};

} // namespace Kalidor_nsp

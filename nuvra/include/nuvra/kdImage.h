// Picture decoding (JPEG, PNG, Radiance RGBE) into float RGBA texels, with
// the size checked against sane maxima before anything is allocated. No
// OpenGL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kalidor_nsp {

struct kdImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // width * height * 4, rows top to bottom

    // Largest side and texel count the library decodes.
    static const int kMaxSide = 16384;
    static const size_t kMaxTexels = 64u * 1024u * 1024u;
    static const size_t kMaxFileBytes = 256u * 1024u * 1024u;

    // Picture file bytes (JPEG, PNG, RGBE...) to texels; 8-bit pictures give
    // components in 0..1, RGBE pictures their linear values. False on failure.
    bool decode(const uint8_t* data, size_t size);
    bool load(const char* path);
    // Fills with one colour.
    bool makeBlank(int w, int h, float r, float g, float b, float a);
    float* texel(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const float* texel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Rows swapped top to bottom (OpenGL wants the bottom row first).
    void flipVertical();

    static bool sizeOk(int w, int h);
};

} // namespace Kalidor_nsp

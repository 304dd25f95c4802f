#include "nuvra/kdImage.h"

#include <cstring>

#include "nuvra/kd3dsReader.h"
#include "nuvra/kdRgbeReader.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Kalidor_nsp {

bool kdImage::sizeOk(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && size_t(w) * size_t(h) <= kMaxTexels;
}

bool kdImage::decode(const uint8_t* data, size_t size)
{
    width = height = 0;
    rgba.clear();
    if (!data || size == 0 || size > kMaxFileBytes || size > 0x7fffffffu)
        return false;
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(size);
    if (!stbi_info_from_memory(data, len, &w, &h, &comp) || !sizeOk(w, h))
        return false;
    if (stbi_is_hdr_from_memory(data, len)) {
        float* px = stbi_loadf_from_memory(data, len, &w, &h, &comp, 4);
        if (!px) return false;
        rgba.assign(px, px + size_t(w) * h * 4);
        stbi_image_free(px);
    } else {
        unsigned char* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
        if (!px) return false;
        rgba.resize(size_t(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = px[i] / 255.0f;
        stbi_image_free(px);
    }
    width = w;
    height = h;
    return true;
}

bool kdImage::load(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!kdReadFile(path, kMaxFileBytes, bytes))
        return false;
    return decode(bytes.data(), bytes.size());
}

bool kdImage::makeBlank(int w, int h, float r, float g, float b, float a)
{
    if (!sizeOk(w, h))
        return false;
    width = w;
    height = h;
    rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return true;
}

void kdImage::flipVertical()
{
    const size_t row = size_t(width) * 4;
    std::vector<float> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        float* a = &rgba[size_t(y) * row];
        float* b = &rgba[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row * sizeof(float));
        std::memcpy(a, b, row * sizeof(float));
        std::memcpy(b, tmp.data(), row * sizeof(float));
    }
}

kdRgbeResult kdRgbeReader::decode(const uint8_t* data, size_t size, kdImage& out)
{
    out = kdImage();
    if (!data || size == 0)
        return KD_RGBE_BAD_DATA;
    if (size > kdImage::kMaxFileBytes || size > 0x7fffffffu)
        return KD_RGBE_TOO_LARGE;
    const int len = static_cast<int>(size);
    if (!stbi_is_hdr_from_memory(data, len))
        return KD_RGBE_NOT_RGBE;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return KD_RGBE_BAD_DATA;
    if (!kdImage::sizeOk(w, h))
        return KD_RGBE_TOO_LARGE;
    // The pixel data needs at least 4 bytes per texel unless run-length
    // encoded: stb reports a truncated scanline as a failure.
    if (!out.decode(data, size))
        return KD_RGBE_BAD_DATA;
    return KD_RGBE_OK;
}

bool kdRgbeReader::splitCross(const kdImage& cross, kdImage faces[6])
{
    const int w = cross.width, h = cross.height;
    if (w <= 0 || h <= 0 || cross.rgba.size() != size_t(w) * h * 4)
        return false;
    bool vertical = (w % 3 == 0 && h % 4 == 0 && w / 3 == h / 4);
    bool horizontal = (w % 4 == 0 && h % 3 == 0 && w / 4 == h / 3);
    if (!vertical && !horizontal)
        return false;
    const int f = vertical ? w / 3 : w / 4;
    // Cell (column, row) of each face in the cross, in kdCubeFace order.
    // The faces are cut out as seen from inside the cube, with +y up for the
    // side faces; OpenGL's cube-map convention then flips them (below).
    static const int vCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
    static const int hCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    for (int i = 0; i < 6; ++i) {
        const int* cell = vertical ? vCells[i] : hCells[i];
        kdImage& face = faces[i];
        face.width = face.height = f;
        face.rgba.assign(size_t(f) * f * 4, 0.0f);
        for (int y = 0; y < f; ++y)
            for (int x = 0; x < f; ++x) {
                int sx = cell[0] * f + x, sy = cell[1] * f + y;
                // The back face of a vertical cross is stored upside down
                // (the cross folds over the bottom).
                if (vertical && i == 5) {
                    sx = cell[0] * f + (f - 1 - x);
                    sy = cell[1] * f + (f - 1 - y);
                }
                std::memcpy(face.texel(x, y), cross.texel(sx, sy), 4 * sizeof(float));
            }
    }
    return true;
}

kdRgbeResult kdRgbeReader::loadCrossFaces(const char* path, kdImage faces[6])
{
    std::vector<uint8_t> bytes;
    FILE* probe = path ? std::fopen(path, "rb") : nullptr;
    if (!probe)
        return KD_RGBE_IO;
    std::fclose(probe);
    if (!kdReadFile(path, kdImage::kMaxFileBytes, bytes))
        return KD_RGBE_TOO_LARGE;
    kdImage cross;
    kdRgbeResult r = decode(bytes.data(), bytes.size(), cross);
    if (r != KD_RGBE_OK)
        return r;
    return splitCross(cross, faces) ? KD_RGBE_OK : KD_RGBE_NOT_CROSS;
}

const char* kdRgbeReader::resultText(kdRgbeResult r)
{
    switch (r) {
    case KD_RGBE_OK: return "ok";
    case KD_RGBE_IO: return "file not readable";
    case KD_RGBE_NOT_RGBE: return "not a Radiance RGBE picture";
    case KD_RGBE_BAD_DATA: return "malformed or truncated picture";
    case KD_RGBE_TOO_LARGE: return "picture too large";
    case KD_RGBE_NOT_CROSS: return "picture is not a cube-map cross";
    }
    return "unknown";
}

} // namespace Kalidor_nsp

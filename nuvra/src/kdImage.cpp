/*
 * Turns picture files into float RGBA images and checks Radiance RGBE files before decoding them.
 * kdImage reads a file into memory and checks its size and dimensions with stb_image's header
 * probe. It then decodes to four floats per texel, keeping HDR values as they are and scaling
 * 8-bit values to 0..1. kdRgbeReader walks an RGBE file's header, resolution line and scanlines by
 * hand to classify it, lets kdImage::decode do the decoding and compares the sizes. A vertical or
 * horizontal cube-map cross can then be cut into six square faces.
 */
#include "nuvra/kdImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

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
// With STBI_NO_STDIO, stb decodes only from memory, and it refuses any picture with a side above
// this value.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Kalidor_nsp {

bool kdImage::sizeOk(int w, int h)
{
    // The product is taken in size_t, so two sides near the int range cannot overflow before the
    // texel limit is checked.
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && size_t(w) * size_t(h) <= kMaxTexels;
}

bool kdImage::decode(const uint8_t* data, size_t size)
{
    // The image is emptied first, so every failure leaves a 0x0 image; the swap also frees the old
    // buffer's capacity.
    width = height = 0;
    std::vector<float>().swap(rgba);
    // stb takes the length as an int, hence the 0x7fffffff bound beside kMaxFileBytes.
    if (!data || size == 0 || size > kMaxFileBytes || size > 0x7fffffffu)
        return false;
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(size);
    // The header probe rejects oversized pictures before any pixel memory is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp) || !sizeOk(w, h))
        return false;
    // A picture within the limits may still not fit in memory (a 32-bit
    // process above all): a failed allocation is a picture not decoded.
    struct StbFree {
        void operator()(void* p) const { stbi_image_free(p); }
    };
    try {
        if (stbi_is_hdr_from_memory(data, len)) {
            // The final 4 asks stb for four channels whatever the file holds, so comp is not used
            // further; the deleter hands the buffer back to stb.
            std::unique_ptr<float, StbFree> px(stbi_loadf_from_memory(data, len, &w, &h, &comp, 4));
            if (!px) return false;
            rgba.assign(px.get(), px.get() + size_t(w) * h * 4);
        } else {
            std::unique_ptr<unsigned char, StbFree> px(stbi_load_from_memory(data, len, &w, &h, &comp, 4));
            if (!px) return false;
            rgba.resize(size_t(w) * h * 4);
            // An 8-bit value of 255 becomes 1.0 and 128 becomes about 0.502.
            for (size_t i = 0; i < rgba.size(); ++i)
                rgba[i] = px.get()[i] / 255.0f;
        }
    } catch (const std::bad_alloc&) {
        // assign or resize may throw after rgba has changed; it is emptied so the image stays 0x0
        // with no texels.
        std::vector<float>().swap(rgba);
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool kdImage::load(const char* path)
{
    std::vector<uint8_t> bytes;
    // kdReadFile gets the same byte limit that decode enforces.
    if (!kdReadFile(path, kMaxFileBytes, bytes))
        return false;
    return decode(bytes.data(), bytes.size());
}

bool kdImage::makeBlank(int w, int h, float r, float g, float b, float a)
{
    if (!sizeOk(w, h))
        return false;
    try {
        rgba.resize(size_t(w) * h * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    height = h;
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
    // Row y swaps with row height-1-y. For height 5, rows 0 and 4 swap, then 1 and 3, and row 2
    // stays; a 0x0 image is left untouched.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(&rgba[size_t(y) * row], &rgba[size_t(y) * row] + row, &rgba[size_t(height - 1 - y) * row]);
}

// Validates the whole file without decoding pixels and returns its size through the optional
// pointers. The file must start with "#?RADIANCE\n" or "#?RGBE\n".
kdRgbeResult kdRgbeReader::check(const uint8_t* data, size_t size, int* width, int* height)
{
    if (!data || size < 11)
        return KD_RGBE_NOT_RGBE;
    if (size > kdImage::kMaxFileBytes)
        return KD_RGBE_TOO_LARGE;
    if (std::memcmp(data, "#?RADIANCE\n", 11) != 0 && (size < 7 || std::memcmp(data, "#?RGBE\n", 7) != 0))
        return KD_RGBE_NOT_RGBE;
    // Header lines up to an empty line, each at most 1024 bytes.
    size_t pos = 0;
    bool formatOk = false;
    for (;;) {
        size_t end = pos;
        // A header line is read until a newline or 1024 bytes; a longer line has no newline at
        // that point and fails just below.
        while (end < size && data[end] != '\n' && end - pos < 1024)
            ++end;
        if (end >= size || data[end] != '\n')
            return KD_RGBE_BAD_DATA;
        if (end == pos)
            break;  // empty line
        if (end - pos == 22 && std::memcmp(data + pos, "FORMAT=32-bit_rle_rgbe", 22) == 0)
            formatOk = true;
        else if (end - pos >= 7 && std::memcmp(data + pos, "FORMAT=", 7) == 0)
            return KD_RGBE_BAD_DATA;  // another format (XYZ is not read)
        pos = end + 1;
    }
    if (!formatOk)
        return KD_RGBE_BAD_DATA;
    // Skips the newline of the empty line that ends the header.
    pos += 1;
    // Resolution line: "-Y <height> +X <width>".
    char line[64] = {};
    size_t n = 0;
    // Copies at most 63 chars, so line keeps its terminating zero.
    while (pos + n < size && data[pos + n] != '\n' && n + 1 < sizeof line) {
        line[n] = static_cast<char>(data[pos + n]);
        ++n;
    }
    if (pos + n >= size || data[pos + n] != '\n')
        return KD_RGBE_BAD_DATA;
    pos += n + 1;
    long h = 0, w = 0;
    char tail = 0;
    // Exactly two conversions are required: "-Y 512 +X 768" gives 2, while any text after the
    // width fills tail and gives 3.
    if (std::sscanf(line, "-Y %ld +X %ld%c", &h, &w, &tail) != 2)
        return KD_RGBE_BAD_DATA;
    // Each side is capped at 1<<20 before the int cast, so a huge long cannot wrap to a small or
    // negative int and slip past sizeOk.
    if (h <= 0 || w <= 0 || !kdImage::sizeOk(static_cast<int>(std::min(w, 1L << 20)), static_cast<int>(std::min(h, 1L << 20))))
        return KD_RGBE_TOO_LARGE;
    // Scanlines.
    for (long y = 0; y < h; ++y) {
        if (pos + 4 > size)
            return KD_RGBE_BAD_DATA;
        // A run-length scanline begins 2, 2, then the width as a big-endian 16-bit value with its
        // top bit clear, and only widths 8..32767 use it. Any other scanline is taken as w flat
        // 4-byte texels.
        const bool rle = w >= 8 && w < 32768 && data[pos] == 2 && data[pos + 1] == 2 && (data[pos + 2] & 0x80) == 0;
        if (!rle) {
            if (size - pos < size_t(w) * 4)
                return KD_RGBE_BAD_DATA;
            pos += size_t(w) * 4;
            continue;
        }
        // For w 768 the two bytes must be 3 and 0.
        if (((data[pos + 2] << 8) | data[pos + 3]) != w)
            return KD_RGBE_BAD_DATA;
        pos += 4;
        // Run-length data holds the four components one after another, each covering w bytes.
        for (int c = 0; c < 4; ++c) {
            long x = 0;
            while (x < w) {
                if (pos >= size)
                    return KD_RGBE_BAD_DATA;
                int count = data[pos++];
                // A count above 128 repeats the next byte count-128 times, so 130 followed by 7
                // gives two 7s. A count of 1..128 is followed by that many literal bytes.
                if (count > 128) {
                    count -= 128;
                    if (pos >= size || x + count > w)
                        return KD_RGBE_BAD_DATA;
                    pos += 1;
                } else {
                    if (count == 0 || x + count > w || size - pos < size_t(count))
                        return KD_RGBE_BAD_DATA;
                    pos += count;
                }
                x += count;
            }
        }
    }
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    return KD_RGBE_OK;
}

kdRgbeResult kdRgbeReader::decode(const uint8_t* data, size_t size, kdImage& out)
{
    // out is reset first so any failure leaves it empty.
    out = kdImage();
    if (size > 0x7fffffffu)
        return KD_RGBE_TOO_LARGE;
    int w = 0, h = 0;
    kdRgbeResult r = check(data, size, &w, &h);
    if (r != KD_RGBE_OK)
        return r;
    // stb decodes the pixels; a size that differs from the hand-parsed header counts as bad data.
    if (!out.decode(data, size) || out.width != w || out.height != h)
        return KD_RGBE_BAD_DATA;
    return KD_RGBE_OK;
}

bool kdRgbeReader::splitCross(const kdImage& cross, kdImage faces[6])
{
    const int w = cross.width, h = cross.height;
    // A buffer whose length does not match the size would let texel reads run past the data, so it
    // is rejected here.
    if (w <= 0 || h <= 0 || cross.rgba.size() != size_t(w) * h * 4)
        return false;
    // A vertical cross is 3 faces wide and 4 tall, a horizontal one 4 wide and 3 tall. For
    // example, 768x1024 is vertical with f 256; no size satisfies both tests.
    bool vertical = (w % 3 == 0 && h % 4 == 0 && w / 3 == h / 4);
    bool horizontal = (w % 4 == 0 && h % 3 == 0 && w / 4 == h / 3);
    if (!vertical && !horizontal)
        return false;
    const int f = vertical ? w / 3 : w / 4;
    // All six faces are allocated before any copy and all reset on failure, so none is left
    // half-made.
    try {
        for (int i = 0; i < 6; ++i)
            faces[i].rgba.assign(size_t(f) * f * 4, 0.0f);
    } catch (const std::bad_alloc&) {
        for (int i = 0; i < 6; ++i)
            faces[i] = kdImage();
        return false;
    }
    // Cell (column, row) of each face in the cross, in kdCubeFace order.
    // The faces are cut out as seen from inside the cube, with +y up for the
    // side faces; OpenGL's cube-map convention then flips them (below).
    static const int vCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
    // Only the last face differs: it sits at (1,3) below a vertical cross and at (3,1) on the
    // right of a horizontal one.
    static const int hCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    for (int i = 0; i < 6; ++i) {
        const int* cell = vertical ? vCells[i] : hCells[i];
        kdImage& face = faces[i];
        face.width = face.height = f;
        for (int y = 0; y < f; ++y)
            for (int x = 0; x < f; ++x) {
                int sx = cell[0] * f + x, sy = cell[1] * f + y;
                // The back face of a vertical cross is stored upside down
                // (the cross folds over the bottom).
                if (vertical && i == 5) {
                    // For f 256, x 0 reads column 255 of the cell and y 0 reads the cell's last
                    // row, a 180-degree turn.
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
    // Opening the path first tells an unreadable file (KD_RGBE_IO) apart; any failure of
    // kdReadFile after that is reported as too large.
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
    // Values outside the enum get "unknown".
    return "unknown";
}

} // namespace Kalidor_nsp

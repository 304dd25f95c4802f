// Captured pixels and what the driver computes from them: 24-bit BMP files,
// region hashes, pixel statistics and change counts. Pure code; the capture
// itself lives in the Win32 layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UiScript.h"

namespace uidriver {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top-down rows, 3 bytes per pixel (R, G, B), no padding

    Rgb at(int x, int y) const;
    void set(int x, int y, const Rgb& c);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

Image makeImage(int width, int height, const Rgb& fill);

// A 24-bit uncompressed BMP (bottom-up rows padded to 4 bytes).
std::vector<std::uint8_t> encodeBmp24(const Image& image);
bool decodeBmp24(const std::vector<std::uint8_t>& bytes, Image& image);

// Sub-rectangle; false when it does not lie inside the image.
bool crop(const Image& image, int x, int y, int w, int h, Image& out);

// 64-bit FNV-1a over the size and the pixels, as 16 hex digits.
std::string regionHash(const Image& image);

struct PixelStats {
    long long pixels = 0;
    long long distinct = 0;  // distinct colours
    Rgb dominant;            // most frequent colour (first seen on a tie)
    double dominantShare = 0;
    Rgb mean;
    double matchShare = 0;  // share within tolerance of the wanted colour
};
PixelStats pixelStats(const Image& image, const Rgb* wanted, int tolerance);
std::string formatPixelStats(const PixelStats& stats, bool withMatch);

// Largest per-channel difference is at most tolerance.
bool coloursClose(const Rgb& a, const Rgb& b, int tolerance);

// Pixels that differ between two images of the same size; -1 when the sizes
// differ.
long long differingPixels(const Image& a, const Image& b);

}  // namespace uidriver

#include "UiImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace uidriver {

namespace {

void put16(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get16(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

const size_t kHeaderSize = 14 + 40;

std::uint32_t key(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]; }

}  // namespace

Rgb Image::at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    Rgb c;
    c.r = p[0];
    c.g = p[1];
    c.b = p[2];
    return c;
}

void Image::set(int x, int y, const Rgb& c) {
    std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.b);
}

Image makeImage(int width, int height, const Rgb& fill) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) img.set(x, y, fill);
    }
    return img;
}

std::vector<std::uint8_t> encodeBmp24(const Image& image) {
    const size_t stride = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t(3);
    const size_t dataSize = stride * image.height;
    std::vector<std::uint8_t> b(kHeaderSize + dataSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(kHeaderSize));
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(image.width));
    put32(b, 22, static_cast<std::uint32_t>(image.height));  // positive: bottom-up rows
    put16(b, 26, 1);
    put16(b, 28, 24);
    put32(b, 30, 0);  // BI_RGB
    put32(b, 34, static_cast<std::uint32_t>(dataSize));
    put32(b, 38, 2835);  // 72 dpi
    put32(b, 42, 2835);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = &b[kHeaderSize + stride * (image.height - 1 - y)];
        const std::uint8_t* src = &image.rgb[static_cast<size_t>(y) * image.width * 3];
        for (int x = 0; x < image.width; ++x) {
            row[x * 3 + 0] = src[x * 3 + 2];  // BMP stores blue, green, red
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    return b;
}

bool decodeBmp24(const std::vector<std::uint8_t>& b, Image& image) {
    if (b.size() < kHeaderSize || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t offset = get32(b, 10);
    const std::int32_t w = static_cast<std::int32_t>(get32(b, 18));
    const std::int32_t h = static_cast<std::int32_t>(get32(b, 22));
    if (get16(b, 28) != 24 || get32(b, 30) != 0 || w <= 0 || h == 0 || w > 65536 || h > 65536 || h < -65536) {
        return false;
    }
    const int height = h < 0 ? -h : h;
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    if (offset > b.size() || b.size() - offset < stride * height) return false;
    image.width = w;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(w) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        const int srcRow = h > 0 ? height - 1 - y : y;
        const std::uint8_t* row = &b[offset + stride * srcRow];
        for (int x = 0; x < w; ++x) {
            Rgb c;
            c.b = row[x * 3];
            c.g = row[x * 3 + 1];
            c.r = row[x * 3 + 2];
            image.set(x, y, c);
        }
    }
    return true;
}

bool crop(const Image& image, int x, int y, int w, int h, Image& out) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > image.width - w || y > image.height - h) return false;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* src = &image.rgb[(static_cast<size_t>(y + r) * image.width + x) * 3];
        std::copy(src, src + static_cast<size_t>(w) * 3, &out.rgb[static_cast<size_t>(r) * w * 3]);
    }
    return true;
}

std::string regionHash(const Image& image) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](std::uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ULL;
    };
    for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(image.width >> (8 * i)));
    for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(image.height >> (8 * i)));
    for (std::uint8_t byte : image.rgb) mix(byte);
    char buf[20];
    snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool coloursClose(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

PixelStats pixelStats(const Image& image, const Rgb* wanted, int tolerance) {
    PixelStats s;
    s.pixels = static_cast<long long>(image.width) * image.height;
    if (s.pixels == 0) return s;
    std::unordered_map<std::uint32_t, long long> counts;
    std::vector<std::uint32_t> order;  // first-seen order, for stable ties
    double sr = 0, sg = 0, sb = 0;
    long long matches = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const std::uint8_t* p = &image.rgb[i];
        auto it = counts.find(key(p));
        if (it == counts.end()) {
            counts.emplace(key(p), 1);
            order.push_back(key(p));
        } else {
            ++it->second;
        }
        sr += p[0];
        sg += p[1];
        sb += p[2];
        if (wanted) {
            Rgb c;
            c.r = p[0];
            c.g = p[1];
            c.b = p[2];
            if (coloursClose(c, *wanted, tolerance)) ++matches;
        }
    }
    s.distinct = static_cast<long long>(counts.size());
    std::uint32_t best = order.front();
    for (std::uint32_t k : order) {
        if (counts[k] > counts[best]) best = k;
    }
    s.dominant.r = static_cast<int>(best >> 16);
    s.dominant.g = static_cast<int>((best >> 8) & 0xFF);
    s.dominant.b = static_cast<int>(best & 0xFF);
    s.dominantShare = static_cast<double>(counts[best]) / s.pixels;
    s.mean.r = static_cast<int>(sr / s.pixels + 0.5);
    s.mean.g = static_cast<int>(sg / s.pixels + 0.5);
    s.mean.b = static_cast<int>(sb / s.pixels + 0.5);
    s.matchShare = static_cast<double>(matches) / s.pixels;
    return s;
}

std::string formatPixelStats(const PixelStats& s, bool withMatch) {
    char buf[256];
    int n = snprintf(buf, sizeof buf, "pixels:%lld distinct:%lld dominant:%s share:%.4f mean:%s", s.pixels, s.distinct,
                     formatColour(s.dominant).c_str(), s.dominantShare, formatColour(s.mean).c_str());
    if (withMatch && n > 0 && static_cast<size_t>(n) < sizeof buf) {
        snprintf(buf + n, sizeof buf - n, " match:%.4f", s.matchShare);
    }
    return buf;
}

long long differingPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long long n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
    }
    return n;
}

}  // namespace uidriver

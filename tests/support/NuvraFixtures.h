// Small 3DS and RGBE files written byte by byte after the formats'
// published layouts, for the reader tests and the fuzz target.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nuvra_fixtures {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

inline void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

inline void putF(Bytes& b, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(b, u);
}

inline void putStr(Bytes& b, const char* s)
{
    b.insert(b.end(), s, s + std::strlen(s) + 1);
}

// One chunk: id, length (6 + body), body.
inline Bytes chunk(unsigned id, const Bytes& body)
{
    Bytes b;
    put16(b, id);
    put32(b, uint32_t(6 + body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A 3DS file holding a material `mat` (diffuse 255,128,0; shininess 50 %)
// and one mesh `mesh`: a unit square of 4 vertices and 2 faces in the
// material, with texture coordinates.
inline Bytes square3ds(const char* mesh = "square", const char* mat = "square_mat")
{
    Bytes name;
    putStr(name, mat);
    Bytes rgb = {255, 128, 0};
    Bytes pct;
    put16(pct, 50);
    Bytes material = chunk(0xAFFF, cat({chunk(0xA000, name), chunk(0xA020, chunk(0x0011, rgb)),
                                        chunk(0xA040, chunk(0x0030, pct))}));
    Bytes verts;
    put16(verts, 4);
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (auto& v : p)
        for (float f : v)
            putF(verts, f);
    Bytes faces;
    put16(faces, 2);
    const unsigned f[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (auto& t : f) {
        put16(faces, t[0]);
        put16(faces, t[1]);
        put16(faces, t[2]);
        put16(faces, 7);
    }
    Bytes group;
    putStr(group, mat);
    put16(group, 2);
    put16(group, 0);
    put16(group, 1);
    faces = cat({faces, chunk(0x4130, group)});
    Bytes uv;
    put16(uv, 4);
    const float t[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& c : t) {
        putF(uv, c[0]);
        putF(uv, c[1]);
    }
    Bytes tri = chunk(0x4100, cat({chunk(0x4110, verts), chunk(0x4120, faces), chunk(0x4140, uv)}));
    Bytes objBody;
    putStr(objBody, mesh);
    Bytes object = chunk(0x4000, cat({objBody, tri}));
    Bytes version;
    put32(version, 3);
    return chunk(0x4D4D, cat({chunk(0x0002, version), chunk(0x3D3D, cat({material, object}))}));
}

// One RGBE texel of value m / 256 * 2^(e - 128) per component.
struct Rgbe {
    uint8_t r, g, b, e;
};

// A Radiance picture with flat (not run-length) scanlines, rows top first.
inline Bytes rgbeFlat(int w, int h, const std::vector<Rgbe>& texels)
{
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
    Bytes b(head.begin(), head.end());
    for (const Rgbe& t : texels)
        b.insert(b.end(), {t.r, t.g, t.b, t.e});
    return b;
}

// A vertical cross with faces of f x f texels: face k (cube-face order +x,
// -x, +y, -y, +z, -z) is the value (k + 1) / 8 in red, everywhere except
// its top-left texel as it lies in the file, which is 1.0 in green.
inline Bytes verticalCross(int f)
{
    const int w = 3 * f, h = 4 * f;
    // (column, row) of each face's cell.
    const int cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
    std::vector<Rgbe> px(size_t(w) * h, Rgbe{0, 0, 0, 0});
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < f; ++y)
            for (int x = 0; x < f; ++x) {
                Rgbe t{uint8_t(32 * (k + 1)), 0, 0, 128};  // 32 (k + 1) / 256 = (k + 1) / 8
                if (x == 0 && y == 0)
                    t = Rgbe{0, 128, 0, 129};                 // 128 / 256 * 2 = 1
                px[size_t(cells[k][1] * f + y) * w + cells[k][0] * f + x] = t;
            }
    return rgbeFlat(w, h, px);
}

}  // namespace nuvra_fixtures

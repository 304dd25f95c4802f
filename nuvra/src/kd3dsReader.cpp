/*
 * Parses a 3DS file's chunk tree into a kd3dsModel of triangle meshes and materials, rejecting any
 * chunk whose declared length overruns its parent. parse wraps parseChunks so that a failed
 * allocation becomes KD_3DS_TOO_LARGE. parseChunks checks the main chunk and hands each editor
 * chunk to a Parser, which walks objects, triangle meshes and materials through nextChunk and
 * bounded Span reads. The Parser keeps one vertex count for the whole file to enforce the total
 * limit. load first reads the file through kdReadFile under the same byte limit.
 */
#include "nuvra/kd3dsReader.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Kalidor_nsp {

namespace {

// Chunk ids as read little-endian; only these are interpreted, and any other chunk is skipped
// whole by its declared length.
enum : uint16_t {
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    kObject = 0x4000,
    kTriMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterial = 0x4130,
    kTexCoords = 0x4140,
    kMaterial = 0xAFFF,
    kMatName = 0xA000,
    kMatAmbient = 0xA010,
    kMatDiffuse = 0xA020,
    kMatSpecular = 0xA030,
    kMatShininess = 0xA040,
    kMatTexMap = 0xA200,
    kMapFile = 0xA300,
    kColorF = 0x0010,
    kColor24 = 0x0011,
    kLinColor24 = 0x0012,
    kLinColorF = 0x0013,
    kPercentI = 0x0030,
    kPercentF = 0x0031,
};

// A bounded view of bytes: every read checks what remains.
struct Span {
    const uint8_t* p;
    size_t n;
    // On a short span nothing is consumed and v keeps its old value; bytes are little-endian, so
    // 0x4D 0x4D gives 0x4D4D.
    bool u16(uint16_t& v)
    {
        if (n < 2) return false;
        v = uint16_t(p[0] | (p[1] << 8));
        p += 2; n -= 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (n < 4) return false;
        v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        p += 4; n -= 4;
        return true;
    }
    // Copies the 32 bits as read into the float with memcpy instead of a pointer cast.
    bool f32(float& v)
    {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    // Zero-terminated name of at most 255 characters.
    bool cstr(std::string& s)
    {
        size_t len = 0;
        while (len < n && p[len] != 0) ++len;
        // Fails when no zero byte lies inside the span (len reached n) or the name is longer than
        // 255; on success the terminator is consumed too, so "Box\0" uses 4 bytes.
        if (len >= n || len > 255) return false;
        s.assign(reinterpret_cast<const char*>(p), len);
        p += len + 1; n -= len + 1;
        return true;
    }
    bool skip(size_t k)
    {
        if (n < k) return false;
        p += k; n -= k;
        return true;
    }
};

// Next chunk of a parent: id and a body span of exactly its declared length.
kd3dsResult nextChunk(Span& parent, uint16_t& id, Span& body)
{
    uint32_t len;
    if (!parent.u16(id) || !parent.u32(len))
        return KD_3DS_TRUNCATED;
    // The length counts the 6-byte header, so the body is len - 6; testing len < 6 first keeps the
    // subtraction from wrapping. Example: len 20 needs 14 bytes left in the parent.
    if (len < 6 || len - 6 > parent.n)
        return KD_3DS_TRUNCATED;
    body = Span{parent.p, len - 6u};
    // Cannot fail after the check above; the parent moves past the body whether or not the caller
    // reads it.
    parent.skip(len - 6u);
    return KD_3DS_OK;
}

// totalVertices sums every vertex list in the file, so the limit bounds the whole model rather
// than each mesh.
struct Parser {
    kd3dsModel& model;
    size_t totalVertices = 0;

    // The last colour sub-chunk wins; byte colours are scaled to 0..1 (255 gives 1.0, 128 about
    // 0.502), float colours are kept as stored, and alpha is set to 1. With no colour sub-chunk,
    // rgba keeps its prior values.
    kd3dsResult color(Span s, float* rgba)
    {
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            if (id == kColor24 || id == kLinColor24) {
                if (b.n < 3) return KD_3DS_TRUNCATED;
                for (int i = 0; i < 3; ++i) rgba[i] = b.p[i] / 255.0f;
                rgba[3] = 1;
            } else if (id == kColorF || id == kLinColorF) {
                for (int i = 0; i < 3; ++i)
                    if (!b.f32(rgba[i])) return KD_3DS_TRUNCATED;
                rgba[3] = 1;
            }
        }
        return KD_3DS_OK;
    }

    // Both forms are divided by 100, so an integer 50 gives 0.5; with no percent sub-chunk, out
    // stays as passed in.
    kd3dsResult percent(Span s, float& out)
    {
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            if (id == kPercentI) {
                uint16_t v;
                if (!b.u16(v)) return KD_3DS_TRUNCATED;
                out = v / 100.0f;
            } else if (id == kPercentF) {
                if (!b.f32(out)) return KD_3DS_TRUNCATED;
                out /= 100.0f;
            }
        }
        return KD_3DS_OK;
    }

    kd3dsResult material(Span s)
    {
        kd3dsMaterial m;
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            kd3dsResult r = KD_3DS_OK;
            switch (id) {
            case kMatName:
                if (!b.cstr(m.name)) r = KD_3DS_TRUNCATED;
                break;
            case kMatAmbient: r = color(b, m.ambient); break;
            case kMatDiffuse: r = color(b, m.diffuse); break;
            case kMatSpecular: r = color(b, m.specular); break;
            // Clamped to 0..1 and scaled to 0..128, so 25% gives 32.
            case kMatShininess: {
                float f = 0;
                r = percent(b, f);
                if (f < 0) f = 0;
                if (f > 1) f = 1;
                m.shininess = f * 128.0f;
                break;
            }
            // Only the map-file sub-chunk is read, and a later one overwrites an earlier name.
            case kMatTexMap:
                while (r == KD_3DS_OK && b.n > 0) {
                    uint16_t sid;
                    Span sb;
                    r = nextChunk(b, sid, sb);
                    if (r == KD_3DS_OK && sid == kMapFile && !sb.cstr(m.textureFile))
                        r = KD_3DS_TRUNCATED;
                }
                break;
            default: break;
            }
            if (r) return r;
        }
        // Reached only when every sub-chunk parsed; materials with the same name are all kept, and
        // findMaterial returns the first.
        model.materials.push_back(m);
        return KD_3DS_OK;
    }

    // Faces are 8 bytes each (three vertex indices and a flags word); the size check lets the u16
    // reads below proceed unchecked. Indices are tested against vertices already stored, and flags
    // are read and dropped.
    kd3dsResult faces(Span b, kd3dsMesh& mesh)
    {
        uint16_t count;
        if (!b.u16(count)) return KD_3DS_TRUNCATED;
        if (size_t(count) * 8u > b.n) return KD_3DS_TRUNCATED;
        const size_t nv = mesh.data.getNumVertices();
        mesh.data.indices.reserve(size_t(count) * 3);
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t a = 0, c = 0, d = 0, flags = 0;
            b.u16(a); b.u16(c); b.u16(d); b.u16(flags);
            // With no vertex list (nv 0), the first face already fails.
            if (a >= nv || c >= nv || d >= nv) return KD_3DS_BAD_INDEX;
            mesh.data.indices.insert(mesh.data.indices.end(), {a, c, d});
        }
        // Sub-chunks: face material groups.
        while (b.n > 0) {
            uint16_t id;
            Span g;
            if (kd3dsResult r = nextChunk(b, id, g)) return r;
            if (id != kFaceMaterial) continue;
            std::string name;
            uint16_t n;
            // Each face number takes 2 bytes, so 3 faces need 6 bytes after the name and count.
            if (!g.cstr(name) || !g.u16(n) || size_t(n) * 2u > g.n) return KD_3DS_TRUNCATED;
            for (uint16_t i = 0; i < n; ++i) {
                uint16_t f = 0;
                g.u16(f);
                if (f >= count) return KD_3DS_BAD_INDEX;
            }
            if (mesh.materialName.empty()) mesh.materialName = name;
        }
        return KD_3DS_OK;
    }

    kd3dsResult triMesh(Span s, kd3dsMesh& mesh)
    {
        bool haveFaces = false;
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            if (id == kVertexList) {
                uint16_t count;
                if (!b.u16(count) || size_t(count) * 12u > b.n) return KD_3DS_TRUNCATED;
                // faces() checks indices against the positions already present, so a list that
                // comes later could not be honoured.
                if (!mesh.data.positions.empty() || haveFaces) return KD_3DS_TRUNCATED;  // one list, before faces
                totalVertices += count;
                // Checked before resizing, so an oversized model fails before allocating this
                // list.
                if (totalVertices > kd3dsReader::kMaxTotalVertices) return KD_3DS_TOO_LARGE;
                mesh.data.positions.resize(size_t(count) * 3);
                for (size_t i = 0; i < size_t(count) * 3; ++i) b.f32(mesh.data.positions[i]);
            } else if (id == kFaceList) {
                if (haveFaces) return KD_3DS_TRUNCATED;
                haveFaces = true;
                if (kd3dsResult r = faces(b, mesh)) return r;
            } else if (id == kTexCoords) {
                uint16_t count;
                // The count may differ from the vertex count; object() replaces a mismatched set.
                if (!b.u16(count) || size_t(count) * 8u > b.n) return KD_3DS_TRUNCATED;
                mesh.data.texCoords.resize(size_t(count) * 2);
                for (size_t i = 0; i < size_t(count) * 2; ++i) b.f32(mesh.data.texCoords[i]);
            }
        }
        return KD_3DS_OK;
    }

    kd3dsResult object(Span s)
    {
        kd3dsMesh mesh;
        // The object name comes before any sub-chunk; a missing terminator is malformed.
        if (!s.cstr(mesh.name)) return KD_3DS_TRUNCATED;
        bool isMesh = false;
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            if (id == kTriMesh) {
                if (kd3dsResult r = triMesh(b, mesh)) return r;
                isMesh = true;
            }
        }
        if (!isMesh || mesh.data.indices.empty()) return KD_3DS_OK;  // lights, cameras, empty meshes
        const size_t nv = mesh.data.getNumVertices();
        // Ten vertices need 20 floats; a missing or mismatched set becomes all zeros so every
        // vertex has coordinates.
        if (mesh.data.texCoords.size() != nv * 2) mesh.data.texCoords.assign(nv * 2, 0.0f);
        // Runs after positions and indices are complete, since normals come from the faces.
        mesh.data.computeNormals();
        model.meshes.push_back(std::move(mesh));
        return KD_3DS_OK;
    }

    kd3dsResult editor(Span s)
    {
        while (s.n > 0) {
            uint16_t id;
            Span b;
            if (kd3dsResult r = nextChunk(s, id, b)) return r;
            kd3dsResult r = KD_3DS_OK;
            // Parsing stops at the first failing object or material and returns its code.
            if (id == kObject) r = object(b);
            else if (id == kMaterial) r = material(b);
            if (r) return r;
        }
        return KD_3DS_OK;
    }
};

}  // namespace

// Linear search returning the first match; a null name matches nothing.
const kd3dsMesh* kd3dsModel::findMesh(const char* name) const
{
    for (const kd3dsMesh& m : meshes)
        if (name && m.name == name) return &m;
    return nullptr;
}

const kd3dsMaterial* kd3dsModel::findMaterial(const char* name) const
{
    for (const kd3dsMaterial& m : materials)
        if (name && m.name == name) return &m;
    return nullptr;
}

kd3dsResult kd3dsReader::parse(const uint8_t* data, size_t size, kd3dsModel& out)
{
    // A model within the limits may still not fit in memory: a failed
    // allocation is a model too large, never an exception for the caller.
    try {
        return parseChunks(data, size, out);
    } catch (const std::bad_alloc&) {
        // Discards any meshes read before the allocation failed.
        out = kd3dsModel();
        return KD_3DS_TOO_LARGE;
    }
}

kd3dsResult kd3dsReader::parseChunks(const uint8_t* data, size_t size, kd3dsModel& out)
{
    out = kd3dsModel();
    // The size limit is tested before null or short data, so an oversized buffer reports
    // TOO_LARGE.
    if (size > kMaxFileBytes) return KD_3DS_TOO_LARGE;
    if (!data || size < 6) return KD_3DS_NOT_3DS;
    Span all{data, size};
    uint16_t id;
    Span main;
    if (all.p[0] != (kMain & 0xFF) || all.p[1] != (kMain >> 8)) return KD_3DS_NOT_3DS;
    // Only the main chunk's declared body is parsed; trailing bytes after it are ignored.
    if (kd3dsResult r = nextChunk(all, id, main)) return r;
    Parser parser{out};
    while (main.n > 0) {
        Span b;
        // Parse failures clear the model so the caller never sees part of a file.
        if (kd3dsResult r = nextChunk(main, id, b)) { out = kd3dsModel(); return r; }
        if (id == kEditor) {
            if (kd3dsResult r = parser.editor(b)) { out = kd3dsModel(); return r; }
        }
    }
    // The model is not cleared here, so materials read from a file without meshes remain in out.
    if (out.meshes.empty()) return KD_3DS_NO_MESH;
    return KD_3DS_OK;
}

kd3dsResult kd3dsReader::load(const char* path, kd3dsModel& out)
{
    std::vector<uint8_t> bytes;
    // A file over the limit reads as unreadable (KD_3DS_IO), not as too large.
    if (!kdReadFile(path, kMaxFileBytes, bytes)) return KD_3DS_IO;
    return parse(bytes.data(), bytes.size(), out);
}

const char* kd3dsReader::resultText(kd3dsResult r)
{
    switch (r) {
    case KD_3DS_OK: return "ok";
    case KD_3DS_NOT_3DS: return "not a 3DS file";
    case KD_3DS_TRUNCATED: return "truncated or malformed chunk";
    case KD_3DS_BAD_INDEX: return "face refers to a missing vertex";
    case KD_3DS_TOO_LARGE: return "file too large";
    case KD_3DS_NO_MESH: return "no triangle mesh";
    case KD_3DS_IO: return "file not readable";
    }
    return "unknown";
}

// Reads the whole file in 64 KiB blocks; a larger file fails rather than being cut short.
bool kdReadFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out)
{
    out.clear();
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = true;
    uint8_t buf[65536];
    size_t got;
    try {
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
            // Checked before inserting, so out never exceeds maxBytes; a file of exactly maxBytes
            // is accepted.
            if (out.size() + got > maxBytes) { ok = false; break; }
            out.insert(out.end(), buf, buf + got);
        }
    } catch (const std::bad_alloc&) {
        ok = false;  // a file that does not fit in memory is a file not read
    }
    // fread returning 0 may be end of file or an error; ferror tells them apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    // Swapping with an empty vector frees the buffer, which clear would keep.
    if (!ok) std::vector<uint8_t>().swap(out);
    return ok;
}

} // namespace Kalidor_nsp

// Nuvra's pure parts: math, tripods, mesh generators, the 3DS reader and the
// RGBE cross reader (valid, truncated and corrupt files).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "NuvraFixtures.h"
#include "nuvra/Nuvra.h"

using namespace Kalidor_nsp;
using namespace nuvra_fixtures;

namespace {

// Compares each component separately against an absolute tolerance.
void expectVec(const kdVec3& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Compares all 16 entries of the flat column-major array one by one.
void expectMatNear(const kdMat4& a, const kdMat4& b, float eps = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

// Looks for the chunk id stored little-endian: 0x4110 matches the bytes 0x10 then 0x41. It returns
// the first match at or after from. On a miss it records a failure and returns 0, so the caller
// still writes inside the buffer.
size_t findChunk(const Bytes& b, unsigned id, size_t from = 0)
{
    for (size_t i = from; i + 1 < b.size(); ++i)
        if (b[i] == (id & 0xFF) && b[i + 1] == (id >> 8))
            return i;
    ADD_FAILURE() << "chunk " << std::hex << id << " not in the fixture";
    return 0;
}

}  // namespace

// --- math -------------------------------------------------------------------

TEST(NuvraMath, RotationsAreRightHandedAndColumnMajor)
{
    // A positive 90-degree turn about z carries +x onto +y, so the rotations are right-handed. The
    // lines below show the same for x and y.
    expectVec(kdMat4::rotationZ(90).transformPoint({1, 0, 0}), 0, 1, 0);
    expectVec(kdMat4::rotationX(90).transformPoint({0, 1, 0}), 0, 0, 1);
    expectVec(kdMat4::rotationY(90).transformPoint({0, 0, 1}), 1, 0, 0);
    kdMat4 t = kdMat4::translation(1, 2, 3);
    EXPECT_EQ(t.m[12], 1);  // OpenGL layout: translation in elements 12..14
    EXPECT_EQ(t.m[14], 3);
    // x first, then y: (0, 1, 0) -x90-> (0, 0, 1) -y90-> (1, 0, 0).
    expectVec(kdMat4::rotationXYZ(90, 90, 0).transformPoint({0, 1, 0}), 1, 0, 0);
}

TEST(NuvraMath, PerspectiveMapsNearAndFarPlanes)
{
    // Field of view 90 degrees, aspect 2, near 1, far 3. The lambda divides the clip coordinates
    // by w to get normalized device coordinates. The near plane z = -1 maps to -1 and the far
    // plane z = -3 maps to +1.
    kdMat4 p = kdMat4::perspective(90, 2, 1, 3);
    auto ndc = [&](float x, float y, float z) {
        kdVec4 c = p * kdVec4(x, y, z, 1);
        return kdVec3(c.x / c.w, c.y / c.w, c.z / c.w);
    };
    expectVec(ndc(0, 0, -1), 0, 0, -1);
    expectVec(ndc(0, 0, -3), 0, 0, 1);
    expectVec(ndc(2, 1, -1), 1, 1, -1);  // 90 degrees: edge at |y| = -z; aspect 2 widens x
}

TEST(NuvraMath, LookAtPutsTheTargetDownMinusZ)
{
    // The eye lies sqrt(20² + 140²) ≈ 141.42 from the origin, so the target should land at (0, 0,
    // -141.42) in view space.
    kdVec3 eye(0, 20, 140);
    kdMat4 v = kdMat4::lookAt(eye, {0, 0, 0}, {0, 1, 0});
    expectVec(v.transformPoint(eye), 0, 0, 0);
    expectVec(v.transformPoint({0, 0, 0}), 0, 0, -std::sqrt(20.0f * 20 + 140.0f * 140), 1e-3f);
    // Up stays up: a point above the target is above the view axis.
    EXPECT_GT(v.transformPoint({0, 10, 0}).y, 0);
}

TEST(NuvraMath, InverseUndoesAComposedMatrixAndRefusesASingularOne)
{
    // The product applies the scale first, then the rotation, then the translation. Multiplying by
    // a correct inverse gives back the default-constructed matrix, which is the identity.
    kdMat4 m = kdMat4::translation(5, -3, 2) * kdMat4::rotationXYZ(30, 40, 50) * kdMat4::scale(2, 3, 4);
    kdMat4 inv;
    ASSERT_TRUE(m.inverse(inv));
    expectMatNear(m * inv, kdMat4());
    // A zero scale on y collapses space, so inverse reports failure.
    kdMat4 singular = kdMat4::scale(1, 0, 1);
    EXPECT_FALSE(singular.inverse(inv));
}

TEST(NuvraMath, EulerQuaternionMatchesTheEulerMatrix)
{
    // The cases cover zero, a quarter turn about each single axis, negative and fractional angles,
    // and a half turn.
    const float cases[][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {-30, 25, 10}, {29.9f, -30, -12.5f}, {180, 45, -90}};
    for (const auto& a : cases) {
        // The quaternion must have unit length, and its matrix must match the Euler matrix built
        // with the same x-then-y-then-z order.
        kdQuaternion q = kdQuaternion::EulerAnglesToQuaternion(a);
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
        expectMatNear(q.toMatrix(), kdMat4::rotationXYZ(a[0], a[1], a[2]));
        // The instancing vertex stage's own formula, element [column][row].
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        kdMat4 t = q.toMatrix();
        EXPECT_NEAR(t.at(0, 0), 1 - 2 * (y * y + z * z), 1e-5f);
        EXPECT_NEAR(t.at(0, 1), 2 * (x * y + w * z), 1e-5f);
        EXPECT_NEAR(t.at(1, 0), 2 * (x * y - w * z), 1e-5f);
        EXPECT_NEAR(t.at(2, 1), 2 * (y * z - w * x), 1e-5f);
    }
}

// --- tripods ------------------------------------------------------------------

TEST(NuvraTripod, AutoSpinAdvancesByDegreesPerSecondAndWraps)
{
    kdTripod t;
    // The angles are in degrees per second, so update(2) moves them to 22, 14 and 6.
    t.setAutoSpinAngles(11, 7, 3);
    t.update(2.0f);
    expectVec(t.getOrientation(), 22, 14, 6);
    for (int i = 0; i < 100; ++i)
        t.update(0.5f);  // 52 s in all: 572, 364, 156 degrees
    // After 52 s: 11 × 52 = 572 wraps to 212, 7 × 52 = 364 wraps to 4, and 3 × 52 = 156 stays. The
    // looser tolerance allows for a hundred accumulated float steps.
    expectVec(t.getOrientation(), 572 - 360, 364 - 360, 156, 1e-2f);
    // The transform follows the angles and the position.
    t.setPosition(1, 2, 3);
    kdVec3 o = t.getOrientation();
    // The transform rotates first, then translates.
    expectMatNear(t.getTransform(), kdMat4::translation(1, 2, 3) * kdMat4::rotationXYZ(o.x, o.y, o.z));
}

TEST(NuvraTripod, LookAtPointGivesTheDirection)
{
    kdTripod t;
    t.setPosition(-20, 50, 100);
    t.setLookAtPoint(0, 0, 0);
    // From (-20, 50, 100) toward the origin is (20, -50, -100), of length sqrt(12900) ≈ 113.58,
    // normalized here.
    kdVec3 want = kdVec3(20, -50, -100).normalized();
    expectVec(t.getDirection(), want.x, want.y, want.z);
    // The object's -z axis is turned onto that direction.
    kdVec3 axis = t.getTransform().transformVector({0, 0, -1});
    expectVec(axis, want.x, want.y, want.z);
}

// --- mesh generators ------------------------------------------------------------

struct MeshCase {
    const char* what;
    // The remaining numbers are handed positionally to the builder picked by kind. A builder that
    // takes fewer of them leaves the rest at zero.
    int kind;  // 0 box, 1 sphere, 2 torus, 3 plane
    float a, b, c;
    int n1, n2, n3;
    // The expected vertex count and triangle count.
    size_t vertices, faces;
    // The torus is exempt from the outward test below, because on its inner side the normals face
    // the centre.
    bool closed;  // normals point away from the centre
};

class NuvraMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(NuvraMeshes, CountsNormalsAndWinding)
{
    const MeshCase& mc = GetParam();
    kdMeshData d;
    bool ok = false;
    switch (mc.kind) {
    case 0: ok = d.buildBox(mc.a, mc.b, mc.c, mc.n1, mc.n2, mc.n3); break;
    case 1: ok = d.buildSphere(mc.a, mc.n1, mc.n2); break;
    case 2: ok = d.buildTorus(mc.a, mc.b, mc.n1, mc.n2); break;
    case 3: ok = d.buildPlane(mc.a, mc.b, mc.n1, mc.n2); break;
    }
    ASSERT_TRUE(ok) << mc.what;
    EXPECT_EQ(d.getNumVertices(), mc.vertices) << mc.what;
    EXPECT_EQ(d.getNumFaces(), mc.faces) << mc.what;
    // Positions and normals hold three floats per vertex and texture coordinates hold two, so the
    // arrays must line up.
    ASSERT_EQ(d.normals.size(), d.positions.size());
    ASSERT_EQ(d.texCoords.size(), d.getNumVertices() * 2);
    for (size_t i = 0; i < d.getNumVertices(); ++i) {
        kdVec3 n(d.normals[i * 3], d.normals[i * 3 + 1], d.normals[i * 3 + 2]);
        ASSERT_NEAR(n.length(), 1.0f, 1e-4f) << mc.what << " vertex " << i;
        if (mc.closed && mc.kind != 2) {
            kdVec3 p(d.positions[i * 3], d.positions[i * 3 + 1], d.positions[i * 3 + 2]);
            ASSERT_GT(n.dot(p), 0) << mc.what << " vertex " << i;
        }
    }
    // Counter-clockwise seen from outside: the face normal agrees with the
    // vertex normals (culling removes the right side).
    size_t checked = 0;
    // Each three indices form one triangle. The edge cross product points outward when the corners
    // run counter-clockwise as seen from outside.
    for (size_t t = 0; t < d.indices.size(); t += 3) {
        uint32_t i0 = d.indices[t], i1 = d.indices[t + 1], i2 = d.indices[t + 2];
        ASSERT_LT(std::max({i0, i1, i2}), d.getNumVertices());
        kdVec3 p0(d.positions[i0 * 3], d.positions[i0 * 3 + 1], d.positions[i0 * 3 + 2]);
        kdVec3 p1(d.positions[i1 * 3], d.positions[i1 * 3 + 1], d.positions[i1 * 3 + 2]);
        kdVec3 p2(d.positions[i2 * 3], d.positions[i2 * 3 + 1], d.positions[i2 * 3 + 2]);
        kdVec3 fn = (p1 - p0).cross(p2 - p0);
        // A zero-area triangle has no usable face normal.
        if (fn.length() < 1e-6f)
            continue;  // pole triangles of a sphere
        kdVec3 vn(d.normals[i0 * 3] + d.normals[i1 * 3] + d.normals[i2 * 3], d.normals[i0 * 3 + 1] + d.normals[i1 * 3 + 1] + d.normals[i2 * 3 + 1],
                  d.normals[i0 * 3 + 2] + d.normals[i1 * 3 + 2] + d.normals[i2 * 3 + 2]);
        ASSERT_GT(fn.dot(vn), 0) << mc.what << " triangle " << t / 3;
        ++checked;
    }
    // More than half of the triangles must have been checked, so the skip above cannot hide a
    // broken mesh.
    EXPECT_GT(checked, mc.faces / 2);
}

// Ground box: z faces 2 × 11 × 11 = 242 vertices, and the x and y faces 2 × 5 × 11 each, which
// totals 462. Triangles: 400 + 160 + 160 = 720. Asteroid: 21 × 21 = 441 vertices and 20 × 20 × 2 =
// 800 triangles. Torus: 81 × 41 vertices. Plane: 501 × 501 vertices and 500 × 500 × 2 triangles.
// The plane is open, so it gets no outward check.
INSTANTIATE_TEST_SUITE_P(Shapes, NuvraMeshes,
                         ::testing::Values(
                             // 6 faces of 9 x 9 vertices, 8 x 8 quads of two triangles
                             MeshCase{"fur box", 0, 80, 80, 80, 8, 8, 8, 486, 768, true},
                             // z faces 10 x 10 quads, x faces 4 x 10, y faces 10 x 4
                             MeshCase{"ground box", 0, 600, 10, 600, 10, 10, 4, 462, 720, true},
                             // the asteroid: 800 faces
                             MeshCase{"asteroid", 1, 1.1f, 0, 0, 20, 20, 0, 441, 800, true},
                             MeshCase{"torus", 2, 30, 10, 0, 80, 40, 0, 81 * 41, 2 * 80 * 40, true},
                             MeshCase{"displacement plane", 3, 400, 400, 0, 500, 500, 0, 501 * 501, 500000, false}),
                         [](const ::testing::TestParamInfo<MeshCase>& i) {
                             // Test parameter names must not hold spaces, so each space becomes an
                             // underscore.
                             std::string s = i.param.what;
                             for (char& c : s)
                                 if (c == ' ') c = '_';
                             return s;
                         });

TEST(NuvraMeshes, RefusesBadCounts)
{
    kdMeshData d;
    // Each call has one bad count: a zero subdivision, too few sphere rings, far too many torus
    // segments, and a negative plane count. No failed build leaves vertices behind.
    EXPECT_FALSE(d.buildBox(1, 1, 1, 0, 1, 1));
    EXPECT_FALSE(d.buildSphere(1, 2, 10));
    EXPECT_FALSE(d.buildTorus(1, 0.5f, 100000, 10));
    EXPECT_FALSE(d.buildPlane(1, 1, -1, 4));
    EXPECT_EQ(d.getNumVertices(), 0u);
}

// --- 3DS reader -----------------------------------------------------------------

TEST(Nuvra3ds, ReadsMeshMaterialAndFaceGroup)
{
    Bytes f = square3ds("knot", "knot_mat");
    kd3dsModel m;
    // A one-mesh model named "knot" with material "knot_mat" is expected: 4 vertices, 2 triangles
    // and a single face group.
    ASSERT_EQ(kd3dsReader::parse(f.data(), f.size(), m), KD_3DS_OK);
    ASSERT_EQ(m.meshes.size(), 1u);
    const kd3dsMesh* mesh = m.findMesh("knot");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->data.getNumVertices(), 4u);
    EXPECT_EQ(mesh->data.getNumFaces(), 2u);
    EXPECT_EQ(mesh->materialName, "knot_mat");
    EXPECT_FLOAT_EQ(mesh->data.texCoords[2], 1.0f);
    // Normals computed from the counter-clockwise faces: +z.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(mesh->data.normals[i * 3 + 2], 1.0f, 1e-5f);
    const kd3dsMaterial* mat = m.findMaterial("knot_mat");
    ASSERT_NE(mat, nullptr);
    EXPECT_FLOAT_EQ(mat->diffuse[0], 1.0f);
    // Colour channels are stored as bytes, so the middle one reads as 128 / 255.
    EXPECT_NEAR(mat->diffuse[1], 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mat->diffuse[2], 0.0f);
    EXPECT_FLOAT_EQ(mat->shininess, 64.0f);  // 50 % of 128
}

TEST(Nuvra3ds, EveryTruncationFailsCleanly)
{
    Bytes f = square3ds();
    // Every prefix shorter than the whole file must fail, and no mesh from a partial parse may be
    // kept in the model.
    for (size_t len = 0; len < f.size(); ++len) {
        kd3dsModel m;
        kd3dsResult r = kd3dsReader::parse(f.data(), len, m);
        EXPECT_NE(r, KD_3DS_OK) << "length " << len;
        EXPECT_TRUE(m.meshes.empty());
    }
}

TEST(Nuvra3ds, CorruptCountsIndicesAndLengthsFail)
{
    const Bytes good = square3ds();
    struct Corruption {
        const char* what;
        unsigned chunkId;
        size_t offset;  // from the chunk start
        std::vector<uint8_t> bytes;
        kd3dsResult want;
    };
    // Offset 6 skips the 6-byte chunk header: a 2-byte id and a 4-byte length. Offset 8 lands on
    // the first face's first index, after the 2-byte face count. At offset 2 the length field is
    // overwritten: 3 is shorter than the header itself, and 0xFFFF makes the object outgrow its
    // parent. 0x1000 asks for 4096 texture coordinates. Writing 0x4C over the main id's first byte
    // turns it into 0x4D4C.
    const Corruption cases[] = {
        {"vertex count beyond the chunk", 0x4110, 6, {0x88, 0x13}, KD_3DS_TRUNCATED},      // 5000 vertices
        {"face count beyond the chunk", 0x4120, 6, {0xFF, 0xFF}, KD_3DS_TRUNCATED},
        {"face names vertex 9", 0x4120, 8, {9, 0}, KD_3DS_BAD_INDEX},
        {"group names face 7", 0x4130, 6 + 11 + 2, {7, 0}, KD_3DS_BAD_INDEX},
        {"chunk shorter than its header", 0x4140, 2, {3, 0, 0, 0}, KD_3DS_TRUNCATED},
        {"object longer than the editor", 0x4000, 2, {0xFF, 0xFF, 0, 0}, KD_3DS_TRUNCATED},
        {"texture coordinate count too big", 0x4140, 6, {0x00, 0x10}, KD_3DS_TRUNCATED},
        {"not a main chunk", 0x4D4D, 0, {0x4C}, KD_3DS_NOT_3DS},
    };
    for (const Corruption& c : cases) {
        Bytes f = good;
        // The offset counts from the chunk's own start. The assert keeps the overwrite inside the
        // buffer.
        size_t at = findChunk(f, c.chunkId) + c.offset;
        ASSERT_LE(at + c.bytes.size(), f.size()) << c.what;
        std::copy(c.bytes.begin(), c.bytes.end(), f.begin() + long(at));
        kd3dsModel m;
        EXPECT_EQ(kd3dsReader::parse(f.data(), f.size(), m), c.want) << c.what;
        EXPECT_TRUE(m.meshes.empty()) << c.what;
    }
    // Well formed but no triangles.
    Bytes version;
    // A main chunk holding only a version chunk with the 32-bit value 3 parses cleanly but yields
    // no mesh.
    put32(version, 3);
    Bytes empty = chunk(0x4D4D, chunk(0x0002, version));
    kd3dsModel m;
    EXPECT_EQ(kd3dsReader::parse(empty.data(), empty.size(), m), KD_3DS_NO_MESH);
}

TEST(Nuvra3ds, MissingFileIsAnError)
{
    kd3dsModel m;
    // A path that cannot be opened gives KD_3DS_IO, not a format error.
    EXPECT_EQ(kd3dsReader::load("no_such_dir/none.3DS", m), KD_3DS_IO);
}

// --- RGBE cross ---------------------------------------------------------------

TEST(NuvraRgbe, SplitsAVerticalCrossIntoSixFaces)
{
    // A vertical cross is three faces wide and four tall, so faces of 3 texels make a 9 × 12
    // picture.
    const int f = 3;
    Bytes file = verticalCross(f);
    kdImage cross;
    ASSERT_EQ(kdRgbeReader::decode(file.data(), file.size(), cross), KD_RGBE_OK);
    EXPECT_EQ(cross.width, 3 * f);
    EXPECT_EQ(cross.height, 4 * f);
    kdImage faces[6];
    ASSERT_TRUE(kdRgbeReader::splitCross(cross, faces));
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(faces[k].width, f);
        ASSERT_EQ(faces[k].height, f);
        // The marker: top-left in the file; the back face (-z) is stored
        // upside down in a vertical cross, so it ends bottom-right.
        int mx = k == 5 ? f - 1 : 0, my = k == 5 ? f - 1 : 0;
        EXPECT_FLOAT_EQ(faces[k].texel(mx, my)[1], 1.0f) << "face " << k;
        int ox = k == 5 ? 0 : f - 1, oy = k == 5 ? 0 : f - 1;
        // The opposite corner's red channel encodes the face index as (k + 1) / 8, so face 0 reads
        // 0.125. Alpha is always 1.
        EXPECT_FLOAT_EQ(faces[k].texel(ox, oy)[0], (k + 1) / 8.0f) << "face " << k;
        EXPECT_FLOAT_EQ(faces[k].texel(ox, oy)[3], 1.0f);
    }
}

TEST(NuvraRgbe, RejectsMalformedPictures)
{
    Bytes good = verticalCross(2);
    struct Case {
        const char* what;
        Bytes bytes;
        kdRgbeResult want;
    };
    Bytes truncated(good.begin(), good.end() - 1);
    // 100000 × 100000 exceeds the reader's limits, which gives KD_RGBE_TOO_LARGE from the header
    // alone.
    std::string hugeHead = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 100000 +X 100000\n";
    std::string noFormat = "#?RADIANCE\n\n-Y 1 +X 1\n";
    // The resolution line must read -Y then +X. Any other order is rejected.
    std::string badRes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+Y 1 -X 1\n";
    // Run-length scanline of width 8 whose first run overflows it.
    std::string rleHead = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
    Bytes rleBad(rleHead.begin(), rleHead.end());
    // 2, 2 marks a run-length scanline, and 0, 8 gives its width. 128 + 9 asks for a run of 9 in a
    // row of 8.
    rleBad.insert(rleBad.end(), {2, 2, 0, 8, 128 + 9, 1});
    Bytes rleGood(rleHead.begin(), rleHead.end());
    rleGood.insert(rleGood.end(), {2, 2, 0, 8});
    // Each of the four channels is one run of 8: the colours are 64 and the exponent is 129, so
    // every texel decodes to 64 / 256 × 2 = 0.5.
    for (int c = 0; c < 4; ++c)
        rleGood.insert(rleGood.end(), {128 + 8, uint8_t(c == 3 ? 129 : 64)});
    const Case cases[] = {
        {"last byte missing", truncated, KD_RGBE_BAD_DATA},
        {"sizes above the maxima", Bytes(hugeHead.begin(), hugeHead.end()), KD_RGBE_TOO_LARGE},
        {"no format line", Bytes(noFormat.begin(), noFormat.end()), KD_RGBE_BAD_DATA},
        {"flipped resolution line", Bytes(badRes.begin(), badRes.end()), KD_RGBE_BAD_DATA},
        {"run past the scanline", rleBad, KD_RGBE_BAD_DATA},
        {"not a Radiance file", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1}, KD_RGBE_NOT_RGBE},
        {"run-length scanline", rleGood, KD_RGBE_OK},
    };
    for (const Case& c : cases) {
        kdImage img;
        EXPECT_EQ(kdRgbeReader::decode(c.bytes.data(), c.bytes.size(), img), c.want) << c.what;
        // A failed decode must leave the image without pixel data.
        if (c.want != KD_RGBE_OK) {
            EXPECT_TRUE(img.rgba.empty()) << c.what;
        }
    }
    kdImage rle;
    ASSERT_EQ(kdRgbeReader::decode(rleGood.data(), rleGood.size(), rle), KD_RGBE_OK);
    EXPECT_FLOAT_EQ(rle.texel(7, 0)[0], 0.5f);  // 64 / 256 * 2
}

TEST(NuvraRgbe, FileThatIsNoCrossIsRefused)
{
    // A uniform 5 × 5 picture has no cross shape. It is written to disk because loadCrossFaces
    // reads from a path. A missing file gives KD_RGBE_IO instead.
    std::vector<Rgbe> px(25, Rgbe{128, 128, 128, 128});
    Bytes square = rgbeFlat(5, 5, px);
    const char* path = "nuvra_test_square.hdr";
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(square.data(), 1, square.size(), f);
    std::fclose(f);
    kdImage faces[6];
    EXPECT_EQ(kdRgbeReader::loadCrossFaces(path, faces), KD_RGBE_NOT_CROSS);
    std::remove(path);
    EXPECT_EQ(kdRgbeReader::loadCrossFaces("no_such_dir/none.hdr", faces), KD_RGBE_IO);
}

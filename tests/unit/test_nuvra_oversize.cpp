// Media that fit the readers' limits but not the memory at hand (a 32-bit
// process, a replaced picture or model much larger than the demos' own):
// under an allocation ceiling every reader answers with its own failure, the
// one the demos turn into their load-failure message, and no exception
// leaves it. The ceiling stands in for an exhausted address space.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "NuvraFixtures.h"
#include "nuvra/Nuvra.h"

namespace {
std::atomic<size_t> g_ceiling{0};  // 0: no ceiling
}  // namespace

void* operator new(std::size_t n)
{
    const size_t ceiling = g_ceiling.load();
    if (ceiling && n > ceiling)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The pair of the replaced operator new (malloc above): GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace Kalidor_nsp;
using namespace nuvra_fixtures;

namespace {

struct Ceiling {
    explicit Ceiling(size_t bytes) { g_ceiling = bytes; }
    ~Ceiling() { g_ceiling = 0; }
};

// One mesh of `count` vertices (a fan of triangles over them).
Bytes bigMesh3ds(unsigned count)
{
    Bytes verts;
    put16(verts, count);
    for (unsigned i = 0; i < count; ++i) {
        putF(verts, float(i % 256));
        putF(verts, float(i / 256));
        putF(verts, 0.0f);
    }
    Bytes faces;
    put16(faces, count - 2);
    for (unsigned i = 1; i + 1 < count; ++i) {
        put16(faces, 0);
        put16(faces, i);
        put16(faces, i + 1);
        put16(faces, 7);
    }
    Bytes name;
    putStr(name, "big");
    Bytes object = chunk(0x4000, cat({name, chunk(0x4100, cat({chunk(0x4110, verts), chunk(0x4120, faces)}))}));
    return chunk(0x4D4D, chunk(0x3D3D, object));
}

std::string tempFile(const char* name, const Bytes& bytes)
{
    char dir[512] = {};
    const char* tmp = std::getenv("TEMP");
    std::snprintf(dir, sizeof dir, "%s\\%s", tmp ? tmp : ".", name);
    FILE* f = std::fopen(dir, "wb");
    if (!f)
        return std::string();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return dir;
}

}  // namespace

TEST(NuvraOversizeMedia, AllocationFailuresAreLoadFailures)
{
    // 1024 x 1024 texels: 16 MiB of float texels; 60000 vertices: 720 KB of positions.
    const Bytes picture = rgbeFlat(1024, 1024, std::vector<Rgbe>(1024 * 1024, Rgbe{128, 128, 128, 129}));
    const Bytes cross = verticalCross(256);
    const Bytes model = bigMesh3ds(60000);
    const std::string crossPath = tempFile("quarvel_oversize_cross.hdr", cross);
    const std::string modelPath = tempFile("quarvel_oversize_model.3ds", model);
    ASSERT_FALSE(crossPath.empty());
    ASSERT_FALSE(modelPath.empty());

    // Sound media: without the ceiling every reader takes them.
    {
        kdImage image;
        ASSERT_TRUE(image.decode(picture.data(), picture.size()));
        kdImage faces[6];
        ASSERT_EQ(kdRgbeReader::loadCrossFaces(crossPath.c_str(), faces), KD_RGBE_OK);
        kd3dsModel m;
        ASSERT_EQ(kd3dsReader::load(modelPath.c_str(), m), KD_3DS_OK);
        ASSERT_EQ(m.meshes.size(), 1u);
    }

    kdTextureMgr* textures = kdTextureMgr::getInstance();
    ASSERT_NE(textures, nullptr);
    {
        Ceiling ceiling(256 * 1024);
        kdImage image;
        EXPECT_FALSE(image.decode(picture.data(), picture.size()));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.rgba.empty());
        EXPECT_EQ(textures->createTexture2DFromMemory("oversize", picture.data(), picture.size(),
                                                      KD_PIXEL_FORMAT_RGBA_FLOAT),
                  nullptr);
        kdImage faces[6];
        EXPECT_NE(kdRgbeReader::loadCrossFaces(crossPath.c_str(), faces), KD_RGBE_OK);
        kd3dsModel m;
        EXPECT_EQ(kd3dsReader::parse(model.data(), model.size(), m), KD_3DS_TOO_LARGE);
        EXPECT_TRUE(m.meshes.empty());
        EXPECT_EQ(kd3dsReader::load(modelPath.c_str(), m), KD_3DS_IO);  // the file itself does not fit
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(kdReadFile(crossPath.c_str(), kdImage::kMaxFileBytes, bytes));
        EXPECT_TRUE(bytes.empty());
    }
    std::remove(crossPath.c_str());
    std::remove(modelPath.c_str());
}

// The demo media the build draws beside the programs, read back through
// Nuvra: every file the OpenGL 2 demos open, and the pictures held in the
// program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "demos/gl2/DemoPictures.h"
#include "nuvra/Nuvra.h"

using namespace Kalidor_nsp;

namespace {
// Builds the path of a demo media file from the build directory named by QUARVEL_BIN. For example,
// with QUARVEL_BIN "/b" and rel "textures/pwave.jpg", it returns "Z:/b/media/textures/pwave.jpg".
std::string mediaPath(const char* rel)
{
    // Outside CTest the variable is unset, and the path falls back to "./media/…" under the
    // working directory.
    const char* bin = std::getenv("QUARVEL_BIN");
    // QUARVEL_BIN is a Unix path; Wine maps it through drive Z:.
    std::string base = bin ? std::string("Z:") + bin : std::string(".");
    return base + "/media/" + rel;
}
}  // namespace

TEST(NuvraMedia, EveryDemoPictureDecodes)
{
    // Without the variable, mediaPath would look in the working directory and every read would
    // fail for the wrong reason, so the test stops here with a hint.
    ASSERT_NE(std::getenv("QUARVEL_BIN"), nullptr) << "run through CTest";
    const char* files[] = {
        "textures/fur_color.jpg", "textures/rock019.jpg", "textures/rock029.jpg", "textures/pwave.jpg",
        "textures/hdr_dof_tex.jpg", "textures/ps_color1.jpg", "textures/ps_color2.jpg", "textures/ss_color1.jpg",
        "textures/ss_color2.jpg", "textures/ss_color3.jpg", "textures/space_skybox/right.jpg",
        "textures/space_skybox/left.jpg", "textures/space_skybox/front.jpg", "textures/space_skybox/back.jpg",
        "textures/space_skybox/top.jpg", "textures/space_skybox/bottom.jpg"};
    for (const char* f : files) {
        std::vector<uint8_t> bytes;
        // The second argument caps the read at 1u << 24 bytes, which is 16 MiB. The file name is
        // streamed into the message so a failure says which file it was.
        ASSERT_TRUE(kdReadFile(mediaPath(f).c_str(), 1u << 24, bytes)) << f;
        // Guards the two byte checks below, which index bytes[0] and bytes[1].
        ASSERT_GE(bytes.size(), 3u);
        // 0xFF 0xD8 is the JPEG start-of-image marker, so a renamed or swapped file fails here
        // before decoding.
        EXPECT_EQ(bytes[0], 0xFF) << f << " is not a JPEG";
        EXPECT_EQ(bytes[1], 0xD8) << f << " is not a JPEG";
        kdImage img;
        // The buffer is decoded straight from memory, as the demos do after reading the file.
        EXPECT_TRUE(img.decode(bytes.data(), bytes.size())) << f;
        EXPECT_GT(img.width, 0) << f;
    }
}

TEST(NuvraMedia, KnotModelHasTheMeshAndMaterialTheHdrDemoNames)
{
    kd3dsModel m;
    // KD_3DS_OK is required before the mesh lookups, since a failed load leaves nothing to search.
    ASSERT_EQ(kd3dsReader::load(mediaPath("models/knot.3DS").c_str(), m), KD_3DS_OK);
    const kd3dsMesh* knot = m.findMesh("knot");
    ASSERT_NE(knot, nullptr);
    // More than 1000 faces shows this is the real knot rather than a small placeholder mesh.
    EXPECT_GT(knot->data.getNumFaces(), 1000u);
    // The mesh's material name must also resolve in the model's own material list, or the demo's
    // material lookup would come back empty.
    EXPECT_EQ(knot->materialName, "knot_mat");
    EXPECT_NE(m.findMaterial("knot_mat"), nullptr);
}

TEST(NuvraMedia, GalileoCrossSplitsIntoSixHdrFaces)
{
    kdImage faces[6];
    // loadCrossFaces fills all six faces from the one cross picture, and the ASSERT stops before
    // reading faces that were not filled.
    ASSERT_EQ(kdRgbeReader::loadCrossFaces(mediaPath("textures/galileo_cross.hdr").c_str(), faces), KD_RGBE_OK);
    float brightest = 0;
    for (const kdImage& f : faces) {
        ASSERT_GT(f.width, 0);
        // Every face is checked against the first so the split gave faces of one size.
        EXPECT_EQ(f.width, faces[0].width);
        // Stepping by 4 visits only the first channel of each RGBA texel, which is enough to find
        // a value far above 1.
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            brightest = std::max(brightest, f.rgba[i]);
    }
    // High dynamic range: something well above 1 (the bright pass keeps > 4).
    EXPECT_GT(brightest, 4.0f);
}

TEST(NuvraMedia, PicturesHeldInTheProgramDecodeAtTheirSizes)
{
    struct Pic {
        const char* what;
        const unsigned char* data;
        size_t size;
        int side;  // 0: any
    };
    // The logo and fur background take any size, while the torus and displacement pictures must
    // come out square at 512 and 256.
    const Pic pics[] = {
        {"logo", demo_pictures::kQuarvelLogoJpeg, demo_pictures::kQuarvelLogoJpegSize, 0},
        {"fur background", demo_pictures::kFurBackgroundJpeg, demo_pictures::kFurBackgroundJpegSize, 0},
        {"torus colour", demo_pictures::kTorusColorJpeg, demo_pictures::kTorusColorJpegSize, 512},
        {"displacement map", demo_pictures::kVtfMapJpeg, demo_pictures::kVtfMapJpegSize, 256},
    };
    for (const Pic& p : pics) {
        kdImage img;
        ASSERT_TRUE(img.decode(p.data, p.size)) << p.what;
        // A side of 0 skips the size check, so those pictures only need to decode.
        if (p.side) {
            EXPECT_EQ(img.width, p.side) << p.what;
            EXPECT_EQ(img.height, p.side) << p.what;
        }
    }
}

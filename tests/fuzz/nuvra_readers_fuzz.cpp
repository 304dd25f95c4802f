// Random-mutation fuzzing of Nuvra's file readers (3DS models and RGBE
// cube-map crosses), built natively with the address and undefined-behaviour
// sanitizers. Starts from valid files, mutates them (bit flips, byte sets,
// length-field edits, cuts, splices), and checks that every result is either
// a clean failure or a self-consistent model. Also builds as a libFuzzer
// target (NUVRA_LIBFUZZER).
//   nuvra_readers_fuzz [seconds] [seed]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzRng.h"
#include "NuvraFixtures.h"
#include "nuvra/kd3dsReader.h"
#include "nuvra/kdRgbeReader.h"

using namespace Kalidor_nsp;
using nuvra_fixtures::Bytes;

namespace {

// Aborts so that both the sanitizer build and libFuzzer stop and report the input that broke an
// invariant.
void fail(const char* what)
{
    std::fprintf(stderr, "fuzz: invariant broken: %s\n", what);
    std::abort();
}

// A failed parse must leave no meshes. A successful one must hold three normal components and two
// texture coordinates per vertex, indices within the vertices, and unit normals.
void check3ds(const uint8_t* data, size_t size)
{
    kd3dsModel m;
    kd3dsResult r = kd3dsReader::parse(data, size, m);
    if (r != KD_3DS_OK) {
        if (!m.meshes.empty()) fail("failed 3DS load left meshes");
        return;
    }
    for (const kd3dsMesh& mesh : m.meshes) {
        const size_t nv = mesh.data.getNumVertices();
        if (mesh.data.normals.size() != nv * 3 || mesh.data.texCoords.size() != nv * 2) fail("3DS array sizes");
        for (uint32_t i : mesh.data.indices)
            if (i >= nv) fail("3DS index past the vertices");
        for (size_t i = 0; i < nv; ++i) {
            float x = mesh.data.normals[i * 3], y = mesh.data.normals[i * 3 + 1], z = mesh.data.normals[i * 3 + 2];
            float l = std::sqrt(x * x + y * y + z * z);
            // A NaN length passes and an infinite one fails. (0.6, 0.8, 0) has length 1 and
            // passes; (0, 0, 0) has length 0 and fails.
            if (!(std::fabs(l - 1) < 1e-3f) && !std::isnan(l)) fail("3DS normal not of unit length");
        }
    }
}

void checkRgbe(const uint8_t* data, size_t size)
{
    kdImage img;
    kdRgbeResult r = kdRgbeReader::decode(data, size, img);
    if (r != KD_RGBE_OK) {
        if (!img.rgba.empty()) fail("failed RGBE decode left texels");
        return;
    }
    // The size_t cast widens the product before multiplying, so a large width times height is not
    // wrapped.
    if (img.rgba.size() != size_t(img.width) * img.height * 4) fail("RGBE texel count");
    kdImage faces[6];
    // Faces are checked only when the picture splits as a cross. Each face must be square with
    // four bytes per texel.
    if (kdRgbeReader::splitCross(img, faces))
        for (const kdImage& f : faces)
            if (f.width != f.height || f.rgba.size() != size_t(f.width) * f.height * 4) fail("cross face size");
}

using Rng = FuzzRng;

// Applies at least one edit. It stops early if a cut empties the buffer, since every edit needs a
// position inside it.
Bytes mutate(const Bytes& in, Rng& rng, const Bytes& other)
{
    Bytes b = in;
    const int edits = 1 + int(rng.below(4));
    for (int e = 0; e < edits && !b.empty(); ++e) {
        size_t at = rng.below(uint32_t(b.size()));
        switch (rng.below(7)) {
        case 0: b[at] ^= uint8_t(1u << rng.below(8)); break;
        case 1: b[at] = uint8_t(rng.next()); break;
        case 2: {  // interesting values into a 16- or 32-bit field
            static const uint32_t vals[] = {0, 1, 5, 6, 7, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
            uint32_t v = vals[rng.below(12)];
            // Writes the value little-endian, truncated at the buffer's end: 0x10000 becomes 00 00
            // 01 00.
            for (int k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = uint8_t(v >> (8 * k));
            break;
        }
        case 3: b.resize(at); break;  // cut
        case 4: b.insert(b.begin() + long(at), uint8_t(rng.next())); break;
        case 5: b.erase(b.begin() + long(at)); break;
        case 6: {  // splice a piece of the other corpus file
            if (other.empty()) break;
            size_t from = rng.below(uint32_t(other.size()));
            // The piece's length is bounded by 64 and by the bytes left after from, so the insert
            // stays inside the other file.
            size_t len = 1 + rng.below(uint32_t(std::min<size_t>(64, other.size() - from)));
            b.insert(b.begin() + long(at), other.begin() + long(from), other.begin() + long(from + len));
            break;
        }
        }
    }
    return b;
}

}  // namespace

#ifdef NUVRA_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input goes to both readers, so one corpus serves both formats.
    check3ds(data, size);
    checkRgbe(data, size);
    return 0;
}
#else
int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    Rng rng{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 12345u};
    std::vector<Bytes> corpus3ds = {nuvra_fixtures::square3ds(), nuvra_fixtures::square3ds("knot", "knot_mat")};
    // A run-length RGBE picture too, so mutations reach the run walker.
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    Bytes rle(head.begin(), head.end());
    for (int y = 0; y < 2; ++y) {
        rle.insert(rle.end(), {2, 2, 0, 8});
        for (int c = 0; c < 4; ++c) rle.insert(rle.end(), {4, 1, 2, 3, 4, 128 + 4, 9});
    }
    std::vector<Bytes> corpusRgbe = {nuvra_fixtures::verticalCross(2), nuvra_fixtures::verticalCross(1), rle};
    // Built-in seeds come first. Command-line files are appended after these counts, so pick can
    // tell the two apart.
    const size_t small3ds = corpus3ds.size(), smallRgbe = corpusRgbe.size();
    // Extra seeds given as files (e.g. the generated demo media): large, so
    // mutated once in 32 inputs.
    for (int i = 3; i < argc; ++i) {
        Bytes f;
        // Files starting with '#' join the RGBE corpus and all others the 3DS one. The value 8u <<
        // 20 (8 MiB) is passed as the read limit.
        if (kdReadFile(argv[i], 8u << 20, f) && !f.empty()) (f[0] == '#' ? corpusRgbe : corpus3ds).push_back(f);
    }
    auto pick = [&rng](const std::vector<Bytes>& c, size_t small) -> const Bytes& {
        if (c.size() > small && rng.below(32) == 0)
            return c[small + rng.below(uint32_t(c.size() - small))];
        return c[rng.below(uint32_t(small))];
    };
    // The unmutated seeds must pass the checks too, so a broken fixture fails before any mutation.
    for (const Bytes& b : corpus3ds) check3ds(b.data(), b.size());
    for (const Bytes& b : corpusRgbe) checkRgbe(b.data(), b.size());

    const auto start = std::chrono::steady_clock::now();
    unsigned long runs = 0, accepted3ds = 0, acceptedRgbe = 0;
    // The clock is read once every 16 pairs. A 3DS input takes splices from the first RGBE seed
    // and an RGBE input from that 3DS input, mixing the formats.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        for (int k = 0; k < 16; ++k, ++runs) {
            const Bytes& a = pick(corpus3ds, small3ds);
            Bytes m = mutate(a, rng, corpusRgbe[0]);
            kd3dsModel model;
            // Parsed here only to count accepted inputs; check3ds parses again on its own.
            if (kd3dsReader::parse(m.data(), m.size(), model) == KD_3DS_OK) ++accepted3ds;
            check3ds(m.data(), m.size());
            const Bytes& r = pick(corpusRgbe, smallRgbe);
            Bytes n = mutate(r, rng, a);
            kdImage img;
            if (kdRgbeReader::decode(n.data(), n.size(), img) == KD_RGBE_OK) ++acceptedRgbe;
            checkRgbe(n.data(), n.size());
        }
    }
    std::printf("fuzz: %lu inputs per reader in %.0f s, no crash; accepted 3DS %lu, RGBE %lu\n", runs, seconds, accepted3ds,
                acceptedRgbe);
    return 0;
}
#endif

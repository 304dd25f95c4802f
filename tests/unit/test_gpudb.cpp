// Built-in GPU database: table shape, lookups, getters and GPU naming.
#include "gpudb/GpuDb.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Pelicornm;

namespace {

// The four vendor tables the database holds; the loops below walk each of them.
const int kVendors[] = {kPciVendorNvidia, kPciVendorAmd, kPciVendorS3, kPciVendorIntel};

// Expected values for one row. Rows with unified shaders give 0 vertex and pixel units, the G70
// row gives 0 unified units, and some rows store 0 or -1 for texture units, ROPs and TDP. The
// getters must return these values exactly as stored.
struct TellingRow {
    int vendor;
    int device;
    const char* codename;
    const char* fullName;
    int unified, vertex, pixel, texture, rops, tdp;
};

// The full names are matched exactly as stored, so the GF110 row expects no vendor prefix while
// the other NVIDIA rows have one.
const TellingRow kTellingRows[] = {
    {0x10DE, 0x0090, "G70", "NVIDIA GeForce 7800 GTX", 0, 8, 24, 24, 16, 81},
    {0x10DE, 0x0191, "G80", "NVIDIA GeForce 8800 GTX", 128, 0, 0, 64, 24, 145},
    {0x10DE, 0x05E3, "GT200", "NVIDIA GeForce GTX 285", 240, 0, 0, 80, 32, 204},
    {0x10DE, 0x06C0, "GF100", "NVIDIA GeForce GTX 480", 480, 0, 0, 0, 0, 250},
    {0x10DE, 0x1080, "GF110", "GeForce GTX 580", 512, 0, 0, 0, 0, 244},
    {0x1002, 0x9400, "R600", "ATI Radeon HD 2900 XT", 320, 0, 0, 32, 16, 215},
    {0x1002, 0x9440, "RV770", "ATI Radeon HD 4870", 800, 0, 0, 40, 16, 157},
    {0x1002, 0x68F9, "Cedar", "ATI Radeon HD 5450", 80, 0, 0, 8, 4, 19},
    {0x1002, 0x6898, "Cypress", "ATI Radeon HD 5870", 1600, 0, 0, 80, 32, 188},
    {0x1002, 0x6718, "Cayman XT", "AMD Radeon HD 6970", 1536, 0, 0, 0, 0, 250},
    {0x5333, 0x9043, "Chrome 430 GS", "S3 Graphics Chrome 430 GS", 64, 0, 0, 16, 4, 0},
    {0x8086, 0x0112, "HD 3000", "Intel HD Graphics 3000", 12, 0, 0, -1, -1, 95},
};

// Each row is found by vendor and device ID, and then every getter is compared with it;
// SCOPED_TRACE puts the full name on any failure.
TEST(GpuDbRows, TellingRowsHaveExactValues) {
    for (const TellingRow& t : kTellingRows) {
        SCOPED_TRACE(t.fullName);
        const int row = findGpuDbRow(t.vendor, t.device);
        ASSERT_GE(row, 0);
        EXPECT_STREQ(t.codename, getDbCodename(t.vendor, row));
        EXPECT_STREQ(t.fullName, getDbFullName(t.vendor, row));
        EXPECT_EQ(t.unified, getDbUnifiedShaderUnits(t.vendor, row));
        EXPECT_EQ(t.vertex, getDbVertexShaderUnits(t.vendor, row));
        EXPECT_EQ(t.pixel, getDbPixelShaderUnits(t.vendor, row));
        EXPECT_EQ(t.texture, getDbTextureUnits(t.vendor, row));
        EXPECT_EQ(t.rops, getDbRopCount(t.vendor, row));
        EXPECT_EQ(t.tdp, getDbTdpWatts(t.vendor, row));
    }
}

// Row counts per vendor and how many of those rows store -1 as their device ID.
TEST(GpuDbRows, RowCountsAndRowsWithoutDeviceId) {
    struct Expect {
        int vendor, rows, withoutId;
    };
    const Expect expected[] = {
        {kPciVendorNvidia, 420, 10}, {kPciVendorAmd, 322, 33}, {kPciVendorS3, 22, 18},
        {kPciVendorIntel, 59, 1}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.vendor);
        ASSERT_EQ(e.rows, getDbRowCount(e.vendor));
        int withoutId = 0;
        for (int i = 0; i < e.rows; ++i) {
            const GpuDbRow* r = getDbRow(e.vendor, i);
            ASSERT_NE(nullptr, r);
            if (r->deviceId == -1) ++withoutId;
        }
        EXPECT_EQ(e.withoutId, withoutId);
        // The end row is not a row.
        EXPECT_EQ(nullptr, getDbRow(e.vendor, e.rows));
    }
}

// A guard over the whole database: the (device ID, codename, full name)
// sequence of each table, one "ID|codename|name" line per row ("none" for a
// row without an ID), hashed with 64-bit FNV-1a. The fingerprints were taken
// from the published row lists, not from these tables: a row renamed, moved,
// added or dropped changes them.
uint64_t fnv1a(const std::string& text) {
    // Standard 64-bit FNV-1a: begin at the offset basis, then XOR each byte in and multiply by the
    // FNV prime, with the product wrapping modulo 2^64.
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes are read as unsigned char so that characters above 0x7F are not sign-extended
    // before the XOR.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Each table is walked until getDbRow returns null, so the text covers exactly the rows the
// accessor gives. ID 0x0090 is printed as "0090" (four upper-case hex digits), which gives the
// line "0090|G70|NVIDIA GeForce 7800 GTX".
TEST(GpuDbRows, EveryTableMatchesItsFingerprint) {
    const struct {
        int vendor;
        uint64_t fingerprint;
    } tables[] = {
        {0x10DE, 0xf4ba75e69488beb5ull},
        {0x1002, 0x907b2051c32443b6ull},
        {0x5333, 0xf1fa18141a47d978ull},
        {0x8086, 0xfe07dd6732327453ull},
    };
    for (const auto& t : tables) {
        std::string text;
        for (int i = 0;; ++i) {
            const GpuDbRow* r = getDbRow(t.vendor, i);
            if (!r) break;
            // 16 bytes hold "none" or up to eight hex digits plus the terminator.
            char id[16];
            if (r->deviceId == -1)
                std::snprintf(id, sizeof id, "none");
            else
                std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(r->deviceId));
            text += std::string(id) + "|" + getDbCodename(t.vendor, i) + "|" + getDbFullName(t.vendor, i) + "\n";
        }
        // On a mismatch the message prints the vendor in hex and the first 400 characters of the
        // text, to show where the rows differ.
        EXPECT_EQ(fnv1a(text), t.fingerprint) << std::hex << t.vendor << ":\n" << text.substr(0, 400);
    }
}

// When a device ID appears in more than one row, the lookup returns the first of them.
TEST(GpuDbLookup, DuplicateDeviceIdsSelectTheFirstRow) {
    EXPECT_STREQ("NVIDIA GeForce 7800 GTX", getDbFullName(0x10DE, findGpuDbRow(0x10DE, 0x0090)));
    EXPECT_STREQ("NVIDIA GeForce 7800 GTX", getDbFullName(0x10DE, findGpuDbRow(0x10DE, 0x0091)));

    const int gto = findGpuDbRow(0x10DE, 0x0291);
    ASSERT_GE(gto, 0);
    EXPECT_STREQ("NVIDIA GeForce 7900 GTO", getDbFullName(0x10DE, gto));
    // The second 0x0291 row exists right after it and is never chosen.
    ASSERT_NE(nullptr, getDbRow(0x10DE, gto + 1));
    EXPECT_EQ(0x0291, getDbRow(0x10DE, gto + 1)->deviceId);
    EXPECT_STREQ("NVIDIA GeForce 7900 GT", getDbFullName(0x10DE, gto + 1));

    // 0x68F9 also appears later as "HD 6200 Series"; the Cedar row comes first.
    EXPECT_STREQ("Cedar", getDbCodename(0x1002, findGpuDbRow(0x1002, 0x68F9)));
    EXPECT_STREQ("ATI RADEON 9800", getDbFullName(0x1002, findGpuDbRow(0x1002, 0x4E49)));
}

// Scanning from the first row: whatever row a device ID finds carries that
// ID and no earlier row does.
TEST(GpuDbLookup, EveryDeviceIdFindsItsFirstRow) {
    // For every row with an ID, the row found must be at or before that row, must carry the same
    // ID, and no earlier row may carry it: the first-match rule, checked across all tables.
    for (int vendor : kVendors) {
        for (int i = 0; i < getDbRowCount(vendor); ++i) {
            const int id = getDbRow(vendor, i)->deviceId;
            if (id == -1) continue;
            const int found = findGpuDbRow(vendor, id);
            SCOPED_TRACE(getDbFullName(vendor, i));
            ASSERT_GE(found, 0);
            ASSERT_LE(found, i);
            EXPECT_EQ(id, getDbRow(vendor, found)->deviceId);
            for (int k = 0; k < found; ++k) EXPECT_NE(id, getDbRow(vendor, k)->deviceId);
        }
    }
}

// -1 is the stored marker for rows without an ID, so looking up -1 must not match those rows; 0,
// INT_MIN and 0xFFFF also match nothing.
TEST(GpuDbLookup, DeviceZeroAndMinusOneFindNothing) {
    for (int vendor : kVendors) {
        SCOPED_TRACE(vendor);
        EXPECT_EQ(-1, findGpuDbRow(vendor, 0));
        EXPECT_EQ(-1, findGpuDbRow(vendor, -1));
        EXPECT_EQ(-1, findGpuDbRow(vendor, INT_MIN));
        EXPECT_EQ(-1, findGpuDbRow(vendor, 0xFFFF));
    }
}

// The same device ID is found only in the table of the vendor given.
TEST(GpuDbLookup, VendorSelectsTheTable) {
    // A device ID known to one vendor's table means nothing in another's.
    EXPECT_GE(findGpuDbRow(0x10DE, 0x0191), 0);
    EXPECT_EQ(-1, findGpuDbRow(0x1002, 0x0191));
    EXPECT_GE(findGpuDbRow(0x1002, 0x68F9), 0);
    EXPECT_EQ(-1, findGpuDbRow(0x10DE, 0x68F9));
}

// Vendors outside the four tables, including 0, -1 and 0x10DE plus 0x10000 (which must not be cut
// down to 0x10DE), have no rows. Every getter gives "Unknown" or 0 for them, both for the -1 a
// failed lookup returns and for row 0.
TEST(GpuDbLookup, UnknownVendorHasNoRows) {
    for (int vendor : {0x102B, 0, -1, 0x10DE + 0x10000}) {
        SCOPED_TRACE(vendor);
        EXPECT_EQ(-1, findGpuDbRow(vendor, 0x0090));
        EXPECT_EQ(0, getDbRowCount(vendor));
        EXPECT_EQ(nullptr, getDbRow(vendor, 0));
        const int row = findGpuDbRow(vendor, 0x0191);
        EXPECT_STREQ("Unknown", getDbFullName(vendor, row));
        EXPECT_STREQ("Unknown", getDbCodename(vendor, row));
        EXPECT_EQ(0, getDbUnifiedShaderUnits(vendor, row));
        EXPECT_EQ(0, getDbTdpWatts(vendor, row));
        // A row index that would be valid in a real table is no row here.
        EXPECT_STREQ("Unknown", getDbFullName(vendor, 0));
        EXPECT_EQ(0, getDbTextureUnits(vendor, 0));
    }
}

// For the known vendors, negative rows and rows at or past the count are rejected on both sides,
// up to INT_MAX.
TEST(GpuDbGetters, NoRowGivesUnknownAndZero) {
    for (int vendor : kVendors) {
        const int count = getDbRowCount(vendor);
        for (int row : {-1, -2, INT_MIN, count, count + 1, INT_MAX}) {
            SCOPED_TRACE(std::to_string(vendor) + " row " + std::to_string(row));
            EXPECT_EQ(nullptr, getDbRow(vendor, row));
            EXPECT_STREQ("Unknown", getDbFullName(vendor, row));
            EXPECT_STREQ("Unknown", getDbCodename(vendor, row));
            EXPECT_EQ(0, getDbUnifiedShaderUnits(vendor, row));
            EXPECT_EQ(0, getDbVertexShaderUnits(vendor, row));
            EXPECT_EQ(0, getDbPixelShaderUnits(vendor, row));
            EXPECT_EQ(0, getDbTextureUnits(vendor, row));
            EXPECT_EQ(0, getDbRopCount(vendor, row));
            EXPECT_EQ(0, getDbTdpWatts(vendor, row));
        }
    }
}

// The buffers are filled with 'x' before each test so that any byte the naming call did not write
// is still visible.
class GpuDbNaming : public ::testing::Test {
protected:
    char name[128];
    char codename[128];
    void SetUp() override {
        std::memset(name, 'x', sizeof name);
        std::memset(codename, 'x', sizeof codename);
    }
    // Passes both full 128-byte buffer sizes and returns the row index, or -1.
    int nameIt(int vendor, int device, int subDevice) {
        return nameGpuFromDb(vendor, device, subDevice, name, sizeof name, codename, sizeof codename);
    }
};

TEST_F(GpuDbNaming, KnownDeviceCopiesNameAndCodename) {
    const int row = nameIt(0x10DE, 0x06C0, 0);
    EXPECT_EQ(findGpuDbRow(0x10DE, 0x06C0), row);
    EXPECT_STREQ("NVIDIA GeForce GTX 480", name);
    EXPECT_STREQ("GF100", codename);
}

// Subsystem 0x2126 on AMD device 0x68F9 replaces the name with "HD 6350". The codename still comes
// from the Cedar row, and the return value is still that row's index.
TEST_F(GpuDbNaming, Subsystem2126OfDevice68F9IsHd6350) {
    const int row = nameIt(0x1002, 0x68F9, 0x2126);
    EXPECT_EQ(findGpuDbRow(0x1002, 0x68F9), row);
    EXPECT_STREQ("ATI Radeon HD 6350", name);
    EXPECT_STREQ("Cedar", codename);
}

// Neighbouring subsystem values, 0 and -1 leave the row's own name in place.
TEST_F(GpuDbNaming, OtherSubsystemsOf68F9KeepTheRowName) {
    for (int sub : {0, 0x2125, 0x2127, 0x0126, -1}) {
        SCOPED_TRACE(sub);
        ASSERT_GE(nameIt(0x1002, 0x68F9, sub), 0);
        EXPECT_STREQ("ATI Radeon HD 5450", name);
        EXPECT_STREQ("Cedar", codename);
    }
}

// The override depends on vendor, device and subsystem together; under NVIDIA the device 0x68F9
// has no row at all.
TEST_F(GpuDbNaming, SubsystemRuleNeedsTheAmdDevice) {
    // Subsystem 0x2126 on another device or vendor changes nothing.
    ASSERT_GE(nameIt(0x1002, 0x6898, 0x2126), 0);
    EXPECT_STREQ("ATI Radeon HD 5870", name);
    EXPECT_EQ(-1, nameIt(0x10DE, 0x68F9, 0x2126));
}

// Every failed lookup returns -1 and leaves both buffers exactly as filled.
TEST_F(GpuDbNaming, NoRowWritesNothing) {
    for (int vendor : {0x102B, 0x10DE}) {
        for (int device : {0, -1, 0xBEEF}) {
            EXPECT_EQ(-1, nameIt(vendor, device, 0));
        }
    }
    for (char c : name) ASSERT_EQ('x', c);
    for (char c : codename) ASSERT_EQ('x', c);
}

// A size of 7 holds six characters plus the terminator, and a size of 3 gives "Ce". Bytes past the
// given size stay as they were.
TEST(GpuDbNamingBounds, CopiesStopAtTheBufferSize) {
    char buf[12];
    std::memset(buf, 'x', sizeof buf);
    char code[4];
    std::memset(code, 'x', sizeof code);
    // Name gets 7 bytes: 6 characters and the terminator; the rest stays.
    ASSERT_GE(nameGpuFromDb(0x1002, 0x68F9, 0x2126, buf, 7, code, 3), 0);
    EXPECT_STREQ("ATI Ra", buf);
    for (size_t i = 7; i < sizeof buf; ++i) EXPECT_EQ('x', buf[i]);
    EXPECT_STREQ("Ce", code);
    EXPECT_EQ('x', code[3]);
}

// A null buffer or a size of 0 skips that copy, but the row index is still returned.
TEST(GpuDbNamingBounds, NullOrEmptyBuffersAreSkipped) {
    char buf[4] = {'x', 'x', 'x', 'x'};
    const int row = findGpuDbRow(0x10DE, 0x0191);
    EXPECT_EQ(row, nameGpuFromDb(0x10DE, 0x0191, 0, nullptr, 64, nullptr, 64));
    EXPECT_EQ(row, nameGpuFromDb(0x10DE, 0x0191, 0, buf, 0, buf, 0));
    for (char c : buf) EXPECT_EQ('x', c);
}

}  // namespace

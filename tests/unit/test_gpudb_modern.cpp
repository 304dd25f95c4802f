// The modern GPU table, the pci.ids reader and the one lookup over the classic
// tables, the modern table and pci.ids.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakePlatform.h"
#include "core/GpuRecord.h"
#include "gpudb/GpuDb.h"
#include "gpudb/GpuDbLookup.h"
#include "gpudb/GpuDbModern.h"
#include "gpudb/PciIds.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

namespace {

// A few entries in the form of the PCI ID list: comments, subsystem lines, a
// device of the same number under two vendors, the class list at the end.
const char kPciIds[] =
    "#\n"
    "#\tList of PCI ID's (a small sample)\n"
    "#\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n"
    "\t\t1da2 e471  NITRO+ RX 7900 XTX Vapor-X\n"
    "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
    "102b  Matrox Electronics Systems Ltd.\n"
    "# a comment between devices\n"
    "\t0534  G200eR2\n"
    "\t2527  Millennium G550\n"
    "10de  NVIDIA Corporation\n"
    "\t2684  AD102 [GeForce RTX 4090]\n"
    "\t2705  AD103 [GeForce RTX 4070 Ti SUPER]\n"
    "1234  Some Maker Inc. [SMI]\n"
    "\tabcd  Widget 3D\n"
    "8086  Intel Corporation\n"
    "\t0534  E8870SP Scalability Port 4 registers\n"
    "\t7d55  Meteor Lake-P [Intel Arc Graphics]\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

std::string find(const std::string& text, int vendor, int device, std::string* vendorName = nullptr) {
    PciIdsNames n;
    if (!findPciIdsNames(text.data(), text.size(), vendor, device, &n)) return "<none>";
    if (vendorName) *vendorName = n.vendor;
    return n.device;
}

TEST(PciIdsReader, FindsTheDeviceUnderItsVendorOnly) {
    const std::string text = kPciIds;
    struct Case {
        int vendor, device;
        const char* entry;
    };
    const Case cases[] = {
        {0x10DE, 0x2684, "AD102 [GeForce RTX 4090]"},
        {0x1002, 0x744C, "Navi 31 [Radeon RX 7900 XT/7900 XTX]"},
        {0x102B, 0x0534, "G200eR2"},                               // after a comment line
        {0x8086, 0x0534, "E8870SP Scalability Port 4 registers"},  // same number, other vendor
        {0x102B, 0x2527, "Millennium G550"},
        {0x10DE, 0x1DA2, "<none>"},  // a subsystem's number is no device
        {0x10DE, 0x0534, "<none>"},  // another vendor's device
        {0x0300, 0x0000, "<none>"},  // the class list is no vendor
        {0x5333, 0x9043, "<none>"},  // vendor not listed
        {0x10DE, 0x0000, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(find(text, c.vendor, c.device), c.entry);
    }
    std::string vendor;
    find(text, 0x1002, 0x744C, &vendor);
    EXPECT_EQ(vendor, "Advanced Micro Devices, Inc. [AMD/ATI]");
}

TEST(PciIdsReader, ReadsHexInEitherCaseAndCrLfLines) {
    EXPECT_EQ(find("10DE  NVIDIA\n\t2C02  GB203 [GeForce RTX 5080]\n", 0x10DE, 0x2C02), "GB203 [GeForce RTX 5080]");
    EXPECT_EQ(find("10de  NVIDIA\r\n\t2c02  GB203 [GeForce RTX 5080]\r\n", 0x10DE, 0x2C02),
              "GB203 [GeForce RTX 5080]");
    // malformed ID lines are passed over
    EXPECT_EQ(find("10de  NVIDIA\n\t2c0  short\n\t2c0x  bad\n\t2c02\n\t2c02  good\n", 0x10DE, 0x2C02), "good");
}

TEST(PciIdsReader, StaysWithinItsBounds) {
    // a line longer than the limit is skipped whole, not cut
    const std::string longName(kPciIdsMaxLineLength, 'x');
    EXPECT_EQ(find("10de  NVIDIA\n\t2684  " + longName + "\n", 0x10DE, 0x2684), "<none>");
    const std::string fits(kPciIdsMaxLineLength - 7, 'y');
    EXPECT_EQ(find("10de  NVIDIA\n\t2684  " + fits + "\n", 0x10DE, 0x2684), fits.substr(0, 255));
    // only the first kPciIdsMaxBytes count
    std::string big(kPciIdsMaxBytes - 6, '#');
    big[0] = '#';
    std::string text = "10de  NVIDIA\n" + big + "\n\t2684  AD102 [GeForce RTX 4090]\n";
    EXPECT_EQ(find(text, 0x10DE, 0x2684), "<none>");
    // at most kPciIdsMaxEntries lines are looked at
    std::string many = "10de  NVIDIA\n";
    for (size_t i = 0; i < kPciIdsMaxEntries; ++i) many += "#\n";
    EXPECT_EQ(find(many + "\t2684  late\n", 0x10DE, 0x2684), "<none>");
    // no terminating zero needed: the size is the end
    const char cut[] = "10de  NVIDIA\n\t2684  AD102 [GeForce RTX 4090]";
    PciIdsNames n;
    EXPECT_TRUE(findPciIdsNames(cut, sizeof(cut) - 1 - 6, 0x10DE, 0x2684, &n));
    EXPECT_STREQ(n.device, "AD102 [GeForce RTX");
    EXPECT_FALSE(findPciIdsNames(nullptr, 10, 0x10DE, 0x2684, &n));
    EXPECT_FALSE(findPciIdsNames(cut, sizeof(cut), 0x10DE, 0x2684, nullptr));
}

TEST(PciIdsReader, ProductNameAndCodenameFromAnEntry) {
    struct Case {
        int vendor;
        const char* vendorEntry;
        const char* deviceEntry;
        const char* name;
        const char* codename;
    };
    const Case cases[] = {
        {0x10DE, "NVIDIA Corporation", "AD102 [GeForce RTX 4090]", "NVIDIA GeForce RTX 4090", "AD102"},
        // several products behind one ID: the list is the name
        {0x1002, "Advanced Micro Devices, Inc. [AMD/ATI]", "Navi 31 [Radeon RX 7900 XT/7900 XTX]",
         "AMD Radeon RX 7900 XT/7900 XTX", "Navi 31"},
        {0x8086, "Intel Corporation", "Meteor Lake-P [Intel Arc Graphics]", "Intel Arc Graphics", "Meteor Lake-P"},
        {0x8086, "Intel Corporation", "Alder Lake-S GT1 [UHD Graphics 770]", "Intel UHD Graphics 770",
         "Alder Lake-S GT1"},
        // no brackets: the entry is the name, no codename
        {0x102B, "Matrox Electronics Systems Ltd.", "G200eR2", "Matrox Electronics Systems Ltd. G200eR2", ""},
        // another maker with a short name in brackets
        {0x1234, "Some Maker Inc. [SMI]", "Widget 3D", "SMI Widget 3D", ""},
        // nested brackets and blanks
        {0x10DE, "NVIDIA Corporation", "  GK110B [GeForce GTX TITAN Black [x]]  ", "NVIDIA GeForce GTX TITAN Black [x]",
         "GK110B"},
        {0x10DE, "NVIDIA Corporation", "[GeForce Something]", "NVIDIA GeForce Something", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceEntry);
        PciIdsNames n{};
        std::snprintf(n.vendor, sizeof(n.vendor), "%s", c.vendorEntry);
        std::snprintf(n.device, sizeof(n.device), "%s", c.deviceEntry);
        char name[128] = "old", codename[64] = "old";
        pciIdsProductName(c.vendor, n, name, sizeof(name), codename, sizeof(codename));
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(codename, c.codename);
    }
    // outputs are cut to their sizes
    PciIdsNames n{};
    std::snprintf(n.device, sizeof(n.device), "AD102 [GeForce RTX 4090]");
    char name[8], codename[3];
    pciIdsProductName(0x10DE, n, name, sizeof(name), codename, sizeof(codename));
    EXPECT_STREQ(name, "NVIDIA ");
    EXPECT_STREQ(codename, "AD");
}

TEST(PciRevision, ComesFromTheRevPartOfADeviceIdString) {
    struct Case {
        const char* text;
        int revision;
    };
    const Case cases[] = {
        {"PCI\\VEN_1002&DEV_744C&SUBSYS_E4711DA2&REV_C8", 0xC8},
        {"pci\\ven_1002&dev_744c&subsys_e4711da2&rev_cc", 0xCC},
        {"PCI_VEN_1002&DEV_7550&SUBSYS_00000000&REV_C0_4&2B5B4E8&0&0008", 0xC0},  // ADL's UDID
        {"PCI\\VEN_10DE&DEV_2684&SUBSYS_00000000", -1},
        {"PCI\\VEN_10DE&DEV_2684&REV_G1", -1},
        {"PCI\\VEN_10DE&DEV_2684&REV_A", -1},
        {"REV_A1", -1},  // not a part of a device-ID string
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsePciRevision(c.text, std::strlen(c.text) + 1), c.revision);
    }
    EXPECT_EQ(parsePciRevision(nullptr, 10), -1);
    // the size bounds the search
    const char id[] = "PCI\\VEN_1002&DEV_744C&REV_C8";
    EXPECT_EQ(parsePciRevision(id, sizeof(id) - 2), -1);
}

// ------------------------------------------------------------ the lookup

GpuPciKey key(int vendor, int device, int revision = -1, int subVendor = -1, int subDevice = -1) {
    GpuPciKey k;
    k.vendorId = vendor;
    k.deviceId = device;
    k.revisionId = revision;
    k.subVendorId = subVendor;
    k.subDeviceId = subDevice;
    return k;
}

class GpuDbLookup : public ::testing::Test {
protected:
    void withPciIds() {
        fake.files.hasPciIds = true;
        fake.files.pciIdsText = kPciIds;
    }
    ScopedFakePlatform fake;
};

TEST_F(GpuDbLookup, ClassicRowsComeFirstExactlyAsBefore) {
    withPciIds();
    GpuDbInfo info;
    ASSERT_EQ(lookupGpuDb(key(0x10DE, 0x06C0, 0xA3, 0x10DE, 0x075B), &info), kGpuDbSourceClassic);
    EXPECT_EQ(info.classicRow, findGpuDbRow(0x10DE, 0x06C0));
    EXPECT_STREQ(info.name, "NVIDIA GeForce GTX 480");
    EXPECT_STREQ(info.codename, "GF100");
    EXPECT_EQ(info.unifiedShaderUnits, 480);
    EXPECT_EQ(info.tdpWatts, 250);
    EXPECT_STREQ(info.architecture, "");
    EXPECT_EQ(info.launchYear, 0);
    // the Cedar rule: named HD 6350, the table's own name stays HD 5450
    ASSERT_EQ(lookupGpuDb(key(0x1002, 0x68F9, 0, 0x1028, 0x2126), &info), kGpuDbSourceClassic);
    EXPECT_STREQ(info.name, "ATI Radeon HD 6350");
    EXPECT_STREQ(info.dbName, "ATI Radeon HD 5450");
    EXPECT_STREQ(info.codename, "Cedar");
    EXPECT_EQ(info.textureUnits, 8);
    // pre-unified figures and "no value" marks pass through unchanged
    ASSERT_EQ(lookupGpuDb(key(0x8086, 0x0112), &info), kGpuDbSourceClassic);
    EXPECT_EQ(info.textureUnits, -1);
    EXPECT_EQ(info.ropCount, -1);
    ASSERT_EQ(lookupGpuDb(key(0x10DE, 0x0091), &info), kGpuDbSourceClassic);
    EXPECT_EQ(info.vertexShaderUnits, 8);
    EXPECT_EQ(info.pixelShaderUnits, 24);
    // a hit never opens pci.ids
    EXPECT_EQ(fake.files.pciIdsReads, 0);
}

TEST_F(GpuDbLookup, TheRevisionTellsProductsOfOneDeviceIdApart) {
    withPciIds();
    struct Case {
        int revision;
        const char* name;
        int shaders, busWidth, tdp;
    };
    // 0x744C: revision 0xC8 is the RX 7900 XTX, 0xCC the RX 7900 XT
    const Case cases[] = {
        {0xC8, "AMD Radeon RX 7900 XTX", 6144, 384, 355},
        {0xCC, "AMD Radeon RX 7900 XT", 5376, 320, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuDbInfo info;
        ASSERT_EQ(lookupGpuDb(key(0x1002, 0x744C, c.revision, 0x1DA2, 0xE471), &info), kGpuDbSourceModern);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.codename, "Navi 31");
        EXPECT_EQ(info.unifiedShaderUnits, c.shaders);
        EXPECT_EQ(info.memoryBusWidth, c.busWidth);
        EXPECT_STREQ(info.memoryType, "GDDR6");
        EXPECT_EQ(info.tdpWatts, c.tdp);
        EXPECT_EQ(info.classicRow, -1);
    }
    EXPECT_EQ(fake.files.pciIdsReads, 0);
    // an unknown revision matches no revision row: pci.ids names the device
    GpuDbInfo info;
    ASSERT_EQ(lookupGpuDb(key(0x1002, 0x744C), &info), kGpuDbSourcePciIds);
    EXPECT_STREQ(info.name, "AMD Radeon RX 7900 XT/7900 XTX");
    EXPECT_STREQ(info.codename, "Navi 31");
    EXPECT_EQ(info.unifiedShaderUnits, 0);
    EXPECT_EQ(info.tdpWatts, 0);
    EXPECT_EQ(fake.files.pciIdsReads, 1);
}

TEST_F(GpuDbLookup, ModernRowsPreferTheMostSpecificMatch) {
    // every row is what the lookup by its own key returns: a row without a
    // revision or subsystem never shadows one with them
    for (int i = 0; i < getModernGpuRowCount(); ++i) {
        const ModernGpuRow* r = getModernGpuRow(i);
        SCOPED_TRACE(r->name);
        const ModernGpuRow* found =
            findModernGpuRow(r->vendorId, r->deviceId, r->revisionId, r->subVendorId, r->subDeviceId);
        EXPECT_EQ(found, r);
    }
    EXPECT_EQ(getModernGpuRow(-1), nullptr);
    EXPECT_EQ(getModernGpuRow(getModernGpuRowCount()), nullptr);
    EXPECT_EQ(findModernGpuRow(0x1002, 0, -1, -1, -1), nullptr);
    EXPECT_EQ(findModernGpuRow(0, 0x744C, 0xC8, -1, -1), nullptr);
}

TEST_F(GpuDbLookup, OtherDevicesAreNamedFromPciIdsOrNotAtAll) {
    GpuDbInfo info;
    // without the file: nobody knows the device (today's behaviour)
    EXPECT_EQ(lookupGpuDb(key(0x102B, 0x0534), &info), kGpuDbSourceNone);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(fake.files.pciIdsReads, 1);
    withPciIds();
    ASSERT_EQ(lookupGpuDb(key(0x102B, 0x0534, 1), &info), kGpuDbSourcePciIds);
    EXPECT_STREQ(info.name, "Matrox Electronics Systems Ltd. G200eR2");
    EXPECT_STREQ(info.dbName, "Matrox Electronics Systems Ltd. G200eR2");
    EXPECT_STREQ(info.codename, "");
    EXPECT_EQ(info.classicRow, -1);
    // the classic tables' vendor rule stands: 0x102B has no row
    EXPECT_EQ(findGpuDbRow(0x102B, 0x0534), -1);
    EXPECT_EQ(lookupGpuDb(key(0x102B, 0x9999), &info), kGpuDbSourceNone);
    EXPECT_EQ(lookupGpuDb(key(-1, -1), &info), kGpuDbSourceNone);
    EXPECT_EQ(lookupGpuDb(key(0, 0), &info), kGpuDbSourceNone);
    EXPECT_EQ(lookupGpuDb(key(0x10DE, 0x2684), nullptr), kGpuDbSourceNone);
}

TEST_F(GpuDbLookup, GpuRecordsAreNamedThroughTheSameLookup) {
    withPciIds();
    struct Case {
        int vendor, device, revision, subDevice;
        const char* driverName;
        bool named;
        const char* name;
        const char* codename;
    };
    const Case cases[] = {
        {0x10DE, 0x06C0, 0xA3, 0x075B, "GeForce GTX 480", true, "NVIDIA GeForce GTX 480", "GF100"},
        {0x1002, 0x68F9, 0x00, 0x2126, "AMD Radeon HD 6300 series", true, "ATI Radeon HD 6350", "Cedar"},
        {0x1002, 0x744C, 0xC8, 0x0000, "AMD Radeon RX 7900 XTX", true, "AMD Radeon RX 7900 XTX", "Navi 31"},
        // pci.ids without a codename: the record's codename stays as it was
        {0x102B, 0x2527, 0x01, 0x0000, "Matrox G550", true, "Matrox Electronics Systems Ltd. Millennium G550",
         "unknown"},
        {0x102B, 0x9999, 0x01, 0x0000, "Matrox X", false, "Matrox X", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuRecord g;
        g.vendorId = c.vendor;
        g.deviceId = c.device;
        g.revisionId = c.revision;
        g.subDeviceId = c.subDevice;
        std::snprintf(g.name, sizeof(g.name), "%s", c.driverName);
        EXPECT_EQ(nameGpuRecordFromDb(g), c.named);
        EXPECT_STREQ(g.name, c.name);
        EXPECT_STREQ(g.codename, c.codename);
        EXPECT_TRUE(g.dbLooked);
    }
}

// Published figures of well-known products, from their makers' product
// pages, written here rather than read from the data files: shader units,
// memory bus width in bits, memory type, board power / TDP in watts (0: not
// checked). The rows must exist; every row of that name must carry the
// figures, or, where a device ID is given (a name the maker gave variants with
// other memory), the row of that device.
struct Published {
    const char* name;
    int shaders, busWidth;
    const char* memoryType;
    int tdp;
    int device = 0;
};

const Published kPublished[] = {
    {"NVIDIA GeForce RTX 4090", 16384, 384, "GDDR6X", 450},
    {"NVIDIA GeForce RTX 4080", 9728, 256, "GDDR6X", 320},
    {"NVIDIA GeForce RTX 3090", 10496, 384, "GDDR6X", 350},
    {"NVIDIA GeForce RTX 3080", 8704, 320, "GDDR6X", 320},
    {"NVIDIA GeForce RTX 3060", 3584, 192, "GDDR6", 170, 0x2503},  // the 12 GB card
    {"NVIDIA GeForce RTX 5090", 21760, 512, "GDDR7", 575},
    {"NVIDIA GeForce RTX 5080", 10752, 256, "GDDR7", 360},
    {"NVIDIA GeForce GTX 1080 Ti", 3584, 352, "GDDR5X", 250},
    {"NVIDIA GeForce GTX 1080", 2560, 256, "GDDR5X", 180},
    {"NVIDIA GeForce GTX 980", 2048, 256, "GDDR5", 165},
    {"NVIDIA GeForce GTX 680", 1536, 256, "GDDR5", 195},
    {"AMD Radeon RX 7900 XTX", 6144, 384, "GDDR6", 355},
    {"AMD Radeon RX 7900 XT", 5376, 320, "GDDR6", 315},
    {"AMD Radeon RX 9070 XT", 4096, 256, "GDDR6", 304},
    {"AMD Radeon RX 6900 XT", 5120, 256, "GDDR6", 300},
    {"AMD Radeon RX 5700 XT", 2560, 256, "GDDR6", 225},
    {"AMD Radeon VII", 3840, 4096, "HBM2", 300},
    {"AMD Radeon RX 580", 2304, 256, "GDDR5", 185},
    {"AMD Radeon HD 7970", 2048, 384, "GDDR5", 250},
    {"Intel Arc B580", 2560, 192, "GDDR6", 190},
    {"Intel Arc A770", 4096, 256, "GDDR6", 225},
    {"Intel Arc A750", 3584, 256, "GDDR6", 225},
};

TEST(ModernGpuTable, WellKnownProductsHaveTheirPublishedFigures) {
    for (const Published& p : kPublished) {
        SCOPED_TRACE(p.name);
        int found = 0;
        for (int i = 0; i < getModernGpuRowCount(); ++i) {
            const ModernGpuRow* r = getModernGpuRow(i);
            if (std::strcmp(r->name, p.name) != 0 || (p.device && r->deviceId != p.device)) continue;
            ++found;
            EXPECT_EQ(r->shaderUnits, p.shaders);
            EXPECT_EQ(r->memoryBusWidth, p.busWidth);
            EXPECT_STREQ(r->memoryType, p.memoryType);
            if (p.tdp) {
                EXPECT_EQ(r->tdpWatts, p.tdp);
            }
        }
        EXPECT_GT(found, 0) << "no row of the modern table is named " << p.name;
    }
}

}  // namespace

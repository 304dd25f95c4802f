// System facts: the operating-system description for every version row, the
// bit-width rule, CPUID decoding over recorded registers, the DirectX file
// version ladder and its text, the PhysX and CPU-name registry reads, the
// core block's bounded fields; then the real Win32 layer under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FakePlatform.h"
#include "Pelicor.h"
#include "core/EngineCore.h"
#include "system/SystemBlock.h"
#include "system/SystemFacts.h"
#include "system/SystemInfo.h"
#include "system/SystemWin32.h"

using namespace Pelicornm;
using testing_support::FakeRegistry;
using testing_support::ScopedFakePlatform;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// ------------------------------------------------------------ operating system

struct OsCase {
    int platformId, major, minor, build;
    const char* csd;
    int productType;
    bool wow64, serverR2, process64;
    const char* expected;
};

OsVersion versionOf(const OsCase& c) {
    OsVersion v;
    v.valid = true;
    v.platformId = c.platformId;
    v.major = c.major;
    v.minor = c.minor;
    v.build = c.build;
    v.csdVersion = c.csd;
    v.productType = c.productType;
    v.isWow64 = c.wow64;
    v.serverR2 = c.serverR2;
    return v;
}

TEST(OsDescription, EveryVersionRow) {
    const int W = 1, DC = 2, S = 3;  // workstation, domain controller, server
    const OsCase cases[] = {
        {kPlatformWin32s, 3, 10, 0, "", W, false, false, false, "Windows 3.1x"},
        // 95: the build picks the OEM service release; 9x builds carry the version in the high word
        {kPlatformWin9x, 4, 0, 950, "", W, false, false, false, "Windows 95"},
        {kPlatformWin9x, 4, 0, 1111, " B", W, false, false, false, "Windows 95 OSR2"},
        {kPlatformWin9x, 4, 0, 0x04000457, " B", W, false, false, false, "Windows 95 OSR2"},
        {kPlatformWin9x, 4, 0, 1112, "", W, false, false, false, "Windows 95"},
        {kPlatformWin9x, 4, 0, 1212, "", W, false, false, false, "Windows 95 OSR2.1"},
        {kPlatformWin9x, 4, 0, 1213, "", W, false, false, false, "Windows 95 OSR2.1"},
        {kPlatformWin9x, 4, 0, 1214, " C", W, false, false, false, "Windows 95 OSR2.5"},
        {kPlatformWin9x, 4, 0, 1300, "", W, false, false, false, "Windows 95 OSR2.5"},
        // 98
        {kPlatformWin9x, 4, 10, 1998, "", W, false, false, false, "Windows 98"},
        {kPlatformWin9x, 4, 10, 1999, "", W, false, false, false, "Windows 98"},
        {kPlatformWin9x, 4, 10, 2000, "", W, false, false, false, "Windows 98 SP1"},
        {kPlatformWin9x, 4, 10, 2221, "", W, false, false, false, "Windows 98 SP1"},
        {kPlatformWin9x, 4, 10, 2222, " A ", W, false, false, false, "Windows 98 SE"},
        {kPlatformWin9x, 4, 10, 0x040A08AE, " A ", W, false, false, false, "Windows 98 SE"},
        {kPlatformWin9x, 4, 90, 3000, " ", W, false, false, false, "Windows Me"},
        {kPlatformWin9x, 4, 3, 100, "", W, false, false, false, "Windows 9x"},
        // NT 3 and 4 name no bit width
        {kPlatformNt, 3, 51, 1057, "Service Pack 5", W, false, false, false,
         "Windows NT3.51 build 1057 [Service Pack 5]"},
        {kPlatformNt, 4, 0, 1381, "Service Pack 6", S, false, false, false,
         "Windows NT4.0 build 1381 [Service Pack 6]"},
        {kPlatformNt, 4, 0, 1381, "", W, false, false, false, "Windows NT4.0 build 1381 [No Service Pack]"},
        // NT 5
        {kPlatformNt, 5, 0, 2195, "Service Pack 4", W, false, false, false,
         "Windows 2000 32-bit build 2195 [Service Pack 4]"},
        {kPlatformNt, 5, 1, 2600, "", W, false, false, false, "Windows XP 32-bit build 2600 [No Service Pack]"},
        {kPlatformNt, 5, 1, 2600, "Service Pack 3", W, false, false, false,
         "Windows XP 32-bit build 2600 [Service Pack 3]"},
        {kPlatformNt, 5, 2, 3790, "Service Pack 2", S, true, false, false,
         "Windows Server 2003 64-bit build 3790 [Service Pack 2]"},
        {kPlatformNt, 5, 2, 3790, "Service Pack 2", S, false, true, false,
         "Windows Server 2003 R2 32-bit build 3790 [Service Pack 2]"},
        {kPlatformNt, 5, 3, 4000, "", W, false, false, false,
         "Windows post-XP 32-bit ver.5.3 build 4000 [No Service Pack]"},
        // NT 6: the product type separates workstation and server
        {kPlatformNt, 6, 0, 6002, "Service Pack 2", W, false, false, false,
         "Windows Vista 32-bit build 6002 [Service Pack 2]"},
        {kPlatformNt, 6, 0, 6001, "Service Pack 1", S, true, false, false,
         "Windows Server 2008 64-bit build 6001 [Service Pack 1]"},
        {kPlatformNt, 6, 0, 6001, "Service Pack 1", DC, false, false, false,
         "Windows Server 2008 32-bit build 6001 [Service Pack 1]"},
        {kPlatformNt, 6, 1, 7601, "Service Pack 1", W, true, false, false,
         "Windows 7 64-bit build 7601 [Service Pack 1]"},
        {kPlatformNt, 6, 1, 7600, "", W, false, false, false, "Windows 7 32-bit build 7600 [No Service Pack]"},
        {kPlatformNt, 6, 1, 7601, "Service Pack 1", S, true, false, false,
         "Windows Server 2008 R2 64-bit build 7601 [Service Pack 1]"},
        {kPlatformNt, 6, 2, 9200, "", W, true, false, false,
         "Windows post-Win7 64-bit ver.6.2 build 9200 [No Service Pack]"},
        {kPlatformNt, 6, 3, 9600, "", S, false, false, false,
         "Windows post-Win7 32-bit ver.6.3 build 9600 [No Service Pack]"},
        // NT of another major version has no description
        {kPlatformNt, 10, 0, 19045, "", W, true, false, false, ""},
        {kPlatformNt, 2, 0, 100, "", W, false, false, false, ""},
        {3, 4, 0, 100, "", W, false, false, false, ""},
        // A 64-bit build never runs under WOW64 and still reports 64 bits.
        {kPlatformNt, 6, 1, 7601, "Service Pack 1", W, false, false, true,
         "Windows 7 64-bit build 7601 [Service Pack 1]"},
        {kPlatformNt, 5, 2, 3790, "Service Pack 2", W, false, false, true,
         "Windows Server 2003 64-bit build 3790 [Service Pack 2]"},
    };
    for (const OsCase& c : cases) {
        const OsDescription d = describeOs(versionOf(c), c.process64);
        EXPECT_EQ(d.text, c.expected) << c.platformId << " " << c.major << "." << c.minor << " build " << c.build;
    }
}

TEST(OsDescription, ServicePackTextAndUnansweredQuery) {
    OsVersion v;
    v.valid = true;
    v.major = 5;
    v.minor = 1;
    v.build = 2600;
    EXPECT_EQ(describeOs(v, false).servicePack, "No Service Pack");
    v.csdVersion = "Service Pack 2";
    EXPECT_EQ(describeOs(v, false).servicePack, "Service Pack 2");

    v.valid = false;  // neither version record answered
    const OsDescription none = describeOs(v, false);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.servicePack, "");
}

TEST(OsDescription, BitWidthRule) {
    OsVersion v;
    v.isWow64 = false;
    EXPECT_EQ(osBitness(v, false), 32);  // 32-bit build on 32-bit Windows
    EXPECT_EQ(osBitness(v, true), 64);   // 64-bit build (never under WOW64)
    v.isWow64 = true;
    EXPECT_EQ(osBitness(v, false), 64);  // 32-bit build on 64-bit Windows
    EXPECT_EQ(osBitness(v, true), 64);
}

TEST(OsDescription, ServerFormsAreNotVista) {
    OsVersion v;
    v.valid = true;
    v.major = 6;
    v.minor = 0;
    v.build = 6001;
    v.csdVersion = "Service Pack 1";
    v.productType = 1;
    EXPECT_NE(describeOs(v, false).text.find("Vista"), std::string::npos);
    for (int type : {2, 3}) {
        v.productType = type;
        EXPECT_EQ(describeOs(v, false).text.find("Vista"), std::string::npos) << type;
    }
}

// ------------------------------------------------------------ CPUID

CpuidRegs vendorLeaf(const char* vendor, uint32_t maxLeaf) {
    char v[12] = {};
    std::memcpy(v, vendor, std::min<size_t>(12, std::strlen(vendor)));
    auto word = [&](int i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(v[i])) |
               static_cast<uint32_t>(static_cast<unsigned char>(v[i + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(v[i + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(v[i + 3])) << 24;
    };
    CpuidRegs r;
    r.eax = maxLeaf;
    r.ebx = word(0);
    r.edx = word(4);
    r.ecx = word(8);
    return r;
}

const uint32_t kHtt = 1u << 28;

struct CpuCase {
    const char* name;
    CpuidRecord record;
    int vendor, cores, family, model, stepping;
};

CpuidRecord record(const char* vendor, uint32_t maxBasic, uint32_t leaf1Eax, uint32_t leaf1Ebx, uint32_t leaf1Edx,
                   uint32_t leaf4Eax, uint32_t maxExtended, uint32_t ext8Ecx) {
    CpuidRecord r;
    r.leaf0 = vendorLeaf(vendor, maxBasic);
    r.leaf1.eax = leaf1Eax;
    r.leaf1.ebx = leaf1Ebx;
    r.leaf1.edx = leaf1Edx;
    r.leaf4.eax = leaf4Eax;
    r.leaf80000000.eax = maxExtended;
    r.leaf80000008.ecx = ext8Ecx;
    return r;
}

TEST(Cpuid, VendorStringComesFromEbxEdxEcx) {
    CpuidRegs r;
    r.ebx = 0x756e6547;  // "Genu"
    r.edx = 0x49656e69;  // "ineI"
    r.ecx = 0x6c65746e;  // "ntel"
    char vendor[13];
    cpuidVendorString(r, vendor);
    EXPECT_STREQ(vendor, "GenuineIntel");
}

TEST(Cpuid, VendorFamilyModelSteppingAndCoreRules) {
    const CpuCase cases[] = {
        // Intel with HTT: leaf 4 wins when the maximum basic leaf is above 3
        {"Core 2 Duo", record("GenuineIntel", 10, 0x000006FB, 0x00020800, kHtt | 0xBFEBFBFF, 1u << 26, 0x80000008, 0),
         1, 2, 6, 15, 11},
        {"Core i7 (extended family/model bits ignored)",
         record("GenuineIntel", 13, 0x000306A9, 0x00100800, kHtt, 3u << 26, 0x80000008, 0), 1, 4, 6, 10, 9},
        // Intel HTT, family 6, no leaf 4: the logical-processor count
        {"HTT without leaf 4", record("GenuineIntel", 2, 0x00000695, 0x00020000, kHtt, 7u << 26, 0, 0), 1, 2, 6, 9, 5},
        {"HTT leaf 3 is not above 3", record("GenuineIntel", 3, 0x00000695, 0x00040000, kHtt, 7u << 26, 0, 0), 1, 4, 6,
         9, 5},
        // family 15 (Pentium 4) does not take the logical count
        {"Pentium 4 HT", record("GenuineIntel", 2, 0x00000F29, 0x00020000, kHtt, 0, 0x80000004, 0), 1, 1, 15, 2, 9},
        {"Pentium D", record("GenuineIntel", 6, 0x00000F47, 0x00020000, kHtt, 1u << 26, 0x80000008, 0), 1, 2, 15, 4,
         7},
        // a logical count of 0 must not give a CPU without cores
        {"HTT with a zero logical count", record("GenuineIntel", 1, 0x00000695, 0, kHtt, 0, 0, 0), 1, 1, 6, 9, 5},
        // Intel without HTT: leaf 4 when available, else 1
        {"Intel no HTT, leaf 4", record("GenuineIntel", 10, 0x00010676, 0x00040800, 0, 3u << 26, 0x80000008, 0), 1,
         4, 6, 7, 6},
        {"Intel no HTT, old", record("GenuineIntel", 2, 0x00000683, 0x00020000, 0, 3u << 26, 0, 0), 1, 1, 6, 8, 3},
        // AMD: leaf 0x80000008 ECX low byte + 1 once the extended maximum is above 0x80000007
        {"Athlon 64 X2", record("AuthenticAMD", 1, 0x00040FB2, 0x00020800, kHtt, 0, 0x80000018, 0x00000001), 2, 2, 15,
         11, 2},
        {"Phenom X4 (only the low byte)", record("AuthenticAMD", 5, 0x00100F42, 0, kHtt, 5u << 26, 0x8000001B, 0x3003),
         2, 4, 15, 4, 2},
        {"AMD without leaf 0x80000008", record("AuthenticAMD", 1, 0x00000F48, 0, kHtt, 0, 0x80000007, 7), 2, 1, 15, 4,
         8},
        {"AMD ignores leaf 4 and HTT counts", record("AuthenticAMD", 13, 0x00B00F21, 0x06FE0800, 0x178BFBFF, 9u << 26,
                                                     0x80000021, 0x00003030),
         2, 49, 15, 2, 1},
        // other vendors keep one core whatever the leaves say
        {"VIA", record("CentaurHauls", 10, 0x000006F2, 0x00020000, kHtt, 3u << 26, 0x80000008, 3), 3, 1, 6, 15, 2},
        {"Transmeta", record("GenuineTMx86", 1, 0x00000543, 0, 0, 0, 0x80000006, 0), 3, 1, 5, 4, 3},
        {"empty vendor", record("", 0, 0, 0, 0, 0, 0, 0), 3, 1, 0, 0, 0},
    };
    for (const CpuCase& c : cases) {
        const CpuFacts f = decodeCpuid(c.record);
        EXPECT_EQ(f.vendor, c.vendor) << c.name;
        EXPECT_EQ(f.coreCount, c.cores) << c.name;
        EXPECT_EQ(f.family, c.family) << c.name;
        EXPECT_EQ(f.model, c.model) << c.name;
        EXPECT_EQ(f.stepping, c.stepping) << c.name;
    }
}

// The leaves this Wine host reports (AMD, the hypervisor leaves the core
// field of leaf 0x80000008 at 0).
TEST(Cpuid, RecordedWineHost) {
    CpuidRecord r;
    r.leaf0 = {0x0000000d, 0x68747541, 0x444d4163, 0x69746e65};
    r.leaf1 = {0x00b00f21, 0x06fe0800, 0xfed83203, 0x178bfbff};
    r.leaf80000000 = {0x80000021, 0x68747541, 0x444d4163, 0x69746e65};
    r.leaf80000008 = {0x00003030, 0x20000005, 0x00000000, 0x00000000};
    const CpuFacts f = decodeCpuid(r);
    EXPECT_EQ(f.vendor, kCpuVendorAmd);
    EXPECT_EQ(f.coreCount, 1);
    EXPECT_EQ(f.family, 15);
    EXPECT_EQ(f.model, 2);
    EXPECT_EQ(f.stepping, 1);
}

// ------------------------------------------------------------ CPUID guard

struct FakeFault {
    EXCEPTION_RECORD record{};
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{};
    FakeFault(DWORD code, const unsigned char* at) {
        record.ExceptionCode = code;
        record.ExceptionAddress = const_cast<unsigned char*>(at);
#if defined(__x86_64__)
        context.Rip = reinterpret_cast<DWORD64>(at);
        context.Rax = context.Rbx = context.Rcx = context.Rdx = 0x1234;
#else
        context.Eip = reinterpret_cast<DWORD>(at);
        context.Eax = context.Ebx = context.Ecx = context.Edx = 0x1234;
#endif
        pointers.ExceptionRecord = &record;
        pointers.ContextRecord = &context;
    }
    uintptr_t ip() const {
#if defined(__x86_64__)
        return static_cast<uintptr_t>(context.Rip);
#else
        return context.Eip;
#endif
    }
    uintptr_t sumOfResults() const {
#if defined(__x86_64__)
        return static_cast<uintptr_t>(context.Rax + context.Rbx + context.Rcx + context.Rdx);
#else
        return context.Eax + context.Ebx + context.Ecx + context.Edx;
#endif
    }
};

TEST(CpuidGuard, SkipsAFaultingCpuidWithZeroResults) {
    static const unsigned char code[] = {0x0F, 0xA2, 0x90};
    for (DWORD exceptionCode : {static_cast<DWORD>(EXCEPTION_ILLEGAL_INSTRUCTION),
                                static_cast<DWORD>(EXCEPTION_PRIV_INSTRUCTION)}) {
        FakeFault f(exceptionCode, code);
        ASSERT_TRUE(skipFaultedCpuid(&f.pointers));
        EXPECT_EQ(f.ip(), reinterpret_cast<uintptr_t>(code) + 2);
        EXPECT_EQ(f.sumOfResults(), 0u);
    }
}

TEST(CpuidGuard, LeavesOtherFaultsAlone) {
    static const unsigned char ud2[] = {0x0F, 0x0B};
    static const unsigned char cpuid[] = {0x0F, 0xA2};
    FakeFault otherInstruction(EXCEPTION_ILLEGAL_INSTRUCTION, ud2);
    EXPECT_FALSE(skipFaultedCpuid(&otherInstruction.pointers));
    EXPECT_EQ(otherInstruction.ip(), reinterpret_cast<uintptr_t>(ud2));

    FakeFault breakpoint(EXCEPTION_BREAKPOINT, cpuid);
    EXPECT_FALSE(skipFaultedCpuid(&breakpoint.pointers));
    EXPECT_EQ(breakpoint.ip(), reinterpret_cast<uintptr_t>(cpuid));

    EXPECT_FALSE(skipFaultedCpuid(nullptr));
}

// ------------------------------------------------------------ DirectX

struct DxCase {
    const char* name;
    std::vector<std::pair<const char*, uint64_t>> files;
    bool windowsMe;
    const char* expected;
};

TEST(DirectX, FileVersionLadder) {
    const auto V = packFileVersion;
    const DxCase cases[] = {
        {"no files", {}, false, "0.0"},
        {"1.0", {{"ddraw.dll", V(4, 2, 0, 95)}}, false, "1.0"},
        {"below 1.0", {{"ddraw.dll", V(4, 2, 0, 94)}}, false, "0.0"},
        {"2.0", {{"ddraw.dll", V(4, 3, 0, 1096)}}, false, "2.0"},
        {"3.0", {{"ddraw.dll", V(4, 4, 0, 68)}}, false, "3.0"},
        {"3.0a", {{"ddraw.dll", V(4, 4, 0, 68)}, {"d3drg8x.dll", V(4, 4, 0, 70)}}, false, "3.0a"},
        {"3.0a not reached", {{"ddraw.dll", V(4, 4, 0, 68)}, {"d3drg8x.dll", V(4, 4, 0, 69)}}, false, "3.0"},
        {"5.0", {{"ddraw.dll", V(4, 5, 0, 155)}}, false, "5.0"},
        {"6.0", {{"ddraw.dll", V(4, 6, 0, 318)}}, false, "6.0"},
        {"6.1", {{"ddraw.dll", V(4, 6, 0, 436)}}, false, "6.1"},
        {"6.1a", {{"ddraw.dll", V(4, 6, 0, 436)}, {"dplayx.dll", V(4, 6, 3, 518)}}, false, "6.1a"},
        {"6.1a not reached", {{"ddraw.dll", V(4, 6, 0, 436)}, {"dplayx.dll", V(4, 6, 2, 518)}}, false, "6.1"},
        {"7.0", {{"ddraw.dll", V(4, 7, 0, 700)}}, false, "7.0"},
        {"7.0a", {{"ddraw.dll", V(4, 7, 0, 700)}, {"dinput.dll", V(4, 7, 0, 716)}}, false, "7.0a"},
        // Windows Me ships 7.1
        {"7.1 on Me", {{"ddraw.dll", V(4, 7, 0, 700)}, {"dinput.dll", V(4, 7, 0, 716)}}, true, "7.1"},
        {"7.0 on Me", {{"ddraw.dll", V(4, 7, 0, 700)}}, true, "7.1"},
        {"6.1 on Me stays", {{"ddraw.dll", V(4, 6, 0, 436)}}, true, "6.1"},
        {"8.0 on Me", {{"ddraw.dll", V(4, 8, 0, 400)}}, true, "8.0"},
        // 8.0: the 9x numbering or the NT numbering
        {"8.0 9x", {{"ddraw.dll", V(4, 8, 0, 400)}}, false, "8.0"},
        {"8.0 NT", {{"ddraw.dll", V(5, 1, 2258, 400)}}, false, "8.0"},
        {"NT ddraw below 8.0", {{"ddraw.dll", V(5, 1, 2258, 399)}}, false, "7.0"},
        {"Windows 2000 ddraw", {{"ddraw.dll", V(5, 0, 2195, 6611)}}, false, "7.0"},
        {"Vista ddraw alone", {{"ddraw.dll", V(6, 0, 6000, 16386)}}, false, "8.0"},
        {"Windows 7 ddraw alone", {{"ddraw.dll", V(6, 1, 7600, 16385)}}, false, "8.0"},
        // 8.1 and 8.1a from d3d8.dll
        {"8.1 9x", {{"ddraw.dll", V(4, 8, 0, 400)}, {"d3d8.dll", V(4, 8, 1, 881)}}, false, "8.1"},
        {"8.1 NT", {{"ddraw.dll", V(5, 1, 2600, 0)}, {"d3d8.dll", V(5, 1, 2600, 881)}}, false, "8.1"},
        {"8.1 NT not reached", {{"ddraw.dll", V(5, 1, 2600, 0)}, {"d3d8.dll", V(5, 1, 2600, 880)}}, false, "8.0"},
        {"8.1a 9x", {{"d3d8.dll", V(4, 8, 1, 901)}}, false, "8.1a"},
        {"8.1a NT", {{"d3d8.dll", V(5, 1, 2600, 901)}}, false, "8.1a"},
        {"8.1a Vista", {{"d3d8.dll", V(6, 0, 6000, 16386)}}, false, "8.1a"},
        {"8.1b", {{"d3d8.dll", V(4, 8, 1, 901)}, {"mpg2splt.ax", V(6, 3, 1, 885)}}, false, "8.1b"},
        {"8.1b not reached", {{"d3d8.dll", V(4, 8, 1, 901)}, {"mpg2splt.ax", V(6, 3, 1, 884)}}, false, "8.1a"},
        // 8.2 from dpnet.dll
        {"8.2 9x", {{"dpnet.dll", V(4, 9, 0, 134)}}, false, "8.2"},
        {"8.2 NT", {{"dpnet.dll", V(5, 2, 3677, 134)}}, false, "8.2"},
        {"8.2 Vista", {{"ddraw.dll", V(6, 0, 6000, 16386)}, {"dpnet.dll", V(6, 0, 6000, 16386)}}, false, "8.2"},
        {"8.2 NT not reached", {{"d3d8.dll", V(5, 1, 2600, 901)}, {"dpnet.dll", V(5, 2, 3677, 133)}}, false, "8.1a"},
        // any d3d9.dll
        {"9.0", {{"d3d9.dll", V(0, 0, 0, 0)}}, false, "9.0"},
        // the set this Wine installs
        {"Wine",
         {{"ddraw.dll", V(5, 3, 1, 904)},
          {"dplayx.dll", V(5, 3, 1, 904)},
          {"dinput.dll", V(5, 1, 2600, 881)},
          {"d3d8.dll", V(5, 3, 1, 904)},
          {"dpnet.dll", V(5, 3, 0, 900)},
          {"d3d9.dll", V(5, 3, 1, 904)}},
         false,
         "9.0"},
    };
    for (const DxCase& c : cases) {
        std::map<std::string, uint64_t> files(c.files.begin(), c.files.end());
        const FileVersionLookup lookup = [&](const char* name, uint64_t* v) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            *v = it->second;
            return true;
        };
        EXPECT_EQ(formatDirectXVersion(directXFromFileVersions(lookup, c.windowsMe)), c.expected) << c.name;
    }
}

TEST(DirectX, LooksOnlyAtTheListedFiles) {
    std::vector<std::string> asked;
    directXFromFileVersions(
        [&](const char* name, uint64_t*) {
            asked.push_back(name);
            return false;
        },
        false);
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    const std::vector<std::string> expected = {"d3d8.dll",  "d3d9.dll",  "d3drg8x.dll", "dinput.dll",
                                               "dpnet.dll", "dplayx.dll", "ddraw.dll",  "mpg2splt.ax"};
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(asked, sortedExpected);
}

TEST(DirectX, Text) {
    struct TextCase {
        DirectXVersion v;
        const char* expected;
    };
    const TextCase cases[] = {
        {{9, 0, 'c'}, "9.0c"}, {{9, 0, 'C'}, "9.0c"}, {{9, 0, ' '}, "9.0"}, {{9, 0, '\0'}, "9.0"},
        {{8, 1, 'b'}, "8.1b"}, {{0, 0, ' '}, "0.0"},  {{11, 0, ' '}, "11.0"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(formatDirectXVersion(c.v), c.expected) << c.expected;
}

// ------------------------------------------------------------ registry facts

const std::string kTurion = "AMD Turion(tm) 64 X2 Mobile Technology TL-60";

TEST(CpuName, FromTheRegistryOnNtOnly) {
    FakeRegistry reg;
    reg.setString(kCpuNameKey, "ProcessorNameString", kTurion);
    char name[128];
    readCpuName(&reg, true, name, sizeof(name));
    EXPECT_EQ(std::string(name), kTurion);
    readCpuName(&reg, false, name, sizeof(name));  // Windows 9x
    EXPECT_STREQ(name, "n.a");

    FakeRegistry empty;
    readCpuName(&empty, true, name, sizeof(name));
    EXPECT_STREQ(name, "n.a");
    readCpuName(nullptr, true, name, sizeof(name));
    EXPECT_STREQ(name, "n.a");

    FakeRegistry wrongType;
    wrongType.setDword(kCpuNameKey, "ProcessorNameString", 0x41414141);
    readCpuName(&wrongType, true, name, sizeof(name));
    EXPECT_STREQ(name, "n.a");
}

TEST(CpuName, LongOrUnterminatedValuesAreCutToTheField) {
    FakeRegistry reg;
    const std::string longName(300, 'X');
    reg.setString(kCpuNameKey, "ProcessorNameString", longName);
    char name[128];
    std::memset(name, '#', sizeof(name));
    readCpuName(&reg, true, name, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(127, 'X'));

    RegValue raw;  // exactly 128 characters, no terminator
    raw.type = RegType::String;
    raw.data.assign(128, 'Y');
    reg.keys[lower(kCpuNameKey)][lower("ProcessorNameString")] = raw;
    std::memset(name, '#', sizeof(name));
    readCpuName(&reg, true, name, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(127, 'Y'));
}

TEST(Physx, HwSelectionMustBeExactlyGpu) {
    EXPECT_TRUE(physxHwSelectionIsGpu("GPU"));
    for (const char* other : {"CPU", "GPU2", "GPU ", " GPU", "gpu", "GP", ""})
        EXPECT_FALSE(physxHwSelectionIsGpu(other)) << other;
    EXPECT_FALSE(physxHwSelectionIsGpu(nullptr));
}

TEST(Physx, RegistryFacts) {
    struct Case {
        const char* selection;
        bool onGpu;
    };
    for (const Case& c : {Case{"GPU", true}, Case{"CPU", false}, Case{"GPU2", false}}) {
        FakeRegistry reg;
        reg.setDword(kPhysxKey, "PhysX Version", 0x02080106);
        reg.setString(kPhysxKey, "HwSelection", c.selection);
        int version = -1;
        bool onGpu = !c.onGpu;
        ASSERT_TRUE(readPhysxFactsFrom(&reg, kPhysxKey, &version, &onGpu));
        EXPECT_EQ(version, 0x02080106);
        EXPECT_EQ(onGpu, c.onGpu) << c.selection;
    }

    // A text longer than the 511 characters read is not "GPU".
    FakeRegistry longText;
    longText.setString(kPhysxKey, "HwSelection", "GPU" + std::string(600, ' '));
    int version = 0;
    bool onGpu = false;
    EXPECT_TRUE(readPhysxFactsFrom(&longText, kPhysxKey, &version, &onGpu));
    EXPECT_FALSE(onGpu);

    // "GPU" stored without a terminator still counts.
    FakeRegistry bare;
    RegValue raw;
    raw.type = RegType::String;
    raw.data = {'G', 'P', 'U'};
    bare.keys[lower(kPhysxKey)][lower("HwSelection")] = raw;
    EXPECT_TRUE(readPhysxFactsFrom(&bare, kPhysxKey, &version, &onGpu));
    EXPECT_TRUE(onGpu);

    FakeRegistry none;
    EXPECT_FALSE(readPhysxFactsFrom(&none, kPhysxKey, &version, &onGpu));
}

TEST(Physx, HookReadsTheNativeAndThe32BitView) {
    {
        ScopedFakePlatform fake;
        int version = 0;
        bool onGpu = false;
        readPhysxFacts(&version, &onGpu);
        EXPECT_EQ(version, 0);
        EXPECT_FALSE(onGpu);
        fake.registry.setDword(kPhysxKey, "PhysX Version", 281);
        fake.registry.setString(kPhysxKey, "HwSelection", "GPU");
        readPhysxFacts(&version, &onGpu);
        EXPECT_EQ(version, 281);
        EXPECT_TRUE(onGpu);
    }
    {
        // Where a 32-bit installer writes on a 64-bit Windows.
        ScopedFakePlatform fake;
        fake.registry.setDword(kPhysxKeyWow64, "PhysX Version", 290);
        fake.registry.setString(kPhysxKeyWow64, "HwSelection", "GPU");
        int version = 0;
        bool onGpu = false;
        readPhysxFacts(&version, &onGpu);
        EXPECT_EQ(version, kProcessIs64Bit ? 290 : 0);
        EXPECT_EQ(onGpu, kProcessIs64Bit);
    }
}

// ------------------------------------------------------------ arithmetic

TEST(CpuSpeed, TicksOverOneSecond) {
    EXPECT_EQ(cpuSpeedMHzFromTicks(0, 2099999999ull), 2099);
    EXPECT_EQ(cpuSpeedMHzFromTicks(1000000000ull, 4200000000ull), 3200);
    EXPECT_EQ(cpuSpeedMHzFromTicks(5, 5), 0);
    EXPECT_EQ(cpuSpeedMHzFromTicks(10, 5), 0);  // counter went backwards
    EXPECT_EQ(cpuSpeedMHzFromTicks(0, ~0ull), INT_MAX);
}

TEST(Memory, SaturatesInsteadOfWrapping) {
    EXPECT_EQ(saturateToU32(0), 0u);
    EXPECT_EQ(saturateToU32(3ull << 30), 3u << 30);
    EXPECT_EQ(saturateToU32(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(saturateToU32(24ull << 30), 0xFFFFFFFFu);  // 24 GiB would wrap to 0
}

// ------------------------------------------------------------ the core's block

CpuidRecord core2Duo() {
    return record("GenuineIntel", 10, 0x000006FB, 0x00020800, kHtt, 1u << 26, 0x80000008, 0);
}

TEST(SystemBlock, FilledFromGatheredFacts) {
    FakeRegistry reg;
    reg.setString(kCpuNameKey, "ProcessorNameString", kTurion);
    OsVersion os;
    os.valid = true;
    os.major = 5;
    os.minor = 1;
    os.build = 2600;
    MemoryTotals memory;
    memory.totalPhys = 24ull << 30;  // 24 GiB
    const CpuidRecord cpu = core2Duo();
    SystemBlock sys;
    sys.cpuSpeedMHz = 2400;  // measured earlier
    fillSystemBlock(sys, &cpu, memory, os, &reg, false);
    EXPECT_EQ(sys.cpuVendor, kCpuVendorIntel);
    EXPECT_EQ(sys.coreCount, 2);
    EXPECT_EQ(sys.family, 6);
    EXPECT_EQ(sys.model, 15);
    EXPECT_EQ(sys.stepping, 11);
    EXPECT_EQ(sys.cpuSpeedMHz, 2400);
    EXPECT_EQ(std::string(sys.cpuName), kTurion);
    EXPECT_EQ(sys.physicalMemoryBytes, 25769803776ull);  // not cut at 4 GiB
    EXPECT_EQ(sys.physicalMemoryKB, 25165824u);
    EXPECT_STREQ(sys.osDescription, "Windows XP 32-bit build 2600 [No Service Pack]");
    EXPECT_STREQ(sys.servicePackText, "No Service Pack");
}

TEST(SystemBlock, LongServicePackTextIsCutToTheFields) {
    OsVersion os;
    os.valid = true;
    os.major = 6;
    os.minor = 1;
    os.build = 7601;
    os.csdVersion = std::string(200, 'S');
    const CpuidRecord cpu = core2Duo();
    SystemBlock sys;
    std::memset(sys.osDescription, '#', sizeof(sys.osDescription));
    std::memset(sys.servicePackText, '#', sizeof(sys.servicePackText));
    FakeRegistry reg;
    fillSystemBlock(sys, &cpu, MemoryTotals(), os, &reg, true);
    EXPECT_EQ(std::strlen(sys.osDescription), sizeof(sys.osDescription) - 1);
    EXPECT_EQ(std::string(sys.osDescription).rfind("Windows 7 64-bit build 7601 [SSS", 0), 0u);
    EXPECT_EQ(std::string(sys.servicePackText), std::string(127, 'S'));
}

TEST(SystemBlock, FaultingCpuidLeavesEverythingEmpty) {
    FakeRegistry reg;
    reg.setString(kCpuNameKey, "ProcessorNameString", kTurion);
    OsVersion os;
    os.valid = true;
    os.major = 6;
    os.minor = 1;
    os.build = 7601;
    MemoryTotals memory;
    memory.totalPhys = 1ull << 30;
    SystemBlock sys;
    const CpuidRecord cpu = core2Duo();
    fillSystemBlock(sys, &cpu, memory, os, &reg, false);  // a first probe filled it
    fillSystemBlock(sys, nullptr, memory, os, &reg, false);
    EXPECT_EQ(sys.cpuVendor, 0);
    EXPECT_EQ(sys.coreCount, 0);
    EXPECT_EQ(sys.family, 0);
    EXPECT_STREQ(sys.cpuName, "");
    EXPECT_EQ(sys.physicalMemoryBytes, 0u);
    EXPECT_EQ(sys.physicalMemoryKB, 0u);
    EXPECT_STREQ(sys.osDescription, "");
}

// probeSystem on the in-memory platform: the real CPU, the fake OS and registry.
TEST(SystemBlock, ProbeUsesThePlatformInterfaces) {
    ScopedFakePlatform fake;
    fake.system.version.major = 5;
    fake.system.version.minor = 1;
    fake.system.version.build = 2600;
    fake.system.version.csdVersion = "";
    fake.registry.setString(kCpuNameKey, "ProcessorNameString", kTurion);
    EngineCore core;
    probeSystem(core);
    EXPECT_EQ(std::string(core.sys.cpuName), kTurion);
    EXPECT_EQ(std::string(core.sys.osDescription),
              kProcessIs64Bit ? "Windows XP 64-bit build 2600 [No Service Pack]"
                              : "Windows XP 32-bit build 2600 [No Service Pack]");

    fake.system.version.platformId = kPlatformWin9x;  // no processor name outside NT
    fake.system.version.major = 4;
    fake.system.version.minor = 10;
    fake.system.version.build = 2222;
    probeSystem(core);
    EXPECT_STREQ(core.sys.cpuName, "n.a");
    EXPECT_STREQ(core.sys.osDescription, "Windows 98 SE");
}

// ------------------------------------------------------------ the facade

class SystemFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
        fake.displays.add("\\\\.\\DISPLAY1", "Test Adapter",
                          kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                          "PCI\\VEN_1234&DEV_5678&SUBSYS_00000000&REV_00", "");
    }
    void TearDown() override { Pelicor::getInstance()->shutdown(); }
    ScopedFakePlatform fake;
};

TEST_F(SystemFacadeTest, VistaOnlyForTheWorkstation) {
    fake.system.version.major = 6;
    fake.system.version.minor = 0;
    fake.system.version.build = 6002;
    fake.system.version.productType = 1;
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EXPECT_TRUE(e->isVista());
    EXPECT_NE(std::string(e->getOsDescription()).find("Windows Vista"), std::string::npos);
    e->shutdown();

    fake.system.version.productType = 3;  // Windows Server 2008
    e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EXPECT_FALSE(e->isVista());
    EXPECT_NE(std::string(e->getOsDescription()).find("Windows Server 2008"), std::string::npos);
}

TEST_F(SystemFacadeTest, PhysxFactsReadByInit) {
    fake.registry.setDword(kPhysxKey, "PhysX Version", 0x02080106);
    fake.registry.setString(kPhysxKey, "HwSelection", "GPU");
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EXPECT_EQ(e->getPhysxVersion(), 0x02080106);
    EXPECT_TRUE(e->isPhysxOnGpu());
    e->shutdown();

    fake.registry.setString(kPhysxKey, "HwSelection", "CPU");
    e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    EXPECT_FALSE(e->isPhysxOnGpu());
}

// ------------------------------------------------------------ Windows (Wine)

TEST(Win32System, ProbeFillsTheBlock) {
    EngineCore core;
    probeSystem(core);
    EXPECT_GT(std::strlen(core.sys.cpuName), 0u);
    EXPECT_STRNE(core.sys.cpuName, "n.a");
    EXPECT_GE(core.sys.coreCount, 1);
    EXPECT_GE(core.sys.cpuVendor, 1);
    EXPECT_LE(core.sys.cpuVendor, 3);
    EXPECT_GE(core.sys.family, 1);
    EXPECT_GT(core.sys.physicalMemoryBytes, 0u);
    EXPECT_GT(core.sys.physicalMemoryKB, 0u);
    // The Windows version this Wine prefix reports; a 64-bit build runs on a
    // 64-bit Windows, as does a 32-bit build under WOW64.
    EXPECT_STREQ(core.sys.osDescription, "Windows 7 64-bit build 7601 [Service Pack 1]");
    EXPECT_STREQ(core.sys.servicePackText, "Service Pack 1");
}

TEST(Win32System, CpuidRecordIsStable) {
    CpuidRecord a, b;
    ASSERT_TRUE(readCpuidRecord(&a));
    ASSERT_TRUE(readCpuidRecord(&b));
    char vendor[13];
    cpuidVendorString(a.leaf0, vendor);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(vendor[i]))) << vendor;
    EXPECT_GE(a.leaf0.eax, 1u);
    EXPECT_EQ(a.leaf0.eax, b.leaf0.eax);
    EXPECT_EQ(a.leaf1.eax, b.leaf1.eax);
}

// The block's sizes against the extended memory-status call itself.
TEST(Win32System, PhysicalMemoryIsTheExtendedCallsTotal) {
    MEMORYSTATUSEX ex;
    ZeroMemory(&ex, sizeof(ex));
    ex.dwLength = sizeof(ex);
    ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
    EngineCore core;
    probeSystem(core);
    EXPECT_EQ(core.sys.physicalMemoryBytes, ex.ullTotalPhys);
    EXPECT_EQ(core.sys.physicalMemoryKB, ex.ullTotalPhys / 1024);
}

TEST(Win32System, CpuSpeedRestoresTheAffinity) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    const int mhz = measureCpuSpeedMHz();
    EXPECT_GT(mhz, 0);
    // The thread runs on every processor of the process again.
    const DWORD_PTR after = SetThreadAffinityMask(GetCurrentThread(), processMask);
    EXPECT_EQ(after, processMask);
}

TEST(Win32System, DirectXFromTheDiagnosticProvider) {
    DirectXVersion dx;
    if (!readDirectXFromDxDiag(&dx)) GTEST_SKIP() << "no DxDiag provider in this Windows";
    EXPECT_EQ(detectDirectXVersion(), formatDirectXVersion(dx));
    EXPECT_GE(dx.major, 9);
}

TEST(Win32System, DirectXFromTheSystemFiles) {
    uint64_t version = 0;
    EXPECT_TRUE(readSystemFileVersion("d3d9.dll", &version));
    EXPECT_GT(version, 0u);
    EXPECT_FALSE(readSystemFileVersion("no-such-file.dll", &version));
    EXPECT_EQ(formatDirectXVersion(directXFromFileVersions(readSystemFileVersion, false)), "9.0");
}

TEST(Win32System, DisplayMode) {
    int width = 0, height = 0, hz = -1, bpp = 0;
    ASSERT_TRUE(readDisplayMode(&width, &height, &hz, &bpp));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GE(hz, 0);
    EXPECT_GT(bpp, 0);
    EXPECT_TRUE(readDisplayMode(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

#include "system/SystemFacts.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/TextField.h"
#include "system/SystemBlock.h"

namespace Pelicornm {

const char kCpuNameKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char kPhysxKey[] = "SOFTWARE\\AGEIA Technologies";
const char kPhysxKeyWow64[] = "SOFTWARE\\Wow6432Node\\AGEIA Technologies";

namespace {

std::string describeWin9x(int minor, int build) {
    switch (minor) {
    case 0:
        if (build == 1111) return "Windows 95 OSR2";
        if (build == 1212 || build == 1213) return "Windows 95 OSR2.1";
        if (build >= 1214) return "Windows 95 OSR2.5";
        return "Windows 95";
    case 10:
        if (build < 2000) return "Windows 98";
        if (build < 2222) return "Windows 98 SP1";
        return "Windows 98 SE";
    case 90:
        return "Windows Me";
    default:
        return "Windows 9x";
    }
}

std::string describeNt(const OsVersion& v, int bits, int build, const char* sp) {
    switch (v.major) {
    case 3: return formatString("Windows NT3.%d build %d [%s]", v.minor, build, sp);
    case 4: return formatString("Windows NT4.%d build %d [%s]", v.minor, build, sp);
    case 5:
        switch (v.minor) {
        case 0: return formatString("Windows 2000 %d-bit build %d [%s]", bits, build, sp);
        case 1: return formatString("Windows XP %d-bit build %d [%s]", bits, build, sp);
        case 2:
            if (v.serverR2) return formatString("Windows Server 2003 R2 %d-bit build %d [%s]", bits, build, sp);
            return formatString("Windows Server 2003 %d-bit build %d [%s]", bits, build, sp);
        default:
            return formatString("Windows post-XP %d-bit ver.%d.%d build %d [%s]", bits, v.major, v.minor, build, sp);
        }
    case 6: {
        const bool workstation = v.productType == 1;  // VER_NT_WORKSTATION
        switch (v.minor) {
        case 0:
            if (workstation) return formatString("Windows Vista %d-bit build %d [%s]", bits, build, sp);
            return formatString("Windows Server 2008 %d-bit build %d [%s]", bits, build, sp);
        case 1:
            if (workstation) return formatString("Windows 7 %d-bit build %d [%s]", bits, build, sp);
            return formatString("Windows Server 2008 R2 %d-bit build %d [%s]", bits, build, sp);
        default:
            return formatString("Windows post-Win7 %d-bit ver.%d.%d build %d [%s]", bits, v.major, v.minor, build, sp);
        }
    }
    default:
        return std::string();
    }
}

bool isStringType(RegType t) { return t == RegType::String || t == RegType::ExpandString; }

// Raises `dx` to (major, minor, letter) when that is a later version.
void raise(DirectXVersion& dx, int major, int minor, char letter) {
    const bool later = major != dx.major ? major > dx.major
                     : minor != dx.minor ? minor > dx.minor
                                         : static_cast<unsigned char>(letter) > static_cast<unsigned char>(dx.letter);
    if (!later) return;
    dx.major = major;
    dx.minor = minor;
    dx.letter = letter;
}

unsigned fileMajor(uint64_t v) { return static_cast<unsigned>(v >> 48); }

// A file that ships both in the 9x (4.x) and the NT (5.x and later) numbering
// reaches a rung when its own family's threshold is met; on NT a plain "at
// least", so the 6.x files of Vista and later reach it too.
bool reachesEither(uint64_t v, uint64_t win9x, uint64_t nt) {
    return (fileMajor(v) == 4 && v >= win9x) || (fileMajor(v) >= 5 && v >= nt);
}

}  // namespace

// ------------------------------------------------------------ operating system

int osBitness(const OsVersion& v, bool processIs64Bit) { return v.isWow64 || processIs64Bit ? 64 : 32; }

OsDescription describeOs(const OsVersion& v, bool processIs64Bit) {
    OsDescription d;
    if (!v.valid) return d;
    const int bits = osBitness(v, processIs64Bit);
    const int build = v.build & 0xFFFF;
    d.servicePack = v.csdVersion.empty() ? "No Service Pack" : v.csdVersion;
    switch (v.platformId) {
    case kPlatformWin32s: d.text = "Windows 3.1x"; break;
    case kPlatformWin9x: d.text = describeWin9x(v.minor, build); break;
    case kPlatformNt: d.text = describeNt(v, bits, build, d.servicePack.c_str()); break;
    default: break;
    }
    return d;
}

// ------------------------------------------------------------ CPUID

void cpuidVendorString(const CpuidRegs& leaf0, char out[13]) {
    const uint32_t words[3] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b) out[w * 4 + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
    out[12] = '\0';
}

CpuFacts decodeCpuid(const CpuidRecord& r) {
    CpuFacts f;
    f.coreCount = 1;
    char vendor[13];
    cpuidVendorString(r.leaf0, vendor);
    if (std::strcmp(vendor, "GenuineIntel") == 0)
        f.vendor = kCpuVendorIntel;
    else if (std::strcmp(vendor, "AuthenticAMD") == 0)
        f.vendor = kCpuVendorAmd;
    else
        f.vendor = kCpuVendorOther;

    const uint32_t maxBasic = r.leaf0.eax;
    const uint32_t maxExtended = r.leaf80000000.eax;
    f.family = static_cast<int>((r.leaf1.eax >> 8) & 0xF);
    f.model = static_cast<int>((r.leaf1.eax >> 4) & 0xF);
    f.stepping = static_cast<int>(r.leaf1.eax & 0xF);

    const bool htt = (r.leaf1.edx & (1u << 28)) != 0;
    const int leaf4Cores = static_cast<int>(r.leaf4.eax >> 26) + 1;
    if (f.vendor == kCpuVendorIntel && htt) {
        if (f.family != 15) f.coreCount = static_cast<int>((r.leaf1.ebx >> 16) & 0xFF);
        if (maxBasic > 3) f.coreCount = leaf4Cores;
    } else if (f.vendor == kCpuVendorAmd && maxExtended > 0x80000007u) {
        f.coreCount = static_cast<int>(r.leaf80000008.ecx & 0xFF) + 1;
    } else if (f.vendor == kCpuVendorIntel && maxBasic > 3) {
        f.coreCount = leaf4Cores;
    }
    // A logical-processor field of 0 must not report a CPU without cores.
    if (f.coreCount < 1) f.coreCount = 1;
    return f;
}

// ------------------------------------------------------------ memory and speed

uint32_t saturateToU32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

int cpuSpeedMHzFromTicks(uint64_t tsc0, uint64_t tsc1) {
    if (tsc1 < tsc0) return 0;
    const uint64_t mhz = (tsc1 - tsc0) / 1000000u;
    return mhz > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mhz);
}

// ------------------------------------------------------------ DirectX

DirectXVersion directXFromFileVersions(const FileVersionLookup& lookup, bool windowsMe) {
    DirectXVersion dx;
    uint64_t v = 0;
    if (lookup("ddraw.dll", &v)) {
        if (v >= packFileVersion(4, 2, 0, 95)) raise(dx, 1, 0, ' ');
        if (v >= packFileVersion(4, 3, 0, 1096)) raise(dx, 2, 0, ' ');
        if (v >= packFileVersion(4, 4, 0, 68)) raise(dx, 3, 0, ' ');
    }
    if (lookup("d3drg8x.dll", &v) && v >= packFileVersion(4, 4, 0, 70)) raise(dx, 3, 0, 'a');
    if (lookup("ddraw.dll", &v)) {
        if (v >= packFileVersion(4, 5, 0, 155)) raise(dx, 5, 0, ' ');
        if (v >= packFileVersion(4, 6, 0, 318)) raise(dx, 6, 0, ' ');
        if (v >= packFileVersion(4, 6, 0, 436)) raise(dx, 6, 1, ' ');
    }
    if (lookup("dplayx.dll", &v) && v >= packFileVersion(4, 6, 3, 518)) raise(dx, 6, 1, 'a');
    if (lookup("ddraw.dll", &v) && v >= packFileVersion(4, 7, 0, 700)) raise(dx, 7, 0, ' ');
    if (lookup("dinput.dll", &v) && v >= packFileVersion(4, 7, 0, 716)) raise(dx, 7, 0, 'a');
    if (windowsMe && dx.major == 7) {
        dx.minor = 1;
        dx.letter = ' ';
    }
    if (lookup("ddraw.dll", &v) &&
        reachesEither(v, packFileVersion(4, 8, 0, 400), packFileVersion(5, 1, 2258, 400)))
        raise(dx, 8, 0, ' ');
    if (lookup("d3d8.dll", &v)) {
        if (reachesEither(v, packFileVersion(4, 8, 1, 881), packFileVersion(5, 1, 2600, 881)))
            raise(dx, 8, 1, ' ');
        if (reachesEither(v, packFileVersion(4, 8, 1, 901), packFileVersion(5, 1, 2600, 901)))
            raise(dx, 8, 1, 'a');
    }
    if (lookup("mpg2splt.ax", &v) && v >= packFileVersion(6, 3, 1, 885)) raise(dx, 8, 1, 'b');
    if (lookup("dpnet.dll", &v) &&
        reachesEither(v, packFileVersion(4, 9, 0, 134), packFileVersion(5, 2, 3677, 134)))
        raise(dx, 8, 2, ' ');
    if (lookup("d3d9.dll", &v)) raise(dx, 9, 0, ' ');
    return dx;
}

std::string formatDirectXVersion(const DirectXVersion& v) {
    const unsigned char letter = static_cast<unsigned char>(v.letter);
    if (letter == 0 || std::isspace(letter)) return formatString("%d.%d", v.major, v.minor);
    return formatString("%d.%d%c", v.major, v.minor, static_cast<char>(std::tolower(letter)));
}

// ------------------------------------------------------------ registry facts

bool registryText(const RegValue& value, char* out, size_t size) {
    if (!isStringType(value.type)) return false;
    copyTextN(out, size, reinterpret_cast<const char*>(value.data.data()), value.data.size());
    return true;
}

void readCpuName(Registry* registry, bool windowsNt, char* out, size_t size) {
    RegValue value;
    // Read more than the field holds: a long name is cut, not lost.
    if (windowsNt && registry && registry->readValue(kCpuNameKey, "ProcessorNameString", 1024, &value) &&
        registryText(value, out, size))
        return;
    copyText(out, size, "n.a");
}

bool physxHwSelectionIsGpu(const char* text) { return text && std::strcmp(text, "GPU") == 0; }

bool readPhysxFactsFrom(Registry* registry, const char* key, int* version, bool* onGpu) {
    if (!registry || !registry->keyExists(key)) return false;
    RegValue value;
    if (registry->readValue(key, "PhysX Version", 4, &value) && value.data.size() == 4) {
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i) x |= static_cast<uint32_t>(value.data[static_cast<size_t>(i)]) << (8 * i);
        *version = static_cast<int>(x);
    }
    char selection[512] = {};
    if (registry->readValue(key, "HwSelection", sizeof(selection), &value) &&
        registryText(value, selection, sizeof(selection)))
        *onGpu = physxHwSelectionIsGpu(selection);
    return true;
}

// ------------------------------------------------------------ the core's block

void fillSystemBlock(SystemBlock& sys, const CpuidRecord* cpuid, const MemoryTotals& memory,
                     const OsVersion& os, Registry* registry, bool processIs64Bit) {
    const int measuredSpeed = sys.cpuSpeedMHz;  // a measurement already taken stays
    sys = SystemBlock();
    sys.cpuSpeedMHz = measuredSpeed;
    if (!cpuid) return;

    const CpuFacts cpu = decodeCpuid(*cpuid);
    sys.cpuVendor = cpu.vendor;
    sys.coreCount = cpu.coreCount;
    sys.family = cpu.family;
    sys.model = cpu.model;
    sys.stepping = cpu.stepping;

    readCpuName(registry, os.valid && os.platformId == kPlatformNt, sys.cpuName, sizeof(sys.cpuName));

    sys.physicalMemoryBytes = memory.totalPhys;
    sys.physicalMemoryKB = saturateToU32(memory.totalPhys / 1024u);

    const OsDescription d = describeOs(os, processIs64Bit);
    copyText(sys.osDescription, d.text.c_str());
    copyText(sys.servicePackText, d.servicePack.c_str());
}

}  // namespace Pelicornm

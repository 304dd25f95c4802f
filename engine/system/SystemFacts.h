// The decisions behind the system facts, as plain functions over recorded
// inputs: the operating-system description, CPUID decoding, the DirectX
// version ladder and its text, the PhysX GPU rule, the CPU speed arithmetic
// and the filling of the core's system block. The Win32 layer that gathers
// the inputs is in SystemInfo.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Platform.h"

namespace Pelicornm {

struct SystemBlock;

// True in a 64-bit build: such a process never runs under WOW64 but is on a
// 64-bit Windows all the same.
constexpr bool kProcessIs64Bit = sizeof(void*) == 8;

// ------------------------------------------------------------ operating system

struct OsDescription {
    std::string text;         // "Windows 7 64-bit build 7601 [Service Pack 1]"; empty when unknown
    std::string servicePack;  // the CSD text, or "No Service Pack"
};

// 64 when the process runs under WOW64 or is itself a 64-bit build, else 32.
int osBitness(const OsVersion& v, bool processIs64Bit);
OsDescription describeOs(const OsVersion& v, bool processIs64Bit);

// ------------------------------------------------------------ CPUID

struct CpuidRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The CPUID leaves the probe reads. Leaves beyond the maximum the CPU reports
// are left zero by the reader (the decoder never looks at them).
struct CpuidRecord {
    CpuidRegs leaf0;           // maximum basic leaf, vendor string
    CpuidRegs leaf1;           // family, model, stepping, HTT, logical count
    CpuidRegs leaf4;           // deterministic cache parameters (Intel), subleaf 0
    CpuidRegs leaf80000000;    // maximum extended leaf
    CpuidRegs leaf80000008;    // core count (AMD)
};

enum : int { kCpuVendorIntel = 1, kCpuVendorAmd = 2, kCpuVendorOther = 3 };

struct CpuFacts {
    int vendor = 0;
    int coreCount = 0;
    int family = 0, model = 0, stepping = 0;
};

// The 12-character vendor string of leaf 0 (EBX, EDX, ECX), terminated.
void cpuidVendorString(const CpuidRegs& leaf0, char out[13]);
CpuFacts decodeCpuid(const CpuidRecord& r);

// ------------------------------------------------------------ memory and speed

// Values above 32 bits saturate at 0xFFFFFFFF instead of wrapping.
uint32_t saturateToU32(uint64_t v);
// (t1 - t0) / 1000000 over one second of time-stamp counter ticks; 0 when the
// counter went backwards.
int cpuSpeedMHzFromTicks(uint64_t tsc0, uint64_t tsc1);

// ------------------------------------------------------------ DirectX

struct DirectXVersion {
    int major = 0, minor = 0;
    char letter = ' ';  // ' ' (or 0): no letter
};

// A file version as VS_FIXEDFILEINFO gives it: MS word pair, then LS word pair.
constexpr uint64_t packFileVersion(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (static_cast<uint64_t>(a & 0xFFFF) << 48) | (static_cast<uint64_t>(b & 0xFFFF) << 32) |
           (static_cast<uint64_t>(c & 0xFFFF) << 16) | static_cast<uint64_t>(d & 0xFFFF);
}

// Reads the version of a file of the system directory ("ddraw.dll"); false
// when the file or its version information is missing.
using FileVersionLookup = std::function<bool(const char* fileName, uint64_t* version)>;

// The DirectX version from the versions of the DirectX files; windowsMe is true
// on Windows 4.90, where a 7.x result is 7.1.
DirectXVersion directXFromFileVersions(const FileVersionLookup& lookup, bool windowsMe);
// "%d.%d", or "%d.%d%c" with the letter lower-cased when it is not blank.
std::string formatDirectXVersion(const DirectXVersion& v);

// ------------------------------------------------------------ registry facts

extern const char kCpuNameKey[];          // HARDWARE\DESCRIPTION\System\CentralProcessor\0
extern const char kPhysxKey[];            // SOFTWARE\AGEIA Technologies
extern const char kPhysxKeyWow64[];       // the same key in the 32-bit view of a 64-bit Windows

// Copies a string value into a fixed field (bounded; the stored value need not
// be terminated). False for a value that is not a string.
bool registryText(const RegValue& value, char* out, size_t size);
// "ProcessorNameString" (at most size - 1 characters), or "n.a" when not on
// Windows NT or when the value cannot be read.
void readCpuName(Registry* registry, bool windowsNt, char* out, size_t size);
// HwSelection is exactly "GPU".
bool physxHwSelectionIsGpu(const char* text);
// "PhysX Version" (4 bytes) and HwSelection from one key; false when the key is missing.
bool readPhysxFactsFrom(Registry* registry, const char* key, int* version, bool* onGpu);

// ------------------------------------------------------------ the core's block

struct MemoryTotals {
    uint64_t totalPhys = 0;  // GlobalMemoryStatusEx (the 32-bit call saturates at 4 GiB)
};

// Fills the CPU, memory and OS block from gathered facts. cpuid is null when
// the instruction faulted: then the block stays empty.
void fillSystemBlock(SystemBlock& sys, const CpuidRecord* cpuid, const MemoryTotals& memory,
                     const OsVersion& os, Registry* registry, bool processIs64Bit);

}  // namespace Pelicornm

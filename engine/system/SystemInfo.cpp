// CPU, memory, operating-system, DirectX, PhysX and display-mode facts: the
// Win32 calls. What is decided from their answers is in SystemFacts.cpp.
#include "system/SystemInfo.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <dxdiag.h>
#include <intrin.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "core/EngineCore.h"
#include "core/TextField.h"
#include "platform/Platform.h"
#include "system/SystemFacts.h"
#include "system/SystemWin32.h"

namespace Pelicornm {

namespace {

// ------------------------------------------------------------ guarded CPUID
//
// A CPU without CPUID raises an invalid-instruction fault. While the guard is
// up on a thread, a vectored handler recognises a fault on the CPUID opcode
// (0F A2), moves the thread past it with zero results and notes the fault.

std::mutex g_cpuidGuardMutex;
volatile DWORD g_cpuidGuardThread = 0;
volatile LONG g_cpuidFaulted = 0;

LONG CALLBACK cpuidGuardHandler(PEXCEPTION_POINTERS ep) {
    if (g_cpuidGuardThread == 0 || g_cpuidGuardThread != GetCurrentThreadId()) return EXCEPTION_CONTINUE_SEARCH;
    if (!skipFaultedCpuid(ep)) return EXCEPTION_CONTINUE_SEARCH;
    g_cpuidFaulted = 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// One CPUID under the guard; false when it faulted.
bool guardedCpuid(uint32_t leaf, uint32_t subleaf, CpuidRegs* r) {
    uint32_t a, b, c, d;
    g_cpuidFaulted = 0;
    __asm__ __volatile__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(subleaf) : "memory");
    if (g_cpuidFaulted) return false;
    r->eax = a;
    r->ebx = b;
    r->ecx = c;
    r->edx = d;
    return true;
}

// ------------------------------------------------------------ DirectX diagnostics

const GUID kClsidDxDiagProvider = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const GUID kIidDxDiagProvider = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

template <typename T>
void releaseCom(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

bool readDxDiagNumber(IDxDiagContainer* c, const wchar_t* name, uint32_t* out) {
    VARIANT v;
    VariantInit(&v);
    bool ok = SUCCEEDED(c->GetProp(name, &v)) && (v.vt == VT_UI4 || v.vt == VT_I4);
    if (ok) *out = v.ulVal;
    VariantClear(&v);
    return ok;
}

// The first character of the letter text in the ANSI code page; 0 for an empty text.
bool readDxDiagLetter(IDxDiagContainer* c, char* letter) {
    VARIANT v;
    VariantInit(&v);
    bool ok = SUCCEEDED(c->GetProp(L"szDirectXVersionLetter", &v)) && v.vt == VT_BSTR;
    if (ok) {
        *letter = 0;
        if (v.bstrVal && SysStringLen(v.bstrVal) > 0) {
            char text[8] = {};
            if (WideCharToMultiByte(CP_ACP, 0, v.bstrVal, 1, text, sizeof(text) - 1, nullptr, nullptr) > 0)
                *letter = text[0];
        }
    }
    VariantClear(&v);
    return ok;
}

}  // namespace

// ------------------------------------------------------------ CPUID

bool skipFaultedCpuid(void* exceptionPointers) {
    auto* ep = static_cast<EXCEPTION_POINTERS*>(exceptionPointers);
    if (!ep || !ep->ExceptionRecord || !ep->ContextRecord) return false;
    switch (ep->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_ACCESS_VIOLATION:  // CPUID faulting enabled by a hypervisor or host
        break;
    default:
        return false;
    }
    const auto* ip = static_cast<const unsigned char*>(ep->ExceptionRecord->ExceptionAddress);
    CONTEXT* ctx = ep->ContextRecord;
#if defined(__x86_64__) || defined(_M_X64)
    if (!ip || reinterpret_cast<const unsigned char*>(ctx->Rip) != ip) return false;
    if (ip[0] != 0x0F || ip[1] != 0xA2) return false;
    ctx->Rip += 2;
    ctx->Rax = ctx->Rbx = ctx->Rcx = ctx->Rdx = 0;
#else
    if (!ip || reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(ctx->Eip)) != ip) return false;
    if (ip[0] != 0x0F || ip[1] != 0xA2) return false;
    ctx->Eip += 2;
    ctx->Eax = ctx->Ebx = ctx->Ecx = ctx->Edx = 0;
#endif
    return true;
}

bool readCpuidRecord(CpuidRecord* out) {
    CpuidRecord r;
    bool ok;
    {
        std::lock_guard<std::mutex> lock(g_cpuidGuardMutex);
        PVOID handler = AddVectoredExceptionHandler(1, cpuidGuardHandler);
        g_cpuidGuardThread = GetCurrentThreadId();
        ok = guardedCpuid(0, 0, &r.leaf0);
        if (ok) {
            if (r.leaf0.eax >= 1) guardedCpuid(1, 0, &r.leaf1);
            if (r.leaf0.eax >= 4) guardedCpuid(4, 0, &r.leaf4);
            guardedCpuid(0x80000000u, 0, &r.leaf80000000);
            if (r.leaf80000000.eax >= 0x80000008u) guardedCpuid(0x80000008u, 0, &r.leaf80000008);
        }
        g_cpuidGuardThread = 0;
        if (handler) RemoveVectoredExceptionHandler(handler);
    }
    *out = ok ? r : CpuidRecord();
    return ok;
}

// ------------------------------------------------------------ memory

MemoryTotals readMemoryTotals() {
    MemoryTotals m;
    MEMORYSTATUSEX ex;
    ZeroMemory(&ex, sizeof(ex));
    ex.dwLength = sizeof(ex);
    if (GlobalMemoryStatusEx(&ex)) m.totalPhys = ex.ullTotalPhys;
    return m;
}

// ------------------------------------------------------------ DirectX

bool readSystemFileVersion(const char* fileName, uint64_t* version) {
    char dir[MAX_PATH];
    const UINT n = GetSystemDirectoryA(dir, sizeof(dir));
    if (n == 0 || n >= sizeof(dir)) return false;
    char path[MAX_PATH + 64];
    formatText(path, sizeof(path), "%s\\%s", dir, fileName);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    *version = (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
    return true;
}

bool readDirectXFromDxDiag(DirectXVersion* out) {
    const HRESULT comInit = CoInitialize(nullptr);
    bool ok = false;
    IDxDiagProvider* provider = nullptr;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* systemInfo = nullptr;
    if (SUCCEEDED(CoCreateInstance(kClsidDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, kIidDxDiagProvider,
                                   reinterpret_cast<void**>(&provider))) &&
        provider) {
        DXDIAG_INIT_PARAMS params;
        ZeroMemory(&params, sizeof(params));
        params.dwSize = sizeof(params);  // 16 bytes in a 32-bit build, 24 in a 64-bit one
        params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
        params.bAllowWHQLChecks = FALSE;
        params.pReserved = nullptr;
        if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) && root &&
            SUCCEEDED(root->GetChildContainer(L"DxDiag_SystemInfo", &systemInfo)) && systemInfo) {
            uint32_t major = 0, minor = 0;
            char letter = 0;
            if (readDxDiagNumber(systemInfo, L"dwDirectXVersionMajor", &major) &&
                readDxDiagNumber(systemInfo, L"dwDirectXVersionMinor", &minor) &&
                readDxDiagLetter(systemInfo, &letter)) {
                out->major = static_cast<int>(major);
                out->minor = static_cast<int>(minor);
                out->letter = letter;
                ok = true;
            }
        }
    }
    releaseCom(systemInfo);
    releaseCom(root);
    releaseCom(provider);
    if (SUCCEEDED(comInit)) CoUninitialize();
    return ok;
}

// ------------------------------------------------------------ engine hooks

void probeSystem(EngineCore& core) {
    CpuidRecord cpuid;
    const bool haveCpuid = readCpuidRecord(&cpuid);
    MemoryTotals memory;
    OsVersion os;
    if (haveCpuid) {
        memory = readMemoryTotals();
        if (platform().system) os = platform().system->osVersion();
    }
    fillSystemBlock(core.sys, haveCpuid ? &cpuid : nullptr, memory, os, platform().registry, kProcessIs64Bit);
}

int measureCpuSpeedMHz(const std::atomic<bool>* stop) {
    HANDLE thread = GetCurrentThread();
    DWORD_PTR processMask = 0, systemMask = 0;
    const bool haveProcessMask = GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0 &&
                                 processMask != 0;
    const DWORD_PTR previousMask = SetThreadAffinityMask(thread, 1);

    int mhz = 0;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        LARGE_INTEGER start, now;
        const uint64_t t0 = __rdtsc();
        QueryPerformanceCounter(&start);
        bool stopped = false;
        do {
            QueryPerformanceCounter(&now);
            stopped = stop && stop->load(std::memory_order_relaxed);
        } while (!stopped && now.QuadPart - start.QuadPart < frequency.QuadPart);
        const uint64_t t1 = __rdtsc();
        if (!stopped) mhz = cpuSpeedMHzFromTicks(t0, t1);
    }

    // Back to every processor the process may use (the pinning only happened
    // when the previous mask came back non-zero).
    if (previousMask != 0) SetThreadAffinityMask(thread, haveProcessMask ? processMask : previousMask);
    return mhz;
}

std::string detectDirectXVersion() {
    DirectXVersion dx;
    if (!readDirectXFromDxDiag(&dx)) {
        OsVersion os;
        if (platform().system) os = platform().system->osVersion();
        const bool windowsMe = os.valid && os.platformId == kPlatformWin9x && os.major == 4 && os.minor == 90;
        dx = directXFromFileVersions(readSystemFileVersion, windowsMe);
    }
    return formatDirectXVersion(dx);
}

void readPhysxFacts(int* version, bool* onGpu) {
    int v = 0;
    bool gpu = false;
    Registry* registry = platform().registry;
    // A 64-bit build looks first where the 32-bit runtime's installer writes
    // on a 64-bit Windows (the key a 32-bit build is redirected to).
    const bool found = kProcessIs64Bit && readPhysxFactsFrom(registry, kPhysxKeyWow64, &v, &gpu);
    if (!found) readPhysxFactsFrom(registry, kPhysxKey, &v, &gpu);
    if (version) *version = v;
    if (onGpu) *onGpu = gpu;
}

bool readDisplayMode(int* width, int* height, int* refreshHz, int* bitsPerPixel) {
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof(mode));
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return false;
    if (width) *width = static_cast<int>(mode.dmPelsWidth);
    if (height) *height = static_cast<int>(mode.dmPelsHeight);
    if (refreshHz) *refreshHz = static_cast<int>(mode.dmDisplayFrequency);
    if (bitsPerPixel) *bitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
    return true;
}

}  // namespace Pelicornm

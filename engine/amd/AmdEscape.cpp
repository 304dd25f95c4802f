#include "amd/AmdEscape.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace Pelicornm {

unsigned readEscapeWord(const unsigned char* data, int offset) {
    const unsigned char* p = data + offset;
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) |
           (static_cast<unsigned>(p[2]) << 16) | (static_cast<unsigned>(p[3]) << 24);
}

void writeEscapeWord(unsigned char* data, int offset, unsigned value) {
    unsigned char* p = data + offset;
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

namespace {
void writeWords(unsigned char* data, int offset, const unsigned* words, int count) {
    for (int i = 0; i < count; ++i) writeEscapeWord(data, offset + 4 * i, words[i]);
}
}  // namespace

void buildAmdEscapeRecord(unsigned char* record) {
    std::memset(record, 0, kAmdEscapeRecordSize);
    static const unsigned kHeader[] = {128, 0x10000, 0x3000003};
    static const unsigned kRequest[] = {80, 16, 0x400134, 0, 0, 64, 1};
    static const unsigned kReply[] = {320, 320};
    writeWords(record, 0, kHeader, 3);
    writeWords(record, 128, kRequest, 7);
    writeWords(record, 212, kReply, 2);
}

int amdEscapeRecordCount(const unsigned char* record) {
    return static_cast<int>(readEscapeWord(record, kAmdEscapeCountOffset));
}

void buildAmdExtEscapeInput(unsigned char* input) {
    std::memset(input, 0, kAmdExtEscapeInputSize);
    static const unsigned kRequest[] = {16, 0x400134, 0, 0, 64, 1};
    writeWords(input, 0, kRequest, 6);
}

int amdExtEscapeCount(int extEscapeResult, const unsigned char* output) {
    return extEscapeResult == 0 ? static_cast<int>(readEscapeWord(output, 4)) : 0;
}

const char* amdEscapeFailureText(AmdEscapeFailure failure) {
    switch (failure) {
    case AmdEscapeFailure::None: return "";
    case AmdEscapeFailure::LoadUser32: return "ERROR: Could Not Load user32.dll\n";
    case AmdEscapeFailure::User32Procs: return "ERROR: Could Not Find Required procs in user32.dll\n";
    case AmdEscapeFailure::LoadGdi32: return "ERROR: Could Not Load gdi32.dll\n";
    case AmdEscapeFailure::NoD3dkmtEscape: return "ERROR: \n\tCould Not Find D3DKMTEscape in gdi32.dll\n";
    case AmdEscapeFailure::NoOpenAdapterFromHdc:
        return "ERROR: \n\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n";
    case AmdEscapeFailure::NoD3dkmtProcs:
        return "ERROR: \n\tCould Not Find D3DKMTEscape in gdi32.dll\n"
               "\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n";
    case AmdEscapeFailure::NoPrimaryAdapter: return "ERROR: Could Not Get Primary Adapter Handle\n";
    }
    return "";
}

int queryAmdMultiGpuCount(AmdEscapePort& port, bool vistaOrLater) {
    if (vistaOrLater) {
        unsigned char record[kAmdEscapeRecordSize];
        buildAmdEscapeRecord(record);
        long status = -1;
        AmdEscapeFailure failure = AmdEscapeFailure::None;
        if (!port.d3dkmtPrivateEscape(record, sizeof(record), &status, &failure)) {
            std::fputs(amdEscapeFailureText(failure), stdout);
            std::fflush(stdout);
            return 0;
        }
        return status >= 0 ? amdEscapeRecordCount(record) : 0;
    }
    unsigned char input[kAmdExtEscapeInputSize];
    unsigned char output[kAmdExtEscapeOutputSize] = {};
    buildAmdExtEscapeInput(input);
    const int result = port.displayExtEscape(kAmdExtEscapeCode, input, sizeof(input), output, sizeof(output));
    return amdExtEscapeCount(result, output);
}

// ------------------------------------------------------------------ Win32

namespace {

typedef UINT D3dkmtHandle;

struct D3dkmtOpenAdapterFromHdc {
    HDC hDc;
    D3dkmtHandle hAdapter;
    LUID adapterLuid;
    UINT vidPnSourceId;
};

struct D3dkmtEscape {
    D3dkmtHandle hAdapter;
    D3dkmtHandle hDevice;
    UINT type;   // D3DKMT_ESCAPE_DRIVERPRIVATE = 0
    UINT flags;  // D3DDDI_ESCAPEFLAGS
    void* pPrivateDriverData;
    UINT privateDriverDataSize;
    D3dkmtHandle hContext;
};

struct D3dkmtCloseAdapter {
    D3dkmtHandle hAdapter;
};

#if defined(_WIN64)
static_assert(sizeof(D3dkmtOpenAdapterFromHdc) == 24, "D3DKMT_OPENADAPTERFROMHDC layout");
static_assert(sizeof(D3dkmtEscape) == 32, "D3DKMT_ESCAPE layout");
#else
static_assert(sizeof(D3dkmtOpenAdapterFromHdc) == 20, "D3DKMT_OPENADAPTERFROMHDC layout");
static_assert(sizeof(D3dkmtEscape) == 28, "D3DKMT_ESCAPE layout");
#endif

typedef BOOL(WINAPI* EnumDisplayDevicesAFn)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);
typedef LONG(WINAPI* D3dkmtOpenAdapterFromHdcFn)(D3dkmtOpenAdapterFromHdc*);
typedef LONG(WINAPI* D3dkmtEscapeFn)(const D3dkmtEscape*);
typedef LONG(WINAPI* D3dkmtCloseAdapterFn)(const D3dkmtCloseAdapter*);

template <typename Fn>
Fn procOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class Win32AmdEscapePort : public AmdEscapePort {
public:
    bool d3dkmtPrivateEscape(void* data, unsigned size, long* status, AmdEscapeFailure* failure) override {
        HMODULE user32 = LoadLibraryA("user32.dll");
        if (!user32) return fail(failure, AmdEscapeFailure::LoadUser32);
        auto enumDevices = procOf<EnumDisplayDevicesAFn>(user32, "EnumDisplayDevicesA");
        if (!enumDevices) {
            FreeLibrary(user32);
            return fail(failure, AmdEscapeFailure::User32Procs);
        }
        HMODULE gdi32 = LoadLibraryA("gdi32.dll");
        if (!gdi32) {
            FreeLibrary(user32);
            return fail(failure, AmdEscapeFailure::LoadGdi32);
        }
        auto escape = procOf<D3dkmtEscapeFn>(gdi32, "D3DKMTEscape");
        auto openAdapter = procOf<D3dkmtOpenAdapterFromHdcFn>(gdi32, "D3DKMTOpenAdapterFromHdc");
        auto closeAdapter = procOf<D3dkmtCloseAdapterFn>(gdi32, "D3DKMTCloseAdapter");
        bool sent = false;
        if (!escape || !openAdapter) {
            fail(failure, !escape && !openAdapter ? AmdEscapeFailure::NoD3dkmtProcs
                          : !escape               ? AmdEscapeFailure::NoD3dkmtEscape
                                                  : AmdEscapeFailure::NoOpenAdapterFromHdc);
        } else {
            sent = escapeToPrimary(enumDevices, openAdapter, escape, closeAdapter, data, size, status);
            if (!sent) fail(failure, AmdEscapeFailure::NoPrimaryAdapter);
        }
        FreeLibrary(gdi32);
        FreeLibrary(user32);
        return sent;
    }

    int displayExtEscape(int escape, const void* input, int inputSize, void* output, int outputSize) override {
        HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        if (!dc) return -1;
        const int result = ExtEscape(dc, escape, inputSize, static_cast<LPCSTR>(input), outputSize,
                                     static_cast<LPSTR>(output));
        DeleteDC(dc);
        return result;
    }

private:
    static bool fail(AmdEscapeFailure* out, AmdEscapeFailure why) {
        if (out) *out = why;
        return false;
    }

    static bool escapeToPrimary(EnumDisplayDevicesAFn enumDevices, D3dkmtOpenAdapterFromHdcFn openAdapter,
                                D3dkmtEscapeFn escape, D3dkmtCloseAdapterFn closeAdapter, void* data,
                                unsigned size, long* status) {
        DISPLAY_DEVICEA dd;
        bool found = false;
        for (DWORD i = 0;; ++i) {
            std::memset(&dd, 0, sizeof(dd));
            dd.cb = sizeof(dd);
            if (!enumDevices(nullptr, i, &dd, 0)) break;
            if (dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        HDC dc = CreateDCA(nullptr, dd.DeviceName, nullptr, nullptr);
        if (!dc) return false;
        D3dkmtOpenAdapterFromHdc open;
        std::memset(&open, 0, sizeof(open));
        open.hDc = dc;
        const LONG opened = openAdapter(&open);
        DeleteDC(dc);
        if (opened < 0) return false;

        D3dkmtEscape e;
        std::memset(&e, 0, sizeof(e));
        e.hAdapter = open.hAdapter;
        e.pPrivateDriverData = data;
        e.privateDriverDataSize = size;
        const LONG result = escape(&e);
        if (status) *status = result;
        if (closeAdapter) {
            D3dkmtCloseAdapter close = {open.hAdapter};
            closeAdapter(&close);
        }
        return true;
    }
};

Win32AmdEscapePort& win32Port() {
    static Win32AmdEscapePort port;
    return port;
}

AmdEscapePort* g_port = nullptr;

}  // namespace

AmdEscapePort& amdEscapePort() { return g_port ? *g_port : win32Port(); }

AmdEscapePort* setAmdEscapePort(AmdEscapePort* port) {
    AmdEscapePort* previous = g_port;
    g_port = port;
    return previous;
}

}  // namespace Pelicornm

// The AMD driver's private escape that tells how many adapters form the
// multi-GPU (CrossFire) group. The records are built and read by plain
// functions; the two ways of sending them (D3DKMTEscape on Windows Vista and
// later, ExtEscape before) sit behind AmdEscapePort so tests can answer in
// place of a driver.
#pragma once

namespace Pelicornm {

// D3DKMTEscape: driver-private record, and where the driver puts the count.
constexpr int kAmdEscapeRecordSize = 536;
constexpr int kAmdEscapeCountOffset = 220;
// ExtEscape on "DISPLAY": escape code, input and output sizes.
constexpr int kAmdExtEscapeCode = 0x7306;
constexpr int kAmdExtEscapeInputSize = 80;
constexpr int kAmdExtEscapeOutputSize = 320;

// Fills the 536-byte private record: zero except the words 128, 0x10000,
// 0x3000003 at byte 0; 80, 16, 0x400134, 0, 0, 64, 1 at byte 128; 320 and 320
// at byte 212.
void buildAmdEscapeRecord(unsigned char* record);
// The count the driver wrote into the record (word at byte 220).
int amdEscapeRecordCount(const unsigned char* record);
// Fills the 80-byte ExtEscape input: 16, 0x400134, 0, 0, 64, 1, then zeros.
void buildAmdExtEscapeInput(unsigned char* input);
// Count from ExtEscape's result and output: the output's second word when
// ExtEscape returned 0, else 0.
int amdExtEscapeCount(int extEscapeResult, const unsigned char* output);

// Little-endian 32-bit word at a byte offset.
unsigned readEscapeWord(const unsigned char* data, int offset);
void writeEscapeWord(unsigned char* data, int offset, unsigned value);

enum class AmdEscapeFailure {
    None,
    LoadUser32,            // user32.dll would not load
    User32Procs,           // EnumDisplayDevicesA missing
    LoadGdi32,             // gdi32.dll would not load
    NoD3dkmtEscape,        // D3DKMTEscape missing
    NoOpenAdapterFromHdc,  // D3DKMTOpenAdapterFromHdc missing
    NoD3dkmtProcs,         // both missing
    NoPrimaryAdapter,      // no primary display, device context or adapter handle
};

// Text printed to the standard output for a failure ("" for None).
const char* amdEscapeFailureText(AmdEscapeFailure failure);

class AmdEscapePort {
public:
    virtual ~AmdEscapePort() = default;
    // Sends a driver-private D3DKMTEscape (no device, no context, no flags) to
    // the adapter of the primary display. False when it could not be sent
    // (*failure names the step); else true with the escape's NTSTATUS.
    virtual bool d3dkmtPrivateEscape(void* data, unsigned size, long* status, AmdEscapeFailure* failure) = 0;
    // ExtEscape on a device context of "DISPLAY"; returns ExtEscape's result.
    virtual int displayExtEscape(int escape, const void* input, int inputSize, void* output,
                                 int outputSize) = 0;
};

// The port the engine uses (Win32 unless a test installed another one).
AmdEscapePort& amdEscapePort();
// Installs `port` (null restores Win32); returns the previous one.
AmdEscapePort* setAmdEscapePort(AmdEscapePort* port);

// The whole query: D3DKMTEscape when vistaOrLater, else ExtEscape. Failures
// to send print their text to the standard output and give 0.
int queryAmdMultiGpuCount(AmdEscapePort& port, bool vistaOrLater);

}  // namespace Pelicornm

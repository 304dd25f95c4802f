// The viewer's command line: one table row per option, applied in table order
// by one loop. An option counts when its exact text occurs anywhere in the
// command line (case-sensitive); a valued option reads its value with a
// scanf-style conversion from the found text and keeps the setting when the
// conversion fails (an integer outside the int range fails too). Later rows
// therefore win over earlier ones writing the same setting.
#pragma once
#include <atomic>
#include <cstddef>

namespace quarvel {

enum class OptionKind {
    SetFlag,          // flag := value != 0
    SetNumber,        // number := value
    SetGlVersion,     // glMajor := value / 10, glMinor := value % 10
    ReadInt,          // "%d"
    ReadUnsigned,     // "%d" into an unsigned setting
    ReadFloat,        // "%f"
    ReadSegments,     // "%d"; 0 becomes 1
    ReadWindowSize,   // "%d"; limited to 1 .. kLargestDemoWindowSize
    ReadDeviceIndex,  // "%d" into the device-index override, which it marks as set
    ReadServer,       // HOST[:PORT] up to the next blank: the server of the update
                      // check and the validation (net/HttpText.h)
    ReadPath,         // a file name up to the next blank, or to the closing quote when
                      // quoted (/opt="C:\a b\f.txt" or "/opt=C:\a b\f.txt"); a name
                      // too long for the setting is no name
};

// The settings an option may write; which member is used follows the kind.
struct OptionTarget {
    bool* flag = nullptr;
    std::atomic<bool>* atomicFlag = nullptr;
    int* number = nullptr;
    std::atomic<int>* atomicNumber = nullptr;
    unsigned int* unsignedNumber = nullptr;
    float* real = nullptr;
    char* text = nullptr;
    size_t textSize = 0;
};

struct CommandLineOption {
    const char* text;
    OptionKind kind;
    OptionTarget target;
    int value;  // for the Set kinds
};

// Demo window sizes from the command line never go below 1 nor above this
// before the engine is up; after it, they are also limited to the largest
// viewport the OpenGL driver reports (limitDemoWindowSize).
constexpr int kLargestDemoWindowSize = 16384;

// The table, in the order it is applied (rows point into the process-wide
// settings records).
const CommandLineOption* commandLineOptions(size_t* count);

// Applies the table to text; null text does nothing.
void parseCommandLine(const char* text);

// Limits DemoSettings' window size to 1 .. maxViewport (no upper limit of its
// own when maxViewport < 1).
void limitDemoWindowSize(int maxViewport);

} // namespace quarvel

// The benchmark log "./bench_result.csv": the header once, when the file does
// not exist yet, then one row per finished run.
#pragma once
#include <string>

namespace quarvel {

struct DemoSlot;

// The header line, with its final newline.
extern const char kBenchmarkHeader[];
extern const char kBenchmarkFile[];

struct BenchmarkRow {
    const char* renderer = "";
    const char* driver = "";
    // The OpenCL device columns; left empty when hasDevice is false.
    bool hasDevice = false;
    const char* clName = "";
    const char* clType = "";
    unsigned clComputeUnits = 0;
    unsigned clClockMHz = 0;
    const char* clDriver = "";
    const char* testName = "";
    int msaa = 0;
    int width = 0;
    int height = 0;
    bool nativeSin = false;
    bool explicitWorkgroupSize = false;
    bool localMem = false;
    unsigned avgFps = 0;
    unsigned minFps = 0;
    unsigned maxFps = 0;
};

// One field as written: quoted (with doubled quotes) when it holds a comma, a
// quote or a line break, else as it is.
std::string csvField(const char* text);
// The row without its newline.
std::string formatBenchmarkRow(const BenchmarkRow& row);
// Appends row + newline to path, first creating the file with the header
// when it does not exist. Appends of all threads are serialised. False when
// the file cannot be written.
bool appendBenchmarkRow(const char* path, const std::string& row);

// At the end of a run: when logging is on, appends the slot's row under the
// demo's test name to ./bench_result.csv.
void writeBenchmarkRow(DemoSlot& slot, const char* testName);

} // namespace quarvel

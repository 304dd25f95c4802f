// The sensor log as text: its options on the command line, the CSV header
// and rows (RFC 4180, UTF-8, CRLF line ends, numbers in the C locale), and
// what to do with a file that already exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MonitorRecord.h"

namespace orvane {

constexpr unsigned kDefaultLogIntervalMs = 1000;
constexpr unsigned kMinLogIntervalMs = 250;
constexpr const char* kDefaultLogFileName = "orvane_log.csv";
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// What the command line asks of the monitor beyond the classic
// "/detailed_view": "/log=FILE" (FILE may be in double quotes),
// "/log_interval=MS" (default 1000, at least 250) and "/graph_view".
struct MonitorOptions {
    std::string logPath;  // UTF-8; empty: no log at start
    unsigned logIntervalMs = kDefaultLogIntervalMs;
    bool graphView = false;
};
MonitorOptions parseMonitorOptions(const std::string& utf8CommandLine);

// One field, quoted when it holds a comma, a double quote, CR or LF.
std::string csvField(const std::string& text);

// The header line (with its CRLF, without the byte-order mark).
std::string logHeader();

// Local time of a sample, and its offset from UTC in minutes (east positive).
struct LogTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int utcOffsetMinutes = 0;
};
// ISO 8601: "2011-03-30T21:06:57.125+01:00".
std::string formatLogTime(const LogTime& t);

// The rows of one sample: one per GPU, each ended by CRLF. names[i] is GPU
// i's name in UTF-8 (the records hold the engine's ANSI text).
std::string logRows(const LogTime& time, double secondsSinceStart, const MonitorGpuRecord* records, int count,
                    const std::vector<std::string>& names);

// What to do with the chosen file, from its first bytes (up to a few KB).
enum class LogFileAction {
    kWriteHeader,  // new or empty: write the byte-order mark and the header
    kAppend,       // our header: add rows at its end
    kAsk,          // something else: ask the user (overwrite, or another name)
};
LogFileAction decideLogFile(bool exists, const std::string& firstBytes);

// Length of the part of an appended file's tail that ends with a whole line;
// a half row that a power cut left behind is cut off before appending.
size_t wholeLinesLength(const std::string& tail);

}  // namespace orvane

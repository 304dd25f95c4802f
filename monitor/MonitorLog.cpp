#include "MonitorLog.h"

#include <cstdio>
#include <cstdlib>

#include "MonitorSamples.h"

namespace orvane {
namespace {

// Splits like the C runtime does for simple cases: blanks separate words,
// double quotes group (and are removed).
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) out.push_back(word);
    return out;
}

bool startsWith(const std::string& s, const char* prefix, std::string* rest) {
    const std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    *rest = s.substr(p.size());
    return true;
}

void append(std::string& out, const char* format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

MonitorOptions parseMonitorOptions(const std::string& utf8CommandLine) {
    MonitorOptions o;
    for (const std::string& w : words(utf8CommandLine)) {
        std::string rest;
        if (startsWith(w, "/log_interval=", &rest)) {
            char* end = nullptr;
            const unsigned long ms = std::strtoul(rest.c_str(), &end, 10);
            if (!rest.empty() && end && *end == '\0' && rest[0] != '-')
                o.logIntervalMs = ms < kMinLogIntervalMs ? kMinLogIntervalMs
                                  : ms > 3600000UL      ? 3600000U
                                                        : static_cast<unsigned>(ms);
        } else if (startsWith(w, "/log=", &rest)) {
            o.logPath = rest;
        } else if (w == "/graph_view") {
            o.graphView = true;
        }
    }
    return o;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string logHeader() {
    std::string h = "Time,Seconds,GPU,Name";
    for (int f = 0; f < kLiveFieldCount; ++f) {
        h += ',';
        h += csvField(liveFieldInfo(static_cast<LiveField>(f)).column);
    }
    h += "\r\n";
    return h;
}

std::string formatLogTime(const LogTime& t) {
    const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return buffer;
}

std::string logRows(const LogTime& time, double secondsSinceStart, const MonitorGpuRecord* records, int count,
                    const std::vector<std::string>& names) {
    std::string out;
    const std::string stamp = formatLogTime(time);
    for (int i = 0; i < count; ++i) {
        out += stamp;
        out += ',';
        append(out, "%.3f", secondsSinceStart);
        out += ',';
        append(out, "%.0f", i + 1);  // numbered from 1, as the window shows them
        out += ',';
        out += csvField(static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string());
        for (int f = 0; f < kLiveFieldCount; ++f) {
            out += ',';
            double v = 0.0;
            if (liveValue(records[i], i, static_cast<LiveField>(f), &v))
                append(out, liveFieldInfo(static_cast<LiveField>(f)).format, v);
        }
        out += "\r\n";
    }
    return out;
}

LogFileAction decideLogFile(bool exists, const std::string& firstBytes) {
    std::string head = firstBytes;
    if (head.compare(0, 3, kUtf8Bom) == 0) head.erase(0, 3);
    if (!exists || head.empty()) return LogFileAction::kWriteHeader;
    const std::string header = logHeader();
    return head.compare(0, header.size(), header) == 0 ? LogFileAction::kAppend : LogFileAction::kAsk;
}

size_t wholeLinesLength(const std::string& tail) {
    const size_t end = tail.find_last_of('\n');
    return end == std::string::npos ? 0 : end + 1;
}

}  // namespace orvane

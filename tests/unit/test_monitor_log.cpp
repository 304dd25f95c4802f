// The monitor's sensor log: the command-line options, the CSV header and
// rows (RFC 4180, empty fields for values a GPU does not have, the numbers
// the window shows), the decision about an existing file, and the log file
// itself written pass by pass.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeMonitorEngine.h"
#include "MonitorCollector.h"
#include "MonitorLog.h"
#include "MonitorView.h"
#include "SensorLog.h"

using namespace orvane;
using testing_support::FakeGpu;
using testing_support::FakeMonitorEngine;

namespace {

// RFC 4180 reader for the tests: records end with CRLF; fields may be quoted.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(row.empty() && field.empty()) << "the text does not end with CRLF";
    return rows;
}

std::vector<MonitorGpuRecord> recordsOf(FakeMonitorEngine& e) {
    std::vector<MonitorGpuRecord> r(e.gpus.size());
    collectStatic(e, r);
    collectLive(e, r);
    return r;
}

std::vector<std::string> namesOf(const std::vector<MonitorGpuRecord>& records) {
    std::vector<std::string> names;
    for (const MonitorGpuRecord& r : records) names.push_back(r.name);
    return names;
}

const LogTime kTime{2011, 3, 30, 21, 6, 57, 125, 60};

TEST(MonitorLogText, HeaderNamesEveryColumnOnce) {
    const std::string header = logHeader();
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    const auto rows = readCsv(header);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string>& h = rows[0];
    ASSERT_GE(h.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(h.begin(), h.begin() + 4),
              (std::vector<std::string>{"Time", "Seconds", "GPU", "Name"}));
    for (const char* column : {"GPU temperature (C)", "GPU clock (MHz)", "Memory clock (MHz)", "VDDC (V)",
                               "Fan (%)", "Fan (RPM)", "GPU usage (%)", "GPU memory usage (%)"}) {
        EXPECT_EQ(std::count(h.begin(), h.end(), column), 1) << column;
    }
}

TEST(MonitorLogText, RowsPerVendorWithEmptyFieldsForMissingValues) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());                    // NVIDIA: every value
    e.gpus.push_back(testing_support::amdGpu());    // AMD: no current clocks, no loads
    e.gpus.push_back(FakeGpu());                    // NVIDIA whose load and memory calls never answer
    e.gpus[2].loadOk = false;
    e.gpus[2].memoryUsageOk = false;
    e.gpus[2].fanRpm = 0;
    e.gpus[2].name = "Quadro \"FX\", 4800";
    e.gpus[1].temp[0] = 71.25f;
    const std::vector<MonitorGpuRecord> r = recordsOf(e);
    const std::string text = logRows(kTime, 12.5, r.data(), 3, namesOf(r));
    const auto rows = readCsv(text);
    const auto header = readCsv(logHeader())[0];
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), header.size());
    auto cell = [&](int gpu, const char* column) {
        const auto it = std::find(header.begin(), header.end(), column);
        EXPECT_NE(it, header.end()) << column;
        return rows[gpu][static_cast<size_t>(it - header.begin())];
    };
    EXPECT_EQ(cell(0, "Time"), "2011-03-30T21:06:57.125+01:00");
    EXPECT_EQ(cell(0, "Seconds"), "12.500");
    EXPECT_EQ(cell(0, "GPU"), "1");
    EXPECT_EQ(cell(0, "Name"), "NVIDIA GeForce GTX 480");
    EXPECT_EQ(cell(0, "GPU temperature (C)"), "62.0");
    EXPECT_EQ(cell(0, "PCB temperature (C)"), "");  // the slot reads 0: not a sensor
    EXPECT_EQ(cell(0, "Performance state"), "0");
    EXPECT_EQ(cell(0, "GPU clock (MHz)"), "701.0");
    EXPECT_EQ(cell(0, "Memory clock (MHz)"), "1848.0");
    EXPECT_EQ(cell(0, "Shader clock (MHz)"), "1401.0");
    EXPECT_EQ(cell(0, "VDDC (V)"), "0.962");
    EXPECT_EQ(cell(0, "Fan (%)"), "40.0");
    EXPECT_EQ(cell(0, "Fan (RPM)"), "1500.0");
    EXPECT_EQ(cell(0, "GPU usage (%)"), "30.0");
    EXPECT_EQ(cell(0, "GPU memory usage (%)"), "20.0");
    EXPECT_EQ(cell(0, "GPU memory controller usage (%)"), "10.0");
    EXPECT_EQ(cell(0, "Main 3D adapter memory usage (MB)"), "");

    EXPECT_EQ(cell(1, "GPU"), "2");
    EXPECT_EQ(cell(1, "GPU temperature (C)"), "71.2");  // printf rounding, as the window
    for (const char* column : {"Performance state", "GPU clock (MHz)", "VDDC (V)", "GPU usage (%)",
                               "GPU memory usage (%)", "GPU memory controller usage (%)"})
        EXPECT_EQ(cell(1, column), "") << column;

    EXPECT_EQ(cell(2, "Name"), "Quadro \"FX\", 4800");
    EXPECT_NE(text.find("\"Quadro \"\"FX\"\", 4800\""), std::string::npos) << text;
    EXPECT_EQ(cell(2, "GPU usage (%)"), "");  // never read: no made-up zero
    EXPECT_EQ(cell(2, "GPU memory usage (%)"), "");
    EXPECT_EQ(cell(2, "Fan (RPM)"), "");
    EXPECT_EQ(cell(2, "Fan (%)"), "40.0");
}

TEST(MonitorLogText, RowNumbersAreThoseTheWindowShows) {
    FakeMonitorEngine e;
    e.gpus.push_back(FakeGpu());
    e.gpus[0].temp[0] = 66.66f;
    e.gpus[0].load = 12.34f;
    e.gpus[0].clockGpu = 405.56f;
    e.gpus[0].fanRpm = 0;
    const std::vector<MonitorGpuRecord> r = recordsOf(e);
    const std::string row = logRows(kTime, 0.0, r.data(), 1, namesOf(r));
    ViewState state;
    state.detailed = true;
    std::string shown;
    for (const DrawItem& i : buildMonitorView(state, 1, r.data(), 1, FallbackFacts())) shown += i.text + "\n";
    for (const char* number : {"66.7", "12.3", "405.6", "40.0", "1848.0"}) {
        EXPECT_NE(row.find(std::string(",") + number + ","), std::string::npos) << number << " in " << row;
        EXPECT_NE(shown.find(number), std::string::npos) << number;
    }
}

TEST(MonitorLogText, LocalTimeInIso8601) {
    const struct {
        LogTime t;
        const char* text;
    } kCases[] = {
        {{2011, 3, 30, 21, 6, 57, 125, 60}, "2011-03-30T21:06:57.125+01:00"},
        {{2026, 1, 2, 3, 4, 5, 6, 0}, "2026-01-02T03:04:05.006+00:00"},
        {{2026, 12, 31, 23, 59, 59, 999, -210}, "2026-12-31T23:59:59.999-03:30"},
        {{2026, 6, 1, 0, 0, 0, 0, 345}, "2026-06-01T00:00:00.000+05:45"},
    };
    for (const auto& c : kCases) EXPECT_EQ(formatLogTime(c.t), c.text);
}

TEST(MonitorLogText, CommandLineOptions) {
    const struct {
        const char* line;
        const char* path;
        unsigned interval;
        bool graphs;
    } kCases[] = {
        {"gpu.exe", "", 1000, false},
        {"gpu.exe /log=Z:\\tmp\\gpu.csv", "Z:\\tmp\\gpu.csv", 1000, false},
        {"\"C:\\Program Files\\gpu.exe\" /log=\"C:\\my logs\\a b.csv\" /log_interval=2000",
         "C:\\my logs\\a b.csv", 2000, false},
        {"gpu.exe /log_interval=100 /log=x.csv", "x.csv", 250, false},  // at least 250 ms
        {"gpu.exe /log_interval=250", "", 250, false},
        {"gpu.exe /log_interval=abc /log=x.csv", "x.csv", 1000, false},
        {"gpu.exe /log_interval=-5", "", 1000, false},
        {"gpu.exe /graph_view  /detailed_view", "", 1000, true},
        {"gpu.exe /graph_viewer", "", 1000, false},
    };
    for (const auto& c : kCases) {
        const MonitorOptions o = parseMonitorOptions(c.line);
        EXPECT_EQ(o.logPath, c.path) << c.line;
        EXPECT_EQ(o.logIntervalMs, c.interval) << c.line;
        EXPECT_EQ(o.graphView, c.graphs) << c.line;
    }
}

TEST(MonitorLogText, WhatToDoWithAnExistingFile) {
    const std::string header = logHeader();
    const std::string bom = "\xEF\xBB\xBF";
    std::string older = header;
    older.replace(older.find("Name"), 4, "Board");
    const struct {
        bool exists;
        std::string head;
        LogFileAction action;
    } kCases[] = {
        {false, "", LogFileAction::kWriteHeader},
        {true, "", LogFileAction::kWriteHeader},
        {true, bom, LogFileAction::kWriteHeader},
        {true, bom + header + "2011-03-30T21:06:57.125+01:00,0.000,1,x\r\n", LogFileAction::kAppend},
        {true, header, LogFileAction::kAppend},
        {true, bom + older, LogFileAction::kAsk},
        {true, bom + header.substr(0, header.size() - 2) + ",Extra\r\n", LogFileAction::kAsk},
        {true, "quarterly figures\r\n1,2,3\r\n", LogFileAction::kAsk},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(decideLogFile(c.exists, c.head), c.action) << c.head.substr(0, 40);
    EXPECT_EQ(wholeLinesLength("a,b\r\nc,d\r\n"), 10u);
    EXPECT_EQ(wholeLinesLength("a,b\r\nc,"), 5u);
    EXPECT_EQ(wholeLinesLength("c,"), 0u);
}

// ------------------------------------------------------------------ the file

class SensorLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        path_ = std::wstring(dir) + L"orvane_test_log_" + std::to_wstring(GetCurrentProcessId()) + L".csv";
        DeleteFileW(path_.c_str());
        e_.gpus.push_back(FakeGpu());
        e_.gpus.push_back(testing_support::amdGpu());
        records_ = recordsOf(e_);
    }
    void TearDown() override { DeleteFileW(path_.c_str()); }

    std::string contents() const {
        std::string out;
        HANDLE f = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return out;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
        CloseHandle(f);
        return out;
    }
    void write(const std::string& bytes) {
        HANDLE f = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        CloseHandle(f);
    }
    // Passes every passMs starting at t0; returns the rows in the file (header excluded).
    size_t passes(SensorLog& log, int count, uint64_t t0, unsigned passMs) {
        for (int i = 0; i < count; ++i) log.onPass(records_, t0 + static_cast<uint64_t>(i) * passMs + (i % 2) * 7);
        const std::string text = contents();
        EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
        const auto rows = readCsv(text.substr(3));
        return rows.empty() ? 0 : rows.size() - 1;
    }

    std::wstring path_;
    FakeMonitorEngine e_;
    std::vector<MonitorGpuRecord> records_;
};

TEST_F(SensorLogFile, NewFileThenAppendedOnlyUnderTheSameHeader) {
    SensorLog log;
    ASSERT_EQ(log.start(path_, 1000, false).status, SensorLog::OpenStatus::kOk);
    EXPECT_TRUE(log.active());
    // Every sample is in the file as soon as onPass returns (flushed, whole rows).
    EXPECT_EQ(passes(log, 3, 5000, 1000), 6u);
    log.stop();
    EXPECT_FALSE(log.active());

    ASSERT_EQ(log.start(path_, 1000, false).status, SensorLog::OpenStatus::kOk);
    EXPECT_EQ(passes(log, 2, 9000, 1000), 10u);
    log.stop();
    const std::string text = contents();
    EXPECT_EQ(text.find(logHeader()), 3u);
    EXPECT_EQ(text.find(logHeader(), 4), std::string::npos) << "the header is written once";
    const auto rows = readCsv(text.substr(3));
    EXPECT_EQ(rows[1][1], "0.000");  // each log run counts its own seconds
    EXPECT_EQ(rows[3][1], "1.007");
    EXPECT_EQ(rows[7][1], "0.000");
}

TEST_F(SensorLogFile, HalfRowLeftByAnInterruptedWriteIsCutBeforeAppending) {
    write(std::string("\xEF\xBB\xBF") + logHeader() + "2011-03-30T21:06:57.125+01:00,0.000,1,A,1\r\n2011-03-3");
    SensorLog log;
    ASSERT_EQ(log.start(path_, 1000, false).status, SensorLog::OpenStatus::kOk);
    EXPECT_EQ(passes(log, 1, 0, 1000), 3u);
    const std::string text = contents();
    const size_t whole = text.find("2011-03-30T21");
    ASSERT_NE(whole, std::string::npos);
    EXPECT_EQ(text.find("2011-03-3", whole + 1), std::string::npos) << "the half row is gone";
}

TEST_F(SensorLogFile, OtherContentIsLeftAloneUnlessOverwritten) {
    const std::string other = "quarterly figures\r\n1,2,3\r\n";
    write(other);
    SensorLog log;
    EXPECT_EQ(log.start(path_, 1000, false).status, SensorLog::OpenStatus::kOtherContent);
    EXPECT_FALSE(log.active());
    EXPECT_EQ(contents(), other);
    ASSERT_EQ(log.start(path_, 1000, true).status, SensorLog::OpenStatus::kOk);
    EXPECT_EQ(passes(log, 1, 0, 1000), 2u);
    EXPECT_EQ(contents().find("quarterly"), std::string::npos);
}

TEST_F(SensorLogFile, IntervalsLongerAndShorterThanAPass) {
    SensorLog log;
    ASSERT_EQ(log.start(path_, 2000, false).status, SensorLog::OpenStatus::kOk);
    EXPECT_EQ(passes(log, 6, 0, 1000), 2u * 3);  // every other pass
    log.stop();
    DeleteFileW(path_.c_str());
    ASSERT_EQ(log.start(path_, 250, false).status, SensorLog::OpenStatus::kOk);
    EXPECT_EQ(passes(log, 8, 0, 250), 2u * 8);  // the collector runs at the log's pace
}

// The collector's passes under a fake clock, scheduled as its thread does:
// each pass comes a little late or early (a pattern of -5..+35 ms), and a
// view change at one of `requests` runs a pass at once. Returns the log's
// rows as the Seconds of each sample (GPU 1's row).
struct LoggedRun {
    std::vector<double> rowSeconds;
    std::vector<uint64_t> passes;
};

LoggedRun runLog(SensorLog& log, const std::vector<MonitorGpuRecord>& records, uint64_t t0, uint64_t durationMs,
                 std::vector<uint64_t> requests, const std::wstring& path) {
    LoggedRun run;
    uint64_t scheduled = t0, now = t0;
    // A little beyond the duration: a row due at its very end is still in.
    for (int i = 0; now < t0 + durationMs + 100; ++i) {
        log.onPass(records, now);
        run.passes.push_back(now);
        const uint64_t next = nextPassMs(scheduled, now, 1000, log.nextPassWantedMs());
        const int lateness = (i * 37) % 41 - 5;
        if (!requests.empty() && requests.front() < next + lateness) {
            // woken for the view: a pass at once, and the wait starts again from it
            scheduled = now = std::max(requests.front(), now);
            requests.erase(requests.begin());
            continue;
        }
        scheduled = next;
        now = next + lateness;
    }
    std::string text;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    char buffer[4096];
    DWORD got = 0;
    while (f != INVALID_HANDLE_VALUE && ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got)
        text.append(buffer, got);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    const auto rows = readCsv(text.size() >= 3 ? text.substr(3) : text);
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r][2] == "1") run.rowSeconds.push_back(std::stod(rows[r][1]));
    return run;
}

// Every interval from 250 ms up gives its rows at that interval, also those
// above a second that are not whole seconds; the window's values still come
// once a second at least.
TEST_F(SensorLogFile, RowsComeAtTheLogIntervalWhateverItIs) {
    for (unsigned interval : {250u, 500u, 900u, 1000u, 1200u, 1500u, 2000u, 2500u, 3700u}) {
        SCOPED_TRACE(interval);
        DeleteFileW(path_.c_str());
        SensorLog log;
        ASSERT_EQ(log.start(path_, interval, false).status, SensorLog::OpenStatus::kOk);
        const uint64_t duration = 30000;
        const LoggedRun run = runLog(log, records_, 7000, duration, {}, path_);
        log.stop();
        EXPECT_EQ(run.rowSeconds.size(), duration / interval + 1);
        for (size_t i = 1; i < run.rowSeconds.size(); ++i) {
            const double gap = run.rowSeconds[i] - run.rowSeconds[i - 1];
            EXPECT_NEAR(gap, interval / 1000.0, 0.045) << "row " << i;
            // on the grid of the first row: no drift
            EXPECT_NEAR(run.rowSeconds[i], i * (interval / 1000.0), 0.040) << "row " << i;
        }
        for (size_t i = 1; i < run.passes.size(); ++i)
            EXPECT_LE(run.passes[i] - run.passes[i - 1], 1045u) << "a pass at least once a second";
    }
}

// A change of the view runs a pass at once; it writes no row of its own and
// the rows after it keep their times.
TEST_F(SensorLogFile, AViewChangeBetweenRowsWritesNoEarlyRow) {
    const struct {
        unsigned interval;
        std::vector<uint64_t> requests;  // ms after the first row
    } kCases[] = {
        {1000, {3600, 7300, 7900}},
        {500, {1700, 4120}},
        {2500, {1000, 2600, 9000}},
        {1200, {600, 5000}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.interval);
        DeleteFileW(path_.c_str());
        SensorLog log;
        ASSERT_EQ(log.start(path_, c.interval, false).status, SensorLog::OpenStatus::kOk);
        std::vector<uint64_t> at;
        for (uint64_t r : c.requests) at.push_back(20000 + r);
        const LoggedRun run = runLog(log, records_, 20000, 12000, at, path_);
        log.stop();
        for (uint64_t r : at)
            EXPECT_NE(std::find(run.passes.begin(), run.passes.end(), r), run.passes.end()) << "a pass at " << r;
        EXPECT_EQ(run.rowSeconds.size(), 12000 / c.interval + 1);
        for (size_t i = 0; i < run.rowSeconds.size(); ++i)
            EXPECT_NEAR(run.rowSeconds[i], i * (c.interval / 1000.0), 0.040) << "row " << i;
    }
}

// The collector with the log as its listener, on a fake clock: the first
// GPU's sensors stop answering after three passes and answer again after
// six. Their fields are empty from the first pass that did not read them,
// never the last value repeated.
struct SilentRun {
    static uint64_t clock;
    static uint64_t now() { return clock; }
    FakeMonitorEngine* engine = nullptr;
    std::atomic<bool>* stop = nullptr;
    int passes = 0;
    static void wait(void* self) {
        auto* run = static_cast<SilentRun*>(self);
        clock += 1000;
        FakeGpu& g = run->engine->gpus[0];
        ++run->passes;
        const bool silent = run->passes >= 3 && run->passes < 6;
        g.temperaturesOk = g.clocksOk = g.fanOk = g.loadOk = g.memoryUsageOk = !silent;
        g.temp[0] = 60.0f + run->passes;  // a new value each pass while it answers
        if (run->passes == 8) *run->stop = true;
    }
};
uint64_t SilentRun::clock = 0;

TEST_F(SensorLogFile, ASensorThatStopsAnsweringIsLoggedAsMissing) {
    SensorLog log;
    ASSERT_EQ(log.start(path_, 1000, false).status, SensorLog::OpenStatus::kOk);
    RecordStore store;
    std::atomic<bool> stop{false};
    SilentRun run;
    run.engine = &e_;
    run.stop = &stop;
    SilentRun::clock = 40000;
    e_.gpus[0].temp[0] = 60.0f;
    CollectorHooks hooks;
    hooks.waitBetweenPasses = &SilentRun::wait;
    hooks.context = &run;
    hooks.clockMs = &SilentRun::now;
    hooks.listener = &log;
    runCollector(e_, store, stop, hooks);
    log.stop();

    const std::string text = contents();
    const auto rows = readCsv(text.substr(3));
    ASSERT_EQ(rows.size(), 1u + 2 * 8);
    const std::vector<std::string>& header = rows[0];
    const auto column = [&](const char* name) {
        return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const char* kSilenced[] = {"GPU temperature (C)", "GPU clock (MHz)", "Performance state", "Fan (RPM)",
                               "GPU usage (%)", "GPU memory usage (%)"};
    for (int pass = 0; pass < 8; ++pass) {
        SCOPED_TRACE(pass);
        const std::vector<std::string>& nv = rows[1 + 2 * pass];
        const std::vector<std::string>& amd = rows[2 + 2 * pass];
        ASSERT_EQ(nv[2], "1");
        const bool silent = pass >= 3 && pass < 6;
        for (const char* name : kSilenced) {
            ASSERT_LT(column(name), nv.size()) << name;
            EXPECT_EQ(nv[column(name)].empty(), silent) << name << ": " << nv[column(name)];
        }
        if (!silent) {
            char expected[16];
            std::snprintf(expected, sizeof expected, "%.1f", 60.0 + pass);
            EXPECT_EQ(nv[column("GPU temperature (C)")], expected);
        }
        EXPECT_FALSE(amd[column("GPU temperature (C)")].empty()) << "the other GPU answers throughout";
    }
}

TEST_F(SensorLogFile, UnopenableFileTellsTheSystemsReason) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring missing = std::wstring(dir) + L"no_such_folder_orvane\\log.csv";
    SensorLog log;
    const SensorLog::OpenResult r = log.start(missing, 1000, false);
    EXPECT_EQ(r.status, SensorLog::OpenStatus::kFailed);
    EXPECT_EQ(r.error, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(log.active());
    EXPECT_FALSE(systemErrorText(r.error).empty());
    log.onPass(records_, 0);  // nothing to write to: no crash, nothing written
}

}  // namespace

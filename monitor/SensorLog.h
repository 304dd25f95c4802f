// The sensor log file: opened on the window thread, written by the collector
// after each pass that makes a sample. Each sample's rows go out in one
// write followed by a flush, so a crash loses at most the last sample and
// never leaves half a row.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "MonitorCollector.h"
#include "MonitorLog.h"
#include "MonitorSamples.h"

namespace orvane {

class SensorLog : public PassListener {
public:
    enum class OpenStatus { kOk, kOtherContent, kFailed };
    struct OpenResult {
        OpenStatus status = OpenStatus::kFailed;
        unsigned long error = 0;  // the system's error code when kFailed
    };

    SensorLog() = default;
    ~SensorLog() override;
    SensorLog(const SensorLog&) = delete;
    SensorLog& operator=(const SensorLog&) = delete;

    // Starts logging into path: a new or empty file gets the header; a file
    // with our header is appended to; any other file gives kOtherContent
    // (nothing is changed) unless overwrite is set. A row is written every
    // intervalMs, the first at the first pass.
    OpenResult start(const std::wstring& path, unsigned intervalMs, bool overwrite);
    void stop();
    bool active() const;
    std::wstring path() const;

    // After a failed write the log stops and posts `message` to `window`;
    // takeFailure then tells the file and the system's error code.
    void setFailureNotice(void* window, unsigned message);
    unsigned long takeFailure(std::wstring* path);

    void onPass(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) override;
    // The time of the next row while logging.
    uint64_t nextPassWantedMs() const override;

private:
    void closeLocked();

    mutable std::mutex mutex_;
    void* file_ = nullptr;  // HANDLE
    std::wstring path_;
    RowSchedule rows_;
    uint64_t startMs_ = 0;
    bool started_ = false;  // the first sample fixes startMs_
    std::vector<std::string> names_;  // UTF-8, converted once
    std::string buffer_;  // reused for every sample
    void* failureWindow_ = nullptr;
    unsigned failureMessage_ = 0;
    unsigned long failure_ = 0;
    std::wstring failedPath_;
};

// The system's text for an error code (UTF-16, without the trailing line break).
std::wstring systemErrorText(unsigned long error);

}  // namespace orvane

#include "SensorLog.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace orvane {
namespace {

bool writeAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Reads up to `size` bytes at `offset`.
std::string readAt(HANDLE file, uint64_t offset, size_t size) {
    std::string out(size, '\0');
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file, &out[0], static_cast<DWORD>(size), &got, nullptr))
        got = 0;
    out.resize(got);
    return out;
}

bool truncateAt(HANDLE file, uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

std::string ansiToUtf8(const char* text, size_t size) {
    size_t length = 0;
    while (length < size && text[length]) ++length;
    if (length == 0) return std::string();
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (wide <= 0) return std::string(text, length);
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &w[0], wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string(text, length);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
}

// The local time of now and its offset from UTC, read as one instant.
LogTime localNow() {
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    LogTime t;
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = st.wMilliseconds;
    ULARGE_INTEGER u, l;
    u.LowPart = utc.dwLowDateTime;
    u.HighPart = utc.dwHighDateTime;
    l.LowPart = local.dwLowDateTime;
    l.HighPart = local.dwHighDateTime;
    const long long minutes = (static_cast<long long>(l.QuadPart) - static_cast<long long>(u.QuadPart)) / 600000000LL;
    t.utcOffsetMinutes = static_cast<int>((minutes >= 0 ? minutes + 7 : minutes - 7) / 15 * 15);
    return t;
}

}  // namespace

SensorLog::~SensorLog() { stop(); }

SensorLog::OpenResult SensorLog::start(const std::wstring& path, unsigned intervalMs, bool overwrite) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    OpenResult result;
    // Others may read the log while it grows (a spreadsheet, a tail).
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    const uint64_t length = static_cast<uint64_t>(size.QuadPart);
    LogFileAction action = decideLogFile(existed && length > 0, readAt(file, 0, 4096));
    if (action == LogFileAction::kAsk && !overwrite) {
        CloseHandle(file);
        result.status = OpenStatus::kOtherContent;
        return result;
    }
    if (overwrite) action = LogFileAction::kWriteHeader;

    bool ok = true;
    if (action == LogFileAction::kWriteHeader) {
        ok = truncateAt(file, 0) && writeAll(file, std::string(kUtf8Bom) + logHeader());
    } else {
        // Cut a half row that an interrupted write may have left at the end.
        const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(length, 4096));
        const std::string tail = readAt(file, length - tailSize, tailSize);
        const uint64_t whole = length - tailSize + wholeLinesLength(tail);
        if (whole < length) ok = truncateAt(file, whole);
        LARGE_INTEGER zero{};
        ok = ok && SetFilePointerEx(file, zero, nullptr, FILE_END);
    }
    if (!ok || !FlushFileBuffers(file)) {
        result.error = GetLastError();
        CloseHandle(file);
        return result;
    }
    file_ = file;
    path_ = path;
    rows_.reset(intervalMs);
    started_ = false;
    names_.clear();
    result.status = OpenStatus::kOk;
    return result;
}

void SensorLog::closeLocked() {
    if (file_) CloseHandle(static_cast<HANDLE>(file_));
    file_ = nullptr;
}

void SensorLog::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

bool SensorLog::active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return file_ != nullptr;
}

std::wstring SensorLog::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

void SensorLog::setFailureNotice(void* window, unsigned message) {
    std::lock_guard<std::mutex> lock(mutex_);
    failureWindow_ = window;
    failureMessage_ = message;
}

unsigned long SensorLog::takeFailure(std::wstring* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const unsigned long error = failure_;
    if (path) *path = failedPath_;
    failure_ = 0;
    return error;
}

void SensorLog::onPass(const std::vector<MonitorGpuRecord>& records, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_ || !rows_.due(nowMs)) return;
    if (!started_) {
        startMs_ = nowMs;
        started_ = true;
    }
    if (names_.size() != records.size()) {
        names_.clear();
        for (const MonitorGpuRecord& r : records) names_.push_back(ansiToUtf8(r.name, sizeof r.name));
    }
    buffer_ = logRows(localNow(), static_cast<double>(nowMs - startMs_) / 1000.0, records.data(),
                      static_cast<int>(records.size()), names_);
    HANDLE file = static_cast<HANDLE>(file_);
    if (writeAll(file, buffer_) && FlushFileBuffers(file)) return;
    failure_ = GetLastError();
    if (failure_ == 0) failure_ = ERROR_WRITE_FAULT;
    failedPath_ = path_;
    closeLocked();
    if (failureWindow_) PostMessageW(static_cast<HWND>(failureWindow_), failureMessage_, 0, 0);
}

uint64_t SensorLog::nextPassWantedMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return file_ ? rows_.nextDueMs() : kNoPassWanted;
}

std::wstring systemErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring out;
    if (n && text) out.assign(text, n);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' ')) out.pop_back();
    if (out.empty()) {
        wchar_t code[32];
        swprintf(code, 32, L"error %lu", error);
        out = code;
    }
    return out;
}

}  // namespace orvane

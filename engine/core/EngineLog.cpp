#include "core/EngineLog.h"

#include <cstdarg>
#include <ctime>

#if defined(_WIN32)
#include <share.h>
#endif

namespace Pelicornm {

EngineLog::EngineLog(const char* fileName, bool append, bool enabled) : enabled_(enabled) {
    if (!enabled_ || !fileName) return;
#if defined(_WIN32)
    file_ = _fsopen(fileName, append ? "a" : "w", _SH_DENYNO);
#else
    file_ = std::fopen(fileName, append ? "a" : "w");
#endif
}

EngineLog::~EngineLog() {
    if (file_) std::fclose(file_);
}

void formatLogPrefix(char* out, size_t size, int year, int month, int day, int hour, int minute,
                     int second) {
    std::snprintf(out, size, "%i/%i/%i @ %.2i:%.2i:%.2i >> ", year, month, day, hour, minute, second);
}

void EngineLog::write(const char* format, ...) {
    if (!enabled_ || !file_) return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char prefix[64];
    formatLogPrefix(prefix, sizeof(prefix), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec);
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    std::fprintf(file_, "%s%s\n", prefix, message);
    std::fflush(file_);
}

EngineLog& nvapiLog() {
    static EngineLog log("nvapi.log", false, false);
    return log;
}

EngineLog& adlLog() {
    static EngineLog log("adl.log", false, false);
    return log;
}

}  // namespace Pelicornm

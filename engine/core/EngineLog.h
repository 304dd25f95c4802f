// Line log with a local-time prefix. A log constructed disabled never opens a
// file and every write is a no-op.
#pragma once

#include <cstdio>

namespace Pelicornm {

class EngineLog {
public:
    EngineLog(const char* fileName, bool append, bool enabled);
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    void write(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    bool enabled() const { return enabled_; }

private:
    bool enabled_;
    FILE* file_ = nullptr;
};

// The engine's two diagnostic logs ("nvapi.log", "adl.log"), both disabled.
EngineLog& nvapiLog();
EngineLog& adlLog();

// Formats the line prefix "%i/%i/%i @ %.2i:%.2i:%.2i >> " for a local time.
void formatLogPrefix(char* out, size_t size, int year, int month, int day, int hour, int minute,
                     int second);

}  // namespace Pelicornm

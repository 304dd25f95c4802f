// The library's trace log: one flushed, time-stamped line per call.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "nuvra/Singleton.h"

namespace Kalidor_nsp {

enum kdTraceLevel {
    KD_TRACE_ERROR = 1,
    KD_TRACE_WARNING = 2,
    KD_TRACE_INFO = 4,
};

class kdTraceMgr : public kdSingleton<kdTraceMgr> {
    friend class kdSingleton<kdTraceMgr>;

public:
    // Default file: "nuvra_log.txt" in the current folder (the program's
    // folder when started from there). Opened on the first line written.
    static const char* const kDefaultLogFile;

    // Appends "<date> @ <time> >> [LEVEL] text" and flushes. Safe from any
    // thread. Returns false when the file cannot be written.
    bool logTrace(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    bool logTraceV(int level, const char* format, va_list args);

    // Points the log at another file (closing the current one); null or empty
    // disables logging.
    void setLogFile(const char* path);
    const char* getLogFile() const { return m_path; }
    void close();

    // Text of a level: "ERROR", "WARNING", "INFO", else "TRACE".
    static const char* levelName(int level);

private:
    kdTraceMgr();
    ~kdTraceMgr();
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    char m_path[260] = {};
};

} // namespace Kalidor_nsp

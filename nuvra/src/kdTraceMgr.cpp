#include "nuvra/kdTraceMgr.h"

#include <cstring>
#include <ctime>

namespace Kalidor_nsp {

const char* const kdTraceMgr::kDefaultLogFile = "nuvra_log.txt";

kdTraceMgr::kdTraceMgr()
{
    setLogFile(kDefaultLogFile);
}

kdTraceMgr::~kdTraceMgr()
{
    close();
}

const char* kdTraceMgr::levelName(int level)
{
    switch (level) {
    case KD_TRACE_ERROR: return "ERROR";
    case KD_TRACE_WARNING: return "WARNING";
    case KD_TRACE_INFO: return "INFO";
    default: return "TRACE";
    }
}

void kdTraceMgr::setLogFile(const char* path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    m_path[0] = '\0';
    if (path)
        snprintf(m_path, sizeof m_path, "%s", path);
}

void kdTraceMgr::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}

bool kdTraceMgr::logTrace(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = logTraceV(level, format, args);
    va_end(args);
    return ok;
}

bool kdTraceMgr::logTraceV(int level, const char* format, va_list args)
{
    if (!format)
        return false;
    char text[4096];
    vsnprintf(text, sizeof text, format, args);

    time_t now = time(nullptr);
    struct tm local = {};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_path[0])
        return false;
    if (!m_file) {
        m_file = fopen(m_path, "a");
        if (!m_file)
            return false;
    }
    fprintf(m_file, "%i/%i/%i @ %.2i:%.2i:%.2i >> [%s] %s\n", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
            local.tm_hour, local.tm_min, local.tm_sec, levelName(level), text);
    fflush(m_file);
    return true;
}

} // namespace Kalidor_nsp

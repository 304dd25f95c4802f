#include "MessageBoxes.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "nuvra/kdTraceMgr.h"

namespace quarvel {

namespace {
std::atomic<MessageHook> g_hook{nullptr};
std::atomic<bool> g_unattendedError{false};

void toStandardError(MessageKind kind, const char* title, const char* text)
{
    if (kind == MessageKind::Error && g_hook.load() == toStandardError)
        g_unattendedError = true;
    fprintf(stderr, "%s: %s\n", title, text);
    fflush(stderr);
}

} // namespace

size_t cutAtWholeCharacter(const char* text, size_t limit, unsigned codePage)
{
    size_t i = 0;
    while (i < limit && text[i]) {
        size_t step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

std::string formatMessageText(const char* format, va_list args)
{
    if (!format)
        return std::string();
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    size_t len = static_cast<size_t>(needed);
    if (len > kMessageTextLimit - 1)
        len = cutAtWholeCharacter(buffer.data(), kMessageTextLimit - 1, CP_ACP);
    return std::string(buffer.data(), len);
}

std::string formatMessageTextf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatMessageText(format, args);
    va_end(args);
    return text;
}

const char* messageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info: return "Quarvel Info";
    case MessageKind::Warning: return "Quarvel Warning";
    default: return "Quarvel Error";
    }
}

int messageTraceLevel(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info: return Kalidor_nsp::KD_TRACE_INFO;
    case MessageKind::Warning: return Kalidor_nsp::KD_TRACE_WARNING;
    default: return Kalidor_nsp::KD_TRACE_ERROR;
    }
}

void setMessageHook(MessageHook hook)
{
    g_hook = hook;
}

void showMessageV(MessageKind kind, const char* format, va_list args)
{
    const std::string text = formatMessageText(format, args);
    const char* title = messageTitle(kind);
    if (MessageHook hook = g_hook.load()) {
        hook(kind, title, text.c_str());
    } else {
        UINT icon = kind == MessageKind::Info ? MB_ICONINFORMATION
                    : kind == MessageKind::Warning ? MB_ICONWARNING
                                                   : MB_ICONERROR;
        MessageBoxA(nullptr, text.c_str(), title, MB_OK | icon | MB_SETFOREGROUND);
    }
    if (Kalidor_nsp::kdTraceMgr* trace = Kalidor_nsp::kdTraceMgr::getInstance())
        trace->logTrace(messageTraceLevel(kind), "%s", text.c_str());
}

void setUnattendedMessages()
{
    g_hook = toStandardError;
}

bool unattendedErrorLogged()
{
    return g_unattendedError.load();
}

void logMessage(MessageKind kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatMessageText(format, args);
    va_end(args);
    toStandardError(kind, messageTitle(kind), text.c_str());
    if (Kalidor_nsp::kdTraceMgr* trace = Kalidor_nsp::kdTraceMgr::getInstance())
        trace->logTrace(messageTraceLevel(kind), "%s", text.c_str());
}

void showInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showMessageV(MessageKind::Info, format, args);
    va_end(args);
}

void showWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showMessageV(MessageKind::Warning, format, args);
    va_end(args);
}

void showError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showMessageV(MessageKind::Error, format, args);
    va_end(args);
}

} // namespace quarvel

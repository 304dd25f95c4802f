// The viewer's message boxes: printf-style, no owner window, each box blocks
// only the thread that shows it; the text also goes to Nuvra's trace log
// (level 4 info, 2 warning, 1 error).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace quarvel {

constexpr size_t kMessageTextLimit = 32000;  // bytes, terminator included

enum class MessageKind { Info, Warning, Error };

void showInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void showWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void showError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void showMessageV(MessageKind kind, const char* format, va_list args);
// For unattended runs (nobody to press OK): the text goes to Nuvra's trace
// log and to the standard error, "Quarvel Error: text", and no box is shown.
void logMessage(MessageKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text a box shows: formatted into a buffer of its own and, when longer
// than kMessageTextLimit - 1 bytes, cut before the character that would
// cross the limit (never inside a double-byte character of the ANSI code page).
std::string formatMessageText(const char* format, va_list args);
std::string formatMessageTextf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Length of the longest prefix of text (a zero-terminated text at least limit
// bytes long) of at most limit bytes that does not end inside a double-byte
// character of codePage.
size_t cutAtWholeCharacter(const char* text, size_t limit, unsigned codePage);
// The box's title ("Quarvel Info", "Quarvel Warning", "Quarvel Error") and
// the trace level (4, 2, 1).
const char* messageTitle(MessageKind kind);
int messageTraceLevel(MessageKind kind);

// An unattended run (a command-line benchmark that quits at its end): from
// this call on no box is shown; each message goes to the standard error as
// logMessage writes it (and to the trace log). unattendedErrorLogged tells
// whether an error was among them (the run then ends with a non-zero code).
void setUnattendedMessages();
bool unattendedErrorLogged();

// Tests and headless runs: when set, boxes are not shown; the hook gets the
// title and text instead (called on the showing thread).
using MessageHook = void (*)(MessageKind kind, const char* title, const char* text);
void setMessageHook(MessageHook hook);

} // namespace quarvel

// Texts the viewer shows come in two codings: the ANSI code page (the
// engine's and most drivers' texts) and UTF-8 (the Vulkan runtime's, as Vulkan
// defines them). Controls get either as UTF-16; the text report, which
// is ANSI, gets UTF-8 converted to its code page.
#pragma once
#include <windows.h>

#include <string>

namespace quarvel {

enum class TextCoding { Ansi, Utf8 };

// The text as UTF-16 (ANSI: the system's code page). Bytes that are not
// UTF-8 become U+FFFD; a null text is empty.
std::wstring wideText(const char* text, TextCoding coding);

// A UTF-8 text in codePage (0: the system's ANSI code page); a character the
// code page lacks becomes "?".
std::string codePageFromUtf8(const char* text, unsigned codePage);

// The control's text (SetWindowTextW of wideText).
void setControlText(HWND control, const char* text, TextCoding coding);

} // namespace quarvel

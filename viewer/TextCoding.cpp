#include "TextCoding.h"

#include <cstring>

namespace quarvel {

std::wstring wideText(const char* text, TextCoding coding)
{
    if (!text || !*text)
        return std::wstring();
    const UINT codePage = coding == TextCoding::Utf8 ? CP_UTF8 : CP_ACP;
    const int length = static_cast<int>(strlen(text));
    const int wide = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wide <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text, length, &out[0], wide);
    return out;
}

std::string codePageFromUtf8(const char* text, unsigned codePage)
{
    const std::wstring wide = wideText(text, TextCoding::Utf8);
    if (wide.empty())
        return std::string();
    const UINT target = codePage ? codePage : CP_ACP;
    // UTF-8 itself holds every character and takes no default character.
    const char* unknown = target == CP_UTF8 ? nullptr : "?";
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(target, 0, wide.data(), length, nullptr, 0, unknown, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(target, 0, wide.data(), length, &out[0], bytes, unknown, nullptr);
    return out;
}

void setControlText(HWND control, const char* text, TextCoding coding)
{
    if (coding == TextCoding::Ansi) {
        SetWindowTextA(control, text ? text : "");
        return;
    }
    SetWindowTextW(control, wideText(text, coding).c_str());
}

} // namespace quarvel

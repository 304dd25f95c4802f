#include "pages/PageFill.h"

#include <cstdarg>
#include <cstdio>

#include "core/Utf8.h"

namespace quarvel {

void PageFill::set(int id, const char* format, ...)
{
    if (textCount_ >= kMaxTexts)
        return;
    PageText& t = texts_[textCount_++];
    t.id = id;
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(t.text, sizeof t.text, format, args);
    va_end(args);
    if (coding_ == TextCoding::Utf8 && length >= static_cast<int>(sizeof t.text))
        t.text[Pelicornm::utf8WholeLength(t.text, sizeof t.text - 1)] = '\0';
}

void PageFill::enable(int id, bool enabled)
{
    if (enableCount_ >= kMaxEnables)
        return;
    enables_[enableCount_++] = {id, enabled};
}

const char* PageFill::textOf(int id) const
{
    for (int i = textCount_ - 1; i >= 0; --i)
        if (texts_[i].id == id)
            return texts_[i].text;
    return nullptr;
}

int PageFill::enabledState(int id) const
{
    for (int i = enableCount_ - 1; i >= 0; --i)
        if (enables_[i].id == id)
            return enables_[i].enabled ? 1 : 0;
    return -1;
}

void PageFill::apply(HWND page) const
{
    for (int i = 0; i < textCount_; ++i)
        if (HWND control = GetDlgItem(page, texts_[i].id))
            setControlText(control, texts_[i].text, coding_);
    for (int i = 0; i < enableCount_; ++i)
        if (HWND control = GetDlgItem(page, enables_[i].id))
            EnableWindow(control, enables_[i].enabled ? TRUE : FALSE);
}

} // namespace quarvel

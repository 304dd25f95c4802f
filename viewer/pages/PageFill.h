// The result of a page's fill function: (control id, text) pairs in the order
// they are written, and which controls are enabled or disabled. The dialog
// procedure writes them; tests read them.
#pragma once
#include <windows.h>

#include <cstddef>

#include "TextCoding.h"

namespace quarvel {

constexpr size_t kPageTextSize = 256;

struct PageText {
    int id;
    char text[kPageTextSize];
};

struct PageEnable {
    int id;
    bool enabled;
};

class PageFill {
public:
    static constexpr int kMaxTexts = 64;
    static constexpr int kMaxEnables = 24;

    // coding: how the texts are coded (UTF-8 for the Vulkan runtime's).
    explicit PageFill(TextCoding coding = TextCoding::Ansi) : coding_(coding) {}

    // Appends (id, printf text cut to 255 bytes, in UTF-8 never inside a
    // character); ignored when full.
    void set(int id, const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void enable(int id, bool enabled);

    int textCount() const { return textCount_; }
    const PageText& textAt(int i) const { return texts_[i]; }
    int enableCount() const { return enableCount_; }
    const PageEnable& enableAt(int i) const { return enables_[i]; }

    // The text last written to id, or null when none was.
    const char* textOf(int id) const;
    // 1 enabled, 0 disabled, -1 never touched (the last word counts).
    int enabledState(int id) const;

    // Writes every text (converted from its coding), then every enable, to
    // the page's controls.
    void apply(HWND page) const;

private:
    TextCoding coding_;
    PageText texts_[kMaxTexts] = {};
    int textCount_ = 0;
    PageEnable enables_[kMaxEnables] = {};
    int enableCount_ = 0;
};

} // namespace quarvel

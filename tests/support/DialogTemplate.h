// An in-memory dialog template for tests that run a page's dialog procedure
// on controls of their own (a page's real resource lives in quarvel.exe).
#pragma once
#include <windows.h>

#include <cstring>
#include <vector>

namespace quarvel_test {

// Class atoms of the predefined control classes.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kListBoxAtom = 0x0083;
constexpr WORD kComboBoxAtom = 0x0085;

class DialogTemplate {
public:
    DialogTemplate()
    {
        words_.resize(sizeof(DLGTEMPLATE) / 2, 0);
        auto* t = reinterpret_cast<DLGTEMPLATE*>(words_.data());
        t->style = WS_POPUP;
        t->cx = 300;
        t->cy = 300;
        words_.insert(words_.end(), {0, 0, 0});  // no menu, default class, empty title
    }
    // A control of the class atom, 100 units wide (a combo box 100 high).
    void add(WORD atom, int id, DWORD style)
    {
        while (words_.size() % 2) words_.push_back(0);  // DWORD alignment
        const size_t at = words_.size();
        words_.resize(at + sizeof(DLGITEMTEMPLATE) / 2, 0);
        DLGITEMTEMPLATE item = {};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.cx = 100;
        item.cy = atom == kComboBoxAtom ? 100 : 12;
        item.id = static_cast<WORD>(id);
        std::memcpy(&words_[at], &item, sizeof item);
        words_.insert(words_.end(), {0xFFFF, atom, 0, 0});  // class atom, empty title, no data
        reinterpret_cast<DLGTEMPLATE*>(words_.data())->cdit++;
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

} // namespace quarvel_test

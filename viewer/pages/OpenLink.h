// Opening a web address with the shell's "open" verb, and the pages' link
// buttons that each open one fixed address.
#pragma once

#include <cstddef>

namespace quarvel {

// Opens address in the normal show state; an empty or null text does
// nothing, and a failure is not reported.
void openLink(const char* address);

struct LinkButton {
    int id;  // the button's control id
    const char* address;
};

// A page's WM_COMMAND for its link buttons: a click (BN_CLICKED) on one of
// the table's buttons opens its address. True when id is one of them (the
// command is then handled, clicked or not).
bool openLinkButton(const LinkButton* buttons, size_t count, int id, int code);
template <size_t N>
bool openLinkButton(const LinkButton (&buttons)[N], int id, int code)
{
    return openLinkButton(buttons, N, id, code);
}

} // namespace quarvel

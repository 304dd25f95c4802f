#include "pages/OpenLink.h"

#include <windows.h>
#include <shellapi.h>

namespace quarvel {

void openLink(const char* address)
{
    if (!address || !address[0])
        return;
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

bool openLinkButton(const LinkButton* buttons, size_t count, int id, int code)
{
    for (size_t i = 0; i < count; ++i) {
        if (buttons[i].id != id)
            continue;
        if (code == BN_CLICKED)
            openLink(buttons[i].address);
        return true;
    }
    return false;
}

} // namespace quarvel

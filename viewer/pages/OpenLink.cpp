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

} // namespace quarvel

// The "OpenGL" tab (dialog 131): capabilities and the extension database.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1034, 1043};
const int kValueFields[] = {1027, 1032, 1036, 1037, 1042, 1132, 1133};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool openGlPageFilled = false;

void fill(HWND /*page*/)
{
    openGlPageFilled = true;
}
} // namespace

INT_PTR CALLBACK openGlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!openGlPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

void destroyExtensionListWindow()
{
}

} // namespace quarvel

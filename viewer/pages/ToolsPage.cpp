// The "Tools" tab (dialog 160): system summary, web links, report, validation.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1098, 1138, 1245};
const int kValueFields[] = {1025, 1026, 1029, 1030};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool toolsPageFilled = false;

void fill(HWND /*page*/)
{
    toolsPageFilled = true;
}
} // namespace

INT_PTR CALLBACK toolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!toolsPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

} // namespace quarvel

// The "About" tab (dialog 133): version, credits, update check, links.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1088, 1133, 1232};
// No value fields on this page.
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], nullptr, 0, false};
bool aboutPageFilled = false;

void fill(HWND /*page*/)
{
    aboutPageFilled = true;
}
} // namespace

INT_PTR CALLBACK aboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!aboutPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

} // namespace quarvel

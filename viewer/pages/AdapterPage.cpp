// The "GPU" tab (dialog 130): the primary adapter and its live values.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1007};
const int kValueFields[] = {1001, 1003, 1004, 1005, 1006, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1016, 1035, 1036, 1038, 1039, 1040, 1129, 1136, 1137, 1138, 1139, 1151};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], true};
bool adapterPageFilled = false;

void fill(HWND /*page*/)
{
    adapterPageFilled = true;
}
} // namespace

INT_PTR CALLBACK adapterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!adapterPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

void refreshAdapterPageLive(HWND /*page*/)
{
}

} // namespace quarvel

// The "CUDA" tab (dialog 175): the CUDA devices.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1181, 1182};
const int kValueFields[] = {1178};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool cudaPageFilled = false;

void fill(HWND /*page*/)
{
    cudaPageFilled = true;
}
} // namespace

INT_PTR CALLBACK cudaPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!cudaPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

} // namespace quarvel

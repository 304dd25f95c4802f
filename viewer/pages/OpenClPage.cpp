// The "OpenCL" tab (dialog 179): platforms and devices.
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1193};
const int kValueFields[] = {1186, 1188, 1190, 1192, 1195, 1197, 1199, 1201, 1205, 1207, 1209, 1211, 1215, 1217, 1219, 1221, 1223};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool openClPageFilled = false;

void fill(HWND /*page*/)
{
    openClPageFilled = true;
}
} // namespace

INT_PTR CALLBACK openClPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    if (message == WM_INITDIALOG) {
        if (!openClPageFilled)
            fill(page);
        return TRUE;
    }
    return FALSE;
}

} // namespace quarvel

// The "About" tab (dialog 133): version, credits, update check, links.
#include <cstdio>

#include "ViewerSettings.h"
#include "pages/AboutTexts.h"
#include "pages/OnlineActions.h"
#include "pages/OpenLink.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1088, 1133, 1232};
// No value fields on this page.
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], nullptr, 0, false};
bool aboutPageFilled = false;

void fill(HWND page)
{
    char text[512];
    formatAboutText(text, sizeof text);
    SetDlgItemTextA(page, IDC_ABOUTPAGE_TEXT, text);
    snprintf(text, sizeof text, ">>> %s <<<", kMakerHost);
    SetDlgItemTextA(page, IDC_ABOUTPAGE_MAKER_BUTTON, text);
    aboutPageFilled = true;
}
} // namespace

INT_PTR CALLBACK aboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (!aboutPageFilled)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IDC_ABOUTPAGE_UPDATES_BUTTON) {
            onCheckForUpdates(page);
            return TRUE;
        }
        if (const char* url = aboutButtonUrl(LOWORD(wParam))) {
            openLink(url);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace quarvel

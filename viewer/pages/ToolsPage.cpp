// The "Tools" tab (dialog 160): system summary, web links, report, validation.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "MessageBoxes.h"
#include "StartupProbes.h"
#include "ViewerSettings.h"
#include "pages/LinkTables.h"
#include "pages/OnlineActions.h"
#include "pages/OpenLink.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "pages/ToolsTexts.h"
#include "quarvel_pages_ids.h"
#include "report/Report.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1098, 1138, 1245};
const int kValueFields[] = {1025, 1026, 1029, 1030};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool toolsPageFilled = false;

const LinkButton kLinkButtons[] = {
    {IDC_TOOLS_GPUDB_BUTTON, "http://www.halvern-works.example/gpu/db/"},
};

void fillWebLinks(HWND page)
{
    PageFacade& engine = enginePageFacade();
    chooseLinkTables(engine.getVendorKind());
    const char* text = reviewMatchingText(engine, adapterRendererName());
    HWND combo = GetDlgItem(page, IDC_TOOLS_REVIEWS_COMBO);
    int added = 0;
    for (const ReviewLink* row = reviewLinks(); row->matchKey; ++row) {
        if (!reviewLinkMatches(*row, text))
            continue;
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row->label));
        ++added;
    }
    if (added == 0) {
        EnableWindow(GetDlgItem(page, IDC_TOOLS_REVIEWS_LABEL), FALSE);
        EnableWindow(combo, FALSE);
    } else {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
}

void fill(HWND page)
{
    PageFill texts;
    fillToolsSummary(enginePageFacade(), &texts);
    texts.apply(page);
    char button[128];
    snprintf(button, sizeof button, "Visit Users GPU DB @ %s", kMakerHost);
    SetDlgItemTextA(page, IDC_TOOLS_GPUDB_BUTTON, button);
    initValidationBox(page);
    fillWebLinks(page);
    toolsPageFilled = true;
}

void openChosenReview(HWND page)
{
    const LRESULT index = SendDlgItemMessageA(page, IDC_TOOLS_REVIEWS_COMBO, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return;
    const char* text = reviewMatchingText(enginePageFacade(), adapterRendererName());
    if (const ReviewLink* row = matchingReviewLink(reviewLinks(), text, static_cast<int>(index)))
        openLink(row->url);
}

void showActive3dApps()
{
    static char text[kActive3dAppsTextSize];
    formatActive3dApps(enginePageFacade(), text, sizeof text);
    showInfo("%s", text);
}

void onCommand(HWND page, int id, int code)
{
    if (openLinkButton(kLinkButtons, id, code))
        return;
    if (id == IDC_TOOLS_REVIEWS_COMBO) {
        if (code == CBN_SELCHANGE)
            openChosenReview(page);
        return;
    }
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case IDC_TOOLS_DRIVERS_BUTTON:
        openLink(driverPageForVendorId(enginePageFacade().getVendorId()));
        break;
    case IDC_TOOLS_SYSINFO_BUTTON:
        ShellExecuteA(nullptr, "open", "msinfo32.exe", nullptr, nullptr, SW_SHOWNORMAL);
        break;
    case IDC_TOOLS_3DAPPS_BUTTON:
        showActive3dApps();
        break;
    case IDC_TOOLS_EXPORT_BUTTON:
        // The report and the validation record read every fact.
        if (waitForFactsOrWarn(kAllFacts, GetAncestor(page, GA_ROOT)))
            openReportWindow(page);
        break;
    case IDC_TOOLS_SUBMIT:
        if (waitForFactsOrWarn(kAllFacts, GetAncestor(page, GA_ROOT)))
            onSubmit(page);
        break;
    default:
        break;
    }
}
} // namespace

INT_PTR CALLBACK toolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (!toolsPageFilled)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        onCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace quarvel

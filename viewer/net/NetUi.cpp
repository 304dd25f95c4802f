#include "net/NetUi.h"

#include <shellapi.h>

#include "MessageBoxes.h"
#include "net/UpdateCheck.h"
#include "net/Validation.h"
#include "quarvel_net_ids.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

void onCheckForUpdates(HWND aboutPage)
{
    HWND button = GetDlgItem(aboutPage, IDC_ABOUTPAGE_UPDATES_BUTTON);
    if (button) {
        SetWindowTextA(button, kCheckingText);
        UpdateWindow(button);
        // The exchange blocks this thread: let the new text reach the screen
        // first. A peek that finds nothing flushes what was painted (Wine
        // shows window contents only then); the filter matches no message,
        // so nothing is taken from the queue.
        MSG none;
        PeekMessageA(&none, reinterpret_cast<HWND>(-1), WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
    }
    updateCheckResult() = checkForUpdate();
    if (button)
        SetWindowTextA(button, kCheckForUpdatesText);
    if (updateCheckResult() == 0) {
        showInfo("%s", kUpToDateText);
        return;
    }
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CHECK_UPDATE), aboutPage, updateDialogProc, 0);
}

INT_PTR CALLBACK updateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, updateWindowCaption().c_str());
        SetDlgItemTextA(dialog, IDC_UPDATE_TEXT,
                        updateWindowText(updateCheckResult(), latestVersion(), updateServerHost()).c_str());
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_UPDATE_HOMEPAGE:
            ShellExecuteA(nullptr, "open", kProductHomePage, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void initValidationBox(HWND toolsPage)
{
    SendDlgItemMessageA(toolsPage, IDC_TOOLS_EMAIL, EM_LIMITTEXT, kFieldSourceSize - 1, 0);
    SendDlgItemMessageA(toolsPage, IDC_TOOLS_NAME, EM_LIMITTEXT, kFieldSourceSize - 1, 0);
    SetDlgItemTextA(toolsPage, IDC_TOOLS_NAME, "Anonymous");
}

void onSubmit(HWND toolsPage)
{
    char email[kFieldSourceSize] = {};
    char name[kFieldSourceSize] = {};
    GetDlgItemTextA(toolsPage, IDC_TOOLS_EMAIL, email, sizeof(email));
    GetDlgItemTextA(toolsPage, IDC_TOOLS_NAME, name, sizeof(name));
    submitValidation(email, name);
}

} // namespace quarvel

// The extension list window and the extension window: thin Win32 layers over
// ExtensionListFill (what they show) and the built-in extension table.
#include "pages/ExtensionWindows.h"

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "Pelicor.h"
#include "ViewerSettings.h"
#include "pages/ExtensionDatabase.h"
#include "pages/ExtensionListFill.h"
#include "pages/Pages.h"
#include "quarvel_glext_ids.h"

namespace quarvel {

namespace {

constexpr int kSelectedExtensionSize = 128;
constexpr int kDriverTextSize = 256;

HWND extensionListWindow = nullptr;
HHOOK listKeysHook = nullptr;
char selectedExtension[kSelectedExtensionSize] = {};
int selectedExtensionRow = -1;
char listDriverText[kDriverTextSize] = {};

void openWithShell(HWND owner, const char* target) {
    if (target && target[0]) ShellExecuteA(owner, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

void setCaption(HWND dlg, const char* suffix) {
    char caption[256];
    std::snprintf(caption, sizeof caption, "%s %s", kProductName, suffix);
    SetWindowTextA(dlg, caption);
}

// Key messages for the list window or one of its controls.
bool isListWindowKey(HWND listWindow, const MSG& msg) {
    if (!listWindow || msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    return msg.hwnd == listWindow || IsChild(listWindow, msg.hwnd);
}

// The list window is modeless while the main dialog's loop runs the thread:
// its keys (Esc, Enter, Tab) take the dialog manager's way through this hook,
// as a loop of its own would route them with IsDialogMessage.
LRESULT CALLBACK listKeysProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (isListWindowKey(extensionListWindow, *msg) && IsDialogMessageA(extensionListWindow, msg))
            msg->message = WM_NULL;  // handled: the loop that fetched it dispatches nothing
    }
    return CallNextHookEx(listKeysHook, code, wParam, lParam);
}

}  // namespace

const char* makerExtensionsPageUrl() {
    static char url[128] = {};
    if (!url[0]) std::snprintf(url, sizeof url, "http://%s/opengl-extensions/", kMakerHost);
    return url;
}

HWND extensionsListWindow() { return extensionListWindow; }

void fillExtensionList(HWND window, bool showAll) {
    HWND list = GetDlgItem(window, IDC_GLEXT_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, 100, 0);
    SendMessageA(list, LB_INITSTORAGE, 200, 25600);
    const auto items = extensionListItems(*Pelicor::getInstance(), showAll);
    int added = 0;
    for (const auto& item : items)
        if (SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())) >= 0) ++added;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(window, IDC_GLEXT_COUNT_LABEL, extensionCountLabel(added).c_str());
}

INT_PTR CALLBACK extensionInfoProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        setCaption(dlg, "OpenGL Extension");
        const ExtensionInfo info = describeExtension(selectedExtension);
        selectedExtensionRow = info.row;
        SetDlgItemTextA(dlg, IDC_GLEXT_INFO_REQUIREMENT, info.requirement);
        SetDlgItemTextA(dlg, IDC_GLEXT_INFO_NAME, info.name);
        EnableWindow(GetDlgItem(dlg, IDC_GLEXT_INFO_JUMP), info.jumpEnabled);
        SetFocus(GetDlgItem(dlg, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_GLEXT_INFO_JUMP: {
            const ExtensionInfo info = describeExtension(selectedExtension);
            if (info.jumpEnabled) openWithShell(dlg, info.specUrl);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK extensionListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        setCaption(dlg, "OpenGL Extensions List");
        SetDlgItemTextA(dlg, IDC_GLEXT_RENDERER, Pelicor::getInstance()->getGlRenderer());
        char driver[kDriverTextSize + 32];
        std::snprintf(driver, sizeof driver, "Drivers Version: %s", listDriverText);
        SetDlgItemTextA(dlg, IDC_GLEXT_DRIVER, driver);
        CheckDlgButton(dlg, IDC_GLEXT_SHOW_SUPPORTED, BST_CHECKED);
        CheckDlgButton(dlg, IDC_GLEXT_SHOW_ALL, BST_UNCHECKED);
        fillExtensionList(dlg, false);
        SetFocus(GetDlgItem(dlg, IDC_GLEXT_LIST));
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDC_GLEXT_SHOW_SUPPORTED:
        case IDC_GLEXT_SHOW_ALL: {
            if (code != BN_CLICKED) break;
            const bool all = id == IDC_GLEXT_SHOW_ALL;
            CheckDlgButton(dlg, IDC_GLEXT_SHOW_SUPPORTED, all ? BST_UNCHECKED : BST_CHECKED);
            CheckDlgButton(dlg, IDC_GLEXT_SHOW_ALL, all ? BST_CHECKED : BST_UNCHECKED);
            fillExtensionList(dlg, all);
            return TRUE;
        }
        case IDC_GLEXT_LIST:
            if (code == LBN_DBLCLK) {
                HWND list = GetDlgItem(dlg, IDC_GLEXT_LIST);
                const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
                if (sel == LB_ERR) return TRUE;
                const LRESULT len = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
                if (len == LB_ERR) return TRUE;
                std::string text(static_cast<size_t>(len) + 1, '\0');
                SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&text[0]));
                std::snprintf(selectedExtension, sizeof selectedExtension, "%s", text.c_str());
                DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GL_EXTENSION_INFO), dlg,
                                extensionInfoProc, 0);
            }
            return TRUE;
        case IDC_GLEXT_MAKER_PAGE:
            openWithShell(dlg, makerExtensionsPageUrl());
            return TRUE;
        case IDOK:
        case IDCANCEL:
            ShowWindow(dlg, SW_HIDE);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        ShowWindow(dlg, SW_HIDE);
        return TRUE;
    case WM_DESTROY:
        // Also when the owner's destruction takes it along: no stale handle
        // for shutdown, no hook left behind.
        if (dlg == extensionListWindow) {
            extensionListWindow = nullptr;
            if (listKeysHook) UnhookWindowsHookEx(listKeysHook);
            listKeysHook = nullptr;
        }
        break;
    }
    return FALSE;
}

void showExtensionsListWindow(HWND owner, const char* driverText) {
    if (!extensionListWindow) {
        std::snprintf(listDriverText, sizeof listDriverText, "%s", driverText ? driverText : "");
        extensionListWindow = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GL_EXTENSION_LIST),
                                                 owner, extensionListProc, 0);
        if (!extensionListWindow) return;
        listKeysHook = SetWindowsHookExA(WH_GETMESSAGE, listKeysProc, nullptr, GetCurrentThreadId());
    }
    ShowWindow(extensionListWindow, SW_SHOW);
    SetForegroundWindow(extensionListWindow);
}

void destroyExtensionsListWindow() {
    if (extensionListWindow) DestroyWindow(extensionListWindow);  // WM_DESTROY clears the handle
}

void destroyExtensionListWindow() { destroyExtensionsListWindow(); }

}  // namespace quarvel

// uidriver_hook.dll: loaded into the program under test through a message
// hook, so that the driver can read that program's menus. Under Wine a menu
// handle of another process cannot be read with GetMenuItemInfo; inside the
// owning process it can.
//
// The driver posts the registered message "UiDriverMenuQuery" to a window of
// the program with wParam = command id (or kListAll) and lParam = its reply
// window; this hook answers with WM_COPYDATA: dwData 1 and the UTF-16 text on
// success, dwData 0 and a reason otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

#include "UiHookProtocol.h"

namespace {

void reply(HWND to, HWND from, bool ok, const std::wstring& text) {
    COPYDATASTRUCT cds = {};
    cds.dwData = ok ? 1 : 0;
    cds.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    cds.lpData = const_cast<wchar_t*>(text.c_str());
    DWORD_PTR result = 0;
    SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

bool itemText(HMENU menu, UINT id, bool byPosition, std::wstring& text, UINT& state, HMENU* sub) {
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    if (!GetMenuItemInfoW(menu, id, byPosition, &mi)) return false;
    std::wstring buf(mi.cch + 1, L'\0');
    mi.dwTypeData = &buf[0];
    mi.cch = static_cast<UINT>(buf.size());
    if (!GetMenuItemInfoW(menu, id, byPosition, &mi)) return false;
    text = buf.c_str();
    state = mi.fState;
    if (sub) *sub = mi.hSubMenu;
    return true;
}

// Every command item of the menu tree as "id:text", in menu order.
void listItems(HMENU menu, std::wstring& out) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        std::wstring text;
        UINT state = 0;
        HMENU sub = nullptr;
        if (!itemText(menu, static_cast<UINT>(i), true, text, state, &sub)) continue;
        if (sub) {
            listItems(sub, out);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators
        wchar_t num[16];
        swprintf(num, 16, L"%u:", id);
        if (!out.empty()) out += L" | ";
        out += num + text;
    }
}

void answer(HWND window, UINT id, HWND replyTo) {
    HMENU menu = GetMenu(window);
    if (!menu) {
        reply(replyTo, window, false, L"the window has no menu");
        return;
    }
    if (id == uidriver::kMenuListAll) {
        std::wstring all;
        listItems(menu, all);
        reply(replyTo, window, true, all);
        return;
    }
    std::wstring text;
    UINT state = 0;
    if (!itemText(menu, id, false, text, state, nullptr)) {
        wchar_t msg[96];
        swprintf(msg, 96, L"no menu item with command id %u (error %lu)", id, GetLastError());
        reply(replyTo, window, false, msg);
        return;
    }
    reply(replyTo, window, true, text);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK uidriverGetMessageHook(int code, WPARAM wp, LPARAM lp) {
    static const UINT query = RegisterWindowMessageW(uidriver::kMenuQueryMessage);
    if (code == HC_ACTION && wp == PM_REMOVE) {
        MSG* m = reinterpret_cast<MSG*>(lp);
        if (m->message == query && query != 0) {
            answer(m->hwnd, static_cast<UINT>(m->wParam), reinterpret_cast<HWND>(m->lParam));
            m->message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// uidriver_hook.dll: loaded into the program under test through a message
// hook, so that the driver can read that program's menus. Under Wine a menu
// handle of another process cannot be read with GetMenuItemInfo; inside the
// owning process it can.
//
// The protocol is in UiHookProtocol.h.
#include <windows.h>

#include <cstdio>
#include <string>

#include "UiHookProtocol.h"

namespace {

void reply(HWND to, HWND from, unsigned sequence, bool ok, const std::wstring& text) {
    COPYDATASTRUCT cds = {};
    cds.dwData = static_cast<ULONG_PTR>(sequence) * 2 + (ok ? 1 : 0);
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

void answer(HWND window, bool list, UINT id, unsigned sequence, HWND replyTo) {
    HMENU menu = GetMenu(window);
    if (!menu) {
        reply(replyTo, window, sequence, false, L"the window has no menu");
        return;
    }
    if (list) {
        std::wstring all;
        listItems(menu, all);
        reply(replyTo, window, sequence, true, all);
        return;
    }
    std::wstring text;
    UINT state = 0;
    if (!itemText(menu, id, false, text, state, nullptr)) {
        wchar_t msg[96];
        swprintf(msg, 96, L"no menu item with command id %u (error %lu)", id, GetLastError());
        reply(replyTo, window, sequence, false, msg);
        return;
    }
    reply(replyTo, window, sequence, true, text);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK uidriverGetMessageHook(int code, WPARAM wp, LPARAM lp) {
    static const UINT textQuery = RegisterWindowMessageW(uidriver::kMenuTextMessage);
    static const UINT listQuery = RegisterWindowMessageW(uidriver::kMenuListMessage);
    if (code == HC_ACTION && wp == PM_REMOVE) {
        MSG* m = reinterpret_cast<MSG*>(lp);
        if (m->message != 0 && (m->message == textQuery || m->message == listQuery)) {
            answer(m->hwnd, m->message == listQuery, LOWORD(m->wParam), HIWORD(m->wParam),
                   reinterpret_cast<HWND>(m->lParam));
            m->message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// What uidriver.exe and uidriver_hook.dll agree on.
//
// The driver posts kMenuTextMessage (text of one item) or kMenuListMessage
// (every command item) to a window of the program, with wParam =
// MAKEWPARAM(command id, sequence) and lParam = its reply window. The hook
// answers with WM_COPYDATA: dwData = sequence * 2 + 1 and the UTF-16 text on
// success, sequence * 2 and a reason otherwise. The driver may post a query
// again when no answer comes; the sequence tells a late answer from the
// awaited one.
#pragma once

namespace uidriver {

const wchar_t* const kMenuTextMessage = L"UiDriverMenuText";
const wchar_t* const kMenuListMessage = L"UiDriverMenuList";
const wchar_t* const kHookDllName = L"uidriver_hook.dll";
const char* const kHookProcName = "uidriverGetMessageHook";

}  // namespace uidriver

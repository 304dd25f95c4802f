// What uidriver.exe and uidriver_hook.dll agree on.
#pragma once

namespace uidriver {

const wchar_t* const kMenuQueryMessage = L"UiDriverMenuQuery";
const wchar_t* const kHookDllName = L"uidriver_hook.dll";
const char* const kHookProcName = "uidriverGetMessageHook";
// wParam of the query that asks for every command item of the menu.
const unsigned kMenuListAll = 0xFFFFFFFFu;

}  // namespace uidriver

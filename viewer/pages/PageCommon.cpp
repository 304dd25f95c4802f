#include "pages/PageCommon.h"

#include "StartupProbes.h"

namespace quarvel {

namespace {
CaptionColours g_captionColours = {RGB(0, 0, 0), RGB(255, 255, 255)};
HBRUSH g_captionBrush = nullptr;

bool listed(const int* ids, size_t count, int id)
{
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id)
            return true;
    return false;
}
} // namespace

CaptionColours captionColoursForVendor(int vendorKind)
{
    switch (vendorKind) {
    case 1: return {RGB(255, 255, 255), RGB(0, 150, 0)};
    case 2: return {RGB(255, 255, 255), RGB(210, 0, 0)};
    default: return {RGB(0, 0, 0), RGB(255, 255, 255)};
    }
}

void setCaptionColours(const CaptionColours& colours) { g_captionColours = colours; }
const CaptionColours& captionColours() { return g_captionColours; }

void createCaptionBrush()
{
    if (!g_captionBrush)
        g_captionBrush = CreateSolidBrush(kCaptionBrushColour);
}

HBRUSH captionBrush()
{
    createCaptionBrush();
    return g_captionBrush;
}

void fillDetailList(HWND list, const std::vector<std::string>& lines, TextCoding coding)
{
    std::vector<std::wstring> wide;
    wide.reserve(lines.size());
    for (const std::string& line : lines)
        wide.push_back(wideText(line.c_str(), coding));
    int widest = 200;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const std::wstring& line : wide)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    if (HDC dc = GetDC(list)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
        for (const std::wstring& line : wide) {
            const DWORD size = GetTabbedTextExtentW(dc, line.c_str(), static_cast<int>(line.size()), 0, nullptr);
            const int width = static_cast<int>(LOWORD(size)) + 8;
            if (width > widest)
                widest = width;
        }
        SelectObject(dc, old);
        ReleaseDC(list, dc);
    }
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

INT_PTR probePageMessage(const ProbePage& p, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(*p.style, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        p.fill(page);
        return TRUE;
    case kFactsArrivedMessage:
        if (static_cast<int>(wParam) == p.probe)
            p.fill(page);
        return TRUE;
    case WM_COMMAND:
        p.command(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void fillItemCombo(HWND combo, const std::vector<std::string>& items, TextCoding coding)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::wstring wide = wideText(items[i].c_str(), coding);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        if (at >= 0)
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    if (!items.empty())
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

int selectedComboItem(HWND combo)
{
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return 0;
    return static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

INT_PTR detailWindowCloseMessage(HWND window, UINT message, WPARAM wParam)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

ControlStyle controlStyle(const PageStyle& style, int controlId)
{
    if (listed(style.captionGroups, style.captionGroupCount, controlId))
        return ControlStyle::Caption;
    if (listed(style.valueFields, style.valueFieldCount, controlId))
        return ControlStyle::ValueField;
    return ControlStyle::Default;
}

bool handlePageStyleMessage(const PageStyle& style, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result)
{
    if (message == WM_ERASEBKGND) {
        if (style.erasesBackground)
            return false;
        *result = TRUE;
        return true;
    }
    if (message != WM_CTLCOLORSTATIC)
        return false;
    HDC dc = reinterpret_cast<HDC>(wParam);
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    switch (controlStyle(style, id)) {
    case ControlStyle::Caption:
        SetTextColor(dc, g_captionColours.text);
        SetBkColor(dc, g_captionColours.background);
        *result = reinterpret_cast<INT_PTR>(captionBrush());
        return true;
    case ControlStyle::ValueField:
        SetTextColor(dc, kValueFieldColour);
        SetBkMode(dc, TRANSPARENT);
        *result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        return true;
    default:
        return false;
    }
}

void setValueFieldsText(HWND page, const PageStyle& style, const char* text)
{
    for (size_t i = 0; i < style.valueFieldCount; ++i)
        SetDlgItemTextA(page, style.valueFields[i], text);
}

} // namespace quarvel

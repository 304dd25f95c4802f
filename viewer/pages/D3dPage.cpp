// The "Direct3D" tab (dialog 194): the runtimes found and the chosen adapter
// of the inventory, and the detailed window (195). The page fills in when the
// start-up probe has finished (kFactsArrivedMessage); until then its adapter
// controls stay disabled and read "...".
#include <windows.h>

#include <string>

#include "StartupProbes.h"
#include "TextCoding.h"
#include "inventory/D3dProbe.h"
#include "pages/D3dPageText.h"
#include "pages/OpenLink.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_d3d_ids.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {IDC_D3D_ADAPTER_GROUP};
const int kValueFields[] = {IDC_D3D_ADAPTER_COUNT, IDC_D3D_RUNTIMES, IDC_D3D_DESCRIPTION, IDC_D3D_VENDOR,
                            IDC_D3D_DEVICE, IDC_D3D_SUBSYS, IDC_D3D_REVISION, IDC_D3D_MEMORY,
                            IDC_D3D_D3D11, IDC_D3D_D3D12, IDC_D3D_BINDING, IDC_D3D_HEAP,
                            IDC_D3D_RAYTRACING, IDC_D3D_MESH, IDC_D3D_VRS, IDC_D3D_FEEDBACK,
                            IDC_D3D_WAVE, IDC_D3D_INT64, IDC_D3D_LUID, IDC_D3D_SOFTWARE};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
const LinkButton kLinkButtons[] = {
    {IDC_D3D_DOCS_BUTTON, "https://learn.microsoft.com/en-us/windows/win32/direct3d12/direct3d-12-graphics"},
};

void showAdapter(HWND page, int index)
{
    const Pelicornm::D3dInventory& inv = d3dInventory();
    if (index < 0 || index >= static_cast<int>(inv.adapters.size()))
        return;
    PageFill fill(TextCoding::Utf8);
    fillD3dAdapter(inv.adapters[static_cast<size_t>(index)], &fill);
    fill.apply(page);
}

void fill(HWND page)
{
    const bool done = factsReady(kProbeD3d);
    const Pelicornm::D3dInventory& inv = d3dInventory();
    PageFill texts(TextCoding::Utf8);
    fillD3dPage(inv, done, &texts);
    texts.apply(page);
    if (!done)
        return;
    HWND combo = GetDlgItem(page, IDC_D3D_ADAPTER_COMBO);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (size_t a = 0; a < inv.adapters.size(); ++a) {
        const std::wstring item = wideText(d3dAdapterItem(static_cast<int>(a), inv.adapters[a]).c_str(), TextCoding::Utf8);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (at >= 0)
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(a));
    }
    if (!inv.adapters.empty()) {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        showAdapter(page, 0);
    }
}

int selectedAdapter(HWND page)
{
    HWND combo = GetDlgItem(page, IDC_D3D_ADAPTER_COMBO);
    const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return 0;
    return static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

INT_PTR CALLBACK detailsProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message != WM_INITDIALOG)
        return detailWindowCloseMessage(window, message, wParam);
    SetWindowTextA(window, d3dDetailsCaption().c_str());
    fillDetailList(GetDlgItem(window, IDC_D3D_DETAILS_LIST), d3dDetailLines(d3dInventory()), TextCoding::Utf8);
    return TRUE;
}

void onCommand(HWND page, int id, int code)
{
    if (openLinkButton(kLinkButtons, id, code))
        return;
    if (code != BN_CLICKED && !(id == IDC_D3D_ADAPTER_COMBO && code == CBN_SELCHANGE))
        return;
    switch (id) {
    case IDC_D3D_ADAPTER_COMBO:
        showAdapter(page, selectedAdapter(page));
        break;
    case IDC_D3D_DETAILS_BUTTON:
        // Enabled only once the probe is done: the window shows facts, never
        // a probe in progress.
        if (factsReady(kProbeD3d))
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_D3D_DETAILS), GetAncestor(page, GA_ROOT),
                            detailsProc, 0);
        break;
    default:
        break;
    }
}
} // namespace

INT_PTR CALLBACK d3dPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        fill(page);
        return TRUE;
    case kFactsArrivedMessage:
        if (wParam == kProbeD3d)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        onCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void showAdapterD3dRow(HWND page)
{
    const bool done = factsReady(kProbeD3d);
    setControlText(GetDlgItem(page, IDC_ADAPTER_D3D), adapterD3dText(d3dInventory(), done).c_str(), TextCoding::Utf8);
}

} // namespace quarvel

// The "Direct3D" tab (dialog 194): the runtimes found and the chosen adapter
// of the inventory, and the detailed window (195). The page fills in when the
// start-up probe has finished (kFactsArrivedMessage); until then its adapter
// controls stay disabled and read "...".
#include <windows.h>

#include <string>
#include <vector>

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
    std::vector<std::string> items;
    for (size_t a = 0; a < inv.adapters.size(); ++a)
        items.push_back(d3dAdapterItem(static_cast<int>(a), inv.adapters[a]));
    fillItemCombo(GetDlgItem(page, IDC_D3D_ADAPTER_COMBO), items, TextCoding::Utf8);
    if (!inv.adapters.empty())
        showAdapter(page, 0);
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
    // The adapter controls are disabled until the inventory is complete: the
    // details show facts, never a probe in progress.
    if (!factsReady(kProbeD3d))
        return;
    if (id == IDC_D3D_ADAPTER_COMBO && code == CBN_SELCHANGE)
        showAdapter(page, selectedComboItem(GetDlgItem(page, IDC_D3D_ADAPTER_COMBO)));
    if (id == IDC_D3D_DETAILS_BUTTON && code == BN_CLICKED)
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_D3D_DETAILS), GetAncestor(page, GA_ROOT),
                        detailsProc, 0);
}
} // namespace

INT_PTR CALLBACK d3dPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const ProbePage kPage = {&kStyle, kProbeD3d, fill, onCommand};
    return probePageMessage(kPage, page, message, wParam, lParam);
}

void showAdapterD3dRow(HWND page)
{
    const bool done = factsReady(kProbeD3d);
    setControlText(GetDlgItem(page, IDC_ADAPTER_D3D), adapterD3dText(d3dInventory(), done).c_str(), TextCoding::Utf8);
}

} // namespace quarvel

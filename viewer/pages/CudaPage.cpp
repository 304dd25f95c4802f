// The "CUDA" tab (dialog 175): the CUDA devices of the inventory.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "StartupProbes.h"
#include "ViewerSettings.h"
#include "pages/ComputePageText.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1181, 1182};
const int kValueFields[] = {1178, 1155, 1157, 1159, 1161, 1163, 1165, 1167, 1169, 1171, 1173, 1175, 1177, 1180};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
constexpr int kDeviceCombo = 1153;
bool cudaPageFilled = false;

void showDevice(HWND page, int index)
{
    if (index < 0 || index >= cudaDeviceCount())
        return;
    for (const ControlText& field : cudaDeviceFields(cudaDevices()[index]))
        SetDlgItemTextA(page, field.id, field.text.c_str());
}

void fill(HWND page)
{
    const int count = cudaDeviceCount();
    SetDlgItemTextA(page, 1178, cudaDeviceCountText(count).c_str());
    HWND combo = GetDlgItem(page, kDeviceCombo);
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            const LRESULT item =
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(cudaDeviceItem(i, cudaDevices()[i]).c_str()));
            if (item >= 0)
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), i);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        showDevice(page, 0);
    } else {
        for (size_t i = 0; i < kCudaDisabledControlCount; ++i)
            EnableWindow(GetDlgItem(page, kCudaDisabledControls[i]), FALSE);
        for (size_t i = 0; i < kCudaFieldCount; ++i)
            SetDlgItemTextA(page, kCudaFields[i], "");
    }
    cudaPageFilled = true;
}

void openPage(HWND page, const std::string& url)
{
    ShellExecuteA(page, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
} // namespace

INT_PTR CALLBACK cudaPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (cudaPageFilled)
            return TRUE;
        if (factsReady(kProbeCuda))
            fill(page);
        else
            setValueFieldsText(page, kStyle, kPendingFieldText);
        return TRUE;
    case kFactsArrivedMessage:
        if (wParam == kProbeCuda && !cudaPageFilled)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kDeviceCombo:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                HWND combo = GetDlgItem(page, kDeviceCombo);
                const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
                if (sel >= 0)
                    showDevice(page, static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0)));
            }
            return TRUE;
        case 1142:
            openPage(page, std::string("http://") + kMakerHost + "/quarvel/cuda/");
            return TRUE;
        case 1143:
            openPage(page, "https://developer.nvidia.com/cuda-zone");
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace quarvel

// The "OpenCL" tab (dialog 179): platforms and devices of the inventory, the
// device-index boxes of the OpenCL demos, and the detailed window (181).
#include "pages/OpenClPage.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StartupProbes.h"
#include "ViewerSettings.h"
#include "pages/ComputePageText.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_opencl_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1193};
const int kValueFields[] = {1186, 1188, 1190, 1192, 1195, 1197, 1199, 1201, 1205, 1207, 1209, 1211, 1215, 1217, 1219, 1221, 1223};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
constexpr int kPlatformCombo = 1183;
constexpr int kDeviceCombo = 1194;
constexpr int kGpuIndexBox = 1237;
constexpr int kCpuIndexBox = 1238;
constexpr int kDetailsButton = 1144;
// The device fields a platform without devices empties.
const int kDeviceFields[] = {1199, 1205, 1207, 1209, 1211, 1215, 1219, 1221, 1217, 1201, 1223, 1192, 1197, 1190};

bool openClPageFilled = false;
int g_shownPlatform = -1;
int g_shownDevice = -1;

const ClDeviceInfo* deviceAt(int p, int d)
{
    if (p < 0 || p >= clPlatformCount())
        return nullptr;
    const ClPlatformInfo& platform = clPlatforms()[p];
    if (d < 0 || d >= static_cast<int>(platform.devices.size()))
        return nullptr;
    return &platform.devices[static_cast<size_t>(d)];
}

int selectedData(HWND combo, int fallback)
{
    const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return fallback;
    return static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void addItem(HWND combo, const std::string& text, int data)
{
    const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (item >= 0)
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), data);
}

void showDevice(HWND page, int p, int d)
{
    const ClDeviceInfo* device = deviceAt(p, d);
    if (!device)
        return;
    g_shownPlatform = p;
    g_shownDevice = d;
    for (const ControlText& field : clDeviceFields(*device))
        SetDlgItemTextA(page, field.id, field.text.c_str());
}

void showPlatform(HWND page, int p)
{
    if (p < 0 || p >= clPlatformCount())
        return;
    const ClPlatformInfo& platform = clPlatforms()[p];
    for (const ControlText& field : clPlatformFields(platform))
        SetDlgItemTextA(page, field.id, field.text.c_str());
    HWND combo = GetDlgItem(page, kDeviceCombo);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (size_t d = 0; d < platform.devices.size(); ++d)
        addItem(combo, clDeviceItem(static_cast<int>(d), platform.devices[d]), static_cast<int>(d));
    if (platform.devices.empty()) {
        // Nothing of another platform's device stays on show.
        for (int id : kDeviceFields)
            SetDlgItemTextA(page, id, "");
        g_shownPlatform = p;
        g_shownDevice = -1;
        return;
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    showDevice(page, p, 0);
}

void fillIndexBox(HWND box, int count)
{
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    if (count <= 0) {
        EnableWindow(box, FALSE);
        return;
    }
    EnableWindow(box, TRUE);
    const std::vector<std::string> items = clDeviceIndexItems(count);
    for (size_t i = 0; i < items.size(); ++i)
        addItem(box, items[i], static_cast<int>(i));
    SendMessageA(box, CB_SETCURSEL, 0, 0);
}

void fillIndexBoxes(HWND page, int p)
{
    fillIndexBox(GetDlgItem(page, kGpuIndexBox), clCountGpuDevices(p));
    fillIndexBox(GetDlgItem(page, kCpuIndexBox), clCountCpuDevices(p));
}

void fill(HWND page)
{
    const int count = clPlatformCount();
    SetDlgItemTextA(page, 1186, clPlatformCountText(count).c_str());
    SetDlgItemTextA(page, kDetailsButton, "More OpenCL information...");
    if (count > 0) {
        HWND combo = GetDlgItem(page, kPlatformCombo);
        for (int p = 0; p < count; ++p)
            addItem(combo, clPlatformItem(p, clPlatforms()[p]), p);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        clDemoSettings().platformIndex = 0;
        showPlatform(page, 0);
        fillIndexBoxes(page, 0);
    } else {
        for (size_t i = 0; i < kClDisabledControlCount; ++i)
            EnableWindow(GetDlgItem(page, kClDisabledControls[i]), FALSE);
        // Without a platform there is no device for the demos either.
        fillIndexBoxes(page, 0);
    }
    openClPageFilled = true;
}

void openPage(HWND page, const std::string& url)
{
    ShellExecuteA(page, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void onCommand(HWND page, int id, int code)
{
    switch (id) {
    case kPlatformCombo:
        if (code == CBN_SELCHANGE) {
            const int p = selectedData(GetDlgItem(page, kPlatformCombo), 0);
            clDemoSettings().platformIndex = p;
            showPlatform(page, p);
            fillIndexBoxes(page, p);
        }
        break;
    case kDeviceCombo:
        if (code == CBN_SELCHANGE)
            showDevice(page, selectedData(GetDlgItem(page, kPlatformCombo), 0),
                       selectedData(GetDlgItem(page, kDeviceCombo), 0));
        break;
    case kGpuIndexBox:
    case kCpuIndexBox:
        if (code == CBN_SELCHANGE)
            clDemoSettings().hasDeviceIndexOverride = false;
        break;
    case kDetailsButton:
        if (code == BN_CLICKED)
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_OPENCL_DETAILS), GetAncestor(page, GA_ROOT),
                            clDetailsProc, 0);
        break;
    case 1142:
        if (code == BN_CLICKED)
            openPage(page, std::string("http://") + kMakerHost + "/quarvel/opencl/");
        break;
    case 1143:
        if (code == BN_CLICKED)
            openPage(page, "https://www.khronos.org/opencl/");
        break;
    default:
        break;
    }
}
} // namespace

int shownClPlatform() { return g_shownPlatform; }
int shownClDevice() { return g_shownDevice; }

INT_PTR CALLBACK openClPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (openClPageFilled)
            return TRUE;
        if (factsReady(kProbeOpenCl))
            fill(page);
        else
            setValueFieldsText(page, kStyle, kPendingFieldText);
        return TRUE;
    case kFactsArrivedMessage:
        if (wParam == kProbeOpenCl && !openClPageFilled)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        // Until the inventory is in there is no device to detail.
        if (openClPageFilled || LOWORD(wParam) != kDetailsButton)
            onCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK clDetailsProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(window, clDetailsCaption().c_str());
        HWND list = GetDlgItem(window, IDC_OPENCL_DETAILS_LIST);
        std::vector<std::string> lines;
        if (const ClDeviceInfo* device = deviceAt(g_shownPlatform, g_shownDevice))
            lines = clDetailLines(*device);
        fillDetailList(list, lines);
        return TRUE;
    }
    default:
        return detailWindowCloseMessage(window, message, wParam);
    }
}

} // namespace quarvel

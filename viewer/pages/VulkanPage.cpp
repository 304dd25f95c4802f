// The "Vulkan" tab (dialog 190): the instance and the chosen physical
// device of the inventory, and the detailed window (191). The page fills in
// when the start-up probe has finished (kFactsArrivedMessage).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "StartupProbes.h"
#include "inventory/VulkanProbe.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "pages/RegistryExtensions.h"
#include "pages/VulkanPageText.h"
#include "quarvel_pages_ids.h"
#include "quarvel_vulkan_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {IDC_VULKAN_DEVICE_GROUP};
const int kValueFields[] = {IDC_VULKAN_DEVICE_COUNT, IDC_VULKAN_INSTANCE, IDC_VULKAN_NAME, IDC_VULKAN_TYPE,
                            IDC_VULKAN_API, IDC_VULKAN_DRIVER, IDC_VULKAN_DRIVER_INFO, IDC_VULKAN_VENDOR,
                            IDC_VULKAN_DEVICE_ID, IDC_VULKAN_HEAPS, IDC_VULKAN_QUEUES, IDC_VULKAN_EXTENSIONS,
                            IDC_VULKAN_FEATURES, IDC_VULKAN_IMAGE, IDC_VULKAN_WORK_GROUPS,
                            IDC_VULKAN_WORK_GROUP_SIZE, IDC_VULKAN_SHARED_MEM};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};

void showDevice(HWND page, int index)
{
    const Pelicornm::VulkanInventory& inv = vulkanInventory();
    if (index < 0 || index >= static_cast<int>(inv.devices.size()))
        return;
    PageFill fill;
    fillVulkanDevice(inv.devices[static_cast<size_t>(index)], &fill);
    fill.apply(page);
}

// Fills the page once the probe is done; until then shows "..." and waits
// for the probe's message.
void fill(HWND page)
{
    if (!factsReady(kProbeVulkan)) {
        PageFill pending;
        fillVulkanPage(Pelicornm::VulkanInventory(), false, &pending);
        pending.apply(page);
        return;
    }
    const Pelicornm::VulkanInventory& inv = vulkanInventory();
    PageFill texts;
    fillVulkanPage(inv, true, &texts);
    texts.apply(page);
    HWND combo = GetDlgItem(page, IDC_VULKAN_DEVICE_COMBO);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (size_t d = 0; d < inv.devices.size(); ++d) {
        const std::string item = vulkanDeviceItem(static_cast<int>(d), inv.devices[d]);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (at >= 0)
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(d));
    }
    if (!inv.devices.empty()) {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        showDevice(page, 0);
    }
}

int selectedDevice(HWND page)
{
    HWND combo = GetDlgItem(page, IDC_VULKAN_DEVICE_COMBO);
    const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return 0;
    return static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// The specification of the extension on the details list's selected line;
// empty when the line lists none the registries document.
std::string selectedExtensionSpecUrl(HWND window)
{
    HWND list = GetDlgItem(window, IDC_VULKAN_DETAILS_LIST);
    const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR)
        return std::string();
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (length == LB_ERR)
        return std::string();
    std::string line(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&line[0]));
    return specUrlOfExtensionLine(line.c_str());
}

INT_PTR CALLBACK detailsProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(window, vulkanDetailsCaption().c_str());
        HWND list = GetDlgItem(window, IDC_VULKAN_DETAILS_LIST);
        fillDetailList(list, vulkanDetailLines(vulkanInventory()));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_VULKAN_DETAILS_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
            const std::string url = selectedExtensionSpecUrl(window);
            EnableWindow(GetDlgItem(window, IDC_VULKAN_DETAILS_JUMP), !url.empty());
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_VULKAN_DETAILS_JUMP && HIWORD(wParam) == BN_CLICKED) {
            const std::string url = selectedExtensionSpecUrl(window);
            if (!url.empty())
                ShellExecuteA(window, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

void onCommand(HWND page, int id, int code)
{
    switch (id) {
    case IDC_VULKAN_DEVICE_COMBO:
        if (code == CBN_SELCHANGE)
            showDevice(page, selectedDevice(page));
        break;
    case IDC_VULKAN_DETAILS_BUTTON:
        if (code == BN_CLICKED)
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_VULKAN_DETAILS), GetAncestor(page, GA_ROOT),
                            detailsProc, 0);
        break;
    case IDC_VULKAN_KHRONOS_BUTTON:
        if (code == BN_CLICKED)
            ShellExecuteA(page, "open", "https://www.vulkan.org/", nullptr, nullptr, SW_SHOWNORMAL);
        break;
    default:
        break;
    }
}
} // namespace

INT_PTR CALLBACK vulkanPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        fill(page);
        return TRUE;
    case kFactsArrivedMessage:
        if (wParam == kProbeVulkan)
            fill(page);
        return TRUE;
    case WM_COMMAND:
        onCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void showAdapterVulkanRow(HWND page)
{
    const bool pending = !factsReady(kProbeVulkan);
    const std::string text =
        pending ? adapterVulkanText(Pelicornm::VulkanInventory(), false) : adapterVulkanText(vulkanInventory(), true);
    SetDlgItemTextA(page, IDC_ADAPTER_VULKAN, text.c_str());
}

} // namespace quarvel

// The "Vulkan" tab (dialog 190): the instance and the chosen physical
// device of the inventory, and the detailed window (191). The page fills in
// when the start-up probe has finished (kFactsArrivedMessage); until then
// its device controls, "Details..." among them, are disabled. The runtime's
// texts are UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "StartupProbes.h"
#include "TextCoding.h"
#include "inventory/VulkanProbe.h"
#include "pages/OpenLink.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "pages/RegistryExtensions.h"
#include "pages/VulkanPageText.h"
#include "quarvel_pages_ids.h"
#include "quarvel_vulkan_ids.h"
#include "vulkan/VulkanLines.h"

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
const LinkButton kLinkButtons[] = {
    {IDC_VULKAN_KHRONOS_BUTTON, "https://www.vulkan.org/"},
};

void showDevice(HWND page, int index)
{
    const Pelicornm::VulkanInventory& inv = vulkanInventory();
    if (index < 0 || index >= static_cast<int>(inv.devices.size()))
        return;
    PageFill fill(TextCoding::Utf8);
    fillVulkanDevice(inv.devices[static_cast<size_t>(index)], &fill);
    fill.apply(page);
}

// Fills the page once the probe is done; until then shows "..." and waits
// for the probe's message.
void fill(HWND page)
{
    if (!factsReady(kProbeVulkan)) {
        PageFill pending(TextCoding::Utf8);
        fillVulkanPage(Pelicornm::VulkanInventory(), false, &pending);
        pending.apply(page);
        return;
    }
    const Pelicornm::VulkanInventory& inv = vulkanInventory();
    PageFill texts(TextCoding::Utf8);
    fillVulkanPage(inv, true, &texts);
    texts.apply(page);
    std::vector<std::string> items;
    for (size_t d = 0; d < inv.devices.size(); ++d)
        items.push_back(vulkanDeviceItem(static_cast<int>(d), inv.devices[d]));
    fillItemCombo(GetDlgItem(page, IDC_VULKAN_DEVICE_COMBO), items, TextCoding::Utf8);
    if (!inv.devices.empty())
        showDevice(page, 0);
}

// The registry page of the extension on the details list's selected line;
// empty when the line lists none the registries document.
std::string selectedExtensionDocUrl(HWND window)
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
    return docUrlOfExtensionLine(line.c_str());
}

INT_PTR CALLBACK detailsProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(window, vulkanDetailsCaption().c_str());
        fillDetailList(GetDlgItem(window, IDC_VULKAN_DETAILS_LIST), Pelicornm::vulkanDetailLines(vulkanInventory()),
                       TextCoding::Utf8);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_VULKAN_DETAILS_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
            const std::string url = selectedExtensionDocUrl(window);
            EnableWindow(GetDlgItem(window, IDC_VULKAN_DETAILS_JUMP), !url.empty());
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_VULKAN_DETAILS_JUMP && HIWORD(wParam) == BN_CLICKED) {
            openLink(selectedExtensionDocUrl(window).c_str());
            return TRUE;
        }
        break;
    default:
        break;
    }
    return detailWindowCloseMessage(window, message, wParam);
}

void onCommand(HWND page, int id, int code)
{
    if (openLinkButton(kLinkButtons, id, code))
        return;
    // The device controls are disabled until the inventory is complete; a
    // command that comes anyway finds nothing to show yet.
    if (!factsReady(kProbeVulkan))
        return;
    if (id == IDC_VULKAN_DEVICE_COMBO && code == CBN_SELCHANGE)
        showDevice(page, selectedComboItem(GetDlgItem(page, IDC_VULKAN_DEVICE_COMBO)));
    if (id == IDC_VULKAN_DETAILS_BUTTON && code == BN_CLICKED)
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_VULKAN_DETAILS), GetAncestor(page, GA_ROOT),
                        detailsProc, 0);
}
} // namespace

INT_PTR CALLBACK vulkanPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const ProbePage kPage = {&kStyle, kProbeVulkan, fill, onCommand};
    return probePageMessage(kPage, page, message, wParam, lParam);
}

void showAdapterVulkanRow(HWND page)
{
    const bool pending = !factsReady(kProbeVulkan);
    const std::string text =
        pending ? adapterVulkanText(Pelicornm::VulkanInventory(), false) : adapterVulkanText(vulkanInventory(), true);
    setControlText(GetDlgItem(page, IDC_ADAPTER_VULKAN), text.c_str(), TextCoding::Utf8);
}

} // namespace quarvel

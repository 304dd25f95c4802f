// The "GPU" tab (dialog 130): the primary adapter and its live values.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "StartupProbes.h"
#include "StartupTrace.h"
#include "ViewerSettings.h"
#include "pages/AdapterTexts.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "inventory/VulkanProbe.h"
#include "physx/PhysxProbe.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {1007};
const int kValueFields[] = {1001, 1003, 1004, 1005, 1006, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1016, 1035, 1036, 1038, 1039, 1040, 1129, 1136, 1137, 1138, 1139, 1151, IDC_ADAPTER_VULKAN, IDC_ADAPTER_D3D};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], true};
bool adapterPageFilled = false;
char rendererName[256] = {};
HBITMAP vendorLogo = nullptr;
bool vendorLogoTried = false;

constexpr int kLogoSize = 90;
constexpr int kLogoRightOffset = 99;
constexpr int kLogoTop = 21;

AdapterFactsReady readyFacts()
{
    AdapterFactsReady ready;
    ready.openGl = factsReady(kProbeOpenGl);
    ready.openCl = factsReady(kProbeOpenCl);
    ready.cuda = factsReady(kProbeCuda);
    return ready;
}

ComputeFacts readyComputeFacts(const AdapterFactsReady& ready)
{
    return gatherComputeFacts(ready.openCl, ready.cuda);
}

// A box whose probe still runs stays unchecked until its facts arrive.
void refreshComputeCheckboxes(HWND page)
{
    const bool physx = factsReady(kProbePhysx) && probePhysxHardware();
    const ComputeCheckboxes boxes =
        computeCheckboxes(readyComputeFacts(readyFacts()), startupSettings().physxVersion, physx);
    SetDlgItemTextA(page, IDC_ADAPTER_CHECK_OPENCL, boxes.openClText);
    CheckDlgButton(page, IDC_ADAPTER_CHECK_OPENCL, boxes.openClChecked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_ADAPTER_CHECK_CUDA, boxes.cudaChecked ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(page, IDC_ADAPTER_CHECK_PHYSX, boxes.physxText);
    CheckDlgButton(page, IDC_ADAPTER_CHECK_PHYSX, boxes.physxChecked ? BST_CHECKED : BST_UNCHECKED);
}

void fill(HWND page)
{
    TraceStep step("fill.adapter");
    PageFill texts;
    AdapterFillResult result;
    const AdapterFactsReady ready = readyFacts();
    fillAdapter(enginePageFacade(), readyComputeFacts(ready), &texts, &result, ready);
    texts.apply(page);
    snprintf(rendererName, sizeof rendererName, "%s", result.rendererName);
    mainWindowState().titleTemperatureEnabled = result.titleTemperatureEnabled;
    refreshComputeCheckboxes(page);
    adapterPageFilled = true;
}

// A probe's facts arrived: its fields and the checkboxes.
void fillArrivedFacts(HWND page)
{
    PageFill texts;
    const AdapterFactsReady ready = readyFacts();
    fillAdapterProbeFields(enginePageFacade(), readyComputeFacts(ready), ready, &texts);
    texts.apply(page);
    refreshComputeCheckboxes(page);
}

void paintVendorLogo(HWND page)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    if (!vendorLogoTried) {
        vendorLogoTried = true;
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(page, GWLP_HINSTANCE));
        vendorLogo = LoadBitmapA(instance, MAKEINTRESOURCEA(vendorLogoResource(enginePageFacade().getVendorId())));
    }
    if (vendorLogo && dc) {
        RECT client = {};
        GetClientRect(page, &client);
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            HGDIOBJ old = SelectObject(memory, vendorLogo);
            BitBlt(dc, client.right - kLogoRightOffset, kLogoTop, kLogoSize, kLogoSize, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
    EndPaint(page, &paint);
}

void startMonitor()
{
    char path[MAX_PATH + 16];
    monitorProgramPath(path, sizeof path, startupSettings().appDirectory);
    FILE* file = fopen(path, "rb");
    if (!file) {
        showError("GPU monitoring tool not found (gpu.exe).");
        return;
    }
    fclose(file);
    ShellExecuteA(nullptr, "open", path, "  /detailed_view", nullptr, SW_SHOWNORMAL);
}

} // namespace

int vendorLogoResource(int vendorId)
{
    switch (vendorId) {
    case 0x1002: return IDB_VENDOR_AMD;
    case 0x10DE: return IDB_VENDOR_NVIDIA;
    case 0x5333: return IDB_VENDOR_S3;
    case 0x8086: return IDB_VENDOR_INTEL;
    default: return IDB_VENDOR_UNKNOWN;
    }
}

void monitorProgramPath(char* out, size_t size, const char* appDirectory)
{
    char directory[MAX_PATH] = {};
    if (appDirectory && appDirectory[0]) {
        snprintf(directory, sizeof directory, "%s", appDirectory);
    } else {
        // Start-up did not record the folder: the program's own.
        DWORD length = GetModuleFileNameA(nullptr, directory, sizeof directory);
        if (length == 0 || length >= sizeof directory)
            directory[0] = '\0';
        char* slash = strrchr(directory, '\\');
        if (slash)
            slash[1] = '\0';
        else
            directory[0] = '\0';
    }
    const size_t length = strlen(directory);
    const bool separated = length == 0 || directory[length - 1] == '\\' || directory[length - 1] == '/';
    snprintf(out, size, "%s%sgpu.exe", directory, separated ? "" : "\\");
}

const char* adapterRendererName() { return rendererName; }

INT_PTR CALLBACK adapterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (!adapterPageFilled)
            fill(page);
        showAdapterVulkanRow(page);
        showAdapterD3dRow(page);
        return TRUE;
    case WM_PAINT:
        paintVendorLogo(page);
        return TRUE;
    case kFactsArrivedMessage:
        if (adapterPageFilled)
            fillArrivedFacts(page);
        if (wParam == kProbeVulkan)
            showAdapterVulkanRow(page);
        if (wParam == kProbeD3d)
            showAdapterD3dRow(page);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_ADAPTER_MONITOR_BUTTON:
            startMonitor();
            return TRUE;
        case IDC_ADAPTER_CHECK_OPENCL:
        case IDC_ADAPTER_CHECK_CUDA:
        case IDC_ADAPTER_CHECK_PHYSX:
            refreshComputeCheckboxes(page);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void refreshAdapterPageLive(HWND page)
{
    PageFill live;
    fillAdapterLive(enginePageFacade(), &live);
    live.apply(page);
}

} // namespace quarvel

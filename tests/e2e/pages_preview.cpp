// pages_preview.exe: shows the viewer's seven tab pages the way the main window
// holds them (each page a child of a 252 x 258 dialog-unit tab control, moved
// to (0, 20) and sized to the client area minus 4), with every value field
// filled with a long, realistic sample text, so that their layout can be
// looked at and checked without the rest of the viewer.
//
//   pages_preview.exe [--only DIALOG_ID] [--empty] [--close-after MS]
//       the seven pages side by side (or only one); --empty leaves the fields
//       as the resources have them; --close-after ends the program after MS ms.
//   pages_preview.exe --check [--out FILE]
//       lays the pages out the same way, prints one line per layout fault
//       (a control outside the visible part of its page, two controls
//       overlapping, a control crossing a group box's edge, a text wider or
//       taller than its control, a control over the adapter page's vendor
//       logo) and exits with the number of faults.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "quarvel_pages_ids.h"
#include "quarvel_d3d_ids.h"
#include "quarvel_vulkan_ids.h"

namespace {

struct Page {
    int dialogId;
    const wchar_t* name;
    int tabIndex;  // position of the page's tab in the main window
};

// In the order the main window creates them.
const Page kPages[] = {
    {IDD_ADAPTER_PAGE, L"GPU", 0},   {IDD_OPENGL_PAGE, L"OpenGL", 1},
    {IDD_TOOLS_PAGE, L"Tools", 6},   {IDD_CUDA_PAGE, L"CUDA", 2},
    {IDD_OPENCL_PAGE, L"OpenCL", 3}, {IDD_VULKAN_PAGE, L"Vulkan", 4},
    {IDD_D3D_PAGE, L"Direct3D", 5},  {IDD_ABOUT_PAGE, L"About", 7},
};
const wchar_t* const kTabTexts[] = {L"GPU",    L"OpenGL",   L"CUDA",  L"OpenCL",
                                    L"Vulkan", L"Direct3D", L"Tools", L"About"};

struct Sample {
    int dialogId;
    int controlId;
    const wchar_t* text;
};

// Long but realistic contents, in the formats the pages write.
const Sample kSamples[] = {
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_GROUP, L"Primary renderer - CF enabled (2 GPU(s), 4 adapter(s))"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_RENDERER, L"NVIDIA GeForce 8800 GTS 512"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_CODENAME, L"2 x GT200"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_TDP, L"250W"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_SHADERS, L"Arr.vp,24pp"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_MEM_SIZE, L"1536MB"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_BIOS, L"70.00.21.00.02"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_DEVICE_ID, L"10DE-06C0"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_SUBDEVICE_ID, L"Gigabyte (1458-3404)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_MEM_TYPE, L"GDDR5, 384-bit"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_DRIVER, L"8.17.12.6658 (1-15-2011), R266.58 (branch: r266_00)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_OPENGL, L"Ver: 4.1 (GLSL: 4.10) - Extensions: 245 (GL=222, WGL=23)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_OPENCL, L"OpenCL 1.0 CUDA 3.2.1 - CU: 15 @ 1401MHz (GPU)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_CUDA, L"Compute Capability:2.0 - CUDA SM: 15 @ 1401MHz"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_CHECK_OPENCL, L"OpenCL(GPU)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_CHECK_PHYSX, L"PhysX(n.a.)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_CL_DEVICES, L"12"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_TEMPERATURE, L"105.9\u00B0C / 222.6\u00B0F"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_GPU_CLOCK, L"1401.0MHz"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_MEM_CLOCK, L"1848.0MHz"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_SHADER_CLOCK, L"2802.0MHz"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_GPU_LOAD, L"100.0%"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_MEM_LOAD, L"100.0%"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_MCU_LOAD, L"100.0%"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_VCORE, L"1.138V"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_VULKAN, L"1.3.260 - NVIDIA GeForce RTX 4090"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_D3D, L"12_2, SM 6.8"},
    {IDD_D3D_PAGE, IDC_D3D_ADAPTER_COUNT, L"Number of Direct3D adapters: 3"},
    {IDD_D3D_PAGE, IDC_D3D_RUNTIMES, L"DXGI, Direct3D 11, Direct3D 12"},
    {IDD_D3D_PAGE, IDC_D3D_DESCRIPTION, L"NVIDIA GeForce RTX 5080 Laptop GPU"},
    {IDD_D3D_PAGE, IDC_D3D_VENDOR, L"0x10DE"},
    {IDD_D3D_PAGE, IDC_D3D_DEVICE, L"0x2C02"},
    {IDD_D3D_PAGE, IDC_D3D_SUBSYS, L"0x8A1D1043"},
    {IDD_D3D_PAGE, IDC_D3D_REVISION, L"0xA1"},
    {IDD_D3D_PAGE, IDC_D3D_MEMORY, L"16048 MB dedicated, 32676 MB shared"},
    {IDD_D3D_PAGE, IDC_D3D_D3D11, L"No Direct3D 11 device"},
    {IDD_D3D_PAGE, IDC_D3D_D3D12, L"12_2, shader model 6.8"},
    {IDD_D3D_PAGE, IDC_D3D_BINDING, L"not reported"},
    {IDD_D3D_PAGE, IDC_D3D_HEAP, L"not supported"},
    {IDD_D3D_PAGE, IDC_D3D_RAYTRACING, L"not supported"},
    {IDD_D3D_PAGE, IDC_D3D_MESH, L"not supported"},
    {IDD_D3D_PAGE, IDC_D3D_VRS, L"not reported"},
    {IDD_D3D_PAGE, IDC_D3D_FEEDBACK, L"not supported"},
    {IDD_D3D_PAGE, IDC_D3D_WAVE, L"32 - 128"},
    {IDD_D3D_PAGE, IDC_D3D_INT64, L"not reported"},
    {IDD_D3D_PAGE, IDC_D3D_LUID, L"0x00000000:0x0001A2B3"},
    {IDD_D3D_PAGE, IDC_D3D_SOFTWARE, L"no"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_DEVICE_COUNT, L"Number of Vulkan devices: 2"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_INSTANCE, L"1.3.261 - 22 extensions, 12 layers"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_NAME, L"NVIDIA GeForce RTX 4090"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_TYPE, L"Integrated GPU"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_API, L"1.3.260"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_DRIVER, L"537.113.0.0"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_FEATURES, L"54 of 55"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_DRIVER_INFO, L"NVIDIA - 537.13"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_VENDOR, L"0x10005 (Mesa)"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_DEVICE_ID, L"0x2684"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_HEAPS, L"3 heaps: 24402 MB local, 32676 MB other"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_QUEUES, L"5 families, 27 queues (16 graphics, 24 compute)"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_EXTENSIONS, L"215"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_SHARED_MEM, L"48 KB"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_IMAGE, L"32768 / 16384"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_WORK_GROUPS, L"2147483647 x 65535 x 65535"},
    {IDD_VULKAN_PAGE, IDC_VULKAN_WORK_GROUP_SIZE, L"1024 x 1024 x 64 (1024 invocations)"},
    {IDD_ADAPTER_PAGE, IDC_ADAPTER_FAN, L"100% / 3500RPM"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_RENDERER, L"GeForce GTX 480/PCI/SSE2"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_VERSION, L"4.1.0 NVIDIA 266.58"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_GLSL, L"4.10 NVIDIA via Cg compiler"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_VIEWPORT, L"16384"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_TEXTURE_SIZE, L"16384"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_MRT, L"8"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_EXTENSIONS, L"245"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_GL_EXT_COUNT, L"# of GL extensions: 222"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_WGL_EXT_COUNT, L"# of WGL extensions: 23"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_KNOWN_EXT_COUNT, L"Known extensions: 297, unknown: 5"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_CPU, L"Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_OS, L"Windows 7 64-bit build 7601 [Service Pack 1]"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_MEMORY, L"6142 MB"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_DISPLAY_MODE, L"1920x1200 @ 60Hz - 32bpp"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_REVIEWS_LABEL, L"S3 Graphics video cards news and reviews:"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_NAME, L"Anonymous"},
    {IDD_CUDA_PAGE, IDC_CUDA_DEVICE_COUNT, L"Number of CUDA devices: 2"},
    {IDD_CUDA_PAGE, IDC_CUDA_NAME, L"GeForce GTX 480"},
    {IDD_CUDA_PAGE, IDC_CUDA_CAPABILITY, L"2.0"},
    {IDD_CUDA_PAGE, IDC_CUDA_TOTAL_MEM, L"1536 MB"},
    {IDD_CUDA_PAGE, IDC_CUDA_CLOCK, L"1401 MHz"},
    {IDD_CUDA_PAGE, IDC_CUDA_MULTIPROCESSORS, L"15"},
    {IDD_CUDA_PAGE, IDC_CUDA_WARP_SIZE, L"32"},
    {IDD_CUDA_PAGE, IDC_CUDA_THREADS, L"1024"},
    {IDD_CUDA_PAGE, IDC_CUDA_BLOCK_DIM, L"1024 x 1024 x 64"},
    {IDD_CUDA_PAGE, IDC_CUDA_GRID_SIZE, L"65535 x 65535 x 1"},
    {IDD_CUDA_PAGE, IDC_CUDA_SHARED_MEM, L"48 KB"},
    {IDD_CUDA_PAGE, IDC_CUDA_REGISTERS, L"32768"},
    {IDD_CUDA_PAGE, IDC_CUDA_TEX_ALIGN, L"512 Bytes"},
    {IDD_CUDA_PAGE, IDC_CUDA_CONSTANT, L"64 KB"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_PLATFORM_COUNT, L"Number of CL platforms: 2"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_VERSION, L"OpenCL 1.0 CUDA 3.2.1 FULL_PROFILE"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_DEVICE_COUNT, L"Number of CL devices: 12"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_TYPE, L"GPU"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_DEVICE_VERSION, L"OpenCL 1.1 AMD-APP-SDK-v2.4 (595.10)"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_DRIVER, L"CAL 1.4.1332"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_COMPUTE_UNITS, L"15"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_CLOCK, L"1401MHz"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_GLOBAL_MEM, L"1536MB (Cache: 240KB)"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_LOCAL_MEM, L"48KB"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_CONSTANT, L"64KB"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_SAMPLERS, L"16"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_IMAGE2D, L"8192 x 8192"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_IMAGE3D, L"2048 x 2048 x 2048"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_EXT_COUNT, L"12"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_WORK_ITEMS, L"1024 x 1024 x 64"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_WORK_GROUP, L"1024"},
    {IDD_ABOUT_PAGE, IDC_ABOUTPAGE_TEXT,
     L"Quarvel v1.11.1\n\r\n\rDev Team:\n\r- Programmer: Tamsin Orrel\n\r"
     L"- Logo Design: Bram Veltis\n\r\n\rContact: contact@halvern-works.example\n\r\n\r"
     L"Quarvel uses Pelicor Engine for graphics hardware analysis."},
};

struct ListSample {
    int dialogId;
    int controlId;
    bool combo;
    const wchar_t* item;
};

const ListSample kListSamples[] = {
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L">>>>>>>>>>>>>>>>>>>>>>>>> Texture units"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L"GL_MAX_TEXTURE_UNITS: 4"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L"GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS: 32"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L""},
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L">>>>>>>>>>>>>>>>>>>>>>>>> Anti Aliasing"},
    {IDD_OPENGL_PAGE, IDC_OPENGL_CAPS_LIST, false, L"- AA: 8X MSAA"},
    {IDD_TOOLS_PAGE, IDC_TOOLS_REVIEWS_COMBO, true, L"GTX 480 @ Review Site Number One"},
    {IDD_CUDA_PAGE, IDC_CUDA_DEVICE_COMBO, true, L"1: GeForce GTX 480"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_PLATFORM_COMBO, true, L"1: NVIDIA CUDA"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_DEVICE_COMBO, true, L"1: GeForce GTX 480"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_GPU_INDEX, true, L"dev 0"},
    {IDD_OPENCL_PAGE, IDC_OPENCL_CPU_INDEX, true, L"dev 0"},
};

HBRUSH g_captionBrush;
HBITMAP g_vendorLogo;

bool isValueField(HWND control) {
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    return _wcsicmp(cls, L"Edit") == 0 && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY);
}

bool isGroupBox(HWND control) {
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    return _wcsicmp(cls, L"Button") == 0 && (GetWindowLongW(control, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

// The pages' colours as the main window gives them (an NVIDIA machine).
INT_PTR CALLBACK pageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (isGroupBox(control)) {
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkColor(dc, RGB(0, 150, 0));
            return reinterpret_cast<INT_PTR>(g_captionBrush);
        }
        if (isValueField(control)) {
            SetTextColor(dc, RGB(60, 60, 180));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    }
    case WM_PAINT:
        if (GetDlgCtrlID(page) == IDD_ADAPTER_PAGE && g_vendorLogo) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(page, &ps);
            RECT client;
            GetClientRect(page, &client);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, g_vendorLogo);
            BitBlt(dc, client.right - 99, 21, 90, 90, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            EndPaint(page, &ps);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

struct Placed {
    const Page* page;
    HWND tab;
    HWND dialog;
    int visibleHeight;  // the part of the page the tab control shows
};

// Creates the tab control and its page like the main window does, at (x, y)
// of the parent. The page's dialog id is also its control id.
Placed placePage(HWND parent, const Page& page, int x, int y, bool fill) {
    Placed p{&page, nullptr, nullptr, 0};
    p.tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y,
                            100, 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    p.dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(page.dialogId), p.tab,
                                  pageProc, 0);
    if (!p.dialog) return p;
    SetWindowLongPtrW(p.dialog, GWLP_ID, page.dialogId);
    SendMessageW(p.tab, WM_SETFONT, SendMessageW(p.dialog, WM_GETFONT, 0, 0), FALSE);
    // The main window's narrower tab padding, so that the eight tabs fit.
    SendMessageW(p.tab, TCM_SETPADDING, 0, MAKELPARAM(4, 3));
    for (int i = 0; i < static_cast<int>(sizeof kTabTexts / sizeof kTabTexts[0]); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(kTabTexts[i]);
        SendMessageW(p.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(p.tab, TCM_SETCURSEL, page.tabIndex, 0);
    RECT size{0, 0, 252, 258};
    MapDialogRect(p.dialog, &size);
    SetWindowPos(p.tab, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(p.tab, &client);
    SetWindowPos(p.dialog, nullptr, 0, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(p.dialog, nullptr, 0, 0, client.right - 4, client.bottom - 4, SWP_NOMOVE | SWP_NOZORDER);
    // The tab control draws a 2-pixel frame along its bottom edge.
    p.visibleHeight = client.bottom - 20 - 2;
    if (fill) {
        for (const Sample& s : kSamples)
            if (s.dialogId == page.dialogId) SetDlgItemTextW(p.dialog, s.controlId, s.text);
        for (const ListSample& s : kListSamples) {
            if (s.dialogId != page.dialogId) continue;
            HWND list = GetDlgItem(p.dialog, s.controlId);
            SendMessageW(list, s.combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.item));
            if (s.combo) SendMessageW(list, CB_SETCURSEL, 0, 0);
        }
        CheckDlgButton(p.dialog, IDC_ADAPTER_CHECK_OPENCL, BST_CHECKED);
    }
    ShowWindow(p.dialog, SW_SHOW);
    return p;
}

// ------------------------------------------------------------ layout check
struct Faults {
    FILE* out;
    int count = 0;
    void add(const Page& page, const wchar_t* format, int a, int b = 0) {
        wchar_t text[256];
        swprintf(text, 256, format, a, b);
        fwprintf(out, L"fault: page %d (%ls): %ls\n", page.dialogId, page.name, text);
        ++count;
    }
};

enum class Kind { Group, Button, Check, Text, Bitmap, Edit, Combo, List, Other };

struct Control {
    HWND hwnd;
    int id;
    Kind kind;
    RECT rect;  // in page client coordinates
};

Kind kindOf(HWND control) {
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    LONG style = GetWindowLongW(control, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0) {
        switch (style & 0x0F) {
        case BS_GROUPBOX: return Kind::Group;
        case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return Kind::Check;
        default: return Kind::Button;
        }
    }
    if (_wcsicmp(cls, L"Static") == 0) return (style & SS_TYPEMASK) == SS_BITMAP ? Kind::Bitmap : Kind::Text;
    if (_wcsicmp(cls, L"Edit") == 0) return Kind::Edit;
    if (_wcsicmp(cls, L"ComboBox") == 0) return Kind::Combo;
    if (_wcsicmp(cls, L"ListBox") == 0) return Kind::List;
    return Kind::Other;
}

bool overlaps(const RECT& a, const RECT& b) {
    RECT r;
    return IntersectRect(&r, &a, &b) != 0;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void checkText(const Page& page, const Control& c, Faults& faults) {
    wchar_t text[1024] = {};
    std::wstring item;
    if (c.kind == Kind::Combo) {
        LRESULT sel = SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) return;
        LRESULT len = SendMessageW(c.hwnd, CB_GETLBTEXTLEN, sel, 0);
        if (len <= 0 || len >= 1024) return;
        SendMessageW(c.hwnd, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
    } else {
        GetWindowTextW(c.hwnd, text, 1024);
    }
    if (!text[0]) return;
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    RECT client;
    GetClientRect(c.hwnd, &client);
    int width = client.right, height = client.bottom;
    int lineHeight = tm.tmHeight;
    bool multiLine = c.kind == Kind::Text && height >= 2 * lineHeight;
    SIZE extent{};
    RECT needed{0, 0, width, 0};
    if (multiLine) {
        DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    }
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    int room = width;
    switch (c.kind) {
    case Kind::Button: room = width - 8; break;
    case Kind::Check: room = width - GetSystemMetrics(SM_CXMENUCHECK) - 4; break;
    case Kind::Group: room = width - 16; break;
    case Kind::Edit: room = width - 4; break;  // the client area excludes the border
    case Kind::Combo: room = width - GetSystemMetrics(SM_CXVSCROLL) - 8; break;
    default: break;
    }
    if (multiLine) {
        if (needed.bottom > height) faults.add(page, L"text of %d needs %d pixels of height", c.id, needed.bottom);
    } else if (extent.cx > room) {
        faults.add(page, L"text of %d is %d pixels too wide", c.id, extent.cx - room);
    }
    if (!multiLine && (c.kind == Kind::Text || c.kind == Kind::Edit) && height < lineHeight)
        faults.add(page, L"control %d is %d pixels too low for its text", c.id, lineHeight - height);
}

int checkPage(const Placed& p, Faults& faults) {
    const Page& page = *p.page;
    if (!p.dialog) {
        faults.add(page, L"dialog %d could not be created", page.dialogId);
        return 1;
    }
    RECT client;
    GetClientRect(p.dialog, &client);
    RECT visible{0, 0, client.right, p.visibleHeight};
    std::vector<Control> controls;
    for (HWND h = GetWindow(p.dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        Control c{h, GetDlgCtrlID(h), kindOf(h), {}};
        GetWindowRect(h, &c.rect);
        MapWindowPoints(nullptr, p.dialog, reinterpret_cast<POINT*>(&c.rect), 2);
        controls.push_back(c);
    }
    for (const Control& c : controls) {
        if (!contains(visible, c.rect))
            faults.add(page, L"control %d reaches outside the visible page (bottom %d)", c.id, c.rect.bottom);
        checkText(page, c, faults);
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& a = controls[i];
            const Control& b = controls[j];
            if (!overlaps(a.rect, b.rect)) continue;
            bool aGroup = a.kind == Kind::Group, bGroup = b.kind == Kind::Group;
            if (!aGroup && !bGroup) {
                faults.add(page, L"controls %d and %d overlap", a.id, b.id);
            } else if (!contains(a.rect, b.rect) && !contains(b.rect, a.rect)) {
                faults.add(page, L"controls %d and %d cross a group box's edge", a.id, b.id);
            }
        }
    }
    if (page.dialogId == IDD_ADAPTER_PAGE) {
        RECT logo{client.right - 99, 21, client.right - 9, 111};
        for (const Control& c : controls)
            if (c.kind != Kind::Group && overlaps(c.rect, logo))
                faults.add(page, L"control %d covers the vendor logo", c.id);
    }
    return 0;
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* argValue(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

bool hasArg(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i < argc; ++i)
        if (wcscmp(argv[i], name) == 0) return true;
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool check = hasArg(argc, argv, L"--check");
    bool fill = !hasArg(argc, argv, L"--empty");
    const wchar_t* closeAfter = argValue(argc, argv, L"--close-after");
    const wchar_t* outName = argValue(argc, argv, L"--out");

    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    g_captionBrush = CreateSolidBrush(RGB(200, 200, 200));
    g_vendorLogo = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDB_VENDOR_NVIDIA), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));

    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_QUARVEL));
    wc.lpszClassName = L"QuarvelPagesPreview";
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Quarvel pages preview",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN) - 40, nullptr, nullptr,
                                 instance, nullptr);

    // Side by side, wrapping at the screen's width; --only ID shows one page.
    const wchar_t* only = argValue(argc, argv, L"--only");
    std::vector<Placed> placed;
    int x = 4, y = 4, rowHeight = 0, screenWidth = GetSystemMetrics(SM_CXSCREEN);
    for (const Page& page : kPages) {
        if (only && _wtoi(only) != page.dialogId) continue;
        Placed p = placePage(frame, page, x, y, fill || check);
        RECT r;
        GetWindowRect(p.tab, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        if (x > 4 && x + w > screenWidth - 8) {
            x = 4;
            y += rowHeight + 8;
            rowHeight = 0;
            SetWindowPos(p.tab, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        x += w + 8;
        if (h > rowHeight) rowHeight = h;
        placed.push_back(p);
    }

    if (check) {
        FILE* out = stdout;
        if (outName) out = _wfopen(outName, L"w");
        if (!out) return 100;
        Faults faults{out};
        RECT tab;
        GetWindowRect(placed[0].tab, &tab);
        fwprintf(out, L"tab control: %ld x %ld pixels, visible page height %d\n", tab.right - tab.left,
                 tab.bottom - tab.top, placed[0].visibleHeight);
        for (const Placed& p : placed) checkPage(p, faults);
        if (!g_vendorLogo) {
            fwprintf(out, L"fault: vendor logo bitmap %d missing\n", IDB_VENDOR_NVIDIA);
            ++faults.count;
        }
        fwprintf(out, L"faults: %d\n", faults.count);
        fflush(out);
        if (out != stdout) fclose(out);
        DestroyWindow(frame);
        return faults.count;
    }

    ShowWindow(frame, SW_SHOW);
    if (closeAfter) SetTimer(frame, 1, static_cast<UINT>(_wtoi(closeAfter)), nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

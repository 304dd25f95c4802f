// The "OpenGL" tab (dialog 131): the probe context's strings and limits, the
// capability list, and the "Show All" button that opens the extension list.
#include "DriverText.h"
#include "Pelicor.h"
#include "StartupProbes.h"
#include "pages/ExtensionListFill.h"
#include "pages/ExtensionWindows.h"
#include "pages/OpenGlPageFill.h"
#include "pages/PageCommon.h"
#include "pages/Pages.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const int kCaptionGroups[] = {IDC_OPENGL_MAIN_GROUP, IDC_OPENGL_EXT_GROUP};
const int kValueFields[] = {IDC_OPENGL_TEXTURE_SIZE, IDC_OPENGL_MRT,        IDC_OPENGL_GLSL,    IDC_OPENGL_VIEWPORT,
                            IDC_OPENGL_EXTENSIONS,   IDC_OPENGL_VERSION,    IDC_OPENGL_RENDERER};
const PageStyle kStyle = {kCaptionGroups, sizeof kCaptionGroups / sizeof kCaptionGroups[0], kValueFields,
                          sizeof kValueFields / sizeof kValueFields[0], false};
bool openGlPageFilled = false;

constexpr int kListExtentPixels = 300;
constexpr int kListReservedLines = 50;

void fillOpenGlPage(HWND page)
{
    if (openGlPageFilled)
        return;
    HWND list = GetDlgItem(page, IDC_OPENGL_CAPS_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, kListExtentPixels, 0);
    SendMessageA(list, LB_INITSTORAGE, kListReservedLines, 0);
    for (const ControlText& t : buildOpenGlPage(*Pelicor::getInstance())) {
        if (t.id == IDC_OPENGL_CAPS_LIST)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.text));
        else
            SetDlgItemTextA(page, t.id, t.text);
    }
    openGlPageFilled = true;
}
} // namespace

const PageStyle& openGlPageStyle() { return kStyle; }

INT_PTR CALLBACK openGlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (handlePageStyleMessage(kStyle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        if (factsReady(kProbeOpenGl))
            fillOpenGlPage(page);
        else
            setValueFieldsText(page, kStyle, kPendingFieldText);
        return TRUE;
    case kFactsArrivedMessage:
        if (wParam == kProbeOpenGl)
            fillOpenGlPage(page);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_OPENGL_SHOW_ALL && HIWORD(wParam) == BN_CLICKED) {
            if (waitForFactsOrWarn(probeBit(kProbeOpenGl), GetAncestor(page, GA_ROOT)))
                showExtensionsListWindow(page, viewerDriverText().c_str());
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace quarvel

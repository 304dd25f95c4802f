// What every page of the main window shares: the caption colours chosen once
// from the primary adapter's vendor, the caption brush, the value-field
// colour, and the answer to the static-colour and background-erase requests.
// A page lists its caption groups and value fields as data (PageStyle) and
// passes its colour and erase messages to handlePageStyleMessage.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "TextCoding.h"

namespace quarvel {

struct CaptionColours {
    COLORREF text;
    COLORREF background;
};

// Vendor kind 1 (NVIDIA): white on green; 2 (AMD/ATI): white on red; any
// other: black on white.
CaptionColours captionColoursForVendor(int vendorKind);
constexpr COLORREF kValueFieldColour = RGB(60, 60, 180);
constexpr COLORREF kCaptionBrushColour = RGB(200, 200, 200);

// Chosen once at start-up; the process-wide pair the pages use.
void setCaptionColours(const CaptionColours& colours);
const CaptionColours& captionColours();
// The solid 200, 200, 200 brush behind group captions (created at start-up,
// never released).
void createCaptionBrush();
HBRUSH captionBrush();

// The text of a field whose fact is still coming (its probe still runs).
constexpr const char* kPendingFieldText = "...";

enum class ControlStyle { Default, Caption, ValueField };

struct PageStyle {
    const int* captionGroups;
    size_t captionGroupCount;
    const int* valueFields;
    size_t valueFieldCount;
    bool erasesBackground;  // false: erase answered as done, nothing painted
};

ControlStyle controlStyle(const PageStyle& style, int controlId);

// Answers WM_CTLCOLORSTATIC and WM_ERASEBKGND by the page's style. Returns
// true when the message was handled; *result is then the dialog procedure's
// answer.
bool handlePageStyleMessage(const PageStyle& style, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// Writes text into every value field of the page's style.
void setValueFieldsText(HWND page, const PageStyle& style, const char* text);

// A detailed window's list box: the lines (in the given coding) in order,
// scrolling sideways at least 200 pixels and far enough for the widest line
// to be read whole.
void fillDetailList(HWND list, const std::vector<std::string>& lines, TextCoding coding = TextCoding::Ansi);
// A page that shows one start-up probe's inventory: its style messages, a
// fill when it is made and when the probe's facts arrive, its commands.
struct ProbePage {
    const PageStyle* style;
    int probe;                      // the StartupProbe whose facts it shows
    void (*fill)(HWND page);
    void (*command)(HWND page, int id, int code);
};
// The page's dialog procedure answer for message.
INT_PTR probePageMessage(const ProbePage& p, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// A page's chooser of one item of an inventory (a device, an adapter): the
// items (in the given coding) in order, each with its index as item data, the
// first one selected. selectedComboItem: the selected item's index (0 with
// none selected).
void fillItemCombo(HWND combo, const std::vector<std::string>& items, TextCoding coding);
int selectedComboItem(HWND combo);

// A detailed window's OK and Cancel buttons and its close box end it (OK
// with IDOK, the others with IDCANCEL). Returns the dialog procedure's
// answer for any other message: FALSE (not handled).
INT_PTR detailWindowCloseMessage(HWND window, UINT message, WPARAM wParam);

} // namespace quarvel

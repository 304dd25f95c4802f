// The monitor's views as data: the records and the program state go in, the
// list of things to draw comes out (texts and filled rectangles, in drawing
// order, with their colours). The window only draws this list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MonitorRecord.h"

namespace orvane {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

namespace colours {
constexpr Rgb kElapsed{100, 100, 100};      // elapsed time, initialisation text
constexpr Rgb kOrdinary{200, 200, 200};
constexpr Rgb kWhite{255, 255, 255};        // GPU header, fan with both values, load lines
constexpr Rgb kHighlight{255, 180, 30};     // temperatures, current and maximum clocks
constexpr Rgb kPerfState{210, 110, 28};     // perf-state clock lines
constexpr Rgb kDim{150, 150, 150};          // NVIDIA unit counts, fallback notice
constexpr Rgb kFallbackInfo{250, 250, 250};
constexpr Rgb kNvidiaBorder{80, 80, 80};
constexpr Rgb kNvidiaFill{118, 185, 0};
constexpr Rgb kAmdBorder{240, 240, 240};
constexpr Rgb kAmdFill{209, 0, 8};
constexpr Rgb kOtherBorder{70, 70, 70};
constexpr Rgb kOtherFill{140, 140, 140};
}  // namespace colours

struct DrawPoint {
    int x = 0, y = 0;
    bool operator==(const DrawPoint& o) const { return x == o.x && y == o.y; }
};

struct DrawItem {
    enum Kind { kText, kRect, kPolyline };
    enum Font { kSystemFont, kSmallFont };
    Kind kind = kText;
    std::string text;    // kText: ANSI text (0xB0 is the degree sign)
    int x = 0, y = 0;    // kText: position; kRect: left, top
    int right = 0, bottom = 0;  // kRect only (exclusive)
    int clipRight = 0;   // kText: nothing is drawn right of this x (0: no clip)
    Font font = kSystemFont;     // kText: the stock system font or the small GUI font
    bool alignRight = false;     // kText: x is where the text ends
    std::vector<DrawPoint> points;  // kPolyline: a 2-pixel line through the points
    Rgb colour;
    bool operator==(const DrawItem& o) const {
        return kind == o.kind && x == o.x && y == o.y && right == o.right && bottom == o.bottom &&
               clipRight == o.clipRight && font == o.font && alignRight == o.alignRight && colour == o.colour &&
               text == o.text && points == o.points;
    }
};
using DrawList = std::vector<DrawItem>;

// Appends items to a draw list, every y moved by the scroll offset.
class DrawListWriter {
public:
    DrawListWriter(DrawList& out, int yOffset) : out_(out), offset_(yOffset) {}
    void text(int x, int y, std::string s, Rgb colour, DrawItem::Font font = DrawItem::kSystemFont,
              bool alignRight = false, int clipRight = 0);
    void rect(int left, int top, int right, int bottom, Rgb colour);
    // A single point becomes a short dash, so it shows.
    void polyline(std::vector<DrawPoint> points, Rgb colour);

private:
    DrawList& out_;
    int offset_;
};

// A rectangle in client pixels, right and bottom exclusive.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelBox& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// What a repaint draws again when some items changed. `before` and `after`
// are the bounds of the items drawn last time and now (the same count, item
// by item), `changed` flags the items that differ. Each area is cleared and
// every item of `after` that touches it is drawn again, so the areas grow
// until every such item lies wholly inside one area (no clipping needed, no
// item drawn twice); overlapping areas are merged. Areas are cut to the
// client box; out is emptied first.
void planRedraw(const std::vector<PixelBox>& before, const std::vector<PixelBox>& after,
                const std::vector<bool>& changed, const PixelBox& client, std::vector<PixelBox>& out);

struct ViewState {
    bool detailed = false;
    unsigned elapsedSeconds = 0;
    int scrollOffset = 0;  // added to every y
};

// What the fallback view shows when the engine found no GPU: the primary
// adapter's snapshot, the OpenGL strings and the OpenCL probe's answers.
// Empty strings and zero numbers are "not known".
struct FallbackFacts {
    bool primaryAdapterFound = false;
    std::string gpuName, driverDescription, codename, bios;
    int shaderCores = 0, tdpWatts = 0, memoryMB = 0, vendorId = 0, deviceId = 0;
    std::string glVersion, glRenderer, glslVersion;
    int extensionCount = 0;
    bool openClProbed = false;
    bool openClHasDevice = false;
    int openClPlatformCount = 0;
    std::string openClPlatformVersion;
};

// gpuCount is the engine's GPU count; records is null while the collector has
// not published its array. Blocks are drawn for min(gpuCount, recordCount) GPUs.
DrawList buildMonitorView(const ViewState& state, int gpuCount, const MonitorGpuRecord* records, int recordCount,
                          const FallbackFacts& fallback);

// The coloured header bar and the "  GPU n - name" line over a GPU's block
// (gpuNumber counts from 1), at (x, y) of the views.
void appendGpuHeader(DrawList& out, int x, int y, int gpuNumber, const char* name, int vendorId);

// The paint message's text while the first pass has not finished.
DrawList buildInitialisationView();

std::string formatElapsedTime(unsigned elapsedSeconds);

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize& o) const { return width == o.width && height == o.height; }
};
// Outer window size for n GPUs: at creation, or after a mode toggle.
WindowSize initialWindowSize(int gpuCount, bool detailed);
WindowSize toggledWindowSize(int gpuCount, bool detailed);

// True when the command line asks for detailed mode ("/detailed_view" anywhere
// in its first 1023 bytes).
bool commandLineWantsDetailedView(const std::string& utf8CommandLine);

// The text of the View menu's mode item for the current mode.
const char* modeMenuText(bool detailed);

}  // namespace orvane

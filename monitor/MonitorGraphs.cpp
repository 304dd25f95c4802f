#include "MonitorGraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane {
namespace {

constexpr int kColumnWidth = 350;
constexpr int kHeaderY = 45;
constexpr int kGraphStep = 84;     // one graph: title, box, time axis, gap
constexpr int kMissingStep = 20;   // a sensor without data: one line
constexpr int kBoxOffsetX = 34;    // room for the value axis labels
constexpr int kBoxWidth = 216;
constexpr int kBoxOffsetY = 14;    // below the title
constexpr int kBoxHeight = 50;
constexpr int kInset = 2;          // the 2-pixel line stays inside the border
// Beside a graph whose newest sample lacks the value (the sensor did not
// answer in that pass), instead of a current value.
constexpr const char* kMissingValueText = "now n.a.";

struct SensorLook {
    const char* title;
    const char* valueFormat;
    double minSpan;    // the value axis covers at least this much
    bool percent;      // fixed 0..100 axis
};

const SensorLook kLooks[kHistorySensorCount] = {
    {"GPU temperature (\xB0" "C)", "%.1f", 10.0, false},
    {"GPU usage (%)", "%.1f", 0.0, true},
    {"Core clock (MHz)", "%.0f", 100.0, false},
    {"Memory clock (MHz)", "%.0f", 100.0, false},
    {"Memory usage (%)", "%.1f", 0.0, true},
    {"Power (W)", "%.1f", 10.0, false},
};

std::string number(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Graph labels use the small font.
class Builder {
public:
    Builder(DrawList& out, int offset) : out_(out, offset) {}
    void text(int x, int y, std::string s, Rgb c, bool small = true, bool alignRight = false) {
        out_.text(x, y, std::move(s), c, small ? DrawItem::kSmallFont : DrawItem::kSystemFont, alignRight);
    }
    void rect(int left, int top, int right, int bottom, Rgb c) { out_.rect(left, top, right, bottom, c); }
    void polyline(std::vector<DrawPoint> points, Rgb c) { out_.polyline(std::move(points), c); }

private:
    DrawListWriter out_;
};

// The samples of one sensor inside the time window, oldest first.
struct Series {
    int first = 0;        // index (0 = oldest held) of the first sample in the window
    uint64_t newest = 0;  // time of the newest sample: the right end of the axis
    bool any = false;
    bool currentMissing = true;  // the newest sample lacks the value
    double current = 0.0, lo = 0.0, hi = 0.0;
};

Series seriesOf(const GpuHistory& h, int sensor) {
    Series s;
    if (h.count == 0) return s;
    s.newest = h.timeMs[h.slot(h.count - 1)];
    s.first = h.count;
    for (int i = h.count - 1; i >= 0; --i) {
        if (s.newest - h.timeMs[h.slot(i)] > kHistoryWindowMs) break;
        s.first = i;
    }
    for (int i = s.first; i < h.count; ++i) {
        const float v = h.value[sensor][h.slot(i)];
        if (std::isnan(v)) continue;
        if (!s.any) s.lo = s.hi = v;
        s.lo = std::min(s.lo, static_cast<double>(v));
        s.hi = std::max(s.hi, static_cast<double>(v));
        s.any = true;
    }
    const float last = h.value[sensor][h.slot(h.count - 1)];
    s.currentMissing = std::isnan(last);
    s.current = s.currentMissing ? 0.0 : last;
    return s;
}

void axisRange(const SensorLook& look, const Series& s, double* lo, double* hi) {
    if (look.percent) {
        *lo = 0.0;
        *hi = std::max(100.0, std::ceil(s.hi));
        return;
    }
    double a = s.lo, b = s.hi;
    if (b - a < look.minSpan) {
        const double centre = (a + b) / 2.0;
        a = centre - look.minSpan / 2.0;
        b = centre + look.minSpan / 2.0;
    }
    if (a < 0.0 && s.lo >= 0.0) {
        b -= a;
        a = 0.0;
    }
    *lo = std::floor(a);
    *hi = std::ceil(b);
    if (*hi <= *lo) *hi = *lo + 1.0;
}

// One graph at (x, y) of its column; returns the height it took.
int graph(Builder& b, int x, int y, const GpuHistory& h, int sensor) {
    const SensorLook& look = kLooks[sensor];
    const Series s = seriesOf(h, sensor);
    if (!s.any) {
        b.text(x, y, std::string(look.title) + ": no sensor data", colours::kDim);
        return kMissingStep;
    }
    b.text(x, y, look.title, colours::kOrdinary);

    const int left = x + kBoxOffsetX, top = y + kBoxOffsetY;
    const int right = left + kBoxWidth, bottom = top + kBoxHeight;
    b.rect(left, top, right, bottom, colours::kGraphBorder);
    b.rect(left + 1, top + 1, right - 1, bottom - 1, colours::kGraphFill);
    b.rect(left + 1, (top + bottom) / 2, right - 1, (top + bottom) / 2 + 1, colours::kGraphGrid);

    double lo = 0.0, hi = 1.0;
    axisRange(look, s, &lo, &hi);
    b.text(left - 4, top - 2, number("%.0f", hi), colours::kDim, true, true);
    b.text(left - 4, bottom - 12, number("%.0f", lo), colours::kDim, true, true);
    b.text(left, bottom + 1, "-5 min", colours::kDim);
    b.text(right, bottom + 1, "now", colours::kDim, true, true);

    const int innerLeft = left + kInset, innerRight = right - 1 - kInset;
    const int innerTop = top + kInset, innerBottom = bottom - 1 - kInset;
    std::vector<DrawPoint> segment;
    for (int i = s.first; i < h.count; ++i) {
        const int k = h.slot(i);
        const float v = h.value[sensor][k];
        if (std::isnan(v)) {  // a gap ends the line
            if (!segment.empty()) b.polyline(std::move(segment), colours::kGraphLines[sensor]);
            segment.clear();
            continue;
        }
        // The axis ends at the newest sample and reaches five minutes back,
        // also when the clock began less than five minutes ago.
        const double age = static_cast<double>(s.newest - h.timeMs[k]);
        const double fx = 1.0 - age / static_cast<double>(kHistoryWindowMs);
        const double fy = (std::min(std::max(static_cast<double>(v), lo), hi) - lo) / (hi - lo);
        DrawPoint p;
        p.x = innerLeft + static_cast<int>(std::lround(fx * (innerRight - innerLeft)));
        p.y = innerBottom - static_cast<int>(std::lround(fy * (innerBottom - innerTop)));
        p.x = std::min(std::max(p.x, innerLeft), innerRight);
        if (segment.empty() || !(segment.back() == p)) segment.push_back(p);
    }
    if (!segment.empty()) b.polyline(std::move(segment), colours::kGraphLines[sensor]);

    const int vx = right + 6;
    // A missing newest value says so, as the log leaves its field empty.
    b.text(vx, top, s.currentMissing ? std::string(kMissingValueText) : "now " + number(look.valueFormat, s.current),
           colours::kOrdinary);
    b.text(vx, top + 16, "min " + number(look.valueFormat, s.lo), colours::kDim);
    b.text(vx, top + 32, "max " + number(look.valueFormat, s.hi), colours::kDim);
    return kGraphStep;
}

}  // namespace

DrawList buildGraphView(const ViewState& state, int gpuCount, const MonitorGpuRecord* records,
                        const GpuHistory* history, int count) {
    DrawList out;
    Builder b(out, state.scrollOffset);
    b.text(10, 5, formatElapsedTime(state.elapsedSeconds), colours::kElapsed, false);
    if (gpuCount <= 0) {
        b.text(10, 30, "No sensor data.", colours::kFallbackInfo, false);
        b.text(10, 50, "The graphics driver reports no GPU with sensors,", colours::kDim);
        b.text(10, 66, "so there is nothing to draw a history of.", colours::kDim);
        return out;
    }
    if (!records || !history || count <= 0) return out;
    const int n = std::min(gpuCount, count);
    for (int k = 0; k < n; ++k) {
        const int x = kColumnWidth * k + 10;
        DrawList header;
        appendGpuHeader(header, x, kHeaderY + state.scrollOffset, k + 1, records[k].name, records[k].vendorId);
        for (DrawItem& item : header) out.push_back(std::move(item));
        int y = kHeaderY + 25;
        bool anyData = false;
        for (int s = 0; s < kHistorySensorCount && !anyData; ++s) anyData = seriesOf(history[k], s).any;
        if (!anyData) {
            b.text(x, y, history[k].count == 0 ? "Waiting for the first sample..." : "No sensor data.",
                   colours::kDim, false);
            continue;
        }
        for (int s = 0; s < kHistorySensorCount; ++s) {
            // A sensor only the newer interfaces have: no box for a GPU without it.
            if (s >= kHistoryPower && !seriesOf(history[k], s).any) continue;
            y += graph(b, x, y, history[k], s);
        }
    }
    return out;
}

int graphBoxCount(const GpuHistory* history, int count) {
    for (int k = 0; history && k < count; ++k)
        if (seriesOf(history[k], kHistoryPower).any) return kClassicGraphBoxes + 1;
    return kClassicGraphBoxes;
}

WindowSize graphWindowSize(int gpuCount, int boxes) {
    if (gpuCount <= 0) return WindowSize{350, 250};
    return WindowSize{350 * gpuCount, 600 + kGraphStep * std::max(0, boxes - kClassicGraphBoxes)};
}

}  // namespace orvane

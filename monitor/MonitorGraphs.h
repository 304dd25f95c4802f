// The history graphs view as data: per GPU a column with small line graphs
// of the last five minutes of temperature, GPU usage, core and memory clocks
// and memory usage, each with its current value and the window's minimum and
// maximum beside it. The window only draws the list.
#pragma once

#include "MonitorSamples.h"
#include "MonitorView.h"

namespace orvane {

namespace colours {
constexpr Rgb kGraphBorder{90, 90, 90};
constexpr Rgb kGraphFill{18, 18, 18};
constexpr Rgb kGraphGrid{45, 45, 45};
constexpr Rgb kGraphLines[kHistorySensorCount] = {
    {255, 120, 60},   // temperature
    {60, 200, 255},   // GPU usage
    {255, 210, 60},   // core clock
    {190, 130, 255},  // memory clock
    {100, 230, 100},  // memory usage
    {255, 90, 160},   // power
};
}  // namespace colours

// history[i] belongs to records[i]; either may be null while nothing is
// published. gpuCount 0 (no GPU with sensors, Wine's own adapter) gives the
// "no sensor data" text and no boxes.
DrawList buildGraphView(const ViewState& state, int gpuCount, const MonitorGpuRecord* records,
                        const GpuHistory* history, int count);

// The most graph boxes one GPU column shows: the five every GPU has, one
// more where a GPU of the history reports its power.
constexpr int kClassicGraphBoxes = 5;
int graphBoxCount(const GpuHistory* history, int count);

// Outer window size of the graph view for n GPUs whose tallest column has
// the given number of boxes.
WindowSize graphWindowSize(int gpuCount, int boxes = kClassicGraphBoxes);

}  // namespace orvane

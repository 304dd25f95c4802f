#include "MonitorView.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orvane {
namespace {

constexpr int kLineStep = 15;
constexpr int kColumnWidth = 350;

// Every line is formatted into a 4096-byte buffer, as the window draws it.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string format(const char* fmt, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) buffer[0] = '\0';
    return buffer;
}

class Painter {
public:
    Painter(DrawList& out, int scrollOffset) : out_(out, scrollOffset) {}

    void colour(Rgb c) { colour_ = c; }
    // Texts drawn from now on are cut at x = right (0: not cut).
    void clipAt(int right) { clipRight_ = right; }
    void text(int x, int y, std::string s) {
        out_.text(x, y, std::move(s), colour_, DrawItem::kSystemFont, false, clipRight_);
    }
    void rect(int left, int top, int right, int bottom, Rgb c) { out_.rect(left, top, right, bottom, c); }

private:
    DrawListWriter out_;
    int clipRight_ = 0;
    Rgb colour_ = colours::kOrdinary;
};

// A column of lines: each drawn line moves y down by 15.
class Column {
public:
    Column(Painter& p, int x, int& y) : p_(p), x_(x), y_(y) {}
    void line(std::string s) {
        p_.text(x_, y_, std::move(s));
        y_ += kLineStep;
    }
    void skip() { y_ += kLineStep; }
    void colour(Rgb c) { p_.colour(c); }

private:
    Painter& p_;
    int x_;
    int& y_;
};

bool present(const char* s) { return s && s[0]; }

void headerBar(Painter& p, int x, int y, int vendorId) {
    Rgb border = colours::kOtherBorder, fill = colours::kOtherFill;
    if (vendorId == kVendorNvidia) {
        border = colours::kNvidiaBorder;
        fill = colours::kNvidiaFill;
    } else if (vendorId == kVendorAmd) {
        border = colours::kAmdBorder;
        fill = colours::kAmdFill;
    }
    p.rect(x - 1, y - 3, x + 301, y + 19, border);
    p.rect(x, y - 2, x + 300, y + 18, fill);
}

void gpuHeader(Painter& p, int x, int y, int gpuNumber, const char* recordName, int vendorId) {
    headerBar(p, x, y, vendorId);
    p.colour(colours::kWhite);
    p.text(x, y, format("  GPU %d - %.127s", gpuNumber, recordName ? recordName : ""));
}

void detailedIdentity(Column& c, const MonitorGpuRecord& r) {
    if (present(r.codename)) c.line(format("- GPU: %s", r.codename));
    if (r.busId != 0) c.line(format("- Bus ID: %d", r.busId));
    if (r.vendorId != 0 && r.deviceId != 0) c.line(format("- Device  ID: %.4X-%.4X", r.vendorId, r.deviceId));
    if (r.subVendorId != 0)
        c.line(format("- Subvendor: %s  (%.4X-%.4X)", r.subVendorName, r.subVendorId, r.subDeviceId));
    if (present(r.driver)) c.line(format("- Driver version: %s", r.driver));
    if (r.vendorId == kVendorNvidia && present(r.driverBranch))
        c.line(format("- NV driver branch: %s", r.driverBranch));
    if (present(r.os)) c.line(format("- OS: %s", r.os));
    if (r.vendorId == kVendorAmd) {
        if (present(r.catalystVersion)) c.line(format("-- Catalyst ver: %s", r.catalystVersion));
        if (present(r.catalystReleaseVersion))
            c.line(format("-- Catalyst rel. ver.: %s", r.catalystReleaseVersion));
        if (present(r.catalystReleaseDate)) c.line(format("-- Catalyst rel date: %s", r.catalystReleaseDate));
    }
    if (present(r.bios)) c.line(format("- Bios version: %s", r.bios));
    if (r.memorySizeMB != 0) c.line(format("- Memory size: %dMB", r.memorySizeMB));
}

void temperatures(Column& c, const MonitorGpuRecord& r) {
    static const char* const kFormats[kSlotCount] = {
        "- GPU temp.: %.1f\xB0" "C (min:%.1f\xB0" "C - max:%.1f\xB0" "C)",
        "- PCB temp.: %.1f\xB0" "C (min:%.1f\xB0" "C - max:%.1f\xB0" "C)",
        "- Memory temp.: %.1f\xB0" "C (min:%.1f\xB0" "C - max:%.1f\xB0" "C)",
        "- VRM temp.: %.1f\xB0" "C (min:%.1f\xB0" "C - max:%.1f\xB0" "C)",
    };
    c.colour(colours::kHighlight);
    for (int s = 0; s < kSlotCount; ++s) {
        const MonitorTemperature& t = r.temperature[s];
        if (t.current > 0.0f)
            c.line(format(kFormats[s], static_cast<double>(t.current), static_cast<double>(t.min),
                          static_cast<double>(t.max)));
    }
    c.colour(colours::kOrdinary);
}

void detailedHardware(Column& c, const MonitorGpuRecord& r) {
    if (r.memoryBusWidth != 0) c.line(format("- Bus width: %d-bit", r.memoryBusWidth));
    if (present(r.memoryLocation)) c.line(format("- RAM location: %s", r.memoryLocation));
    if (present(r.memoryType)) c.line(format("- RAM type: %s", r.memoryType));
    if (r.gpuCores > 0) {
        c.line(format("- GPU cores: %d", r.gpuCores));
    } else if (r.vertexPipelines != 0 || r.pixelPipelines != 0) {
        c.line(format("- Vertex pipelines: %d", r.vertexPipelines));
        c.line(format("- Pixel pipelines: %d", r.pixelPipelines));
    }
    if (r.vendorId == kVendorNvidia) {
        c.colour(colours::kDim);
        if (r.tpcCount != 0) c.line(format("  - TPC: %d (NV)", r.tpcCount));
        if (r.tpcMask != 0) c.line(format("  - TPC mask: %.4X (NV)", r.tpcMask));
        if (r.smCount != 0) c.line(format("  - SM: %d (NV)", r.smCount));
        if (r.spCount != 0) c.line(format("  - SP: %d (NV)", r.spCount));
        c.colour(colours::kOrdinary);
    }
    if (r.tdpWatts > 0) c.line(format("- TDP: %d Watts", r.tdpWatts));

    const int count = std::max(0, std::min(r.perfStateCount, kMaxPerfStates));
    c.line(format("- Performance states: %d", r.perfStateCount));
    for (int j = 0; j < count; ++j) {
        const MonitorPerfState& s = r.perfStates[j];
        c.line(format("  - Performance state %d", r.vendorId == kVendorAmd ? j : s.stateId));
        c.colour(colours::kPerfState);
        if (s.gpuMHz != 0.0f) c.line(format("    - GPU: %.1fMHz", static_cast<double>(s.gpuMHz)));
        if (s.memMHz != 0.0f) c.line(format("    - Mem: %.1fMHz", static_cast<double>(s.memMHz)));
        if (r.vendorId != kVendorAmd && s.shaderMHz != 0.0f)
            c.line(format("    - Shader: %.1fMHz", static_cast<double>(s.shaderMHz)));
        if (s.voltage != 0.0f) c.line(format("    - VDDC: %.3fV", static_cast<double>(s.voltage)));
        c.colour(colours::kOrdinary);
    }
}

void nvidiaCurrentState(Column& c, const MonitorGpuRecord& r) {
    c.line(format("- Current performance state: %d (NV)", r.currentPerfState));
    c.colour(colours::kHighlight);
    if (r.currentGpuMHz != 0.0f) c.line(format("  - GPU: %.1fMHz", static_cast<double>(r.currentGpuMHz)));
    if (r.currentMemMHz != 0.0f) c.line(format("  - Mem: %.1fMHz", static_cast<double>(r.currentMemMHz)));
    if (r.currentShaderMHz != 0.0f)
        c.line(format("  - Shader: %.1fMHz", static_cast<double>(r.currentShaderMHz)));
    if (r.currentVoltage != 0.0f) c.line(format("  - VDDC: %.3fV", static_cast<double>(r.currentVoltage)));
    c.colour(colours::kOrdinary);
}

void amdMaximumState(Column& c, const MonitorGpuRecord& r) {
    c.line("- Max performance state (ATI):");
    c.colour(colours::kHighlight);
    if (r.currentGpuMHz != 0.0f) c.line(format("---- GPU: %.1fMHz", static_cast<double>(r.currentGpuMHz)));
    if (r.currentMemMHz != 0.0f) c.line(format("---- Mem: %.1fMHz", static_cast<double>(r.currentMemMHz)));
    if (r.currentVoltage != 0.0f) c.line(format("---- VDDC: %.3fV", static_cast<double>(r.currentVoltage)));
    c.colour(colours::kOrdinary);
}

void fanSlot(Painter& p, Column& c, int x, int y, const MonitorGpuRecord& r) {
    // The slot is always taken, whether or not a line is drawn in it.
    if (r.fanPercent > 0.0f && r.fanRpm > 0.0f) {
        p.colour(colours::kWhite);
        p.text(x, y,
               format("- Fan speed: %.1f RPM (%.1f%%)", static_cast<double>(r.fanRpm),
                      static_cast<double>(r.fanPercent)));
        p.colour(colours::kOrdinary);
    } else if (r.fanPercent > 0.0f) {
        p.text(x, y, format("- Fan speed: %.1f%%", static_cast<double>(r.fanPercent)));
    } else if (r.fanRpm > 0.0f) {
        p.text(x, y, format("- Fan speed: %.1f RPM", static_cast<double>(r.fanRpm)));
    }
    c.skip();
}

void nvidiaLoads(Column& c, const MonitorGpuRecord& r) {
    const struct {
        const char* format;
        float value;
    } kLoads[] = {
        {"- GPU usage: %.1f%%", r.gpuLoadPercent},
        {"- GPU memory usage: %.1f%%", r.memoryUsagePercent},
        {"- GPU memory controller usage: %.1f%%", r.memoryControllerLoadPercent},
    };
    for (const auto& l : kLoads) {
        if (l.value >= 0.0f) {
            c.colour(colours::kWhite);
            c.line(format(l.format, static_cast<double>(l.value)));
            c.colour(colours::kOrdinary);
        }
    }
}

// The values only the newer interfaces (NVML, Overdrive N/8) have, each with
// its interface; nothing for a GPU they do not serve.
void newerSensors(Column& c, const MonitorGpuRecord& r) {
    const Pelicornm::LiveSensors& l = r.live;
    const char* const kSourceFormat = "%s (%s)";
    auto line = [&c, kSourceFormat](const std::string& text, const Pelicornm::SensorValue& v) {
        c.colour(colours::kWhite);
        c.line(format(kSourceFormat, text.c_str(), Pelicornm::sensorSourceName(v.source)));
        c.colour(colours::kOrdinary);
    };
    if (l.hotSpotTempC.present())
        line(format("- GPU hot spot temperature: %.1f\xB0" "C", l.hotSpotTempC.value), l.hotSpotTempC);
    if (l.powerW.present() && l.powerLimitW.present())
        line(format("- Power: %.1f W of %.1f W", l.powerW.value, l.powerLimitW.value), l.powerW);
    else if (l.powerW.present())
        line(format("- Power: %.1f W", l.powerW.value), l.powerW);
    else if (l.powerLimitW.present())
        line(format("- Power limit: %.1f W", l.powerLimitW.value), l.powerLimitW);
    if (l.memoryUsedMB.present() && l.memoryTotalMB.present())
        line(format("- Memory in use: %.0f of %.0f MB", l.memoryUsedMB.value, l.memoryTotalMB.value),
             l.memoryUsedMB);
    if (l.videoClockMHz.present()) line(format("- Video clock: %.1f MHz", l.videoClockMHz.value), l.videoClockMHz);
    if (l.pcieGenCurrent.present() && l.pcieWidthCurrent.present()) {
        std::string text = format("- PCIe: Gen %.0f x%.0f", l.pcieGenCurrent.value, l.pcieWidthCurrent.value);
        if (l.pcieGenMax.present() && l.pcieWidthMax.present())
            text += format(", max Gen %.0f x%.0f", l.pcieGenMax.value, l.pcieWidthMax.value);
        line(text, l.pcieGenCurrent);
    } else if (l.pcieWidthCurrent.present()) {
        line(format("- PCIe: x%.0f", l.pcieWidthCurrent.value), l.pcieWidthCurrent);
    }
    if (l.throttleReasons.present())
        line(format("- Clock throttle reasons: 0x%llX",
                    static_cast<unsigned long long>(l.throttleReasons.value)),
             l.throttleReasons);
}

void activeApplications(Column& c, const MonitorGpuRecord& r) {
    c.colour(colours::kOrdinary);
    c.line("- Current active 3D applications:");
    const int count = std::min(r.appCount, kMaxActiveApps);
    for (int i = 0; i < count; ++i) {
        char name[kAppNameSize];
        std::memcpy(name, r.apps[i].name, sizeof name);
        name[kAppNameSize - 1] = '\0';
        c.line(format("---- %s (PID: %d)", name, r.apps[i].pid));
    }
}

void gpuBlocks(Painter& p, const ViewState& state, const MonitorGpuRecord* records, int n, int startY) {
    int y = startY;
    bool appsDrawn = false;
    for (int k = 0; k < n; ++k) {
        const MonitorGpuRecord& r = records[k];
        int x = 10;
        if (state.detailed) {
            x = kColumnWidth * k + 10;
            y = 45;
            // Each column's texts end 10 pixels before the next column starts,
            // so a long line (the OS line on every machine) stays readable.
            p.clipAt(kColumnWidth * (k + 1));
        } else if (k > 0) {
            y += 25;
        }
        gpuHeader(p, x, y, k + 1, r.name, r.vendorId);
        y += 25;
        p.colour(colours::kOrdinary);

        Column c(p, x, y);
        if (state.detailed) detailedIdentity(c, r);
        temperatures(c, r);
        if (state.detailed) detailedHardware(c, r);
        if (r.vendorId == kVendorNvidia) nvidiaCurrentState(c, r);
        if (r.vendorId == kVendorAmd && !state.detailed) amdMaximumState(c, r);
        fanSlot(p, c, x, y, r);
        if (r.vendorId == kVendorNvidia) nvidiaLoads(c, r);
        if (state.detailed) newerSensors(c, r);
        if (state.detailed && !appsDrawn && r.appCount > 0) {
            activeApplications(c, r);
            appsDrawn = true;
        }
    }
    p.clipAt(0);
}

void fallbackView(Painter& p, const FallbackFacts& f) {
    p.colour(colours::kDim);
    p.text(10, 20, "Current graphics drivers not supported.");
    p.text(10, 35, "Trying to load available information...");
    p.colour(colours::kFallbackInfo);
    if (!f.primaryAdapterFound) {
        p.text(10, 60, "- Loading graphics adapter data failed... Please check your graphics driver.");
        return;
    }
    int y = 60;
    Column c(p, 10, y);
    if (!f.gpuName.empty()) c.line(format("- Graphics card: %s", f.gpuName.c_str()));
    if (!f.driverDescription.empty()) c.line(format("- Graphics driver: %s", f.driverDescription.c_str()));
    if (!f.codename.empty()) c.line(format("- GPU: %s", f.codename.c_str()));
    if (!f.bios.empty()) c.line(format("- BIOS: %s", f.bios.c_str()));
    if (f.shaderCores != 0) c.line(format("- Unified shader cores: %d", f.shaderCores));
    if (f.tdpWatts != 0) c.line(format("- TDP: %dW", f.tdpWatts));
    if (f.memoryMB != 0) c.line(format("- Memory size: %dMB", f.memoryMB));
    if (f.vendorId != 0 && f.deviceId != 0)
        c.line(format("- Device ID: 0x%.4X - 0x%.4X", f.vendorId, f.deviceId));
    if (!f.glVersion.empty()) {
        if (!f.glRenderer.empty())
            c.line(format("- OpenGL renderer: %s", f.glRenderer.c_str()));
        else
            c.line("- OpenGL renderer: not available");
        c.line(format("- OpenGL %s with %d extensions", f.glVersion.c_str(), f.extensionCount));
        if (!f.glslVersion.empty()) c.line(format("- GLSL %s", f.glslVersion.c_str()));
    }
    if (!f.openClProbed) {
        c.line("- OpenCL not supported");
        return;
    }
    if (f.openClHasDevice && f.openClPlatformCount != 0 && !f.openClPlatformVersion.empty())
        c.line(format("- OpenCL %s", f.openClPlatformVersion.c_str()));
}

}  // namespace

void DrawListWriter::text(int x, int y, std::string s, Rgb colour, DrawItem::Font font, bool alignRight,
                          int clipRight) {
    DrawItem item;
    item.kind = DrawItem::kText;
    item.text = std::move(s);
    item.x = x;
    item.y = y + offset_;
    item.clipRight = clipRight;
    item.font = font;
    item.alignRight = alignRight;
    item.colour = colour;
    out_.push_back(std::move(item));
}

void DrawListWriter::rect(int left, int top, int right, int bottom, Rgb colour) {
    DrawItem item;
    item.kind = DrawItem::kRect;
    item.x = left;
    item.y = top + offset_;
    item.right = right;
    item.bottom = bottom + offset_;
    item.colour = colour;
    out_.push_back(std::move(item));
}

void DrawListWriter::polyline(std::vector<DrawPoint> points, Rgb colour) {
    if (points.size() == 1) points.push_back(DrawPoint{points[0].x + 1, points[0].y});
    for (DrawPoint& p : points) p.y += offset_;
    DrawItem item;
    item.kind = DrawItem::kPolyline;
    item.points = std::move(points);
    item.colour = colour;
    out_.push_back(std::move(item));
}

std::string formatElapsedTime(unsigned elapsedSeconds) {
    return format("Elapsed time: %.2u:%.2u:%.2u", elapsedSeconds / 3600, (elapsedSeconds % 3600) / 60,
                  elapsedSeconds % 60);
}

DrawList buildMonitorView(const ViewState& state, int gpuCount, const MonitorGpuRecord* records, int recordCount,
                          const FallbackFacts& fallback) {
    DrawList out;
    Painter p(out, state.scrollOffset);
    p.colour(colours::kElapsed);
    p.text(10, 5, formatElapsedTime(state.elapsedSeconds));
    if (gpuCount <= 0) {
        fallbackView(p, fallback);
        return out;
    }
    if (!records || recordCount <= 0) return out;
    const int n = std::min(gpuCount, recordCount);

    int y = 30;
    if (records[0].memUsedMB > 0) {
        p.colour(colours::kOrdinary);
        p.text(10, 20, format("Main 3D adapter - Memory usage: %uMB", records[0].memUsedMB));
        y = 45;
    }
    gpuBlocks(p, state, records, n, y);
    return out;
}

void appendGpuHeader(DrawList& out, int x, int y, int gpuNumber, const char* name, int vendorId) {
    Painter p(out, 0);
    gpuHeader(p, x, y, gpuNumber, name, vendorId);
}

DrawList buildInitialisationView() {
    DrawList out;
    Painter p(out, 0);
    p.colour(colours::kElapsed);
    p.text(10, 10, "Orvane initialization in progress...");
    return out;
}

namespace {
WindowSize orZero(int width, int height) {
    return WindowSize{width != 0 ? width : 350, height != 0 ? height : 250};
}
}  // namespace

WindowSize initialWindowSize(int gpuCount, bool detailed) {
    if (gpuCount <= 0) return WindowSize{350, 250};
    return detailed ? orZero(350 * gpuCount, 700) : orZero(350, 250 * gpuCount);
}

WindowSize toggledWindowSize(int gpuCount, bool detailed) {
    if (gpuCount <= 0) return WindowSize{350, 250};
    return detailed ? orZero(350 * gpuCount, 720) : orZero(370, 250 * gpuCount);
}

bool commandLineWantsDetailedView(const std::string& utf8CommandLine) {
    const std::string head = utf8CommandLine.substr(0, 1023);
    return head.find("/detailed_view") != std::string::npos;
}

const char* modeMenuText(bool detailed) { return detailed ? "Simplified mode" : "Detailed mode"; }

namespace {

bool overlaps(const PixelBox& a, const PixelBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool contains(const PixelBox& outer, const PixelBox& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void grow(PixelBox& a, const PixelBox& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

PixelBox cut(const PixelBox& a, const PixelBox& client) {
    return PixelBox{std::max(a.left, client.left), std::max(a.top, client.top), std::min(a.right, client.right),
                    std::min(a.bottom, client.bottom)};
}

// Adds box to the areas, merged with every area it overlaps.
void addArea(std::vector<PixelBox>& areas, PixelBox box) {
    for (size_t i = 0; i < areas.size();) {
        if (overlaps(areas[i], box)) {
            grow(box, areas[i]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    areas.push_back(box);
}

}  // namespace

void planRedraw(const std::vector<PixelBox>& before, const std::vector<PixelBox>& after,
                const std::vector<bool>& changed, const PixelBox& client, std::vector<PixelBox>& out) {
    out.clear();
    const size_t n = std::min({before.size(), after.size(), changed.size()});
    for (size_t i = 0; i < n; ++i) {
        if (!changed[i]) continue;
        for (const PixelBox& b : {before[i], after[i]}) {
            const PixelBox c = cut(b, client);
            if (!c.empty()) addArea(out, c);
        }
    }
    // Grow until no item that touches an area reaches out of it.
    for (bool grew = true; grew;) {
        grew = false;
        for (const PixelBox& item : after) {
            const PixelBox c = cut(item, client);
            if (c.empty()) continue;
            for (const PixelBox& area : out) {
                if (overlaps(area, c) && !contains(area, c)) {
                    addArea(out, c);
                    grew = true;
                    break;
                }
            }
        }
    }
}

}  // namespace orvane

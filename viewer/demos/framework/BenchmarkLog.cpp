#include "BenchmarkLog.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "DemoSlot.h"
#include "ViewerSettings.h"
#include "BenchmarkDevice.h"
#include "DriverText.h"
#include "Pelicor.h"

namespace quarvel {

const char kBenchmarkHeader[] =
    "Renderer,Driver,CL name,CL type,CL CU,CL CU Clock(MHz),CL Driver,Test name,MSAA,width,height,"
    "CL GL interop,CL native sin,CL explicit wkgrp size,CL local mem,AVG FPS,MIN FPS,MAX FPS,Misc\n";
const char kBenchmarkFile[] = "./bench_result.csv";

namespace {
std::mutex g_appendMutex;
}

std::string csvField(const char* text)
{
    if (!text)
        return std::string();
    if (!strpbrk(text, ",\"\r\n"))
        return text;
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
    out += '"';
    return out;
}

std::string formatBenchmarkRow(const BenchmarkRow& r)
{
    char numbers[160];
    std::string out = csvField(r.renderer) + "," + csvField(r.driver) + ",";
    if (r.hasDevice) {
        snprintf(numbers, sizeof numbers, ",%u,%u,", r.clComputeUnits, r.clClockMHz);
        out += csvField(r.clName) + "," + csvField(r.clType) + numbers + csvField(r.clDriver) + ",";
    } else {
        out += ",,,,,";
    }
    snprintf(numbers, sizeof numbers, ",%d,%d,%d,", r.msaa, r.width, r.height);
    out += csvField(r.testName) + numbers;
    out += "NO,";
    out += r.nativeSin ? "YES," : "NO,";
    out += r.explicitWorkgroupSize ? "YES," : "NO,";
    out += r.localMem ? "local mem" : "global mem";
    snprintf(numbers, sizeof numbers, ",%d,%d,%d,NULL", static_cast<int>(r.avgFps),
             static_cast<int>(r.minFps), static_cast<int>(r.maxFps));
    out += numbers;
    return out;
}

bool appendBenchmarkRow(const char* path, const std::string& row)
{
    std::lock_guard<std::mutex> hold(g_appendMutex);
    FILE* f = fopen(path, "r+");
    if (f) {
        fclose(f);
    } else {
        f = fopen(path, "wb");
        if (!f)
            return false;
        fwrite(kBenchmarkHeader, 1, sizeof kBenchmarkHeader - 1, f);
        fclose(f);
    }
    // Binary, with the CR LF a text-mode append ends a line with: a line
    // break inside a quoted field then stays as it was and reads back the same.
    f = fopen(path, "ab");
    if (!f)
        return false;
    std::string line = row + "\r\n";
    bool ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = fclose(f) == 0 && ok;
    return ok;
}

void writeBenchmarkRow(DemoSlot& slot, const char* testName)
{
    const DemoSettings& settings = demoSettings();
    if (!settings.logResults)
        return;
    const ClDemoSettings& cl = clDemoSettings();
    Pelicor* engine = Pelicor::getInstance();
    const std::string driver = viewerDriverText();
    BenchmarkRow row;
    row.renderer = engine && engine->isInitialised() ? engine->getPrimaryGpuName() : "";
    row.driver = driver.c_str();
    int type = settings.clDeviceType == kClDeviceTypeCpu ? kClDeviceTypeCpu : kClDeviceTypeGpu;
    BenchmarkDevice device;
    row.hasDevice = describeBenchmarkDevice(type, &device);
    row.clName = device.name;
    row.clType = type == kClDeviceTypeCpu ? "CPU" : "GPU";
    row.clComputeUnits = device.computeUnits;
    row.clClockMHz = device.clockMHz;
    row.clDriver = device.driverVersion;
    row.testName = testName;
    row.msaa = slot.msaaReported;
    row.width = slot.viewportWidth;
    row.height = slot.viewportHeight;
    row.nativeSin = cl.nativeSin;
    row.explicitWorkgroupSize = cl.explicitWorkgroupSize;
    row.localMem = cl.useLocalMem;
    row.avgFps = slot.stats.avgFps;
    row.minFps = slot.stats.minFps;
    row.maxFps = slot.stats.maxFps;
    appendBenchmarkRow(kBenchmarkFile, formatBenchmarkRow(row));
}

} // namespace quarvel

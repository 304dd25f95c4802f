// An in-memory engine for the monitor's tests: each GPU is a plain record of
// the values the getters return, and every getter can be made to fail.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "MonitorEngine.h"

namespace testing_support {

struct FakePerfState {
    int id = 0;
    float gpu = 0, mem = 0, shader = 0, voltage = 0;
};

struct FakeGpu {
    int vendorId = 0x10DE, deviceId = 0x06C0, subVendorId = 0x10DE, subDeviceId = 0x0758;
    std::string name = "NVIDIA GeForce GTX 480", codename = "GF100";
    int busId = 1;
    std::string driver = "8.17.12.6089", driverDate = "10-18-2010";
    std::string catalyst, catalystRelease;
    std::string bios = "70.00.1A.00.02";
    int memoryMB = 1536;
    bool memoryBusOk = true;
    int busWidth = 384;
    std::string location = "GPU dedicated";
    std::string memoryType = "GDDR5";
    int cores = 480, vertexUnits = 0, pixelUnits = 0;
    int tpc = 15, tpcMask = 0x7FFF, sm = 15, sp = 480;
    int tdp = 250;
    // engine order: GPU, board, memory, power supply
    float temp[4] = {62.0f, 0, 0, 0}, tempMin[4] = {50.0f, 0, 0, 0}, tempMax[4] = {70.0f, 0, 0, 0};
    bool temperaturesOk = true;
    bool temperaturesAnswered = true;  // false: the getter succeeds with the values, as AMD's does when ADL fails
    bool overridePerfStateCount = false;  // else the count is the size of perfStates
    int perfStateCountAnswer = 0;
    std::vector<FakePerfState> perfStates{{0, 701, 1848, 1401, 0.962f}, {8, 405, 324, 810, 0.875f},
                                          {12, 50, 135, 101, 0.875f}};
    bool perfStatesOk = true;
    bool clocksOk = true;
    int level = 0;
    float clockGpu = 701, clockMem = 1848, clockShader = 1401, clockVoltage = 0.962f;
    bool fanOk = true;
    bool fanRpmAnswered = true;  // false: the getter succeeds with the last RPM, as NVIDIA's does without the tachometer
    float fanPercent = 40, fanRpm = 1500;
    bool loadOk = true;
    float load = 30, controllerLoad = 10;
    bool memoryUsageOk = true;
    float memoryUsed = 20;
    // What the newer interfaces answer (nothing by default, as for a GPU
    // they do not serve).
    Pelicornm::LiveSensors live;
    int appCount = 0;  // what the count getter answers
    std::vector<std::pair<int, std::string>> apps;
};

class FakeMonitorEngine : public orvane::MonitorEngine {
public:
    std::vector<FakeGpu> gpus;
    std::string os = "Windows 7 64-bit (build 7601) Service Pack 1";
    std::string branch = "r260_89";
    // primary adapter and OpenGL / OpenCL facts
    bool primaryFound = true;
    const char* primaryName = "Wine Adapter";
    const char* driverDescription = "Unknown version (12-13-2025)";
    const char* primaryCodename = "n.a.";
    const char* biosVersion = "Wine Adapter";
    int shaderCores = 0, tdpWatts = 0, videoMemoryMB = 0, vendorId = 0, deviceId = 0;
    const char* glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* glVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
    const char* glslVersion = "4.50";
    int extensionCount = 280;
    bool nvx = false;
    int nvxDedicatedKB = 1572864, nvxTotalKB = 1572864, nvxCurrentKB = 1048576, nvxEvictions = 3,
        nvxEvictedKB = 20480;
    bool probeAnswer = true;
    int probeCalls = 0;
    bool clHasDevice = true;
    int clPlatformCount = 1;
    const char* clVersion = "OpenCL 3.0 PoCL 3.1";
    const char* clProfile = "FULL_PROFILE";
    DWORD temperatureDelayMs = 0;  // makes every temperature reading slow
    std::atomic<int> temperatureCalls{0};

    int getGpuCount() override { return static_cast<int>(gpus.size()); }
    bool getGpuPciIds(int i, int* v, int* d, int* sv, int* sd) override {
        if (!ok(i)) return false;
        *v = gpus[i].vendorId;
        *d = gpus[i].deviceId;
        *sv = gpus[i].subVendorId;
        *sd = gpus[i].subDeviceId;
        return true;
    }
    const char* getGpuName(int i) override { return ok(i) ? gpus[i].name.c_str() : nullptr; }
    const char* getGpuCodename(int i) override { return ok(i) ? gpus[i].codename.c_str() : nullptr; }
    int getGpuBusId(int i) override { return ok(i) ? gpus[i].busId : -1; }
    const char* getGpuDriverString(int i) override { return ok(i) ? gpus[i].driver.c_str() : nullptr; }
    const char* getGpuDriverDate(int i) override { return ok(i) ? gpus[i].driverDate.c_str() : nullptr; }
    const char* getGpuCatalystVersion(int i) override { return ok(i) ? gpus[i].catalyst.c_str() : nullptr; }
    const char* getGpuCatalystReleaseVersion(int i) override {
        return ok(i) ? gpus[i].catalystRelease.c_str() : nullptr;
    }
    const char* getGpuBiosString(int i) override { return ok(i) ? gpus[i].bios.c_str() : nullptr; }
    int getGpuMemorySizeMB(int i) override { return ok(i) ? gpus[i].memoryMB : 0; }
    bool getGpuMemoryBus(int i, int* width, char* location) override {
        if (!ok(i) || !gpus[i].memoryBusOk) return false;
        *width = gpus[i].busWidth;
        std::strncpy(location, gpus[i].location.c_str(), 127);
        location[127] = '\0';
        return true;
    }
    const char* getGpuMemoryTypeName(int i) override { return ok(i) ? gpus[i].memoryType.c_str() : nullptr; }
    int getGpuCoreCount(int i) override { return ok(i) ? gpus[i].cores : 0; }
    int getGpuVertexShaderUnitCount(int i) override { return ok(i) ? gpus[i].vertexUnits : 0; }
    int getGpuPixelShaderUnitCount(int i) override { return ok(i) ? gpus[i].pixelUnits : 0; }
    int getGpuTpcCount(int i) override { return ok(i) ? gpus[i].tpc : 0; }
    int getGpuTpcMask(int i) override { return ok(i) ? gpus[i].tpcMask : 0; }
    int getGpuTpcMask2(int i) override { return ok(i) ? gpus[i].sm : 0; }
    int getGpuSpCount(int i) override { return ok(i) ? gpus[i].sp : 0; }
    int getGpuTdpWatts(int i) override { return ok(i) ? gpus[i].tdp : 0; }
    bool getGpuTemperatures(int i, float* g, float* b, float* m, float* p) override {
        ++temperatureCalls;
        if (temperatureDelayMs) Sleep(temperatureDelayMs);
        return ok(i) && gpus[i].temperaturesOk && put(gpus[i].temp, g, b, m, p);
    }
    bool getGpuTemperaturesAnswered(int i) override { return ok(i) && gpus[i].temperaturesAnswered; }
    bool getFanRpmAnswered(int i) override { return ok(i) && gpus[i].fanRpmAnswered; }
    bool getGpuMinTemperatures(int i, float* g, float* b, float* m, float* p) override {
        return ok(i) && put(gpus[i].tempMin, g, b, m, p);
    }
    bool getGpuMaxTemperatures(int i, float* g, float* b, float* m, float* p) override {
        return ok(i) && put(gpus[i].tempMax, g, b, m, p);
    }
    int getPerfStateCount(int i) override {
        if (!ok(i)) return 0;
        return gpus[i].overridePerfStateCount ? gpus[i].perfStateCountAnswer
                                              : static_cast<int>(gpus[i].perfStates.size());
    }
    bool getPerfState(int i, int j, int* id, float* g, float* m, float* s, float* v) override {
        ++perfStateCalls;
        if (!ok(i) || !gpus[i].perfStatesOk || j < 0) return false;
        maxPerfStateIndex = j > maxPerfStateIndex ? j : maxPerfStateIndex;
        // As the engine: no state at or past the count.
        if (j >= getPerfStateCount(i)) return false;
        // States beyond the described ones repeat the last one, as a driver that reports many would.
        if (gpus[i].perfStates.empty()) return false;
        const size_t k = static_cast<size_t>(j) < gpus[i].perfStates.size() ? static_cast<size_t>(j)
                                                                            : gpus[i].perfStates.size() - 1;
        const FakePerfState& p = gpus[i].perfStates[k];
        *id = p.id;
        *g = p.gpu;
        *m = p.mem;
        *s = p.shader;
        *v = p.voltage;
        return true;
    }
    bool getGpuCurrentClocks(int i, int* level, float* g, float* m, float* s, float* v) override {
        if (!ok(i) || !gpus[i].clocksOk) return false;
        *level = gpus[i].level;
        *g = gpus[i].clockGpu;
        *m = gpus[i].clockMem;
        *s = gpus[i].clockShader;
        *v = gpus[i].clockVoltage;
        return true;
    }
    bool getFanSpeed(int i, float* percent, float* rpm) override {
        if (!ok(i) || !gpus[i].fanOk) return false;
        *percent = gpus[i].fanPercent;
        *rpm = gpus[i].fanRpm;
        return true;
    }
    bool getGpuLoad(int i, float* load, float* controller) override {
        if (!ok(i) || !gpus[i].loadOk) return false;
        *load = gpus[i].load;
        *controller = gpus[i].controllerLoad;
        return true;
    }
    bool getMemoryUsage(int i, int* dedicated, int* available, float* used) override {
        if (!ok(i) || !gpus[i].memoryUsageOk) return false;
        *dedicated = 1572864;
        *available = 1048576;
        *used = gpus[i].memoryUsed;
        return true;
    }
    bool readLiveSensors(int i, Pelicornm::LiveSensors* out) override {
        liveSensorCalls.push_back(i);
        if (out) out->clear();
        if (!ok(i)) return false;
        if (out) *out = gpus[i].live;
        return true;
    }
    int getActive3dAppCount(int i) override {
        appCountCalls.push_back(i);
        return ok(i) ? gpus[i].appCount : 0;
    }
    // As the engine: entries 0 to 127 exist (a bad GPU or entry gives 0 and
    // null); past the described applications they are made up ("pid 9000 +
    // j", no name), as a driver reporting more would give.
    int getActive3dAppPid(int i, int j) override {
        maxAppIndex = j > maxAppIndex ? j : maxAppIndex;
        if (!ok(i) || j < 0 || j >= 128) return 0;
        return j < static_cast<int>(gpus[i].apps.size()) ? gpus[i].apps[j].first : 9000 + j;
    }
    const char* getActive3dAppName(int i, int j) override {
        maxAppIndex = j > maxAppIndex ? j : maxAppIndex;
        if (!ok(i) || j < 0 || j >= 128) return nullptr;
        return j < static_cast<int>(gpus[i].apps.size()) ? gpus[i].apps[j].second.c_str() : "";
    }

    const char* getOsDescription() override { return os.c_str(); }
    const char* getDriverBranch() override { return branch.c_str(); }

    bool isPrimaryAdapterFound() override { return primaryFound; }
    const char* getPrimaryGpuName() override { return primaryName; }
    const char* getDriverDescription() override { return driverDescription; }
    const char* getPrimaryGpuCodename() override { return primaryCodename; }
    const char* getBiosVersion() override { return biosVersion; }
    int getShaderCoreCount() override { return shaderCores; }
    int getTdpWatts() override { return tdpWatts; }
    int getVideoMemorySizeMB() override { return videoMemoryMB; }
    int getVendorId() override { return vendorId; }
    int getDeviceId() override { return deviceId; }

    const char* getGlRenderer() override { return glRenderer; }
    const char* getGlVersionString() override { return glVersion; }
    const char* getGlslVersionString() override { return glslVersion; }
    int getExtensionCount() override { return extensionCount; }
    bool hasNvxGpuMemoryInfo() override { return nvx; }
    int getNvxDedicatedVideoMemoryKB() override { return nvxDedicatedKB; }
    int getNvxTotalAvailableMemoryKB() override { return nvxTotalKB; }
    int getNvxCurrentAvailableMemoryKB() override { return nvxCurrentKB; }
    int getNvxEvictionCount() override { return nvxEvictions; }
    int getNvxEvictedMemoryKB() override { return nvxEvictedKB; }

    bool probeOpenCl() override {
        ++probeCalls;
        return probeAnswer;
    }
    bool hasOpenClDevice() override { return clHasDevice; }
    int getOpenClPlatformCount() override { return clPlatformCount; }
    const char* getOpenClPlatformVersion(int) override { return clVersion; }
    const char* getOpenClPlatformProfile(int) override { return clProfile; }

    // what the monitor asked
    int maxPerfStateIndex = -1;
    int maxAppIndex = -1;
    int perfStateCalls = 0;
    std::vector<int> appCountCalls;
    std::vector<int> liveSensorCalls;

private:
    bool ok(int i) const { return i >= 0 && i < static_cast<int>(gpus.size()); }
    static bool put(const float* t, float* g, float* b, float* m, float* p) {
        if (g) *g = t[0];
        if (b) *b = t[1];
        if (m) *m = t[2];
        if (p) *p = t[3];
        return true;
    }
};

inline FakeGpu amdGpu() {
    FakeGpu g;
    g.vendorId = 0x1002;
    g.deviceId = 0x6898;
    g.subVendorId = 0x174B;
    g.subDeviceId = 0xE140;
    g.name = "ATI Radeon HD 5870";
    g.codename = "Cypress";
    g.busId = 5;
    g.driver = "8.782.0.0";
    g.driverDate = "10-21-2010";
    g.catalyst = "10.10";
    g.catalystRelease = "8.782-101021a";
    g.bios = "113-C00801-XXX";
    g.memoryMB = 1024;
    g.busWidth = 256;
    g.cores = 1600;
    g.tpc = g.tpcMask = g.sm = g.sp = 0;
    g.tdp = 188;
    g.temp[0] = 62.0f;
    g.perfStates = {{0, 157, 300, 0, 0.95f}, {1, 600, 1200, 0, 1.0f}, {2, 850, 1200, 0, 1.163f}};
    g.clocksOk = false;
    g.fanPercent = 38;
    g.fanRpm = 1850;
    g.loadOk = false;
    g.memoryUsageOk = false;
    return g;
}

inline FakeGpu otherGpu() {
    FakeGpu g;
    g.vendorId = 0x8086;
    g.deviceId = 0x0046;
    g.subVendorId = 0x103C;
    g.subDeviceId = 0x1425;
    g.name = "Intel HD Graphics";
    g.codename = "Ironlake";
    g.busId = 0;
    g.cores = 12;
    g.tpc = g.tpcMask = g.sm = g.sp = 0;
    g.tdp = 0;
    g.temperaturesOk = false;
    g.perfStates.clear();
    g.clocksOk = false;
    g.fanOk = false;
    g.loadOk = false;
    g.memoryUsageOk = false;
    return g;
}

}  // namespace testing_support

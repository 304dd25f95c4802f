// Times the steps of the engine's start-up, each on its own:
//   hardware   RenderWindow::runHardwareProbe (display device, system facts,
//              NVIDIA and AMD discovery); with --split its hooks are called
//              one by one in the same order and timed as hw.display,
//              hw.system, hw.nvapi, hw.nvcpl, hw.amdmulti and hw.adl
//   system     probeSystem alone (CPUID, memory, OS description; part of hardware)
//   opengl     createGlContextAndProbe on a hidden window, then the context released
//   registry   the adapter registry (and control-panel) reads that follow a
//              successful OpenGL probe
//   cpuspeed   measureCpuSpeedMHz (one second by design)
//   directx    detectDirectXVersion (asked by the reports, not by init)
//   init       Pelicor::init + shutdown as the programs call it
//
//   bench_init.exe [--runs N] [--gl MAJOR.MINOR] [--split] [--no-cpu-speed]
//                  [--no-directx]
//
// Prints one line per sample, "sample <run> <step> <milliseconds>", and one
// "info <key> <value>" line per fact that explains the figures. Run 1 of a
// process is the cold one (libraries loaded for the first time).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pelicor.h"
#include "adapter/AdapterDiscovery.h"
#include "amd/AmdBackend.h"
#include "core/EngineLog.h"
#include "core/EngineCore.h"
#include "core/RenderWindow.h"
#include "nvidia/NvidiaBackend.h"
#include "opengl/GlProbe.h"
#include "system/SystemInfo.h"

using namespace Pelicornm;

namespace {

const char kWindowClass[] = "benchInitProbe";

double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void sample(int run, const char* step, double ms) { std::printf("sample %d %s %.3f\n", run, step, ms); }

HWND makeProbeWindow() {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = inst;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
    return CreateWindowExA(0, kWindowClass, kWindowClass, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 64,
                           64, nullptr, nullptr, inst, nullptr);
}

// The hardware probe's hooks one by one, in RenderWindow::runHardwareProbe's order.
void splitHardwareProbe(RenderWindow& rw, int run) {
    EngineCore& core = *rw.core();
    double total = 0;
    auto step = [&](const char* name, auto&& f) {
        const double t = nowMs();
        f();
        const double ms = nowMs() - t;
        total += ms;
        sample(run, name, ms);
    };
    rw.gpus().clear();
    step("hw.display", [&] {
        findPrimaryDisplayDevice(core.display);
        core.vendorKind = core.display.found ? gpuVendorFromPciVendor(core.display.vendorId) : kGpuVendorNone;
        core.resetGlDefaults();
    });
    step("hw.system", [&] { probeSystem(core); });
    step("hw.nvapi", [&] { discoverNvidiaGpus(core, rw.gpus()); });
    step("hw.nvcpl", [&] { loadNvidiaControlPanel(core); });
    step("hw.amdmulti", [&] {
        shutdownAdl(core);
        core.adl = AdlBlock();
        int multi = queryAmdMultiGpuAdapters(core);
        if (multi <= 0) multi = 1;
        core.adl.multiGpuAdapterCount = multi;
        adlLog().write("AtiMultiGPUAdapters = %d", multi);
    });
    step("hw.adl", [&] { discoverAmdGpus(core, rw.gpus()); });
    sample(run, "hardware", total);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int glMajor = 4, glMinor = 1;
    bool cpuSpeed = true, directX = true, split = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--gl") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d.%d", &glMajor, &glMinor) != 2) glMinor = 0;
        } else if (std::strcmp(argv[i], "--split") == 0) {
            split = true;
        } else if (std::strcmp(argv[i], "--no-cpu-speed") == 0) {
            cpuSpeed = false;
        } else if (std::strcmp(argv[i], "--no-directx") == 0) {
            directX = false;
        } else {
            std::fprintf(stderr, "usage: bench_init.exe [--runs N] [--gl MAJOR.MINOR] [--split] [--no-cpu-speed] "
                         "[--no-directx]\n");
            return 2;
        }
    }
    if (runs < 1) runs = 1;

    for (int run = 1; run <= runs; ++run) {
        // Hardware probe, then the OpenGL probe on the same render window, the
        // way RenderWindow::create runs them.
        {
            RenderWindow rw;
            double t = nowMs();
            if (split) {
                splitHardwareProbe(rw, run);
            } else {
                rw.runHardwareProbe();
                sample(run, "hardware", nowMs() - t);
            }

            EngineCore& core = *rw.core();
            HWND window = makeProbeWindow();
            rw.requestedGlMajor = glMajor;
            rw.requestedGlMinor = glMinor;
            core.win.window = window;
            core.win.colorBits = 32;
            core.win.depthBits = 24;
            core.win.stencilBits = 8;
            core.win.pixelFormatIndex = 0;
            t = nowMs();
            const bool glOk = createGlContextAndProbe(rw);
            sample(run, "opengl", nowMs() - t);
            if (glOk) {
                t = nowMs();
                readPrimaryAdapterRegistry(core);
                if (core.vendorKind == kGpuVendorNvidia) readNvidiaControlPanel(core);
                sample(run, "registry", nowMs() - t);
            }
            if (run == 1) {
                std::printf("info opengl_context %s\n", glOk ? "yes" : "no");
                std::printf("info gl_version %d.%d\n", core.gl.versionMajor, core.gl.versionMinor);
                std::printf("info gpu_records %d\n", static_cast<int>(rw.gpus().size()));
            }
            rw.release();
            if (window) DestroyWindow(window);
            UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
        }
        {
            EngineCore core;
            const double t = nowMs();
            probeSystem(core);
            sample(run, "system", nowMs() - t);
        }
        if (cpuSpeed) {
            const double t = nowMs();
            const int mhz = measureCpuSpeedMHz();
            sample(run, "cpuspeed", nowMs() - t);
            if (run == 1) std::printf("info cpu_mhz %d\n", mhz);
        }
        if (directX) {
            const double t = nowMs();
            const std::string dx = detectDirectXVersion();
            sample(run, "directx", nowMs() - t);
            if (run == 1) std::printf("info directx %s\n", dx.c_str());
        }
        {
            Pelicor* e = Pelicor::getInstance();
            const double t = nowMs();
            const bool ok = e && e->init(0, 0, 64, 64, glMajor, glMinor);
            sample(run, "init", nowMs() - t);
            if (run == 1) std::printf("info init %s\n", ok ? "ok" : "failed");
            if (e && !e->shutdown()) {
                // no primary adapter: the facade stays; the next init repeats every step
            }
        }
        std::fflush(stdout);
    }
    return 0;
}

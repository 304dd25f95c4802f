// The viewer's start-up probes: each gathers one group of facts on a worker
// thread (ProbeSet), started once the engine knows the adapters. A page fills
// a probe's fields when the main window hears that it is done (until then
// they read "..."); an action that reads a probe's facts (a demo, the report,
// the XML export, the validation) waits for it first (waitForFacts).
//
// A new probe is one enumerator here and one row in StartupProbes.cpp.
#pragma once
#include <windows.h>

#include "ProbeSet.h"

namespace quarvel {

enum StartupProbe : int {
    kProbeOpenGl,    // the engine's OpenGL probe: every OpenGL getter
    kProbeOpenCl,    // the OpenCL inventory (skipped with /disable_cl_support)
    kProbeCuda,      // the CUDA inventory
    kProbePhysx,     // PhysX hardware (probePhysxHardware)
    kProbeVulkan,    // the Vulkan inventory (empty with /disable_vulkan_support)
    kProbeD3d,       // the Direct3D inventory (empty with /disable_d3d_support)
    kProbeCpuSpeed,  // the CPU speed (viewerCpuSpeedMHz); runs when the others are done
    kStartupProbeCount
};

constexpr unsigned probeBit(StartupProbe probe) { return 1u << probe; }
constexpr unsigned kAllFacts = (1u << kStartupProbeCount) - 1;
// What the pages show: everything but the CPU speed.
constexpr unsigned kPageFacts = kAllFacts & ~probeBit(kProbeCpuSpeed);
// What demo threads read (the inventories are complete before any exists).
constexpr unsigned kDemoFacts = probeBit(kProbeOpenGl) | probeBit(kProbeOpenCl) | probeBit(kProbeCuda);

// Posted to the main window as each probe completes (wParam: the probe); the
// main window passes it on to every page.
constexpr UINT kFactsArrivedMessage = WM_APP + 0x40;
// How long an action waits for facts before it gives up.
constexpr DWORD kFactsWaitMs = 20000;
// How long shutdown waits for probe threads that are still running.
constexpr DWORD kProbeJoinMs = 3000;

ProbeSet& startupProbes();
// Starts every probe (once; the engine's adapter part must be done). Until
// allProbesMayRun, while the main window is being made, one core is kept
// for it: the probes take turns on the others (one at least).
void startStartupProbes();
void allProbesMayRun();
// True when the probe is done, or when no probe was ever started (a tool or
// a test that sets the facts itself).
bool factsReady(StartupProbe probe);
// Waits at most kFactsWaitMs for the probes of mask, answering messages
// meanwhile (windows repaint, pages fill) under the busy cursor, with owner
// (if any) disabled so that no input reaches it. True when all are done (or
// no probe was started); on false the caller does not read their facts.
bool waitForFacts(unsigned mask, HWND owner);
// waitForFacts, and when it gives up a warning that names the probes still
// running (the action is then not done).
bool waitForFactsOrWarn(unsigned mask, HWND owner);
// True while waitForFacts runs (the main window shows the busy cursor).
bool waitingForFacts();
// The names of the probes of mask still running, joined by ", ".
void formatPendingProbes(char* out, size_t size, unsigned mask);

} // namespace quarvel

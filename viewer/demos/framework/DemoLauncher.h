// What the main window and the shell call of the demo framework, and the
// launchers every demo goes through.
#pragma once
#include <windows.h>

#include "DemoSlot.h"

namespace quarvel {

// "Start |>" of the OpenGL group: the requirement check of the entry, then
// the launch with the options dialog (or the refusal box). glIndex is an
// index into GlDemoCatalogue.
bool startGlDemo(HWND mainWindow, int glIndex);
// "Start |>" of the OpenCL group: clIndex is an index into ClDemoCatalogue
// (even GPU, odd CPU), launched with the options dialog. The OpenCL page has
// stored its device-index choices in the OpenCL settings before.
bool startClDemo(HWND mainWindow, int clIndex);
// At the main window's initialisation: starts the first demo whose start
// option the command line set, without the options dialog.
bool startDemoFromCommandLine(HWND mainWindow);
// A start option is on the command line.
bool commandLineDemoRequested();
// The run is unattended: a command-line demo with /close_app_end_of_demo (a
// benchmark script waits for the viewer to quit). Nothing then waits for a
// person: messages go to the standard error, and a demo that ends without
// finishing its run closes the viewer too (exit code 1).
bool unattendedDemoRun();
// Shutdown: asks every running demo to stop and waits for all their threads
// together, at most kDemoShutdownWaitMs. True when every thread has ended;
// false when one still runs: the caller must then leave the process without
// releasing what a demo thread may still use (engine, 3D engine, demoLock,
// OpenCL).
bool stopAllDemos();
constexpr DWORD kDemoShutdownWaitMs = 5000;
// True while some demo thread has not ended.
bool demoThreadsRunning();

// The demos' process-wide lock made at start-up (see demoLock), and the
// CPU spreading counter set back.
void createDemoLock();

// The generic launcher of every OpenGL demo: false when the slot is busy
// (its previous thread has not ended), the routine or outWindow is missing,
// the options dialog is cancelled, or the thread cannot be made.
bool launchDemo(HWND parent, DemoSlot& slot, int catalogueIndex, DemoThreadRoutine routine, HWND* outWindow,
                bool showOptions);

// The four OpenCL launchers (deviceType 4 GPU, 2 CPU), each bound to its
// slot, routine and base index in ClDemoCatalogue.
enum ClDemoKind { kClJulia, kClParticles, kClDeformer, kClPostFx, kClDemoKindCount };
bool launchClDemo(ClDemoKind kind, HWND parent, int deviceType, bool showOptions);
bool launchClJuliaDemo(HWND parent, int deviceType, bool showOptions);
bool launchClParticlesDemo(HWND parent, int deviceType, bool showOptions);
bool launchClDeformerDemo(HWND parent, int deviceType, bool showOptions);
bool launchClPostFxDemo(HWND parent, int deviceType, bool showOptions);

// Asks the slot's demo to stop and waits at most 100 ms for its thread. The
// slot stays busy until the thread has really ended. False when the slot
// has no thread.
bool stopDemo(DemoSlot& slot);

// Frees the slot when its thread has ended (closing the handle); true when
// the slot is free afterwards.
bool reapDemoSlot(DemoSlot& slot);

INT_PTR CALLBACK demoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK startupOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The window steps of a launch, replaceable by tests: the options dialog
// (returns IDOK or another result and the chosen outer size) and the
// creation of the (hidden) demo window.
struct LaunchUi {
    INT_PTR (*runOptions)(HWND parent, int* width, int* height);
    HWND (*createWindow)(HWND parent);
};
// Null restores the real dialogs.
void setLaunchUi(const LaunchUi* ui);

// The thread routine and slot number of a GL catalogue index (null / 0 out
// of range) and of an OpenCL demo.
DemoThreadRoutine glDemoRoutine(int glIndex);
int glDemoSlotNumber(int glIndex);

// The Start table's requirement check over the facts the engine gives.
class DemoRequirementFacts {
public:
    virtual ~DemoRequirementFacts() = default;
    virtual bool hasCapability(int cap) const = 0;
    virtual bool isExtensionSupported(const char* name) const = 0;
    virtual int maxDrawBuffers() const = 0;
    virtual int maxVertexTextureImageUnits() const = 0;
};
// Null when the demo may start, else the refusal text.
const char* glDemoRefusal(int glIndex, const DemoRequirementFacts& facts);

// The options dialog's window size field: the integer at the start of the
// text (0 when there is none), lowered to maxViewport when that is positive
// and smaller.
int parseWindowDimension(const char* text, int maxViewport);
// The size a demo window is really made with: at least 1 x 1.
int clampWindowDimension(int value);
// msaaSamples of MSAA combo item (0 "NONE", k the sample count of mode k - 1).
int msaaSamplesForItem(int item, const int* modeSamples, int modeCount);

} // namespace quarvel

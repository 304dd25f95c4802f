// The steps every demo thread shares (the thread contract): its GL surface
// and first caption, the frame loop's clock and statistics, the benchmark
// row and the close of its window.
#pragma once
#include "DemoSlot.h"
#include "GlWindow.h"

namespace quarvel {

// Step 1 and 2: a GlWindow of the window's client size with the slot's
// multisampling and the given version; viewport size, the caption
// "%s - %s - [ThreadID=%d]" and windowReady on success.
bool demoCreateGlWindow(DemoSlot& slot, GlWindow& glWindow, GlContextVersion version);
// The caption of the demo window (printf-style, bounded).
void demoSetCaption(DemoSlot& slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Step 4: starts the timer; lastTimeMs := its first reading.
void demoLoopStart(DemoSlot& slot);
// Step 5, before drawing: false when the loop must end (stop requested, or
// the benchmark duration reached); else the clocks advanced and *deltaMs
// (when given) holds this frame's step.
bool demoFrameBegin(DemoSlot& slot, uint32_t* deltaMs = nullptr);
// After present: counts the frame; true when a measuring interval closed
// (the caller then rewrites its caption with currentFps).
bool demoFrameEnd(DemoSlot& slot);
// Sleeps DemoSettings.frameSleepMs (nothing when 0).
void demoFrameSleep();
// Step 6, first half: the benchmark row under the test name.
void demoEndRun(DemoSlot& slot, const char* testName);
// Step 7: marks the window released by the thread (it must no longer draw
// into it or set its caption), then a close request to the demo window and,
// when closeApp (a complete
// run with DemoSettings.closeAppAtEnd), to the main window.
void demoCloseWindows(DemoSlot& slot, bool closeApp);
// A set-up failure: the error box, then the window closed (no application
// close). The caller has released what it made.
void demoFail(DemoSlot& slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A demo thread's routine that ends by an exception is caught at the
// thread's entry: "<demo title>: " and one of these is its error.
constexpr const char* kDemoOutOfMemoryMessage = "not enough memory to go on; the demo was stopped.";
constexpr const char* kDemoFailedMessage = "an unexpected error stopped the demo.";

// Steps 1 and 3 for a raw-OpenGL demo: the GL window with the requested
// context, then its real version (*major, *minor). A creation failure shows
// creationMessage; a context for which versionOk is false shows
// versionMessage. Either way the window is released and closed and false
// comes back.
bool demoOpenContext(DemoSlot& slot, GlWindow& glWindow, GlContextVersion version, const char* creationMessage,
                     bool (*versionOk)(int major, int minor), const char* versionMessage, int* major, int* minor);
// The context is at least 4.0.
bool demoContextIsGl40(int major, int minor);

// The shader set of a context: 150 when its minor version is 2 or more,
// else 140 (whatever the major version).
int demoShaderVersion(int major, int minor);
// The context is at least 3.1.
bool demoContextIsGl31(int major, int minor);

} // namespace quarvel

// What the main window and the shell call of the demo framework.
#pragma once
#include <windows.h>

namespace quarvel {

// "Start |>" of the OpenGL group: the requirement check of the entry, then
// the launch with the options dialog (or the refusal box). glIndex is an
// index into GlDemoCatalogue.
bool startGlDemo(HWND mainWindow, int glIndex);
// "Start |>" of the OpenCL group: clIndex is an index into ClDemoCatalogue
// (even GPU, odd CPU), launched with the options dialog.
bool startClDemo(HWND mainWindow, int clIndex);
// At the main window's initialisation: starts the first demo whose start
// option the command line set, without the options dialog.
bool startDemoFromCommandLine(HWND mainWindow);
// Shutdown: stopDemo on every slot (each waits at most 100 ms).
void stopAllDemos();

// The process-wide critical section of the 3D-engine demos, created at
// start-up and deleted at exit.
void createDemoLock();
void deleteDemoLock();

} // namespace quarvel

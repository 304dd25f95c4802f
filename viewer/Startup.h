// The viewer's entry: defaults, splash, command line, the engine's adapter
// facts, the start-up probes on worker threads (StartupProbes.h), Nuvra, the
// main window, and the shutdown in its fixed order.
#pragma once
#include <windows.h>

class Pelicor;

namespace quarvel {

// The program: returns the exit code: 0, or 1 when a headless export
// (/export_report=, /export_xml=) could not write its files or the engine
// did not start (no message box then).
int viewerMain(HINSTANCE instance, const char* commandLine);

// Every process-wide default and start-up allocation; runs first.
void initViewerDefaults();

// One pass over the GPU list: names, temperatures, driver strings and the
// performance states, each GPU's table read once; the readings refresh the
// engine's stored values. The main window runs it once it shows, in its
// first idle moment.
void walkGpuList(Pelicor* engine);

// The text of the splash's first line: "Quarvel 1.11.1".
void formatSplashProduct(char* out, size_t size);
extern const char* const kSplashMessage;
extern const char* const kEngineInitFailedMessage;

// Test hooks, read once at start-up only:
//  QUARVEL_TEST_FAIL_ENGINE_INIT=1  the engine's init is reported failed
//                                   (without being run);
//  QUARVEL_TEST_SPLASH_MS=N         the splash stays up N ms (its messages
//                                   answered) before the engine starts, so a
//                                   driver can read it.
constexpr const char* kFailEngineInitVariable = "QUARVEL_TEST_FAIL_ENGINE_INIT";
constexpr const char* kSplashHoldVariable = "QUARVEL_TEST_SPLASH_MS";

} // namespace quarvel

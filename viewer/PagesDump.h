// Test hook: the text of every control of the main window's pages, written
// once every page holds its final facts, so that a script can compare two
// starts (QUARVEL_TEST_PAGES_DUMP names the file; the viewer then closes).
#pragma once
#include <windows.h>

namespace quarvel {

constexpr const char* kPagesDumpVariable = "QUARVEL_TEST_PAGES_DUMP";
// Test hook: every probe ends before the main window is made, the engine
// starting all in one (the order of old), for comparison with the usual start.
constexpr const char* kSyncProbesVariable = "QUARVEL_TEST_SYNC_PROBES";

// One line per control of each page: "page RESOURCE ID CLASS: TEXT", then a
// line per list or combo box item and the state of each button. False when
// the file cannot be written.
bool dumpPages(const char* path, const HWND* pages, const int* resources, int count);

} // namespace quarvel

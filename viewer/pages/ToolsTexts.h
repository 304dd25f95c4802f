// The Tools page's texts as plain functions over the engine's facade: the
// system summary, the web links' matching text and the "Active 3D Apps"
// message.
#pragma once
#include <cstddef>

#include "pages/PageFacade.h"
#include "pages/PageFill.h"

namespace quarvel {

// Fields 1026, 1030, 1029, 1025, edit 1141 ("Anonymous") and label 1078 (the
// vendor's review title).
void fillToolsSummary(PageFacade& engine, PageFill* fill);

// The text the review links are matched against: the adapter page's renderer
// name, or the OpenGL renderer when that is empty.
const char* reviewMatchingText(PageFacade& engine, const char* rendererName);

// The "Active 3D Apps" message of GPU 0. Without applications: the "No 3D
// application detected." text. Otherwise the heading, one line per
// application (each cut to 255 characters) and the closing line; when the
// list does not fit in size - 1 characters it ends after the last whole line
// that fits, the closing line kept.
constexpr size_t kActive3dAppsTextSize = 4096;
void formatActive3dApps(PageFacade& engine, char* out, size_t size);

} // namespace quarvel

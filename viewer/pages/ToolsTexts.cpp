#include "pages/ToolsTexts.h"

#include <cstdio>
#include <cstring>

#include "links/LinkTables.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const char kAppsHeading[] = "Current active 3D applications:";
const char kAppsClosing[] = "\n\r\n\rReal time monitoring available in Orvane!";
const char kNoApps[] = "No 3D application detected.\n\r\n\rReal time monitoring available in Orvane!";
} // namespace

void fillToolsSummary(PageFacade& engine, PageFill* fill)
{
    const char* cpu = engine.getCpuName();
    const char* os = engine.getOsDescription();
    fill->set(IDC_TOOLS_CPU, "%s", cpu ? cpu : "");
    fill->set(IDC_TOOLS_MEMORY, "%d MB", static_cast<int>(engine.getPhysicalMemoryBytes() >> 20));
    fill->set(IDC_TOOLS_OS, "%s", os ? os : "");
    const int width = engine.getDisplayWidth();
    const int height = engine.getDisplayHeight();
    const int refresh = engine.getDisplayRefreshHz();
    const int bits = engine.getDisplayBitsPerPixel();
    fill->set(IDC_TOOLS_DISPLAY_MODE, "%dx%d @ %dHz - %dbpp", width, height, refresh, bits);
    fill->set(IDC_TOOLS_NAME, "Anonymous");
    fill->set(IDC_TOOLS_REVIEWS_LABEL, "%s", reviewTitleForVendor(engine.getVendorKind()));
}

const char* reviewMatchingText(PageFacade& engine, const char* rendererName)
{
    if (rendererName && rendererName[0])
        return rendererName;
    const char* gl = engine.getGlRenderer();
    return gl ? gl : "";
}

void formatActive3dApps(PageFacade& engine, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    const int count = engine.getActive3dAppCount(0);
    if (count < 1) {
        snprintf(out, size, "%s", kNoApps);
        return;
    }
    const size_t closing = sizeof kAppsClosing - 1;
    size_t used = static_cast<size_t>(snprintf(out, size, "%s", kAppsHeading));
    if (used >= size)
        used = size - 1;
    for (int i = 0; i < count; ++i) {
        const char* name = engine.getActive3dAppName(0, i);
        char item[256];
        snprintf(item, sizeof item, "\n\r-%s (PID: %d)", name ? name : "", engine.getActive3dAppPid(0, i));
        const size_t length = strlen(item);
        if (used + length + closing > size - 1)
            break;
        memcpy(out + used, item, length + 1);
        used += length;
    }
    snprintf(out + used, size - used, "%s", kAppsClosing);
}

} // namespace quarvel

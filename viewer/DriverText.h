// The primary adapter's driver text: the adapter page's driver field, which
// the OpenGL extension list window ("Drivers Version: ...") and the driver
// column of the benchmark log repeat. NVIDIA drivers read as version (date),
// release number and branch; other drivers as their description; without a
// primary adapter "No graphics driver detected!".
#pragma once
#include <cstdio>
#include <string>

namespace quarvel {

// Over any facade with the engine's driver getters (the engine itself, the
// pages' facade, a test's fake).
template <class Facade>
std::string driverTextOf(const Facade& engine)
{
    const auto text = [](const char* s) { return s ? s : ""; };
    char out[256];
    if (!engine.isPrimaryAdapterFound())
        std::snprintf(out, sizeof out, "%s", "No graphics driver detected!");
    else if (engine.getVendorKind() == 1)  // NVIDIA
        std::snprintf(out, sizeof out, "%s (%s), R%.2f (branch: %s)", text(engine.getDriverVersionString()),
                      text(engine.getDriverDate()), engine.getDriverVersionNumber() * 0.01,
                      text(engine.getDriverBranch()));
    else
        std::snprintf(out, sizeof out, "%s", text(engine.getDriverDescription()));
    return out;
}

// The running engine's (empty while it is not initialised).
std::string viewerDriverText();

} // namespace quarvel

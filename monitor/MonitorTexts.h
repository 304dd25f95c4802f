// Texts of the monitor's tools: the OpenGL/OpenCL versions message, the
// NVIDIA GPU memory text, and the facts they (and the fallback view) are
// built from. Builders are pure; the gather functions ask the engine.
#pragma once

#include <string>

#include "MonitorEngine.h"
#include "MonitorView.h"

namespace orvane {

constexpr size_t kVersionsMessageSize = 256;  // buffer, terminator included
constexpr size_t kMemoryTextSize = 1024;
constexpr size_t kTextPieceSize = 128;

// Empty strings stand for "not given" (the engine's null or empty).
struct VersionsFacts {
    std::string glVersion, glslVersion;
    int extensionCount = 0;
    bool openClProbed = false;  // the probe's result
    bool openClHasDevice = false;
    int openClPlatformCount = 0;
    bool hasPlatformVersion = false;
    std::string platformVersion;
    bool hasPlatformProfile = false;
    std::string platformProfile;
};

struct MemoryFacts {
    bool hasNvxGpuMemoryInfo = false;
    int dedicatedKB = 0, totalAvailableKB = 0, currentAvailableKB = 0, evictionCount = 0, evictedKB = 0;
};

// Appends `piece` to `text`, keeping text within bufferSize - 1 characters.
void appendBounded(std::string& text, const std::string& piece, size_t bufferSize);

std::string buildVersionsMessage(const VersionsFacts& facts);
std::string buildMemoryInfoText(const MemoryFacts& facts);

// Gathering: the OpenCL probe runs only while openClProbed is false, and its
// result is kept in openClProbed.
VersionsFacts gatherVersionsFacts(MonitorEngine& engine, bool& openClProbed);
MemoryFacts gatherMemoryFacts(MonitorEngine& engine);
FallbackFacts gatherFallbackFacts(MonitorEngine& engine, bool& openClProbed);

// Memory counters of record 0 (timer 2): MB values from the NVX counters.
struct MemoryCounters {
    uint32_t totalMB = 0, availableMB = 0, usedMB = 0;
};
MemoryCounters memoryCountersFromKB(int totalAvailableKB, int currentAvailableKB);

// ---- links
struct LinkEntry {
    int command;     // menu command or About button id
    int redirectId;  // id= of the redirect page
    const char* text;
};
const LinkEntry* findLink(int command, bool aboutButton);
std::string linkUrl(int redirectId);

}  // namespace orvane

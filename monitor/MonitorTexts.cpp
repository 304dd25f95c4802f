#include "MonitorTexts.h"

#include <cstdarg>
#include <cstdio>

#include "../resources/orvane_resource.h"
#include "OrvaneProduct.h"

namespace orvane {
namespace {

// Each piece is first formatted into a 128-character buffer.
std::string piece(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string piece(const char* fmt, ...) {
    char buffer[kTextPieceSize];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) buffer[0] = '\0';
    return buffer;
}

std::string orEmpty(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

void appendBounded(std::string& text, const std::string& addition, size_t bufferSize) {
    if (bufferSize == 0) return;
    const size_t limit = bufferSize - 1;
    if (text.size() >= limit) {
        text.resize(limit);
        return;
    }
    text.append(addition, 0, limit - text.size());
}

std::string buildVersionsMessage(const VersionsFacts& f) {
    std::string text;
    auto add = [&text](const std::string& s) { appendBounded(text, s, kVersionsMessageSize); };
    if (!f.glVersion.empty()) {
        add(piece("- OpenGL %s with %d extensions", f.glVersion.c_str(), f.extensionCount));
        if (!f.glslVersion.empty()) add(piece("\n\r- GLSL %s", f.glslVersion.c_str()));
    }
    if (!f.openClProbed) {
        add("\n\r- - OpenCL not supported.");
        return text;
    }
    if (!f.openClHasDevice) return text;
    if (f.openClPlatformCount == 0) {
        add("\n\r- OpenCL detected but no platform found.");
        return text;
    }
    if (!f.hasPlatformVersion) return text;
    if (f.hasPlatformProfile)
        add(piece("\n\r- OpenCL %s %s", f.platformVersion.c_str(), f.platformProfile.c_str()));
    else
        add(piece("\n\r- OpenCL %s", f.platformVersion.c_str()));
    return text;
}

std::string buildMemoryInfoText(const MemoryFacts& f) {
    std::string text;
    auto add = [&text](const std::string& s) { appendBounded(text, s, kMemoryTextSize); };
    add("OpenGL - GPU Memory Information - NVIDIA\n\r");
    if (f.hasNvxGpuMemoryInfo) {
        add(piece("\n\r- Dedicated video memory: %dMB", f.dedicatedKB >> 10));
        add(piece("\n\r- Total available memory: %dMB", f.totalAvailableKB >> 10));
        add(piece("\n\r- Current available memory: %dMB", f.currentAvailableKB >> 10));
        add(piece("\n\r- Eviction count: %d", f.evictionCount));
        add(piece("\n\r- Evicted memory: %dMB", f.evictedKB >> 10));
    } else {
        add("\n\r- GL_NVX_gpu_memory_info is not supported!");
    }
    return text;
}

VersionsFacts gatherVersionsFacts(MonitorEngine& e, bool& openClProbed) {
    VersionsFacts f;
    f.glVersion = orEmpty(e.getGlVersionString());
    if (!f.glVersion.empty()) {
        f.extensionCount = e.getExtensionCount();
        f.glslVersion = orEmpty(e.getGlslVersionString());
    }
    if (!openClProbed) openClProbed = e.probeOpenCl();
    f.openClProbed = openClProbed;
    if (!openClProbed) return f;
    f.openClHasDevice = e.hasOpenClDevice();
    if (!f.openClHasDevice) return f;
    f.openClPlatformCount = e.getOpenClPlatformCount();
    if (f.openClPlatformCount == 0) return f;
    const char* version = e.getOpenClPlatformVersion(0);
    const char* profile = e.getOpenClPlatformProfile(0);
    f.hasPlatformVersion = version != nullptr;
    f.platformVersion = orEmpty(version);
    f.hasPlatformProfile = profile != nullptr;
    f.platformProfile = orEmpty(profile);
    return f;
}

MemoryFacts gatherMemoryFacts(MonitorEngine& e) {
    MemoryFacts f;
    f.hasNvxGpuMemoryInfo = e.hasNvxGpuMemoryInfo();
    if (f.hasNvxGpuMemoryInfo) {
        f.dedicatedKB = e.getNvxDedicatedVideoMemoryKB();
        f.totalAvailableKB = e.getNvxTotalAvailableMemoryKB();
        f.currentAvailableKB = e.getNvxCurrentAvailableMemoryKB();
        f.evictionCount = e.getNvxEvictionCount();
        f.evictedKB = e.getNvxEvictedMemoryKB();
    }
    return f;
}

FallbackFacts gatherFallbackFacts(MonitorEngine& e, bool& openClProbed) {
    FallbackFacts f;
    f.primaryAdapterFound = e.isPrimaryAdapterFound();
    if (!f.primaryAdapterFound) return f;
    f.gpuName = orEmpty(e.getPrimaryGpuName());
    f.driverDescription = orEmpty(e.getDriverDescription());
    f.codename = orEmpty(e.getPrimaryGpuCodename());
    f.bios = orEmpty(e.getBiosVersion());
    f.shaderCores = e.getShaderCoreCount();
    f.tdpWatts = e.getTdpWatts();
    f.memoryMB = e.getVideoMemorySizeMB();
    f.vendorId = e.getVendorId();
    f.deviceId = e.getDeviceId();
    f.glVersion = orEmpty(e.getGlVersionString());
    if (!f.glVersion.empty()) {
        f.glRenderer = orEmpty(e.getGlRenderer());
        f.extensionCount = e.getExtensionCount();
        f.glslVersion = orEmpty(e.getGlslVersionString());
    }
    if (!openClProbed) openClProbed = e.probeOpenCl();
    f.openClProbed = openClProbed;
    if (openClProbed) {
        f.openClHasDevice = e.hasOpenClDevice();
        f.openClPlatformCount = e.getOpenClPlatformCount();
        if (f.openClHasDevice && f.openClPlatformCount != 0)
            f.openClPlatformVersion = orEmpty(e.getOpenClPlatformVersion(0));
    }
    return f;
}

MemoryCounters memoryCountersFromKB(int totalAvailableKB, int currentAvailableKB) {
    MemoryCounters m;
    m.totalMB = static_cast<uint32_t>(totalAvailableKB) >> 10;
    m.availableMB = static_cast<uint32_t>(currentAvailableKB) >> 10;
    // A reading where more is available than in total shows no usage.
    m.usedMB = m.totalMB > m.availableMB ? m.totalMB - m.availableMB : 0;
    return m;
}

const LinkEntry* findLink(int command, bool aboutButton) {
    static const LinkEntry kMenuLinks[] = {
        {IDM_ORVANE_LINK_NEWS, 11, "3D News"},
        {IDM_ORVANE_LINK_HOME, 500, "Orvane homepage"},
        {IDM_ORVANE_LINK_ENGINE, 502, "Pelicor homepage"},
        {IDM_ORVANE_LINK_TOOL1, 201, "Zephrin"},
        {IDM_ORVANE_LINK_TOOL2, 104, "Marrowby"},
        {IDM_ORVANE_LINK_TOOL3, 302, "Ostrel"},
        {IDM_ORVANE_LINK_VIEWER, 401, "Quarvel"},
        {IDM_ORVANE_LINK_TOOL4, 601, "Kelvane"},
    };
    static const LinkEntry kAboutLinks[] = {
        {IDC_ABOUT_HOME_BUTTON, 501, "Orvane homepage"},
        {IDC_ABOUT_ENGINE_BUTTON, 502, "Pelicor homepage"},
    };
    if (aboutButton) {
        for (const auto& l : kAboutLinks)
            if (l.command == command) return &l;
    } else {
        for (const auto& l : kMenuLinks)
            if (l.command == command) return &l;
    }
    return nullptr;
}

std::string linkUrl(int redirectId) {
    char buffer[kTextPieceSize * 2];
    std::snprintf(buffer, sizeof buffer, "http://%s/redirect.php?id=%d", kMakerHost, redirectId);
    return buffer;
}

}  // namespace orvane

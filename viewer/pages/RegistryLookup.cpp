// Finding a name in the registry table of RegistryExtensions.h and wording
// what it requires.
#include <cstdio>
#include <cstring>

#include "pages/RegistryExtensions.h"

namespace quarvel {

namespace {
constexpr size_t kNameCompareLength = 127;
constexpr const char* kVersionPrefixes[] = {"OpenGL ", "Vulkan "};

bool isCoreVersion(const char* text) {
    for (const char* prefix : kVersionPrefixes)
        if (std::strncmp(text, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}
}  // namespace

const RegistryExtension* findRegistryExtension(const char* name) {
    if (!name) return nullptr;
    int low = 0;
    int high = registryExtensionCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int order = std::strncmp(registryExtensions[mid].name, name, kNameCompareLength);
        if (order == 0) return &registryExtensions[mid];
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

void registryRequirementText(const RegistryExtension& ext, char* out, size_t size) {
    if (!out || size == 0) return;
    const char* base = ext.core[0] ? ext.core : ext.api;
    int used = std::snprintf(out, size, "Requires: %s%s%s", base, ext.depends[0] ? " + " : "", ext.depends);
    if (used < 0 || static_cast<size_t>(used) >= size || !ext.promotedTo[0]) return;
    std::snprintf(out + used, size - static_cast<size_t>(used), " / %s %s",
                  isCoreVersion(ext.promotedTo) ? "Core Feature of" : "Promoted to", ext.promotedTo);
}

const char* docUrlOfExtensionLine(const char* line) {
    static const char kVersionText[] = " (version ";
    if (!line) return "";
    while (*line == ' ' || *line == '\t') ++line;
    const char* end = std::strchr(line, ' ');
    if (!end || end == line || std::strncmp(end, kVersionText, sizeof kVersionText - 1) != 0) return "";
    char name[kNameCompareLength + 1];
    const size_t length = static_cast<size_t>(end - line);
    if (length > kNameCompareLength) return "";
    std::memcpy(name, line, length);
    name[length] = '\0';
    const RegistryExtension* ext = findRegistryExtension(name);
    return ext ? ext->docUrl : "";
}

}  // namespace quarvel

/*
 * Splits blank-separated extension strings into names cut to kExtensionNameMax characters, tests
 * membership with strncmp on that length, and merges new names into an existing list without
 * duplicates.
 */
#include "opengl/ExtensionText.h"

#include <cstring>

namespace Pelicornm {

void splitExtensionString(const char* text, std::vector<std::string>* out) {
    if (!text || !out) return;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p && *p != ' ') ++p;
        const size_t len = static_cast<size_t>(p - start);
        if (len > 0) out->emplace_back(start, len < kExtensionNameMax ? len : kExtensionNameMax);
    }
}

bool extensionListed(const std::vector<std::string>& list, const char* name) {
    if (!name) return false;
    for (const auto& e : list)
        if (std::strncmp(e.c_str(), name, kExtensionNameMax) == 0) return true;
    return false;
}

int appendMissingExtensions(std::vector<std::string>* list, const char* text) {
    if (!list) return 0;
    std::vector<std::string> pieces;
    splitExtensionString(text, &pieces);
    int added = 0;
    for (auto& piece : pieces) {
        // Checked against the growing list, so a name repeated within text is appended only once.
        if (extensionListed(*list, piece.c_str())) continue;
        list->push_back(std::move(piece));
        ++added;
    }
    return added;
}

}  // namespace Pelicornm

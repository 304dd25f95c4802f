#include "pages/ExtensionListFill.h"

#include <cstdio>

namespace quarvel {

std::string extensionCountLabel(int count) {
    char text[64];
    std::snprintf(text, sizeof text, "Number of Extensions: %d", count);
    return text;
}

ExtensionInfo describeExtension(const char* selectedName) {
    ExtensionInfo info;
    std::snprintf(info.name, sizeof info.name, "%s", selectedName ? selectedName : "");
    info.row = findExtensionRow(info.name);
    if (info.row < 0) info.registry = findRegistryExtension(info.name);
    if (info.registry) {
        registryRequirementText(*info.registry, info.requirement, sizeof info.requirement);
        info.jumpEnabled = info.registry->docUrl[0] != '\0';
        info.specUrl = info.registry->docUrl;
        return info;
    }
    std::snprintf(info.requirement, sizeof info.requirement, "%s", extensionRequirementText(info.row));
    info.jumpEnabled = extensionHasSpecUrl(info.row);
    info.specUrl = info.jumpEnabled ? extensionDatabase[info.row].specUrl : "";
    return info;
}

bool extensionKnown(const char* name) {
    return findExtensionRow(name) >= 0 || findRegistryExtension(name) != nullptr;
}

}  // namespace quarvel

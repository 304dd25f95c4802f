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
    info.requirement = extensionRequirementText(info.row);
    info.jumpEnabled = extensionHasSpecUrl(info.row);
    info.specUrl = info.jumpEnabled ? extensionDatabase[info.row].specUrl : "";
    return info;
}

}  // namespace quarvel

// What the extension list window (134) and the extension window (136) show,
// as data: the list's items in either mode, its count label, and the info
// for one selected name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pages/ExtensionDatabase.h"
#include "pages/RegistryExtensions.h"

namespace quarvel {

inline const char* textOr(const char* s) { return s ? s : ""; }

// Items of list 1047 in the order they are added (the list box sorts them):
// every database row with showAll, else every extension the driver reports.
template <class Facade>
std::vector<std::string> extensionListItems(const Facade& gl, bool showAll) {
    std::vector<std::string> items;
    if (showAll) {
        for (int i = 0; extensionDatabase[i].name; ++i) items.emplace_back(extensionDatabase[i].name);
    } else {
        const int n = gl.getExtensionCount();
        for (int i = 0; i < n; ++i) {
            const char* name = gl.getExtensionName(i);
            if (name) items.emplace_back(name);
        }
    }
    return items;
}

// Label 1046.
std::string extensionCountLabel(int count);

// What the extension window shows for a selected name: the built-in
// table's first row with it, as that row says; else the registry table's row
// (its requirement worded by registryRequirementText); else "Requires: N.A."
// and no link.
struct ExtensionInfo {
    static constexpr int kNameSize = 128;
    static constexpr int kRequirementSize = 256;
    char name[kNameSize] = {};   // edit 1048 (the selected name, at most 127 characters)
    int row = -1;                // first database row with the name, -1 when none
    const RegistryExtension* registry = nullptr;  // registry row, only when row is -1
    char requirement[kRequirementSize] = {};      // text 1049
    bool jumpEnabled = false;    // button 1050
    const char* specUrl = "";    // what button 1050 opens
};

ExtensionInfo describeExtension(const char* selectedName);

// Whether the extension window knows the name: a built-in row or a registry
// row has it.
bool extensionKnown(const char* name);

// Label 1236 of the OpenGL page: how many of the driver's extensions the
// extension window knows and how many it does not.
struct ExtensionCoverage {
    int known = 0;
    int unknown = 0;
};

template <class Facade>
ExtensionCoverage extensionCoverage(const Facade& gl) {
    ExtensionCoverage c;
    const int n = gl.getExtensionCount();
    for (int i = 0; i < n; ++i) {
        const char* name = gl.getExtensionName(i);
        if (!name) continue;
        if (extensionKnown(name))
            ++c.known;
        else
            ++c.unknown;
    }
    return c;
}

}  // namespace quarvel

// What the extension list window (134) and the extension window (136) show,
// as data: the list's items in either mode, its count label, and the info
// for one selected name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pages/ExtensionDatabase.h"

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

// What the extension window shows for a selected name.
struct ExtensionInfo {
    static constexpr int kNameSize = 128;
    char name[kNameSize] = {};   // edit 1048 (the selected name, at most 127 characters)
    int row = -1;                // first database row with the name, -1 when none
    const char* requirement = "";  // text 1049
    bool jumpEnabled = false;    // button 1050
    const char* specUrl = "";    // what button 1050 opens
};

ExtensionInfo describeExtension(const char* selectedName);

}  // namespace quarvel

// Extension strings as drivers and runtimes hand them out: names separated by
// blanks, kept as a list of names of at most 127 characters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Pelicornm {

constexpr size_t kExtensionNameMax = 127;

// Appends every blank-separated name of text (null is empty) to out, each cut
// to 127 characters, in order. The last name counts whether or not a blank
// follows it; runs of blanks give no empty names.
void splitExtensionString(const char* text, std::vector<std::string>* out);

// True when an entry of list equals name, compared on at most 127 characters.
bool extensionListed(const std::vector<std::string>& list, const char* name);

// Appends each name of text that list does not hold yet; returns how many
// were appended.
int appendMissingExtensions(std::vector<std::string>* list, const char* text);

}  // namespace Pelicornm

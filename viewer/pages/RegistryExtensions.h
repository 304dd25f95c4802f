// Every extension the Khronos registries know (OpenGL, OpenGL ES, WGL, GLX,
// Vulkan): what it depends on, what it became and where its text in the
// registry is. The extension window answers from it for a name the built-in table
// (ExtensionDatabase.h) lacks. The data is in RegistryExtensions.cpp,
// written by tools/make_extension_tables.py; nothing is read at run time.
#pragma once

#include <cstddef>

namespace quarvel {

struct RegistryExtension {
    const char* name;        // as drivers report it
    const char* api;         // "OpenGL", "OpenGL or OpenGL ES", "WGL", "GLX", "Vulkan instance", ...
    const char* core;        // core version it needs ("Vulkan 1.1"); empty for OpenGL, whose registry does not say
    const char* depends;     // extensions it needs, " + " between them; may be empty
    const char* promotedTo;  // core version ("OpenGL 3.0", "Vulkan 1.1") or extension it became; may be empty
    const char* docUrl;      // its text in the registry; empty when the registry has none
};

// Sorted by name in byte order (strcmp), every name once.
extern const RegistryExtension registryExtensions[];
extern const int registryExtensionCount;

// The row with the name, compared on at most 127 characters (the names a
// driver reports are held in 127); null when none has it (or name is null).
const RegistryExtension* findRegistryExtension(const char* name);

// "Requires: " + the core version (else the API) + " + " and each extension
// it depends on, then " / Core Feature of <version>" or " / Promoted to
// <extension>" when it was promoted; written into out (bounded, always
// terminated).
void registryRequirementText(const RegistryExtension& ext, char* out, size_t size);

// The registry text of the extension a details line lists ("\tNAME (version
// N)", blanks or tabs before it): the registry row's address; empty for any
// other line, an unknown name or a row without one.
const char* docUrlOfExtensionLine(const char* line);

}  // namespace quarvel

// Thin layer over the NVAPI library: loading it by name and resolving entry
// points by interface ID.
#pragma once

#include "nvidia/NvidiaBlocks.h"

namespace Pelicornm {

// The library the build loads: "nvapi64.dll" in 64-bit builds, "nvapi.dll" in 32-bit ones.
const char* nvapiLibraryName();

// Loads the library (never unloaded) and returns its nvapi_QueryInterface,
// null when the library or the export is missing.
nvapi::QueryInterfaceFn loadNvapiQueryInterface();

// Replaces the library's nvapi_QueryInterface with `query` (null: the
// library again), so tests can answer it in memory; returns the previous one.
nvapi::QueryInterfaceFn setNvapiQueryInterfaceOverride(nvapi::QueryInterfaceFn query);

// Resolves every entry point discovery and the readers use; each one the
// library does not know stays null.
void resolveNvapiEntryPoints(nvapi::QueryInterfaceFn query, NvapiEntryPoints& api);

}  // namespace Pelicornm

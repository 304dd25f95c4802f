// Thin layer over nvml.dll: finding it where NVIDIA's drivers install it and
// resolving its entry points by name.
#pragma once

#include "nvidia/NvidiaBlocks.h"

namespace Pelicornm {

// Loads nvml.dll from the system folder, else from
// %ProgramFiles%\NVIDIA Corporation\NVSMI, and resolves the entry points into
// block.api (each one the library lacks stays null). False when neither
// place has a library that loads.
bool loadNvmlLibrary(NvmlBlock& block);
// Unloads the library (after closeNvml).
void unloadNvmlLibrary(NvmlBlock& block);

// Replaces the library with `api` (null: the library again), so tests can
// answer NVML in memory; returns the previous replacement.
const NvmlEntryPoints* setNvmlEntryPointsOverride(const NvmlEntryPoints* api);

}  // namespace Pelicornm

// Pieces shared by the simulated AMD runtimes (ADL and ATIDL).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "SimProfile.h"
#include "amd/AdlApi.h"

namespace amdsim {

// Lower-case base name of a module without its extension ("atiadlxx").
std::string moduleBaseName(HMODULE module);

// Removes the named exports from the module's export name table, so that
// GetProcAddress no longer finds them by name; the table stays sorted.
// Returns the number removed.
int hideExports(HMODULE module, const std::vector<std::string>& names);

// A level "engine MHz / memory MHz / vddc V" of a `levels` list; each part
// may be a live value.
struct Level {
    double engineMHz = 0, memoryMHz = 0, volts = 0;
};
std::vector<Level> parseLevels(const sim::Section& s, const char* key, double t);
// The ADL record of a level (clocks in 10 kHz units, vddc in millivolts).
adl::ADLODPerformanceLevel toAdlLevel(const Level& level);

// "min, max, step" in the given unit (scale turns it into ADL's unit).
adl::ADLODParameterRange parseRange(const sim::Section& s, const char* key, double scale,
                                    const adl::ADLODParameterRange& def);

// Writes text into an ADL field of `size` bytes. A terminated copy normally;
// with `unterminated`, the field is filled completely (the text repeated as
// needed) and no terminator is written, as a misbehaving driver might.
void putText(char* field, size_t size, const std::string& text, bool unterminated);

// Result code a profile key asks for (0 when absent).
int resultOf(const sim::Section* s, const char* key);

}  // namespace amdsim

// The profile file that every simulated vendor runtime reads.
//
// Format (text, one setting per line):
//   # comment                 blank lines and lines starting with # or ; are ignored
//   [section]                 starts a section; a name may repeat (one per GPU)
//   key = value               inside a section; keys keep their order
// A live value is written "base ~ amplitude / period": it swings smoothly
// around base by up to amplitude, once per period seconds (default 20), with a
// phase taken from the section so that GPUs move differently. "62" alone is a
// fixed value.
//
// The file is named by the environment variable QUARVEL_SIM_PROFILE.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sim {

struct Section {
    std::string name;
    int ordinal = 0;  // position among the sections of the same name
    std::vector<std::pair<std::string, std::string>> values;

    bool has(const std::string& key) const;
    std::string str(const std::string& key, const std::string& def = std::string()) const;
    long long integer(const std::string& key, long long def = 0) const;  // decimal or 0x hex
    double number(const std::string& key, double def = 0.0) const;
    bool flag(const std::string& key, bool def = false) const;           // 1/0, yes/no, on/off, true/false
    std::vector<std::string> list(const std::string& key) const;        // comma separated, trimmed
    // A live value at time t seconds (see the format above).
    double live(const std::string& key, double def, double t) const;
};

struct Profile {
    std::vector<Section> sections;
    bool loaded = false;
    std::string error;

    bool parse(const std::string& text);
    bool loadFile(const std::string& path);
    const Section* first(const std::string& name) const;
    std::vector<const Section*> all(const std::string& name) const;
};

// The process's profile, read from the file named by QUARVEL_SIM_PROFILE
// (empty when the variable is unset or the file cannot be read). The variable
// is looked at on every call and the file read again when it names another
// one. Not thread-safe against a concurrent change of the variable.
const Profile& profile();
// Seconds since the process loaded the profile (monotonic).
double now();
// Value of a live setting "base ~ amplitude / period" at time t.
double liveValue(const std::string& text, double def, double t, double phase);

}  // namespace sim

// The UI driver's language: steps, their arguments, and the pure helpers the
// driver uses to read them (numbers, colours, key chords, window filters,
// expectations, result escaping). Nothing here calls Win32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uidriver {

struct Arg {
    std::string key;
    std::string value;
};

struct Step {
    std::string name;
    std::vector<Arg> args;
    std::string origin;  // "argument 4" or "smoke.txt:12", for messages

    bool has(const std::string& key) const;
    // Last value given for key (a key may repeat, e.g. env=), or fallback.
    std::string get(const std::string& key, const std::string& fallback = std::string()) const;
    std::vector<std::string> getAll(const std::string& key) const;
};

struct Options {
    int defaultTimeoutMs = 10000;
    bool keepProcesses = false;  // leave started programs running at the end
    bool help = false;
};

struct Program {
    Options options;
    std::vector<Step> steps;
};

// Description of one step kind: the keys it takes. Keys in `required` must be
// present; every key must be in `required` or `optional`.
struct StepSpec {
    std::string name;
    std::string required;  // space-separated keys
    std::string optional;  // space-separated keys
    std::string summary;
};
const std::vector<StepSpec>& stepSpecs();
const StepSpec* findStepSpec(const std::string& name);
std::string usageText();

// Splits one script line into tokens: blanks separate, double quotes group
// (a quote may start in the middle of a token: key="a b"), and inside quotes
// \" and \\ stand for " and \. Other backslashes stay, so Windows paths can be
// written as they are. Returns false with a message on an unclosed quote.
bool tokenizeLine(const std::string& line, std::vector<std::string>& tokens, std::string& error);

// Turns tokens into steps: a token without '=' names a new step, the
// key=value tokens after it are its arguments. Unknown steps, unknown keys,
// missing required keys and arguments before the first step are errors.
// Steps are appended to `steps`; their origin is originPrefix and the number
// of their token, counting the first token as firstNumber.
bool parseTokens(const std::vector<std::string>& tokens, const std::string& originPrefix, size_t firstNumber,
                 std::vector<Step>& steps, std::string& error);

// One step per line; blank lines and lines starting with '#' are skipped.
bool parseScript(const std::string& text, const std::string& fileName, std::vector<Step>& steps, std::string& error);

// The driver's command line (arguments after the program name, UTF-8).
// Options: --script FILE (its steps are inserted at that place), --timeout MS,
// --keep, --help. readFile returns false when the file cannot be read.
using FileReader = bool (*)(const std::string& path, std::string& contents);
bool parseCommandLine(const std::vector<std::string>& args, FileReader readFile, Program& program, std::string& error);

// Validates a step against its rule (also used for steps built in code).
bool validateStep(const Step& step, std::string& error);

// Values.
bool parseInt(const std::string& text, long long& value);  // decimal or 0x hex, optional sign
bool parseBool(const std::string& text, bool& value);      // 1/0, yes/no, true/false, on/off
bool parseDouble(const std::string& text, double& value);
struct Rgb {
    int r = 0, g = 0, b = 0;
};
bool parseColour(const std::string& text, Rgb& colour);  // "118,185,0" or "#76B900"
std::string formatColour(const Rgb& colour);             // "118,185,0"

// Key chords for the keys step: "alt+?", "ctrl+shift+f4", "enter", "a".
struct KeyChord {
    bool ctrl = false, alt = false, shift = false, win = false;
    unsigned vk = 0;       // virtual key when a named key was given
    char32_t ch = 0;       // character when a single character was given
    std::string text;      // the chord as written, for messages
};
bool parseKeySequence(const std::string& text, std::vector<KeyChord>& chords, std::string& error);
unsigned namedKeyCode(const std::string& lowerName);  // 0 when unknown

// UTF-8 helpers.
bool decodeUtf8(const std::string& text, std::u32string& out);
std::string encodeUtf8(char32_t c);

// A Unix path (/work/x) becomes its Wine drive path (Z:\work\x); other paths
// are returned unchanged.
std::string toWindowsPath(const std::string& path);

// Result values are one line: backslash, CR, LF, tab and other control
// characters are written as escapes (\\, \r, \n, \t, \xHH).
std::string escapeValue(const std::string& value);

// expect= (exact), contains=, glob= (* and ?): returns false with a message
// naming what was wanted and what was found.
bool checkExpectations(const Step& step, const std::string& value, std::string& error);
// min= and max= on a number.
bool checkRange(const Step& step, double value, std::string& error);
bool globMatch(const std::string& pattern, const std::string& text);

// Window facts and the filter of the wait steps.
struct WindowFacts {
    std::uintptr_t handle = 0;
    unsigned long pid = 0;
    std::string className;
    std::string title;
    bool visible = false;
    std::uintptr_t owner = 0;
};
struct WindowFilter {
    unsigned long pid = 0;  // 0: any process
    std::string title;      // exact
    std::string titleContains;
    std::string className;  // exact, case-insensitive
    std::uintptr_t owner = 0;
    bool needVisible = true;
    std::vector<std::uintptr_t> exclude;
};
bool windowMatches(const WindowFilter& filter, const WindowFacts& facts);
std::string describeFilter(const WindowFilter& filter);

}  // namespace uidriver

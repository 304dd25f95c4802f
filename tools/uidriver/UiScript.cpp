#include "UiScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace uidriver {

namespace {

const char* const kRegionKeys = " win screen client x y w h";
const char* const kTextChecks = " key expect contains glob";

std::vector<StepSpec> buildSpecs() {
    const std::string region = kRegionKeys;
    const std::string checks = kTextChecks;
    const std::string waitKeys = "pid any-process title title-contains class owner visible new timeout as" + checks;
    return {
        {"start", "exe", "args cwd env key", "start a program; prints pid=N"},
        {"attach", "", "pid title title-contains class timeout as key",
         "take a running program by its window (or pid) as the current process"},
        {"wait-window", "", waitKeys, "wait for a top-level window of the current process; prints window=TITLE"},
        {"wait-dialog", "", waitKeys, "wait-window for a new dialog (class #32770) of the current process"},
        {"wait-gone", "", "win timeout key", "wait until a window is destroyed"},
        {"use", "win", "key", "make a named window the current one"},
        {"list-windows", "", "any-process key", "list top-level windows (handle, class, title)"},
        {"controls", "", "visible win" + checks, "list the child controls (id, class, text); visible=1: only those shown"},
        {"title", "", "win" + checks, "window title"},
        {"window-size", "", "win" + checks, "window rectangle size WxH"},
        {"client-size", "", "win" + checks, "client area size WxH"},
        {"window-rect", "", "win" + checks, "window rectangle left,top,right,bottom"},
        {"text", "id", "win" + checks, "text of a control by id (WM_GETTEXT)"},
        {"wait-text", "id not", "win timeout key", "wait until a control reads something else than not="},
        {"enabled", "id", "win" + checks, "whether a control is enabled: 1 or 0"},
        {"statics", "", "win sep" + checks, "texts of every static control, joined by sep (default \" | \")"},
        {"items", "id", "win sep" + checks, "items of a list box or combo box"},
        {"checked", "id", "win" + checks, "check state of a button: 0, 1 or 2 (indeterminate)"},
        {"menu-text", "id", "win" + checks, "text of a menu item by command id"},
        {"menu-items", "", "win" + checks, "every command item of the window's menu as id:text"},
        {"command", "id", "win notify key", "post WM_COMMAND (menu command or control notification)"},
        {"click", "id", "win key", "click a button by id (BM_CLICK)"},
        {"select", "id index", "win key", "select an item of a list box or combo box and notify its parent"},
        {"click-at", "x y", "win button double via key", "click at client coordinates"},
        {"click-control", "id", "win button double via key",
         "move the pointer to the middle of a control and click there"},
        {"keys", "seq", "win via key", "send key chords, e.g. seq=\"alt+? enter\""},
        {"type", "text", "win via key", "type text into the focused control"},
        {"child", "has-id", "win visible as key",
         "make current the first window inside the current one that holds a control has-id (visible=1: shown)"},
        {"set-text", "id text", "win key", "set a control's text (WM_SETTEXT), e.g. an edit box"},
        {"focus", "", "win key", "bring a window to the foreground"},
        {"close", "", "win key", "post WM_CLOSE to a window"},
        {"syscommand", "cmd", "win key", "title-bar command: minimize, maximize, restore (sent) or close (posted)"},
        {"wait-exit", "", "timeout key expect min max", "wait for the current process to end; prints exit_code=N"},
        {"kill", "", "code key", "terminate the current process"},
        {"wait-idle", "", "timeout key", "wait until the current process waits for input"},
        {"sleep", "ms", "key", "pause"},
        {"screenshot", "file", region.substr(1) + " key",
         "save the window (or screen=1, client=1, x y w h) as a 24-bit BMP"},
        {"region-hash", "", region.substr(1) + checks, "hash of the pixels of a region"},
        {"pixel", "x y", "win screen client tolerance" + checks, "colour at a point: R,G,B"},
        {"pixel-stats", "", region.substr(1) + " colour tolerance key min max",
         "pixel count, distinct colours, dominant colour, share of colour="},
        {"watch-changes", "", region.substr(1) + " ms interval key min max",
         "count how often a region's pixels change during ms"},
        {"wait-change", "", region.substr(1) + " timeout interval key",
         "wait until a region's pixels change"},
    };
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool containsWord(const std::string& list, const std::string& word) {
    for (const std::string& w : splitWords(list)) {
        if (w == word) return true;
    }
    return false;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isStepToken(const std::string& token) { return token.find('=') == std::string::npos; }

}  // namespace

bool Step::has(const std::string& key) const {
    for (const Arg& a : args) {
        if (a.key == key) return true;
    }
    return false;
}

std::string Step::get(const std::string& key, const std::string& fallback) const {
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->key == key) return it->value;
    }
    return fallback;
}

std::vector<std::string> Step::getAll(const std::string& key) const {
    std::vector<std::string> out;
    for (const Arg& a : args) {
        if (a.key == key) out.push_back(a.value);
    }
    return out;
}

const std::vector<StepSpec>& stepSpecs() {
    static const std::vector<StepSpec> rules = buildSpecs();
    return rules;
}

const StepSpec* findStepSpec(const std::string& name) {
    for (const StepSpec& s : stepSpecs()) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

std::string usageText() {
    std::string out =
        "usage: uidriver [--timeout MS] [--keep] [--script FILE] STEP [key=value ...] [STEP ...]\n"
        "Runs the steps in order and prints one key=value line per step.\n"
        "Exit code: 0 all steps passed, 1 a step failed, 2 bad command line or script.\n\nsteps:\n";
    for (const StepSpec& s : stepSpecs()) {
        char line[512];
        std::string keys;
        for (const std::string& w : splitWords(s.required)) keys += " " + w + "=";
        for (const std::string& w : splitWords(s.optional)) keys += " [" + w + "=]";
        snprintf(line, sizeof line, "  %-14s %s\n  %-14s  %s\n", s.name.c_str(), s.summary.c_str(), "", keys.c_str());
        out += line;
    }
    return out;
}

bool tokenizeLine(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
    tokens.clear();
    std::string cur;
    bool inToken = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            inToken = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inToken) tokens.push_back(cur);
            cur.clear();
            inToken = false;
        } else {
            cur += c;
            inToken = true;
        }
    }
    if (quoted) {
        error = "unclosed quote";
        return false;
    }
    if (inToken) tokens.push_back(cur);
    return true;
}

bool validateStep(const Step& step, std::string& error) {
    const StepSpec* rule = findStepSpec(step.name);
    if (!rule) {
        error = step.origin + ": unknown step \"" + step.name + "\" (uidriver --help lists them)";
        return false;
    }
    for (const Arg& a : step.args) {
        if (!containsWord(rule->required, a.key) && !containsWord(rule->optional, a.key)) {
            error = step.origin + ": step " + step.name + " takes no key \"" + a.key + "\"";
            return false;
        }
    }
    for (const std::string& need : splitWords(rule->required)) {
        if (!step.has(need)) {
            error = step.origin + ": step " + step.name + " needs " + need + "=";
            return false;
        }
    }
    return true;
}

bool parseTokens(const std::vector<std::string>& tokens, const std::string& originPrefix, size_t firstNumber,
                 std::vector<Step>& steps, std::string& error) {
    bool open = false;
    Step cur;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (isStepToken(t)) {
            if (open) {
                if (!validateStep(cur, error)) return false;
                steps.push_back(cur);
            }
            cur = Step();
            cur.name = t;
            cur.origin = originPrefix + std::to_string(firstNumber + i);
            open = true;
            continue;
        }
        size_t eq = t.find('=');
        if (!open) {
            error = originPrefix + std::to_string(firstNumber + i) + ": \"" + t + "\" comes before any step";
            return false;
        }
        if (eq == 0) {
            error = cur.origin + ": argument \"" + t + "\" has no key";
            return false;
        }
        cur.args.push_back({t.substr(0, eq), t.substr(eq + 1)});
    }
    if (open) {
        if (!validateStep(cur, error)) return false;
        steps.push_back(cur);
    }
    return true;
}

bool parseScript(const std::string& text, const std::string& fileName, std::vector<Step>& steps, std::string& error) {
    std::string body = text;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    std::istringstream in(body);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = fileName + ":" + std::to_string(number);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> tokens;
        std::string err;
        if (!tokenizeLine(line, tokens, err)) {
            error = where + ": " + err;
            return false;
        }
        if (!isStepToken(tokens[0])) {
            error = where + ": a line starts with a step name, not \"" + tokens[0] + "\"";
            return false;
        }
        Step step;
        step.name = tokens[0];
        step.origin = where;
        for (size_t i = 1; i < tokens.size(); ++i) {
            size_t eq = tokens[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                error = where + ": expected key=value, found \"" + tokens[i] + "\"";
                return false;
            }
            step.args.push_back({tokens[i].substr(0, eq), tokens[i].substr(eq + 1)});
        }
        if (!validateStep(step, error)) return false;
        steps.push_back(step);
    }
    return true;
}

bool parseCommandLine(const std::vector<std::string>& args, FileReader readFile, Program& program, std::string& error) {
    program = Program();
    std::vector<std::string> pending;  // step tokens since the last option
    size_t pendingStart = 0;           // index of pending[0] in args
    auto flush = [&]() {
        if (!parseTokens(pending, "argument ", pendingStart + 1, program.steps, error)) return false;
        pending.clear();
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 2 && a.compare(0, 2, "--") == 0 && a.find('=') == std::string::npos) {
            if (!flush()) return false;
            if (a == "--help") {
                program.options.help = true;
            } else if (a == "--keep") {
                program.options.keepProcesses = true;
            } else if (a == "--timeout" || a == "--script") {
                if (i + 1 >= args.size()) {
                    error = a + " needs a value";
                    return false;
                }
                const std::string& v = args[++i];
                if (a == "--timeout") {
                    long long ms = 0;
                    if (!parseInt(v, ms) || ms <= 0 || ms > 24LL * 3600 * 1000) {
                        error = "--timeout wants milliseconds, not \"" + v + "\"";
                        return false;
                    }
                    program.options.defaultTimeoutMs = static_cast<int>(ms);
                } else {
                    std::string contents;
                    if (!readFile || !readFile(v, contents)) {
                        error = "cannot read script " + v;
                        return false;
                    }
                    std::vector<Step> parsed;
                    if (!parseScript(contents, v, parsed, error)) return false;
                    program.steps.insert(program.steps.end(), parsed.begin(), parsed.end());
                }
            } else {
                error = "unknown option " + a;
                return false;
            }
            pendingStart = i + 1;
            continue;
        }
        pending.push_back(a);
    }
    if (!flush()) return false;
    if (program.steps.empty() && !program.options.help) {
        error = "no steps given (uidriver --help lists them)";
        return false;
    }
    return true;
}

bool parseInt(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    const char* digits = (s[0] == '-' || s[0] == '+') ? s + 1 : s;
    // Decimal, or hexadecimal after 0x; a leading 0 never means octal.
    const int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
    if (!std::isxdigit(static_cast<unsigned char>(digits[base == 16 ? 2 : 0]))) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, base);
    if (errno != 0 || end == s || *end != '\0') return false;
    value = v;
    return true;
}

bool parseBool(const std::string& text, bool& value) {
    const std::string t = lower(text);
    if (t == "1" || t == "yes" || t == "true" || t == "on") {
        value = true;
        return true;
    }
    if (t == "0" || t == "no" || t == "false" || t == "off") {
        value = false;
        return true;
    }
    return false;
}

bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
    value = v;
    return true;
}

bool parseColour(const std::string& text, Rgb& colour) {
    if (!text.empty() && text[0] == '#') {
        if (text.size() != 7) return false;
        for (size_t i = 1; i < 7; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        }
        unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
        colour.r = static_cast<int>((v >> 16) & 0xFF);
        colour.g = static_cast<int>((v >> 8) & 0xFF);
        colour.b = static_cast<int>(v & 0xFF);
        return true;
    }
    int parts[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t next = text.find(',', pos);
        if ((i < 2) != (next != std::string::npos)) return false;
        std::string piece = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        long long v = 0;
        if (!parseInt(piece, v) || v < 0 || v > 255) return false;
        parts[i] = static_cast<int>(v);
        pos = next + 1;
    }
    colour.r = parts[0];
    colour.g = parts[1];
    colour.b = parts[2];
    return true;
}

std::string formatColour(const Rgb& c) {
    char buf[32];
    snprintf(buf, sizeof buf, "%d,%d,%d", c.r, c.g, c.b);
    return buf;
}

unsigned namedKeyCode(const std::string& n) {
    struct Named {
        const char* name;
        unsigned vk;
    };
    // Win32 virtual-key codes.
    static const Named table[] = {
        {"enter", 0x0D},    {"return", 0x0D},  {"tab", 0x09},      {"esc", 0x1B},     {"escape", 0x1B},
        {"space", 0x20},    {"backspace", 0x08}, {"bs", 0x08},     {"delete", 0x2E},  {"del", 0x2E},
        {"insert", 0x2D},   {"ins", 0x2D},     {"home", 0x24},     {"end", 0x23},     {"pageup", 0x21},
        {"pgup", 0x21},     {"pagedown", 0x22}, {"pgdn", 0x22},    {"up", 0x26},      {"down", 0x28},
        {"left", 0x25},     {"right", 0x27},   {"apps", 0x5D},     {"menu", 0x12},    {"alt", 0x12},
        {"ctrl", 0x11},     {"control", 0x11}, {"shift", 0x10},    {"win", 0x5B},     {"plus", 0xBB},
        {"comma", 0xBC},    {"minus", 0xBD},   {"period", 0xBE},   {"printscreen", 0x2C}, {"pause", 0x13},
    };
    for (const Named& e : table) {
        if (n == e.name) return e.vk;
    }
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        long long k = 0;
        if (parseInt(n.substr(1), k) && k >= 1 && k <= 24) return static_cast<unsigned>(0x70 + k - 1);
    }
    return 0;
}

bool decodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return true;
}

std::string encodeUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool parseKeySequence(const std::string& text, std::vector<KeyChord>& chords, std::string& error) {
    chords.clear();
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        KeyChord chord;
        chord.text = token;
        // Split on '+', but a '+' that is the last character is the key.
        std::vector<std::string> parts;
        std::string cur;
        for (size_t i = 0; i < token.size(); ++i) {
            if (token[i] == '+' && !cur.empty()) {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += token[i];
            }
        }
        if (cur.empty()) {
            error = "key chord \"" + token + "\" has no key";
            return false;
        }
        parts.push_back(cur);
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            const std::string m = lower(parts[i]);
            if (m == "ctrl" || m == "control") {
                chord.ctrl = true;
            } else if (m == "alt") {
                chord.alt = true;
            } else if (m == "shift") {
                chord.shift = true;
            } else if (m == "win") {
                chord.win = true;
            } else {
                error = "unknown modifier \"" + parts[i] + "\" in \"" + token + "\"";
                return false;
            }
        }
        const std::string& key = parts.back();
        std::u32string cps;
        if (decodeUtf8(key, cps) && cps.size() == 1) {
            chord.ch = cps[0];
        } else {
            chord.vk = namedKeyCode(lower(key));
            if (chord.vk == 0) {
                error = "unknown key \"" + key + "\" in \"" + token + "\"";
                return false;
            }
        }
        chords.push_back(chord);
    }
    if (chords.empty()) {
        error = "empty key sequence";
        return false;
    }
    return true;
}

std::string toWindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || (path.size() > 1 && path[1] == '/')) return path;
    std::string out = "Z:";
    for (char c : path) out += (c == '/') ? '\\' : c;
    return out;
}

std::string escapeValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool globMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool checkExpectations(const Step& step, const std::string& value, std::string& error) {
    const std::string shown = "\"" + escapeValue(value) + "\"";
    for (const std::string& e : step.getAll("expect")) {
        if (value != e) {
            error = "expected \"" + escapeValue(e) + "\", found " + shown;
            return false;
        }
    }
    for (const std::string& c : step.getAll("contains")) {
        if (value.find(c) == std::string::npos) {
            error = "expected text containing \"" + escapeValue(c) + "\", found " + shown;
            return false;
        }
    }
    for (const std::string& g : step.getAll("glob")) {
        if (!globMatch(g, value)) {
            error = "expected text matching \"" + escapeValue(g) + "\", found " + shown;
            return false;
        }
    }
    return true;
}

bool checkRange(const Step& step, double value, std::string& error) {
    char buf[160];
    for (const char* which : {"min", "max"}) {
        if (!step.has(which)) continue;
        double limit = 0;
        if (!parseDouble(step.get(which), limit)) {
            error = std::string(which) + "= wants a number, not \"" + step.get(which) + "\"";
            return false;
        }
        bool isMin = which[1] == 'i';
        if (isMin ? value < limit : value > limit) {
            snprintf(buf, sizeof buf, "value %g is %s the %s %g", value, isMin ? "below" : "above",
                     isMin ? "minimum" : "maximum", limit);
            error = buf;
            return false;
        }
    }
    return true;
}

bool windowMatches(const WindowFilter& f, const WindowFacts& w) {
    if (f.pid != 0 && w.pid != f.pid) return false;
    if (f.needVisible && !w.visible) return false;
    if (!f.title.empty() && w.title != f.title) return false;
    if (!f.titleContains.empty() && w.title.find(f.titleContains) == std::string::npos) return false;
    if (!f.className.empty() && lower(w.className) != lower(f.className)) return false;
    if (f.owner != 0 && w.owner != f.owner) return false;
    return std::find(f.exclude.begin(), f.exclude.end(), w.handle) == f.exclude.end();
}

std::string describeFilter(const WindowFilter& f) {
    std::string s = "a";
    s += f.needVisible ? " visible" : "";
    s += " window";
    if (!f.className.empty()) s += " of class \"" + f.className + "\"";
    if (!f.title.empty()) s += " titled \"" + f.title + "\"";
    if (!f.titleContains.empty()) s += " with \"" + f.titleContains + "\" in its title";
    if (f.pid != 0) s += " of process " + std::to_string(f.pid);
    if (f.owner != 0) s += " owned by the given window";
    if (!f.exclude.empty()) s += " (not one already named)";
    return s;
}

}  // namespace uidriver

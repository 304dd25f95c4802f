// The UI driver's step language and its pure helpers.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "UiImage.h"
#include "UiScript.h"

using namespace uidriver;

namespace {

// In-memory file table that fakeRead serves; tests add entries before parsing, and as a
// namespace-level map its entries stay for later tests in the same run.
std::map<std::string, std::string> gFiles;

// Reader handed to parseCommandLine in place of disk access; it returns false for any path not in
// gFiles, which is how the "cannot read script" error is reached, and it writes contents only on
// success.
bool fakeRead(const std::string& path, std::string& contents) {
    auto it = gFiles.find(path);
    if (it == gFiles.end()) return false;
    contents = it->second;
    return true;
}

// Every command-line test goes through this wrapper, so --script paths resolve against gFiles.
bool parseArgs(const std::vector<std::string>& args, Program& p, std::string& err) {
    return parseCommandLine(args, fakeRead, p, err);
}

}  // namespace

TEST(UiDriverTokenize, QuotesGroupAndKeepWindowsBackslashes) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // Quotes group text and are removed, keeping inner spaces such as the two leading ones in
    // args; a backslash escapes a quote or another backslash but is kept literally before other
    // characters, so Windows paths survive; "" gives an empty value, and a whitespace-only line
    // succeeds with no tokens.
    const Case cases[] = {
        {"  start   exe=a.exe  ", {"start", "exe=a.exe"}},
        {"text id=1002 expect=\"Orvane v0.4.4 [x]\"", {"text", "id=1002", "expect=Orvane v0.4.4 [x]"}},
        {"start exe=\"C:\\Program Files\\x.exe\"", {"start", "exe=C:\\Program Files\\x.exe"}},
        {"title expect=\"say \\\"hi\\\" \\\\ ok\"", {"title", "expect=say \"hi\" \\ ok"}},
        {"start args=\"  /detailed_view\"", {"start", "args=  /detailed_view"}},
        {"sleep ms=\"\"", {"sleep", "ms="}},
        {"\t\r", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        std::string err;
        ASSERT_TRUE(tokenizeLine(c.line, tokens, err)) << c.line << ": " << err;
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
    std::vector<std::string> tokens;
    std::string err;
    // An unterminated quote fails, and the error must mention the quote.
    EXPECT_FALSE(tokenizeLine("title expect=\"open", tokens, err));
    EXPECT_NE(err.find("quote"), std::string::npos);
}

TEST(UiDriverCommandLine, StepsStartAtTokensWithoutEquals) {
    Program p;
    std::string err;
    // Options start with -- and may also follow the steps, as --keep does here; each token without
    // '=' opens a new step, and key=value tokens attach to the step before them.
    ASSERT_TRUE(parseArgs({"--timeout", "2500", "start", "exe=/work/b/bin/x.exe", "args=--a=1 --b", "env=A=1",
                           "env=B=2", "wait-window", "timeout=100", "as=main", "menu-text", "id=32771",
                           "expect=Detailed mode", "--keep"},
                          p, err))
        << err;
    EXPECT_EQ(p.options.defaultTimeoutMs, 2500);
    EXPECT_TRUE(p.options.keepProcesses);
    ASSERT_EQ(p.steps.size(), 3u);
    EXPECT_EQ(p.steps[0].name, "start");
    EXPECT_EQ(p.steps[0].get("args"), "--a=1 --b");  // split at the first '=' only
    // A repeated key keeps every value in order through getAll, while get returns a single value.
    EXPECT_EQ(p.steps[0].getAll("env"), (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_EQ(p.steps[1].get("as"), "main");
    EXPECT_EQ(p.steps[2].get("expect"), "Detailed mode");
    // Messages name the argument position of the step.
    EXPECT_EQ(p.steps[0].origin, "argument 3");
    // Origins count arguments from 1: start is the third token (index 2), and menu-text, at index
    // 10, is "argument 11".
    EXPECT_EQ(p.steps[2].origin, "argument 11");
}

TEST(UiDriverCommandLine, ScriptStepsAreInsertedInPlace) {
    // The script mixes leading non-text bytes, a comment, a blank line, a CRLF ending and an
    // indented comment, none of which may become steps.
    gFiles["s.txt"] =
        "\xEF\xBB\xBF# a comment\n"
        "\n"
        "wait-window title-contains=\"Orvane v\" as=main\r\n"
        "   # indented comment\n"
        "click id=1\n";
    Program p;
    std::string err;
    // The script's steps are spliced in where --script appears, between start and sleep.
    ASSERT_TRUE(parseArgs({"start", "exe=x.exe", "--script", "s.txt", "sleep", "ms=10"}, p, err)) << err;
    ASSERT_EQ(p.steps.size(), 4u);
    EXPECT_EQ(p.steps[0].name, "start");
    EXPECT_EQ(p.steps[1].name, "wait-window");
    EXPECT_EQ(p.steps[1].get("title-contains"), "Orvane v");
    EXPECT_EQ(p.steps[1].origin, "s.txt:3");
    EXPECT_EQ(p.steps[2].origin, "s.txt:5");
    EXPECT_EQ(p.steps[3].name, "sleep");
    // sleep is the fifth token, so the --script token and its path still count toward argument
    // numbering.
    EXPECT_EQ(p.steps[3].origin, "argument 5");
}

TEST(UiDriverCommandLine, MistakesAreReportedBeforeAnythingRuns) {
    gFiles["bad.txt"] = "sleep ms=1\nclick 1001\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message only needs to appear as a substring of err; parsing fails before any step could
    // run.
    const Case cases[] = {
        {{}, "no steps"},
        {{"id=3"}, "before any step"},
        {{"clik", "id=3"}, "unknown step \"clik\""},
        {{"click"}, "needs id="},
        {{"click", "id=3", "colour=1"}, "takes no key \"colour\""},
        {{"sleep", "=5"}, "has no key"},
        {{"--timeout", "soon", "sleep", "ms=1"}, "--timeout wants"},
        {{"--timeout"}, "needs a value"},
        {{"--script", "missing.txt"}, "cannot read script missing.txt"},
        {{"--script", "bad.txt"}, "bad.txt:2: expected key=value"},
        {{"--frobnicate"}, "unknown option"},
    };
    for (const Case& c : cases) {
        Program p;
        std::string err;
        EXPECT_FALSE(parseArgs(c.args, p, err)) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << "wanted \"" << c.message << "\" in \"" << err << "\"";
    }
    Program p;
    std::string err;
    // --help alone succeeds and sets the flag, whereas empty arguments fail with "no steps".
    EXPECT_TRUE(parseArgs({"--help"}, p, err));
    EXPECT_TRUE(p.options.help);
}

TEST(UiDriverCommandLine, EveryStepIsDocumentedAndItsRequiredKeysAreAllowed) {
    const std::string usage = usageText();
    for (const StepSpec& s : stepSpecs()) {
        // The usage text must list each step name indented by two spaces and followed by a space.
        EXPECT_NE(usage.find("  " + s.name + " "), std::string::npos) << s.name;
        Step step;
        step.name = s.name;
        step.origin = "t";
        std::string err;
        // A step with required keys has to fail validation while it has no arguments.
        if (!s.required.empty()) {
            EXPECT_FALSE(validateStep(step, err)) << s.name;
        }
        std::string w;
        std::istringstream in(s.required);
        while (in >> w) step.args.push_back({w, "1"});
        step.args.push_back({"key", "renamed"});  // every step can rename its output
        EXPECT_TRUE(validateStep(step, err)) << err;
    }
}

TEST(UiDriverValues, NumbersBooleansAndColours) {
    long long v = 0;
    EXPECT_TRUE(parseInt("32771", v) && v == 32771);
    EXPECT_TRUE(parseInt("0x8003", v) && v == 0x8003);
    EXPECT_TRUE(parseInt("-5", v) && v == -5);
    EXPECT_TRUE(parseInt("010", v) && v == 10);  // never octal
    EXPECT_TRUE(parseInt("08", v) && v == 8);
    // Rejected: empty, trailing junk, decimals, a bare 0x, a lone minus, a sign after the prefix
    // and leading whitespace.
    for (const char* bad : {"", "12a", "x", "1.5", "0x", "-", "0x-5", " 5"}) EXPECT_FALSE(parseInt(bad, v)) << bad;

    bool b = false;
    // Boolean words are matched without regard to case, as "Yes" shows.
    EXPECT_TRUE(parseBool("Yes", b) && b);
    EXPECT_TRUE(parseBool("0", b) && !b);
    EXPECT_FALSE(parseBool("maybe", b));

    Rgb c;
    // Two colour forms round-trip to a decimal triple: "r,g,b", and # with six hex digits, where
    // D1, 00 and 08 give 209, 0 and 8.
    EXPECT_TRUE(parseColour("118,185,0", c));
    EXPECT_EQ(formatColour(c), "118,185,0");
    EXPECT_TRUE(parseColour("#D10008", c));
    EXPECT_EQ(formatColour(c), "209,0,8");
    // Wrong component counts, a component above 255, five hex digits and non-hex characters are
    // all rejected.
    for (const char* bad : {"1,2", "1,2,3,4", "256,0,0", "#12345", "#GG0000", "a,b,c", ""}) {
        EXPECT_FALSE(parseColour(bad, c)) << bad;
    }
}

TEST(UiDriverKeys, ChordsWithModifiersCharactersAndNamedKeys) {
    std::vector<KeyChord> k;
    std::string err;
    // Chords are separated by spaces and modifiers are joined with '+'; "ctrl++" is ctrl with the
    // '+' character; printable characters go in ch and named keys in vk.
    ASSERT_TRUE(parseKeySequence("alt+? ctrl+shift+F4 enter a ctrl++ \xC3\xBC", k, err)) << err;
    ASSERT_EQ(k.size(), 6u);
    EXPECT_TRUE(k[0].alt && !k[0].ctrl && !k[0].shift);
    EXPECT_EQ(k[0].ch, U'?');
    EXPECT_TRUE(k[1].ctrl && k[1].shift);
    EXPECT_EQ(k[1].vk, 0x73u);  // VK_F4
    // enter maps to virtual key 0x0D.
    EXPECT_EQ(k[2].vk, 0x0Du);
    EXPECT_EQ(k[3].ch, U'a');
    EXPECT_TRUE(k[4].ctrl);
    EXPECT_EQ(k[4].ch, U'+');
    EXPECT_EQ(k[5].ch, U'\u00FC');
    // Rejected: an empty sequence, an unknown modifier, a modifier with no key, an unknown key
    // name and f25.
    for (const char* bad : {"", "hyper+a", "ctrl+", "alt+nosuchkey", "f25"}) {
        EXPECT_FALSE(parseKeySequence(bad, k, err)) << bad;
    }
}

TEST(UiDriverText, PathsEscapesGlobsAndExpectations) {
    // An absolute POSIX path gets the Z: drive and backslashes; drive paths, relative paths and
    // paths starting with two slashes are returned unchanged.
    EXPECT_EQ(toWindowsPath("/work/build/bin/gpu.exe"), "Z:\\work\\build\\bin\\gpu.exe");
    EXPECT_EQ(toWindowsPath("C:\\x\\y.exe"), "C:\\x\\y.exe");
    EXPECT_EQ(toWindowsPath("rel/x.bmp"), "rel/x.bmp");
    EXPECT_EQ(toWindowsPath("//server/share"), "//server/share");

    // The monitor's versions message uses LF then CR between lines.
    EXPECT_EQ(escapeValue("- OpenGL 4.1\n\r- GLSL\t1.5 C:\\x\x01"), "- OpenGL 4.1\\n\\r- GLSL\\t1.5 C:\\\\x\\x01");
    EXPECT_EQ(escapeValue("54.0\xC2\xB0" "C"), "54.0\xC2\xB0" "C");  // UTF-8 passes unchanged

    // '*' matches any run of characters, including an empty one, and '?' matches exactly one
    // character.
    EXPECT_TRUE(globMatch("Orvane v0.4.4 [*@*]", "Orvane v0.4.4 [Mar 30 2011@21:06:57]"));
    EXPECT_TRUE(globMatch("a?c*", "abc"));
    EXPECT_FALSE(globMatch("a?c", "ac"));
    // The pattern has to cover the whole string, so a trailing x cannot match inside "abc".
    EXPECT_FALSE(globMatch("*x", "abc"));

    Step s;
    s.name = "text";
    // Every expectation key must hold; the second text passes contains but fails the glob, and err
    // names the failing pattern.
    s.args = {{"contains", "GPU"}, {"glob", "*temp*"}};
    std::string err;
    EXPECT_TRUE(checkExpectations(s, "- GPU temp.: 54.0", err));
    EXPECT_FALSE(checkExpectations(s, "- GPU load", err));
    EXPECT_NE(err.find("*temp*"), std::string::npos);
    s.args = {{"expect", "a\nb"}};
    // expect compares the whole text, so a newline never matches a space.
    EXPECT_FALSE(checkExpectations(s, "a b", err));
    EXPECT_NE(err.find("a\\nb"), std::string::npos);  // shown escaped

    // min and max are inclusive: 2 passes, while 1 and 6 fail.
    s.args = {{"min", "2"}, {"max", "5"}};
    EXPECT_TRUE(checkRange(s, 2, err));
    EXPECT_FALSE(checkRange(s, 1, err));
    EXPECT_NE(err.find("below the minimum"), std::string::npos);
    EXPECT_FALSE(checkRange(s, 6, err));
}

TEST(UiDriverWindows, FilterMatchesProcessTitleClassOwnerAndExclusions) {
    WindowFacts box;
    box.handle = 0x20;
    box.pid = 42;
    box.className = "#32770";
    box.title = "About Orvane";
    box.visible = true;
    box.owner = 0x10;

    WindowFilter f;
    f.pid = 42;
    f.className = "#32770";
    EXPECT_TRUE(windowMatches(f, box));
    f.titleContains = "About";
    EXPECT_TRUE(windowMatches(f, box));
    // title has to equal the whole window title, so "About" fails where titleContains "About"
    // passed.
    f.title = "About";  // exact title must match whole
    EXPECT_FALSE(windowMatches(f, box));
    f.title.clear();
    // The owner handle must be exactly equal.
    f.owner = 0x11;
    EXPECT_FALSE(windowMatches(f, box));
    f.owner = 0x10;
    // A handle in exclude never matches, even when every other field does.
    f.exclude = {0x20};
    EXPECT_FALSE(windowMatches(f, box));
    f.exclude.clear();
    f.pid = 43;
    EXPECT_FALSE(windowMatches(f, box));
    f.pid = 0;  // any process
    EXPECT_TRUE(windowMatches(f, box));
    // By default invisible windows are rejected; clearing needVisible lets them match.
    box.visible = false;
    EXPECT_FALSE(windowMatches(f, box));
    f.needVisible = false;
    EXPECT_TRUE(windowMatches(f, box));
    WindowFilter byClass;
    byClass.className = "orvanewindow";  // class names compare without case
    box.className = "OrvaneWindow";
    box.visible = true;
    EXPECT_TRUE(windowMatches(byClass, box));
}

TEST(UiDriverImage, BmpRoundTripKeepsPixelsAndRowPadding) {
    // Width 3: rows of 9 bytes padded to 12 in the file.
    Image img = makeImage(3, 2, Rgb{0, 0, 0});
    img.set(0, 0, Rgb{255, 0, 0});
    img.set(2, 1, Rgb{118, 185, 0});
    const std::vector<std::uint8_t> bmp = encodeBmp24(img);
    // A 54-byte header plus 2 stored rows of 12 bytes gives 78 bytes.
    ASSERT_EQ(bmp.size(), 54u + 12u * 2u);
    EXPECT_EQ(bmp[0], 'B');
    // Byte offset 28 holds the bit count per pixel.
    EXPECT_EQ(bmp[28], 24);  // bits per pixel
    // Bottom-up: the first stored row is the image's last; pixels are B, G, R.
    EXPECT_EQ(bmp[54 + 6], 0);
    EXPECT_EQ(bmp[54 + 7], 185);
    EXPECT_EQ(bmp[54 + 8], 118);
    // Pixel (0,0) is in the second stored row, starting at 54 + 12; its red byte is at +2 and
    // holds 255.
    EXPECT_EQ(bmp[54 + 12 + 2], 255);
    Image back;
    ASSERT_TRUE(decodeBmp24(bmp, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgb, img.rgb);
    // One missing byte is enough to make decoding fail.
    std::vector<std::uint8_t> cut(bmp.begin(), bmp.end() - 1);
    EXPECT_FALSE(decodeBmp24(cut, back));
}

TEST(UiDriverImage, StatsHashesAndDifferences) {
    // A header bar: 10x4 of the fill colour with a 1-pixel grey border row.
    Image img = makeImage(10, 4, Rgb{118, 185, 0});
    for (int x = 0; x < 10; ++x) img.set(x, 0, Rgb{80, 80, 80});
    const Rgb fill{118, 185, 0};
    // With tolerance 0 only exact fill pixels count: 30 of 40, so both the dominant share and the
    // match share are 0.75.
    PixelStats s = pixelStats(img, &fill, 0);
    EXPECT_EQ(s.pixels, 40);
    EXPECT_EQ(s.distinct, 2);
    EXPECT_EQ(formatColour(s.dominant), "118,185,0");
    EXPECT_DOUBLE_EQ(s.dominantShare, 0.75);
    EXPECT_DOUBLE_EQ(s.matchShare, 0.75);
    const Rgb near{120, 183, 2};
    // Each channel of near differs from the fill by 2, so tolerance 1 matches nothing and
    // tolerance 2 matches the 30 fill pixels.
    EXPECT_DOUBLE_EQ(pixelStats(img, &near, 1).matchShare, 0.0);
    EXPECT_DOUBLE_EQ(pixelStats(img, &near, 2).matchShare, 0.75);
    EXPECT_NE(formatPixelStats(s, true).find("match:0.7500"), std::string::npos);

    Image part;
    // The crop starts at row 1, below the grey row, so every pixel in it is fill; the second
    // rectangle runs past the 10-pixel width and is refused.
    ASSERT_TRUE(crop(img, 2, 1, 3, 3, part));
    EXPECT_EQ(pixelStats(part, &fill, 0).matchShare, 1.0);
    EXPECT_FALSE(crop(img, 8, 0, 3, 1, part));

    Image other = img;
    EXPECT_EQ(regionHash(img), regionHash(other));
    EXPECT_EQ(differingPixels(img, other), 0);
    // Changing one pixel changes the hash, and the difference count becomes 1.
    other.set(9, 3, Rgb{0, 0, 0});
    EXPECT_NE(regionHash(img), regionHash(other));
    EXPECT_EQ(differingPixels(img, other), 1);
    // Same pixels in another shape are another region.
    Image a = makeImage(2, 3, Rgb{1, 1, 1}), b = makeImage(3, 2, Rgb{1, 1, 1});
    EXPECT_NE(regionHash(a), regionHash(b));
    // Images of different sizes are not compared pixel by pixel; differingPixels returns -1.
    EXPECT_EQ(differingPixels(a, b), -1);
}

// The texts of the update check and the validation submission: field
// encoding, e-mail check, versions, tokens, the vd record, the requests and
// the server option.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "net/HttpText.h"
#include "net/UpdateCheck.h"
#include "net/Validation.h"

using namespace quarvel;

namespace {

// Splits on every '|' and keeps empty fields, so n bars give n+1 fields: "a||b" yields "a", "" and
// "b", and an empty text yields one empty field. This lets the field counts below catch a missing
// or extra separator.
std::vector<std::string> splitPipes(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        // When no bar is left, npos makes substr take the rest of the text, which becomes the last
        // field.
        fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

// A machine as the engine would describe it.
ValidationSources sampleMachine()
{
    // Numbers 2 to 20 hold 100 + i, so each number's position in the vd value can be checked from
    // its value alone. Numbers 0 and 1 are then given their own values.
    ValidationSources s;
    for (int i = 0; i < 21; ++i)
        s.numbers[i] = 100 + i;
    s.numbers[0] = 4318;  // 0x10DE
    s.numbers[1] = 4232;
    s.biosVersion = "70.10.17.00.01";
    s.gpuCodename = "GF110";
    s.glRenderer = "GeForce GTX 580 (Fermi)";
    s.displayDeviceString = "NVIDIA GeForce GTX 580";
    s.driverDescription = "NVIDIA GeForce GTX 580";
    s.glVersion = "4.1.0";
    s.glslVersion = "4.10 NVIDIA via Cg compiler";
    s.cpuName = "Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz";
    s.osDescription = "Windows 7 64-bit build 7601 [Service Pack 1]";
    s.macFound = true;
    s.macAddress = "00-1F-3C-4A-5B-6C";
    return s;
}

// Keeps the filled record next to its pipe-split vd value, so a test can check either one.
struct Submission {
    ValidationRecord record;
    std::vector<std::string> fields;
};

// Fills a zeroed record from the sources with the form's e-mail and name and
// builds the vd value.
void buildSubmission(const ValidationSources& sources, const char* email, const char* name, Submission& out)
{
    // Zeroing the whole record first means a Submission can be reused, as the e-mail and name test
    // does, without bytes left over from the earlier build. The form's e-mail and name are written
    // before fillValidationRecordFrom runs, and fields 30 and 31 are expected to carry them.
    memset(&out.record, 0, sizeof(out.record));
    snprintf(out.record.email, sizeof(out.record.email), "%s", email);
    snprintf(out.record.userName.source, sizeof(out.record.userName.source), "%s", name);
    fillValidationRecordFrom(sources, out.record);
    out.fields = splitPipes(buildValidationValue(out.record));
}

} // namespace

// Spaces become %20. Parentheses, underscores, '+', ',', ';', ':', quotes, '&', '=', '?', '|' and
// tab are dropped, while letters, digits, '.', '/', '-' and '@' are kept. An empty source gives
// "NULL", but "()" gives an empty result, so "NULL" depends on the source being empty, not on the
// output.
TEST(NetEncodeField, SpacesBecomePercent20AndPunctuationIsDropped)
{
    struct Case {
        const char* source;
        const char* encoded;
    };
    const Case cases[] = {
        {"GeForce GTX 580 (Fermi)", "GeForce%20GTX%20580%20Fermi"},
        {"", "NULL"},
        {"Anonymous", "Anonymous"},
        {"a_b+c,d;e:f\"g'h&i=j?k|l\tm", "abcdefghijklm"},
        {"http://x.example/a-b@c.d", "http//x.example/a-b@c.d"},
        {"4.10 NVIDIA via Cg compiler", "4.10%20NVIDIA%20via%20Cg%20compiler"},
        {"()", ""},
        {"  ", "%20%20"},
    };
    for (const Case& c : cases) {
        char out[kFieldEncodedSize];
        encodeField(c.source, kEncodeLimit, out);
        EXPECT_STREQ(out, c.encoded) << c.source;
    }
}

// 300 spaces, of which only 127 are read. Each space grows to three characters, so the expected
// text is 381 characters. Filling the buffer with 'Z' first makes any write past kFieldEncodedSize
// show up at the byte checked last.
TEST(NetEncodeField, ReadsAtMost127CharactersAndNeverOverflows)
{
    std::string spaces(300, ' ');
    char out[kFieldEncodedSize + 16];
    memset(out, 'Z', sizeof(out));
    encodeField(spaces.c_str(), kEncodeLimit, out);
    std::string expected;
    for (int i = 0; i < 127; ++i)
        expected += "%20";
    EXPECT_EQ(std::string(out), expected);
    EXPECT_EQ(out[kFieldEncodedSize], 'Z');  // 381 characters and the zero fill exactly the field
}

// Any character other than a letter, digit, '@', '.' or '-' rejects the text, including a trailing
// newline. An '@' is required, but nothing is checked around it, so "@" alone passes. A null
// pointer is rejected.
TEST(NetEmail, AcceptsLettersDigitsAtDotAndDashOnly)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"john.doe-1@example.com", true},
        {"A@B", true},
        {"john_doe@example.com", false},
        {"john+tag@example.com", false},
        {"john doe@example.com", false},
        {"john.example.com", false},
        {"", false},
        {"@", true},
        {"x@y.com\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidEmail(c.text), c.valid) << c.text;
    EXPECT_FALSE(isValidEmail(nullptr));
}

// The reply's bracketed version is compared against 1.11.1: 1 means newer, 0 means not newer. The
// comparison goes field by field, so "[1.10.300]" gives 0 because the minor 10 decides before the
// patch. Only the first bracket counts, so "[9.9.9]" after "[1.11.1]" is ignored. The bracket may
// follow an HTTP header.
TEST(NetUpdateReply, ComparesMajorMinorPatchInOrder)
{
    struct Case {
        const char* reply;
        int result;
        int major, minor, patch;
    };
    const Case cases[] = {
        {"[1.11.1]", 0, 1, 11, 1},
        {"[1.11.2]", 1, 1, 11, 2},
        {"[2.0.0]", 1, 2, 0, 0},
        {"[1.10.9]", 0, 1, 10, 9},
        // a field above 255 does not spill into the next one
        {"[0.300.0]", 0, 0, 300, 0},
        {"[1.10.300]", 0, 1, 10, 300},
        {"[1.12.0]", 1, 1, 12, 0},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\n[1.11.2]", 1, 1, 11, 2},
        {"version [1.11.1] and [9.9.9]", 0, 1, 11, 1},
    };
    for (const Case& c : cases) {
        Version v;
        // The length comes from strlen, because readUpdateReply reads only as many bytes as it is
        // told were received.
        EXPECT_EQ(readUpdateReply(c.reply, static_cast<int>(strlen(c.reply)), v), c.result) << c.reply;
        EXPECT_EQ(v.major, c.major) << c.reply;
        EXPECT_EQ(v.minor, c.minor) << c.reply;
        EXPECT_EQ(v.patch, c.patch) << c.reply;
    }
}

TEST(NetUpdateReply, NoBracketOrNoReplyFailsAndFieldsThatDoNotConvertKeepTheirValues)
{
    // Starting from 1.11.5 shows which fields a reply overwrites and which keep their earlier
    // values.
    Version v;
    v.major = 1;
    v.minor = 11;
    v.patch = 5;
    const char* noBracket = "HTTP/1.1 200 OK\r\n\r\n1.11.2";
    // A bare version without brackets, an empty reply and a null pointer each return -1 and leave
    // v as it was.
    EXPECT_EQ(readUpdateReply(noBracket, static_cast<int>(strlen(noBracket)), v), -1);
    EXPECT_EQ(readUpdateReply("", 0, v), -1);
    EXPECT_EQ(readUpdateReply(nullptr, 5, v), -1);
    EXPECT_EQ(v.patch, 5);
    // "[2.x]" converts the major only: 2.11.5
    EXPECT_EQ(readUpdateReply("[2.x]", 5, v), 1);
    EXPECT_EQ(v.major, 2);
    EXPECT_EQ(v.minor, 11);
    EXPECT_EQ(v.patch, 5);
    // the bracket beyond the received length is not read
    EXPECT_EQ(readUpdateReply("abc[1.11.2]", 3, v), -1);
}

// Result 1 formats the version as major.minor.patch, and result -1 names the host it could not
// reach. The text for result 0 is not checked here.
TEST(NetUpdateWindow, TextsOfBothResults)
{
    Version v;
    v.major = 1;
    v.minor = 11;
    v.patch = 2;
    EXPECT_EQ(updateWindowText(1, v, "www.halvern-works.example"), "A newer version is available: 1.11.2");
    EXPECT_EQ(updateWindowText(-1, v, "www.halvern-works.example"),
              "Unable to connect to www.halvern-works.example. Check for Update failed.");
    EXPECT_EQ(updateWindowCaption(), "Quarvel - Check For Update");
}

// The token runs from the first '[' to the next ']' after it. "]x[abc" therefore has no token, and
// "[a]b]" stops at "a". An empty token and "_NULL_" do not count as success. Filling with 'Z'
// first shows that a failed extraction still writes a terminated empty string.
TEST(NetToken, BetweenTheFirstBracketAndTheNextClosingOne)
{
    struct Case {
        const char* reply;
        const char* token;
        bool success;
    };
    const Case cases[] = {
        {"[12345]", "12345", true},
        {"HTTP/1.1 200 OK\r\n\r\n<html>[98765]</html>", "98765", true},
        {"[_NULL_]", "_NULL_", false},
        {"[]", "", false},
        {"no bracket at all", "", false},
        {"", "", false},
        {"[12345", "", false},
        {"]x[abc", "", false},
        {"]x[abc]", "abc", true},
        {"[a]b]", "a", true},
    };
    for (const Case& c : cases) {
        char token[kTokenCapacity];
        memset(token, 'Z', sizeof(token));
        extractToken(c.reply, token, sizeof(token));
        EXPECT_STREQ(token, c.token) << c.reply;
        EXPECT_EQ(tokenMeansSuccess(token), c.success) << c.reply;
    }
}

// A 700-character token in a buffer of kTokenCapacity keeps 511 characters plus its terminator.
// The 8 extra guard bytes show that nothing is written at index kTokenCapacity.
TEST(NetToken, LongTokenKeeps511Characters)
{
    std::string reply = "[" + std::string(700, 'x') + "]";
    char token[kTokenCapacity + 8];
    memset(token, 'Z', sizeof(token));
    extractToken(reply.c_str(), token, kTokenCapacity);
    EXPECT_EQ(strlen(token), 511u);
    EXPECT_EQ(token[kTokenCapacity], 'Z');
}

// A reply is complete once the body after the blank line holds Content-Length bytes, or once a '['
// is closed by a later ']'. The header name matches in lower case with no space before the value.
// "X-Content-Length" does not count, and a ']' before the '[' does not complete the reply.
TEST(NetReplyComplete, ContentLengthOrClosingBracket)
{
    struct Case {
        const char* data;
        bool complete;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\n[1.1", false},
        {"HTTP/1.1 200 OK\r\n\r\n[1.11.1]", true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true},
        {"HTTP/1.1 200 OK\r\ncontent-length:0\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 0\r\n\r\n", false},
        {"]bad[", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyIsComplete(c.data, strlen(c.data)), c.complete) << c.data;
}

// The requests are compared byte for byte. The update check's agent reads "_v1.11.1" while the
// validation request's reads "_1.11.1". The vd value is inserted as given, with its pipes
// unescaped.
TEST(NetRequests, UpdateCheckAndValidationLinesByteForByte)
{
    EXPECT_EQ(buildUpdateRequest("www.halvern-works.example"),
              "GET /quarvel/quarvel_version.php HTTP/1.1\r\n"
              "Host: www.halvern-works.example\r\n"
              "User-Agent: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
              "Referer: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
              "\r\n");
    EXPECT_EQ(buildValidationRequest("www.halvern-works.example", "1|2"),
              "GET /gpu/db/validate.php?vd=1|2 HTTP/1.1\r\n"
              "Host: www.halvern-works.example\r\n"
              "User-Agent: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
              "Referer: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
              "\r\n");
    // Port 80 is left out of the Host value, and any other port is appended after a colon.
    EXPECT_EQ(hostHeaderValue("www.halvern-works.example", 80), "www.halvern-works.example");
    EXPECT_EQ(hostHeaderValue("127.0.0.1", 8080), "127.0.0.1:8080");
}

TEST(NetServer, OptionAndSetterAcceptHostAndPortOnly)
{
    // The server is shared global state, so each case starts from resetUpdateServer. A rejected
    // value must then leave the default host and port 80 in place, which shows a rejection changes
    // nothing.
    resetUpdateServer();
    EXPECT_STREQ(updateServerHost(), "www.halvern-works.example");
    EXPECT_EQ(updateServerPort(), 80);

    struct Case {
        const char* value;
        bool accepted;
        const char* host;
        int port;
    };
    // The host may hold letters, digits, dots and underscores, and an optional port must be all
    // digits from 1 to 65535. An empty host, CR or LF, '/' and brackets are rejected.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"mirror.example", true, "mirror.example", 80},
        {"mirror_1.example:65535", true, "mirror_1.example", 65535},
        {"host:", false, nullptr, 0},
        {"host:0", false, nullptr, 0},
        {"host:65536", false, nullptr, 0},
        {"host:80x", false, nullptr, 0},
        {":80", false, nullptr, 0},
        {"", false, nullptr, 0},
        {"evil\r\nX-Injected: 1", false, nullptr, 0},
        {"a/b", false, nullptr, 0},
        {"[::1]:80", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        resetUpdateServer();
        EXPECT_EQ(setUpdateServer(c.value), c.accepted) << c.value;
        EXPECT_STREQ(updateServerHost(), c.accepted ? c.host : "www.halvern-works.example") << c.value;
        EXPECT_EQ(updateServerPort(), c.accepted ? c.port : 80) << c.value;
    }
    // Hosts of up to 255 characters are accepted, and 256 are rejected.
    EXPECT_FALSE(setUpdateServer(std::string(256, 'a').c_str()));
    EXPECT_TRUE(setUpdateServer(std::string(255, 'a').c_str()));

    resetUpdateServer();
    // The option is found among other switches and applied. It fails when absent, when its value
    // starts with a space, or on null, and after those failures the host stays the default.
    EXPECT_TRUE(applyUpdateServerOption("/gl32 /update_server=127.0.0.1:5000 /cl_cpu"));
    EXPECT_STREQ(updateServerHost(), "127.0.0.1");
    EXPECT_EQ(updateServerPort(), 5000);
    resetUpdateServer();
    EXPECT_FALSE(applyUpdateServerOption("/gl32 /cl_cpu"));
    EXPECT_FALSE(applyUpdateServerOption("/update_server= 127.0.0.1"));
    EXPECT_FALSE(applyUpdateServerOption(nullptr));
    EXPECT_STREQ(updateServerHost(), "www.halvern-works.example");

    // the viewer's command line reads it among its other options
    parseCommandLine("/gl32 /update_server=mirror.example:8080 /cl_cpu");
    EXPECT_STREQ(updateServerHost(), "mirror.example");
    EXPECT_EQ(updateServerPort(), 8080);
    resetUpdateServer();
}

TEST(NetMacAddress, UpperCaseHexPairsJoinedByDashes)
{
    const unsigned char six[] = {0x00, 0x1f, 0x3c, 0x4a, 0x5b, 0x6c};
    const unsigned char eight[] = {0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89};
    char out[kMacAddressSize];
    // Each byte becomes two upper-case hex digits with dashes between them. One byte gives "00"
    // and zero bytes give an empty string.
    formatMacBytes(six, 6, out, sizeof(out));
    EXPECT_STREQ(out, "00-1F-3C-4A-5B-6C");
    formatMacBytes(eight, 8, out, sizeof(out));
    EXPECT_STREQ(out, "AB-CD-EF-01-23-45-67-89");
    formatMacBytes(six, 1, out, sizeof(out));
    EXPECT_STREQ(out, "00");
    formatMacBytes(six, 0, out, sizeof(out));
    EXPECT_STREQ(out, "");
    char small[9];
    // With a 9-byte buffer only two pairs and a trailing dash are kept.
    formatMacBytes(six, 6, small, sizeof(small));
    EXPECT_STREQ(small, "00-1F-");

    ValidationSources noAdapter = sampleMachine();
    // Without an adapter, field 32 carries six zero pairs instead of the machine's address.
    noAdapter.macFound = false;
    Submission s;
    buildSubmission(noAdapter, "", "Anonymous", s);
    ASSERT_EQ(s.fields.size(), 33u);
    EXPECT_EQ(s.fields[32], "00-00-00-00-00-00");
}

TEST(NetMacAddress, SystemAdapterListGivesTheFormOrFails)
{
    char out[kMacAddressSize];
    // The result depends on the machine's adapters, so only the text from result 0 is checked. In
    // it every third character is a dash and the rest are upper-case hex digits.
    int result = formatMacAddress(out, sizeof(out));
    ASSERT_TRUE(result == 0 || result == 1 || result == 2);
    if (result == 0) {
        std::string mac = out;
        for (size_t i = 0; i < mac.size(); ++i) {
            if (i % 3 == 2)
                EXPECT_EQ(mac[i], '-') << mac;
            else
                EXPECT_TRUE(isxdigit(static_cast<unsigned char>(mac[i])) && !islower(mac[i])) << mac;
        }
    }
}

TEST(NetValidationRecord, ThirtyThreeFieldsWithoutOpenClDevices)
{
    Submission s;
    // Without OpenCL devices there are 21 numbers in fields 0 to 20 and 12 texts in fields 21 to
    // 32.
    buildSubmission(sampleMachine(), "", "", s);
    ASSERT_EQ(s.fields.size(), 33u);
    EXPECT_EQ(s.fields[0], "4318");
    EXPECT_EQ(s.fields[1], "4232");
    for (int i = 2; i < 21; ++i)
        EXPECT_EQ(s.fields[i], std::to_string(100 + i)) << i;
    // An empty e-mail stays empty while an empty name becomes "NULL", so only the name goes
    // through the field encoding. "(R)" and "(TM)" lose their parentheses.
    const std::vector<std::string> texts = {
        "70.10.17.00.01",                              // biosVersion
        "IntelR%20CoreTM%20i7%20CPU%20920%20@%202.67GHz",  // cpuName
        "4.10%20NVIDIA%20via%20Cg%20compiler",          // glslVersion
        "GF110",                                       // gpuCodename
        "NVIDIA%20GeForce%20GTX%20580",                 // driverDescription
        "4.1.0",                                       // glVersion
        "Windows%207%2064-bit%20build%207601%20Service%20Pack%201",  // osDescription
        "NVIDIA%20GeForce%20GTX%20580",                 // displayDeviceString
        "GeForce%20GTX%20580%20Fermi",                  // glRenderer
        "",                                            // email, empty between two pipes
        "NULL",                                        // empty name
        "00-1F-3C-4A-5B-6C",                           // macAddress
    };
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(s.fields[21 + i], texts[i]) << "field " << 21 + i;
}

TEST(NetValidationRecord, EmailRawNameEncodedAndEmptyTextsSendNull)
{
    ValidationSources machine = sampleMachine();
    // Emptying these three sources turns fields 21, 23 and 26 into "NULL".
    machine.biosVersion = "";
    machine.glVersion = "";
    machine.glslVersion = "";
    Submission s;
    buildSubmission(machine, "john.doe@example.com", "Anonymous", s);
    ASSERT_EQ(s.fields.size(), 33u);
    EXPECT_EQ(s.fields[21], "NULL");
    EXPECT_EQ(s.fields[23], "NULL");
    EXPECT_EQ(s.fields[26], "NULL");
    EXPECT_EQ(s.fields[30], "john.doe@example.com");
    EXPECT_EQ(s.fields[31], "Anonymous");
    // Reusing s works because buildSubmission zeroes the record first. The name's spaces become
    // %20.
    buildSubmission(machine, "", "Jane Q. Public", s);
    EXPECT_EQ(s.fields[31], "Jane%20Q.%20Public");
}

TEST(NetValidationRecord, ThirtySixFieldsAndTheLastGpuDeviceOfPlatformZeroWins)
{
    ValidationSources machine = sampleMachine();
    // A first platform with devices switches the form to 36 fields. Fields 33 to 35 come from one
    // device: its third and fourth values and its encoded version text.
    machine.clFirstPlatformHasDevices = true;
    // The third entry, the last whose type includes 4, supplies fields 33 to 35. It wins over the
    // earlier type-4 entry, and the type-8 entry after it is not used.
    machine.clDevices = {
        {4, "OpenCL 1.0 CUDA", 16, 1544},
        {2, "OpenCL 1.1 CPU", 8, 2670},
        {4 | 1, "OpenCL 1.1 (second GPU)", 15, 1401},
        {8, "OpenCL 1.0 accelerator", 2, 100},
    };
    Submission s;
    buildSubmission(machine, "a@b.c", "Anonymous", s);
    ASSERT_EQ(s.fields.size(), 36u);
    EXPECT_EQ(s.fields[32], "00-1F-3C-4A-5B-6C");
    EXPECT_EQ(s.fields[33], "15");
    EXPECT_EQ(s.fields[34], "1401");
    EXPECT_EQ(s.fields[35], "OpenCL%201.1%20second%20GPU");

    // platform 0 with devices but none of them a GPU: the 36-field form with
    // empty OpenCL fields
    machine.clDevices = {{2, "OpenCL 1.1 CPU", 8, 2670}};
    buildSubmission(machine, "", "Anonymous", s);
    ASSERT_EQ(s.fields.size(), 36u);
    EXPECT_EQ(s.fields[33], "0");
    EXPECT_EQ(s.fields[34], "0");
    EXPECT_EQ(s.fields[35], "NULL");
}

TEST(NetValidationRecord, LongSourceTextsAreCutTo127Characters)
{
    ValidationSources machine = sampleMachine();
    // The 200-character source is cut to 127 characters: 100 'a' and 27 'b'.
    machine.cpuName = std::string(100, 'a') + std::string(100, 'b');
    Submission s;
    buildSubmission(machine, "", "x", s);
    EXPECT_EQ(s.fields[22], std::string(100, 'a') + std::string(27, 'b'));
}

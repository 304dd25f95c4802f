// Random-input fuzzing of the viewer's and the stand-ins' text readers, built
// natively with the address and undefined-behaviour sanitizers:
//   http     the update check's version reader, the validation's token
//            reader, the completeness test and the client's reading loop fed
//            by a fake connection that hands out random segments
//   cmdline  the command-line option table over random argument strings
//            (lengths, quotes, numbers at the edges of their ranges)
//   profile  the stand-ins' profile reader and its value getters
// Every input goes into a heap block of exactly its size, so a read past the
// end is caught. Checks invariants against independent arithmetic; aborts on
// the first broken one.
//   viewer_inputs_fuzz [seconds] [seed]
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzRng.h"
#include "SimProfile.h"
#include "ViewerSettings.h"
#include "net/HttpText.h"

using namespace quarvel;

namespace {

void fail(const char* target, const char* what, const std::string& input)
{
    std::fprintf(stderr, "fuzz %s: invariant broken: %s\ninput (%zu bytes): ", target, what, input.size());
    for (unsigned char c : input.substr(0, 400)) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

using Rng = FuzzRng;

// Exactly size bytes on the heap, no terminator: reads past it are caught.
std::unique_ptr<char[]> exact(const std::string& s)
{
    std::unique_ptr<char[]> p(new char[s.size() ? s.size() : 1]);
    std::memcpy(p.get(), s.data(), s.size());
    return p;
}

// ---- pieces random inputs are made of
const char* const kNumbers[] = {"0", "1", "-1", "7", "16384", "16385", "2147483647", "2147483648", "-2147483648",
                                "-2147483649", "4294967295", "4294967296", "99999999999999999999", "+5", "-0",
                                "0x10", "1e9", "3.5", "nan", "inf", "", " ", "00000000000000000001"};

std::string randomBytes(Rng& rng, size_t maxLength)
{
    std::string s(rng.below(uint32_t(maxLength) + 1), '\0');
    for (char& c : s) c = char(rng.next());
    return s;
}

std::string pick(Rng& rng, const std::vector<std::string>& parts, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i) s += parts[rng.below(uint32_t(parts.size()))];
    return s;
}

// ---- http
const std::vector<std::string> kHttpParts = {
    "HTTP/1.1 200 OK\r\n", "Content-Length: ", "content-length:", "\r\n", "\r\n\r\n", "[", "]", "[1.11.1]",
    "[1.12.0]", "[99999999999.1.1]", "[-2147483648.0.0]", "[_NULL_]", "[]", "[abc]", ".", "%d", "%n%s", "\0", " ",
    "Content-Length: 5\r\n\r\n", "Content-Length: -1\r\n\r\n", "Content-Length: 99999999999999999999\r\n\r\n", "x"};

std::string httpInput(Rng& rng)
{
    std::string s;
    for (uint32_t n = rng.below(12); n > 0; --n) {
        if (rng.oneIn(4)) s += randomBytes(rng, 16);
        else if (rng.oneIn(3)) s += kNumbers[rng.below(sizeof kNumbers / sizeof *kNumbers)];
        else s += kHttpParts[rng.below(uint32_t(kHttpParts.size()))];
    }
    if (rng.oneIn(16)) s += std::string(rng.below(6000), char('A' + rng.below(3)));
    return s;
}

struct FakeConnection {
    const std::string* stream;
    size_t at = 0;
    Rng* rng;
    int calls = 0;
    bool failAtEnd = false;
};

int fakeRead(void* context, char* into, int room)
{
    FakeConnection* c = static_cast<FakeConnection*>(context);
    if (++c->calls > 100000) return kReadFailed;
    if (room <= 0) return kReadFailed;
    switch (c->rng->below(8)) {
    case 0: return kReadAgain;  // nothing ready yet
    default: break;
    }
    if (c->at >= c->stream->size()) return c->failAtEnd ? kReadFailed : 0;
    size_t n = 1 + c->rng->below(std::min<uint32_t>(uint32_t(room), 700));
    n = std::min(n, c->stream->size() - c->at);
    std::memcpy(into, c->stream->data() + c->at, n);  // at most room bytes: ASan checks the block
    c->at += n;
    return int(n);
}

void fuzzHttp(Rng& rng)
{
    const std::string in = httpInput(rng);
    const auto block = exact(in);

    // completeness: a bracket pair or a full body; reads nothing past length
    replyIsComplete(block.get(), in.size());

    // the update check's version: converted fields only, never a stray result
    Version v;
    v.major = 7;
    int r = readUpdateReply(block.get(), int(in.size()), v);
    if (in.find('[') == std::string::npos && r != -1) fail("http", "a version without a bracket", in);
    if (r < -1 || r > 1) fail("http", "version result out of -1..1", in);

    // the validation's token: between the first [ and the next ]
    std::string z = in;  // the reader takes a terminated reply
    const auto zblock = exact(z + '\0');
    const size_t caps[] = {1, 2, 8, 64, 4096};
    for (size_t cap : caps) {
        std::unique_ptr<char[]> token(new char[cap]);
        extractToken(zblock.get(), token.get(), cap);
        const size_t len = strnlen(token.get(), cap);
        if (len >= cap) fail("http", "token not terminated inside its buffer", in);
        const char* cz = zblock.get();
        const char* open = std::strchr(cz, '[');
        const char* close = open ? std::strchr(open + 1, ']') : nullptr;
        std::string want = open && close ? std::string(open + 1, close) : std::string();
        if (want.size() > cap - 1) want.resize(cap - 1);
        if (std::string(token.get()) != want.substr(0, strnlen(want.c_str(), want.size())))
            fail("http", "token differs from the text between the brackets", in);
        tokenMeansSuccess(token.get());
    }

    // the reading loop over random segments, into buffers of several sizes
    const int capacities[] = {1, 2, 17, kHttpReplyCapacity};
    for (int capacity : capacities) {
        std::unique_ptr<char[]> reply(new char[size_t(capacity)]);
        std::memset(reply.get(), 0, size_t(capacity));
        FakeConnection c{&in, 0, &rng, 0, rng.oneIn(2)};
        int got = collectAnswer(fakeRead, &c, reply.get(), capacity);
        if (got > capacity - 1) fail("http", "more bytes than capacity - 1", in);
        if (got < -1) fail("http", "a count below -1", in);
        if (got > 0) {
            if (std::memcmp(reply.get(), in.data(), size_t(got)) != 0) fail("http", "bytes not in stream order", in);
            if (size_t(got) != c.at) fail("http", "count differs from the bytes handed out", in);
            // stopped early only for a complete answer or a full buffer
            if (size_t(got) < in.size() && got < capacity - 1 && !replyIsComplete(reply.get(), size_t(got)) &&
                !c.failAtEnd && c.calls <= 100000)
                fail("http", "stopped before the end without a complete answer", in);
            reply[size_t(got)] = '\0';
        }
    }
}

// ---- cmdline
const std::vector<std::string> kOptionWords = {
    "/demo_win_width=", "/demo_win_height=", "/demo_msaa=", "/bench_duration=", "/cl_duration=",
    "/cl_device_index=", "/gl4_tess_level_outer=", "/gl4_tess_level_inner=", "/cl_surface_segs_x=",
    "/cl_surface_segs_z=", "/cl_kernel_workload=", "/cl_particles_gpu=", "/cl_particles_cpu=",
    "/cl_julia_rtt_size=", "/update_server=", "/gl30", "/gl32", "/cl_cpu", "/start_demo_gl3_torus", "\"", " ",
    "\"/demo_win_width=", "=", "/", ":", "127.0.0.1:", "www.example.org", "/bench_log_results"};

// The window size the viewer must keep for one "/demo_win_width=N": N
// limited to 1..16384 when it is a whole number that fits an int, else the
// default. Worked out with 128-bit arithmetic, apart from the reader.
int expectedWidth(const std::string& digits)
{
    const char* p = digits.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 600;
    __int128 v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > (__int128)1 << 40) return -1;  // out of int: the reader's choice is checked for range only
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return -1;
    return int(std::min<__int128>(std::max<__int128>(v, 1), 16384));
}

void fuzzCommandLine(Rng& rng)
{
    std::string in;
    for (uint32_t n = rng.below(10); n > 0; --n) {
        if (rng.oneIn(5)) in += randomBytes(rng, 12);
        else in += kOptionWords[rng.below(uint32_t(kOptionWords.size()))];
        if (rng.oneIn(2)) in += kNumbers[rng.below(sizeof kNumbers / sizeof *kNumbers)];
    }
    if (rng.oneIn(32)) in += std::string(rng.below(70000), char('0' + rng.below(10)));
    in = std::string(in.c_str());  // the command line is a C text
    resetSettingsToDefaults();
    resetUpdateServer();
    const auto block = exact(in + '\0');
    parseCommandLine(block.get());

    const DemoSettings& d = demoSettings();
    const ClDemoSettings& c = clDemoSettings();
    if (d.windowWidth < 1 || d.windowWidth > kLargestDemoWindowSize) fail("cmdline", "window width out of range", in);
    if (d.windowHeight < 1 || d.windowHeight > kLargestDemoWindowSize) fail("cmdline", "window height out of range", in);
    if (c.surfaceSegmentsX == 0 || c.surfaceSegmentsZ == 0) fail("cmdline", "zero surface segments", in);
    const ViewerStartupSettings& st = startupSettings();
    if (st.glMajor < 0 || st.glMinor < 0 || st.glMinor > 9) fail("cmdline", "OpenGL version out of range", in);
    const char* host = updateServerHost();
    if (!host || strnlen(host, kServerHostSize) >= kServerHostSize) fail("cmdline", "server host not terminated", in);
    if (updateServerPort() < 1 || updateServerPort() > 65535) fail("cmdline", "server port out of range", in);

    // the width option alone, with a number at an edge: the oracle above
    std::string number = kNumbers[rng.below(sizeof kNumbers / sizeof *kNumbers)];
    std::string one = "quarvel.exe /demo_win_width=" + number + (rng.oneIn(2) ? " /gl32" : "");
    resetSettingsToDefaults();
    parseCommandLine(one.c_str());
    int want = expectedWidth(number);
    if (want > 0 && d.windowWidth != want) fail("cmdline", "width differs from the number given", one);
}

// ---- profile
const std::vector<std::string> kProfileParts = {
    "[", "]", "[nvapi]", "[nvapi-gpu]", "[display]", "[opencl-device]", "[cuda-device]", "key", " = ", "=", "\n",
    "\r\n", "#", ";", "temperature = 60 ~ 5 / 10", "gpu_count = ", "0x", "~", "/", "0", ",", " ", "\t", "name = ",
    "value DriverDesc = sz:", "yes", "1e308", "-1e308", "1e-320", "nan", "9223372036854775808"};

void fuzzProfile(Rng& rng)
{
    std::string in;
    for (uint32_t n = rng.below(40); n > 0; --n) {
        if (rng.oneIn(6)) in += randomBytes(rng, 10);
        else if (rng.oneIn(4)) in += kNumbers[rng.below(sizeof kNumbers / sizeof *kNumbers)];
        else in += kProfileParts[rng.below(uint32_t(kProfileParts.size()))];
    }
    sim::Profile p;
    const bool ok = p.parse(in);
    size_t lines = 1;
    for (char ch : in) lines += ch == '\n';
    if (!ok) {
        // "line N: ..." with N a line of the text
        unsigned long n = 0;
        int used = 0;
        if (std::sscanf(p.error.c_str(), "line %lu: %n", &n, &used) != 1 || used == 0 || n < 1 || n > lines)
            fail("profile", "an error that does not name a line of the text", in);
        if (p.loaded) fail("profile", "a failed read marked as loaded", in);
        return;
    }
    for (const sim::Section& s : p.sections) {
        for (const auto& kv : s.values) {
            s.integer(kv.first);
            s.flag(kv.first);
            s.list(kv.first);
            double x = s.number(kv.first);
            (void)x;
            for (double t : {0.0, 0.5, 1e6, 1e300}) {
                double live = s.live(kv.first, 1.0, t);
                (void)live;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    Rng rng{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 12345u};
    struct Target {
        const char* name;
        void (*run)(Rng&);
        unsigned long runs;
    } targets[] = {{"http", fuzzHttp, 0}, {"cmdline", fuzzCommandLine, 0}, {"profile", fuzzProfile, 0}};
    for (Target& t : targets) {
        const auto start = std::chrono::steady_clock::now();
        const double share = seconds / (sizeof targets / sizeof *targets);
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < share)
            for (int k = 0; k < 32; ++k, ++t.runs) t.run(rng);
        std::printf("fuzz %s: %lu inputs in %.1f s, no fault\n", t.name, t.runs, share);
    }
    return 0;
}

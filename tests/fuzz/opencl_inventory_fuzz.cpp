// Random-answer fuzzing of the OpenCL inventory and the build-log reader,
// built natively with the address and undefined-behaviour sanitizers. An
// in-memory runtime (FakeOpenCl) answers with random texts (lengths 0 to
// 70000, with or without a terminator, embedded zeros, bytes of 0x80 and
// above), random failures of the size query or of the read, sizes that lie
// (smaller, larger, 2^32 + n, 2^63, SIZE_MAX), values taken only at their exact
// size, random counts of platforms and devices (zero, many, lying) and random
// error codes. Checked for every record: each text field ends within its 128
// bytes; a field is either empty (not answered) or the answered text up to its
// first zero, cut to 127 characters, and it is that text whenever the runtime
// answered honestly; extension lists likewise, against an independent split;
// counts stay within the answered ones.
//   opencl_inventory_fuzz [runs] [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FakeOpenCl.h"
#include "FuzzRng.h"
#include "opencl/ClInventory.h"

using namespace Pelicornm;

namespace {

// Seeded in main, and every random choice below draws from it, so the same seed and run count
// reproduce a case.
FuzzRng g_rng{1};
// The current run, printed by fail so the broken case can be found by replaying the same seed.
unsigned long g_runs = 0;

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz opencl (run %lu): invariant broken: %s\n  ", g_runs, what);
    // Prints at most 300 bytes of detail, escaping bytes outside printable ASCII as \xNN so
    // embedded zeros and high bytes stay visible.
    for (unsigned char c : detail.substr(0, 300)) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// ------------------------------------------------------------ random answers

std::vector<unsigned char> randomText() {
    // The fixed lengths sit on both sides of the 128-byte field, the 1024 boundary and far beyond
    // it. One text in three takes one of them; the rest take a short random length.
    static const size_t kLengths[] = {0, 1, 126, 127, 128, 129, 1022, 1023, 1024, 1025, 4096, 70000};
    const size_t length = g_rng.oneIn(3) ? kLengths[g_rng.below(12)] : g_rng.below(g_rng.oneIn(8) ? 3000 : 200);
    std::vector<unsigned char> s(length);
    // Style 0 gives letters with some high bytes, 1 adds blanks, 2 adds blanks and zeros, and 3
    // uses any byte.
    const uint32_t style = g_rng.below(4);  // printable, with blanks, with zeros, any byte
    for (auto& c : s) {
        const uint32_t r = g_rng.below(100);
        if (style == 3) c = static_cast<unsigned char>(g_rng.below(256));
        else if (style >= 1 && r < 12) c = ' ';
        else if (style == 2 && r < 14) c = 0;
        else if (r > 95) c = static_cast<unsigned char>(0x80 + g_rng.below(128));
        else c = static_cast<unsigned char>('a' + g_rng.below(26));
    }
    // Without a terminator, the text ends only at the answered size.
    if (!g_rng.oneIn(4)) s.push_back(0);  // a terminator, most of the time
    return s;
}

// Whether the answer is the one a conforming runtime gives.
bool honest(const fakecl::Answer& a) {
    // Only for such an answer must the read-back text equal the expected one; any fault lets the
    // reader leave the field empty.
    return a.sizeError == CL_SUCCESS && a.readError == CL_SUCCESS && !a.sizeLies && !a.exactSizeOnly;
}

cl_int randomError() {
    static const cl_int kErrors[] = {CL_INVALID_VALUE, CL_INVALID_DEVICE, CL_OUT_OF_HOST_MEMORY, -1, -9999, 1};
    return kErrors[g_rng.below(6)];
}

// An answer of the given bytes, honest half of the time, otherwise with one
// or more of the faults.
fakecl::Answer randomAnswer(std::vector<unsigned char> bytes) {
    fakecl::Answer a;
    a.bytes = std::move(bytes);
    // The other half get each fault independently, so some still end up with none.
    if (g_rng.oneIn(2)) return a;
    if (g_rng.oneIn(4)) a.sizeError = randomError();
    if (g_rng.oneIn(4)) a.readError = randomError();
    if (g_rng.oneIn(5)) a.exactSizeOnly = true;
    if (g_rng.oneIn(2)) {
        static const size_t kLies[] = {0, 1, 127, 1023, 1024, 4097, (size_t(1) << 32) + 5, size_t(1) << 63, SIZE_MAX,
                                       (size_t(16) << 20) + 1};
        a.sizeLies = true;
        const size_t n = a.bytes.size();
        switch (g_rng.below(3)) {
        // A size under the real one: n - 1 minus a random amount bounded by min(n, 64). An empty
        // text answers 0.
        case 0: a.sizeAnswered = n > 0 ? n - 1 - g_rng.below(uint32_t(n < 64 ? n : 64)) : 0; break;
        case 1: a.sizeAnswered = n + 1 + g_rng.below(5000); break;
        // The fixed lies include values past 32 bits, 2^63 and SIZE_MAX, so any size arithmetic in
        // the reader meets its extremes.
        default: a.sizeAnswered = kLies[g_rng.below(10)]; break;
        }
    }
    return a;
}

template <typename T>
fakecl::Answer randomValue(T honestValue) {
    // Five values in six carry the honest value's bytes, though randomAnswer may still add faults.
    // The rest are a short run of random bytes of the wrong size.
    if (!g_rng.oneIn(6)) return randomAnswer(fakecl::value(honestValue).bytes);
    std::vector<unsigned char> odd(g_rng.below(40));  // a value of the wrong size
    for (auto& c : odd) c = static_cast<unsigned char>(g_rng.below(256));
    return randomAnswer(odd);
}

const cl_uint kPlatformTexts[] = {CL_PLATFORM_NAME, CL_PLATFORM_VENDOR, CL_PLATFORM_VERSION, CL_PLATFORM_PROFILE};
const cl_uint kDeviceTexts[] = {CL_DEVICE_NAME, CL_DEVICE_VENDOR, CL_DEVICE_VERSION, CL_DRIVER_VERSION,
                                CL_DEVICE_PROFILE};

// Leaves some parameters out: the query of a parameter the runtime does not
// know fails.
void maybeSet(std::map<cl_uint, fakecl::Answer>& params, cl_uint param, fakecl::Answer a) {
    // One parameter in ten is left out, so its query fails as it would for a parameter the runtime
    // does not know.
    if (!g_rng.oneIn(10)) params[param] = std::move(a);
}

fakecl::Device randomDevice() {
    fakecl::Device d;
    for (cl_uint param : kDeviceTexts) maybeSet(d.params, param, randomAnswer(randomText()));
    maybeSet(d.params, CL_DEVICE_EXTENSIONS, randomAnswer(randomText()));
    static const cl_device_type kTypes[] = {CL_DEVICE_TYPE_CPU, CL_DEVICE_TYPE_GPU, CL_DEVICE_TYPE_GPU | 1, 8, 0};
    maybeSet(d.params, CL_DEVICE_TYPE, randomValue<cl_device_type>(kTypes[g_rng.below(5)]));
    maybeSet(d.params, CL_DEVICE_MAX_COMPUTE_UNITS, randomValue<cl_uint>(g_rng.next()));
    static const cl_uint kDimensions[] = {0, 1, 3, 4, 64, 65, 1000, 0xFFFFFFFFu};
    const cl_uint dimensions = kDimensions[g_rng.below(8)];
    maybeSet(d.params, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, randomValue<cl_uint>(dimensions));
    // Holds one size_t per dimension, capped at 2000 entries so a count of 0xFFFFFFFF does not
    // allocate gigabytes. Its length may therefore differ from the dimensions answer.
    std::vector<unsigned char> sizes(sizeof(size_t) * (dimensions > 2000 ? 2000 : dimensions));
    for (auto& c : sizes) c = static_cast<unsigned char>(g_rng.below(256));
    maybeSet(d.params, CL_DEVICE_MAX_WORK_ITEM_SIZES, randomAnswer(sizes));
    maybeSet(d.params, CL_DEVICE_GLOBAL_MEM_SIZE, randomValue<cl_ulong>(uint64_t(g_rng.next()) << 20));
    maybeSet(d.params, CL_DEVICE_LOCAL_MEM_TYPE, randomValue<cl_uint>(g_rng.below(3)));
    maybeSet(d.params, CL_DEVICE_EXECUTION_CAPABILITIES, randomValue<cl_ulong>(g_rng.below(4)));
    maybeSet(d.params, CL_DEVICE_MAX_WORK_GROUP_SIZE, randomValue<size_t>(g_rng.next()));
    // Every id from the first to the last _NV attribute gets a value, which relies on these ids
    // being consecutive.
    for (cl_uint p = CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV; p <= CL_DEVICE_INTEGRATED_MEMORY_NV; ++p)
        maybeSet(d.params, p, randomValue<cl_uint>(g_rng.next()));
    return d;
}

fakecl::Runtime randomRuntime() {
    fakecl::Runtime rt;
    static const uint32_t kCounts[] = {0, 1, 1, 2, 3, 5};
    // One runtime in 30 has 40 platforms. With more than three platforms, each gets fewer devices.
    const uint32_t platforms = g_rng.oneIn(30) ? 40 : kCounts[g_rng.below(6)];
    for (uint32_t i = 0; i < platforms; ++i) {
        fakecl::Platform p;
        for (cl_uint param : kPlatformTexts) maybeSet(p.params, param, randomAnswer(randomText()));
        maybeSet(p.params, CL_PLATFORM_EXTENSIONS, randomAnswer(randomText()));
        const uint32_t devices = platforms > 3 ? g_rng.below(3) : kCounts[g_rng.below(6)];
        for (uint32_t k = 0; k < devices; ++k) p.devices.push_back(randomDevice());
        if (g_rng.oneIn(12)) p.deviceIdsError = randomError();
        if (g_rng.oneIn(12)) {
            static const cl_uint kLies[] = {0, 1, 2, 100, 5000, 0xFFFFFFFFu};
            // A lying count answers a number unrelated to the records held. The large lies 5000
            // and 0xFFFFFFFF are picked one time in ten.
            p.countLies = true;
            p.countAnswered = kLies[g_rng.oneIn(10) ? 4 + g_rng.below(2) : g_rng.below(4)];
        }
        rt.platforms.push_back(std::move(p));
    }
    if (g_rng.oneIn(12)) rt.platformIdsError = randomError();
    if (g_rng.oneIn(12)) {
        static const cl_uint kLies[] = {0, 1, 65, 0xFFFFFFFFu};
        rt.countLies = true;
        rt.countAnswered = kLies[g_rng.below(4)];
    }
    static const char* const kEntries[] = {"clGetPlatformInfo", "clGetDeviceIDs", "clGetDeviceInfo"};
    // A missing entry point makes its queries fail, and the checks then treat those fields as
    // never asked.
    if (g_rng.oneIn(15)) rt.missing.insert(kEntries[g_rng.below(3)]);
    // The build log gets its own random text and faults, which checkBuildLog checks.
    rt.buildLog = randomAnswer(randomText());
    return rt;
}

// ------------------------------------------------------------ what the records must hold

// The text a field must show: the bytes up to the first zero, at most 127.
std::string fieldText(const std::vector<unsigned char>& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0 || s.size() == 127) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// The extension names: blank-separated words of the text up to its first
// zero, each cut to 127 characters.
std::vector<std::string> extensionNames(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> names;
    std::string word;
    // The loop runs one past the end with a virtual zero, so the last word is flushed. Runs of
    // blanks give no empty names, so "a  b\0c" yields {"a", "b"}.
    for (size_t i = 0; i <= bytes.size(); ++i) {
        const unsigned char c = i < bytes.size() ? bytes[i] : 0;
        if (c == 0 || c == ' ') {
            if (!word.empty()) names.push_back(word.substr(0, 127));
            word.clear();
            if (c == 0) break;
        } else {
            word.push_back(static_cast<char>(c));
        }
    }
    return names;
}

// An answer larger than the inventory takes is not read.
bool fits(const fakecl::Answer& a) { return a.bytes.size() <= kClValueMax; }

void checkText(const char* field, const std::map<cl_uint, fakecl::Answer>& params, cl_uint param, bool asked,
               const char* what) {
    // The terminator must lie within kClTextSize bytes before the field is read as a C string on
    // the next line.
    const void* end = std::memchr(field, 0, kClTextSize);
    if (!end) fail(what, "field without a terminator within 128 bytes");
    const std::string got(field);
    auto it = params.find(param);
    // A field not asked for, or left out by maybeSet, must stay empty.
    if (!asked || it == params.end()) {
        if (!got.empty()) fail(what, "a field nobody answered is not empty: " + got);
        return;
    }
    const std::string want = fieldText(it->second.bytes);
    if (honest(it->second) && fits(it->second) && got != want) fail(what, "honest text not read back: " + got);
    // A faulty answer may leave the field empty, but any text it holds must be exactly the
    // expected one. A size lie of 1 on "abc" must therefore not leave "a".
    if (!got.empty() && got != want) fail(what, "a text that was not answered: " + got + " | " + want);
}

void checkExtensions(const std::vector<std::string>& got, const std::map<cl_uint, fakecl::Answer>& params,
                     cl_uint param, bool asked, const char* what) {
    // Every name must be non-empty, at most 127 characters, and free of blanks and zeros, whatever
    // the answer was.
    for (const std::string& name : got)
        if (name.empty() || name.size() > 127 || name.find(' ') != std::string::npos || name.find('\0') != std::string::npos)
            fail(what, "bad extension name: " + name);
    auto it = params.find(param);
    if (!asked || it == params.end()) {
        if (!got.empty()) fail(what, "extensions nobody answered");
        return;
    }
    const std::vector<std::string> want = extensionNames(it->second.bytes);
    if (honest(it->second) && fits(it->second) && got != want) fail(what, "honest extension list not read back");
    if (!got.empty() && got != want) fail(what, "an extension list that was not answered");
}

void checkInventory(const fakecl::Runtime& rt) {
    const int count = clPlatformCount();
    const bool idsOk = rt.platformIdsError == CL_SUCCESS && !rt.missing.count("clGetPlatformIDs");
    // Under a lying count, the reader may take at most the lied number; otherwise it takes at most
    // the records held.
    const size_t answered = rt.countLies ? rt.countAnswered : rt.platforms.size();
    if (count < 0 || static_cast<size_t>(count) > answered || static_cast<unsigned>(count) > kClMaxPlatforms)
        fail("platforms", "count beyond the answered one: " + std::to_string(count));
    // The exact count is required only when the ids query succeeds, the count is honest and the
    // records fit under kClMaxPlatforms.
    if (idsOk && !(rt.countLies) && static_cast<size_t>(count) != rt.platforms.size() &&
        rt.platforms.size() <= kClMaxPlatforms)
        fail("platforms", "honest platform count not taken: " + std::to_string(count));
    const bool platformInfo = !rt.missing.count("clGetPlatformInfo");
    const bool deviceInfo = !rt.missing.count("clGetDeviceInfo");
    for (int i = 0; i < count; ++i) {
        const ClPlatformInfo& p = clPlatforms()[i];
        // A lying count can exceed the records held. For those extra indices fp is null, their
        // fields are checked against an empty map, and so they must be empty.
        const fakecl::Platform* fp = static_cast<size_t>(i) < rt.platforms.size() ? &rt.platforms[size_t(i)] : nullptr;
        static const std::map<cl_uint, fakecl::Answer> kNone;
        const auto& pparams = fp ? fp->params : kNone;
        const std::pair<const char*, cl_uint> platformTexts[] = {{p.name, CL_PLATFORM_NAME},
                                                                 {p.vendor, CL_PLATFORM_VENDOR},
                                                                 {p.version, CL_PLATFORM_VERSION},
                                                                 {p.profile, CL_PLATFORM_PROFILE}};
        for (const auto& t : platformTexts) checkText(t.first, pparams, t.second, platformInfo, "platform text");
        checkExtensions(p.extensions, pparams, CL_PLATFORM_EXTENSIONS, platformInfo, "platform extensions");
        if (p.devices.size() != p.deviceCount || p.deviceCount > kClMaxDevices)
            fail("devices", "records and count differ: " + std::to_string(p.devices.size()));
        // The device count must match only when this platform's count is honest, its ids query
        // succeeded and clGetDeviceIDs is present.
        if (fp && !fp->countLies && fp->deviceIdsError == CL_SUCCESS && !rt.missing.count("clGetDeviceIDs") &&
            p.deviceCount != fp->devices.size())
            fail("devices", "honest device count not taken: " + std::to_string(p.deviceCount));
        for (size_t k = 0; k < p.devices.size(); ++k) {
            const ClDeviceInfo& d = p.devices[k];
            const fakecl::Device* fd = fp && k < fp->devices.size() ? &fp->devices[k] : nullptr;
            const auto& dparams = fd ? fd->params : kNone;
            const std::pair<const char*, cl_uint> deviceTexts[] = {
                {d.name, CL_DEVICE_NAME},          {d.vendor, CL_DEVICE_VENDOR},   {d.version, CL_DEVICE_VERSION},
                {d.driverVersion, CL_DRIVER_VERSION}, {d.profile, CL_DEVICE_PROFILE}};
            for (const auto& t : deviceTexts) checkText(t.first, dparams, t.second, deviceInfo, "device text");
            if (!std::memchr(d.localMemTypeText, 0, kClTextSize)) fail("local memory type", "no terminator");
            checkExtensions(d.extensions, dparams, CL_DEVICE_EXTENSIONS, deviceInfo, "device extensions");
            auto type = dparams.find(CL_DEVICE_TYPE);
            // The type is compared only for an honest answer of exactly 8 bytes, the size of
            // cl_device_type. It is copied with memcpy because the bytes may be unaligned.
            if (deviceInfo && type != dparams.end() && honest(type->second) && type->second.bytes.size() == 8) {
                cl_device_type want = 0;
                std::memcpy(&want, type->second.bytes.data(), 8);
                if (d.type != want) fail("device type", "honest value not read back");
            }
            // The results of these calls are not checked. They run so the sanitizers see them walk
            // records filled from random answers.
            clDeviceHasExtension(i, static_cast<int>(k), "cl_nv_device_attribute_query");
        }
        clHasGpuDevice(i);
        clFirstCpuDevice(i);
        clPlatformHandle(i);
    }
    clFirstPlatformHasDevices();
}

void checkBuildLog(const fakecl::Runtime& rt) {
    // Called with null program and device. The expected log is the text up to its first zero, with
    // no 127-character cut, bounded only by kClValueMax.
    const std::string got = clProgramBuildLog(nullptr, nullptr);
    std::string want;
    for (unsigned char c : rt.buildLog.bytes) {
        if (c == 0) break;
        want.push_back(static_cast<char>(c));
    }
    if (got.size() > kClValueMax) fail("build log", "longer than the bound");
    if (honest(rt.buildLog) && fits(rt.buildLog) && got != want) fail("build log", "honest log not read back: " + got);
    if (!got.empty() && got != want) fail("build log", "a log that was not answered: " + got);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    g_rng.s = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const auto start = std::chrono::steady_clock::now();
    unsigned long platforms = 0;
    for (; g_runs < runs; ++g_runs) {
        fakecl::Runtime rt = randomRuntime();
        // The fake runtime is installed before filling and removed after release, so no later call
        // sees the rt of a finished run.
        fakecl::use(&rt);
        fillClInventoryFromApi();
        checkInventory(rt);
        checkBuildLog(rt);
        platforms += static_cast<unsigned long>(clPlatformCount());
        // The count is read before the release, and the release empties the inventory before the
        // next run fills it.
        releaseClInventory();
        fakecl::use(nullptr);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fuzz opencl: %lu random runtimes (%lu platforms read) and build logs in %.1f s, no fault\n", g_runs,
                platforms, seconds);
    return 0;
}

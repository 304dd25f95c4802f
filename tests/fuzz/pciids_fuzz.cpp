// Random-input fuzzing of the engine's PCI ID list reader (gpudb/PciIds.cpp),
// built natively with the address and undefined-behaviour sanitizers:
//   lists   generated lists of known vendors and devices, with comments,
//           subsystem lines, the class list, CR LF ends and over-long lines:
//           every listed device is found with its entry, none other is
//   noise   random bytes and mutated lists, in a heap block of exactly their
//           size (no terminating zero): no read past the end, outputs always
//           terminated within their fields, an entry found is a part of the
//           text
// Aborts on the first broken invariant.
//   pciids_fuzz [seconds] [seed]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "FuzzRng.h"
#include "gpudb/PciIds.h"

using namespace Pelicornm;

namespace {

using Rng = FuzzRng;

[[noreturn]] void failed(const char* what, const std::string& input) {
    std::fprintf(stderr, "pciids_fuzz: %s\ninput (%zu bytes): %.400s\n", what, input.size(), input.c_str());
    std::abort();
}

std::string hex4(unsigned v, bool upper) {
    char b[8];
    std::snprintf(b, sizeof b, upper ? "%04X" : "%04x", v & 0xFFFF);
    return b;
}

std::string randomText(Rng& rng, size_t maxLen) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789[]/-_.()";
    std::string s;
    const size_t n = rng.below(static_cast<uint32_t>(maxLen)) + 1;
    for (size_t i = 0; i < n; ++i) s += kChars[rng.below(sizeof kChars - 1)];
    while (!s.empty() && (s.back() == ' ')) s.pop_back();
    while (!s.empty() && (s.front() == ' ')) s.erase(0, 1);
    return s.empty() ? "x" : s;
}

// Reads the text from a heap block of exactly its size.
bool lookup(const std::string& text, int vendor, int device, PciIdsNames* out) {
    std::unique_ptr<char[]> block(new char[text.size() ? text.size() : 1]);
    if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
    return findPciIdsNames(block.get(), text.size(), vendor, device, out);
}

void checkNames(const PciIdsNames& n, const std::string& input, bool found) {
    if (!std::memchr(n.vendor, 0, sizeof n.vendor) || !std::memchr(n.device, 0, sizeof n.device))
        failed("an output is not terminated", input);
    if (!found && (n.vendor[0] || n.device[0])) failed("a miss leaves text behind", input);
    if (found && input.find(n.device) == std::string::npos) failed("the entry is not a part of the text", input);
    // the product name and codename stay within any size
    for (size_t nameSize : {1u, 2u, 7u, 128u}) {
        char name[128], codename[64];
        std::memset(name, 'Z', sizeof name);
        std::memset(codename, 'Z', sizeof codename);
        const size_t codenameSize = nameSize < sizeof codename ? nameSize : sizeof codename;
        pciIdsProductName(0x10DE + static_cast<int>(nameSize), n, name, nameSize, codename, codenameSize);
        if (!std::memchr(name, 0, nameSize) || !std::memchr(codename, 0, codenameSize))
            failed("a product name or codename is not terminated within its size", input);
        if (nameSize < sizeof name && name[nameSize] != 'Z') failed("a product name wrote past its size", input);
        if (codenameSize < sizeof codename && codename[codenameSize] != 'Z')
            failed("a codename wrote past its size", input);
    }
}

void fuzzLists(Rng& rng) {
    std::map<std::pair<int, int>, std::string> listed;
    std::string text = "#\n# generated list\n";
    const bool crlf = rng.oneIn(4);
    const char* eol = crlf ? "\r\n" : "\n";
    int vendor = 0;
    const int vendors = static_cast<int>(rng.below(6)) + 1;
    for (int v = 0; v < vendors; ++v) {
        vendor += static_cast<int>(rng.below(0x3000)) + 1;
        if (vendor > 0xFFFF) break;
        text += hex4(vendor, rng.oneIn(2)) + "  " + randomText(rng, 40) + eol;
        int device = -1;
        const int devices = static_cast<int>(rng.below(12));
        for (int d = 0; d < devices; ++d) {
            device += static_cast<int>(rng.below(0x800)) + 1;
            if (device > 0xFFFF) break;
            if (rng.oneIn(5)) text += "# a comment\n";
            if (rng.oneIn(6)) {  // a line too long to count: skipped whole
                text += "\t" + hex4(device, true) + "  " + std::string(kPciIdsMaxLineLength, 'L') + eol;
                continue;
            }
            const std::string entry = randomText(rng, 60);
            text += "\t" + hex4(device, rng.oneIn(2)) + "  " + entry + eol;
            listed[{vendor, device}] = entry;
            if (rng.oneIn(3))  // a subsystem line whose numbers must not match a device
                text += "\t\t" + hex4(rng.below(0x10000), false) + " " + hex4(rng.below(0x10000), false) + "  " +
                        randomText(rng, 30) + eol;
        }
    }
    text += std::string("C 03  Display controller") + eol + "\t00  VGA compatible controller" + eol;
    for (const auto& kv : listed) {
        PciIdsNames n;
        const bool found = lookup(text, kv.first.first, kv.first.second, &n);
        if (!found || kv.second.compare(0, sizeof n.device - 1, n.device) != 0)
            failed("a listed device is not found with its entry", text);
        checkNames(n, text, true);
    }
    for (int k = 0; k < 16; ++k) {
        const int v = static_cast<int>(rng.below(0x10000)), d = static_cast<int>(rng.below(0x10000));
        PciIdsNames n;
        const bool found = lookup(text, v, d, &n);
        if (found != (listed.count({v, d}) != 0)) failed("an unlisted device is found", text);
        checkNames(n, text, found);
    }
}

void fuzzNoise(Rng& rng) {
    std::string text;
    if (rng.oneIn(2)) {
        const size_t n = rng.below(600);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = rng.below(10);
            text += r < 2 ? '\t' : r < 3 ? '\n' : r < 4 ? ' ' : r < 6 ? "0123456789abcdefABCDEF"[rng.below(22)]
                                                                 : static_cast<char>(rng.below(256));
        }
    } else {
        text = "10de  NVIDIA Corporation\n\t2684  AD102 [GeForce RTX 4090]\n\t\t10de 167c  Board\n"
               "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n";
        for (int m = static_cast<int>(rng.below(8)); m > 0 && !text.empty(); --m) {
            const size_t at = rng.below(static_cast<uint32_t>(text.size()));
            switch (rng.below(4)) {
            case 0: text.erase(at, rng.below(8)); break;
            case 1: text.insert(at, 1, static_cast<char>(rng.below(256))); break;
            case 2: text[at] = "\t\n []/0aF"[rng.below(9)]; break;
            default: text.resize(at); break;
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        const int v = k == 0 ? 0x10DE : k == 1 ? 0x1002 : static_cast<int>(rng.below(0x10000));
        const int d = k == 0 ? 0x2684 : k == 1 ? 0x744C : static_cast<int>(rng.below(0x10000));
        PciIdsNames n;
        std::memset(&n, 'Q', sizeof n);  // whatever was there, the reader sets it
        const bool found = lookup(text, v, d, &n);
        checkNames(n, text, found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    Rng rng{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 12345u};
    struct Target {
        const char* name;
        void (*run)(Rng&);
        unsigned long runs;
    } targets[] = {{"lists", fuzzLists, 0}, {"noise", fuzzNoise, 0}};
    for (Target& t : targets) {
        const auto start = std::chrono::steady_clock::now();
        const double share = seconds / (sizeof targets / sizeof *targets);
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < share)
            for (int k = 0; k < 32; ++k, ++t.runs) t.run(rng);
        std::printf("fuzz pciids %s: %lu inputs in %.1f s, no fault\n", t.name, t.runs, share);
    }
    return 0;
}

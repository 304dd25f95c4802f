// Names from the PCI ID list.
#include "gpudb/PciIds.h"

#include <cstdio>
#include <cstring>

namespace Pelicornm {

namespace {

struct Span {
    const char* p;
    size_t n;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p (n characters available), or -1.
int hex4(const char* p, size_t n) {
    if (n < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The text after "xxxx" and its blanks: an ID line reads "xxxx  Name".
Span nameAfterId(const char* p, size_t n) {
    size_t i = 4;
    if (i >= n || (p[i] != ' ' && p[i] != '\t')) return {nullptr, 0};
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    size_t end = n;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\t' || p[end - 1] == '\r')) --end;
    return {p + i, end - i};
}

void copySpan(char* dst, size_t size, Span s) {
    if (dst == nullptr || size == 0) return;
    const size_t n = s.n < size - 1 ? s.n : size - 1;
    if (n) std::memcpy(dst, s.p, n);
    dst[n] = '\0';
}

Span trim(Span s) {
    while (s.n && (s.p[0] == ' ' || s.p[0] == '\t')) ++s.p, --s.n;
    while (s.n && (s.p[s.n - 1] == ' ' || s.p[s.n - 1] == '\t')) --s.n;
    return s;
}

bool startsWithWord(Span s, const char* word) {
    const size_t w = std::strlen(word);
    if (s.n < w) return false;
    for (size_t i = 0; i < w; ++i) {
        char a = s.p[i], b = word[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return s.n == w || s.p[w] == ' ';
}

// "Chip [Product]": the bracket that closes at the end of the entry and its
// opening bracket (nesting counted). False when the entry has no such form.
bool splitBrackets(Span e, Span* chip, Span* product) {
    if (e.n < 2 || e.p[e.n - 1] != ']') return false;
    int depth = 0;
    for (size_t i = e.n; i-- > 0;) {
        if (e.p[i] == ']') ++depth;
        else if (e.p[i] == '[' && --depth == 0) {
            *chip = trim({e.p, i});
            *product = trim({e.p + i + 1, e.n - i - 2});
            return product->n > 0;
        }
    }
    return false;
}

}  // namespace

bool findPciIdsNames(const char* text, size_t size, int vendorId, int deviceId, PciIdsNames* out) {
    if (out == nullptr) return false;
    std::memset(out, 0, sizeof(*out));
    if (text == nullptr || vendorId < 0 || deviceId < 0) return false;
    if (size > kPciIdsMaxBytes) size = kPciIdsMaxBytes;
    bool inVendor = false, vendorSeen = false;
    size_t pos = 0, lines = 0;
    while (pos < size && lines < kPciIdsMaxEntries) {
        const char* line = text + pos;
        const void* nl = std::memchr(line, '\n', size - pos);
        const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - line) : size - pos;
        pos += len + 1;
        ++lines;
        if (len == 0 || len > kPciIdsMaxLineLength || line[0] == '#') continue;
        if (line[0] == 'C' && len > 1 && line[1] == ' ') break;  // the class list follows the devices
        if (line[0] != '\t') {
            if (vendorSeen) break;  // the next vendor: the device is not listed
            if (hex4(line, len) == vendorId) {
                const Span v = nameAfterId(line, len);
                if (v.p == nullptr) continue;
                copySpan(out->vendor, sizeof(out->vendor), v);
                inVendor = vendorSeen = true;
            }
            continue;
        }
        if (!inVendor || (len > 1 && line[1] == '\t')) continue;  // another vendor's, or a subsystem
        if (hex4(line + 1, len - 1) == deviceId) {
            const Span d = nameAfterId(line + 1, len - 1);
            if (d.p == nullptr || d.n == 0) continue;
            copySpan(out->device, sizeof(out->device), d);
            return true;
        }
    }
    std::memset(out, 0, sizeof(*out));
    return false;
}

void pciIdsProductName(int vendorId, const PciIdsNames& names, char* name, size_t nameSize, char* codename,
                       size_t codenameSize) {
    const Span entry = trim({names.device, strnlen(names.device, sizeof(names.device))});
    Span chip{entry.p, 0}, product = entry;
    splitBrackets(entry, &chip, &product);

    char maker[128] = {};
    switch (vendorId) {
    case 0x10DE: std::snprintf(maker, sizeof(maker), "NVIDIA"); break;
    case 0x1002: std::snprintf(maker, sizeof(maker), "AMD"); break;
    case 0x8086: std::snprintf(maker, sizeof(maker), "Intel"); break;
    default: {
        Span v = trim({names.vendor, strnlen(names.vendor, sizeof(names.vendor))});
        Span shortName, vendorProduct;
        if (splitBrackets(v, &shortName, &vendorProduct)) v = vendorProduct;
        copySpan(maker, sizeof(maker), v);
        break;
    }
    }

    if (name != nullptr && nameSize > 0) {
        char productText[256];
        copySpan(productText, sizeof(productText), product);
        if (maker[0] == '\0' || startsWithWord(product, maker))
            std::snprintf(name, nameSize, "%s", productText);
        else
            std::snprintf(name, nameSize, "%s %s", maker, productText);
    }
    copySpan(codename, codenameSize, chip);
}

}  // namespace Pelicornm

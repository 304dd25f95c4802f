#include "core/Utf8.h"

#include "core/TextField.h"

namespace Pelicornm {

namespace {

// The bytes a sequence with this lead byte has (0: not a lead byte).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t utf8WholeLength(const char* text, size_t length) {
    if (!text) return 0;
    // A cut sequence has its lead byte among the last three bytes.
    for (size_t back = 1; back <= 3 && back <= length; ++back) {
        const auto c = static_cast<unsigned char>(text[length - back]);
        if (continuation(c)) continue;
        const size_t need = sequenceLength(c);
        return need > back ? length - back : length;
    }
    return length;
}

char* copyUtf8TextN(char* dst, size_t size, const char* src, size_t count) {
    copyTextN(dst, size, src, count);
    if (!dst || size == 0 || !src) return dst;
    size_t n = 0;
    while (dst[n] != '\0') ++n;
    // Only a copy that stopped before the text's end can have cut it.
    const bool cut = n < count && src[n] != '\0';
    if (cut) dst[utf8WholeLength(dst, n)] = '\0';
    return dst;
}

}  // namespace Pelicornm

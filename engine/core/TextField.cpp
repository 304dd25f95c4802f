#include "core/TextField.h"

#include <cstdio>
#include <cstring>

namespace Pelicornm {

char* copyText(char* dst, size_t size, const char* src) {
    return copyTextN(dst, size, src, static_cast<size_t>(-1));
}

char* copyTextN(char* dst, size_t size, const char* src, size_t count) {
    if (!dst || size == 0) return dst;
    size_t n = 0;
    if (src) {
        const size_t limit = count < size - 1 ? count : size - 1;
        while (n < limit && src[n] != '\0') ++n;
        std::memcpy(dst, src, n);
    }
    dst[n] = '\0';
    return dst;
}

char* formatTextV(char* dst, size_t size, const char* format, va_list args) {
    if (!dst || size == 0) return dst;
    int r = std::vsnprintf(dst, size, format, args);
    if (r < 0) dst[0] = '\0';
    return dst;
}

char* formatText(char* dst, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTextV(dst, size, format, args);
    va_end(args);
    return dst;
}

std::string formatString(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    formatTextV(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

}  // namespace Pelicornm

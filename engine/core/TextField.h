// Bounded copies into fixed-size, zero-terminated text fields.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Pelicornm {

// Copies at most size - 1 characters of src (null counts as empty) and always
// terminates. Returns dst.
char* copyText(char* dst, size_t size, const char* src);

// Copies at most min(count, size - 1) characters of src; stops at a zero.
char* copyTextN(char* dst, size_t size, const char* src, size_t count);

// printf into the field, truncating to its size.
char* formatText(char* dst, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
char* formatTextV(char* dst, size_t size, const char* format, va_list args);

// printf into a string of at most 511 characters (longer texts are cut).
std::string formatString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

template <size_t N>
inline char* copyText(char (&dst)[N], const char* src) { return copyText(dst, N, src); }

}  // namespace Pelicornm

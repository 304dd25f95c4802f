// UTF-8 texts read from a runtime into fixed-size fields: where a bounded
// copy may end without cutting a character in two.
#pragma once

#include <cstddef>

namespace Pelicornm {

// The length of text[0, length) without a multi-byte UTF-8 sequence that
// starts in it but is not complete by its end (the head of a character that
// a cut left behind). Anything else, invalid bytes among it, is kept.
size_t utf8WholeLength(const char* text, size_t length);

// copyTextN for a UTF-8 text: at most min(count, size - 1) bytes, and when
// that cuts src short, never the head of a cut character. Returns dst.
char* copyUtf8TextN(char* dst, size_t size, const char* src, size_t count);

}  // namespace Pelicornm

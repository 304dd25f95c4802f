#include "pages/OpenGlPageFill.h"

#include <cstdio>

namespace quarvel {

void addControlText(ControlTexts& out, int id, const char* format, ...) {
    ControlText t;
    t.id = id;
    va_list args;
    va_start(args, format);
    std::vsnprintf(t.text, sizeof t.text, format, args);
    va_end(args);
    out.push_back(t);
}

}  // namespace quarvel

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

GlPageColour openGlPageColour(int controlId) {
    switch (controlId) {
    case glpage::kMainCapsGroup:
    case glpage::kExtensionsGroup:
        return GlPageColour::kCaption;
    case glpage::kTextureSize:
    case glpage::kNumMrt:
    case glpage::kGlslString:
    case glpage::kViewport:
    case glpage::kExtensionCount:
    case glpage::kOpenGlString:
    case glpage::kRendererString:
        return GlPageColour::kValueField;
    default:
        return GlPageColour::kNone;
    }
}

}  // namespace quarvel

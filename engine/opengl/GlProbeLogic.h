// The decisions of the OpenGL probe that need no driver: version parsing, the
// capability rules, the multisample list and the context fallback ladder.
#pragma once

#include <vector>

#include "opengl/GlBlock.h"

namespace Pelicornm {

// ------------------------------------------------------------- version

// Reads major (first character) and minor (third character, 0 when it is no
// digit) from the text of GL_VERSION. Returns true when that is the answer:
// the first character is below '3' ("2.1.2 ..." gives 2 and 1). Returns false
// when it is '3' or above: the numbers then come from GL_MAJOR_VERSION and
// GL_MINOR_VERSION, and the values read from the text only stand in while
// those queries leave them untouched. Text that does not start with a digit
// leaves both untouched and returns true.
bool versionFromText(const char* text, int* major, int* minor);

// The leading floating-point number of a version string (0 when none).
float leadingVersionNumber(const char* text);

// True when (major, minor) is at least (wantMajor, wantMinor).
bool versionAtLeast(int major, int minor, int wantMajor, int wantMinor);

// ---------------------------------------------------------- capabilities

// Capabilities that follow from one or more driver extensions alone (any of
// the names sets the flag). Names are looked up as the driver's GL extension
// flags.
struct ExtensionCapability {
    int index;
    const char* anyOf[3];
};
extern const ExtensionCapability kExtensionCapabilities[];
extern const int kExtensionCapabilityCount;

// The rule of capability `index` from the table above, or null.
const ExtensionCapability* findExtensionCapability(int index);

// Evaluates a table rule with a "has this GL extension" predicate.
template <typename HasExtension>
bool capabilityFromExtensions(int index, HasExtension&& hasExtension) {
    const ExtensionCapability* rule = findExtensionCapability(index);
    if (!rule) return false;
    for (const char* name : rule->anyOf)
        if (name && hasExtension(name)) return true;
    return false;
}

// Capabilities 42 to 47 from the context version: 42 when major > 2, then
// 43, 44, 45 when minor is above 0, 1, 2; 46 when major > 3, and 47 when minor
// is above 0 as well.
void setVersionLadderCapabilities(unsigned char* caps, int major, int minor);

// --------------------------------------------------------------- MSAA

// The ten attributes the multisample enumeration asks of each pixel format.
struct PixelFormatFacts {
    int supportOpenGl = 0;
    int acceleration = 0;  // WGL_FULL_ACCELERATION_ARB when accelerated
    int drawToWindow = 0;
    int doubleBuffer = 0;
    int pixelType = 0;     // WGL_TYPE_RGBA_ARB for RGBA
    int depthBits = 0;
    int stencilBits = 0;
    int sampleBuffers = 0;
    int samples = 0;
    int colorBits = 0;
};

constexpr int kWglFullAcceleration = 0x2027;
constexpr int kWglTypeRgba = 0x202B;

// An OpenGL, fully accelerated, window, double-buffered RGBA format with the
// requested color, depth and stencil bits.
bool pixelFormatQualifies(const PixelFormatFacts& f, int colorBits, int depthBits, int stencilBits);

// Appends the format to the list when it qualifies, has one sample buffer and
// more samples than every entry so far (more than 1 for the first). Returns
// true when appended.
bool considerMsaaFormat(std::vector<MsaaMode>* list, int pixelFormat, const PixelFormatFacts& f,
                        int colorBits, int depthBits, int stencilBits);

// The pixel format for `samples`: -1 takes the last entry, otherwise the
// first entry with at least that many samples; 0 when there is none.
int chooseMsaaPixelFormat(const std::vector<MsaaMode>& list, int samples);

// ---------------------------------------------------- context creation

constexpr int kContextDebugFlag = 0x0001;               // WGL_CONTEXT_DEBUG_BIT_ARB
constexpr int kContextCompatibilityProfile = 0x0002;    // WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB

struct ContextAttempt {
    int major;
    int minor;
    int flags;        // 0: no flags attribute
    int profileMask;  // 0: no profile attribute
    bool operator==(const ContextAttempt& o) const {
        return major == o.major && minor == o.minor && flags == o.flags && profileMask == o.profileMask;
    }
};

// The attempts of wglCreateContextAttribsARB, in order, for a requested
// version: the requested major with minors from the requested one down to 0
// (debug flag, compatibility profile); for majors above 3, major - 1 with
// minors 3 to 0 likewise; then the requested major and minors again with no
// flags and no profile. Empty for majors of 2 and below.
std::vector<ContextAttempt> contextAttemptLadder(int major, int minor);

}  // namespace Pelicornm

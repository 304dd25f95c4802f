// The About page's text block and the fixed addresses of its buttons.
#pragma once
#include <cstddef>

namespace quarvel {

// Text 1086: product and version, credits, contact and the engine line,
// lines joined by "\n\r".
void formatAboutText(char* out, size_t size);

// The About page's buttons and the addresses they open (all on the maker's
// site).
struct AboutButton {
    int id;
    const char* url;
};
extern const AboutButton kAboutButtons[];
extern const size_t kAboutButtonCount;
// The address of a button, or null for another id.
const char* aboutButtonUrl(int id);

} // namespace quarvel

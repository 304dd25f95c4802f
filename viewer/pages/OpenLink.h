// Opening a web address with the shell's "open" verb.
#pragma once

namespace quarvel {

// Opens address in the normal show state; an empty or null text does
// nothing, and a failure is not reported.
void openLink(const char* address);

} // namespace quarvel

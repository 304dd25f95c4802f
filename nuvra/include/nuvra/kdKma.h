// Identifier source: every call gives a new number (thread safe).
#pragma once

namespace Kalidor_nsp {

class kdKma {
public:
    static int genId();
};

} // namespace Kalidor_nsp

// The library's root: startup and shutdown of the whole engine.
#pragma once
#include "nuvra/Singleton.h"

namespace Kalidor_nsp {

class Kalidor : public kdSingleton<Kalidor> {
    friend class kdSingleton<Kalidor>;

public:
    // Records the OpenGL version render windows will ask for and starts the
    // managers. params is reserved (pass null). Returns 0 on success.
    int startup(int glMajor, int glMinor, void* params);
    // Releases everything the managers own. Returns 0.
    int shutdown(void* params);

    bool isStarted() const { return m_started; }
    int getRequestedGlMajor() const { return m_glMajor; }
    int getRequestedGlMinor() const { return m_glMinor; }

    static const char* versionString();

private:
    Kalidor() = default;
    ~Kalidor() = default;
    bool m_started = false;
    int m_glMajor = 2;
    int m_glMinor = 1;
};

} // namespace Kalidor_nsp

// Placeholder until the system probe lands.
#include "system/SystemInfo.h"

#include "core/EngineCore.h"

namespace Pelicornm {

void probeSystem(EngineCore&) {}
int measureCpuSpeedMHz() { return 0; }
std::string detectDirectXVersion() { return "0.0"; }
void readPhysxFacts(int* version, bool* onGpu) {
    if (version) *version = 0;
    if (onGpu) *onGpu = false;
}
bool readDisplayMode(int*, int*, int*, int*) { return false; }

}  // namespace Pelicornm

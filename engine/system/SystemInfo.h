// CPU, memory, operating system, DirectX, PhysX and display-mode facts.
#pragma once

#include <atomic>
#include <string>

namespace Pelicornm {

struct EngineCore;

// Hardware probe step: CPU (CPUID), memory and the OS description.
void probeSystem(EngineCore& core);
// Measures the CPU clock over one second on processor 0 (blocks the caller);
// 0 when *stop (if given) turns true before the second is over.
int measureCpuSpeedMHz(const std::atomic<bool>* stop = nullptr);
// "%d.%d" or "%d.%d%c".
std::string detectDirectXVersion();
// PhysX registry facts read by init.
void readPhysxFacts(int* version, bool* onGpu);
// Current mode of the primary display; false when it cannot be read.
bool readDisplayMode(int* width, int* height, int* refreshHz, int* bitsPerPixel);

}  // namespace Pelicornm

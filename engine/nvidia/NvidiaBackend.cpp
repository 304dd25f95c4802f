// Placeholder until the NVAPI back-end lands: behaves as a machine without
// nvapi.dll and nvcpl.dll.
#include "nvidia/NvidiaBackend.h"

#include "core/EngineCore.h"

namespace Pelicornm {

void discoverNvidiaGpus(EngineCore& core, GpuList&) { core.nvapi = NvapiBlock(); }
void loadNvidiaControlPanel(EngineCore& core) { core.cpl = NvCplBlock(); }
bool readNvidiaControlPanel(EngineCore&) { return false; }
void unloadNvidiaControlPanel(EngineCore& core) { core.cpl.library = nullptr; }
bool readNvidiaTemperatures(EngineCore&, GpuRecord&) { return false; }
bool readNvidiaPerfStates(EngineCore&, GpuRecord&) { return false; }
bool readNvidiaFan(EngineCore&, GpuRecord&) { return false; }
bool readNvidiaUsages(EngineCore&, GpuRecord&) { return false; }
bool readNvidiaMemoryUsage(EngineCore&, GpuRecord&) { return false; }
int readNvidiaActiveApps(EngineCore&, GpuRecord&) { return 0; }
float readNvidiaTitleTemperature(EngineCore&, int) { return 0.0f; }
int readNvidiaCplCoreTemperature(EngineCore&) { return 0; }
int readNvidiaPerfLevelCount(EngineCore&, int) { return 0; }
bool readNvidiaPerfLevelClocks(EngineCore&, int, int, int*, int*, int*) { return false; }
int readNvidiaMemoryType(EngineCore&, int) { return 0; }
int readNvidiaTpcCount(EngineCore&, int) { return 0; }
int readNvidiaSmCount(EngineCore&, int) { return 0; }
bool readNvidiaCurrentClocks(EngineCore&, GpuRecord&, int*, float*, float*, float*, float*) { return false; }

}  // namespace Pelicornm

// Placeholder until the ADL back-end lands: behaves as a machine without ADL.
#include "amd/AmdBackend.h"

#include "core/EngineCore.h"

namespace Pelicornm {

int queryAmdMultiGpuAdapters(EngineCore&) { return 0; }
bool discoverAmdGpus(EngineCore&, GpuList&) { return false; }
void shutdownAdl(EngineCore& core) { core.adl = AdlBlock(); }
bool readAmdTemperature(EngineCore&, GpuRecord&) { return false; }
bool readAmdFan(EngineCore&, GpuRecord&) { return false; }
bool readAmdPerfLevels(EngineCore&, GpuRecord&, bool) { return false; }
bool readAmdCurrentClocks(EngineCore&, GpuRecord&, float*, float*, float*, float*) { return false; }
bool readAdlAdapterPerfLevels(EngineCore&, int) { return false; }
float readAmdTitleTemperature(EngineCore&, int) { return 0.0f; }

}  // namespace Pelicornm

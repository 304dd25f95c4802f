// AMD sensor back-end (ADL, the older ATIDL, and the multi-GPU escape).
#pragma once

#include "core/GpuRecord.h"

namespace Pelicornm {

struct EngineCore;

// Number of adapters in the multi-GPU group as the driver reports it (0 when
// unknown; the caller turns 0 or less into 1).
int queryAmdMultiGpuAdapters(EngineCore& core);
// Hardware probe: one GpuRecord per distinct bus among the AMD adapters.
bool discoverAmdGpus(EngineCore& core, GpuList& gpus);
void shutdownAdl(EngineCore& core);

bool readAmdTemperature(EngineCore& core, GpuRecord& gpu);
bool readAmdFan(EngineCore& core, GpuRecord& gpu);
// GPU (and memory controller) load: only the newer Overdrive interfaces have it.
bool readAmdLoad(EngineCore& core, GpuRecord& gpu);
// One pass over the GPU's live values: gpu.live is cleared, then filled from
// the interface its Overdrive version names (the PM log for Overdrive 8, the
// Overdrive N calls for N, the Overdrive 5 temperature and fan otherwise),
// each value with its source. False when nothing was read.
bool refreshAmdLiveSensors(EngineCore& core, GpuRecord& gpu);
bool readAmdPerfLevels(EngineCore& core, GpuRecord& gpu, bool current);
bool readAmdCurrentClocks(EngineCore& core, GpuRecord& gpu, float* gpuMHz, float* memMHz,
                          float* shaderMHz, float* voltage);
bool readAdlAdapterPerfLevels(EngineCore& core, int adapterRecord);
// Title temperature of adapter record `index`, with the ATIDL fallback.
float readAmdTitleTemperature(EngineCore& core, int index);

}  // namespace Pelicornm

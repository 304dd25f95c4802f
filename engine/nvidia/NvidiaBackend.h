// NVIDIA sensor back-end (NVAPI and the control-panel library).
#pragma once

#include "core/GpuRecord.h"

namespace Pelicornm {

struct EngineCore;

// Hardware probe: one GpuRecord per physical NVIDIA GPU, appended to gpus.
void discoverNvidiaGpus(EngineCore& core, GpuList& gpus);
// Loads nvcpl.dll once and resets the control-panel block.
void loadNvidiaControlPanel(EngineCore& core);
// Reads the control-panel facts (only for an NVIDIA primary adapter).
bool readNvidiaControlPanel(EngineCore& core);
// Unloads nvcpl.dll (shutdown).
void unloadNvidiaControlPanel(EngineCore& core);

bool readNvidiaTemperatures(EngineCore& core, GpuRecord& gpu);
bool readNvidiaPerfStates(EngineCore& core, GpuRecord& gpu);
bool readNvidiaFan(EngineCore& core, GpuRecord& gpu);
bool readNvidiaUsages(EngineCore& core, GpuRecord& gpu);
bool readNvidiaMemoryUsage(EngineCore& core, GpuRecord& gpu);
// One pass of NVML over a GPU whose classic values of this pass are in
// gpu.live (the readers above put each there with its source): NVML fills
// what the classic calls did not answer and what they never had. NVML is
// loaded and initialised on the first call. False when NVML has no device
// for this GPU.
bool readNvidiaLiveSensors(EngineCore& core, GpuRecord& gpu);
// nvmlShutdown and the library unloaded (engine shutdown).
void shutdownNvml(EngineCore& core);
// Active 3D applications: fills gpu.activeApps, returns the count (0 on failure).
int readNvidiaActiveApps(EngineCore& core, GpuRecord& gpu);
// GPU temperature of NVAPI physical GPU `index` (0 on failure).
float readNvidiaTitleTemperature(EngineCore& core, int index);
int readNvidiaCplCoreTemperature(EngineCore& core);
int readNvidiaPerfLevelCount(EngineCore& core, int physicalIndex);
bool readNvidiaPerfLevelClocks(EngineCore& core, int physicalIndex, int level, int* gpuKHz,
                               int* memKHz, int* shaderKHz);
int readNvidiaMemoryType(EngineCore& core, int physicalIndex);
int readNvidiaTpcCount(EngineCore& core, int physicalIndex);
int readNvidiaSmCount(EngineCore& core, int physicalIndex);
// Current performance level and clocks of one NVIDIA GPU record (monitor).
bool readNvidiaCurrentClocks(EngineCore& core, GpuRecord& gpu, int* level, float* gpuMHz,
                             float* memMHz, float* shaderMHz, float* voltage);

}  // namespace Pelicornm

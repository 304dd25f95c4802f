// Live values of NVIDIA GPUs from the classic NVAPI calls and from NVML: the
// choice of interface per value, matching NVML devices to NVAPI GPUs, NVML's
// units, and one NVML pass over a GPU. Pure logic on NVML entry points passed
// in (the library or a test's fake).
#pragma once

#include <cstdint>

#include "core/SensorValues.h"
#include "nvidia/NvidiaBlocks.h"

namespace Pelicornm {

// The live values an NVIDIA GPU can have.
enum class NvLive : int {
    EdgeTemp,
    GpuClock,
    MemoryClock,
    SmClock,
    VideoClock,
    GpuLoad,
    MemoryControllerLoad,
    FanPercent,
    FanRpm,
    Power,
    PowerLimit,
    MemoryUsed,
    MemoryTotal,
    PcieGenCurrent,
    PcieGenMax,
    PcieWidthCurrent,
    PcieWidthMax,
    PerfState,
    ThrottleReasons,
    Count,
};

constexpr uint32_t nvLiveBit(NvLive v) { return 1u << static_cast<int>(v); }

// One row of the choice table: which interfaces can serve the value and
// where it goes in the record.
struct NvLiveRow {
    NvLive value;
    bool nvapi;  // a classic NVAPI call serves it
    bool nvml;   // NVML serves it
    SensorValue LiveSensors::*field;
};

// The table, one row per NvLive in order.
const NvLiveRow& nvLiveRow(NvLive v);

// Where a value comes from this pass: NVAPI when its classic call answered;
// NVML when the classic call failed or is missing, or the classic path never
// had the value, and NVML can be asked for it (matched device, not known to
// be unsupported); otherwise none.
SensorSource chooseNvidiaSource(NvLive v, bool nvapiAnswered, bool nvmlUsable);

// NVML's units to the record's.
double milliwattsToWatts(unsigned milliwatts);
double bytesToMB(unsigned long long bytes);  // MB of 1024 x 1024 bytes

// The NVML device (index into pci) on the NVAPI GPU's PCI bus whose device
// word (device ID << 16 | vendor ID) is the GPU's; NVAPI names no PCI domain
// or device number, so a second device on the same bus with the same word
// makes the match ambiguous: -1, as for no match.
int matchNvmlDevice(int nvapiBus, uint32_t nvapiDeviceWord, const nvml::PciInfo* pci, int count);

// nvmlInit_v2 and the handles of every NVML device, matched to the NVAPI GPUs
// (handles in order). Done once: block.opened is set whatever the outcome.
void openNvml(NvmlBlock& block, void* const* nvapiHandles, const int* busIds, const uint32_t* deviceWords,
              int gpuCount);

// One NVML pass over a GPU: clears the values NVML gave in the previous pass,
// then asks NVML for each value the choice gives to NVML (each call at most
// once), converting units. A call answering "not supported" is remembered in
// link.unsupported and not made again; any other failure leaves its values
// missing for this pass.
void readNvmlPass(const NvmlEntryPoints& api, NvmlGpuLink& link, LiveSensors& live);

// nvmlShutdown when nvmlInit_v2 succeeded; forgets the devices.
void closeNvml(NvmlBlock& block);

}  // namespace Pelicornm

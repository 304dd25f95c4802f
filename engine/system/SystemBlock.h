// CPU, memory and operating-system facts kept in the engine core.
#pragma once

#include <cstdint>

namespace Pelicornm {

struct SystemBlock {
    int cpuVendor = 0;       // 1 Intel, 2 AMD, 3 other
    int coreCount = 0;
    int family = 0, model = 0, stepping = 0;
    int cpuSpeedMHz = 0;     // 0 until measured
    char cpuName[128] = {};
    uint64_t physicalMemoryBytes = 0;  // the whole size, also above 4 GiB
    uint32_t physicalMemoryKB = 0;
    char osDescription[128] = {};
    char servicePackText[128] = {};
};

}  // namespace Pelicornm

// The OpenCL device the benchmark row describes: the first device of exactly
// the logged type on platform 0 of the inventory.
#pragma once

namespace quarvel {

struct BenchmarkDevice {
    char name[128] = {};
    unsigned computeUnits = 0;
    unsigned clockMHz = 0;
    char driverVersion[128] = {};
};

// deviceType 2 (CPU) or 4 (GPU); false when platform 0 has no such device.
bool describeBenchmarkDevice(int deviceType, BenchmarkDevice* out);

} // namespace quarvel

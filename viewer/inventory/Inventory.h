// The compute-device probes start-up runs and the releases shutdown runs:
// probeOpenCl, releaseClInventory and clearClApi (OpenCL), probeCuda and
// releaseCudaInventory (CUDA).
#pragma once

#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"

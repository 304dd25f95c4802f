// The compute-device probes start-up runs and the releases shutdown runs.
#pragma once

namespace quarvel {

// Loads "OpenCL.dll" and fills the OpenCL inventory (platforms, devices).
void probeOpenCl();
// Loads "nvcuda.dll" and fills the CUDA device records.
void probeCuda();
// Frees the OpenCL inventory and unloads "OpenCL.dll".
void releaseClInventory();
// Frees the CUDA device records.
void releaseCudaInventory();
// Forgets every cached OpenCL entry point (after the library is unloaded).
void clearClApi();

} // namespace quarvel

// What the CUDA page, the OpenCL page and the "OpenCL detailed information"
// window show, as plain data: (control id, text) pairs and list lines made
// from the inventory records. The dialog procedures only write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"

namespace quarvel {

struct ControlText {
    int id;
    std::string text;
};

// ------------------------------------------------------------ CUDA page (175)
std::string cudaDeviceCountText(int count);                      // control 1178
std::string cudaDeviceItem(int index, const CudaDeviceInfo& d);   // "1: name"
// The thirteen fields of one device, in the page's order.
std::vector<ControlText> cudaDeviceFields(const CudaDeviceInfo& d);
// Without devices: the labels (and the combo) to disable, the fields to empty.
extern const int kCudaDisabledControls[];
extern const size_t kCudaDisabledControlCount;
extern const int kCudaFields[];
extern const size_t kCudaFieldCount;

// ------------------------------------------------------------ OpenCL page (179)
std::string clPlatformCountText(int count);                        // control 1186
std::string clPlatformItem(int index, const ClPlatformInfo& p);    // "1: name"
std::string clDeviceItem(int index, const ClDeviceInfo& d);        // "1: name"
// Version/profile (1188) and device count (1195) of a platform.
std::vector<ControlText> clPlatformFields(const ClPlatformInfo& p);
// The device fields; "Type" (1199) only when the type has the CPU or the GPU
// bit (otherwise the field keeps its text).
std::vector<ControlText> clDeviceFields(const ClDeviceInfo& d);
// Items of a device-index box: "dev 0" .. "dev n-1".
std::vector<std::string> clDeviceIndexItems(int count);
// Without platforms: every control the page disables.
extern const int kClDisabledControls[];
extern const size_t kClDisabledControlCount;

// ------------------------------------------------------------ detailed window (181)
// "CPU / GPU / ACCELERATOR / DEFAULT" for the bits set, in that order.
std::string clTypeWords(uint64_t type);
// The list lines of one device, in order.
std::vector<std::string> clDetailLines(const ClDeviceInfo& d);
// "Quarvel - OpenCL Information"
std::string clDetailsCaption();

} // namespace quarvel

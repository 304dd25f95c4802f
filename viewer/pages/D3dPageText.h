// What the "Direct3D" tab, its detailed window and the adapter page's
// Direct3D row show, as plain data made from the inventory records. The
// dialog procedures only write it.
#pragma once

#include <string>
#include <vector>

#include "d3d/D3dInventory.h"
#include "pages/PageFill.h"

namespace quarvel {

// The page's own texts and enables: the adapter count (or "No Direct3D
// support", or "..." while the probe runs), the runtimes found, and without
// an adapter every adapter control disabled.
void fillD3dPage(const Pelicornm::D3dInventory& inv, bool probeDone, PageFill* fill);
// The fields of one adapter.
void fillD3dAdapter(const Pelicornm::D3dAdapterInfo& adapter, PageFill* fill);
// "1: Microsoft Basic Render Driver"
std::string d3dAdapterItem(int index, const Pelicornm::D3dAdapterInfo& adapter);

// The adapter page's Direct3D row: "12_1, SM 6.6" for the first adapter, "No
// support", or "..." while the probe runs.
std::string adapterD3dText(const Pelicornm::D3dInventory& inv, bool probeDone);

// The detailed window: the runtimes, then every adapter.
std::vector<std::string> d3dDetailLines(const Pelicornm::D3dInventory& inv);
// "Quarvel - Direct3D Information"
std::string d3dDetailsCaption();

} // namespace quarvel

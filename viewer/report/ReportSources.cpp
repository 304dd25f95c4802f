#include "report/ReportSources.h"

namespace quarvel {

// The inventories are not taken yet: no CUDA device, no OpenCL platform.
void addInventoryInputs(ReportInputs&) {}

// No link tables yet: the two "Related" sections are left out.
void addLinkInputs(ReportInputs&, int) {}

} // namespace quarvel

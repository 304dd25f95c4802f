// Where the report's inventories and link tables come from: the viewer's
// CUDA and OpenCL inventories, and the review and driver link tables chosen
// for the primary adapter's vendor kind.
#pragma once

#include "report/ReportFacade.h"

namespace quarvel {

void addInventoryInputs(ReportInputs& in);
void addLinkInputs(ReportInputs& in, int vendorKind);

} // namespace quarvel

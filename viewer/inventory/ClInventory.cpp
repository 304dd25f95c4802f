// The viewer's OpenCL probe over the one OpenCL inventory.
#include "inventory/ClInventory.h"

#include "TestFaults.h"
#include "ViewerSettings.h"

namespace quarvel {

namespace {

// QUARVEL_TEST_FAIL_ONCE (TestFaults.h): the named OpenCL calls fail once
// with what a runtime reports.
cl_int failOnceFault(ClEntry entry)
{
    struct Fault {
        ClEntry entry;
        cl_int code;
    };
    static const Fault kFaults[] = {
        {ClEntry::CreateContext, CL_OUT_OF_HOST_MEMORY},
        {ClEntry::CreateCommandQueue, CL_OUT_OF_HOST_MEMORY},
        {ClEntry::BuildProgram, CL_BUILD_PROGRAM_FAILURE},
        {ClEntry::EnqueueNDRangeKernel, CL_OUT_OF_RESOURCES},
    };
    for (const Fault& f : kFaults)
        if (f.entry == entry)
            return failOnceForTest(clEntryName(entry)) ? f.code : CL_SUCCESS;
    return CL_SUCCESS;
}

} // namespace

void probeOpenCl()
{
    Pelicornm::setClFaultHook(&failOnceFault);
    if (!startupSettings().openClProbeEnabled)  // "/disable_cl_support"
        return;
    Pelicornm::probeClInventory(true);
}

} // namespace quarvel

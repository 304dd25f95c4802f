// The Win32 side of the system facts: the calls that gather what the
// functions of SystemFacts.h decide on. Exposed for the integration tests and
// the start-up benchmark.
#pragma once

#include <cstdint>

#include "system/SystemFacts.h"

namespace Pelicornm {

// Executes the CPUID leaves of CpuidRecord under an exception guard. Leaves
// above the maxima of leaf 0 and 0x80000000 stay zero. False (and a zero
// record) when the instruction faulted.
bool readCpuidRecord(CpuidRecord* out);
// The guard's recovery step, given the EXCEPTION_POINTERS of a fault: when
// the faulting instruction is CPUID, the context is moved past it with zero
// results and true is returned; any other fault is left alone (false).
bool skipFaultedCpuid(void* exceptionPointers);

// Total physical memory from GlobalMemoryStatus and GlobalMemoryStatusEx.
MemoryTotals readMemoryTotals();

// Version of a file of the system directory; false when it is missing or has
// no version information.
bool readSystemFileVersion(const char* fileName, uint64_t* version);
// The DirectX diagnostic provider's version; false unless it gave all three values.
bool readDirectXFromDxDiag(DirectXVersion* out);

}  // namespace Pelicornm

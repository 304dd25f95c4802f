// Names from the PCI ID list (the pci.ids file: "vvvv  Vendor" lines, each
// followed by "\tdddd  Device" lines). Pure text logic; the file itself is read
// by the platform layer (ProgramFiles in platform/Platform.h).
#pragma once

#include <cstddef>

namespace Pelicornm {

// Bounds of the reader: only the first kPciIdsMaxBytes of the file count, a
// line longer than kPciIdsMaxLineLength is skipped whole, and the search gives
// up after kPciIdsMaxEntries lines. The list has some 36000 lines of at most
// about 200 characters in 1.4 MB.
constexpr size_t kPciIdsMaxBytes = 8u << 20;
constexpr size_t kPciIdsMaxLineLength = 512;
constexpr size_t kPciIdsMaxEntries = 400000;

struct PciIdsNames {
    char vendor[128];  // "NVIDIA Corporation"
    char device[256];  // "AD102 [GeForce RTX 4090]"
};

// Finds the vendor's entry and the device's entry under it in `text` (size
// bytes, need not end in a zero). Hex digits in either case; comment lines and
// subsystem lines are passed over; the search ends at the class list ("C "
// lines). False when either is missing (out is then zeroed).
bool findPciIdsNames(const char* text, size_t size, int vendorId, int deviceId, PciIdsNames* out);

// The product name and codename a device entry gives. "Chip [Product]" gives
// the codename "Chip" and the name "Product"; an entry without the brackets is
// the name, and the codename stays empty. Where the brackets list several
// products ("Navi 31 [Radeon RX 7900 XT/7900 XTX/7900 GRE/7900M]"), the list
// is the name: the device ID alone does not tell which of them it is. The name
// starts with the maker: "NVIDIA", "AMD" and "Intel" for their vendor IDs,
// otherwise the vendor entry's bracketed short name or, without one, the whole
// vendor entry; the prefix is not repeated when the product already starts
// with it. Both outputs are cut to their sizes.
void pciIdsProductName(int vendorId, const PciIdsNames& names, char* name, size_t nameSize, char* codename,
                       size_t codenameSize);

}  // namespace Pelicornm

// The web links of the Tools page and the report: review and news pages per
// GPU model, and the GPU makers' driver-download pages. One table of each
// kind per vendor kind (1 NVIDIA, 2 AMD/ATI, 3 S3, any other); the data is in
// LinkTables.cpp (written by tools/make_link_tables.py).
#pragma once

namespace quarvel {

// One review link; a table ends with a row whose matchKey is null.
struct ReviewLink {
    const char* matchKey;  // model fragment; applies when it occurs in the matching text (case-sensitive)
    const char* url;
    const char* label;     // model, " @ ", site
};

// One driver-download page; a table ends with a row whose label is null.
struct DriverLink {
    const char* label;
    const char* url;
};

extern const ReviewLink kNvidiaReviewLinks[];
extern const ReviewLink kAmdReviewLinks[];
extern const ReviewLink kS3ReviewLinks[];
extern const ReviewLink kOtherReviewLinks[];
extern const DriverLink kNvidiaDriverLinks[];
extern const DriverLink kAmdDriverLinks[];
extern const DriverLink kS3DriverLinks[];
extern const DriverLink kOtherDriverLinks[];

// The tables and the Tools page's title for a vendor kind.
const ReviewLink* reviewLinksForVendor(int vendorKind);
const DriverLink* driverLinksForVendor(int vendorKind);
const char* reviewTitleForVendor(int vendorKind);

// Rows of a table (up to its end row).
int reviewLinkRowCount(const ReviewLink* table);
int driverLinkRowCount(const DriverLink* table);

// Whether a row applies to a matching text (null text: none does, except
// the always-matching empty key).
bool reviewLinkMatches(const ReviewLink& row, const char* text);
// Rows of the table that apply, and the index-th of them (null past the last).
int countMatchingReviewLinks(const ReviewLink* table, const char* text);
const ReviewLink* matchingReviewLink(const ReviewLink* table, const char* text, int index);

// The driver page ">>Get latest graphics drivers" opens for a PCI vendor ID:
// NVIDIA's (0x10DE), AMD's (0x1002), else the general one.
const char* driverPageForVendorId(int vendorId);

// The tables chosen for the primary adapter by the Tools page's fill (the
// "other" tables until then); the report reads them.
const ReviewLink* reviewLinks();
const DriverLink* driverLinks();
void chooseLinkTables(int vendorKind);

} // namespace quarvel

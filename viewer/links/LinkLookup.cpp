// Choosing and matching the link tables of LinkTables.h.
#include <cstring>

#include "links/LinkTables.h"

namespace quarvel {

namespace {
const ReviewLink* g_reviewLinks = kOtherReviewLinks;
const DriverLink* g_driverLinks = kOtherDriverLinks;
} // namespace

const ReviewLink* reviewLinksForVendor(int vendorKind)
{
    switch (vendorKind) {
    case 1: return kNvidiaReviewLinks;
    case 2: return kAmdReviewLinks;
    case 3: return kS3ReviewLinks;
    default: return kOtherReviewLinks;
    }
}

const DriverLink* driverLinksForVendor(int vendorKind)
{
    switch (vendorKind) {
    case 1: return kNvidiaDriverLinks;
    case 2: return kAmdDriverLinks;
    case 3: return kS3DriverLinks;
    default: return kOtherDriverLinks;
    }
}

const char* reviewTitleForVendor(int vendorKind)
{
    switch (vendorKind) {
    case 1: return "NVIDIA graphics cards news and reviews:";
    case 2: return "AMD/ATI graphics cards news and reviews:";
    case 3: return "S3 Graphics video cards news and reviews:";
    default: return "Graphics cards news and reviews:";
    }
}

int reviewLinkRowCount(const ReviewLink* table)
{
    int n = 0;
    while (table && table[n].matchKey)
        ++n;
    return n;
}

int driverLinkRowCount(const DriverLink* table)
{
    int n = 0;
    while (table && table[n].label)
        ++n;
    return n;
}

bool reviewLinkMatches(const ReviewLink& row, const char* text)
{
    if (!row.matchKey)
        return false;
    if (!row.matchKey[0])
        return true;
    return text && std::strstr(text, row.matchKey) != nullptr;
}

int countMatchingReviewLinks(const ReviewLink* table, const char* text)
{
    int n = 0;
    for (int i = 0; table && table[i].matchKey; ++i)
        if (reviewLinkMatches(table[i], text))
            ++n;
    return n;
}

const ReviewLink* matchingReviewLink(const ReviewLink* table, const char* text, int index)
{
    if (index < 0)
        return nullptr;
    int n = 0;
    for (int i = 0; table && table[i].matchKey; ++i) {
        if (!reviewLinkMatches(table[i], text))
            continue;
        if (n == index)
            return &table[i];
        ++n;
    }
    return nullptr;
}

const char* driverPageForVendorId(int vendorId)
{
    switch (vendorId) {
    case 0x10DE: return kNvidiaDriverLinks[0].url;
    case 0x1002: return kAmdDriverLinks[0].url;
    default: return kOtherDriverLinks[0].url;
    }
}

const ReviewLink* reviewLinks() { return g_reviewLinks; }
const DriverLink* driverLinks() { return g_driverLinks; }

void chooseLinkTables(int vendorKind)
{
    g_reviewLinks = reviewLinksForVendor(vendorKind);
    g_driverLinks = driverLinksForVendor(vendorKind);
}

} // namespace quarvel

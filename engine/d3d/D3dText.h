// How the Direct3D inventory reads: feature levels, shader models, tiers and
// flags, and the tables of the facts that every view (page, details, report,
// XML, JSON) prints in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d/D3dInventory.h"

namespace Pelicornm {

// "12_1", "11_0", "9_3"; "not reported" for 0.
std::string formatD3dFeatureLevel(uint32_t level);
// "6.6", "5.1"; "not reported" for 0.
std::string formatD3dShaderModel(uint32_t model);
// "0x10DE": at least four hex digits.
std::string formatD3dId(uint32_t id);
// "0x00000000:0x0000C4E1" (high part, then low part).
std::string formatD3dLuid(const D3dAdapterDesc& desc);
// "24320 MB".
std::string formatD3dMemory(uint64_t bytes);

// How a fact's number reads.
enum class D3dFactKind {
    Flag,            // 0 no, 1 yes
    Tier,            // 0 not supported, N "Tier N"
    RaytracingTier,  // 0, 10 "Tier 1.0", 11 "Tier 1.1"
    MeshShaderTier,  // 0, 10 "Tier 1"
    FeedbackTier,    // 0, 90 "Tier 0.9", 100 "Tier 1.0"
    Count,           // a number
};
// The text of one fact; "not reported" for kD3dNotReported.
std::string formatD3dFact(D3dFactKind kind, int value);

struct D3d11FactRow {
    const char* label;  // "Tiled resources"
    const char* key;    // "tiled_resources_tier": the XML attribute and the JSON member
    D3dFactKind kind;
    int D3d11Facts::*field;
};
struct D3d12FactRow {
    const char* label;
    const char* key;
    D3dFactKind kind;
    int D3d12Facts::*field;
};
const D3d11FactRow* d3d11FactRows(size_t* count);
const D3d12FactRow* d3d12FactRows(size_t* count);

// The short form of an adapter's Direct3D: "12_1, shader model 6.6" with a
// Direct3D 12 device, "11_1 (Direct3D 11)" with only Direct3D 11, else
// "No Direct3D support".
std::string d3dAdapterSummary(const D3dAdapterInfo& adapter);
// d3dAdapterSummary of the inventory's first adapter, or "No Direct3D
// support" without DXGI or adapters.
std::string d3dInventorySummary(const D3dInventory& inv);
// The same in the GPU page's short row: "12_1, SM 6.6", "11_1 (D3D11)", or
// "No support".
std::string d3dInventoryShortSummary(const D3dInventory& inv);

// Grouped lines of one adapter ("[Adapter]", "[Direct3D 11]", "[Direct3D
// 12]", then one "\tname: value" line each), shared by the details window
// and the report.
std::vector<std::string> d3dAdapterLines(const D3dAdapterInfo& adapter);
// The runtimes found: "DXGI, Direct3D 11, Direct3D 12" or "none".
std::string d3dRuntimesText(const D3dInventory& inv);

}  // namespace Pelicornm

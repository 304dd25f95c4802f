#include "d3d/D3dText.h"

#include "core/TextField.h"

namespace Pelicornm {

namespace {

const char* const kNotReported = "not reported";

const D3d11FactRow kD3d11Rows[] = {
    {"Driver concurrent creates", "concurrent_creates", D3dFactKind::Flag, &D3d11Facts::concurrentCreates},
    {"Driver command lists", "command_lists", D3dFactKind::Flag, &D3d11Facts::commandLists},
    {"Double-precision shaders", "double_precision", D3dFactKind::Flag, &D3d11Facts::doublePrecision},
    {"Tiled resources", "tiled_resources_tier", D3dFactKind::Tier, &D3d11Facts::tiledResourcesTier},
    {"Conservative rasterization", "conservative_rasterization_tier", D3dFactKind::Tier,
     &D3d11Facts::conservativeRasterTier},
    {"Typed UAV loads", "typed_uav_loads", D3dFactKind::Flag, &D3d11Facts::typedUavLoads},
};

const D3d12FactRow kD3d12Rows[] = {
    {"Resource binding", "resource_binding_tier", D3dFactKind::Tier, &D3d12Facts::resourceBindingTier},
    {"Resource heap", "resource_heap_tier", D3dFactKind::Tier, &D3d12Facts::resourceHeapTier},
    {"Tiled resources", "tiled_resources_tier", D3dFactKind::Tier, &D3d12Facts::tiledResourcesTier},
    {"Conservative rasterization", "conservative_rasterization_tier", D3dFactKind::Tier,
     &D3d12Facts::conservativeRasterTier},
    {"Ray tracing", "raytracing_tier", D3dFactKind::RaytracingTier, &D3d12Facts::raytracingTier},
    {"Variable-rate shading", "variable_shading_rate_tier", D3dFactKind::Tier, &D3d12Facts::variableShadingRateTier},
    {"Mesh shaders", "mesh_shader_tier", D3dFactKind::MeshShaderTier, &D3d12Facts::meshShaderTier},
    {"Sampler feedback", "sampler_feedback_tier", D3dFactKind::FeedbackTier, &D3d12Facts::samplerFeedbackTier},
    {"Wave operations", "wave_ops", D3dFactKind::Flag, &D3d12Facts::waveOps},
    {"Wave lanes (min)", "wave_lane_count_min", D3dFactKind::Count, &D3d12Facts::waveLaneCountMin},
    {"Wave lanes (max)", "wave_lane_count_max", D3dFactKind::Count, &D3d12Facts::waveLaneCountMax},
    {"64-bit integer shader operations", "int64_shader_ops", D3dFactKind::Flag, &D3d12Facts::int64ShaderOps},
    {"Double-precision shaders", "double_precision", D3dFactKind::Flag, &D3d12Facts::doublePrecision},
};

}  // namespace

std::string formatD3dFeatureLevel(uint32_t level)
{
    if (level == 0)
        return kNotReported;
    return formatString("%u_%u", (level >> 12) & 0xF, (level >> 8) & 0xF);
}

std::string formatD3dShaderModel(uint32_t model)
{
    if (model == 0)
        return kNotReported;
    return formatString("%u.%u", (model >> 4) & 0xF, model & 0xF);
}

std::string formatD3dId(uint32_t id) { return formatString("0x%04X", id); }

std::string formatD3dLuid(const D3dAdapterDesc& desc)
{
    return formatString("0x%08X:0x%08X", static_cast<unsigned>(desc.luidHigh), desc.luidLow);
}

std::string formatD3dMemory(uint64_t bytes)
{
    return formatString("%llu MB", static_cast<unsigned long long>(bytes / (1024 * 1024)));
}

std::string formatD3dFact(D3dFactKind kind, int value)
{
    if (value == kD3dNotReported)
        return kNotReported;
    switch (kind) {
    case D3dFactKind::Flag:
        return value ? "yes" : "no";
    case D3dFactKind::Count:
        return formatString("%d", value);
    default:
        break;
    }
    if (value == 0)
        return "not supported";
    switch (kind) {
    case D3dFactKind::RaytracingTier:
    case D3dFactKind::FeedbackTier:
        // Tier 1.1 is 11, sampler feedback tier 0.9 is 90 and 1.0 is 100.
        return kind == D3dFactKind::FeedbackTier ? formatString("Tier %d.%d", value / 100, value / 10 % 10)
                                                  : formatString("Tier %d.%d", value / 10, value % 10);
    case D3dFactKind::MeshShaderTier:
        return formatString("Tier %d", value / 10);
    default:
        return formatString("Tier %d", value);
    }
}

const D3d11FactRow* d3d11FactRows(size_t* count)
{
    if (count)
        *count = sizeof kD3d11Rows / sizeof kD3d11Rows[0];
    return kD3d11Rows;
}

const D3d12FactRow* d3d12FactRows(size_t* count)
{
    if (count)
        *count = sizeof kD3d12Rows / sizeof kD3d12Rows[0];
    return kD3d12Rows;
}

std::string d3dAdapterSummary(const D3dAdapterInfo& adapter)
{
    if (adapter.d3d12.available && adapter.d3d12.featureLevel) {
        if (!adapter.d3d12.shaderModel)
            return formatD3dFeatureLevel(adapter.d3d12.featureLevel);
        return formatD3dFeatureLevel(adapter.d3d12.featureLevel) + ", shader model " +
               formatD3dShaderModel(adapter.d3d12.shaderModel);
    }
    if (adapter.d3d11.available)
        return formatD3dFeatureLevel(adapter.d3d11.featureLevel) + " (Direct3D 11)";
    return "No Direct3D support";
}

std::string d3dInventorySummary(const D3dInventory& inv)
{
    if (!inv.dxgi || inv.adapters.empty())
        return "No Direct3D support";
    return d3dAdapterSummary(inv.adapters.front());
}

std::string d3dInventoryShortSummary(const D3dInventory& inv)
{
    if (!inv.dxgi || inv.adapters.empty())
        return "No support";
    const D3dAdapterInfo& a = inv.adapters.front();
    if (a.d3d12.available && a.d3d12.featureLevel) {
        if (!a.d3d12.shaderModel)
            return formatD3dFeatureLevel(a.d3d12.featureLevel);
        return formatD3dFeatureLevel(a.d3d12.featureLevel) + ", SM " + formatD3dShaderModel(a.d3d12.shaderModel);
    }
    if (a.d3d11.available)
        return formatD3dFeatureLevel(a.d3d11.featureLevel) + " (D3D11)";
    return "No support";
}

std::vector<std::string> d3dAdapterLines(const D3dAdapterInfo& a)
{
    std::vector<std::string> l;
    const D3dAdapterDesc& d = a.desc;
    l.push_back("[Adapter]");
    l.push_back("\tDescription: " + d.description);
    l.push_back("\tVendor ID: " + formatD3dId(d.vendorId));
    l.push_back("\tDevice ID: " + formatD3dId(d.deviceId));
    l.push_back(formatString("\tSubsystem ID: 0x%08X", d.subSysId));
    l.push_back(formatString("\tRevision: 0x%02X", d.revision));
    l.push_back("\tLUID: " + formatD3dLuid(d));
    l.push_back("\tDedicated video memory: " + formatD3dMemory(d.dedicatedVideoMemory));
    l.push_back("\tDedicated system memory: " + formatD3dMemory(d.dedicatedSystemMemory));
    l.push_back("\tShared system memory: " + formatD3dMemory(d.sharedSystemMemory));
    l.push_back(std::string("\tSoftware adapter: ") + (d.software ? "yes" : "no"));
    l.push_back("[Direct3D 11]");
    if (!a.d3d11.available) {
        l.push_back("\tNo Direct3D 11 device");
    } else {
        l.push_back("\tFeature level: " + formatD3dFeatureLevel(a.d3d11.featureLevel));
        for (const D3d11FactRow& row : kD3d11Rows)
            l.push_back(formatString("\t%s: %s", row.label, formatD3dFact(row.kind, a.d3d11.*row.field).c_str()));
    }
    l.push_back("[Direct3D 12]");
    if (!a.d3d12.available) {
        l.push_back("\tNo Direct3D 12 device");
    } else {
        l.push_back("\tFeature level: " + formatD3dFeatureLevel(a.d3d12.featureLevel));
        l.push_back("\tShader model: " + formatD3dShaderModel(a.d3d12.shaderModel));
        for (const D3d12FactRow& row : kD3d12Rows)
            l.push_back(formatString("\t%s: %s", row.label, formatD3dFact(row.kind, a.d3d12.*row.field).c_str()));
    }
    return l;
}

std::string d3dRuntimesText(const D3dInventory& inv)
{
    if (!inv.dxgi)
        return "none";
    std::string text = "DXGI";
    if (inv.d3d11Runtime)
        text += ", Direct3D 11";
    if (inv.d3d12Runtime)
        text += ", Direct3D 12";
    return text;
}

}  // namespace Pelicornm

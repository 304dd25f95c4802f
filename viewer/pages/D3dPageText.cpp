// Texts of the Direct3D page, its detailed window and the adapter page's
// Direct3D row.
#include "pages/D3dPageText.h"

#include "ViewerSettings.h"
#include "core/TextField.h"
#include "d3d/D3dText.h"
#include "quarvel_d3d_ids.h"

namespace quarvel {

using namespace Pelicornm;

namespace {

const char* const kPending = "...";

// Every control the page disables without an adapter.
const int kAdapterControls[] = {
    IDC_D3D_DETAILS_BUTTON, IDC_D3D_ADAPTER_GROUP, IDC_D3D_ADAPTER_LABEL, IDC_D3D_ADAPTER_COMBO,
    IDC_D3D_DESCRIPTION_LABEL, IDC_D3D_VENDOR_LABEL, IDC_D3D_DEVICE_LABEL, IDC_D3D_SUBSYS_LABEL,
    IDC_D3D_REVISION_LABEL, IDC_D3D_MEMORY_LABEL, IDC_D3D_D3D11_LABEL, IDC_D3D_D3D12_LABEL,
    IDC_D3D_BINDING_LABEL, IDC_D3D_HEAP_LABEL, IDC_D3D_RAYTRACING_LABEL, IDC_D3D_MESH_LABEL,
    IDC_D3D_VRS_LABEL, IDC_D3D_FEEDBACK_LABEL, IDC_D3D_WAVE_LABEL, IDC_D3D_INT64_LABEL,
    IDC_D3D_LUID_LABEL, IDC_D3D_SOFTWARE_LABEL,
};
static_assert(sizeof(kAdapterControls) / sizeof(kAdapterControls[0]) <= PageFill::kMaxEnables,
              "the enables fit one fill");

const int kAdapterFields[] = {
    IDC_D3D_DESCRIPTION, IDC_D3D_VENDOR, IDC_D3D_DEVICE, IDC_D3D_SUBSYS, IDC_D3D_REVISION,
    IDC_D3D_MEMORY, IDC_D3D_D3D11, IDC_D3D_D3D12, IDC_D3D_BINDING, IDC_D3D_HEAP,
    IDC_D3D_RAYTRACING, IDC_D3D_MESH, IDC_D3D_VRS, IDC_D3D_FEEDBACK, IDC_D3D_WAVE,
    IDC_D3D_INT64, IDC_D3D_LUID, IDC_D3D_SOFTWARE,
};

// A Direct3D 12 fact, or empty without a Direct3D 12 device.
std::string d3d12Fact(const D3dAdapterInfo& a, D3dFactKind kind, int D3d12Facts::*field)
{
    return a.d3d12.available ? formatD3dFact(kind, a.d3d12.*field) : std::string();
}

std::string memoryText(const D3dAdapterDesc& d)
{
    return formatString("%llu MB dedicated, %llu MB shared",
                        static_cast<unsigned long long>((d.dedicatedVideoMemory + d.dedicatedSystemMemory) >> 20),
                        static_cast<unsigned long long>(d.sharedSystemMemory >> 20));
}

std::string waveText(const D3dAdapterInfo& a)
{
    const D3d12Facts& f = a.d3d12;
    if (!f.available)
        return std::string();
    if (f.waveOps != 1 || f.waveLaneCountMin < 0 || f.waveLaneCountMax < 0)
        return formatD3dFact(D3dFactKind::Flag, f.waveOps);
    return formatString("%d - %d", f.waveLaneCountMin, f.waveLaneCountMax);
}

} // namespace

void fillD3dPage(const D3dInventory& inv, bool probeDone, PageFill* fill)
{
    if (!probeDone) {
        fill->set(IDC_D3D_ADAPTER_COUNT, "Number of Direct3D adapters: %s", kPending);
        fill->set(IDC_D3D_RUNTIMES, "%s", kPending);
        for (int id : kAdapterControls)
            fill->enable(id, false);
        return;
    }
    fill->set(IDC_D3D_RUNTIMES, "%s", d3dRuntimesText(inv).c_str());
    if (inv.dxgi && !inv.adapters.empty()) {
        fill->set(IDC_D3D_ADAPTER_COUNT, "Number of Direct3D adapters: %d", static_cast<int>(inv.adapters.size()));
        for (int id : kAdapterControls)
            fill->enable(id, true);
        return;
    }
    fill->set(IDC_D3D_ADAPTER_COUNT, "%s", inv.dxgi ? "Number of Direct3D adapters: 0" : "No Direct3D support");
    for (int id : kAdapterFields)
        fill->set(id, "%s", "");
    for (int id : kAdapterControls)
        fill->enable(id, false);
}

void fillD3dAdapter(const D3dAdapterInfo& a, PageFill* fill)
{
    const D3dAdapterDesc& d = a.desc;
    fill->set(IDC_D3D_DESCRIPTION, "%s", d.description.c_str());
    fill->set(IDC_D3D_VENDOR, "%s", formatD3dId(d.vendorId).c_str());
    fill->set(IDC_D3D_DEVICE, "%s", formatD3dId(d.deviceId).c_str());
    fill->set(IDC_D3D_SUBSYS, "0x%08X", d.subSysId);
    fill->set(IDC_D3D_REVISION, "0x%02X", d.revision);
    fill->set(IDC_D3D_MEMORY, "%s", memoryText(d).c_str());
    fill->set(IDC_D3D_D3D11, "%s",
              a.d3d11.available ? formatD3dFeatureLevel(a.d3d11.featureLevel).c_str() : "No Direct3D 11 device");
    if (a.d3d12.available)
        fill->set(IDC_D3D_D3D12, "%s, shader model %s", formatD3dFeatureLevel(a.d3d12.featureLevel).c_str(),
                  formatD3dShaderModel(a.d3d12.shaderModel).c_str());
    else
        fill->set(IDC_D3D_D3D12, "%s", "No Direct3D 12 device");
    fill->set(IDC_D3D_BINDING, "%s", d3d12Fact(a, D3dFactKind::Tier, &D3d12Facts::resourceBindingTier).c_str());
    fill->set(IDC_D3D_HEAP, "%s", d3d12Fact(a, D3dFactKind::Tier, &D3d12Facts::resourceHeapTier).c_str());
    fill->set(IDC_D3D_RAYTRACING, "%s",
              d3d12Fact(a, D3dFactKind::RaytracingTier, &D3d12Facts::raytracingTier).c_str());
    fill->set(IDC_D3D_MESH, "%s", d3d12Fact(a, D3dFactKind::MeshShaderTier, &D3d12Facts::meshShaderTier).c_str());
    fill->set(IDC_D3D_VRS, "%s", d3d12Fact(a, D3dFactKind::Tier, &D3d12Facts::variableShadingRateTier).c_str());
    fill->set(IDC_D3D_FEEDBACK, "%s",
              d3d12Fact(a, D3dFactKind::FeedbackTier, &D3d12Facts::samplerFeedbackTier).c_str());
    fill->set(IDC_D3D_WAVE, "%s", waveText(a).c_str());
    fill->set(IDC_D3D_INT64, "%s", d3d12Fact(a, D3dFactKind::Flag, &D3d12Facts::int64ShaderOps).c_str());
    fill->set(IDC_D3D_LUID, "%s", formatD3dLuid(d).c_str());
    fill->set(IDC_D3D_SOFTWARE, "%s", d.software ? "yes" : "no");
}

std::string d3dAdapterItem(int index, const D3dAdapterInfo& a)
{
    return formatString("%d: %s", index + 1, a.desc.description.c_str());
}

std::string adapterD3dText(const D3dInventory& inv, bool probeDone)
{
    return probeDone ? d3dInventoryShortSummary(inv) : std::string(kPending);
}

std::vector<std::string> d3dDetailLines(const D3dInventory& inv)
{
    std::vector<std::string> l;
    l.push_back("Runtimes: " + d3dRuntimesText(inv));
    l.push_back(formatString("Adapters: %d", static_cast<int>(inv.adapters.size())));
    for (size_t i = 0; i < inv.adapters.size(); ++i) {
        l.push_back(formatString("Adapter %d", static_cast<int>(i)));
        const std::vector<std::string> lines = d3dAdapterLines(inv.adapters[i]);
        l.insert(l.end(), lines.begin(), lines.end());
    }
    return l;
}

std::string d3dDetailsCaption() { return formatString("%s - Direct3D Information", kProductName); }

} // namespace quarvel

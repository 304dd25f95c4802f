// The Direct3D facts the test compares the programs with, asked here plainly
// and on its own: DXGI's adapters in EnumAdapters1 order, a Direct3D 11
// device from 11_1 down, a Direct3D 12 device at 11_0 and its feature level,
// shader model and option tiers. Prints one JSON document (numbers as the
// runtime answers them; -1 where it refused the question).
#include <windows.h>

#include <d3d11.h>
#include <d3d12.h>
#include <dxgi.h>

#include <cstdio>

namespace {

void printText(const WCHAR* text)
{
    char out[512];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    std::printf("\"");
    for (int i = 0; n > 0 && out[i]; ++i) {
        if (out[i] == '"' || out[i] == '\\')
            std::printf("\\");
        std::printf("%c", out[i]);
    }
    std::printf("\"");
}

void d3d11(IDXGIAdapter1* adapter)
{
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,
                                        D3D_FEATURE_LEVEL_9_1};
    ID3D11Device* device = nullptr;
    D3D_FEATURE_LEVEL level = {};
    HRESULT hr = D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, levels, 7, D3D11_SDK_VERSION,
                                   &device, &level, nullptr);
    if (hr == E_INVALIDARG)
        hr = D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, levels + 1, 6, D3D11_SDK_VERSION,
                               &device, &level, nullptr);
    if (FAILED(hr)) {
        std::printf("\"d3d11\": null");
        return;
    }
    D3D11_FEATURE_DATA_THREADING threading = {};
    const bool t = SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading, sizeof threading));
    D3D11_FEATURE_DATA_DOUBLES doubles = {};
    const bool d = SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_DOUBLES, &doubles, sizeof doubles));
    std::printf("\"d3d11\": {\"level\": %d, \"concurrent_creates\": %d, \"command_lists\": %d, \"doubles\": %d}",
                static_cast<int>(level), t ? threading.DriverConcurrentCreates : -1,
                t ? threading.DriverCommandLists : -1, d ? doubles.DoublePrecisionFloatShaderOps : -1);
    device->Release();
}

void d3d12(IDXGIAdapter1* adapter)
{
    ID3D12Device* device = nullptr;
    if (FAILED(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                 reinterpret_cast<void**>(&device)))) {
        std::printf("\"d3d12\": null");
        return;
    }
    const D3D_FEATURE_LEVEL asked[] = {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_11_1,
                                       D3D_FEATURE_LEVEL_11_0};
    D3D12_FEATURE_DATA_FEATURE_LEVELS levels = {4, asked, D3D_FEATURE_LEVEL_11_0};
    const bool l = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &levels, sizeof levels));
    int model = -1;
    for (int m = 0x69; m >= 0x51 && model < 0; m = (m == 0x60 ? 0x51 : m - 1)) {
        D3D12_FEATURE_DATA_SHADER_MODEL data = {static_cast<D3D_SHADER_MODEL>(m)};
        const HRESULT hr = device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &data, sizeof data);
        if (SUCCEEDED(hr))
            model = data.HighestShaderModel;
        else if (hr != E_INVALIDARG || m == 0x51)
            break;
    }
    D3D12_FEATURE_DATA_D3D12_OPTIONS o = {};
    const bool ok = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS, &o, sizeof o));
    D3D12_FEATURE_DATA_D3D12_OPTIONS5 o5 = {};
    const bool ok5 = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &o5, sizeof o5));
    std::printf("\"d3d12\": {\"level\": %d, \"shader_model\": %d, \"binding_tier\": %d, \"heap_tier\": %d, "
                "\"tiled_tier\": %d, \"conservative_tier\": %d, \"raytracing_tier\": %d}",
                l ? static_cast<int>(levels.MaxSupportedFeatureLevel) : -1, model,
                ok ? static_cast<int>(o.ResourceBindingTier) : -1, ok ? static_cast<int>(o.ResourceHeapTier) : -1,
                ok ? static_cast<int>(o.TiledResourcesTier) : -1,
                ok ? static_cast<int>(o.ConservativeRasterizationTier) : -1,
                ok5 ? static_cast<int>(o5.RaytracingTier) : -1);
    device->Release();
}

} // namespace

int main()
{
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        std::printf("{\"adapters\": null}\n");
        return 0;
    }
    std::printf("{\"adapters\": [");
    IDXGIAdapter1* adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters1(i, &adapter) == S_OK; ++i) {
        DXGI_ADAPTER_DESC1 desc = {};
        adapter->GetDesc1(&desc);
        std::printf("%s\n {\"description\": ", i ? "," : "");
        printText(desc.Description);
        std::printf(", \"vendor\": %u, \"device\": %u, \"subsys\": %u, \"revision\": %u, \"luid_low\": %lu, "
                    "\"luid_high\": %ld, \"video_memory\": %llu, \"shared_memory\": %llu, \"software\": %d,\n  ",
                    desc.VendorId, desc.DeviceId, desc.SubSysId, desc.Revision, desc.AdapterLuid.LowPart,
                    desc.AdapterLuid.HighPart, static_cast<unsigned long long>(desc.DedicatedVideoMemory),
                    static_cast<unsigned long long>(desc.SharedSystemMemory),
                    (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) ? 1 : 0);
        d3d11(adapter);
        std::printf(",\n  ");
        d3d12(adapter);
        std::printf("}");
        adapter->Release();
    }
    std::printf("]}\n");
    factory->Release();
    return 0;
}

// The system's Direct3D: dxgi.dll, d3d11.dll and d3d12.dll loaded by name,
// so that the programs start where they are missing; every device is made
// only to be asked and is released at once.
#include <windows.h>

#include <d3d11.h>
#include <d3d12.h>
#include <dxgi1_6.h>

#include "d3d/D3dInventory.h"

namespace Pelicornm {

namespace {

using CreateFactoryFn = HRESULT(WINAPI*)(REFIID, void**);
using CreateD3d11Fn = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT,
                                       UINT, ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
using CreateD3d12Fn = HRESULT(WINAPI*)(IUnknown*, D3D_FEATURE_LEVEL, REFIID, void**);

template <typename T>
T entry(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

template <typename T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

class D3d11Device : public D3dFeatureSource {
public:
    explicit D3d11Device(ID3D11Device* device) : device_(device) {}
    ~D3d11Device() override { release(device_); }
    long checkFeature(int feature, void* data, unsigned size) override
    {
        return device_->CheckFeatureSupport(static_cast<D3D11_FEATURE>(feature), data, size);
    }

private:
    ID3D11Device* device_;
};

class D3d12Device : public D3dFeatureSource {
public:
    explicit D3d12Device(ID3D12Device* device) : device_(device) {}
    ~D3d12Device() override { release(device_); }
    long checkFeature(int feature, void* data, unsigned size) override
    {
        return device_->CheckFeatureSupport(static_cast<D3D12_FEATURE>(feature), data, size);
    }

private:
    ID3D12Device* device_;
};

std::string utf8(const WCHAR* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length])
        ++length;
    if (length == 0)
        return std::string();
    char out[512];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
}

class SystemD3dRuntime : public D3dRuntime {
public:
    ~SystemD3dRuntime() override
    {
        for (IDXGIAdapter1*& adapter : adapters_)
            release(adapter);
        release(factory_);
        for (HMODULE module : {d3d12_, d3d11_, dxgi_})
            if (module)
                FreeLibrary(module);
    }

    void open(D3dInventory& inv) override
    {
        dxgi_ = LoadLibraryA("dxgi.dll");
        if (auto create = entry<CreateFactoryFn>(dxgi_, "CreateDXGIFactory1"))
            if (FAILED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory_))))
                factory_ = nullptr;
        inv.dxgi = factory_ != nullptr;
        if (!inv.dxgi)
            return;
        d3d11_ = LoadLibraryA("d3d11.dll");
        createD3d11_ = entry<CreateD3d11Fn>(d3d11_, "D3D11CreateDevice");
        inv.d3d11Runtime = createD3d11_ != nullptr;
        d3d12_ = LoadLibraryA("d3d12.dll");
        createD3d12_ = entry<CreateD3d12Fn>(d3d12_, "D3D12CreateDevice");
        inv.d3d12Runtime = createD3d12_ != nullptr;
    }

    std::vector<D3dAdapterDesc> adapters() override
    {
        std::vector<D3dAdapterDesc> list;
        if (!factory_)
            return list;
        // Windows 10 1803 and later order the adapters by the system's GPU
        // preference; older systems list them in their own order.
        IDXGIFactory6* factory6 = nullptr;
        if (FAILED(factory_->QueryInterface(__uuidof(IDXGIFactory6), reinterpret_cast<void**>(&factory6))))
            factory6 = nullptr;
        for (UINT i = 0; i < kD3dMaxAdapters; ++i) {
            IDXGIAdapter1* adapter = nullptr;
            const HRESULT found =
                factory6 ? factory6->EnumAdapterByGpuPreference(i, DXGI_GPU_PREFERENCE_UNSPECIFIED,
                                                                __uuidof(IDXGIAdapter1),
                                                                reinterpret_cast<void**>(&adapter))
                         : factory_->EnumAdapters1(i, &adapter);
            if (FAILED(found) || !adapter)
                break;
            DXGI_ADAPTER_DESC1 raw = {};
            if (FAILED(adapter->GetDesc1(&raw))) {
                adapter->Release();
                break;
            }
            D3dAdapterDesc desc;
            desc.description = utf8(raw.Description, sizeof raw.Description / sizeof raw.Description[0]);
            desc.vendorId = raw.VendorId;
            desc.deviceId = raw.DeviceId;
            desc.subSysId = raw.SubSysId;
            desc.revision = raw.Revision;
            desc.luidLow = raw.AdapterLuid.LowPart;
            desc.luidHigh = raw.AdapterLuid.HighPart;
            desc.dedicatedVideoMemory = raw.DedicatedVideoMemory;
            desc.dedicatedSystemMemory = raw.DedicatedSystemMemory;
            desc.sharedSystemMemory = raw.SharedSystemMemory;
            desc.software = (raw.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
            list.push_back(desc);
            adapters_.push_back(adapter);
        }
        release(factory6);
        return list;
    }

    D3dFeatureSource* createD3d11(size_t index, const uint32_t* levels, unsigned count, uint32_t* level,
                                  long* result) override
    {
        *result = E_FAIL;
        if (!createD3d11_ || index >= adapters_.size() || count == 0 || count > 16)
            return nullptr;
        D3D_FEATURE_LEVEL asked[16];
        for (unsigned i = 0; i < count; ++i)
            asked[i] = static_cast<D3D_FEATURE_LEVEL>(levels[i]);
        ID3D11Device* device = nullptr;
        D3D_FEATURE_LEVEL got = {};
        // With an adapter given, the driver type must be "unknown": the
        // adapter's own (hardware) driver is used.
        const HRESULT hr = createD3d11_(adapters_[index], D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, asked, count,
                                        D3D11_SDK_VERSION, &device, &got, nullptr);
        *result = hr;
        if (FAILED(hr) || !device)
            return nullptr;
        *level = static_cast<uint32_t>(got);
        return new D3d11Device(device);
    }

    D3dFeatureSource* createD3d12(size_t index) override
    {
        if (!createD3d12_ || index >= adapters_.size())
            return nullptr;
        ID3D12Device* device = nullptr;
        if (FAILED(createD3d12_(adapters_[index], D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                reinterpret_cast<void**>(&device))) ||
            !device)
            return nullptr;
        return new D3d12Device(device);
    }

    void releaseDevice(D3dFeatureSource* device) override { delete device; }

private:
    HMODULE dxgi_ = nullptr;
    HMODULE d3d11_ = nullptr;
    HMODULE d3d12_ = nullptr;
    IDXGIFactory1* factory_ = nullptr;
    CreateD3d11Fn createD3d11_ = nullptr;
    CreateD3d12Fn createD3d12_ = nullptr;
    std::vector<IDXGIAdapter1*> adapters_;
};

}  // namespace

bool probeD3dInventory(D3dInventory& inv)
{
    SystemD3dRuntime runtime;
    return fillD3dInventory(runtime, inv);
}

}  // namespace Pelicornm

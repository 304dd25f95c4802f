// The Direct3D inventory: the adapters DXGI lists and, per adapter, what a
// Direct3D 11 and a Direct3D 12 device made on it answer. Read once through a
// D3dRuntime (the real one loads dxgi.dll, d3d11.dll and d3d12.dll by name;
// the tests give fakes) into plain records; the viewer's page, report and XML
// and pelicor's JSON all read these records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pelicornm {

// Adapters beyond this count are not read.
constexpr size_t kD3dMaxAdapters = 16;
// A fact the runtime did not answer (an older runtime that does not know the
// question, or a call that failed): shown as "not reported".
constexpr int kD3dNotReported = -1;

// Direct3D feature levels (D3D_FEATURE_LEVEL values).
enum : uint32_t {
    kD3dLevel9_1 = 0x9100,
    kD3dLevel9_2 = 0x9200,
    kD3dLevel9_3 = 0x9300,
    kD3dLevel10_0 = 0xa000,
    kD3dLevel10_1 = 0xa100,
    kD3dLevel11_0 = 0xb000,
    kD3dLevel11_1 = 0xb100,
    kD3dLevel12_0 = 0xc000,
    kD3dLevel12_1 = 0xc100,
    kD3dLevel12_2 = 0xc200,
};

struct D3dAdapterDesc {
    std::string description;  // UTF-8
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint32_t luidLow = 0;
    int32_t luidHigh = 0;
    uint64_t dedicatedVideoMemory = 0;
    uint64_t dedicatedSystemMemory = 0;
    uint64_t sharedSystemMemory = 0;
    bool software = false;  // DXGI_ADAPTER_FLAG_SOFTWARE
};

// What a Direct3D 11 device made on the adapter answers. Flags and tiers are
// kD3dNotReported when the runtime did not answer the question.
struct D3d11Facts {
    bool available = false;  // a device was made
    uint32_t featureLevel = 0;
    int concurrentCreates = kD3dNotReported;  // D3D11_FEATURE_THREADING
    int commandLists = kD3dNotReported;
    int doublePrecision = kD3dNotReported;    // D3D11_FEATURE_DOUBLES
    int tiledResourcesTier = kD3dNotReported; // D3D11_FEATURE_D3D11_OPTIONS1
    int conservativeRasterTier = kD3dNotReported;  // D3D11_FEATURE_D3D11_OPTIONS2
    int typedUavLoads = kD3dNotReported;           // D3D11_FEATURE_D3D11_OPTIONS2
};

// What a Direct3D 12 device made on the adapter (at 11_0) answers. Tiers keep
// the runtime's own numbers (D3D12_RAYTRACING_TIER_1_1 is 11, the mesh
// shader tier 1 is 10, sampler feedback 0.9 is 90): the text functions name
// them.
struct D3d12Facts {
    bool available = false;  // a device was made
    uint32_t featureLevel = 0;   // highest; 0: not reported
    uint32_t shaderModel = 0;    // highest (0x51, 0x60 ... 0x69); 0: not reported
    int resourceBindingTier = kD3dNotReported;  // D3D12_FEATURE_D3D12_OPTIONS
    int tiledResourcesTier = kD3dNotReported;
    int resourceHeapTier = kD3dNotReported;
    int conservativeRasterTier = kD3dNotReported;
    int doublePrecision = kD3dNotReported;
    int waveOps = kD3dNotReported;              // D3D12_FEATURE_D3D12_OPTIONS1
    int waveLaneCountMin = kD3dNotReported;
    int waveLaneCountMax = kD3dNotReported;
    int int64ShaderOps = kD3dNotReported;
    int raytracingTier = kD3dNotReported;       // D3D12_FEATURE_D3D12_OPTIONS5
    int variableShadingRateTier = kD3dNotReported;  // D3D12_FEATURE_D3D12_OPTIONS6
    int meshShaderTier = kD3dNotReported;           // D3D12_FEATURE_D3D12_OPTIONS7
    int samplerFeedbackTier = kD3dNotReported;
};

struct D3dAdapterInfo {
    D3dAdapterDesc desc;
    D3d11Facts d3d11;
    D3d12Facts d3d12;
};

struct D3dInventory {
    bool dxgi = false;          // dxgi.dll answered with a factory
    bool d3d11Runtime = false;  // d3d11.dll and D3D11CreateDevice were found
    bool d3d12Runtime = false;  // d3d12.dll and D3D12CreateDevice were found
    std::vector<D3dAdapterInfo> adapters;
};

// One device's CheckFeatureSupport: fills data (size bytes) and answers a
// success (>= 0) or a failure HRESULT.
class D3dFeatureSource {
public:
    virtual ~D3dFeatureSource() = default;
    virtual long checkFeature(int feature, void* data, unsigned size) = 0;
};

// What the inventory asks of the system. Devices are made only to be asked
// and released at once (releaseDevice).
class D3dRuntime {
public:
    virtual ~D3dRuntime() = default;
    // Loads what can be loaded; the flags of inv say what was found.
    virtual void open(D3dInventory& inv) = 0;
    // The adapters, in DXGI's order (at most kD3dMaxAdapters are read).
    virtual std::vector<D3dAdapterDesc> adapters() = 0;
    // A Direct3D 11 device on adapter index from the feature levels given
    // (highest first); *level is the one it was made at. Null with *result
    // the failure.
    virtual D3dFeatureSource* createD3d11(size_t index, const uint32_t* levels, unsigned count, uint32_t* level,
                                          long* result) = 0;
    // A Direct3D 12 device on adapter index at feature level 11_0, or null.
    virtual D3dFeatureSource* createD3d12(size_t index) = 0;
    virtual void releaseDevice(D3dFeatureSource* device) = 0;
};

// The Direct3D 11 levels asked for, highest first: 11_1 down to 9_1. A
// Direct3D 11.0 runtime refuses the whole list for 11_1 (E_INVALIDARG); the
// inventory then asks again from 11_0 down.
const uint32_t* d3d11FeatureLevels(unsigned* count);

// The Direct3D 12 questions, each answered into facts; a question the
// runtime does not know leaves its facts "not reported".
void readD3d11Facts(D3dFeatureSource& device, D3d11Facts& facts);
void readD3d12Facts(D3dFeatureSource& device, D3d12Facts& facts);

// Fills the inventory through runtime. False when DXGI is missing (then
// nothing else is asked).
bool fillD3dInventory(D3dRuntime& runtime, D3dInventory& inv);

// Loads the system's dxgi.dll, d3d11.dll and d3d12.dll by name, fills the
// inventory and unloads them. False without DXGI.
bool probeD3dInventory(D3dInventory& inv);

}  // namespace Pelicornm

#include "d3d/D3dInventory.h"

#include <d3d11.h>

#include "d3d/D3dRecords.h"

namespace Pelicornm {

namespace {

constexpr long kInvalidArg = static_cast<long>(0x80070057L);  // E_INVALIDARG

const uint32_t kD3d11Levels[] = {kD3dLevel11_1, kD3dLevel11_0, kD3dLevel10_1, kD3dLevel10_0,
                                 kD3dLevel9_3,  kD3dLevel9_2,  kD3dLevel9_1};
// Asked of Direct3D 12, highest first; a runtime older than 12_2 refuses the
// list that holds it, and is asked again without it.
const D3D_FEATURE_LEVEL kD3d12Levels[] = {static_cast<D3D_FEATURE_LEVEL>(kD3dLevel12_2), D3D_FEATURE_LEVEL_12_1,
                                          D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};

template <typename T>
bool ask(D3dFeatureSource& device, int feature, T& data)
{
    return device.checkFeature(feature, &data, static_cast<unsigned>(sizeof data)) >= 0;
}

int flag(BOOL value) { return value ? 1 : 0; }

uint32_t highestD3d12Level(D3dFeatureSource& device)
{
    const UINT total = static_cast<UINT>(sizeof kD3d12Levels / sizeof kD3d12Levels[0]);
    for (UINT first = 0; first < 2; ++first) {
        D3D12_FEATURE_DATA_FEATURE_LEVELS levels = {};
        levels.NumFeatureLevels = total - first;
        levels.pFeatureLevelsRequested = kD3d12Levels + first;
        if (ask(device, D3D12_FEATURE_FEATURE_LEVELS, levels))
            return static_cast<uint32_t>(levels.MaxSupportedFeatureLevel);
    }
    return 0;
}

// The runtime answers the highest model it supports up to the one asked for,
// and refuses (E_INVALIDARG) a model newer than it knows: ask from the newest
// down.
uint32_t highestShaderModel(D3dFeatureSource& device)
{
    static constexpr UINT kModels[] = {0x69, 0x68, 0x67, 0x66, 0x65, 0x64, 0x63, 0x62, 0x61, 0x60, kD3dShaderModel5_1};
    static_assert(kModels[0] == kD3dShaderModelNewest, "asked from the newest model down");
    for (UINT model : kModels) {
        D3D12_FEATURE_DATA_SHADER_MODEL data = {};
        data.HighestShaderModel = static_cast<D3D_SHADER_MODEL>(model);
        const long result = device.checkFeature(D3D12_FEATURE_SHADER_MODEL, &data, sizeof data);
        if (result >= 0)
            return static_cast<uint32_t>(data.HighestShaderModel);
        if (result != kInvalidArg)
            return 0;
    }
    return 0;
}

}  // namespace

const uint32_t* d3d11FeatureLevels(unsigned* count)
{
    if (count)
        *count = static_cast<unsigned>(sizeof kD3d11Levels / sizeof kD3d11Levels[0]);
    return kD3d11Levels;
}

void readD3d11Facts(D3dFeatureSource& device, D3d11Facts& facts)
{
    D3D11_FEATURE_DATA_THREADING threading = {};
    if (ask(device, D3D11_FEATURE_THREADING, threading)) {
        facts.concurrentCreates = flag(threading.DriverConcurrentCreates);
        facts.commandLists = flag(threading.DriverCommandLists);
    }
    D3D11_FEATURE_DATA_DOUBLES doubles = {};
    if (ask(device, D3D11_FEATURE_DOUBLES, doubles))
        facts.doublePrecision = flag(doubles.DoublePrecisionFloatShaderOps);
    D3D11_FEATURE_DATA_D3D11_OPTIONS1 options1 = {};
    if (ask(device, D3D11_FEATURE_D3D11_OPTIONS1, options1))
        facts.tiledResourcesTier = static_cast<int>(options1.TiledResourcesTier);
    D3D11_FEATURE_DATA_D3D11_OPTIONS2 options2 = {};
    if (ask(device, D3D11_FEATURE_D3D11_OPTIONS2, options2)) {
        facts.conservativeRasterTier = static_cast<int>(options2.ConservativeRasterizationTier);
        facts.typedUavLoads = flag(options2.TypedUAVLoadAdditionalFormats);
    }
}

void readD3d12Facts(D3dFeatureSource& device, D3d12Facts& facts)
{
    facts.featureLevel = highestD3d12Level(device);
    facts.shaderModel = highestShaderModel(device);
    D3D12_FEATURE_DATA_D3D12_OPTIONS options = {};
    if (ask(device, D3D12_FEATURE_D3D12_OPTIONS, options)) {
        facts.resourceBindingTier = static_cast<int>(options.ResourceBindingTier);
        facts.tiledResourcesTier = static_cast<int>(options.TiledResourcesTier);
        facts.resourceHeapTier = static_cast<int>(options.ResourceHeapTier);
        facts.conservativeRasterTier = static_cast<int>(options.ConservativeRasterizationTier);
        facts.doublePrecision = flag(options.DoublePrecisionFloatShaderOps);
    }
    D3D12_FEATURE_DATA_D3D12_OPTIONS1 options1 = {};
    if (ask(device, D3D12_FEATURE_D3D12_OPTIONS1, options1)) {
        facts.waveOps = flag(options1.WaveOps);
        facts.waveLaneCountMin = static_cast<int>(options1.WaveLaneCountMin);
        facts.waveLaneCountMax = static_cast<int>(options1.WaveLaneCountMax);
        facts.int64ShaderOps = flag(options1.Int64ShaderOps);
    }
    D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {};
    if (ask(device, D3D12_FEATURE_D3D12_OPTIONS5, options5))
        facts.raytracingTier = static_cast<int>(options5.RaytracingTier);
    D3d12Options6 options6 = {};
    if (ask(device, D3D12_FEATURE_D3D12_OPTIONS6, options6))
        facts.variableShadingRateTier = options6.variableShadingRateTier;
    D3d12Options7 options7 = {};
    if (ask(device, D3D12_FEATURE_D3D12_OPTIONS7, options7)) {
        facts.meshShaderTier = options7.meshShaderTier;
        facts.samplerFeedbackTier = options7.samplerFeedbackTier;
    }
}

bool fillD3dInventory(D3dRuntime& runtime, D3dInventory& inv)
{
    inv = D3dInventory();
    runtime.open(inv);
    if (!inv.dxgi)
        return false;
    std::vector<D3dAdapterDesc> descs = runtime.adapters();
    if (descs.size() > kD3dMaxAdapters)
        descs.resize(kD3dMaxAdapters);
    unsigned levelCount = 0;
    const uint32_t* levels = d3d11FeatureLevels(&levelCount);
    for (size_t i = 0; i < descs.size(); ++i) {
        D3dAdapterInfo info;
        info.desc = descs[i];
        if (inv.d3d11Runtime) {
            uint32_t level = 0;
            long result = 0;
            D3dFeatureSource* device = runtime.createD3d11(i, levels, levelCount, &level, &result);
            // A Direct3D 11.0 runtime does not know 11_1 and refuses the list.
            if (!device && result == kInvalidArg)
                device = runtime.createD3d11(i, levels + 1, levelCount - 1, &level, &result);
            if (device) {
                info.d3d11.available = true;
                info.d3d11.featureLevel = level;
                readD3d11Facts(*device, info.d3d11);
                runtime.releaseDevice(device);
            }
        }
        if (inv.d3d12Runtime) {
            if (D3dFeatureSource* device = runtime.createD3d12(i)) {
                info.d3d12.available = true;
                readD3d12Facts(*device, info.d3d12);
                runtime.releaseDevice(device);
            }
        }
        inv.adapters.push_back(info);
    }
    return true;
}

}  // namespace Pelicornm

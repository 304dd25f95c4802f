// The Direct3D inventory over fake runtimes: adapters, devices and
// CheckFeatureSupport answered from tables, so that a runtime can be older
// than the questions (it refuses them with E_INVALIDARG, as Direct3D does), a
// runtime can miss Direct3D 12 and an adapter can be a software one. The
// texts are checked against Direct3D's own names of levels, models and tiers.
#include <windows.h>

#include <d3d11.h>
#include <d3d12.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "d3d/D3dInventory.h"
#include "d3d/D3dText.h"
#include "pages/D3dPageText.h"
#include "quarvel_d3d_ids.h"

using namespace Pelicornm;

namespace {

constexpr long kInvalidArg = static_cast<long>(0x80070057L);
constexpr long kFail = static_cast<long>(0x80004005L);

// D3D12_FEATURE_DATA_D3D12_OPTIONS6 and _OPTIONS7 as Microsoft documents them.
struct Options6 {
    BOOL additionalShadingRates;
    BOOL perPrimitiveShadingRate;
    INT vrsTier;
    UINT tileSize;
    BOOL backgroundProcessing;
};
struct Options7 {
    INT meshTier;
    INT feedbackTier;
};

// A device: the answer to each feature, raw bytes; a feature not in the map
// is refused with E_INVALIDARG (a runtime that does not know it).
struct FakeDevice : D3dFeatureSource {
    std::map<int, std::vector<unsigned char>> answers;
    // Direct3D 12's feature-level question: the levels this device has,
    // whether the runtime knows 12_2 in the asked list.
    std::vector<D3D_FEATURE_LEVEL> levels;
    bool knows12_2 = true;
    // Direct3D 12's shader-model question: the newest model the runtime
    // knows and the newest the device supports.
    UINT runtimeNewestModel = 0;
    UINT deviceModel = 0;
    std::vector<UINT> askedModels;

    template <typename T>
    void answer(int feature, const T& data)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&data);
        answers[feature] = std::vector<unsigned char>(bytes, bytes + sizeof data);
    }

    long checkFeature(int feature, void* data, unsigned size) override
    {
        if (feature == D3D12_FEATURE_FEATURE_LEVELS && !levels.empty()) {
            auto* request = static_cast<D3D12_FEATURE_DATA_FEATURE_LEVELS*>(data);
            if (size != sizeof *request)
                return kInvalidArg;
            for (UINT i = 0; i < request->NumFeatureLevels; ++i)
                if (request->pFeatureLevelsRequested[i] == static_cast<D3D_FEATURE_LEVEL>(0xc200) && !knows12_2)
                    return kInvalidArg;
            D3D_FEATURE_LEVEL best = {};
            for (UINT i = 0; i < request->NumFeatureLevels; ++i)
                for (D3D_FEATURE_LEVEL have : levels)
                    if (have == request->pFeatureLevelsRequested[i] && have > best)
                        best = have;
            request->MaxSupportedFeatureLevel = best;
            return 0;
        }
        if (feature == D3D12_FEATURE_SHADER_MODEL && runtimeNewestModel) {
            auto* request = static_cast<D3D12_FEATURE_DATA_SHADER_MODEL*>(data);
            const UINT asked = static_cast<UINT>(request->HighestShaderModel);
            askedModels.push_back(asked);
            if (asked > runtimeNewestModel)
                return kInvalidArg;
            request->HighestShaderModel = static_cast<D3D_SHADER_MODEL>(asked < deviceModel ? asked : deviceModel);
            return 0;
        }
        auto it = answers.find(feature);
        if (it == answers.end())
            return kInvalidArg;
        if (it->second.size() != size)
            return kInvalidArg;
        std::memcpy(data, it->second.data(), size);
        return 0;
    }
};

struct FakeAdapter {
    D3dAdapterDesc desc;
    // Direct3D 11: the levels the runtime knows (11_1 or not) and the
    // device's highest; null device: creation fails.
    bool runtimeKnows11_1 = true;
    uint32_t d3d11Level = 0;  // 0: no Direct3D 11 device
    FakeDevice d3d11;
    bool hasD3d12 = false;
    FakeDevice d3d12;
};

struct FakeRuntime : D3dRuntime {
    bool dxgi = true, d3d11 = true, d3d12 = true;
    std::vector<FakeAdapter> list;
    std::vector<std::vector<uint32_t>> d3d11Requests;
    int alive = 0;

    void open(D3dInventory& inv) override
    {
        inv.dxgi = dxgi;
        inv.d3d11Runtime = dxgi && d3d11;
        inv.d3d12Runtime = dxgi && d3d12;
    }
    std::vector<D3dAdapterDesc> adapters() override
    {
        std::vector<D3dAdapterDesc> out;
        for (const FakeAdapter& a : list)
            out.push_back(a.desc);
        return out;
    }
    D3dFeatureSource* createD3d11(size_t index, const uint32_t* levels, unsigned count, uint32_t* level,
                                  long* result) override
    {
        d3d11Requests.emplace_back(levels, levels + count);
        FakeAdapter& a = list.at(index);
        for (unsigned i = 0; i < count; ++i)
            if (levels[i] == kD3dLevel11_1 && !a.runtimeKnows11_1) {
                *result = kInvalidArg;
                return nullptr;
            }
        for (unsigned i = 0; i < count; ++i)
            if (a.d3d11Level && levels[i] <= a.d3d11Level) {
                *level = levels[i];
                *result = 0;
                ++alive;
                return &a.d3d11;
            }
        *result = kFail;
        return nullptr;
    }
    D3dFeatureSource* createD3d12(size_t index) override
    {
        FakeAdapter& a = list.at(index);
        if (!a.hasD3d12)
            return nullptr;
        ++alive;
        return &a.d3d12;
    }
    void releaseDevice(D3dFeatureSource*) override { --alive; }
};

// A Direct3D 12 adapter of today: 12_2, shader model 6.6 on a runtime that
// knows 6.8, every option answered.
FakeAdapter modernAdapter()
{
    FakeAdapter a;
    a.desc.description = "NVIDIA GeForce RTX 4090";
    a.desc.vendorId = 0x10DE;
    a.desc.deviceId = 0x2684;
    a.desc.dedicatedVideoMemory = 24ull << 30;
    a.d3d11Level = kD3dLevel11_1;
    D3D11_FEATURE_DATA_THREADING threading = {TRUE, TRUE};
    a.d3d11.answer(D3D11_FEATURE_THREADING, threading);
    D3D11_FEATURE_DATA_DOUBLES doubles = {TRUE};
    a.d3d11.answer(D3D11_FEATURE_DOUBLES, doubles);
    a.hasD3d12 = true;
    a.d3d12.levels = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_12_1,
                      static_cast<D3D_FEATURE_LEVEL>(0xc200)};
    a.d3d12.runtimeNewestModel = 0x68;
    a.d3d12.deviceModel = 0x66;
    D3D12_FEATURE_DATA_D3D12_OPTIONS options = {};
    options.ResourceBindingTier = D3D12_RESOURCE_BINDING_TIER_3;
    options.ResourceHeapTier = D3D12_RESOURCE_HEAP_TIER_2;
    options.TiledResourcesTier = D3D12_TILED_RESOURCES_TIER_3;
    a.d3d12.answer(D3D12_FEATURE_D3D12_OPTIONS, options);
    D3D12_FEATURE_DATA_D3D12_OPTIONS1 options1 = {TRUE, 32, 32, 16384, TRUE, TRUE};
    a.d3d12.answer(D3D12_FEATURE_D3D12_OPTIONS1, options1);
    D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {TRUE, D3D12_RENDER_PASS_TIER_0, static_cast<D3D12_RAYTRACING_TIER>(11)};
    a.d3d12.answer(D3D12_FEATURE_D3D12_OPTIONS5, options5);
    a.d3d12.answer(D3D12_FEATURE_D3D12_OPTIONS6, Options6{TRUE, TRUE, 2, 16, FALSE});
    a.d3d12.answer(D3D12_FEATURE_D3D12_OPTIONS7, Options7{10, 100});
    return a;
}

std::string lineWith(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& l : lines)
        if (l.compare(0, start.size(), start) == 0)
            return l;
    return std::string();
}

} // namespace

TEST(D3dText, LevelsModelsAndTiersReadAsDirect3DNamesThem)
{
    EXPECT_EQ(formatD3dFeatureLevel(0xc200), "12_2");
    EXPECT_EQ(formatD3dFeatureLevel(0xb100), "11_1");
    EXPECT_EQ(formatD3dFeatureLevel(0x9100), "9_1");
    EXPECT_EQ(formatD3dFeatureLevel(0), "not reported");
    EXPECT_EQ(formatD3dShaderModel(0x51), "5.1");
    EXPECT_EQ(formatD3dShaderModel(0x66), "6.6");
    EXPECT_EQ(formatD3dShaderModel(0), "not reported");
    struct Case {
        D3dFactKind kind;
        int value;
        const char* text;
    } cases[] = {
        {D3dFactKind::Tier, 0, "not supported"},   {D3dFactKind::Tier, 3, "Tier 3"},
        {D3dFactKind::Tier, -1, "not reported"},   {D3dFactKind::RaytracingTier, 10, "Tier 1.0"},
        {D3dFactKind::RaytracingTier, 11, "Tier 1.1"}, {D3dFactKind::MeshShaderTier, 10, "Tier 1"},
        {D3dFactKind::FeedbackTier, 90, "Tier 0.9"}, {D3dFactKind::FeedbackTier, 100, "Tier 1.0"},
        {D3dFactKind::Flag, 1, "yes"},             {D3dFactKind::Flag, 0, "no"},
        {D3dFactKind::Count, 32, "32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatD3dFact(c.kind, c.value), c.text) << c.value;
}

TEST(D3dInventory, ModernAdapterEveryFactReadAndDevicesReleased)
{
    FakeRuntime runtime;
    runtime.list.push_back(modernAdapter());
    D3dInventory inv;
    ASSERT_TRUE(fillD3dInventory(runtime, inv));
    EXPECT_EQ(runtime.alive, 0) << "every device made is released";
    ASSERT_EQ(inv.adapters.size(), 1u);
    const D3dAdapterInfo& a = inv.adapters[0];
    EXPECT_EQ(a.d3d11.featureLevel, kD3dLevel11_1);
    EXPECT_EQ(a.d3d11.concurrentCreates, 1);
    EXPECT_EQ(a.d3d11.doublePrecision, 1);
    EXPECT_EQ(a.d3d11.tiledResourcesTier, kD3dNotReported) << "an option the runtime refused";
    EXPECT_EQ(a.d3d12.featureLevel, 0xc200u);
    EXPECT_EQ(a.d3d12.shaderModel, 0x66u);
    EXPECT_EQ(a.d3d12.resourceBindingTier, 3);
    EXPECT_EQ(a.d3d12.resourceHeapTier, 2);
    EXPECT_EQ(a.d3d12.waveLaneCountMin, 32);
    EXPECT_EQ(a.d3d12.int64ShaderOps, 1);
    EXPECT_EQ(a.d3d12.raytracingTier, 11);
    EXPECT_EQ(a.d3d12.variableShadingRateTier, 2);
    EXPECT_EQ(a.d3d12.meshShaderTier, 10);
    EXPECT_EQ(a.d3d12.samplerFeedbackTier, 100);
    EXPECT_EQ(d3dInventorySummary(inv), "12_2, shader model 6.6");
    EXPECT_EQ(d3dInventoryShortSummary(inv), "12_2, SM 6.6");
    const std::vector<std::string> lines = d3dAdapterLines(a);
    EXPECT_EQ(lineWith(lines, "\tRay tracing:"), "\tRay tracing: Tier 1.1");
    EXPECT_EQ(lineWith(lines, "\tMesh shaders:"), "\tMesh shaders: Tier 1");
    EXPECT_EQ(lineWith(lines, "\tSampler feedback:"), "\tSampler feedback: Tier 1.0");
}

TEST(D3dInventory, ShaderModelAskedFromTheNewestDownUntilTheRuntimeKnowsIt)
{
    // The runtime knows 6.5 at most (it refuses 6.6 and newer); the device
    // has 6.2.
    FakeRuntime runtime;
    runtime.list.push_back(modernAdapter());
    runtime.list[0].d3d12.runtimeNewestModel = 0x65;
    runtime.list[0].d3d12.deviceModel = 0x62;
    D3dInventory inv;
    fillD3dInventory(runtime, inv);
    EXPECT_EQ(inv.adapters[0].d3d12.shaderModel, 0x62u);
    const std::vector<UINT> expected = {0x69, 0x68, 0x67, 0x66, 0x65};
    EXPECT_EQ(runtime.list[0].d3d12.askedModels, expected);

    // A runtime that knows no model at all: not reported, the rest is read.
    FakeRuntime none;
    none.list.push_back(modernAdapter());
    none.list[0].d3d12.runtimeNewestModel = 0x50;
    fillD3dInventory(none, inv);
    EXPECT_EQ(inv.adapters[0].d3d12.shaderModel, 0u);
    EXPECT_EQ(inv.adapters[0].d3d12.resourceBindingTier, 3);
    EXPECT_EQ(d3dInventorySummary(inv), "12_2");
}

TEST(D3dInventory, OlderRuntimesAreAskedAgainWithoutTheLevelsTheyDoNotKnow)
{
    // A Direct3D 12 runtime before 12_2 refuses a list that holds it; a
    // Direct3D 11.0 runtime refuses 11_1.
    FakeRuntime runtime;
    runtime.list.push_back(modernAdapter());
    runtime.list[0].d3d12.knows12_2 = false;
    runtime.list[0].runtimeKnows11_1 = false;
    D3dInventory inv;
    fillD3dInventory(runtime, inv);
    EXPECT_EQ(formatD3dFeatureLevel(inv.adapters[0].d3d12.featureLevel), "12_1");
    EXPECT_EQ(formatD3dFeatureLevel(inv.adapters[0].d3d11.featureLevel), "11_0");
    ASSERT_EQ(runtime.d3d11Requests.size(), 2u);
    EXPECT_EQ(runtime.d3d11Requests[0].front(), kD3dLevel11_1);
    EXPECT_EQ(runtime.d3d11Requests[1].front(), kD3dLevel11_0);
    EXPECT_EQ(runtime.d3d11Requests[1].back(), kD3dLevel9_1);
}

TEST(D3dInventory, OptionsTheRuntimeRejectsAreNotReportedTheOthersStay)
{
    FakeRuntime runtime;
    runtime.list.push_back(modernAdapter());
    runtime.list[0].d3d12.answers.erase(D3D12_FEATURE_D3D12_OPTIONS7);
    runtime.list[0].d3d12.answers.erase(D3D12_FEATURE_D3D12_OPTIONS6);
    D3dInventory inv;
    ASSERT_TRUE(fillD3dInventory(runtime, inv));
    const D3d12Facts& f = inv.adapters[0].d3d12;
    EXPECT_TRUE(f.available);
    EXPECT_EQ(f.meshShaderTier, kD3dNotReported);
    EXPECT_EQ(f.samplerFeedbackTier, kD3dNotReported);
    EXPECT_EQ(f.variableShadingRateTier, kD3dNotReported);
    EXPECT_EQ(f.raytracingTier, 11);
    const std::vector<std::string> lines = d3dAdapterLines(inv.adapters[0]);
    EXPECT_EQ(lineWith(lines, "\tMesh shaders:"), "\tMesh shaders: not reported");
    quarvel::PageFill fill;
    quarvel::fillD3dAdapter(inv.adapters[0], &fill);
    EXPECT_STREQ(fill.textOf(IDC_D3D_MESH), "not reported");
    EXPECT_STREQ(fill.textOf(IDC_D3D_RAYTRACING), "Tier 1.1");
}

TEST(D3dInventory, WithoutDirect3D12TheDirect3D11LevelStands)
{
    FakeRuntime runtime;
    runtime.d3d12 = false;
    runtime.list.push_back(modernAdapter());
    D3dInventory inv;
    ASSERT_TRUE(fillD3dInventory(runtime, inv));
    EXPECT_FALSE(inv.adapters[0].d3d12.available);
    EXPECT_EQ(d3dInventorySummary(inv), "11_1 (Direct3D 11)");
    EXPECT_EQ(quarvel::adapterD3dText(inv, true), "11_1 (D3D11)");
    EXPECT_EQ(d3dRuntimesText(inv), "DXGI, Direct3D 11");
    quarvel::PageFill fill;
    quarvel::fillD3dAdapter(inv.adapters[0], &fill);
    EXPECT_STREQ(fill.textOf(IDC_D3D_D3D12), "No Direct3D 12 device");
    EXPECT_STREQ(fill.textOf(IDC_D3D_BINDING), "");
    EXPECT_EQ(lineWith(d3dAdapterLines(inv.adapters[0]), "\tNo Direct3D 12"), "\tNo Direct3D 12 device");
}

TEST(D3dInventory, WithoutDxgiNothingElseIsAskedAndThePageSaysSo)
{
    FakeRuntime runtime;
    runtime.dxgi = false;
    runtime.list.push_back(modernAdapter());
    D3dInventory inv;
    EXPECT_FALSE(fillD3dInventory(runtime, inv));
    EXPECT_TRUE(inv.adapters.empty());
    EXPECT_TRUE(runtime.d3d11Requests.empty());
    EXPECT_EQ(d3dInventorySummary(inv), "No Direct3D support");
    EXPECT_EQ(quarvel::adapterD3dText(inv, true), "No support");
    EXPECT_EQ(d3dRuntimesText(inv), "none");
    quarvel::PageFill fill;
    quarvel::fillD3dPage(inv, true, &fill);
    EXPECT_STREQ(fill.textOf(IDC_D3D_ADAPTER_COUNT), "No Direct3D support");
    EXPECT_EQ(fill.enabledState(IDC_D3D_DETAILS_BUTTON), 0);
    EXPECT_EQ(fill.enabledState(IDC_D3D_ADAPTER_COMBO), 0);
}

TEST(D3dInventory, WhileTheProbeRunsThePageShowsDotsAndDetailsIsDisabled)
{
    quarvel::PageFill fill;
    quarvel::fillD3dPage(D3dInventory(), false, &fill);
    EXPECT_STREQ(fill.textOf(IDC_D3D_ADAPTER_COUNT), "Number of Direct3D adapters: ...");
    EXPECT_EQ(fill.enabledState(IDC_D3D_DETAILS_BUTTON), 0);
    EXPECT_EQ(quarvel::adapterD3dText(D3dInventory(), false), "...");
}

TEST(D3dInventory, TwoAdaptersAndASoftwareOne)
{
    // A hybrid laptop: the discrete GPU, the integrated one (Direct3D 11
    // only), and the software rasteriser DXGI always lists last.
    FakeRuntime runtime;
    runtime.list.push_back(modernAdapter());
    FakeAdapter igpu;
    igpu.desc.description = "Intel(R) UHD Graphics 770";
    igpu.desc.vendorId = 0x8086;
    igpu.d3d11Level = kD3dLevel11_1;
    runtime.list.push_back(igpu);
    FakeAdapter warp;
    warp.desc.description = "Microsoft Basic Render Driver";
    warp.desc.vendorId = 0x1414;
    warp.desc.deviceId = 0x8C;
    warp.desc.software = true;
    warp.d3d11Level = kD3dLevel11_1;
    runtime.list.push_back(warp);
    D3dInventory inv;
    ASSERT_TRUE(fillD3dInventory(runtime, inv));
    ASSERT_EQ(inv.adapters.size(), 3u);
    EXPECT_EQ(d3dInventorySummary(inv), "12_2, shader model 6.6") << "the GPU page shows the first adapter";
    EXPECT_EQ(d3dAdapterSummary(inv.adapters[1]), "11_1 (Direct3D 11)");
    EXPECT_TRUE(inv.adapters[2].desc.software);
    quarvel::PageFill page;
    quarvel::fillD3dPage(inv, true, &page);
    EXPECT_STREQ(page.textOf(IDC_D3D_ADAPTER_COUNT), "Number of Direct3D adapters: 3");
    EXPECT_EQ(page.enabledState(IDC_D3D_DETAILS_BUTTON), 1);
    quarvel::PageFill fill;
    quarvel::fillD3dAdapter(inv.adapters[2], &fill);
    EXPECT_STREQ(fill.textOf(IDC_D3D_SOFTWARE), "yes");
    EXPECT_STREQ(fill.textOf(IDC_D3D_VENDOR), "0x1414");
    EXPECT_EQ(quarvel::d3dAdapterItem(2, inv.adapters[2]), "3: Microsoft Basic Render Driver");
    const std::vector<std::string> details = quarvel::d3dDetailLines(inv);
    EXPECT_EQ(lineWith(details, "Adapters:"), "Adapters: 3");
}

TEST(D3dInventory, AdaptersBeyondTheBoundAreNotRead)
{
    FakeRuntime runtime;
    for (int i = 0; i < 20; ++i)
        runtime.list.push_back(FakeAdapter());
    D3dInventory inv;
    fillD3dInventory(runtime, inv);
    EXPECT_EQ(inv.adapters.size(), 16u);
}

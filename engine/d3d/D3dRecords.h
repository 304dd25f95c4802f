// The Direct3D 12 answers newer than the mingw-w64 headers of this build
// know, written from Microsoft's documentation of d3d12.h: the option
// structures of D3D12_FEATURE_D3D12_OPTIONS6 and _OPTIONS7, and the feature
// level and shader model values added since. Everything older comes from
// mingw-w64's d3d12.h.
#pragma once
#include <windows.h>

#include <d3d12.h>

namespace Pelicornm {

// D3D12_FEATURE_DATA_D3D12_OPTIONS6
struct D3d12Options6 {
    BOOL additionalShadingRatesSupported;
    BOOL perPrimitiveShadingRateSupportedWithViewportIndexing;
    INT variableShadingRateTier;  // D3D12_VARIABLE_SHADING_RATE_TIER: 0, 1, 2
    UINT shadingRateImageTileSize;
    BOOL backgroundProcessingSupported;
};
static_assert(sizeof(D3d12Options6) == 20, "D3D12_FEATURE_DATA_D3D12_OPTIONS6 is 20 bytes");

// D3D12_FEATURE_DATA_D3D12_OPTIONS7
struct D3d12Options7 {
    INT meshShaderTier;       // D3D12_MESH_SHADER_TIER: 0, 10
    INT samplerFeedbackTier;  // D3D12_SAMPLER_FEEDBACK_TIER: 0, 90, 100
};
static_assert(sizeof(D3d12Options7) == 8, "D3D12_FEATURE_DATA_D3D12_OPTIONS7 is 8 bytes");

// D3D_SHADER_MODEL: 5.1, then 6.0 to 6.9 as 0x60 to 0x69.
constexpr UINT kD3dShaderModel5_1 = 0x51;
constexpr UINT kD3dShaderModelNewest = 0x69;

// The records of mingw-w64's header that the inventory reads, checked by size.
static_assert(sizeof(D3D12_FEATURE_DATA_D3D12_OPTIONS) == 60, "D3D12_FEATURE_DATA_D3D12_OPTIONS");
static_assert(sizeof(D3D12_FEATURE_DATA_D3D12_OPTIONS1) == 24, "D3D12_FEATURE_DATA_D3D12_OPTIONS1");
static_assert(sizeof(D3D12_FEATURE_DATA_D3D12_OPTIONS5) == 12, "D3D12_FEATURE_DATA_D3D12_OPTIONS5");
static_assert(sizeof(D3D12_FEATURE_DATA_SHADER_MODEL) == 4, "D3D12_FEATURE_DATA_SHADER_MODEL");

}  // namespace Pelicornm

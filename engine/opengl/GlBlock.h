// OpenGL facts, limits and the probe context kept in the engine core.
#pragma once

#include <string>
#include <vector>

namespace Pelicornm {

// Size of GlBlock::capabilities; every index the probe passes to setCapability directly lies below
// it, the highest being 41.
constexpr int kGlCapabilityCount = 48;

// One multisample pixel format kept by enumerateMsaaModes: its 1-based WGL format index and its
// sample count.
struct MsaaMode {
    int pixelFormat;
    int samples;
};

struct GlLimits {
    int maxTextureUnits = 0;
    int maxVertexTextureImageUnits = 0;
    int maxTextureImageUnits = 0;
    int maxGeometryTextureImageUnits = 0;
    int maxTextureSize = 0;
    // The probe writes 1.0 back here whenever the anisotropic-filtering capability is off.
    float maxAnisotropy = 1.0f;
    int maxDrawBuffers = 0;
    int maxVertexUniformComponents = 0;
    int maxFragmentUniformComponents = 0;
    int maxGeometryUniformComponents = 0;
    int maxVaryingFloats = 0;
    int maxVertexAttribs = 0;
    float maxPointSize = 1.0f;
    int maxLights = 0;
    // Seeds both slots of the GL_MAX_VIEWPORT_DIMS query, so 1024 stays when the driver leaves
    // them untouched; only the width is kept.
    int maxViewportSize = 1024;
    int maxArrayTextureLayers = 0;
    int maxTextureBufferSize = 0;
    int maxVertexBindableUniforms = 0;
    int maxFragmentBindableUniforms = 0;
    int maxGeometryBindableUniforms = 0;
    int maxBindableUniformSize = 0;
    int maxGeometryOutputVertices = 0;
    int maxElementsVertices = 0;
    int maxElementsIndices = 0;
    int maxColorAttachments = 0;
    int maxRectangleTextureSize = 0;
    int minProgramTexelOffset = 0;
    int maxProgramTexelOffset = 0;
};

struct TessLimits {
    int maxTessControlTextureImageUnits = 0;
    int maxTessEvaluationTextureImageUnits = 0;
    int maxTessGenLevel = 0;
    int maxTessControlUniformComponents = 0;
    int maxTessEvaluationUniformComponents = 0;
};

struct GlBlock {
    unsigned char capabilities[kGlCapabilityCount] = {};
    float versionNumber = 1.1f;
    char versionString[256] = {};
    char glslVersionString[256] = {};
    // Starting values of readVersionFacts, which keeps them unless the version text or the integer
    // queries supply numbers.
    int versionMajor = 1;
    int versionMinor = 1;
    GlLimits limits;
    TessLimits tess;
    std::vector<MsaaMode> msaa;            // ascending samples
    std::vector<std::string> extensions;   // merged GL + WGL names, at most 127 characters each
    // Splits extensions into two parts: this count is the GL names, excluding indexed names that
    // start with "WGL"; wglExtensionCount is the rest, so the two add up to the list size.
    int glExtensionCount = 0;
    int wglExtensionCount = 0;
};

// Window and context of the probe.
struct GlWindowState {
    void* window = nullptr;
    void* deviceContext = nullptr;
    // When true, the failure path of createProbeContext and releaseGlContext leave the device
    // context unreleased.
    bool dcOwnedByWindow = false;
    void* glContext = nullptr;
    // Set only after the probe context is current and the GL loader has run.
    bool contextReady = false;
    int reserved1 = 0, reserved2 = 0;
    int colorBits = 32, depthBits = 24, stencilBits = 8;
    // Non-zero makes createProbeContext try chooseMsaaPixelFormat on the multisample list first; 0
    // goes straight to ChoosePixelFormat.
    int pixelFormatIndex = 0;
    // createProbeContext sets it to the samples of the list's last entry, the largest since the
    // list ascends; it is 0 when the list is empty.
    int maxSamples = 0;
    // GL_SAMPLES as read on the probe context at the end of readLimitsAndCapabilities.
    int currentSamples = 0;
};

}  // namespace Pelicornm

// The engine facade's OpenGL facts as the OpenGL 2 demos' own set-up checks
// read them (the same facts the Start table reads), so that the checks are
// plain functions over DemoRequirementFacts.
#pragma once
#include "demos/framework/DemoLauncher.h"

namespace quarvel {

class Gl2EngineFacts : public DemoRequirementFacts {
public:
    bool hasCapability(int cap) const override;
    bool isExtensionSupported(const char* name) const override;
    int maxDrawBuffers() const override;
    int maxVertexTextureImageUnits() const override;
};

} // namespace quarvel

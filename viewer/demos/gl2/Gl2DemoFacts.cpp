/*
 * Read-only engine queries for the OpenGL 2 demos. Each query asks the engine only when it exists
 * and is initialised. Otherwise, capability and extension checks answer false and the limits
 * answer 0.
 */
#include "Gl2DemoFacts.h"

#include "Pelicor.h"

namespace quarvel {

namespace {
const Pelicor* engine()
{
    const Pelicor* e = Pelicor::getInstance();
    return e && e->isInitialised() ? e : nullptr;
}
}  // namespace

bool Gl2EngineFacts::hasCapability(int cap) const
{
    return engine() && engine()->hasCapability(cap);
}

bool Gl2EngineFacts::isExtensionSupported(const char* name) const
{
    return engine() && engine()->isExtensionSupported(name);
}

int Gl2EngineFacts::maxDrawBuffers() const
{
    return engine() ? engine()->getMaxDrawBuffers() : 0;
}

int Gl2EngineFacts::maxVertexTextureImageUnits() const
{
    return engine() ? engine()->getMaxVertexTextureImageUnits() : 0;
}

} // namespace quarvel

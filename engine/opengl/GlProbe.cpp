// Placeholder until the OpenGL probe lands: no context is made.
#include "opengl/GlProbe.h"

#include "core/EngineCore.h"
#include "core/RenderWindow.h"

namespace Pelicornm {

bool createGlContextAndProbe(RenderWindow&) { return false; }
void releaseGlContext(EngineCore& core) { core.win.glContext = nullptr; }
int queryCurrentSamples() { return 0; }
int queryGlInteger(unsigned) { return 0; }

}  // namespace Pelicornm

// OpenGL probe: multisample formats, context creation with its fallbacks, and
// the reading of strings, extensions, limits and capabilities.
#pragma once

namespace Pelicornm {

class RenderWindow;
struct EngineCore;

// Creates the context on the render window's window and probes it. False when
// no context could be made current.
bool createGlContextAndProbe(RenderWindow& rw);
// Makes no context current, deletes the context and releases the device
// context unless the window owns it.
void releaseGlContext(EngineCore& core);
// Makes no context current on the calling thread when the core's context is
// current there (it can then be released from another thread).
void releaseCurrentGlContext(EngineCore& core);
// glGetIntegerv(GL_SAMPLES) on the current context (0 without one).
int queryCurrentSamples();
// glGetIntegerv of an NVX memory counter; 0 when the query leaves it untouched.
int queryGlInteger(unsigned pname);

}  // namespace Pelicornm

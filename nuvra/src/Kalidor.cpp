/*
 * Records the requested OpenGL version at startup and, at shutdown, has each manager destroy what
 * it holds in dependency order, then logs a last line and closes the trace file. Shutdown acts
 * only after a startup that has not yet been shut down.
 */
#include "nuvra/Kalidor.h"

#include "nuvra/Nuvra.h"

namespace Kalidor_nsp {

int Kalidor::startup(int glMajor, int glMinor, void* /*params*/)
{
    m_glMajor = glMajor;
    m_glMinor = glMinor;
    m_started = true;
    if (kdTraceMgr* trace = kdTraceMgr::getInstance())
        trace->logTrace(KD_TRACE_INFO, "Nuvra %s started (OpenGL %d.%d requested)", versionString(), glMajor, glMinor);
    return 0;
}

int Kalidor::shutdown(void* /*params*/)
{
    // A second shutdown, or one without a startup, returns 0 and leaves the managers untouched.
    if (!m_started)
        return 0;
    m_started = false;
    // Objects first (they refer to materials, textures and shaders), then
    // what they use; render windows last.
    if (kdSceneMgr* s = kdSceneMgr::getInstance())
        s->destroyAll();
    if (kdRenderTargetMgr* rt = kdRenderTargetMgr::getInstance())
        rt->destroyAll();
    if (kdMaterialMgr* m = kdMaterialMgr::getInstance())
        m->destroyAll();
    if (kdGPUShaderMgr* g = kdGPUShaderMgr::getInstance())
        g->destroyAll();
    if (kdTextureMgr* t = kdTextureMgr::getInstance())
        t->destroyAll();
    if (kdTraceMgr* trace = kdTraceMgr::getInstance()) {
        trace->logTrace(KD_TRACE_INFO, "Nuvra shut down");
        trace->close();
    }
    return 0;
}

const char* Kalidor::versionString()
{
    return "0.9.0";
}

} // namespace Kalidor_nsp

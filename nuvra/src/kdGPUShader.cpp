/*
 * Wraps one OpenGL program built from a vertex and a fragment stage, plus a manager that owns
 * every such wrapper. Each stage is compiled into its own shader object. Compiling marks the
 * program as needing a link, and bind() then links lazily the first time, makes the program
 * current and records it in the manager. Uniform setters look up locations through a per-program
 * cache that each link empties. They write to whatever program is in use, so the shader must be
 * bound first. The manager deletes wrappers and tells the material manager to drop its pointers to
 * them.
 */
#include "nuvra/kdGPUShader.h"

#include <algorithm>
#include <cstring>

#include "nuvra/kdGL.h"
#include "nuvra/kdMaterial.h"
#include "nuvra/kdTraceMgr.h"

namespace Kalidor_nsp {

kdGPUShader::~kdGPUShader()
{
    // GL objects can only be deleted with a context current and the entry points loaded; otherwise
    // the handles are left as they are and no GL call is made.
    if (!wglGetCurrentContext() || !glDeleteShader)
        return;
    if (m_program) glDeleteProgram(m_program);
    if (m_vertex) glDeleteShader(m_vertex);
    if (m_pixel) glDeleteShader(m_pixel);
}

// Returns 0 on success and 1 on failure, with the reason in log. A length of 0 or less means the
// source is zero-terminated: "void main(){}" with length 0 gives len 14 and textLen 13. Within a
// given length, strnlen also stops at an earlier zero.
int kdGPUShader::compileStage(unsigned type, const char* source, int length, unsigned& id, std::string& log)
{
    log.clear();
    if (!source) {
        log = "no source";
        return 1;
    }
    int len = length > 0 ? length : static_cast<int>(std::strlen(source)) + 1;
    // The length given counts the final zero; the compiler takes the text.
    int textLen = static_cast<int>(strnlen(source, static_cast<size_t>(len)));
    // A recompile replaces the stage's shader object, so id always names the latest attempt, even
    // a failed one.
    if (id)
        glDeleteShader(id);
    id = glCreateShader(type);
    if (!id) {
        log = "shader object not created";
        return 1;
    }
    const GLchar* src = source;
    glShaderSource(id, 1, &src, &textLen);
    glCompileShader(id);
    GLint ok = 0, logLen = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &logLen);
    if (logLen > 1) {
        std::vector<char> buf(static_cast<size_t>(logLen) + 1, 0);
        glGetShaderInfoLog(id, logLen, nullptr, buf.data());
        log = buf.data();
    }
    // Any new stage makes the program stale: bind() must relink before the new code runs.
    m_linked = m_linkTried = false;
    if (!ok) {
        if (log.empty())
            log = "compile failed";
        return 1;
    }
    log.clear();  // warnings are not failures
    return 0;
}

int kdGPUShader::loadVertexShaderFromMemory(const char* source, int length)
{
    return compileStage(GL_VERTEX_SHADER, source, length, m_vertex, m_vertexLog);
}

int kdGPUShader::loadPixelShaderFromMemory(const char* source, int length)
{
    return compileStage(GL_FRAGMENT_SHADER, source, length, m_pixel, m_pixelLog);
}

bool kdGPUShader::link()
{
    // Set even when linking fails, so bind() does not retry a broken link on every call; only a
    // later compileStage clears it.
    m_linkTried = true;
    m_programLog.clear();
    // Uniform locations belong to one link result and may differ after relinking.
    m_locations.clear();
    if (!m_vertex || !m_pixel) {
        m_programLog = "a shader stage is missing";
        return false;
    }
    // The program object is created once and reused by every later link.
    if (!m_program)
        m_program = glCreateProgram();
    glAttachShader(m_program, m_vertex);
    glAttachShader(m_program, m_pixel);
    glLinkProgram(m_program);
    GLint ok = 0, logLen = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &logLen);
        // The buffer holds at least two chars, so buf[0] can be read even when the driver reports
        // no log.
        std::vector<char> buf(static_cast<size_t>(std::max(logLen, 1)) + 1, 0);
        glGetProgramInfoLog(m_program, logLen, nullptr, buf.data());
        m_programLog = buf[0] ? buf.data() : "link failed";
        if (kdTraceMgr* t = kdTraceMgr::getInstance())
            t->logTrace(KD_TRACE_ERROR, "GPU shader %s does not link: %s", m_name.c_str(), m_programLog.c_str());
    }
    m_linked = ok != 0;
    return m_linked;
}

bool kdGPUShader::bind()
{
    // The first bind after a compile links; later binds reuse the stored link result until a stage
    // is compiled again.
    if (!m_linkTried && !link())
        return false;
    if (!m_linked)
        return false;
    glUseProgram(m_program);
    if (kdGPUShaderMgr* mgr = kdGPUShaderMgr::getInstance())
        mgr->m_current = this;
    return true;
}

void kdGPUShader::unbind()
{
    glUseProgram(0);
    if (kdGPUShaderMgr* mgr = kdGPUShaderMgr::getInstance())
        mgr->m_current = nullptr;
}

int kdGPUShader::getUniformLocation(const char* name)
{
    // Found names and unknown names (-1) are both cached, so an unknown uniform is asked of GL
    // only once per link.
    if (!m_linked || !name)
        return -1;
    auto it = m_locations.find(name);
    if (it != m_locations.end())
        return it->second;
    int loc = glGetUniformLocation(m_program, name);
    m_locations.emplace(name, loc);
    return loc;
}

// glUniform writes to the program in use, so this shader must be bound first; false means the name
// is unknown or inactive, or the program is not linked.
bool kdGPUShader::setUniform1f(const char* name, float v)
{
    int loc = getUniformLocation(name);
    if (loc < 0) return false;
    glUniform1f(loc, v);
    return true;
}

bool kdGPUShader::setUniform1i(const char* name, int v)
{
    int loc = getUniformLocation(name);
    if (loc < 0) return false;
    glUniform1i(loc, v);
    return true;
}

bool kdGPUShader::setUniform2f(const char* name, float x, float y)
{
    int loc = getUniformLocation(name);
    if (loc < 0) return false;
    glUniform2f(loc, x, y);
    return true;
}

bool kdGPUShader::setUniform3f(const char* name, float x, float y, float z)
{
    int loc = getUniformLocation(name);
    if (loc < 0) return false;
    glUniform3f(loc, x, y, z);
    return true;
}

bool kdGPUShader::setUniform4f(const char* name, float x, float y, float z, float w)
{
    int loc = getUniformLocation(name);
    if (loc < 0) return false;
    glUniform4f(loc, x, y, z, w);
    return true;
}

bool kdGPUShader::setUniform2fv(const char* name, const float* v, int count)
{
    int loc = getUniformLocation(name);
    // Null data or a count below 1 writes nothing and reports false.
    if (loc < 0 || !v || count < 1) return false;
    glUniform2fv(loc, count, v);
    return true;
}

bool kdGPUShader::setUniform4fv(const char* name, const float* v, int count)
{
    int loc = getUniformLocation(name);
    if (loc < 0 || !v || count < 1) return false;
    glUniform4fv(loc, count, v);
    return true;
}

bool kdGPUShader::setUniformMatrix4fv(const char* name, const float* m, int count, bool transpose)
{
    int loc = getUniformLocation(name);
    if (loc < 0 || !m || count < 1) return false;
    glUniformMatrix4fv(loc, count, transpose ? GL_TRUE : GL_FALSE, m);
    return true;
}

// ---------------------------------------------------------------------------

kdGPUShaderMgr::~kdGPUShaderMgr()
{
    destroyAll();
}

kdGPUShader* kdGPUShaderMgr::createGPUShader(const char* name)
{
    // With no current context or no loaded entry points, no wrapper is made and null is returned.
    if (!wglGetCurrentContext() || !glCreateShader)
        return nullptr;
    kdGPUShader* s = new (std::nothrow) kdGPUShader();
    if (!s)
        return nullptr;
    // Names need not be unique; getGPUShaderByName returns the first match in creation order.
    s->m_name = name ? name : "";
    m_shaders.push_back(s);
    return s;
}

kdGPUShader* kdGPUShaderMgr::getGPUShaderByName(const char* name)
{
    // A null name matches nothing.
    for (kdGPUShader* s : m_shaders)
        if (name && s->m_name == name)
            return s;
    return nullptr;
}

void kdGPUShaderMgr::destroyGPUShader(kdGPUShader* shader)
{
    // Pointers this manager does not hold are ignored.
    auto it = std::find(m_shaders.begin(), m_shaders.end(), shader);
    if (it == m_shaders.end())
        return;
    m_shaders.erase(it);
    if (m_current == shader)
        m_current = nullptr;
    // Materials hold raw shader pointers; clearing them here stops them from pointing at the
    // deleted object.
    if (kdMaterialMgr* mm = kdMaterialMgr::getInstance())
        mm->forgetGPUShader(shader);
    delete shader;
}

void kdGPUShaderMgr::destroyAll()
{
    for (kdGPUShader* s : m_shaders)
        delete s;
    m_shaders.clear();
    m_current = nullptr;
}

} // namespace Kalidor_nsp

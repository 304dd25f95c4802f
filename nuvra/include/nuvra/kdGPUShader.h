// GPU shaders: a vertex and a pixel stage compiled from source held in
// memory, linked into one program on the first bind. Uniforms are set by
// name while the shader is bound; locations are looked up once.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "nuvra/Singleton.h"

namespace Kalidor_nsp {

class kdGPUShader {
public:
    const char* getName() const { return m_name.c_str(); }
    // length counts the final zero (or 0 to measure the text). 0 when the
    // stage compiles, else non-zero with the compile log readable.
    int loadVertexShaderFromMemory(const char* source, int length);
    int loadPixelShaderFromMemory(const char* source, int length);
    const char* getVertexShaderLog() const { return m_vertexLog.c_str(); }
    const char* getPixelShaderLog() const { return m_pixelLog.c_str(); }
    // Link log; empty when the program linked (or is not linked yet).
    const char* getProgramLog() const { return m_programLog.c_str(); }

    // Links on first use; false when the program does not link (log in
    // getProgramLog) or a stage is missing.
    bool bind();
    void unbind();
    bool isLinked() const { return m_linked; }

    // Uniform setters (the shader must be bound); false when the name is not
    // an active uniform.
    bool setUniform1f(const char* name, float v);
    bool setUniform1i(const char* name, int v);
    bool setUniform2f(const char* name, float x, float y);
    bool setUniform3f(const char* name, float x, float y, float z);
    bool setUniform4f(const char* name, float x, float y, float z, float w);
    bool setUniform2fv(const char* name, const float* v, int count);
    bool setUniform4fv(const char* name, const float* v, int count);
    bool setUniformMatrix4fv(const char* name, const float* m, int count = 1, bool transpose = false);
    int getUniformLocation(const char* name);

private:
    friend class kdGPUShaderMgr;
    kdGPUShader() = default;
    ~kdGPUShader();
    int compileStage(unsigned type, const char* source, int length, unsigned& id, std::string& log);
    bool link();
    std::string m_name;
    unsigned m_vertex = 0, m_pixel = 0, m_program = 0;
    bool m_linked = false, m_linkTried = false;
    std::string m_vertexLog, m_pixelLog, m_programLog;
    std::map<std::string, int> m_locations;
};

class kdGPUShaderMgr : public kdSingleton<kdGPUShaderMgr> {
    friend class kdSingleton<kdGPUShaderMgr>;

public:
    // Null when the current render window has no programmable pipeline.
    kdGPUShader* createGPUShader(const char* name);
    kdGPUShader* getGPUShaderByName(const char* name);
    void destroyGPUShader(kdGPUShader* shader);
    void destroyAll();
    // The bound shader, or null.
    kdGPUShader* getCurrent() const { return m_current; }

private:
    friend class kdGPUShader;
    kdGPUShaderMgr() = default;
    ~kdGPUShaderMgr();
    std::vector<kdGPUShader*> m_shaders;
    kdGPUShader* m_current = nullptr;
};

} // namespace Kalidor_nsp

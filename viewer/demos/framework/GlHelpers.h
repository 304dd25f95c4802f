// The raw-OpenGL demos' helper layer: the entry-point table, the error check,
// GLSL programs, meshes with buffer objects, an image texture and the corner
// logo. Every object belongs to the demo thread that made it and is used
// only while that thread's context is current.
#pragma once
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstddef>
#include <cstdint>

#include "Mat4.h"

namespace quarvel {

#define QUARVEL_GL_ENTRY_POINTS(X)                                              \
    X(PFNWGLGETEXTENSIONSSTRINGARBPROC, wglGetExtensionsStringARB)             \
    X(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)                 \
    X(PFNWGLCREATECONTEXTATTRIBSARBPROC, wglCreateContextAttribsARB)           \
    X(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB)       \
    X(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT)                           \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                       \
    X(PFNGLPATCHPARAMETERIPROC, glPatchParameteri)                             \
    X(PFNGLPATCHPARAMETERFVPROC, glPatchParameterfv)                           \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                 \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                 \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                       \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                   \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                   \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                         \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                       \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                       \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                       \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                       \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                         \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                       \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                       \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                       \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                       \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                           \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                         \
    X(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f)                               \
    X(PFNGLVERTEXATTRIB1FVPROC, glVertexAttrib1fv)                             \
    X(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv)                             \
    X(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv)                             \
    X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)           \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                       \
    X(PFNGLISPROGRAMPROC, glIsProgram)                                         \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                         \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                         \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                   \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                   \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                   \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                 \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                     \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                       \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                       \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                 \
    X(PFNGLMAPBUFFERPROC, glMapBuffer)                                         \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                     \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                       \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                       \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)                 \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)                     \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)                     \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)               \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT)       \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)               \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)             \
    X(PFNGLCLIENTACTIVETEXTUREPROC, glClientActiveTexture)                     \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)

// Process-wide entry points; a missing one stays null.
struct GlEntryPoints {
#define QUARVEL_GL_FIELD(type, name) type name;
    QUARVEL_GL_ENTRY_POINTS(QUARVEL_GL_FIELD)
#undef QUARVEL_GL_FIELD
};

// Loads the table once per process, on the first thread that has a current
// context (a one-time initialisation: no thread sees a half-filled table).
void loadGlEntryPoints();
const GlEntryPoints& glEntryPoints();

// Reads the GL error; a non-zero code is written to the viewer's log.
GLenum checkGlError();

class GpuProgram {
public:
    GpuProgram() = default;
    ~GpuProgram() { destroy(); }
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // size counts the final zero.
    bool loadVertexShader(const char* source, int size);
    bool loadPixelShader(const char* source, int size);
    // Stages: 0 vertex, 1 fragment, 2 geometry, 3 tessellation control,
    // 4 tessellation evaluation.
    bool addStage(int stage, const char* source);
    // Links on first use, then makes the program current.
    bool use();
    void unuse();
    int attribLocation(const char* name);
    void setUniform1i(const char* name, int value);
    void setUniform1f(const char* name, float value);
    void setUniform4f(const char* name, float x, float y, float z, float w);
    void setUniformMatrix4(const char* name, const Mat4& matrix);
    void setUniform4fv(const char* name, int count, const float (*values)[4]);
    const char* lastLog() const { return lastLog_ ? lastLog_ : ""; }
    void destroy();

    GLuint program = 0;
    bool linked = false;

private:
    bool loadShader(GLenum type, const char* source, int size, GLuint* shader, bool* attached, char** copy,
                    const char* logFormat);
    void keepLog(char* log);
    void ensureProgram();

    GLuint vertexShader_ = 0;
    bool vertexAttached_ = false;
    GLuint pixelShader_ = 0;
    bool pixelAttached_ = false;
    GLuint stageShaders_[5] = {};
    char* vertexSource_ = nullptr;
    int vertexSourceSize_ = 0;
    char* pixelSource_ = nullptr;
    int pixelSourceSize_ = 0;
    char* lastLog_ = nullptr;
};

struct DrawOptions {
    bool useNormals = false;
    bool useTexCoords = false;
    bool useColors = false;
    bool drawPatches = false;
};

class MeshBuffers {
public:
    MeshBuffers() = default;
    ~MeshBuffers() { destroy(); }
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    void allocVertices(int n);
    void allocTriangles(int n);
    void setAllColors(const float color[4]);
    void makeTriangle();
    void makeQuad();
    void makeTorus(float ringRadius, float tubeRadius, int segments);
    void makeGrid(float sizeX, float sizeZ, int segmentsX, int segmentsZ);
    void draw(const DrawOptions& options);
    // Frees the arrays and, with a current context, the buffer objects.
    void destroy();
    // Index i of triangle t (whichever index array exists).
    uint32_t index(int t, int corner) const;
    void setTriangle(int t, uint32_t a, uint32_t b, uint32_t c);

    float (*positions)[4] = nullptr;
    float (*normals)[4] = nullptr;
    float (*colors)[4] = nullptr;
    float (*texCoords)[4] = nullptr;
    int vertexCount = 0;
    GLuint positionBuffer = 0, normalBuffer = 0, colorBuffer = 0, texCoordBuffer = 0;
    int positionAttrib = 0, normalAttrib = 1, colorAttrib = 1, texCoordAttrib = 3;
    uint16_t* indices16 = nullptr;
    uint32_t* indices32 = nullptr;
    float (*faceData)[4] = nullptr;
    int triangleCount = 0;
    int indexType = 1;  // 1: 16-bit, 2: 32-bit
    GLuint indexBuffer = 0;

private:
    void freeVertices();
    void freeTriangles();
    void bindAttribute(GLuint* buffer, float (*data)[4], int attrib);
};

class ImageTexture {
public:
    ImageTexture() = default;
    ~ImageTexture() { destroy(true); }
    ImageTexture(const ImageTexture&) = delete;
    ImageTexture& operator=(const ImageTexture&) = delete;

    // Decodes a picture held in memory (bottom row first afterwards).
    bool loadFromMemory(const unsigned char* bytes, size_t size);
    bool upload();
    void destroy(bool keepTexture);

    unsigned char* pixels = nullptr;  // the decoded picture
    int width = 0;
    int height = 0;
    GLenum format = GL_RGB;
    GLenum internalFormat = GL_RGBA;
    unsigned char* rawPixelsA = nullptr;
    unsigned char* rawPixelsB = nullptr;
    GLuint texture = 0;
};

// The shader sources of the corner logo for a "#version ..." first line.
const char* logoVertexSource(int glslVersion);  // 140, 150 or 400
const char* logoPixelSource(int glslVersion);

// The product logo in the lower-right corner of every raw-OpenGL demo.
// Sets up a built program of the logo sources as a textured-quad program
// (setOrtho (0, 1, 0, 1, -1, 1), "colorMap" on unit 0) and makes quad for it;
// false when the program cannot be used.
bool setUpTexturedQuad(GpuProgram& program, MeshBuffers& quad);
// Draws that quad with the program and the texture bound to unit 0, then
// unbinds the texture.
void drawTexturedQuad(GpuProgram& program, MeshBuffers& quad);

class CornerLogo {
public:
    // Builds the program (through loadVertexShader / loadPixelShader, or
    // addStage when useStages), the quad and the texture. A logo whose image
    // does not decode is skipped when drawn; false only when the program
    // cannot be made.
    bool create(int glslVersion, bool useStages);
    void draw(int windowWidth);
    void destroy();
    GpuProgram program;
    MeshBuffers quad;
    ImageTexture image;
    bool imageLoaded = false;
    GLuint vertexArray = 0;
};

// The logo picture (a JPEG made at build time by tools/make_quarvel_logo.py).
extern const unsigned char kQuarvelLogoJpeg[];
extern const size_t kQuarvelLogoJpegSize;

// A vertex array object bound for the thread's drawing when the driver has
// them (core-profile drivers refuse to draw without one); 0 otherwise.
GLuint bindDefaultVertexArray();
void deleteVertexArray(GLuint vertexArray);

} // namespace quarvel

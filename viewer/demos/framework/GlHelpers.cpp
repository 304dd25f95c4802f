/*
 * Provides the OpenGL helper layer for the raw-OpenGL demos, in the order a demo uses it. The
 * entry-point table is filled once through wglGetProcAddress, and every GpuProgram, MeshBuffers
 * and ImageTexture call reads it through the alias gl. A program compiles its shaders into one GL
 * program that links on its first use(). A mesh keeps its vertex and index arrays in malloc'd
 * memory and copies them to buffer objects on its first draw. CornerLogo combines all three,
 * building the program, a unit quad and the decoded logo texture, then draws them additively into
 * a 128-pixel viewport.
 */
#include "GlHelpers.h"
#include "TestFaults.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/EngineLog.h"
#include "nuvra/kdTraceMgr.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace quarvel {

namespace {

GlEntryPoints g_entryPoints = {};
std::once_flag g_entryPointsOnce;

// The viewer's own log ("_log.txt"), constructed disabled: nothing is written.
Pelicornm::EngineLog& viewerLog()
{
    static Pelicornm::EngineLog log("_log.txt", true, false);
    return log;
}

// Looks up one extension entry point, which needs a current context. A null result, the values 1,
// 2 or 3, or -1 all count as missing and give null.
template <typename Fn>
Fn glEntry(const char* name)
{
    PROC p = wglGetProcAddress(name);
    INT_PTR v = reinterpret_cast<INT_PTR>(p);
    if (v == 0 || v == 1 || v == 2 || v == 3 || v == -1)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

// These vertex-array entry points are kept apart from GlEntryPoints but filled by the same
// one-time load. They stay null when the driver lacks them, and bindDefaultVertexArray and
// deleteVertexArray check for that.
typedef void(APIENTRY* GenVertexArraysFn)(GLsizei, GLuint*);
typedef void(APIENTRY* BindVertexArrayFn)(GLuint);
typedef void(APIENTRY* DeleteVertexArraysFn)(GLsizei, const GLuint*);
GenVertexArraysFn g_genVertexArrays = nullptr;
BindVertexArrayFn g_bindVertexArray = nullptr;
DeleteVertexArraysFn g_deleteVertexArrays = nullptr;

// Short name for the shared table used by every method below. Each member is null until
// loadGlEntryPoints has run, so only the calls that test their pointer are no-ops before it.
const GlEntryPoints& gl = g_entryPoints;

// Returns a malloc'd copy of size bytes plus an added zero, or null when allocation fails.
// Example: "abc" with size 4, counting its zero, gives 5 bytes ending in two zeros.
char* copyText(const char* text, int size)
{
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
    if (!copy)
        return nullptr;
    memcpy(copy, text, static_cast<size_t>(size));
    copy[size] = 0;
    return copy;
}

} // namespace

void loadGlEntryPoints()
{
    // The table is filled in a local and copied out only at the end of the once-call, and the
    // vertex-array pointers are set in the same call.
    std::call_once(g_entryPointsOnce, [] {
        GlEntryPoints t = {};
#define QUARVEL_GL_LOAD(type, name) t.name = glEntry<type>(#name);
        QUARVEL_GL_ENTRY_POINTS(QUARVEL_GL_LOAD)
#undef QUARVEL_GL_LOAD
        g_genVertexArrays = glEntry<GenVertexArraysFn>("glGenVertexArrays");
        g_bindVertexArray = glEntry<BindVertexArrayFn>("glBindVertexArray");
        g_deleteVertexArrays = glEntry<DeleteVertexArraysFn>("glDeleteVertexArrays");
        g_entryPoints = t;
    });
}

const GlEntryPoints& glEntryPoints()
{
    return g_entryPoints;
}

// Generates a fresh vertex array on each call and leaves it bound. The caller owns the name and
// hands it back to deleteVertexArray.
GLuint bindDefaultVertexArray()
{
    if (!g_genVertexArrays || !g_bindVertexArray)
        return 0;
    GLuint vao = 0;
    g_genVertexArrays(1, &vao);
    g_bindVertexArray(vao);
    return vao;
}

// Unbinds before deleting. A zero name or a missing entry point does nothing.
void deleteVertexArray(GLuint vao)
{
    if (vao && g_bindVertexArray && g_deleteVertexArrays) {
        g_bindVertexArray(0);
        g_deleteVertexArrays(1, &vao);
    }
}

// Reads only one pending error per call, so earlier errors still queued need further calls.
GLenum checkGlError()
{
    GLenum code = glGetError();
    if (code != GL_NO_ERROR)
        viewerLog().write("Nuvra - OpenGL error has occured: %d", static_cast<int>(code));
    return code;
}

// ---------------------------------------------------------------- GpuProgram

void GpuProgram::ensureProgram()
{
    // Creates a program when none exists or the current context no longer recognises the stored
    // name. Program creation is not checked for null here, so the table must already be loaded.
    if (!program || !gl.glIsProgram(program))
        program = gl.glCreateProgram();
}

// Takes ownership of log and frees the previous one; lastLog() then reads it.
void GpuProgram::keepLog(char* log)
{
    free(lastLog_);
    lastLog_ = log;
}

// Replaces the kept source copy first, so a reload frees the old text. The copy's added zero lets
// glShaderSource run with null lengths. *attached becomes true only after a successful compile. A
// failed shader is neither attached nor deleted, and its log is kept and written with logFormat.
bool GpuProgram::loadShader(GLenum type, const char* source, int size, GLuint* shader, bool* attached,
                            char** copy, const char* logFormat)
{
    if (!source || size <= 0 || !gl.glCreateShader)
        return false;
    free(*copy);
    *copy = copyText(source, size);
    if (!*copy)
        return false;
    ensureProgram();
    *shader = gl.glCreateShader(type);
    const GLchar* text = *copy;
    gl.glShaderSource(*shader, 1, &text, nullptr);
    gl.glCompileShader(*shader);
    GLint ok = 0;
    gl.glGetShaderiv(*shader, GL_COMPILE_STATUS, &ok);
    // When failOnceForTest("gl_compile") returns true, the compile is handled as failed even if
    // the driver succeeded.
    if (failOnceForTest("gl_compile"))
        ok = 0;
    if (!ok) {
        GLint length = 0;
        gl.glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &length);
        // One extra zeroed byte keeps the log a valid string even when the driver reports no
        // length or no text.
        char* log = static_cast<char*>(calloc(static_cast<size_t>(length > 0 ? length : 0) + 1, 1));
        if (log && length > 0)
            gl.glGetShaderInfoLog(*shader, length, nullptr, log);
        keepLog(log);
        viewerLog().write(logFormat, lastLog());
        return false;
    }
    gl.glAttachShader(program, *shader);
    *attached = true;
    return true;
}

bool GpuProgram::loadVertexShader(const char* source, int size)
{
    // The size is stored before loading, so it is recorded even when the load fails.
    vertexSourceSize_ = size;
    return loadShader(GL_VERTEX_SHADER, source, size, &vertexShader_, &vertexAttached_, &vertexSource_,
                      "Vertex Shader Error: %s");
}

bool GpuProgram::loadPixelShader(const char* source, int size)
{
    pixelSourceSize_ = size;
    return loadShader(GL_FRAGMENT_SHADER, source, size, &pixelShader_, &pixelAttached_, &pixelSource_,
                      "Pixel Shader Error: %s");
}

// stage indexes both tables, so only 0 to 4 are accepted. Unlike loadShader, no copy of the source
// is kept. A failed stage is deleted and its slot cleared, so destroy() skips it.
bool GpuProgram::addStage(int stage, const char* source)
{
    static const GLenum types[5] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER,
                                    GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER};
    static const char* const names[5] = {"Vertex", "Pixel", "Geometry", "Tessellation control",
                                         "Tessellation evaluation"};
    if (stage < 0 || stage > 4 || !source || !gl.glCreateShader)
        return false;
    ensureProgram();
    GLuint shader = gl.glCreateShader(types[stage]);
    stageShaders_[stage] = shader;
    const GLchar* text = source;
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) {
        gl.glAttachShader(program, shader);
        return true;
    }
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    char* log = static_cast<char*>(calloc(static_cast<size_t>(length > 0 ? length : 0) + 1, 1));
    if (log && length > 0)
        gl.glGetShaderInfoLog(shader, length, nullptr, log);
    keepLog(log);
    viewerLog().write("%s shader error: %s", names[stage], lastLog());
    gl.glDeleteShader(shader);
    stageShaders_[stage] = 0;
    return false;
}

// Linking happens once; linked stays false after a failure, so every later use() retries the link.
// Shaders must all be attached before the first successful use, because a linked program is never
// relinked here.
bool GpuProgram::use()
{
    if (!program || !gl.glLinkProgram)
        return false;
    if (!linked) {
        gl.glLinkProgram(program);
        GLint ok = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
        // failOnceForTest("gl_link") can force this link to report failure.
        if (failOnceForTest("gl_link"))
            ok = 0;
        if (!ok) {
            GLint length = 0;
            gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            char* log = static_cast<char*>(calloc(static_cast<size_t>(length > 0 ? length : 0) + 1, 1));
            if (log && length > 0)
                gl.glGetProgramInfoLog(program, length, nullptr, log);
            keepLog(log);
            viewerLog().write("Shader program Error: %s", lastLog());
            return false;
        }
        linked = true;
    }
    gl.glUseProgram(program);
    return true;
}

// Clears the current program only when the entry point was loaded.
void GpuProgram::unuse()
{
    if (gl.glUseProgram)
        gl.glUseProgram(0);
}

// Returns -1 when there is no program, the same value GL gives for an unknown name.
int GpuProgram::attribLocation(const char* name)
{
    return program ? gl.glGetAttribLocation(program, name) : -1;
}

// The location is looked up on every call, and a name the linked program lacks (-1) is skipped
// without error. Like the other setters, this one writes to whichever program is current, so use()
// must come first.
void GpuProgram::setUniform1i(const char* name, int value)
{
    GLint loc = program ? gl.glGetUniformLocation(program, name) : -1;
    if (loc >= 0)
        gl.glUniform1i(loc, value);
}

void GpuProgram::setUniform1f(const char* name, float value)
{
    GLint loc = program ? gl.glGetUniformLocation(program, name) : -1;
    if (loc >= 0)
        gl.glUniform1f(loc, value);
}

void GpuProgram::setUniform4f(const char* name, float x, float y, float z, float w)
{
    GLint loc = program ? gl.glGetUniformLocation(program, name) : -1;
    if (loc >= 0)
        gl.glUniform4f(loc, x, y, z, w);
}

// The matrix is passed untransposed, so its 16 floats must already be in OpenGL's column order.
void GpuProgram::setUniformMatrix4(const char* name, const Mat4& matrix)
{
    GLint loc = program ? gl.glGetUniformLocation(program, name) : -1;
    if (loc >= 0)
        gl.glUniformMatrix4fv(loc, 1, GL_FALSE, matrix.m);
}

// count is the number of vec4 entries, read contiguously from values[0][0].
void GpuProgram::setUniform4fv(const char* name, int count, const float (*values)[4])
{
    GLint loc = program ? gl.glGetUniformLocation(program, name) : -1;
    if (loc >= 0)
        gl.glUniform4fv(loc, count, &values[0][0]);
}

// GL objects are released only when a program exists and glDeleteProgram was loaded; the CPU-side
// copies and the log are freed in every case. Fields are zeroed afterwards, so the destructor's
// second call frees only nulls.
void GpuProgram::destroy()
{
    if (program && gl.glDeleteProgram) {
        for (GLuint& s : stageShaders_) {
            if (s) {
                gl.glDetachShader(program, s);
                gl.glDeleteShader(s);
                s = 0;
            }
        }
        if (vertexShader_) {
            if (vertexAttached_)
                gl.glDetachShader(program, vertexShader_);
            gl.glDeleteShader(vertexShader_);
        }
        if (pixelShader_) {
            if (pixelAttached_)
                gl.glDetachShader(program, pixelShader_);
            gl.glDeleteShader(pixelShader_);
        }
        gl.glDeleteProgram(program);
    }
    vertexShader_ = pixelShader_ = 0;
    vertexAttached_ = pixelAttached_ = false;
    program = 0;
    linked = false;
    free(vertexSource_);
    free(pixelSource_);
    vertexSource_ = pixelSource_ = nullptr;
    vertexSourceSize_ = pixelSourceSize_ = 0;
    free(lastLog_);
    lastLog_ = nullptr;
}

// ---------------------------------------------------------------- MeshBuffers

namespace {
// Allocates at least one entry, so the pointer is non-null even for n <= 0. Each of the n entries
// starts as (0, 0, 0, 1). Example: n = 0 allocates 16 bytes that the loop leaves unset.
float (*newVec4Array(int n))[4]
{
    float (*a)[4] = static_cast<float (*)[4]>(malloc(sizeof(float[4]) * static_cast<size_t>(n > 0 ? n : 1)));
    if (a)
        for (int i = 0; i < n; ++i) {
            a[i][0] = a[i][1] = a[i][2] = 0.0f;
            a[i][3] = 1.0f;
        }
    return a;
}
void setVec4(float* v, float x, float y, float z, float w)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}
} // namespace

void MeshBuffers::freeVertices()
{
    free(positions);
    free(normals);
    free(colors);
    free(texCoords);
    positions = normals = colors = texCoords = nullptr;
    vertexCount = 0;
}

void MeshBuffers::freeTriangles()
{
    free(indices16);
    free(indices32);
    free(faceData);
    indices16 = nullptr;
    indices32 = nullptr;
    faceData = nullptr;
    triangleCount = 0;
}

// All four vertex arrays are reallocated together with the same count, discarding their old
// contents.
void MeshBuffers::allocVertices(int n)
{
    freeVertices();
    vertexCount = n;
    positions = newVec4Array(n);
    normals = newVec4Array(n);
    colors = newVec4Array(n);
    texCoords = newVec4Array(n);
}

// More than 65535 triangles switch to 32-bit indices, and indexType records which array exists.
// Example: 65535 triangles keep 16-bit indices (196605 entries plus one spare). faceData gets one
// vec4 per triangle.
void MeshBuffers::allocTriangles(int n)
{
    freeTriangles();
    triangleCount = n;
    size_t count = static_cast<size_t>(n > 0 ? n : 0) * 3;
    if (n > 65535) {
        indices32 = static_cast<uint32_t*>(calloc(count + 1, sizeof(uint32_t)));
        indexType = 2;
    } else {
        indices16 = static_cast<uint16_t*>(calloc(count + 1, sizeof(uint16_t)));
        indexType = 1;
    }
    faceData = newVec4Array(n);
}

// t is the triangle number, so its corners sit at t*3 to t*3+2. In 16-bit mode each index is
// truncated to uint16_t.
void MeshBuffers::setTriangle(int t, uint32_t a, uint32_t b, uint32_t c)
{
    if (indexType == 2) {
        indices32[t * 3] = a;
        indices32[t * 3 + 1] = b;
        indices32[t * 3 + 2] = c;
    } else {
        indices16[t * 3] = static_cast<uint16_t>(a);
        indices16[t * 3 + 1] = static_cast<uint16_t>(b);
        indices16[t * 3 + 2] = static_cast<uint16_t>(c);
    }
}

uint32_t MeshBuffers::index(int t, int corner) const
{
    return indexType == 2 ? indices32[t * 3 + corner] : indices16[t * 3 + corner];
}

void MeshBuffers::setAllColors(const float color[4])
{
    for (int i = 0; i < vertexCount; ++i)
        memcpy(colors[i], color, sizeof(float[4]));
}

// The white fill is overwritten at once by red, green and blue, one per corner. The positions span
// -1 to 1 in x and y.
void MeshBuffers::makeTriangle()
{
    allocVertices(3);
    static const float white[4] = {1, 1, 1, 1};
    setAllColors(white);
    setVec4(positions[0], -1, -1, 0, 1);
    setVec4(positions[1], 1, -1, 0, 1);
    setVec4(positions[2], 0, 1, 0, 1);
    setVec4(colors[0], 1, 0, 0, 1);
    setVec4(colors[1], 0, 1, 0, 1);
    setVec4(colors[2], 0, 0, 1, 1);
    setVec4(texCoords[0], 0, 0, 0, 1);
    setVec4(texCoords[1], 0, 1, 0, 1);
    setVec4(texCoords[2], 1, 1, 0, 1);
    allocTriangles(1);
    setTriangle(0, 0, 1, 2);
}

// A unit square from 0 to 1 with texture coordinates equal to the positions, which matches the
// setOrtho(0, 1, 0, 1) projection in setUpTexturedQuad. It is split into triangles (0,1,2) and
// (2,3,0).
void MeshBuffers::makeQuad()
{
    allocVertices(4);
    static const float white[4] = {1, 1, 1, 1};
    setAllColors(white);
    static const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        setVec4(positions[i], corners[i][0], corners[i][1], 0, 1);
        setVec4(texCoords[i], corners[i][0], corners[i][1], 0, 1);
    }
    allocTriangles(2);
    setTriangle(0, 0, 1, 2);
    setTriangle(1, 2, 3, 0);
}

// Builds one ring of s+1 points in the xy plane around x = R, then copies it s times, each copy
// rotated about the y axis by phi. The last point of each ring repeats the first so texture
// coordinates can reach 1. Example: s = 2 gives n = 3, 9 vertices and 8 triangles.
void MeshBuffers::makeTorus(float R, float r, int s)
{
    if (s < 1)
        s = 1;
    const float twoPi = 6.2831855f;
    int n = s + 1;
    allocVertices(n * n);
    static const float white[4] = {1, 1, 1, 1};
    setAllColors(white);
    for (int i = 0; i <= s; ++i) {
        float theta = twoPi * static_cast<float>(i) / static_cast<float>(s);
        setVec4(positions[i], R + r * std::cos(theta), r * std::sin(theta), 0, 1);
        setVec4(normals[i], std::cos(theta), std::sin(theta), 0, 0);
        setVec4(texCoords[i], 0, static_cast<float>(i) / static_cast<float>(s), 0, 1);
    }
    for (int j = 1; j <= s; ++j) {
        float phi = twoPi * static_cast<float>(j) / static_cast<float>(s);
        float cp = std::cos(phi), sp = std::sin(phi);
        for (int i = 0; i <= s; ++i) {
            const float* p = positions[i];
            float* q = positions[j * n + i];
            setVec4(q, p[0] * cp + p[2] * sp, p[1], p[2] * cp - p[0] * sp, 1);
            // The normal is the ring point's offset from the tube centre (R, 0, 0), rotated like
            // the position and normalised.
            Vec3 d = {p[0] - R, p[1], p[2]};
            Vec3 rotated = normalize({d.x * cp + d.z * sp, d.y, d.z * cp - d.x * sp});
            setVec4(normals[j * n + i], rotated.x, rotated.y, rotated.z, 0);
            setVec4(texCoords[j * n + i], 2.0f * static_cast<float>(j) / static_cast<float>(s),
                    static_cast<float>(i) / static_cast<float>(s), 0, 1);
        }
    }
    allocTriangles(2 * s * s);
    int t = 0;
    for (int k = 0; k < s; ++k)
        for (int m = 0; m < s; ++m) {
            // b is the grid corner of cell (k, m), and b + un is the same point on the next ring.
            uint32_t b = static_cast<uint32_t>(k * n + m);
            uint32_t un = static_cast<uint32_t>(n);
            setTriangle(t++, b, b + un, b + 1);
            setTriangle(t++, b + 1, b + un, b + un + 1);
        }
}

// Vertices are laid out row by row, centred on the origin at y = 0. v runs from 1 on the first row
// to 0 on the last. Example: sx = 2 and sz = 1 give 6 vertices and 4 triangles.
void MeshBuffers::makeGrid(float sizeX, float sizeZ, int sx, int sz)
{
    if (sx < 1)
        sx = 1;
    if (sz < 1)
        sz = 1;
    allocVertices((sx + 1) * (sz + 1));
    static const float white[4] = {1, 1, 1, 1};
    setAllColors(white);
    for (int i = 0; i <= sz; ++i)
        for (int j = 0; j <= sx; ++j) {
            int v = i * (sx + 1) + j;
            setVec4(positions[v], sizeX * static_cast<float>(j) / static_cast<float>(sx) - sizeX / 2, 0,
                    sizeZ * static_cast<float>(i) / static_cast<float>(sz) - sizeZ / 2, 1);
            setVec4(normals[v], 0, 1, 0, 0);
            setVec4(texCoords[v], static_cast<float>(j) / static_cast<float>(sx),
                    static_cast<float>(sz - i) / static_cast<float>(sz), 0, 1);
        }
    allocTriangles(2 * sx * sz);
    int t = 0;
    for (int i = 0; i < sz; ++i)
        for (int j = 0; j < sx; ++j) {
            uint32_t b = static_cast<uint32_t>(i * (sx + 1) + j);
            uint32_t w = static_cast<uint32_t>(sx);
            setTriangle(t++, b, b + w + 1, b + 1);
            setTriangle(t++, b + 1, b + w + 1, b + w + 2);
        }
}

// The data is uploaded only when the buffer is first created. Later calls just rebind, so arrays
// changed after the first draw reach the GPU only after destroy(). A negative attrib binds the
// buffer but sets no pointer.
void MeshBuffers::bindAttribute(GLuint* buffer, float (*data)[4], int attrib)
{
    if (!*buffer) {
        gl.glGenBuffers(1, buffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, *buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float[4]) * static_cast<size_t>(vertexCount)),
                        data, GL_STATIC_DRAW);
    } else {
        gl.glBindBuffer(GL_ARRAY_BUFFER, *buffer);
    }
    if (attrib < 0)
        return;
    gl.glEnableVertexAttribArray(static_cast<GLuint>(attrib));
    gl.glVertexAttribPointer(static_cast<GLuint>(attrib), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Positions are always bound, and the other arrays only when requested. Each triangle needs 3
// indices, hence 12 bytes at 32 bits or 6 at 16 bits. The null offset means the start of the bound
// element buffer. drawPatches sends the same indices as GL_PATCHES.
void MeshBuffers::draw(const DrawOptions& options)
{
    if (!positions || !gl.glBindBuffer)
        return;
    bindAttribute(&positionBuffer, positions, positionAttrib);
    if (options.useNormals)
        bindAttribute(&normalBuffer, normals, normalAttrib);
    if (options.useTexCoords)
        bindAttribute(&texCoordBuffer, texCoords, texCoordAttrib);
    if (options.useColors)
        bindAttribute(&colorBuffer, colors, colorAttrib);
    if (!indexBuffer) {
        gl.glGenBuffers(1, &indexBuffer);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        size_t bytes = static_cast<size_t>(triangleCount) * (indexType == 2 ? 12 : 6);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes),
                        indexType == 2 ? static_cast<const void*>(indices32) : static_cast<const void*>(indices16),
                        GL_STATIC_DRAW);
    } else {
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    glDrawElements(options.drawPatches ? GL_PATCHES : GL_TRIANGLES, triangleCount * 3,
                   indexType == 2 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Every non-negative attribute slot is disabled, including ones this draw did not enable.
    int attribs[4] = {positionAttrib, normalAttrib, colorAttrib, texCoordAttrib};
    for (int a : attribs)
        if (a >= 0)
            gl.glDisableVertexAttribArray(static_cast<GLuint>(a));
}

void MeshBuffers::destroy()
{
    // Without a current context the buffer names are dropped without deletion; the arrays are
    // freed in both cases.
    GLuint buffers[5] = {positionBuffer, normalBuffer, colorBuffer, texCoordBuffer, indexBuffer};
    if (gl.glDeleteBuffers && wglGetCurrentContext())
        for (GLuint b : buffers)
            if (b)
                gl.glDeleteBuffers(1, &b);
    positionBuffer = normalBuffer = colorBuffer = texCoordBuffer = indexBuffer = 0;
    freeVertices();
    freeTriangles();
}

// ---------------------------------------------------------------- ImageTexture

bool ImageTexture::loadFromMemory(const unsigned char* bytes, size_t size)
{
    // Keeps the GL texture name but frees any earlier pixel arrays before decoding.
    destroy(true);
    int w = 0, h = 0, channels = 0;
    if (!bytes || size == 0 || size > 0x7fffffff ||
        !stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        Kalidor_nsp::kdTraceMgr::getInstance()->logTrace(Kalidor_nsp::KD_TRACE_WARNING,
                                                          "Unable to load image from memory");
        return false;
    }
    // Anything but four channels is decoded as RGB. Example: a 4-pixel-wide RGB image gives row =
    // 12 bytes, and for h = 2 the first row copied is source row 1.
    int wanted = channels == 4 ? 4 : 3;
    unsigned char* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, wanted);
    if (!decoded) {
        Kalidor_nsp::kdTraceMgr::getInstance()->logTrace(Kalidor_nsp::KD_TRACE_WARNING,
                                                          "Unable to load image from memory");
        return false;
    }
    // Bottom row first, as OpenGL's texture rows go up.
    size_t row = static_cast<size_t>(w) * static_cast<size_t>(wanted);
    pixels = static_cast<unsigned char*>(malloc(row * static_cast<size_t>(h)));
    if (!pixels) {
        stbi_image_free(decoded);
        return false;
    }
    for (int y = 0; y < h; ++y)
        memcpy(pixels + row * static_cast<size_t>(y), decoded + row * static_cast<size_t>(h - 1 - y), row);
    stbi_image_free(decoded);
    width = w;
    height = h;
    format = wanted == 4 ? GL_RGBA : GL_RGB;
    internalFormat = GL_RGBA;
    return true;
}

// Pixel data is chosen in the order rawPixelsA, rawPixelsB, then pixels. With none present, a
// texture name is still made but given no image. failOnceForTest("gl_texture") can force the name
// back to 0, which makes the result false.
bool ImageTexture::upload()
{
    glGenTextures(1, &texture);
    if (texture && failOnceForTest("gl_texture")) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char* data = rawPixelsA ? rawPixelsA : rawPixelsB ? rawPixelsB : pixels;
    if (data) {
        // An alignment of 1 allows RGB rows whose length is not a multiple of 4 (width 5 gives 15
        // bytes). It is then reset to GL's default of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
                     GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    // Nearest filtering without mipmaps keeps the single-level texture complete; the default
    // minification filter would expect mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture != 0;
}

// keepTexture keeps the GL name, and the pixel arrays are freed either way. The texture is deleted
// only with a current context.
void ImageTexture::destroy(bool keepTexture)
{
    if (!keepTexture && texture && wglGetCurrentContext())
        glDeleteTextures(1, &texture);
    if (!keepTexture)
        texture = 0;
    free(pixels);
    free(rawPixelsA);
    free(rawPixelsB);
    pixels = rawPixelsA = rawPixelsB = nullptr;
    width = height = 0;
}

// ---------------------------------------------------------------- CornerLogo

namespace {
#define QUARVEL_LOGO_SOURCES(first)                                 \
    {"#version " first "\nin vec4 In_Position;\nin vec4 In_UV;\nuniform mat4 WorldViewProjectionMatrix;\nsmooth out vec4 Vertex_Color;\nvoid main()\n{\ngl_Position = WorldViewProjectionMatrix * In_Position;\nVertex_Color = In_UV;\n}", \
     "#version " first "\nprecision highp float;\nuniform sampler2D colorMap;\nsmooth in vec4 Vertex_Color;\nout vec4 Out_Color;\nvoid main()\n{\nvec4 color = texture(colorMap, Vertex_Color.xy); \nOut_Color.rgb = color.rgb;\nOut_Color.a = 1.0;\n}"}
// Three shader pairs that differ only in their version line. The vertex shader passes In_UV on as
// Vertex_Color, which the pixel shader uses as the sampling coordinate, forcing alpha to 1.
const char* const kLogoSources[3][2] = {QUARVEL_LOGO_SOURCES("140"), QUARVEL_LOGO_SOURCES("150 core"),
                                        QUARVEL_LOGO_SOURCES("400 core")};
#undef QUARVEL_LOGO_SOURCES

// Maps a GLSL version to a set: 400 and up to 2, 150 to 399 to 1, anything lower to 0. Example:
// 330 selects the "150 core" pair.
int logoSet(int glslVersion)
{
    return glslVersion >= 400 ? 2 : glslVersion >= 150 ? 1 : 0;
}
} // namespace

const char* logoVertexSource(int glslVersion)
{
    return kLogoSources[logoSet(glslVersion)][0];
}

const char* logoPixelSource(int glslVersion)
{
    return kLogoSources[logoSet(glslVersion)][1];
}

// The texture is unbound even when the program cannot be used.
void drawTexturedQuad(GpuProgram& program, MeshBuffers& quad)
{
    if (program.use()) {
        DrawOptions options;
        options.useTexCoords = true;
        quad.draw(options);
        program.unuse();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The first use() links the program, so its shaders must already be loaded. The uniforms are set
// while it is current. Normal and colour slots are set to -1 so draw() neither binds nor disables
// them.
bool setUpTexturedQuad(GpuProgram& program, MeshBuffers& quad)
{
    if (!program.use())
        return false;
    Mat4 ortho;
    ortho.setOrtho(0, 1, 0, 1, -1, 1);
    program.setUniformMatrix4("WorldViewProjectionMatrix", ortho);
    program.setUniform1i("colorMap", 0);
    quad.makeQuad();
    quad.positionAttrib = program.attribLocation("In_Position");
    quad.texCoordAttrib = program.attribLocation("In_UV");
    quad.normalAttrib = -1;
    quad.colorAttrib = -1;
    program.unuse();
    return true;
}

// The sizes passed count the final zero, as loadVertexShader expects. A failed decode or upload
// only clears imageLoaded and still returns true.
bool CornerLogo::create(int glslVersion, bool useStages)
{
    const char* vs = logoVertexSource(glslVersion);
    const char* ps = logoPixelSource(glslVersion);
    bool ok = useStages ? program.addStage(0, vs) && program.addStage(1, ps)
                        : program.loadVertexShader(vs, static_cast<int>(strlen(vs)) + 1) &&
                              program.loadPixelShader(ps, static_cast<int>(strlen(ps)) + 1);
    if (!ok || !setUpTexturedQuad(program, quad))
        return false;
    imageLoaded = image.loadFromMemory(kQuarvelLogoJpeg, kQuarvelLogoJpegSize) && image.upload();
    return true;
}

// The logo covers a 128x128 viewport at the bottom-right; width 800 puts it at x = 672. Blending
// is additive, and depth state is restored afterwards. The viewport is left at the corner, so
// later drawing has to set its own.
void CornerLogo::draw(int windowWidth)
{
    if (!imageLoaded)
        return;
    glViewport(windowWidth - 128, 0, 128, 128);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    if (gl.glActiveTexture)
        gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    drawTexturedQuad(program, quad);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// The texture name is deleted as well (keepTexture false), then the program and the mesh buffers
// are released.
void CornerLogo::destroy()
{
    image.destroy(false);
    program.destroy();
    quad.destroy();
    imageLoaded = false;
}

} // namespace quarvel

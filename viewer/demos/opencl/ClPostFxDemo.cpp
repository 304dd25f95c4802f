// "CL GPU/CPU - Post FX": a lit torus rendered with OpenGL; the frame is read
// back through a pixel buffer, an OpenCL kernel applies a disc blur that
// boosts bright pixels (a glow), and the result is drawn over the window.
#include <cmath>
#include <string>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/opencl/ClDemoRun.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClKernels.h"
#include "demos/opencl/ClSetup.h"

namespace quarvel {

namespace {

// Radius of the blur disc in pixels; the tile width and the local-memory size below are built from
// it.
constexpr int kRadius = 8;
// The threshold and highlight values reach the kernel as arguments 6 and 7.
constexpr float kThreshold = 0.8f;
constexpr float kHighlight = 4.0f;

// The plain lighting set: the normal comes from ModelView, the light sits at world (20, 100, 500),
// there are no extra uniforms, and lambert is dot(N, L).
const ClLighting kLighting = {
    "mat3(ModelView) * In_Normal.xyz",
    "20.0, 100.0, 500.0, 1.0",
    "",
    "vec4 lightDiffuse = vec4(0.9, 0.9, 0.8, 1.0);\n"
    "vec4 lightSpecular = vec4(0.96, 0.96, 0.96, 1.0);\n"
    "vec4 matDiffuse = vec4(0.9, 0.2, 0.2, 1.0);\n"
    "vec4 matSpecular = vec4(0.9, 0.9, 0.9, 1.0);\n",
    "dot(N, L)",
};

// packBuffer receives each rendered frame from glReadPixels; unpackBuffer holds the kernel's
// output and feeds the texture.
struct PostFxRun : ClDemoRun {
    using ClDemoRun::ClDemoRun;
    GpuProgram lighting;
    GpuProgram quadProgram;
    MeshBuffers torus;
    MeshBuffers quad;
    GLuint packBuffer = 0;
    GLuint unpackBuffer = 0;
    GLuint texture = 0;

    void releaseScene() override
    {
        lighting.destroy();
        quadProgram.destroy();
        torus.destroy();
        quad.destroy();
        const GlEntryPoints& gl = glEntryPoints();
        // Copies both names so that each nonzero one can be deleted, then resets both fields.
        GLuint buffers[2] = {packBuffer, unpackBuffer};
        if (gl.glDeleteBuffers)
            for (GLuint b : buffers)
                if (b)
                    gl.glDeleteBuffers(1, &b);
        packBuffer = unpackBuffer = 0;
        if (texture)
            glDeleteTextures(1, &texture);
        texture = 0;
    }
};

} // namespace

const char* clPostFxKernelName(bool useLocalMem)
{
    return useLocalMem ? "post_fx_kernel_local_mem" : "post_fx_kernel_global_mem";
}

void runClPostFxDemo(DemoSlot& slot)
{
    PostFxRun run(slot);
    const ClDemoSettings& cs = run.settings;
    if (!clRuntimeLoadable()) {
        demoFail(slot, "Oooooops! OpenCL is not installed on this system.\n\rBye...");
        return;
    }
    if (!run.openWindow("OpenGL 3.2 window creation failed!"))
        return;
    const GlEntryPoints& gl = glEntryPoints();
    // The size is fixed at start: the projection, the OpenCL buffers, the pixel buffers, the
    // texture and the kernel arguments all use it.
    const int w = slot.viewportWidth;
    const int h = slot.viewportHeight;

    Mat4 world = Mat4::identity();
    Mat4 view, projection;
    // The aspect is w/h: 1280 x 720 gives about 1.78.
    projection.setPerspective(60.0f, static_cast<float>(w) / static_cast<float>(h), 1.0f, 500.0f, 0.00001f);
    view.setLookAt({0, 20, 50}, {0, 0, 0}, {0, 1, 0});
    // The mesh is built first, so that clMakeLitMesh can point its positions and normals at the
    // program's attributes.
    run.torus.makeTorus(20.0f, 8.0f, 100);
    if (!clMakeLitMesh(run.lighting, run.torus, run.version, kLighting, world, view, projection) ||
        !clMakeFullWindowQuad(run.quadProgram, run.quad, run.version))
        return run.end(false);
    if (!run.createLogo())
        return;

    ClDemoStart start;
    start.mode = ClPlatformMode::FirstWithType;
    start.kernelFile = "postfx.cl";
    start.builtinSource = kPostFxKernelSource;
    start.errorTestName = "CL_PostFX(kernel ERROR)";
    start.kernelName = clPostFxKernelName(cs.useLocalMem);
    if (!run.startOpenCl(start))
        return;
    size_t imageBytes = 0;
    // Four BGRA bytes per pixel: 1280 x 720 gives 3,686,400 bytes for each buffer.
    clByteSize(static_cast<uint64_t>(w) * static_cast<uint64_t>(h), 4, 0, &imageBytes);
    cl_int error = 0;
    cl_mem input = run.cl.createBuffer(CL_MEM_READ_ONLY, imageBytes, nullptr, &error);
    // The output buffer is made only after the input succeeds, so checking output covers both
    // buffers.
    cl_mem output = input ? run.cl.createBuffer(CL_MEM_WRITE_ONLY, imageBytes, nullptr, &error) : nullptr;
    if (!run.buffersMade(output != nullptr, error))
        return;

    cl_kernel kernel = run.cl.kernel;
    // The local-memory kernel's tile is 16 x 16; otherwise the settings' rule.
    const ClWorkSize work = cs.useLocalMem ? workSize2DFixed(static_cast<size_t>(w), static_cast<size_t>(h), 16, 16)
                                           : run.workSize2D(static_cast<size_t>(w), static_cast<size_t>(h));
    // Without an explicit local size the tile sizes fall back to 16.
    const size_t lx = work.hasLocal ? work.local[0] : 16;
    const size_t ly = work.hasLocal ? work.local[1] : 16;
    cl_int imgw = w, imgh = h, radius = kRadius;
    // The tile holds the work-group plus kRadius on each side: 16 + 2*8 = 32.
    cl_int tilew = static_cast<cl_int>(lx) + 2 * kRadius;
    float threshold = kThreshold, highlight = kHighlight;
    clSetKernelArgs(kernel, input, output, imgw, imgh, tilew, radius, threshold, highlight);
    if (cs.useLocalMem)
        clSetKernelArgAt(kernel, 8, ClLocalBytes{(ly + 32) * (lx + 32) * 4});

    gl.glGenBuffers(1, &run.packBuffer);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, run.packBuffer);
    gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(imageBytes), nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.glGenBuffers(1, &run.unpackBuffer);
    gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, run.unpackBuffer);
    gl.glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(imageBytes), nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glGenTextures(1, &run.texture);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    // BGRA rows are w*4 bytes, always a multiple of 4, so a row read back has no padding and the
    // rows follow each other in imageBytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    DrawOptions torusOptions;
    torusOptions.useNormals = true;
    float angle = 90.0f;
    run.loop("PostFX", [&](uint32_t deltaMs) {
        float delta = static_cast<float>(deltaMs) * 0.001f;
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        run.lighting.use();
        // The angle starts at 90, so the first frame rotates by (90, 0, 0); it grows 14.5 degrees
        // per second, so a 16 ms frame adds 0.232.
        world.setRotationDegrees(angle, angle - 90.0f, angle - 90.0f);
        angle += delta * 14.5f;
        run.lighting.setUniformMatrix4("WorldMatrix", world);
        run.torus.draw(torusOptions);
        run.lighting.unuse();

        // frame -> pack buffer -> input buffer
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, run.packBuffer);
        // With the pack buffer bound, the null pointer means offset 0 inside that buffer, so the
        // frame goes into GL memory and not into host memory.
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // If mapping fails, the input buffer keeps the previous frame's pixels.
        if (void* pixels = gl.glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
            ClApi::clEnqueueWriteBuffer(run.cl.queue, input, CL_TRUE, 0, imageBytes, pixels, 0, nullptr, nullptr);
            gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

        // When the kernel fails, this frame's quad is not drawn, but the logo and present still
        // follow.
        if (ClApi::clEnqueueNDRangeKernel(run.cl.queue, kernel, 2, nullptr, work.global, work.localOrNull(), 0,
                                          nullptr, nullptr) != CL_SUCCESS)
            return;
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, run.unpackBuffer);
        // The blocking read writes the kernel's output straight into the mapped unpack buffer,
        // which must be unmapped before the texture upload can use it.
        if (void* pixels = gl.glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
            ClApi::clEnqueueReadBuffer(run.cl.queue, output, CL_TRUE, 0, imageBytes, pixels, 0, nullptr, nullptr);
            gl.glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        }
        glBindTexture(GL_TEXTURE_2D, run.texture);
        // The null pointer here is offset 0 in the bound unpack buffer; that buffer is unbound
        // right after, so later texture uploads read host memory again.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        if (gl.glActiveTexture)
            gl.glActiveTexture(GL_TEXTURE0);
        // Draws the processed frame over the whole window through the textured-quad program.
        clDrawFullWindowQuad(run.quadProgram, run.quad, w, h);
    });
    // Writes the "CL_PostFX" benchmark row and releases every object, the demo's own last through
    // releaseScene.
    run.finish("CL_PostFX");
}

} // namespace quarvel

// "CL GPU/CPU - 1M Particles": a mouse-controlled cloud of two-dimensional
// particles moved by an OpenCL kernel every frame (pulled towards the window
// centre, pushed away from the cursor), read back to the host and drawn as
// OpenGL points.
#include <cmath>
#include <cstdlib>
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

// Expands to one {vertex, pixel} source pair for the GLSL version text in first: each point is
// moved by one matrix and painted with the single colour partColor.
#define QUARVEL_POINT_SOURCES(first)                                                                          \
    {"#version " first "\nin vec4 In_Position;\nuniform mat4 WorldViewProjectionMatrix;\nvoid main()\n{\n"   \
     "gl_Position = WorldViewProjectionMatrix * In_Position;\n}",                                            \
     "#version " first "\nprecision highp float;\nuniform vec4 partColor;\nout vec4 Out_Color;\nvoid main()\n{\n" \
     "Out_Color = partColor;\n}"}
const char* const kPointSources[2][2] = {QUARVEL_POINT_SOURCES("140"), QUARVEL_POINT_SOURCES("150 core")};
#undef QUARVEL_POINT_SOURCES

// The host arrays are malloc'd here and wrapped by the OpenCL buffers as their host memory;
// releaseScene runs after those buffers are released, so the arrays are freed only when nothing
// wraps them.
struct ParticlesRun : ClDemoRun {
    using ClDemoRun::ClDemoRun;
    GpuProgram program;
    GLuint vertexBuffer = 0;
    ClParticle* particles = nullptr;
    // One x, y pair of floats per particle (8 bytes each); the GL vertex buffer and the OpenCL
    // position buffer both use this layout.
    float (*positions)[2] = nullptr;

    void releaseScene() override
    {
        free(particles);
        free(positions);
        particles = nullptr;
        positions = nullptr;
        program.destroy();
        // Deletes the buffer only when its name is nonzero and the entry point was loaded.
        if (vertexBuffer && glEntryPoints().glDeleteBuffers)
            glEntryPoints().glDeleteBuffers(1, &vertexBuffer);
        vertexBuffer = 0;
    }
};

} // namespace

// nativeSin matters only when withSin is set.
const char* clParticlesKernelName(bool withSin, bool nativeSin)
{
    if (!withSin)
        return "updateParticleWithoutCollision";
    return nativeSin ? "updateParticleWithoutCollisionNativeSin" : "updateParticleWithoutCollisionSin";
}

void runClParticlesDemo(DemoSlot& slot)
{
    ParticlesRun run(slot);
    const ClDemoSettings& cs = run.settings;
    // The device type picks both the particle count and the option that names it in the error
    // message.
    const bool cpu = run.cl.deviceType == kClDeviceTypeCpu;
    if (!clRuntimeLoadable()) {
        demoFail(slot, "Oooooops! OpenCL is not installed on this system.\n\rBye...");
        return;
    }
    const int count = cpu ? cs.particlesCpu : cs.particlesGpu;
    std::string problem;
    // A count outside 1 to kMaxParticles shows the problem text and ends the run before any window
    // is opened.
    if (clSizeProblem(cpu ? "/cl_particles_cpu=" : "/cl_particles_gpu=", count, 1, kMaxParticles, &problem)) {
        demoFail(slot, "%s", problem.c_str());
        return;
    }
    if (!run.openWindow("OpenGL 3 window creation failed!"))
        return;
    const GlEntryPoints& gl = glEntryPoints();
    // The size is read once: the ortho matrix, the starting positions and the kernel's dimensions
    // argument all use these values.
    const float width = static_cast<float>(slot.viewportWidth);
    const float height = static_cast<float>(slot.viewportHeight);

    const char* const* sources = kPointSources[run.version == 150 ? 1 : 0];
    if (!clDemoMakeProgram(run.program, sources[0], sources[1]))
        return run.end(false);
    if (!run.createLogo())
        return;
    run.program.use();
    Mat4 ortho;
    // Maps pixel coordinates to clip space, so the kernel's positions, which are in pixels, can be
    // drawn as they are.
    ortho.setOrtho(0, width, 0, height, -1, 1);
    run.program.setUniformMatrix4("WorldViewProjectionMatrix", ortho);
    // May be negative when the attribute is missing; the draw in the loop is then skipped.
    const int positionAttrib = run.program.attribLocation("In_Position");
    run.program.unuse();

    // The particles, their positions and the vertex buffer (byte sizes in 64
    // bits: a count cannot wrap to a small allocation).
    size_t recordBytes = 0, positionBytes = 0;
    // Byte sizes are worked out before allocating: 1,000,000 particles need 32,000,000 record
    // bytes and 8,000,000 position bytes.
    if (!clByteSize(static_cast<uint64_t>(count), sizeof(ClParticle), 0, &recordBytes) ||
        !clByteSize(static_cast<uint64_t>(count), 8, 0, &positionBytes) ||
        !(run.particles = static_cast<ClParticle*>(malloc(recordBytes))) ||
        !(run.positions = static_cast<float(*)[2]>(malloc(positionBytes)))) {
        showError("Not enough memory for %d particles.\n\rBye...", count);
        return run.end(false);
    }
    // Positions are rand()*size/32768 and the mass is 5 plus 15*rand()/32768: rand 16384 in a
    // 1280-wide window gives x 640 and mass 12.5.
    for (int i = 0; i < count; ++i) {
        ClParticle& p = run.particles[i];
        p.pos[0] = static_cast<float>(rand()) * width / 32768.0f;
        p.pos[1] = static_cast<float>(rand()) * height / 32768.0f;
        p.accel[0] = p.accel[1] = 0.0f;
        p.vel[0] = p.vel[1] = 0.0f;
        p.mass = static_cast<float>(rand()) * 15.0f / 32768.0f + 5.0f;
        p.radius = 10.0f;
        run.positions[i][0] = p.pos[0];
        run.positions[i][1] = p.pos[1];
    }
    // Filled with the starting positions; each frame later overwrites the whole buffer with
    // glBufferSubData.
    gl.glGenBuffers(1, &run.vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, run.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionBytes), run.positions, GL_DYNAMIC_COPY);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    // OpenCL: platform, device, context, program and kernel, buffers.
    ClDemoStart start;
    start.mode = ClPlatformMode::FirstWithType;
    start.kernelFile = "particles.cl";
    start.builtinSource = kParticlesKernelSource;
    start.errorTestName = "CL_Particles(kernel ERROR)";
    start.kernelName = clParticlesKernelName(cs.particlesSin, cs.nativeSin);
    if (!run.startOpenCl(start))
        return;
    cl_int error = 0;
    cl_mem particleBuffer =
        run.cl.createBuffer(CL_MEM_READ_WRITE | CL_MEM_USE_HOST_PTR, recordBytes, run.particles, &error);
    cl_mem positionBuffer =
        particleBuffer
            ? run.cl.createBuffer(CL_MEM_WRITE_ONLY | CL_MEM_USE_HOST_PTR, positionBytes, run.positions, &error)
            : nullptr;
    // Checking only the position buffer is enough, because it is left null whenever the particle
    // buffer failed; error holds the code of the call that failed.
    if (!run.buffersMade(positionBuffer != nullptr, error))
        return;
    cl_kernel kernel = run.cl.kernel;
    cl_uint particleCount = static_cast<cl_uint>(count);
    float mouse[2] = {0.0f, 0.0f};
    float dimensions[2] = {width, height};
    float time = 0.0f;
    // Argument order: 0 particles, 1 positions, 2 count, 3 mouse, 4 dimensions, 5 time; the loop
    // resets only 3 and 5.
    clSetKernelArgs(kernel, particleBuffer, positionBuffer, particleCount, mouse, dimensions, time);
    const ClWorkSize work = run.workSize1D(static_cast<size_t>(count));

    glPointSize(1.2f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    // Starts the shared cursor at the window centre, so the push has a defined source before the
    // mouse moves.
    demoMousePos.x = slot.viewportWidth / 2;
    demoMousePos.y = slot.viewportHeight / 2;

    run.loop("Particles", [&](uint32_t) {
        float t = run.seconds();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mouse[0] = static_cast<float>(demoMousePos.x.load());
        // The cursor's y is flipped into the ortho frame, which has 0 at the bottom: a height of
        // 720 and cursor y 100 give 620.
        mouse[1] = height - static_cast<float>(demoMousePos.y.load());
        time = t;
        ClApi::clSetKernelArg(kernel, 3, sizeof mouse, mouse);
        ClApi::clSetKernelArg(kernel, 5, sizeof time, &time);
        // When the enqueue fails, this frame's drawing is skipped, but the loop still draws the
        // logo and presents.
        if (ClApi::clEnqueueNDRangeKernel(run.cl.queue, kernel, 1, nullptr, work.global, work.localOrNull(), 0,
                                          nullptr, nullptr) != CL_SUCCESS)
            return;
        gl.glBindBuffer(GL_ARRAY_BUFFER, run.vertexBuffer);
        // A blocking read, so the positions are complete before glBufferSubData copies them to GL.
        ClApi::clEnqueueReadBuffer(run.cl.queue, positionBuffer, CL_TRUE, 0, positionBytes, run.positions, 0,
                                   nullptr, nullptr);
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positionBytes), run.positions);
        run.program.use();
        // The colour drifts with time: at t = 0 it is (1.0, 0.75, 1.0, 1.0).
        run.program.setUniform4f("partColor", 0.4f * cosf(0.4f * t) + 0.6f, 0.25f * sinf(0.6f * t) + 0.75f,
                                 0.4f * cosf(0.8f * t) + 0.6f, 1.0f);
        if (positionAttrib >= 0) {
            gl.glEnableVertexAttribArray(static_cast<GLuint>(positionAttrib));
            // Two floats per vertex, read from the vertex buffer bound above, starting at offset
            // 0.
            gl.glVertexAttribPointer(static_cast<GLuint>(positionAttrib), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glDrawArrays(GL_POINTS, 0, count);
            gl.glDisableVertexAttribArray(static_cast<GLuint>(positionAttrib));
        }
        run.program.unuse();
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    });
    // Only particlesSin changes the benchmark name; nativeSin does not.
    run.finish(cs.particlesSin ? "CL_Particles(with sin)" : "CL_Particles");
}

} // namespace quarvel

/*
 * Holds the steps every OpenCL demo run shares. The calls come in a fixed order: openWindow,
 * createLogo, startOpenCl and buffersMade, then the frame loop, then finish. Each step that fails
 * has already torn the run down through end, so the caller only returns. release frees the OpenCL
 * objects first, then the scene's resources through releaseScene, then the logo and the vertex
 * array. The free functions build lit GLSL 140 or 150 shaders from ClLighting fragments and draw a
 * textured full-window quad.
 */
#include "demos/opencl/ClDemoRun.h"

#include "MessageBoxes.h"

namespace quarvel {

ClDemoRun::ClDemoRun(DemoSlot& s) : slot(s), settings(clDemoSettings())
{
    // The device type has to be set here, before startOpenCl uses cl to pick a device.
    cl.deviceType = demoSettings().clDeviceType;
}

bool ClDemoRun::openWindow(const char* windowFailText)
{
    // Nothing exists yet to release, so a failure returns without calling end.
    if (!clDemoOpenWindow(slot, glWindow, windowFailText, &major, &minor))
        return false;
    // The shader dialect comes from the context's version. Lighting sources use 150 for that value
    // and 140 for any other.
    version = demoShaderVersion(major, minor);
    vertexArray = bindDefaultVertexArray();
    return true;
}

bool ClDemoRun::createLogo()
{
    if (logo.create(version, false))
        return true;
    showError("Shader program creation failed: %s", logo.program.lastLog());
    end(false);
    return false;
}

bool ClDemoRun::startOpenCl(const ClDemoStart& start)
{
    bool closeApp = false;
    // clDemoStart decides whether the failure also closes the application.
    if (clDemoStart(slot, start, cl, &closeApp))
        return true;
    end(closeApp);
    return false;
}

bool ClDemoRun::buffersMade(bool made, cl_int error)
{
    if (made)
        return true;
    showError("OpenCL %s buffer creation failed (CL error = %d). Bye...", deviceName(), error);
    // A buffer failure always closes the application.
    end(true);
    return false;
}

// A failed step can leave the run partly built, so release may run with some parts never made.
void ClDemoRun::release()
{
    cl.release();
    releaseScene();
    logo.destroy();
    deleteVertexArray(vertexArray);
    vertexArray = 0;
}

// Unlike finish, end records no results and does not mark the slot finished.
void ClDemoRun::end(bool closeApp)
{
    release();
    glWindow.release();
    demoCloseWindows(slot, closeApp);
}

ClWorkSize ClDemoRun::workSize1D(size_t count)
{
    const bool explicitSize = settings.explicitWorkgroupSize;
    // With an explicit size, the kernel's work-group size for the device is queried, so cl.kernel
    // must already exist. Without one, 0 is passed.
    return quarvel::workSize1D(count, explicitSize, explicitSize ? kernelWorkGroupSize(cl.kernel, cl.device) : 0);
}

ClWorkSize ClDemoRun::workSize2D(size_t width, size_t height)
{
    const bool explicitSize = settings.explicitWorkgroupSize;
    return quarvel::workSize2D(width, height, explicitSize,
                               explicitSize ? kernelWorkGroupSize(cl.kernel, cl.device) : 0);
}

void ClDemoRun::endFrame(const char* sceneName)
{
    // The caption is refreshed only on frames where demoFrameEnd reports true.
    if (demoFrameEnd(slot))
        demoSetCaption(slot, "%s - OpenGL %d.%d - OpenCL %s - %s - FPS=%d", kProductName, major, minor, deviceName(),
                       sceneName, static_cast<int>(slot.stats.currentFps));
    demoFrameSleep();
}

void ClDemoRun::finish(const char* testName)
{
    // Results are recorded first. Resource release, the finished flag and the window release then
    // happen together under one lock.
    demoEndRun(slot, testName);
    {
        DemoLockGuard releaseLock;
        release();
        slot.finished = 1;
        glWindow.release();
    }
    demoCloseWindows(slot, true);
}

bool clMakeFullWindowQuad(GpuProgram& program, MeshBuffers& quad, int version)
{
    return clDemoMakeProgram(program, logoVertexSource(version), logoPixelSource(version)) &&
           setUpTexturedQuad(program, quad);
}

void clDrawFullWindowQuad(GpuProgram& program, MeshBuffers& quad, int width, int height)
{
    glViewport(0, 0, width, height);
    // Depth testing and depth writes are off while the quad draws, so it neither hides nor is
    // hidden by the scene. Both are turned back on afterwards.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    drawTexturedQuad(program, quad);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

std::string clLightingVertexSource(int version, const ClLighting& lighting)
{
    std::string s = version == 150 ? "#version 150 core\n" : "#version 140\n";
    s += "in vec4 In_Position;\nin vec4 In_Normal;\n"
         "uniform mat4 WorldMatrix;\nuniform mat4 ViewMatrix;\nuniform mat4 ProjectionMatrix;\n"
         "out vec4 Vertex_Normal;\nout vec3 EyeVec;\nout vec3 LightDir;\n"
         "void main()\n{\n"
         "mat4 ModelView = ViewMatrix * WorldMatrix;\n"
         "gl_Position = ProjectionMatrix * ModelView * In_Position;\n";
    // lighting.normal must be a vec3 expression. A w of 0 keeps it a direction.
    s += std::string("Vertex_Normal = vec4(") + lighting.normal + ", 0.0);\n";
    s += "vec4 v = ModelView * In_Position;\n"
         "EyeVec = -v.xyz;\n";
    // The light's world position (four components) goes through ViewMatrix into eye space.
    // LightDir then points from the vertex to the light.
    s += std::string("LightDir = (ViewMatrix * vec4(") + lighting.lightPosition + ")).xyz - v.xyz;\n";
    s += "}";
    return s;
}

std::string clLightingPixelSource(int version, const ClLighting& lighting)
{
    std::string s = version == 150 ? "#version 150 core\n" : "#version 140\nprecision highp float;\n";
    s += lighting.uniforms;
    s += "in vec4 Vertex_Normal;\nin vec3 EyeVec;\nin vec3 LightDir;\nout vec4 Out_Color;\n"
         "void main()\n{\n";
    s += lighting.colours;
    s += "float shininess = 90.0;\n"
         "vec3 N = normalize(Vertex_Normal.xyz);\n"
         "vec3 L = normalize(LightDir);\n";
    // Diffuse and specular light are added only where lambert is positive, and specular is scaled
    // by lambert as well.
    s += std::string("float lambert = ") + lighting.lambert + ";\n";
    s += "vec4 color = vec4(0.0, 0.0, 0.0, 0.0);\n"
         "if (lambert > 0.0)\n{\n"
         "color += lightDiffuse * matDiffuse * lambert;\n"
         "vec3 E = normalize(EyeVec);\n"
         "vec3 R = reflect(-L, N);\n"
         "color += lightSpecular * matSpecular * pow(max(dot(R, E), 0.0), shininess) * lambert;\n"
         "}\n"
         "Out_Color = color;\n}";
    return s;
}

bool clMakeLitMesh(GpuProgram& program, MeshBuffers& mesh, int version, const ClLighting& lighting,
                   const Mat4& world, const Mat4& view, const Mat4& projection)
{
    const std::string vertexSource = clLightingVertexSource(version, lighting);
    const std::string pixelSource = clLightingPixelSource(version, lighting);
    if (!clDemoMakeProgram(program, vertexSource.c_str(), pixelSource.c_str()))
        return false;
    // glUniform calls apply to the program in use, so the matrices are set while it is bound. -1
    // marks the colour and texture-coordinate attributes as not fed.
    program.use();
    program.setUniformMatrix4("WorldMatrix", world);
    program.setUniformMatrix4("ViewMatrix", view);
    program.setUniformMatrix4("ProjectionMatrix", projection);
    mesh.positionAttrib = program.attribLocation("In_Position");
    mesh.normalAttrib = program.attribLocation("In_Normal");
    mesh.colorAttrib = -1;
    mesh.texCoordAttrib = -1;
    program.unuse();
    return true;
}

} // namespace quarvel

#include "demos/opencl/ClSetup.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/BenchmarkLog.h"
#include "demos/framework/DemoSlot.h"
#include "demos/framework/DemoThread.h"
#include "demos/framework/GlHelpers.h"
#include "demos/framework/GlWindow.h"
#include "inventory/ClInventory.h"

namespace quarvel {

const char* clDeviceTypeName(int deviceType)
{
    return deviceType == kClDeviceTypeCpu ? "CPU" : "GPU";
}

bool clRuntimeLoadable()
{
    HMODULE module = LoadLibraryA("OpenCL.dll");
    if (!module)
        return false;
    FreeLibrary(module);
    return true;
}

// ------------------------------------------------------------ platform and device

namespace {
bool platformHasType(int platform, int deviceType)
{
    return deviceType == kClDeviceTypeCpu ? clHasCpuDevice(platform) : clHasGpuDevice(platform);
}
} // namespace

int selectPlatformFirstWithType(int deviceType)
{
    int count = clPlatformCount();
    for (int i = 0; i < count; ++i)
        if (platformHasType(i, deviceType))
            return i;
    return -1;
}

int selectPlatformSelected(int platformIndex, int deviceType)
{
    return platformIndex >= 0 && platformHasType(platformIndex, deviceType) ? platformIndex : -1;
}

int requestedClDeviceIndex(int deviceType)
{
    const ClDemoSettings& s = clDemoSettings();
    if (s.hasDeviceIndexOverride)
        return s.deviceIndexOverride;
    return deviceType == kClDeviceTypeCpu ? s.cpuDeviceIndex : s.gpuDeviceIndex;
}

unsigned chooseClDeviceIndex(int requested, unsigned count)
{
    return requested >= 0 && static_cast<unsigned>(requested) < count ? static_cast<unsigned>(requested) : 0;
}

cl_device_id selectDevice(cl_platform_id platform, int deviceType)
{
    cl_uint count = 0;
    cl_device_type type = static_cast<cl_device_type>(deviceType);
    if (ClApi::clGetDeviceIDs(platform, type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
        return nullptr;
    std::vector<cl_device_id> devices(count);
    if (ClApi::clGetDeviceIDs(platform, type, count, devices.data(), nullptr) != CL_SUCCESS)
        return nullptr;
    return devices[chooseClDeviceIndex(requestedClDeviceIndex(deviceType), count)];
}

// ------------------------------------------------------------ program

const char* clBuildOptionsFor(const char* platformVersion)
{
    if (platformVersion && (strstr(platformVersion, "NVIDIA") || strstr(platformVersion, "CUDA")))
        return "-cl-fast-relaxed-math";
    return "";
}

std::string clMediaPath(const char* name)
{
    std::string folder = startupSettings().appDirectory;
    if (folder.empty()) {
        char path[MAX_PATH] = {};
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        if (n > 0 && n < sizeof path) {
            folder.assign(path, n);
            size_t slash = folder.find_last_of("\\/");
            folder.resize(slash == std::string::npos ? 0 : slash + 1);
        }
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + "media\\" + name;
}

bool readWholeFile(const std::string& path, std::string* text, size_t maxBytes)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string data;
    char chunk[16384];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        ok = data.size() + n <= maxBytes;
        if (ok)
            data.append(chunk, n);
    }
    ok = ok && !ferror(f);
    fclose(f);
    if (ok)
        text->swap(data);
    return ok;
}

bool readKernelFile(const char* name, std::string* text)
{
    return readWholeFile(clMediaPath(name), text, kMaxKernelFileBytes);
}

cl_program buildProgram(cl_context context, cl_device_id device, const char* source, size_t length,
                        const char* options, std::string* log)
{
    cl_int error = 0;
    cl_program program = ClApi::clCreateProgramWithSource(context, 1, &source, &length, &error);
    if (!program) {
        if (log) {
            char text[64];
            snprintf(text, sizeof text, "program creation failed (CL error = %d)", error);
            *log = text;
        }
        return nullptr;
    }
    if (ClApi::clBuildProgram(program, 0, nullptr, options, nullptr, nullptr) == CL_SUCCESS)
        return program;
    if (log)
        *log = clProgramBuildLog(program, device);
    ClApi::clReleaseProgram(program);
    return nullptr;
}

// ------------------------------------------------------------ work sizes

size_t kernelWorkGroupSize(cl_kernel kernel, cl_device_id device)
{
    size_t size = 0;
    if (ClApi::clGetKernelWorkGroupInfo(kernel, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof size, &size, nullptr) !=
            CL_SUCCESS ||
        size == 0)
        return 1024;
    return size;
}

size_t localSize1D(size_t wg)
{
    size_t local = wg > 1 ? wg / 32 : wg;
    return local < 1 ? 1 : local;
}

size_t roundUpToMultiple(size_t global, size_t local)
{
    if (local < 1)
        local = 1;
    return (global + local - 1) / local * local;
}

void localSize2D(size_t wg, size_t* lx, size_t* ly)
{
    size_t x = wg < 2 ? wg : wg / 32;
    if (x < 1)
        x = 1;
    size_t y = wg / x;
    *lx = x;
    *ly = y < 1 ? 1 : y;
}

ClWorkSize workSize1D(size_t count, bool explicitSize, size_t workGroupSize)
{
    ClWorkSize w;
    w.dims = 1;
    if (explicitSize) {
        w.local[0] = localSize1D(workGroupSize);
        w.global[0] = roundUpToMultiple(count, w.local[0]);
        w.hasLocal = true;
    } else {
        w.global[0] = count;
    }
    return w;
}

ClWorkSize workSize2DFixed(size_t width, size_t height, size_t lx, size_t ly)
{
    ClWorkSize w;
    w.dims = 2;
    w.local[0] = lx < 1 ? 1 : lx;
    w.local[1] = ly < 1 ? 1 : ly;
    w.global[0] = roundUpToMultiple(width, w.local[0]);
    w.global[1] = roundUpToMultiple(height, w.local[1]);
    w.hasLocal = true;
    return w;
}

ClWorkSize workSize2D(size_t width, size_t height, bool explicitSize, size_t workGroupSize)
{
    if (explicitSize) {
        size_t lx = 1, ly = 1;
        localSize2D(workGroupSize, &lx, &ly);
        return workSize2DFixed(width, height, lx, ly);
    }
    ClWorkSize w;
    w.dims = 2;
    w.global[0] = width;
    w.global[1] = height;
    return w;
}

// ------------------------------------------------------------ sizes

const char* clSizeProblem(const char* option, long long value, long long low, long long high, std::string* out)
{
    if (value >= low && value <= high)
        return nullptr;
    char text[256];
    snprintf(text, sizeof text, "Invalid value %lld for %s: it must be between %lld and %lld.\n\rBye...", value,
             option, low, high);
    *out = text;
    return out->c_str();
}

bool clByteSize(uint64_t count, uint64_t itemSize, uint64_t limit, size_t* bytes)
{
    if (itemSize != 0 && count > UINT64_MAX / itemSize)
        return false;
    uint64_t total = count * itemSize;
    if (total > static_cast<uint64_t>(SIZE_MAX) || (limit != 0 && total > limit))
        return false;
    *bytes = static_cast<size_t>(total);
    return true;
}

// ------------------------------------------------------------ session

cl_mem ClSession::createBuffer(cl_mem_flags flags, size_t size, void* hostPtr, cl_int* error)
{
    cl_int e = 0;
    cl_mem buffer = ClApi::clCreateBuffer(context, flags, size, hostPtr, &e);
    if (error)
        *error = e;
    if (!buffer)
        return nullptr;
    for (cl_mem& b : buffers)
        if (!b) {
            b = buffer;
            return buffer;
        }
    ClApi::clReleaseMemObject(buffer);
    if (error)
        *error = CL_INVALID_VALUE;
    return nullptr;
}

void ClSession::release()
{
    if (kernel)
        ClApi::clReleaseKernel(kernel);
    kernel = nullptr;
    for (cl_mem& b : buffers) {
        if (b)
            ClApi::clReleaseMemObject(b);
        b = nullptr;
    }
    if (program)
        ClApi::clReleaseProgram(program);
    program = nullptr;
    if (queue)
        ClApi::clReleaseCommandQueue(queue);
    queue = nullptr;
    if (context)
        ClApi::clReleaseContext(context);
    context = nullptr;
}

bool createContextAndQueue(ClSession& session, cl_int* error)
{
    cl_context_properties properties[3] = {CL_CONTEXT_PLATFORM,
                                           reinterpret_cast<cl_context_properties>(session.platform), 0};
    cl_int e = 0;
    session.context = ClApi::clCreateContext(properties, 1, &session.device, nullptr, nullptr, &e);
    if (!session.context) {
        // A missing entry point leaves the 0 set before the call.
        *error = clApiHas(ClEntry::CreateContext) ? e : 0;
        return false;
    }
    session.queue = ClApi::clCreateCommandQueue(session.context, session.device, 0, &e);
    *error = e;
    return session.queue != nullptr;
}

bool clDemoStart(DemoSlot& slot, const ClDemoStart& start, ClSession& session, bool* closeApp)
{
    *closeApp = true;
    const char* type = clDeviceTypeName(session.deviceType);
    int platform = start.mode == ClPlatformMode::Selected
                       ? selectPlatformSelected(clDemoSettings().platformIndex, session.deviceType)
                       : selectPlatformFirstWithType(session.deviceType);
    if (platform < 0) {
        if (start.mode == ClPlatformMode::Selected)
            showError("OpenCL %s support not available with the current platform.\n\rSelect another platform (if "
                      "available) in the OpenCL panel.",
                      type);
        else
            showError("Unable to find a OpenCL %s platform. Bye...", type);
        return false;
    }
    session.platformIndex = platform;
    session.platform = clPlatformHandle(platform);
    session.device = selectDevice(session.platform, session.deviceType);
    cl_int error = 0;
    if (!createContextAndQueue(session, &error)) {
        // Without a queue nothing could run: refused as a missing context is.
        if (session.context)
            showError("OpenCL %s command queue creation failed (CL error = %d). Bye...", type, error);
        else
            showError("OpenCL %s context creation failed (CL error = %d). Bye...", type, error);
        session.release();
        return false;
    }

    std::string source;
    bool haveFile = start.kernelFile && readKernelFile(start.kernelFile, &source);
    if (!haveFile) {
        if (!start.builtinSource) {
            // The kernel file was there when the demo started and is gone now.
            showError("CRITICAL ERROR - YOUR SYSTEM IS UNDER CONTROL!!!!");
            showError("I'm joking... There is only an error with Julia kernel. Bye!");
            session.release();
            *closeApp = false;
            return false;
        }
        source = start.builtinSource;
    }
    const char* options = start.optionsRule ? clBuildOptionsFor(clPlatforms()[platform].version) : "";
    std::string log;
    session.program = buildProgram(session.context, session.device, source.data(), source.size(), options, &log);
    cl_int kernelError = 0;
    if (session.program) {
        session.kernel = ClApi::clCreateKernel(session.program, start.kernelName, &kernelError);
        if (!session.kernel) {
            char text[256];
            snprintf(text, sizeof text, "no kernel \"%s\" in the program (CL error = %d)", start.kernelName,
                     kernelError);
            log = text;
        }
    }
    if (!session.program || !session.kernel) {
        if (slot.fromCommandLine)
            writeBenchmarkRow(slot, start.errorTestName);
        showError("CL kernel compil error: %s", log.c_str());
        session.release();
        return false;
    }
    return true;
}

bool clDemoOpenWindow(DemoSlot& slot, GlWindow& glWindow, const char* windowFailText, int* major, int* minor)
{
    if (!clFirstPlatformHasDevices()) {
        demoFail(slot, "OpenCL is not supported on this system.\n\rBye...");
        return false;
    }
    if (!demoCreateGlWindow(slot, glWindow, 3)) {
        demoFail(slot, "%s", windowFailText);
        return false;
    }
    if (!glWindow.queryContextVersion(major, minor) || !demoContextIsGl31(*major, *minor)) {
        showError("Ouch! This demo requires at least an OpenGL 3.1 support.\n\rBye...");
        glWindow.release();
        demoCloseWindows(slot, false);
        return false;
    }
    return true;
}

bool clDemoMakeProgram(GpuProgram& program, const char* vertexSource, const char* pixelSource)
{
    const char* failure = nullptr;
    if (!program.loadVertexShader(vertexSource, static_cast<int>(strlen(vertexSource)) + 1))
        failure = "Vertex shader creation failed: %s";
    else if (!program.loadPixelShader(pixelSource, static_cast<int>(strlen(pixelSource)) + 1))
        failure = "Pixel shader creation failed: %s";
    else if (!program.use())
        failure = "Shader program creation failed: %s";
    if (failure) {
        showError(failure, program.lastLog());
        return false;
    }
    program.unuse();
    return true;
}

} // namespace quarvel

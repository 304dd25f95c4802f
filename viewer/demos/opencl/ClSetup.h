// What the four OpenCL demos share: the checks before they build anything,
// the platform and device choice, the context and queue, the program build
// with its error report, the work sizes and the release at the end of a run.
// Every OpenCL call goes through ClApi. The choices are plain functions over
// the inventory and the settings; the calls are thin steps around them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "inventory/ClInventory.h"

namespace quarvel {

struct DemoSlot;
class GlWindow;
class GpuProgram;

// "GPU" for device type 4, "CPU" for 2.
const char* clDeviceTypeName(int deviceType);

// ------------------------------------------------------------ checks
// "OpenCL.dll" can be loaded (it is released again at once).
bool clRuntimeLoadable();

// ------------------------------------------------------------ platform and device
// The first platform of the inventory with a device of exactly the type;
// -1 when there is none.
int selectPlatformFirstWithType(int deviceType);
// The given platform when it has a device of exactly the type; else -1.
int selectPlatformSelected(int platformIndex, int deviceType);

// The device index a run asks for: the override when one is set, else the
// GPU or CPU index of the settings.
int requestedClDeviceIndex(int deviceType);
// The index used among count devices: the request when it is a valid
// index, else 0 (an index past the count and a negative one alike).
unsigned chooseClDeviceIndex(int requested, unsigned count);
// clGetDeviceIDs for the count, then the handles; the chosen one, or null
// when the platform has no device of the type.
cl_device_id selectDevice(cl_platform_id platform, int deviceType);

// ------------------------------------------------------------ program
// "-cl-fast-relaxed-math" when the platform's version names NVIDIA or CUDA,
// else "" (no options).
const char* clBuildOptionsFor(const char* platformVersion);

// The absolute path of a file of the viewer's media folder ("media\<name>"
// beside the program), whatever the current directory.
std::string clMediaPath(const char* name);
// Reads a whole file in binary mode; false when it cannot be opened or read
// or holds more than maxBytes (then nothing larger is ever allocated).
bool readWholeFile(const std::string& path, std::string* text, size_t maxBytes);
// The largest kernel file a demo reads (1 MiB): a larger one counts as
// missing, and the demo uses its built-in source where it has one.
constexpr size_t kMaxKernelFileBytes = 1024 * 1024;
// Reads the named kernel file of the media folder, at most
// kMaxKernelFileBytes.
bool readKernelFile(const char* name, std::string* text);

// ------------------------------------------------------------ work sizes
// The kernel's CL_KERNEL_WORK_GROUP_SIZE on the device; 1024 when the query
// does not answer.
size_t kernelWorkGroupSize(cl_kernel kernel, cl_device_id device);
// 1-D local size from a work-group size: wg / 32 when wg > 1, else wg; never
// below 1.
size_t localSize1D(size_t workGroupSize);
// global rounded up to a multiple of local (local at least 1).
size_t roundUpToMultiple(size_t global, size_t local);
// 2-D local size from a work-group size: lx = wg when wg < 2, else wg / 32,
// at least 1; ly = wg / lx, at least 1.
void localSize2D(size_t workGroupSize, size_t* lx, size_t* ly);

// The work sizes of one enqueue: local null when the runtime chooses.
struct ClWorkSize {
    unsigned dims = 1;
    size_t global[2] = {0, 0};
    size_t local[2] = {0, 0};
    bool hasLocal = false;
    const size_t* localOrNull() const { return hasLocal ? local : nullptr; }
};
// 1-D over count items; with explicit, local from the work-group size.
ClWorkSize workSize1D(size_t count, bool explicitSize, size_t workGroupSize);
// 2-D over width x height; with explicit, local from the work-group size.
ClWorkSize workSize2D(size_t width, size_t height, bool explicitSize, size_t workGroupSize);
// 2-D with a fixed local size (lx, ly).
ClWorkSize workSize2DFixed(size_t width, size_t height, size_t lx, size_t ly);

// ------------------------------------------------------------ kernel arguments
// Local memory of the given size as a kernel argument.
struct ClLocalBytes {
    size_t bytes;
};
inline cl_int clSetKernelArgAt(cl_kernel kernel, cl_uint index, const ClLocalBytes& local)
{
    return ClApi::clSetKernelArg(kernel, index, local.bytes, nullptr);
}
// One argument by value (a handle, a scalar, or an array such as float[2]
// for a float2).
template <typename T>
cl_int clSetKernelArgAt(cl_kernel kernel, cl_uint index, const T& value)
{
    return ClApi::clSetKernelArg(kernel, index, sizeof value, &value);
}
// Sets the kernel's arguments 0, 1, 2, ... to the values in order (every one
// is set); the first error, or CL_SUCCESS.
template <typename... T>
cl_int clSetKernelArgs(cl_kernel kernel, const T&... values)
{
    cl_uint index = 0;
    cl_int result = CL_SUCCESS;
    for (cl_int e : {clSetKernelArgAt(kernel, index++, values)...})
        if (result == CL_SUCCESS)
            result = e;
    return result;
}

// ------------------------------------------------------------ sizes from the command line
// A count given on the command line (particles, texture size, segments,
// workload) checked against its range; null when it is in range, else the
// message the demo shows (built into out).
const char* clSizeProblem(const char* option, long long value, long long low, long long high, std::string* out);
// Bytes of count items of itemSize bytes, in 64 bits; false when the result
// does not fit in the address space (size_t) or in the limit.
bool clByteSize(uint64_t count, uint64_t itemSize, uint64_t limit, size_t* bytes);

constexpr int kMaxParticles = 16 * 1024 * 1024;
constexpr int kMaxJuliaTextureSize = 8192;
constexpr int kMaxSurfaceSegments = 2047;
constexpr int kMaxKernelWorkload = 1000000;

// ------------------------------------------------------------ the objects of a run
struct ClSession {
    int deviceType = 4;
    int platformIndex = -1;
    cl_platform_id platform = nullptr;
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    static constexpr int kMaxBuffers = 4;
    cl_mem buffers[kMaxBuffers] = {};

    // A buffer kept for the release (null when creation fails; error set).
    cl_mem createBuffer(cl_mem_flags flags, size_t size, void* hostPtr, cl_int* error);
    // Kernel, memory objects, program, queue, context, in that order.
    void release();
};

// Context properties {CL_CONTEXT_PLATFORM, platform, 0}, one device, no
// callback; then the queue. False with *error set when the context cannot
// be made (0 when the entry point is missing) or the queue cannot (the
// context then stays in the session for its release).
bool createContextAndQueue(ClSession& session, cl_int* error);

// Builds source for the session's device with options; on failure returns
// null and the device's build log in *log.
cl_program buildProgram(cl_context context, cl_device_id device, const char* source, size_t length,
                         const char* options, std::string* log);

// ------------------------------------------------------------ a demo's OpenCL start
enum class ClPlatformMode { FirstWithType, Selected };

struct ClDemoStart {
    ClPlatformMode mode = ClPlatformMode::FirstWithType;
    // The kernel file in the media folder (null: none); builtinSource is used
    // when there is no file or it cannot be read (null: the file is needed).
    const char* kernelFile = nullptr;
    const char* builtinSource = nullptr;
    bool optionsRule = true;       // false: always built without options
    const char* errorTestName = "";  // the "(kernel ERROR)" row
    const char* kernelName = "";
};

// Platform, device, context and queue, program and kernel for the slot's
// run. On failure the demo's message has been shown, what was made released,
// and *closeApp tells whether the failure also closes the application (with
// DemoSettings.closeAppAtEnd).
bool clDemoStart(DemoSlot& slot, const ClDemoStart& start, ClSession& session, bool* closeApp);

// The OpenGL side every OpenCL demo opens with: platform 0 of the inventory
// must have a device ("OpenCL is not supported on this system."), then the
// GlWindow of version 3 (windowFailText on failure) and a context of at
// least 3.1. On failure the message is shown, the GL window released and the
// demo window closed; the caller just ends.
bool clDemoOpenWindow(DemoSlot& slot, GlWindow& glWindow, const char* windowFailText, int* major, int* minor);
// Compiles and links a vertex and pixel shader pair; on failure the error
// box with the compiler's log ("Vertex shader creation failed: %s" ...).
bool clDemoMakeProgram(GpuProgram& program, const char* vertexSource, const char* pixelSource);

} // namespace quarvel

// The OpenCL demos' shared set-up: work sizes, platform and device choice over
// in-memory inventories, the sizes accepted from the command line, and the
// demo start (context, build options, build log, "(kernel ERROR)" row,
// release) against an in-memory OpenCL runtime of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoSlot.h"
#include "demos/opencl/ClDemos.h"
#include "demos/opencl/ClSetup.h"
#include "inventory/ClInventory.h"

using namespace quarvel;

namespace {

// ------------------------------------------------------------ work sizes

TEST(ClWorkSizes, OneDimensionFromTheWorkGroupSize)
{
    // Each row gives the work-group size the kernel reports, the item count, and the local and
    // global sizes expected back. The expected local size is the work-group size divided by 32,
    // raised to 1 when that is 0. The global size is the count rounded up to a multiple of it: 512
    // gives local 16, and 1001 becomes 63 x 16 = 1008.
    struct Case {
        size_t workGroup, count, local, global;
    };
    const Case cases[] = {
        {512, 1001, 16, 1008},   // 1001 items, local 16: 7 extra items
        {1, 1001, 1, 1001},      // a work group of one item
        {16, 1001, 1, 1001},     // 16 / 32 would be 0: at least 1
        {31, 100, 1, 100},
        {256, 1000000, 8, 1000000},
        {1024, 1000000, 32, 1000000},
        {4096, 1000001, 128, 1000064},
    };
    // With an explicit local size every row must report one. The global size must also divide by
    // it, because an OpenCL enqueue that names a local size needs the global size to be a whole
    // multiple of it.
    for (const Case& c : cases) {
        ClWorkSize w = workSize1D(c.count, true, c.workGroup);
        EXPECT_TRUE(w.hasLocal);
        EXPECT_EQ(w.local[0], c.local) << "work group " << c.workGroup;
        EXPECT_EQ(w.global[0], c.global) << "work group " << c.workGroup;
        EXPECT_EQ(w.global[0] % w.local[0], 0u);
    }
    // Without an explicit local size the runtime picks one. No local size is kept, localOrNull
    // gives the enqueue a null pointer, and the global size stays the raw count with no rounding.
    ClWorkSize runtimeChooses = workSize1D(1001, false, 512);
    EXPECT_FALSE(runtimeChooses.hasLocal);
    EXPECT_EQ(runtimeChooses.localOrNull(), nullptr);
    EXPECT_EQ(runtimeChooses.global[0], 1001u);
}

TEST(ClWorkSizes, TwoDimensionsFromTheWorkGroupSize)
{
    // Per row: the reported work-group size, the surface width and height, then the expected local
    // x/y and global x/y. Local x is the work-group size over 32 (at least 1) and local y fills
    // the rest. For example, 256 gives 8 x 32, so 590 x 562 rounds up to 74 x 8 = 592 and 18 x 32
    // = 576.
    struct Case {
        size_t workGroup, width, height, lx, ly, gx, gy;
    };
    const Case cases[] = {
        {512, 500, 500, 16, 32, 512, 512},  // texture 500 with local 16 x 32
        {1, 500, 500, 1, 1, 500, 500},
        {16, 500, 500, 1, 16, 500, 512},    // lx 16 / 32 = 0 raised to 1
        {256, 590, 562, 8, 32, 592, 576},
        {1024, 512, 512, 32, 32, 512, 512},
        {1024, 2, 512, 32, 32, 32, 512},    // a surface of 1 x 511 segments
    };
    // The checks hold for every row: the two local sizes together never exceed the reported
    // work-group size, and each global size is a multiple of its local size.
    for (const Case& c : cases) {
        ClWorkSize w = workSize2D(c.width, c.height, true, c.workGroup);
        EXPECT_EQ(w.dims, 2u);
        EXPECT_EQ(w.local[0], c.lx) << "work group " << c.workGroup;
        EXPECT_EQ(w.local[1], c.ly) << "work group " << c.workGroup;
        EXPECT_EQ(w.global[0], c.gx) << "work group " << c.workGroup;
        EXPECT_EQ(w.global[1], c.gy) << "work group " << c.workGroup;
        EXPECT_LE(w.local[0] * w.local[1], c.workGroup);
        EXPECT_EQ(w.global[0] % w.local[0], 0u);
        EXPECT_EQ(w.global[1] % w.local[1], 0u);
    }
    // the post-processing tile: local 16 x 16 over 590 x 562
    ClWorkSize tile = workSize2DFixed(590, 562, 16, 16);
    // 590 / 16 is 36.875, so 37 groups give 592; 562 / 16 is 35.125, so 36 groups give 576.
    EXPECT_EQ(tile.global[0], 592u);
    EXPECT_EQ(tile.global[1], 576u);
    // sz larger than sx without an explicit size: every row is computed
    ClWorkSize rows = workSize2D(12, 601, false, 0);
    // No local size, so neither dimension is padded.
    EXPECT_FALSE(rows.hasLocal);
    EXPECT_EQ(rows.global[0], 12u);
    EXPECT_EQ(rows.global[1], 601u);
}

// ------------------------------------------------------------ command-line sizes

TEST(ClCommandLineSizes, OutOfRangeValuesAreRejectedWithTheOption)
{
    // Storage handed to clSizeProblem for its message; the test reads the text only through the
    // returned pointer.
    std::string message;
    struct Case {
        long long value, low, high;
        bool accepted;
    };
    // Both bounds are inclusive: 16777216 passes while one more fails, and a low bound of 0 admits
    // 0 but not -1.
    const Case cases[] = {
        {0, 1, kMaxParticles, false},      {-5, 1, kMaxParticles, false},
        {1, 1, kMaxParticles, true},       {1000000, 1, kMaxParticles, true},
        {16777216, 1, kMaxParticles, true}, {16777217, 1, kMaxParticles, false},
        {0, 0, kMaxKernelWorkload, true},  {-1, 0, kMaxKernelWorkload, false},
    };
    for (const Case& c : cases) {
        // A null result means accepted. A rejection must name the option and repeat the offending
        // value, so the message points at the argument that was out of range.
        const char* problem = clSizeProblem("/cl_particles_cpu=", c.value, c.low, c.high, &message);
        EXPECT_EQ(problem == nullptr, c.accepted) << c.value;
        if (problem) {
            EXPECT_NE(strstr(problem, "/cl_particles_cpu="), nullptr) << problem;
            EXPECT_NE(strstr(problem, std::to_string(c.value).c_str()), nullptr) << problem;
        }
    }
    // the maxima the demos use stay allocatable on a 32-bit build
    EXPECT_EQ(kMaxParticles, 16777216);
    // The largest Julia texture at 4 bytes per pixel, and the largest surface's (segments + 1)^2
    // vertices at 16 bytes each, must both fit in 1 GiB.
    EXPECT_LE(static_cast<uint64_t>(kMaxJuliaTextureSize) * kMaxJuliaTextureSize * 4, 1ull << 30);
    EXPECT_LE(static_cast<uint64_t>(kMaxSurfaceSegments + 1) * (kMaxSurfaceSegments + 1) * 16, 1ull << 30);
    // the deformer's mad loops (x 1000) stay within its 32-bit counter
    EXPECT_LE(static_cast<uint64_t>(kMaxKernelWorkload) * 1000, 0xFFFFFFFFull);
}

TEST(ClCommandLineSizes, ByteSizesNeverWrap)
{
    // clByteSize multiplies a count by a record size. It fails instead of wrapping or exceeding
    // size_t, and a limit of 0 means no limit: 1000000 x 32 = 32000000 is accepted here with limit
    // 0.
    size_t bytes = 0;
    EXPECT_TRUE(clByteSize(1000000, 32, 0, &bytes));
    EXPECT_EQ(bytes, 32000000u);
    // 2^59 records of 32 bytes wrap a 64-bit product to 0
    EXPECT_FALSE(clByteSize(1ull << 59, 32, 0, &bytes));
    // more than the address space of this build
    EXPECT_EQ(clByteSize(static_cast<uint64_t>(SIZE_MAX) / 8 + 1, 16, 0, &bytes), false);
    // over a limit
    EXPECT_FALSE(clByteSize(1000, 16, 15999, &bytes));
    // The limit is inclusive: 1000 x 16 = 16000 passes at 16000 and fails at 15999.
    EXPECT_TRUE(clByteSize(1000, 16, 16000, &bytes));
    // a signed 32-bit product would be negative: 134217728 x 32 = 2^32
    uint64_t big = 134217728;
    // 2^27 x 32 = 2^32 needs 33 bits. A 64-bit size_t holds it and a 32-bit one does not, so the
    // expected answer depends on the build.
    if (sizeof(size_t) == 8) {
        EXPECT_TRUE(clByteSize(big, 32, 0, &bytes));
        EXPECT_EQ(static_cast<uint64_t>(bytes), 4294967296ull);
    } else {
        EXPECT_FALSE(clByteSize(big, 32, 0, &bytes));
    }
}

// ------------------------------------------------------------ an in-memory runtime

struct FakeCl {
    // devices per platform handle index: their types
    std::vector<std::vector<cl_device_type>> devices;
    // When not 0, clCreateContext fails with this code and returns no context, after the
    // properties and device have already been recorded.
    cl_int contextError = 0;
    cl_int queueError = 0;  // not 0: the queue is refused with it
    // The text given to clCreateProgramWithSource, or empty when it came as more than one string.
    std::string programSource;
    // When set, clBuildProgram returns -11, OpenCL's build-failure code.
    bool buildFails = false;
    std::string buildLog = "line 3: error: expected ';'";
    std::string builtOptions = "<none>";
    bool builtWithNullOptions = false;
    std::vector<std::string> createdKernels;
    // When cleared, the work-group query fails, which drives the caller onto its fallback.
    bool workGroupAnswers = true;
    size_t workGroupSize = 256;
    // The first device and the first three property words of the last clCreateContext call, read
    // back to see which platform a start chose.
    cl_device_id contextDevice = nullptr;
    intptr_t contextProperties[3] = {};
    // Created and released counts let tests check that objects are released and that steps after a
    // failure were never reached.
    int contexts = 0, queues = 0, programs = 0, kernels = 0;
    int releasedContexts = 0, releasedQueues = 0, releasedPrograms = 0, releasedKernels = 0, releasedBuffers = 0;
    int buffers = 0;
    // The buffer size passed on the clGetProgramBuildInfo call that fetched the log text.
    size_t buildLogSizeAsked = 0;
} g_cl;

// Fake handles carry their indices as integers. Platform i is 0x100 + i, and device d of platform
// p is 0x10000 + p x 0x100 + d, so fakeDevice(2, 1) is 0x10201.
cl_platform_id fakePlatform(size_t i) { return reinterpret_cast<cl_platform_id>(0x100 + i); }
cl_device_id fakeDevice(size_t p, size_t d) { return reinterpret_cast<cl_device_id>(0x10000 + p * 0x100 + d); }

// Like the real call, it returns the devices of platform p whose type shares a bit with the
// requested mask, in inventory order.
cl_int CL_API_CALL fGetDeviceIDs(cl_platform_id p, cl_device_type type, cl_uint n, cl_device_id* out,
                                     cl_uint* count)
{
    // The handle is turned back into an index; a handle below 0x100 wraps to a huge size_t and is
    // rejected as an unknown platform.
    size_t i = reinterpret_cast<size_t>(p) - 0x100;
    if (i >= g_cl.devices.size())
        return CL_INVALID_PLATFORM;
    std::vector<size_t> match;
    // The match is a bitwise AND, so a device of type 5 (GPU plus default) answers a GPU request
    // of 4.
    for (size_t d = 0; d < g_cl.devices[i].size(); ++d)
        if (g_cl.devices[i][d] & type)
            match.push_back(d);
    // No match is an error rather than an empty success, as in OpenCL, so callers must check the
    // return code before trusting the count.
    if (match.empty())
        return CL_DEVICE_NOT_FOUND;
    // At most n handles are written, and only when out is given. count still reports every match,
    // which serves the usual call that asks for the count first.
    for (cl_uint k = 0; out && k < n && k < match.size(); ++k)
        out[k] = fakeDevice(i, match[k]);
    if (count)
        *count = static_cast<cl_uint>(match.size());
    return CL_SUCCESS;
}
// Records the properties and first device before looking at contextError, so a refused call still
// shows what was asked for.
cl_context CL_API_CALL fCreateContext(const cl_context_properties* props, cl_uint, const cl_device_id* devices,
                                          void(CL_CALLBACK*)(const char*, const void*, size_t, void*), void*, cl_int* error)
{
    // Three words are copied: the platform key, its value and the terminating 0.
    for (int i = 0; i < 3; ++i)
        g_cl.contextProperties[i] = props ? props[i] : 0;
    g_cl.contextDevice = devices ? devices[0] : nullptr;
    if (g_cl.contextError) {
        *error = g_cl.contextError;
        return nullptr;
    }
    ++g_cl.contexts;
    *error = 0;
    return reinterpret_cast<cl_context>(0xC0);
}
// Refuses with queueError when it is set; otherwise counts the queue and returns a fixed handle.
cl_command_queue CL_API_CALL fCreateQueue(cl_context, cl_device_id, cl_command_queue_properties, cl_int* e)
{
    if (g_cl.queueError) {
        *e = g_cl.queueError;
        return nullptr;
    }
    ++g_cl.queues;
    *e = 0;
    return reinterpret_cast<cl_command_queue>(0xC1);
}
// Keeps the source only when it arrives as a single string, taking its length from lengths[0], so
// the caller must pass explicit lengths.
cl_program CL_API_CALL fCreateProgram(cl_context, cl_uint count, const char** strings, const size_t* lengths,
                                      cl_int* e)
{
    g_cl.programSource = count == 1 ? std::string(strings[0], lengths[0]) : std::string();
    ++g_cl.programs;
    *e = 0;
    return reinterpret_cast<cl_program>(0xC2);
}
// builtWithNullOptions separates a null options pointer from an empty string, since both are
// stored as "".
cl_int CL_API_CALL fBuild(cl_program, cl_uint, const cl_device_id*, const char* options, void(CL_CALLBACK*)(cl_program, void*), void*)
{
    g_cl.builtWithNullOptions = options == nullptr;
    g_cl.builtOptions = options ? options : "";
    return g_cl.buildFails ? -11 : 0;
}
// Serves only CL_PROGRAM_BUILD_LOG. The reported size has no room for a terminating zero, and a
// fetch into a buffer shorter than that size fails with CL_INVALID_VALUE.
cl_int CL_API_CALL fBuildInfo(cl_program, cl_device_id, cl_program_build_info param, size_t size, void* value,
                                  size_t* sizeRet)
{
    if (param != CL_PROGRAM_BUILD_LOG)
        return CL_INVALID_VALUE;
    // the log without its terminator: the reader must add one
    if (sizeRet)
        *sizeRet = g_cl.buildLog.size();
    if (value) {
        // The size offered is recorded before the length check, so a test can see how much the
        // reader allocated.
        g_cl.buildLogSizeAsked = size;
        if (size < g_cl.buildLog.size())
            return CL_INVALID_VALUE;
        memcpy(value, g_cl.buildLog.data(), g_cl.buildLog.size());
    }
    return 0;
}
// Records each requested name in order; every kernel gets the same handle.
cl_kernel CL_API_CALL fCreateKernel(cl_program, const char* name, cl_int* e)
{
    g_cl.createdKernels.push_back(name);
    ++g_cl.kernels;
    *e = 0;
    return reinterpret_cast<cl_kernel>(0xC3);
}
// Answers only CL_KERNEL_WORK_GROUP_SIZE, and only into a buffer of exactly one size_t. Any other
// request, or workGroupAnswers cleared, fails.
cl_int CL_API_CALL fWorkGroup(cl_kernel, cl_device_id, cl_kernel_work_group_info param, size_t size, void* value,
                                  size_t*)
{
    if (!g_cl.workGroupAnswers || param != CL_KERNEL_WORK_GROUP_SIZE || size != sizeof(size_t))
        return CL_INVALID_VALUE;
    memcpy(value, &g_cl.workGroupSize, sizeof(size_t));
    return 0;
}
// Each buffer gets a distinct handle: 0xD1 for the first, 0xD2 for the second, and so on.
cl_mem CL_API_CALL fCreateBuffer(cl_context, cl_mem_flags, size_t, void*, cl_int* e)
{
    ++g_cl.buffers;
    *e = 0;
    return reinterpret_cast<cl_mem>(0xD0 + g_cl.buffers);
}
// Each release bumps its counter and returns 0 (CL_SUCCESS) through a comma expression.
cl_int CL_API_CALL fReleaseContext(cl_context) { return ++g_cl.releasedContexts, 0; }
cl_int CL_API_CALL fReleaseQueue(cl_command_queue) { return ++g_cl.releasedQueues, 0; }
cl_int CL_API_CALL fReleaseProgram(cl_program) { return ++g_cl.releasedPrograms, 0; }
cl_int CL_API_CALL fReleaseKernel(cl_kernel) { return ++g_cl.releasedKernels, 0; }
cl_int CL_API_CALL fReleaseMem(cl_mem) { return ++g_cl.releasedBuffers, 0; }

// Stands in for the runtime's entry-point lookup. The table, built once, maps each OpenCL function
// name to its fake above; any other name gives null.
void* fakeClLookup(const char* name)
{
    static const std::map<std::string, void*> table = {
        {"clGetDeviceIDs", reinterpret_cast<void*>(&fGetDeviceIDs)},
        {"clCreateContext", reinterpret_cast<void*>(&fCreateContext)},
        {"clCreateCommandQueue", reinterpret_cast<void*>(&fCreateQueue)},
        {"clCreateProgramWithSource", reinterpret_cast<void*>(&fCreateProgram)},
        {"clBuildProgram", reinterpret_cast<void*>(&fBuild)},
        {"clGetProgramBuildInfo", reinterpret_cast<void*>(&fBuildInfo)},
        {"clCreateKernel", reinterpret_cast<void*>(&fCreateKernel)},
        {"clGetKernelWorkGroupInfo", reinterpret_cast<void*>(&fWorkGroup)},
        {"clCreateBuffer", reinterpret_cast<void*>(&fCreateBuffer)},
        {"clReleaseContext", reinterpret_cast<void*>(&fReleaseContext)},
        {"clReleaseCommandQueue", reinterpret_cast<void*>(&fReleaseQueue)},
        {"clReleaseProgram", reinterpret_cast<void*>(&fReleaseProgram)},
        {"clReleaseKernel", reinterpret_cast<void*>(&fReleaseKernel)},
        {"clReleaseMemObject", reinterpret_cast<void*>(&fReleaseMem)},
    };
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// An inventory of platforms, each with devices of the given types, and the
// same devices in the in-memory runtime.
ClPlatformInfo inventoryPlatform(const char* name, const char* version, std::vector<cl_device_type> types, size_t i)
{
    // The id is fakePlatform(i), so i must equal the platform's index in g_cl.devices for the
    // inventory and the fake runtime to agree.
    ClPlatformInfo p;
    snprintf(p.name, sizeof p.name, "%s", name);
    snprintf(p.version, sizeof p.version, "%s", version);
    p.id = fakePlatform(i);
    for (size_t d = 0; d < types.size(); ++d) {
        ClDeviceInfo device;
        // Devices get fixed attributes: name "<platform> device d", 4 compute units, 1000 MHz and
        // driver "1.d". The error-row test looks for exactly these values in its CSV row.
        snprintf(device.name, sizeof device.name, "%s device %u", name, static_cast<unsigned>(d));
        device.type = types[d];
        device.maxComputeUnits = 4;
        device.maxClockMHz = 1000;
        snprintf(device.driverVersion, sizeof device.driverVersion, "1.%u", static_cast<unsigned>(d));
        p.devices.push_back(device);
    }
    // deviceCount is kept equal to the size of the devices vector.
    p.deviceCount = static_cast<unsigned>(types.size());
    return p;
}

// Error texts reported during a test, in order; collect drops every other message kind.
std::vector<std::string> g_errors;
void collect(MessageKind kind, const char*, const char* text)
{
    if (kind == MessageKind::Error)
        g_errors.push_back(text);
}

class ClSetupWithFakeRuntime : public ::testing::Test {
protected:
    // The order matters: settings and the fake runtime are reset first, then the resolver and
    // message hook are installed, then an inventory whose platforms mirror g_cl.devices index by
    // index.
    void SetUp() override
    {
        resetSettingsToDefaults();
        // Assigning a fresh FakeCl zeroes every counter and restores the default log and
        // work-group size after the previous test.
        g_cl = FakeCl();
        g_errors.clear();
        setClProcResolver(&fakeClLookup);
        setMessageHook(collect);
        // NVIDIA's platform (GPU, GPU+default), a CPU-only platform, AMD's
        // (two GPUs and the CPU)
        std::vector<std::vector<cl_device_type>> types = {{4, 5}, {2}, {4, 4, 2}};
        g_cl.devices = types;
        std::vector<ClPlatformInfo> platforms;
        platforms.push_back(inventoryPlatform("NVIDIA CUDA", "OpenCL 1.0 CUDA 3.2.1", types[0], 0));
        platforms.push_back(inventoryPlatform("Plain CPU", "OpenCL 1.1 Plain", types[1], 1));
        platforms.push_back(inventoryPlatform("ATI Stream", "OpenCL 1.1 ATI-Stream-v2.3 (451)", types[2], 2));
        setClInventory(platforms);
        // Each test runs inside a temporary directory named with the process id, so any
        // bench_result.csv a start writes lands there.
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        snprintf(workDir_, sizeof workDir_, "%squarvel_clsetup_%lu", dir, GetCurrentProcessId());
        CreateDirectoryA(workDir_, nullptr);
        GetCurrentDirectoryA(sizeof oldDir_, oldDir_);
        SetCurrentDirectoryA(workDir_);
        // A CSV left by an interrupted earlier run would otherwise read as a fresh error row.
        DeleteFileA("bench_result.csv");
    }
    void TearDown() override
    {
        // The CSV is deleted and the old directory restored before RemoveDirectoryA, which removes
        // only an empty directory.
        DeleteFileA("bench_result.csv");
        SetCurrentDirectoryA(oldDir_);
        RemoveDirectoryA(workDir_);
        // Clearing the inventory, resolver and hook keeps later tests away from this fixture's
        // fake runtime.
        setClInventory({});
        setClProcResolver(nullptr);
        setMessageHook(nullptr);
    }
    char workDir_[MAX_PATH] = {};
    char oldDir_[MAX_PATH] = {};
};

TEST_F(ClSetupWithFakeRuntime, PlatformChoiceFirstWithTypeAndSelected)
{
    // First-with-type scans in inventory order: platform 0 is the first with a GPU, platform 1 the
    // first with a CPU.
    EXPECT_EQ(selectPlatformFirstWithType(kClDeviceTypeGpu), 0);
    EXPECT_EQ(selectPlatformFirstWithType(kClDeviceTypeCpu), 1);
    // A selected index comes back only if that platform has a device of the type. Otherwise, and
    // for indices outside the inventory, the result is -1.
    EXPECT_EQ(selectPlatformSelected(2, kClDeviceTypeCpu), 2);
    EXPECT_EQ(selectPlatformSelected(1, kClDeviceTypeGpu), -1);  // only a CPU there
    EXPECT_EQ(selectPlatformSelected(3, kClDeviceTypeGpu), -1);  // past the count
    EXPECT_EQ(selectPlatformSelected(-1, kClDeviceTypeGpu), -1);
    // a platform whose only devices are GPU+default counts for neither
    setClInventory({inventoryPlatform("Tesla", "OpenCL 1.0 CUDA", {5}, 0)});
    EXPECT_EQ(selectPlatformFirstWithType(kClDeviceTypeGpu), -1);
    // An empty inventory gives -1 for any type.
    setClInventory({});
    EXPECT_EQ(selectPlatformFirstWithType(kClDeviceTypeCpu), -1);
}

TEST_F(ClSetupWithFakeRuntime, DeviceIndexFromSettingsOverrideAndBounds)
{
    // Settings are changed in place; SetUp resets them before the next test.
    ClDemoSettings& s = clDemoSettings();
    struct Case {
        int gpuIndex;
        bool hasOverride;
        int overrideIndex;
        size_t expectDevice;  // among AMD's two GPUs (devices 0 and 1 of platform 2)
    };
    // The index counts only the devices of the requested type on platform 2, and fGetDeviceIDs
    // maps it back to inventory positions, so GPU index 1 is device 1.
    const Case cases[] = {
        {0, false, 0, 0}, {1, false, 0, 1}, {0, true, 1, 1},
        {1, true, 0, 0},   // the override wins over the combo's index
        {5, false, 0, 0},  // past the count: device 0
        {0, true, 5, 0},   // an override past the count: device 0
        {0, true, -1, 0},  // negative: device 0
        {-3, false, 0, 0},
    };
    for (const Case& c : cases) {
        s.gpuDeviceIndex = c.gpuIndex;
        s.hasDeviceIndexOverride = c.hasOverride;
        s.deviceIndexOverride = c.overrideIndex;
        // When the override is flagged it replaces the per-type index, and any index outside
        // 0..count-1 falls back to 0.
        EXPECT_EQ(selectDevice(fakePlatform(2), kClDeviceTypeGpu), fakeDevice(2, c.expectDevice))
            << c.gpuIndex << " " << c.hasOverride << " " << c.overrideIndex;
    }
    // the CPU index of a CPU run: AMD's CPU is its third device
    s.hasDeviceIndexOverride = false;
    s.cpuDeviceIndex = 0;
    // Platform 2's only CPU is its third device, so CPU index 0 maps to fakeDevice(2, 2).
    EXPECT_EQ(selectDevice(fakePlatform(2), kClDeviceTypeCpu), fakeDevice(2, 2));
    // Platform 1 has no GPU, so the result is null rather than some fallback device.
    EXPECT_EQ(selectDevice(fakePlatform(1), kClDeviceTypeGpu), nullptr);
    // chooseClDeviceIndex(requested, count) keeps the requested index only inside 0..count-1, as 1
    // of 2 does; -1 and 2 both give 0.
    EXPECT_EQ(chooseClDeviceIndex(-1, 2), 0u);
    EXPECT_EQ(chooseClDeviceIndex(2, 2), 0u);
    EXPECT_EQ(chooseClDeviceIndex(1, 2), 1u);
}

TEST_F(ClSetupWithFakeRuntime, WorkGroupQueryAndItsFallback)
{
    // The value the fake answers with is returned unchanged.
    g_cl.workGroupSize = 16;
    EXPECT_EQ(kernelWorkGroupSize(reinterpret_cast<cl_kernel>(0xC3), fakeDevice(0, 0)), 16u);
    g_cl.workGroupAnswers = false;
    // When the query fails the result is 1024.
    EXPECT_EQ(kernelWorkGroupSize(reinterpret_cast<cl_kernel>(0xC3), fakeDevice(0, 0)), 1024u);
}

TEST(ClBuildOptions, FastRelaxedMathOnlyForNvidiaOrCudaPlatforms)
{
    // Fast relaxed math is chosen when the version string contains "CUDA" or "NVIDIA" exactly as
    // written. Other strings, lowercase "cuda" and null all give empty options.
    EXPECT_STREQ(clBuildOptionsFor("OpenCL 1.0 CUDA 3.2.1"), "-cl-fast-relaxed-math");
    EXPECT_STREQ(clBuildOptionsFor("OpenCL 1.1 NVIDIA"), "-cl-fast-relaxed-math");
    EXPECT_STREQ(clBuildOptionsFor("OpenCL 1.1 ATI-Stream-v2.3 (451)"), "");
    EXPECT_STREQ(clBuildOptionsFor("OpenCL 3.0 PoCL 3.1+debian"), "");
    EXPECT_STREQ(clBuildOptionsFor("OpenCL 1.0 cuda"), "");  // the rule is case-sensitive
    EXPECT_STREQ(clBuildOptionsFor(nullptr), "");
}

// One demo start: the device type, how the platform is chosen, the settings' platform index used
// in Selected mode, whether the options rule applies, and the build options and platform index
// expected.
struct StartCase {
    const char* name;
    int deviceType;
    ClPlatformMode mode;
    int selectedPlatform;
    bool optionsRule;
    const char* expectOptions;  // null: nothing built
    int expectPlatform;
};

TEST_F(ClSetupWithFakeRuntime, DemoStartPicksPlatformDeviceAndBuildOptions)
{
    // The last row expects no options on platform 0 because Selected mode always clears
    // optionsRule below.
    const StartCase cases[] = {
        {"GPU first-with-type: NVIDIA, options", kClDeviceTypeGpu, ClPlatformMode::FirstWithType, 0, true,
         "-cl-fast-relaxed-math", 0},
        {"CPU first-with-type: the CPU platform, none", kClDeviceTypeCpu, ClPlatformMode::FirstWithType, 0, true, "", 1},
        {"Julia on AMD's CPU: never options", kClDeviceTypeCpu, ClPlatformMode::Selected, 2, true, "", 2},
        {"Julia GPU on NVIDIA: no options either", kClDeviceTypeGpu, ClPlatformMode::Selected, 0, false, "", 0},
    };
    for (const StartCase& c : cases) {
        // Each pass resets the fake runtime but keeps the fixture's inventory, so counts and
        // recorded options belong to this start alone.
        g_cl = FakeCl();
        g_cl.devices = {{4, 5}, {2}, {4, 4, 2}};
        clDemoSettings().platformIndex = c.selectedPlatform;
        DemoSlot slot;
        ClSession session;
        session.deviceType = c.deviceType;
        ClDemoStart start;
        start.mode = c.mode;
        start.builtinSource = "__kernel void k() {}";
        // Selected mode never takes the build-options rule, whatever the row says.
        start.optionsRule = c.mode == ClPlatformMode::Selected ? false : c.optionsRule;
        start.kernelName = "k";
        bool closeApp = false;
        // ASSERT ends the test on failure, since the checks below read session state that a failed
        // start would not set.
        ASSERT_TRUE(clDemoStart(slot, start, session, &closeApp)) << c.name;
        EXPECT_TRUE(g_errors.empty()) << c.name;
        EXPECT_EQ(session.platformIndex, c.expectPlatform) << c.name;
        EXPECT_EQ(g_cl.builtOptions, c.expectOptions) << c.name;
        // The context properties are {CL_CONTEXT_PLATFORM, chosen platform, 0}, so the recorded
        // second word identifies the platform picked.
        EXPECT_EQ(g_cl.contextProperties[0], CL_CONTEXT_PLATFORM) << c.name;
        EXPECT_EQ(g_cl.contextProperties[1], reinterpret_cast<intptr_t>(fakePlatform(c.expectPlatform))) << c.name;
        EXPECT_EQ(g_cl.contextProperties[2], 0) << c.name;
        ASSERT_EQ(g_cl.createdKernels.size(), 1u);
        EXPECT_EQ(g_cl.createdKernels[0], "k");
        // the kernel goes with the rest at the end of a run
        session.release();
        EXPECT_EQ(g_cl.releasedKernels, 1) << c.name;
        EXPECT_EQ(g_cl.releasedPrograms, 1) << c.name;
        EXPECT_EQ(g_cl.releasedQueues, 1) << c.name;
        EXPECT_EQ(g_cl.releasedContexts, 1) << c.name;
    }
}

TEST_F(ClSetupWithFakeRuntime, DemoStartFailuresAndTheirMessages)
{
    // Slot and start are shared by all the scenarios below; only the mode and the session change,
    // and g_errors is cleared between them.
    DemoSlot slot;
    ClDemoStart start;
    start.builtinSource = "__kernel void k() {}";
    start.kernelName = "k";
    bool closeApp = false;

    // no CPU on the selected platform (Julia's rule): even with a CPU elsewhere
    clDemoSettings().platformIndex = 0;
    // Platform 0 has GPUs only. In Selected mode the CPUs on platforms 1 and 2 are not considered.
    ClSession julia;
    julia.deviceType = kClDeviceTypeCpu;
    start.mode = ClPlatformMode::Selected;
    EXPECT_FALSE(clDemoStart(slot, start, julia, &closeApp));
    // A failed start asks the caller to close the application through closeApp.
    EXPECT_TRUE(closeApp);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "OpenCL CPU support not available with the current platform.\n\rSelect another platform "
                           "(if available) in the OpenCL panel.");
    // The platform check fails before any context is made.
    EXPECT_EQ(g_cl.contexts, 0);

    // no platform with a CPU at all
    g_errors.clear();
    // From here the inventory holds a single GPU platform at index 0, while the fake runtime still
    // answers for its device lists.
    setClInventory({inventoryPlatform("NVIDIA CUDA", "OpenCL 1.0 CUDA 3.2.1", {4}, 0)});
    ClSession cpu;
    cpu.deviceType = kClDeviceTypeCpu;
    start.mode = ClPlatformMode::FirstWithType;
    EXPECT_FALSE(clDemoStart(slot, start, cpu, &closeApp));
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Unable to find a OpenCL CPU platform. Bye...");

    // the context is refused
    g_errors.clear();
    // -6 makes clCreateContext refuse, and the code is carried into the message.
    g_cl.contextError = -6;
    ClSession gpu;
    gpu.deviceType = kClDeviceTypeGpu;
    EXPECT_FALSE(clDemoStart(slot, start, gpu, &closeApp));
    EXPECT_TRUE(closeApp);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "OpenCL GPU context creation failed (CL error = -6). Bye...");

    // the context is made, its queue refused: no build, the context released
    g_errors.clear();
    g_cl.contextError = 0;
    // The context now succeeds and the queue is refused with -5.
    g_cl.queueError = -5;
    ClSession noQueue;
    noQueue.deviceType = kClDeviceTypeGpu;
    EXPECT_FALSE(clDemoStart(slot, start, noQueue, &closeApp));
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "OpenCL GPU command queue creation failed (CL error = -5). Bye...");
    // No program is created once the queue fails. The context made just before is released,
    // leaving session.context null.
    EXPECT_EQ(g_cl.programs, 0);
    EXPECT_EQ(g_cl.releasedContexts, g_cl.contexts);
    EXPECT_EQ(noQueue.context, nullptr);
}

TEST_F(ClSetupWithFakeRuntime, KernelFilesAreReadUpToOneMebibyte)
{
    // The application directory is saved and pointed at the work directory, so media lookups
    // resolve to the files written here; it is restored at the end.
    const std::string appDirectory = startupSettings().appDirectory;
    snprintf(startupSettings().appDirectory, sizeof startupSettings().appDirectory, "%s", workDir_);
    CreateDirectoryA("media", nullptr);
    const std::string builtin = "__kernel void k() {}";
    // Writes a valid one-line kernel padded with spaces to exactly the given number of bytes.
    auto writeFile = [](const char* name, size_t bytes) {
        std::ofstream f(std::string("media\\") + name, std::ios::binary);
        std::string text = "__kernel void k() {}\n";
        text.resize(bytes, ' ');
        f << text;
    };
    struct Case {
        size_t bytes;
        bool fileUsed;
    };
    // The limit is 1 MiB inclusive: 1048576 bytes load, and 1048577 do not.
    const Case cases[] = {{100, true}, {1024 * 1024, true}, {1024 * 1024 + 1, false}, {3 * 1024 * 1024, false}};
    for (const Case& c : cases) {
        writeFile("particles.cl", c.bytes);
        std::string text;
        // readKernelFile's own answer tells whether the file fits.
        EXPECT_EQ(readKernelFile("particles.cl", &text), c.fileUsed) << c.bytes;
        // A fresh fake per pass, so programSource holds this pass's text.
        g_cl = FakeCl();
        g_cl.devices = {{4, 5}, {2}, {4, 4, 2}};
        DemoSlot slot;
        ClSession session;
        session.deviceType = kClDeviceTypeGpu;
        ClDemoStart start;
        start.kernelFile = "particles.cl";
        start.builtinSource = builtin.c_str();
        start.kernelName = "k";
        bool closeApp = false;
        ASSERT_TRUE(clDemoStart(slot, start, session, &closeApp)) << c.bytes;
        // an oversized file is passed over for the built-in source
        EXPECT_EQ(g_cl.programSource.size(), c.fileUsed ? c.bytes : builtin.size()) << c.bytes;
        // Releasing here lets the next pass start on new objects.
        session.release();
    }
    // without a built-in source an oversized file is a missing one
    g_errors.clear();
    g_cl = FakeCl();
    g_cl.devices = {{4, 5}, {2}, {4, 4, 2}};
    // A 2 MiB Julia kernel, and this start has no builtinSource to fall back on.
    writeFile("qjulia_kernel.cl", 2 * 1024 * 1024);
    DemoSlot slot;
    ClSession julia;
    julia.deviceType = kClDeviceTypeGpu;
    ClDemoStart start;
    start.mode = ClPlatformMode::Selected;
    start.kernelFile = "qjulia_kernel.cl";
    start.kernelName = "QJuliaKernel";
    // closeApp starts true, so reading false afterwards shows the start cleared it; this failure
    // does not close the application.
    bool closeApp = true;
    EXPECT_FALSE(clDemoStart(slot, start, julia, &closeApp));
    EXPECT_FALSE(closeApp);
    EXPECT_EQ(g_cl.programs, 0);
    // Two errors are reported; only the second one's text is checked.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[1], "I'm joking... There is only an error with Julia kernel. Bye!");
    // The files are removed first because RemoveDirectoryA needs an empty directory; then
    // appDirectory gets its saved value back.
    DeleteFileA("media\\particles.cl");
    DeleteFileA("media\\qjulia_kernel.cl");
    RemoveDirectoryA("media");
    snprintf(startupSettings().appDirectory, sizeof startupSettings().appDirectory, "%s", appDirectory.c_str());
}

// A start whose kernel does not build.
ClDemoStart brokenKernelStart()
{
    // The fake's build result depends on buildFails alone, not on this text. errorTestName is the
    // name written into the CSV error row.
    ClDemoStart start;
    start.builtinSource = "__kernel void k() { syntax error }";
    start.kernelName = "k";
    start.errorTestName = "CL_Particles(kernel ERROR)";
    return start;
}

TEST_F(ClSetupWithFakeRuntime, LongOrBinaryBuildLogsGiveABoundedMessage)
{
    demoSettings().clDeviceType = kClDeviceTypeGpu;
    // With buildFails set, every start in this test fails at the build step and shows the fake's
    // log.
    g_cl.buildFails = true;
    std::string binary;
    // 100000 bytes cycling through 0x80..0xFF, none of them zero or ASCII.
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(0x80 + i % 0x80);
    const struct {
        const char* name;
        std::string log;
        std::string shown;  // the log as the box shows it; empty: a prefix of the log
    } cases[] = {
        {"empty", std::string(), std::string()},
        {"embedded zero", std::string("abc\0def", 7), "abc"},
        {"no terminator, 70000 characters", std::string(70000, 'e'), std::string()},
        {"bytes 0x80..0xff, 100000 of them", binary, std::string()},
    };
    const std::string head = "CL kernel compil error: ";
    for (const auto& c : cases) {
        g_errors.clear();
        // Each case swaps in the log the fake hands out.
        g_cl.buildLog = c.log;
        DemoSlot slot;
        ClSession session;
        session.deviceType = kClDeviceTypeGpu;
        const ClDemoStart start = brokenKernelStart();
        bool closeApp = false;
        EXPECT_FALSE(clDemoStart(slot, start, session, &closeApp)) << c.name;
        ASSERT_EQ(g_errors.size(), 1u) << c.name;
        const std::string& text = g_errors[0];
        // Short logs must appear whole after the prefix. The embedded zero cuts the text at "abc",
        // so the log is read as a zero-terminated string, and an empty log leaves only the prefix.
        if (c.log.size() < 1000) {
            EXPECT_EQ(text, head + c.shown) << c.name;
        } else {
            // Long logs are only cut, never altered: the message holds between 30000 and 32000
            // characters and is a prefix of the prefix plus the log.
            EXPECT_LT(text.size(), 32000u) << c.name;
            EXPECT_GT(text.size(), 30000u) << c.name;
            EXPECT_EQ(text, (head + c.log).substr(0, text.size())) << c.name;
        }
    }
}

TEST_F(ClSetupWithFakeRuntime, BuildFailureShowsTheLogWritesTheErrorRowAndReleases)
{
    // logResults is on so a result row can be written; the row is expected only for command-line
    // starts.
    demoSettings().logResults = true;
    demoSettings().clDeviceType = kClDeviceTypeGpu;
    g_cl.buildFails = true;
    // The start from the GUI runs first, so its pass checks that no CSV exists before the
    // command-line pass writes one.
    for (bool fromCommandLine : {false, true}) {
        g_errors.clear();
        // g_cl is not reset between passes, so these counters are zeroed by hand to count this
        // pass only.
        g_cl.releasedPrograms = g_cl.releasedQueues = g_cl.releasedContexts = 0;
        DemoSlot slot;
        slot.fromCommandLine = fromCommandLine;
        slot.viewportWidth = 584;
        slot.viewportHeight = 562;
        ClSession session;
        session.deviceType = kClDeviceTypeGpu;
        const ClDemoStart start = brokenKernelStart();
        bool closeApp = false;
        EXPECT_FALSE(clDemoStart(slot, start, session, &closeApp));
        EXPECT_TRUE(closeApp);
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(g_errors[0], "CL kernel compil error: line 3: error: expected ';'");
        // The reader fetched the log into a buffer at least as long as the reported size.
        EXPECT_GE(g_cl.buildLogSizeAsked, g_cl.buildLog.size());
        // After a build failure the program, queue and context are each released once, and the
        // session no longer holds a context.
        EXPECT_EQ(g_cl.releasedPrograms, 1);
        EXPECT_EQ(g_cl.releasedQueues, 1);
        EXPECT_EQ(g_cl.releasedContexts, 1);
        EXPECT_EQ(session.context, nullptr);
        // the "(kernel ERROR)" row only for a start by the command-line option
        std::ifstream csv("bench_result.csv");
        std::string header, row;
        // A row exists only if both a header line and a data line can be read.
        bool hasRow = static_cast<bool>(std::getline(csv, header)) && static_cast<bool>(std::getline(csv, row));
        EXPECT_EQ(hasRow, fromCommandLine);
        if (hasRow) {
            EXPECT_NE(row.find(",CL_Particles(kernel ERROR),"), std::string::npos) << row;
            // the device columns: NVIDIA's first GPU of platform 0
            EXPECT_NE(row.find(",NVIDIA CUDA device 0,GPU,4,1000,1.0,CL_Particles(kernel ERROR),"), std::string::npos)
                << row;
            // The slot's viewport 584 x 562 is written, followed by NO.
            EXPECT_NE(row.find(",584,562,NO,"), std::string::npos) << row;
        }
    }
}

} // namespace

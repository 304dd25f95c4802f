// The viewer's compute inventories: the OpenCL inventory filled through the
// ClApi table from entry points of the test's own (an in-memory runtime), its
// queries, the ClApi failure values and lookups, the CUDA inventory through
// in-memory driver entry points, and the machine's own OpenCL runtime.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ViewerSettings.h"
#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"

#include "FakeOpenCl.h"

using namespace quarvel;

namespace {

// ------------------------------------------------------------ an in-memory OpenCL runtime
using FakeDevice = fakecl::Device;
using FakePlatform = fakecl::Platform;
using fakecl::text;
using fakecl::value;

// Shared state read by the fake OpenCL entry points. Tests edit its platforms and missing list,
// then call fillClInventoryFromApi to read it back through ClApi.
fakecl::Runtime g_rt;

// Builds a platform that answers the five platform parameters. PlatformsDevicesAndTheirTypes
// checks each of them, and its extension text later splits into two pieces.
FakePlatform platform(const std::string& name, const std::string& vendor = "Vendor") {
    FakePlatform p;
    p.params[CL_PLATFORM_NAME] = text(name);
    p.params[CL_PLATFORM_VENDOR] = text(vendor);
    p.params[CL_PLATFORM_VERSION] = text("OpenCL 1.0 Fake");
    p.params[CL_PLATFORM_PROFILE] = text("FULL_PROFILE");
    p.params[CL_PLATFORM_EXTENSIONS] = text("cl_khr_icd cl_khr_fp64");
    return p;
}

// Builds a device whose answers the tests check field by field: 15 compute units, three work-item
// dimensions with sizes 1024/512/64, 6 GiB of global memory, local memory, and kernel plus
// native-kernel execution.
FakeDevice device(const std::string& name, cl_device_type type) {
    FakeDevice d;
    d.params[CL_DEVICE_NAME] = text(name);
    d.params[CL_DEVICE_TYPE] = value<cl_device_type>(type);
    d.params[CL_DEVICE_MAX_COMPUTE_UNITS] = value<cl_uint>(15);
    d.params[CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS] = value<cl_uint>(3);
    const size_t sizes[3] = {1024, 512, 64};
    // Work-item sizes are stored as the raw bytes of a size_t array, so the answer is 3 *
    // sizeof(size_t) bytes long.
    d.params[CL_DEVICE_MAX_WORK_ITEM_SIZES].bytes.assign(reinterpret_cast<const unsigned char*>(sizes),
                                                         reinterpret_cast<const unsigned char*>(sizes) + sizeof(sizes));
    d.params[CL_DEVICE_GLOBAL_MEM_SIZE] = value<cl_ulong>(6ull << 30);
    d.params[CL_DEVICE_LOCAL_MEM_TYPE] = value<cl_uint>(CL_LOCAL);
    d.params[CL_DEVICE_EXECUTION_CAPABILITIES] = value<cl_ulong>(CL_EXEC_KERNEL | CL_EXEC_NATIVE_KERNEL);
    d.params[CL_DEVICE_EXTENSIONS] = text("cl_khr_fp64");
    return d;
}

// Fixture for the tests that fill the inventory through ClApi. SetUp gives each test a fresh
// in-memory runtime and binds it. TearDown drops the filled inventory and clears the resolver, so
// the next test does not start with either of them.
class InventoryWithFakeRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before binding keeps platforms, missing entry points and asked parameters from
        // an earlier test out of this one.
        g_rt = fakecl::Runtime();
        fakecl::use(&g_rt);
    }
    void TearDown() override {
        releaseClInventory();
        setClProcResolver(nullptr);
    }
};

// Wraps splitExtensionString so that a case can compare the result with a brace-initialised
// vector.
std::vector<std::string> split(const char* s) {
    std::vector<std::string> out;
    splitExtensionString(s, &out);
    return out;
}

} // namespace

// ------------------------------------------------------------ extension splitting
TEST(ClExtensionSplitting, PiecesInOrderLastKeptNoEmptyNames) {
    // A 200-character piece, longer than the 127 characters a stored piece keeps.
    const std::string longName(200, 'x');
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"cl_a cl_b cl_c", {"cl_a", "cl_b", "cl_c"}},             // no blank after the last one
        {"cl_a cl_b ", {"cl_a", "cl_b"}},                          // a trailing blank
        {"cl_a   cl_b  cl_c", {"cl_a", "cl_b", "cl_c"}},           // runs of blanks
        {"  cl_a", {"cl_a"}},                                       // leading blanks
        {"", {}},
        {"   ", {}},
    };
    // The streamed text names the failing input, quoted so that blanks can be seen.
    for (const auto& c : cases) EXPECT_EQ(split(c.text), c.expected) << '"' << c.text << '"';
    // A null string gives no pieces rather than failing.
    EXPECT_TRUE(split(nullptr).empty());

    // The long piece sits in the middle. There must be exactly three results, the middle one cut
    // to 127 characters. This shows that the 73 leftover characters are skipped rather than turned
    // into a fourth piece, and that splitting carries on with cl_b.
    const std::vector<std::string> cut = split(("cl_a " + longName + " cl_b").c_str());
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[1], std::string(127, 'x'));
    EXPECT_EQ(cut[2], "cl_b");
}

// Matching is whole-piece: the prefix cl_ does not match cl_a. Only the first 127 characters are
// compared, so a 130-character query still matches the stored piece.
TEST(ClExtensionSplitting, ListedComparesOnAtMost127Characters) {
    const std::vector<std::string> list = split(("cl_a " + std::string(200, 'y')).c_str());
    EXPECT_TRUE(extensionListed(list, "cl_a"));
    EXPECT_FALSE(extensionListed(list, "cl_"));
    EXPECT_TRUE(extensionListed(list, std::string(130, 'y').c_str()));  // the stored piece was cut
    // A null name is never listed.
    EXPECT_FALSE(extensionListed(list, nullptr));
}

// ------------------------------------------------------------ queries
TEST(ClInventoryQueries, TypesCountOnlyWhenExact) {
    // Platform 0 holds six devices with mixed types. Platform 1 has one device of type 5. Platform
    // 2 has a device but no name. Platform 3 has a name but no devices.
    std::vector<ClPlatformInfo> platforms(4);
    std::snprintf(platforms[0].name, sizeof(platforms[0].name), "Mixed");
    platforms[0].id = reinterpret_cast<cl_platform_id>(0x42);
    const uint64_t types[] = {5, 4, 2, 2, 8, 4};  // GPU+default first
    // Each name records the type and the device's index, taken from the vector size before the
    // push. For example, the third device is named type 2 #2.
    for (uint64_t t : types) {
        ClDeviceInfo d;
        d.type = t;
        std::snprintf(d.name, sizeof(d.name), "type %llu #%zu", static_cast<unsigned long long>(t),
                      platforms[0].devices.size());
        platforms[0].devices.push_back(d);
    }
    // deviceCount is set by hand because these records are built directly rather than filled from
    // a runtime.
    platforms[0].deviceCount = 6;
    std::snprintf(platforms[1].name, sizeof(platforms[1].name), "Only type 5");
    platforms[1].devices.resize(1);
    platforms[1].devices[0].type = 5;
    platforms[1].deviceCount = 1;
    // Platform 2 has devices but no name: it does not count.
    platforms[2].devices.resize(1);
    platforms[2].devices[0].type = 4;
    platforms[2].deviceCount = 1;
    platforms[2].id = reinterpret_cast<cl_platform_id>(0x43);
    std::snprintf(platforms[3].name, sizeof(platforms[3].name), "No devices");
    setClInventory(platforms);

    // Only exact types count. Type 5 (GPU with the default bit) is neither GPU nor CPU, so there
    // are two GPUs (index 1 and the type 4 at index 5) and two CPUs (indices 2 and 3). The firsts
    // are #1 and #2.
    EXPECT_TRUE(clHasGpuDevice(0));
    EXPECT_TRUE(clHasCpuDevice(0));
    EXPECT_EQ(clCountGpuDevices(0), 2);
    EXPECT_EQ(clCountCpuDevices(0), 2);
    ASSERT_NE(clFirstGpuDevice(0), nullptr);
    EXPECT_STREQ(clFirstGpuDevice(0)->name, "type 4 #1");
    EXPECT_STREQ(clFirstCpuDevice(0)->name, "type 2 #2");
    EXPECT_EQ(clPlatformHandle(0), reinterpret_cast<cl_platform_id>(0x42));

    // Platform 1's only device is type 5, so it has no GPU, no CPU and no first GPU.
    EXPECT_FALSE(clHasGpuDevice(1));
    EXPECT_FALSE(clHasCpuDevice(1));
    EXPECT_EQ(clCountGpuDevices(1), 0);
    EXPECT_EQ(clFirstGpuDevice(1), nullptr);

    // Index 2 is nameless, 4 is one past the end, and -1 and 100 are out of range. All of them
    // answer as if empty, and platform 2's handle 0x43 is hidden too.
    for (int p : {2, 4, -1, 100}) {
        EXPECT_FALSE(clHasGpuDevice(p)) << p;
        EXPECT_EQ(clCountGpuDevices(p), 0) << p;
        EXPECT_EQ(clFirstGpuDevice(p), nullptr) << p;
        EXPECT_EQ(clPlatformHandle(p), nullptr) << p;
        EXPECT_FALSE(clDeviceHasExtension(p, 0, "cl_khr_fp64")) << p;
    }
    // A platform with a name but no devices has no CPU.
    EXPECT_FALSE(clHasCpuDevice(3));
    EXPECT_TRUE(clFirstPlatformHasDevices());

    // A single named platform without devices, and then an empty inventory, both make
    // clFirstPlatformHasDevices false. After the empty inventory, clPlatforms returns null.
    std::vector<ClPlatformInfo> empty(1);
    std::snprintf(empty[0].name, sizeof(empty[0].name), "Empty");
    setClInventory(empty);
    EXPECT_FALSE(clFirstPlatformHasDevices());
    setClInventory({});
    EXPECT_FALSE(clFirstPlatformHasDevices());
    EXPECT_EQ(clPlatforms(), nullptr);
}

// Device 0 has no extensions and device 1 has two. Indices 2 and -1 are out of range.
// clDeviceInfoHasExtension takes the record itself and answers false for null. This test has no
// fixture, so it clears the inventory itself.
TEST(ClInventoryQueries, DeviceExtensionLookup) {
    std::vector<ClPlatformInfo> platforms(1);
    std::snprintf(platforms[0].name, sizeof(platforms[0].name), "P");
    platforms[0].devices.resize(2);
    splitExtensionString("cl_khr_fp64 cl_nv_device_attribute_query", &platforms[0].devices[1].extensions);
    setClInventory(platforms);
    EXPECT_FALSE(clDeviceHasExtension(0, 0, "cl_nv_device_attribute_query"));
    EXPECT_TRUE(clDeviceHasExtension(0, 1, "cl_nv_device_attribute_query"));
    EXPECT_FALSE(clDeviceHasExtension(0, 2, "cl_khr_fp64"));
    EXPECT_FALSE(clDeviceHasExtension(0, -1, "cl_khr_fp64"));
    EXPECT_TRUE(clDeviceInfoHasExtension(&clPlatforms()[0].devices[1], "cl_khr_fp64"));
    EXPECT_FALSE(clDeviceInfoHasExtension(nullptr, "cl_khr_fp64"));
    setClInventory({});
}

// ------------------------------------------------------------ filling through ClApi
TEST_F(InventoryWithFakeRuntime, PlatformsDevicesAndTheirTypes) {
    // Two platforms, the second with no devices. The fill returns the platform count.
    g_rt.platforms.push_back(platform("First"));
    g_rt.platforms[0].devices.push_back(device("GPU one", CL_DEVICE_TYPE_GPU));
    g_rt.platforms[0].devices.push_back(device("CPU one", CL_DEVICE_TYPE_CPU));
    g_rt.platforms.push_back(platform("Second"));
    ASSERT_EQ(fillClInventoryFromApi(), 2);

    const ClPlatformInfo& p = clPlatforms()[0];
    EXPECT_STREQ(p.name, "First");
    EXPECT_STREQ(p.vendor, "Vendor");
    EXPECT_STREQ(p.version, "OpenCL 1.0 Fake");
    EXPECT_STREQ(p.profile, "FULL_PROFILE");
    EXPECT_EQ(p.extensions, (std::vector<std::string>{"cl_khr_icd", "cl_khr_fp64"}));
    // The test expects the handle the in-memory runtime gives its first platform to be kept as the
    // id.
    EXPECT_EQ(p.id, reinterpret_cast<cl_platform_id>(0x100));
    ASSERT_EQ(p.deviceCount, 2u);
    const ClDeviceInfo& gpu = p.devices[0];
    EXPECT_STREQ(gpu.name, "GPU one");
    EXPECT_EQ(gpu.type, CL_DEVICE_TYPE_GPU);
    EXPECT_EQ(gpu.maxComputeUnits, 15u);
    EXPECT_EQ(gpu.globalMemSize, 6ull << 30);  // 64-bit sizes stay 64-bit
    EXPECT_EQ(gpu.maxWorkItemSizes[0], 1024u);
    EXPECT_EQ(gpu.maxWorkItemSizes[2], 64u);
    // CL_LOCAL is stored with a readable text. CL_GLOBAL becomes Global in the next test.
    EXPECT_STREQ(gpu.localMemTypeText, "Local (scratchpad)");
    // Set from the CL_EXEC_NATIVE_KERNEL bit of the execution capabilities.
    EXPECT_EQ(gpu.nativeKernelSupported, 1);
    EXPECT_STREQ(p.devices[1].name, "CPU one");
    EXPECT_EQ(clPlatforms()[1].deviceCount, 0u);
    EXPECT_TRUE(clHasGpuDevice(0));
    EXPECT_TRUE(clHasCpuDevice(0));
    EXPECT_TRUE(clFirstPlatformHasDevices());
}

// Every text is longer than its field and cut to 127 characters. The vendor text, which exactly
// fills the query buffer, is cut the same way.
TEST_F(InventoryWithFakeRuntime, OversizeValuesAreCutNeverWrittenPastTheField) {
    g_rt.platforms.push_back(platform(std::string(1500, 'P')));
    FakeDevice d = device(std::string(2000, 'N'), CL_DEVICE_TYPE_GPU);
    // A runtime answering wider values than the OpenCL types: compute units
    // as 8 bytes, five work-item dimensions.
    d.params[CL_DEVICE_MAX_COMPUTE_UNITS] = value<cl_ulong>(0x0000000700000009ull);
    // Five dimensions are answered, but the record is expected to hold only the first three sizes.
    d.params[CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS] = value<cl_uint>(5);
    const size_t sizes[5] = {1024, 512, 64, 8, 2};
    d.params[CL_DEVICE_MAX_WORK_ITEM_SIZES].bytes.assign(reinterpret_cast<const unsigned char*>(sizes),
                                                         reinterpret_cast<const unsigned char*>(sizes) + sizeof(sizes));
    d.params[CL_DEVICE_LOCAL_MEM_TYPE] = value<cl_uint>(CL_GLOBAL);
    d.params[CL_DEVICE_VENDOR] = text(std::string(1023, 'V'));  // fits the 1024-byte buffer exactly
    g_rt.platforms[0].devices.push_back(d);
    ASSERT_EQ(fillClInventoryFromApi(), 1);

    const ClPlatformInfo& p = clPlatforms()[0];
    EXPECT_EQ(std::string(p.name), std::string(127, 'P'));
    const ClDeviceInfo& dev = p.devices[0];
    EXPECT_EQ(std::string(dev.name), std::string(127, 'N'));
    EXPECT_EQ(std::string(dev.vendor), std::string(127, 'V'));
    EXPECT_EQ(dev.maxComputeUnits, 9u);
    EXPECT_EQ(dev.maxWorkItemSizes[0], 1024u);
    EXPECT_EQ(dev.maxWorkItemSizes[1], 512u);
    EXPECT_EQ(dev.maxWorkItemSizes[2], 64u);
    EXPECT_STREQ(dev.localMemTypeText, "Global");
    // The fake device has no CL_DEVICE_PROFILE entry.
    EXPECT_EQ(dev.profile[0], '\0');  // not answered: stays empty
}

// The first fill has only the plain device. The check on asked parameters comes before the nv
// device is added, because the second fill would ask for them. The second fill replaces the
// inventory, which is why the nv device is read at index 1.
TEST_F(InventoryWithFakeRuntime, NvidiaParametersOnlyWithTheirExtension) {
    g_rt.platforms.push_back(platform("NV"));
    FakeDevice plain = device("Plain", CL_DEVICE_TYPE_GPU);
    FakeDevice nv = device("Nv", CL_DEVICE_TYPE_GPU);
    // A double blank between the pieces is split like any other run of blanks.
    nv.params[CL_DEVICE_EXTENSIONS] = text("cl_khr_fp64  cl_nv_device_attribute_query");
    const cl_uint nvValues[7] = {2, 1, 32768, 32, 1, 1, 0};
    // The seven NV parameters are read from consecutive codes starting at the compute-capability
    // major. Their order matches the fields checked below: major, minor, registers, warp, overlap,
    // timeout, integrated memory.
    for (cl_uint i = 0; i < 7; ++i) nv.params[CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV + i] = value<cl_uint>(nvValues[i]);
    // The plain device would answer them too: it must not be asked.
    for (cl_uint i = 0; i < 7; ++i) plain.params[CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV + i] = value<cl_uint>(99);
    g_rt.platforms[0].devices.push_back(plain);
    ASSERT_EQ(fillClInventoryFromApi(), 1);
    EXPECT_EQ(g_rt.deviceParamsAsked.count(CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV), 0u);
    EXPECT_EQ(clPlatforms()[0].devices[0].nvComputeCapabilityMajor, 0u);

    g_rt.platforms[0].devices.push_back(nv);
    ASSERT_EQ(fillClInventoryFromApi(), 1);
    const ClDeviceInfo& d = clPlatforms()[0].devices[1];
    EXPECT_EQ(d.nvComputeCapabilityMajor, 2u);
    EXPECT_EQ(d.nvComputeCapabilityMinor, 1u);
    EXPECT_EQ(d.nvRegistersPerBlock, 32768u);
    EXPECT_EQ(d.nvWarpSize, 32u);
    EXPECT_EQ(d.nvGpuOverlap, 1u);
    EXPECT_EQ(d.nvKernelExecTimeout, 1u);
    EXPECT_EQ(d.nvIntegratedMemory, 0u);
}

// Without a vendor answer the name is still read, but the id stays null and the handle query
// returns null.
TEST_F(InventoryWithFakeRuntime, IdOnlyWhenTheVendorAnswers) {
    g_rt.platforms.push_back(platform("No vendor"));
    g_rt.platforms[0].params.erase(CL_PLATFORM_VENDOR);
    ASSERT_EQ(fillClInventoryFromApi(), 1);
    EXPECT_STREQ(clPlatforms()[0].name, "No vendor");
    EXPECT_EQ(clPlatforms()[0].id, nullptr);
    EXPECT_EQ(clPlatformHandle(0), nullptr);
}

// Each block names one missing entry point, binds g_rt again and refills the inventory.
TEST_F(InventoryWithFakeRuntime, MissingEntryPointsLeaveThePartsEmpty) {
    g_rt.platforms.push_back(platform("P"));
    g_rt.platforms[0].devices.push_back(device("GPU", CL_DEVICE_TYPE_GPU));

    g_rt.missing = {"clGetDeviceInfo"};
    fakecl::use(&g_rt);
    // Without clGetDeviceInfo the device is still counted and listed, but its record stays zeroed.
    ASSERT_EQ(fillClInventoryFromApi(), 1);
    EXPECT_EQ(clPlatforms()[0].deviceCount, 1u);
    ASSERT_EQ(clPlatforms()[0].devices.size(), 1u);
    EXPECT_EQ(clPlatforms()[0].devices[0].name[0], '\0');
    EXPECT_EQ(clPlatforms()[0].devices[0].type, 0u);

    g_rt.missing = {"clGetPlatformInfo"};
    fakecl::use(&g_rt);
    // Without clGetPlatformInfo the devices are still counted, but the nameless platform answers
    // nothing to queries.
    ASSERT_EQ(fillClInventoryFromApi(), 1);
    EXPECT_EQ(clPlatforms()[0].name[0], '\0');
    EXPECT_EQ(clPlatforms()[0].deviceCount, 1u);
    EXPECT_FALSE(clHasGpuDevice(0));  // a platform without a name counts for nothing

    g_rt.missing = {"clGetPlatformIDs"};
    fakecl::use(&g_rt);
    // Without clGetPlatformIDs nothing is filled and the count is zero.
    EXPECT_EQ(fillClInventoryFromApi(), 0);
    EXPECT_EQ(clPlatformCount(), 0);
}

// ------------------------------------------------------------ ClApi
TEST(ClApiBinding, WithoutARuntimeEveryWrapperFails) {
    // No resolver and no module, so every wrapper fails. Status-returning wrappers give -1 and
    // leave outputs such as n untouched. Creating wrappers return null and write -1 to the error
    // output. Every entry address stays null, and each one is reported by its name.
    setClProcResolver(nullptr);
    ASSERT_EQ(openClModule(), nullptr);
    cl_uint n = 77;
    cl_int err = 0;
    EXPECT_EQ(ClApi::clGetPlatformIDs(0, nullptr, &n), -1);
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(ClApi::clGetPlatformInfo(nullptr, CL_PLATFORM_NAME, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clGetDeviceIDs(nullptr, CL_DEVICE_TYPE_ALL, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clGetDeviceInfo(nullptr, CL_DEVICE_NAME, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clReleaseContext(nullptr), -1);
    EXPECT_EQ(ClApi::clReleaseCommandQueue(nullptr), -1);
    EXPECT_EQ(ClApi::clReleaseMemObject(nullptr), -1);
    EXPECT_EQ(ClApi::clReleaseProgram(nullptr), -1);
    EXPECT_EQ(ClApi::clEnqueueNDRangeKernel(nullptr, nullptr, 1, nullptr, nullptr, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clEnqueueReadBuffer(nullptr, nullptr, CL_TRUE, 0, 0, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clEnqueueWriteBuffer(nullptr, nullptr, CL_TRUE, 0, 0, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clSetKernelArg(nullptr, 0, 0, nullptr), -1);
    EXPECT_EQ(ClApi::clGetProgramBuildInfo(nullptr, nullptr, CL_PROGRAM_BUILD_LOG, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clGetKernelWorkGroupInfo(nullptr, nullptr, CL_KERNEL_WORK_GROUP_SIZE, 0, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clBuildProgram(nullptr, 0, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ClApi::clCreateContext(nullptr, 0, nullptr, nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(ClApi::clCreateCommandQueue(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(ClApi::clCreateProgramWithSource(nullptr, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ClApi::clCreateKernel(nullptr, "k", nullptr), nullptr);
    EXPECT_EQ(ClApi::clCreateBuffer(nullptr, CL_MEM_READ_WRITE, 16, nullptr, nullptr), nullptr);
    for (int e = 0; e < static_cast<int>(ClEntry::Count); ++e)
        EXPECT_EQ(clEntryAddress(static_cast<ClEntry>(e)), nullptr) << clEntryName(static_cast<ClEntry>(e));
}

namespace {
// Counts every call made to the resolver.
int g_flakyCalls = 0;
// Fails every name except clGetPlatformIDs, and fails that one only on the first call. After that
// it forwards to the in-memory runtime.
void* flakyLookup(const char* name) {
    ++g_flakyCalls;
    if (std::strcmp(name, "clGetPlatformIDs") != 0 || g_flakyCalls == 1) return nullptr;
    return fakecl::lookup(name);
}
} // namespace

// Call 1 fails to resolve. Call 2 resolves (counter 2) and sees the one platform. Call 3 uses the
// cached entry, so the counter stays 2. After clearClApi, call 4 resolves again (counter 3).
// Without the fixture, the test resets g_rt and the resolver itself.
TEST(ClApiBinding, AFailedLookupIsTriedAgainAndASuccessKept) {
    g_rt = fakecl::Runtime();
    g_rt.platforms.push_back(platform("P"));
    fakecl::use(&g_rt);
    g_flakyCalls = 0;
    setClProcResolver(&flakyLookup);
    cl_uint n = 0;
    EXPECT_EQ(ClApi::clGetPlatformIDs(0, nullptr, &n), -1);  // first lookup fails
    EXPECT_EQ(ClApi::clGetPlatformIDs(0, nullptr, &n), CL_SUCCESS);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(ClApi::clGetPlatformIDs(0, nullptr, &n), CL_SUCCESS);
    EXPECT_EQ(g_flakyCalls, 2);  // bound once, then cached
    clearClApi();
    EXPECT_EQ(ClApi::clGetPlatformIDs(0, nullptr, &n), CL_SUCCESS);
    EXPECT_EQ(g_flakyCalls, 3);  // cleared: looked up again
    setClProcResolver(nullptr);
}

// ------------------------------------------------------------ the probe switch and the machine
TEST(ClProbe, SwitchedOffNeverLoadsTheLibrary) {
    // Requires that OpenCL.dll is not yet loaded in the process. The switch is turned back on
    // straight after the probe, so later tests run with it on.
    setClProcResolver(nullptr);
    ASSERT_EQ(GetModuleHandleA("OpenCL.dll"), nullptr);
    startupSettings().openClProbeEnabled = false;
    probeOpenCl();
    startupSettings().openClProbeEnabled = true;
    EXPECT_EQ(GetModuleHandleA("OpenCL.dll"), nullptr);
    EXPECT_EQ(openClModule(), nullptr);
    EXPECT_EQ(clPlatformCount(), 0);
}

// The library is loaded only to see whether it exists, and freed at once. The final check then
// needs the inventory's own reference to be gone after releaseClInventory and clearClApi.
TEST(ClProbe, MachineRuntimeStaysLoadedUntilRelease) {
    HMODULE lib = LoadLibraryA("OpenCL.dll");
    if (!lib) GTEST_SKIP() << "no OpenCL.dll";
    FreeLibrary(lib);
    setClProcResolver(nullptr);
    probeOpenCl();
    ASSERT_GT(clPlatformCount(), 0);
    EXPECT_NE(openClModule(), nullptr);
    EXPECT_TRUE(clApiHas(ClEntry::GetDeviceInfo));
    EXPECT_NE(clPlatforms()[0].name[0], '\0');
    releaseClInventory();
    clearClApi();
    EXPECT_EQ(openClModule(), nullptr);
    EXPECT_EQ(clPlatformCount(), 0);
    EXPECT_EQ(GetModuleHandleA("OpenCL.dll"), nullptr);
}

// ------------------------------------------------------------ CUDA
namespace {

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the fakes use __stdcall, the calling convention of the CUDA driver entry
// points there.
#define CUDA_TEST_CALL __stdcall
#else
#define CUDA_TEST_CALL
#endif

// Behaviour of the fake driver. initResult is cuInit's result and count is the device count.
// cuDeviceGet fails for indices in getFails, and the resolver returns null for names in missing.
// nameLenAsked records the length passed for the name, and lookups counts the resolutions of each
// name.
struct FakeCuda {
    int initResult = 0;
    int count = 2;
    std::set<int> getFails;
    std::set<std::string> missing;
    int nameLenAsked = 0;
    std::map<std::string, int> lookups;
} g_cuda;

// The properties record, 14 ints filled with 100+i. By the checks: v[0] maxThreadsPerBlock,
// v[1..3] maxThreadsDim, v[4..6] maxGridSize, then shared, constant, simd, pitch, registers, clock
// and texture alignment.
struct DevProp {
    int v[14];
};

int CUDA_TEST_CALL cuInitFake(unsigned int) { return g_cuda.initResult; }
int CUDA_TEST_CALL cuCountFake(int* n) {
    *n = g_cuda.count;
    return 0;
}
int CUDA_TEST_CALL cuGetFake(int* d, int i) {
    // A failing index returns 101 and leaves *d unwritten.
    if (g_cuda.getFails.count(i)) return 101;
    *d = i;
    return 0;
}
int CUDA_TEST_CALL cuNameFake(char* name, int len, int d) {
    g_cuda.nameLenAsked = len;
    const std::string n = "Device " + std::to_string(d) + std::string(300, '!');
    // The reader passes 127 and the stored name still has length 127, so the terminator has to
    // come from the reader.
    std::memcpy(name, n.data(), static_cast<size_t>(len));  // fills the whole length, unterminated
    return 0;
}
int CUDA_TEST_CALL cuTotalMemFake(unsigned int* bytes, int) {
    *bytes = static_cast<unsigned int>((6ull << 30) & 0xFFFFFFFFu);
    return 0;
}
int CUDA_TEST_CALL cuTotalMem64Fake(size_t* bytes, int) {
    *bytes = static_cast<size_t>(6ull << 30);
    return 0;
}
int CUDA_TEST_CALL cuPropsFake(DevProp* p, int) {
    for (int i = 0; i < 14; ++i) p->v[i] = 100 + i;
    return 0;
}
int CUDA_TEST_CALL cuCcFake(int* major, int* minor, int) {
    *major = 2;
    *minor = 1;
    return 0;
}
int CUDA_TEST_CALL cuAttrFake(int* v, int attr, int) {
    *v = attr * 1000;
    return 0;
}

// Ignores the module argument. Each call is counted before missing names return null.
void* cudaLookup(void*, const char* name) {
    ++g_cuda.lookups[name];
    if (g_cuda.missing.count(name)) return nullptr;
    const std::map<std::string, void*> table = {
        {"cuInit", reinterpret_cast<void*>(&cuInitFake)},
        {"cuDeviceGetCount", reinterpret_cast<void*>(&cuCountFake)},
        {"cuDeviceGet", reinterpret_cast<void*>(&cuGetFake)},
        {"cuDeviceGetName", reinterpret_cast<void*>(&cuNameFake)},
        {"cuDeviceTotalMem", reinterpret_cast<void*>(&cuTotalMemFake)},
        {"cuDeviceTotalMem_v2", reinterpret_cast<void*>(&cuTotalMem64Fake)},
        {"cuDeviceGetProperties", reinterpret_cast<void*>(&cuPropsFake)},
        {"cuDeviceComputeCapability", reinterpret_cast<void*>(&cuCcFake)},
        {"cuDeviceGetAttribute", reinterpret_cast<void*>(&cuAttrFake)},
    };
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

} // namespace

TEST(CudaInventory, FieldsFromEveryQuery) {
    g_cuda = FakeCuda();
    const std::vector<CudaDeviceInfo> devices = readCudaDevices(&cudaLookup, nullptr);
    ASSERT_EQ(devices.size(), 2u);
    const CudaDeviceInfo& d = devices[1];
    EXPECT_EQ(g_cuda.nameLenAsked, 127);
    EXPECT_EQ(std::strlen(d.name), 127u);
    EXPECT_EQ(std::string(d.name, 8), "Device 1");
    EXPECT_EQ(d.totalMemBytes, 2u << 30);        // the 32-bit form wraps
    EXPECT_EQ(d.totalMemBytes64, 6ull << 30);    // the 64-bit form does not
    EXPECT_EQ(d.maxThreadsPerBlock, 100);
    EXPECT_EQ(d.maxThreadsDim[2], 103);
    EXPECT_EQ(d.maxGridSize[0], 104);
    EXPECT_EQ(d.sharedMemPerBlock, 107);
    EXPECT_EQ(d.totalConstantMemory, 108);
    EXPECT_EQ(d.simdWidth, 109);
    EXPECT_EQ(d.memPitch, 110);
    EXPECT_EQ(d.regsPerBlock, 111);
    EXPECT_EQ(d.textureAlign, 113);
    EXPECT_EQ(d.clockRateKHz, 13000);  // attribute 13 overwrites the record's 112
    EXPECT_EQ(d.warpSize, 10000);
    EXPECT_EQ(d.multiProcessorCount, 16000);
    EXPECT_EQ(d.computeMajor, 2);
    EXPECT_EQ(d.computeMinor, 1);
    for (const auto& kv : g_cuda.lookups) EXPECT_EQ(kv.second, 1) << kv.first << " resolved more than once";
}

// A failing cuInit, or a missing cuInit or cuDeviceGetCount, gives no devices. Other failures keep
// both devices. When cuDeviceGet fails, that record is zero-filled. Without the attribute query,
// the clock comes from the record and the warp size is 0. Without the _v2 form, the 64-bit total
// holds the 32-bit form's wrapped 2 GiB.
TEST(CudaInventory, FailuresAndMissingEntryPoints) {
    g_cuda = FakeCuda();
    g_cuda.initResult = 100;
    EXPECT_TRUE(readCudaDevices(&cudaLookup, nullptr).empty());

    g_cuda = FakeCuda();
    g_cuda.missing = {"cuInit"};
    EXPECT_TRUE(readCudaDevices(&cudaLookup, nullptr).empty());

    g_cuda = FakeCuda();
    g_cuda.missing = {"cuDeviceGetCount"};
    EXPECT_TRUE(readCudaDevices(&cudaLookup, nullptr).empty());

    g_cuda = FakeCuda();
    g_cuda.getFails = {0};
    g_cuda.missing = {"cuDeviceGetAttribute", "cuDeviceTotalMem_v2"};
    std::vector<CudaDeviceInfo> devices = readCudaDevices(&cudaLookup, nullptr);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name[0], '\0');  // cuDeviceGet failed: zero-filled
    EXPECT_EQ(devices[0].computeMajor, 0);
    EXPECT_EQ(devices[1].clockRateKHz, 112);  // from the properties record
    EXPECT_EQ(devices[1].warpSize, 0);
    EXPECT_EQ(devices[1].totalMemBytes64, 2ull << 30);  // only the 32-bit form

    g_cuda = FakeCuda();
    // With cuDeviceGet missing, both devices are still listed, but their names stay empty.
    g_cuda.missing = {"cuDeviceGet"};
    devices = readCudaDevices(&cudaLookup, nullptr);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].name[0], '\0');
}

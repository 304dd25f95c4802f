// OpenCL inventory as the monitor's engine takes it: the platform and device
// records filled through ClApi from an in-memory runtime, the inventory
// queries, and the real OpenCL.dll of the machine when there is one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Pelicor.h"
#include "opencl/ClApi.h"
#include "opencl/ClInventory.h"

#include "FakeOpenCl.h"

using namespace Pelicornm;

namespace {

using FakeRuntime = fakecl::Runtime;
using FakeDevice = fakecl::Device;
using FakePlatform = fakecl::Platform;
using fakecl::Answer;
using fakecl::failing;
using fakecl::text;
using fakecl::value;

// Fills the one inventory from the runtime; false when it reports no platform.
bool fill(FakeRuntime& rt) {
    fakecl::use(&rt);
    const bool found = fillClInventoryFromApi() > 0;
    fakecl::use(nullptr);
    return found;
}

std::vector<ClPlatformInfo> platformList() {
    const ClPlatformInfo* p = clPlatforms();
    return p ? std::vector<ClPlatformInfo>(p, p + clPlatformCount()) : std::vector<ClPlatformInfo>();
}

FakeDevice cpuDevice(const std::string& extensions) {
    FakeDevice d;
    d.params[CL_DEVICE_NAME] = text("pthread-cpu");
    d.params[CL_DEVICE_VENDOR] = text("Some Vendor");
    d.params[CL_DEVICE_VERSION] = text("OpenCL 1.2 pocl");
    d.params[CL_DRIVER_VERSION] = text("3.1");
    d.params[CL_DEVICE_PROFILE] = text("FULL_PROFILE");
    d.params[CL_DEVICE_TYPE] = value<cl_ulong>(CL_DEVICE_TYPE_CPU);
    d.params[CL_DEVICE_VENDOR_ID] = value<cl_uint>(0x1002);
    d.params[CL_DEVICE_MAX_COMPUTE_UNITS] = value<cl_uint>(16);
    d.params[CL_DEVICE_MAX_CLOCK_FREQUENCY] = value<cl_uint>(3000);
    d.params[CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS] = value<cl_uint>(4);
    {
        // four dimensions: the runtime refuses a buffer for three
        const size_t sizes[4] = {4096, 2048, 1024, 512};
        Answer a;
        a.bytes.resize(sizeof(sizes));
        std::memcpy(a.bytes.data(), sizes, sizeof(sizes));
        d.params[CL_DEVICE_MAX_WORK_ITEM_SIZES] = a;
    }
    d.params[CL_DEVICE_MAX_WORK_GROUP_SIZE] = value<size_t>(4096);
    d.params[CL_DEVICE_ADDRESS_BITS] = value<cl_uint>(64);
    d.params[CL_DEVICE_MAX_MEM_ALLOC_SIZE] = value<cl_ulong>(6ull << 30);
    d.params[CL_DEVICE_GLOBAL_MEM_SIZE] = value<cl_ulong>(24ull << 30);
    d.params[CL_DEVICE_MAX_PARAMETER_SIZE] = value<size_t>(1024);
    d.params[CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE] = value<cl_uint>(64);
    d.params[CL_DEVICE_GLOBAL_MEM_CACHE_SIZE] = value<cl_ulong>(1u << 20);
    d.params[CL_DEVICE_ERROR_CORRECTION_SUPPORT] = value<cl_bool>(0);
    d.params[CL_DEVICE_LOCAL_MEM_TYPE] = value<cl_uint>(CL_GLOBAL);
    d.params[CL_DEVICE_LOCAL_MEM_SIZE] = value<cl_ulong>(512u << 10);
    d.params[CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE] = value<cl_ulong>(64u << 10);
    d.params[CL_DEVICE_QUEUE_PROPERTIES] = value<cl_ulong>(CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE | CL_QUEUE_PROFILING_ENABLE);
    d.params[CL_DEVICE_EXECUTION_CAPABILITIES] = value<cl_ulong>(CL_EXEC_KERNEL | CL_EXEC_NATIVE_KERNEL);
    d.params[CL_DEVICE_IMAGE_SUPPORT] = value<cl_bool>(1);
    d.params[CL_DEVICE_MAX_READ_IMAGE_ARGS] = value<cl_uint>(128);
    d.params[CL_DEVICE_MAX_WRITE_IMAGE_ARGS] = value<cl_uint>(64);
    d.params[CL_DEVICE_IMAGE2D_MAX_WIDTH] = value<size_t>(16384);
    d.params[CL_DEVICE_IMAGE2D_MAX_HEIGHT] = value<size_t>(8192);
    d.params[CL_DEVICE_IMAGE3D_MAX_WIDTH] = value<size_t>(2048);
    d.params[CL_DEVICE_IMAGE3D_MAX_HEIGHT] = value<size_t>(1024);
    d.params[CL_DEVICE_IMAGE3D_MAX_DEPTH] = value<size_t>(512);
    d.params[CL_DEVICE_MAX_SAMPLERS] = value<cl_uint>(16);
    d.params[CL_DEVICE_EXTENSIONS] = text(extensions);
    for (unsigned p = CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV; p <= CL_DEVICE_INTEGRATED_MEMORY_NV; ++p)
        d.params[p] = value<cl_uint>(p - 0x4000 + 1);
    for (unsigned p = CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR; p <= CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE; ++p)
        d.params[p] = value<cl_uint>(1u << (p - CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR));
    return d;
}

FakeDevice typedDevice(uint64_t type, const char* name) {
    FakeDevice d;
    d.params[CL_DEVICE_NAME] = text(name);
    d.params[CL_DEVICE_TYPE] = value<cl_ulong>(type);
    return d;
}

FakePlatform platform(const char* name, const std::string& extensions) {
    FakePlatform p;
    p.params[CL_PLATFORM_NAME] = text(name);
    p.params[CL_PLATFORM_VENDOR] = text("The pocl project");
    p.params[CL_PLATFORM_VERSION] = text("OpenCL 3.0 PoCL 3.1");
    p.params[CL_PLATFORM_PROFILE] = text("FULL_PROFILE");
    p.params[CL_PLATFORM_EXTENSIONS] = text(extensions);
    return p;
}

// ------------------------------------------------------------ records

TEST(OpenClRecords, PlatformTextsAndExtensionsWithoutTrailingBlank) {
    FakeRuntime rt;
    rt.platforms.push_back(platform("Portable Computing Language", "cl_khr_icd cl_khr_fp64"));
    rt.platforms.push_back(platform(std::string(300, 'P').c_str(), "cl_khr_icd "));
    ASSERT_TRUE(fill(rt));
    ASSERT_EQ(static_cast<size_t>(clPlatformCount()), 2u);
    const ClPlatformInfo& p = clPlatforms()[0];
    EXPECT_STREQ(p.name, "Portable Computing Language");
    EXPECT_STREQ(p.vendor, "The pocl project");
    EXPECT_STREQ(p.version, "OpenCL 3.0 PoCL 3.1");
    EXPECT_STREQ(p.profile, "FULL_PROFILE");
    EXPECT_EQ(p.extensions, (std::vector<std::string>{"cl_khr_icd", "cl_khr_fp64"}));
    EXPECT_EQ(p.id, fakecl::platformHandle(0));
    EXPECT_EQ(std::strlen(clPlatforms()[1].name), 127u);  // bounded copy
    EXPECT_EQ(clPlatforms()[1].extensions, std::vector<std::string>{"cl_khr_icd"});
    EXPECT_EQ(Pelicor::getInstance()->getOpenClPlatformProfile(1), std::string("FULL_PROFILE"));
    EXPECT_EQ(Pelicor::getInstance()->getOpenClPlatformVersion(0), std::string("OpenCL 3.0 PoCL 3.1"));
    EXPECT_EQ(Pelicor::getInstance()->getOpenClPlatformProfile(2), nullptr);
    EXPECT_EQ(Pelicor::getInstance()->getOpenClPlatformVersion(-1), nullptr);
}

TEST(OpenClRecords, HandleIsKeptOnlyWhenTheVendorAnswers) {
    FakeRuntime rt;
    FakePlatform p = platform("P", "");
    p.params[CL_PLATFORM_VENDOR] = failing();
    p.params[CL_PLATFORM_VERSION] = failing();
    rt.platforms.push_back(p);
    ASSERT_TRUE(fill(rt));
    EXPECT_EQ(clPlatforms()[0].id, nullptr);
    EXPECT_STREQ(clPlatforms()[0].vendor, "");
    EXPECT_STREQ(clPlatforms()[0].version, "");
    EXPECT_STREQ(clPlatforms()[0].name, "P");  // the later queries still run
    EXPECT_TRUE(clPlatforms()[0].extensions.empty());
}

TEST(OpenClRecords, DeviceFieldsEachFromItsParameter) {
    FakeRuntime rt;
    FakePlatform p = platform("P", "");
    p.devices.push_back(cpuDevice("cl_khr_fp64 cl_khr_icd"));
    rt.platforms.push_back(p);
    ASSERT_TRUE(fill(rt));
    ASSERT_EQ(clPlatforms()[0].deviceCount, 1u);
    const ClDeviceInfo& d = clPlatforms()[0].devices[0];
    EXPECT_STREQ(d.name, "pthread-cpu");
    EXPECT_STREQ(d.vendor, "Some Vendor");
    EXPECT_STREQ(d.version, "OpenCL 1.2 pocl");
    EXPECT_STREQ(d.driverVersion, "3.1");
    EXPECT_STREQ(d.profile, "FULL_PROFILE");
    EXPECT_EQ(d.type, CL_DEVICE_TYPE_CPU);
    EXPECT_EQ(d.vendorId, 0x1002u);
    EXPECT_EQ(d.maxComputeUnits, 16u);
    EXPECT_EQ(d.maxClockMHz, 3000u);
    EXPECT_EQ(d.maxWorkItemDimensions, 4u);
    EXPECT_EQ(d.maxWorkItemSizes[0], 4096u);
    EXPECT_EQ(d.maxWorkItemSizes[1], 2048u);
    EXPECT_EQ(d.maxWorkItemSizes[2], 1024u);
    EXPECT_EQ(d.maxWorkGroupSize, 4096u);
    EXPECT_EQ(d.addressBits, 64u);
    EXPECT_EQ(d.maxMemAllocSize, 6ull << 30);
    EXPECT_EQ(d.globalMemSize, 24ull << 30);
    EXPECT_EQ(d.maxParameterSize, 1024u);
    EXPECT_EQ(d.globalMemCachelineSize, 64u);
    EXPECT_EQ(d.globalMemCacheSize, 1u << 20);
    EXPECT_FALSE(d.errorCorrectionSupport);
    EXPECT_STREQ(d.localMemTypeText, "Global");
    EXPECT_EQ(d.localMemSize, 512u << 10);
    EXPECT_EQ(d.maxConstantBufferSize, 64u << 10);
    EXPECT_EQ(d.queueProperties, 3u);
    EXPECT_EQ(d.nativeKernelSupported, 1);
    EXPECT_TRUE(d.imageSupport);
    EXPECT_EQ(d.maxReadImageArgs, 128u);
    EXPECT_EQ(d.maxWriteImageArgs, 64u);
    EXPECT_EQ(d.image2dMaxWidth, 16384u);
    EXPECT_EQ(d.image2dMaxHeight, 8192u);
    EXPECT_EQ(d.image3dMaxWidth, 2048u);
    EXPECT_EQ(d.image3dMaxHeight, 1024u);
    EXPECT_EQ(d.image3dMaxDepth, 512u);
    EXPECT_EQ(d.maxSamplers, 16u);
    EXPECT_EQ(d.extensions, (std::vector<std::string>{"cl_khr_fp64", "cl_khr_icd"}));
    EXPECT_EQ(d.preferredVectorWidthChar, 1u);
    EXPECT_EQ(d.preferredVectorWidthShort, 2u);
    EXPECT_EQ(d.preferredVectorWidthInt, 4u);
    EXPECT_EQ(d.preferredVectorWidthLong, 8u);
    EXPECT_EQ(d.preferredVectorWidthFloat, 16u);
    EXPECT_EQ(d.preferredVectorWidthDouble, 32u);
    // no cl_nv_device_attribute_query: the NVIDIA parameters are not asked
    EXPECT_EQ(d.nvComputeCapabilityMajor, 0u);
    EXPECT_EQ(d.nvIntegratedMemory, 0u);
    EXPECT_EQ(rt.deviceParamsAsked.count(CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV), 0u);
}

TEST(OpenClRecords, NvidiaParametersWithTheirExtension) {
    FakeRuntime rt;
    FakePlatform p = platform("NVIDIA CUDA", "");
    FakeDevice d = cpuDevice("cl_khr_byte_addressable_store cl_nv_device_attribute_query");
    d.params[CL_DEVICE_LOCAL_MEM_TYPE] = value<cl_uint>(CL_LOCAL);
    d.params[CL_DEVICE_EXECUTION_CAPABILITIES] = value<cl_ulong>(CL_EXEC_KERNEL);
    p.devices.push_back(d);
    rt.platforms.push_back(p);
    ASSERT_TRUE(fill(rt));
    const ClDeviceInfo& r = clPlatforms()[0].devices[0];
    EXPECT_EQ(r.nvComputeCapabilityMajor, 1u);
    EXPECT_EQ(r.nvComputeCapabilityMinor, 2u);
    EXPECT_EQ(r.nvRegistersPerBlock, 3u);
    EXPECT_EQ(r.nvWarpSize, 4u);
    EXPECT_EQ(r.nvGpuOverlap, 5u);
    EXPECT_EQ(r.nvKernelExecTimeout, 6u);
    EXPECT_EQ(r.nvIntegratedMemory, 7u);
    EXPECT_STREQ(r.localMemTypeText, "Local (scratchpad)");
    EXPECT_EQ(r.nativeKernelSupported, 0);
    EXPECT_TRUE(clDeviceHasExtension(0, 0, "cl_nv_device_attribute_query"));
    EXPECT_FALSE(clDeviceHasExtension(0, 1, "cl_nv_device_attribute_query"));
    EXPECT_FALSE(clDeviceInfoHasExtension(&r, "cl_khr_fp64"));
    EXPECT_FALSE(clDeviceInfoHasExtension(nullptr, "cl_khr_fp64"));
}

TEST(OpenClRecords, NoPlatformOrMissingEntryPoints) {
    FakeRuntime none;
    EXPECT_FALSE(fill(none));
    EXPECT_TRUE((clPlatformCount() == 0));
    EXPECT_FALSE(clFirstPlatformHasDevices());

    FakeRuntime failing;
    failing.platforms.push_back(platform("P", ""));
    failing.platformIdsError = -1;
    EXPECT_FALSE(fill(failing));

    // no clGetDeviceInfo: the device records exist, zero-filled
    FakeRuntime noInfo;
    FakePlatform p = platform("P", "");
    p.devices.push_back(cpuDevice(""));
    noInfo.platforms.push_back(p);
    noInfo.missing = {"clGetDeviceInfo"};
    ASSERT_TRUE(fill(noInfo));
    ASSERT_EQ(clPlatforms()[0].devices.size(), 1u);
    EXPECT_STREQ(clPlatforms()[0].devices[0].name, "");
    EXPECT_TRUE(clFirstPlatformHasDevices());

    // no clGetPlatformInfo: platforms without texts, devices still read
    FakeRuntime noPlatformInfo = noInfo;
    noPlatformInfo.missing = {"clGetPlatformInfo"};
    ASSERT_TRUE(fill(noPlatformInfo));
    EXPECT_STREQ(clPlatforms()[0].name, "");
    EXPECT_EQ(clPlatforms()[0].id, nullptr);
    EXPECT_STREQ(clPlatforms()[0].devices[0].name, "pthread-cpu");
}

// ------------------------------------------------------------ queries

TEST(OpenClQueries, DeviceTypesMatchExactly) {
    FakeRuntime rt;
    FakePlatform p = platform("P", "");
    p.devices.push_back(typedDevice(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT, "gpu-default"));
    p.devices.push_back(typedDevice(CL_DEVICE_TYPE_CPU, "cpu"));
    p.devices.push_back(typedDevice(CL_DEVICE_TYPE_GPU, "gpu-a"));
    p.devices.push_back(typedDevice(CL_DEVICE_TYPE_GPU, "gpu-b"));
    rt.platforms.push_back(p);
    FakePlatform onlyDefault = platform("Q", "");
    onlyDefault.devices.push_back(typedDevice(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT, "type 5"));
    rt.platforms.push_back(onlyDefault);
    FakePlatform unnamed = platform("", "");
    unnamed.devices.push_back(typedDevice(CL_DEVICE_TYPE_GPU, "hidden"));
    rt.platforms.push_back(unnamed);
    ASSERT_TRUE(fill(rt));

    EXPECT_EQ(clCountGpuDevices(0), 2);
    EXPECT_EQ(clCountCpuDevices(0), 1);
    EXPECT_TRUE(clHasGpuDevice(0));
    EXPECT_STREQ(clFirstGpuDevice(0)->name, "gpu-a");
    EXPECT_STREQ(clFirstCpuDevice(0)->name, "cpu");
    EXPECT_EQ(clPlatformHandle(0), fakecl::platformHandle(0));

    // a device of type 5 (GPU and default) counts for neither query
    EXPECT_FALSE(clHasGpuDevice(1));
    EXPECT_FALSE(clHasCpuDevice(1));
    EXPECT_EQ(clFirstGpuDevice(1), nullptr);

    // an unnamed platform and indices out of range answer nothing
    for (int p : {2, 3, -1}) {
        EXPECT_EQ(clPlatformHandle(p), nullptr) << p;
        EXPECT_EQ(clCountGpuDevices(p), 0) << p;
        EXPECT_FALSE(clHasGpuDevice(p)) << p;
        EXPECT_EQ(clFirstGpuDevice(p), nullptr) << p;
    }
    EXPECT_TRUE(clFirstPlatformHasDevices());
}

// ------------------------------------------------------------ the machine's runtime

TEST(OpenClRuntimeOfTheMachine, FindsAPlatformWithDevices) {
    HMODULE probe = LoadLibraryA("OpenCL.dll");
    if (!probe) GTEST_SKIP() << "OpenCL.dll is not available";
    FreeLibrary(probe);

    ASSERT_TRUE(probeClInventory(false) > 0);
    EXPECT_EQ(openClModule(), nullptr);  // unloaded after the probe
    ASSERT_FALSE((clPlatformCount() == 0));
    for (const auto& p : platformList()) {
        std::printf("platform: %s | %s | %s | %s | %zu extensions | %u devices\n", p.name, p.vendor, p.version,
                    p.profile, p.extensions.size(), p.deviceCount);
        for (const auto& d : p.devices)
            std::printf("  device: %s | type %llu | %s | %u units | %u MHz | %llu MB | %zu extensions\n", d.name,
                        static_cast<unsigned long long>(d.type), d.version, d.maxComputeUnits, d.maxClockMHz,
                        static_cast<unsigned long long>(d.globalMemSize >> 20), d.extensions.size());
        EXPECT_GT(std::strlen(p.name), 0u);
        EXPECT_NE(p.id, nullptr);
        EXPECT_TRUE(std::strncmp(p.version, "OpenCL ", 7) == 0) << p.version;
        EXPECT_EQ(p.devices.size(), p.deviceCount);
    }
    bool pocl = false;
    for (const auto& p : platformList())
        if (std::strstr(p.name, "Portable Computing Language")) {
            pocl = true;
            EXPECT_STREQ(p.profile, "FULL_PROFILE");
            ASSERT_GE(p.deviceCount, 1u);
            const ClDeviceInfo& d = p.devices[0];
            EXPECT_NE(d.type & CL_DEVICE_TYPE_CPU, 0u);
            EXPECT_GT(d.maxComputeUnits, 0u);
            EXPECT_GT(d.globalMemSize, 0u);
            EXPECT_GT(d.maxWorkGroupSize, 0u);
            EXPECT_GT(d.maxWorkItemSizes[0], 0u);
            EXPECT_FALSE(d.extensions.empty());
        }
    if (!pocl) std::printf("no PoCL platform on this machine\n");
    EXPECT_TRUE(clFirstPlatformHasDevices());
    releaseClInventory();
    EXPECT_TRUE((clPlatformCount() == 0));
}

TEST(OpenClRuntimeOfTheMachine, FacadeGettersFollowTheProbe) {
    HMODULE probe = LoadLibraryA("OpenCL.dll");
    if (!probe) GTEST_SKIP() << "OpenCL.dll is not available";
    FreeLibrary(probe);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->probeOpenCl());
    EXPECT_TRUE(e->hasOpenClDevice());
    ASSERT_GE(e->getOpenClPlatformCount(), 1);
    EXPECT_GT(std::strlen(e->getOpenClPlatformProfile(0)), 0u);
    EXPECT_TRUE(std::strncmp(e->getOpenClPlatformVersion(0), "OpenCL ", 7) == 0);
    EXPECT_EQ(e->getOpenClPlatformVersion(e->getOpenClPlatformCount()), nullptr);
    e->releaseOpenCl();
    EXPECT_EQ(e->getOpenClPlatformCount(), 0);
    EXPECT_FALSE(e->hasOpenClDevice());
}

}  // namespace

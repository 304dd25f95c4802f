// OpenCL inventory: the platform and device records filled through an
// in-memory runtime, the inventory queries, and the real OpenCL.dll of the
// machine when there is one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Pelicor.h"
#include "opencl/ClTypes.h"
#include "opencl/OpenClInventory.h"

using namespace Pelicornm;
using namespace Pelicornm::cl;

namespace {

void* handle(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

constexpr int kInvalidValue = -30;

// A parameter's answer: raw bytes, or a refusal.
struct Answer {
    std::vector<unsigned char> bytes;
    bool fails = false;
};

template <typename T>
Answer value(T v) {
    Answer a;
    a.bytes.resize(sizeof(T));
    std::memcpy(a.bytes.data(), &v, sizeof(T));
    return a;
}
Answer text(const std::string& s) {
    Answer a;
    a.bytes.assign(s.begin(), s.end());
    a.bytes.push_back(0);
    return a;
}
Answer failing() {
    Answer a;
    a.fails = true;
    return a;
}

struct FakeDevice {
    std::map<unsigned, Answer> params;
};

struct FakePlatform {
    std::map<unsigned, Answer> params;
    std::vector<FakeDevice> devices;
};

class FakeRuntime : public OpenClRuntime {
public:
    std::vector<FakePlatform> platforms;
    bool platformInfo = true, deviceIds = true, deviceInfo = true;
    bool platformIdsFail = false;
    std::set<unsigned> deviceParamsAsked;

    bool hasPlatformInfo() const override { return platformInfo; }
    bool hasDeviceIds() const override { return deviceIds; }
    bool hasDeviceInfo() const override { return deviceInfo; }

    int getPlatformIds(unsigned numEntries, void** out, unsigned* num) override {
        if (platformIdsFail) return -1;
        if (num) *num = static_cast<unsigned>(platforms.size());
        for (unsigned i = 0; i < numEntries && i < platforms.size(); ++i) out[i] = handle(100 + static_cast<int>(i));
        return CL_SUCCESS;
    }
    int getPlatformInfo(void* platform, unsigned param, size_t size, void* v, size_t* sizeRet) override {
        const FakePlatform* p = platformOf(platform);
        if (!p) return kInvalidValue;
        return answer(p->params, param, size, v, sizeRet);
    }
    int getDeviceIds(void* platform, uint64_t type, unsigned numEntries, void** out, unsigned* num) override {
        const FakePlatform* p = platformOf(platform);
        if (!p || type != CL_DEVICE_TYPE_ALL) return kInvalidValue;
        if (num) *num = static_cast<unsigned>(p->devices.size());
        const int base = 1000 * (static_cast<int>(reinterpret_cast<intptr_t>(platform)) - 99);
        for (unsigned i = 0; i < numEntries && i < p->devices.size(); ++i) out[i] = handle(base + static_cast<int>(i));
        return p->devices.empty() ? -1 /* CL_DEVICE_NOT_FOUND */ : CL_SUCCESS;
    }
    int getDeviceInfo(void* device, unsigned param, size_t size, void* v, size_t* sizeRet) override {
        deviceParamsAsked.insert(param);
        const intptr_t h = reinterpret_cast<intptr_t>(device);
        const size_t p = static_cast<size_t>(h / 1000 - 1), d = static_cast<size_t>(h % 1000);
        if (p >= platforms.size() || d >= platforms[p].devices.size()) return kInvalidValue;
        return answer(platforms[p].devices[d].params, param, size, v, sizeRet);
    }

private:
    const FakePlatform* platformOf(void* h) const {
        const intptr_t i = reinterpret_cast<intptr_t>(h) - 100;
        return i >= 0 && static_cast<size_t>(i) < platforms.size() ? &platforms[static_cast<size_t>(i)] : nullptr;
    }
    // Behaves as the OpenCL runtime does: a buffer smaller than the value is
    // refused, the size alone may be asked.
    static int answer(const std::map<unsigned, Answer>& params, unsigned param, size_t size, void* v,
                      size_t* sizeRet) {
        auto it = params.find(param);
        if (it == params.end() || it->second.fails) return kInvalidValue;
        const auto& bytes = it->second.bytes;
        if (sizeRet) *sizeRet = bytes.size();
        if (v) {
            if (size < bytes.size()) return kInvalidValue;
            std::memcpy(v, bytes.data(), bytes.size());
        }
        return CL_SUCCESS;
    }
};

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
    for (unsigned p = CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR; p <= CL_NV_DEVICE_INTEGRATED_MEMORY; ++p)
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
    OpenClInventory inv;
    ASSERT_TRUE(fillOpenClInventory(rt, inv));
    ASSERT_EQ(inv.platforms.size(), 2u);
    const OpenClPlatformInfo& p = inv.platforms[0];
    EXPECT_STREQ(p.name, "Portable Computing Language");
    EXPECT_STREQ(p.vendor, "The pocl project");
    EXPECT_STREQ(p.version, "OpenCL 3.0 PoCL 3.1");
    EXPECT_STREQ(p.profile, "FULL_PROFILE");
    EXPECT_EQ(p.extensions, (std::vector<std::string>{"cl_khr_icd", "cl_khr_fp64"}));
    EXPECT_EQ(p.id, handle(100));
    EXPECT_EQ(std::strlen(inv.platforms[1].name), 127u);  // bounded copy
    EXPECT_EQ(inv.platforms[1].extensions, std::vector<std::string>{"cl_khr_icd"});
    EXPECT_EQ(openClPlatformProfile(inv, 1), std::string("FULL_PROFILE"));
    EXPECT_EQ(openClPlatformVersion(inv, 0), std::string("OpenCL 3.0 PoCL 3.1"));
    EXPECT_EQ(openClPlatformProfile(inv, 2), nullptr);
    EXPECT_EQ(openClPlatformVersion(inv, -1), nullptr);
}

TEST(OpenClRecords, HandleIsKeptOnlyWhenTheVendorAnswers) {
    FakeRuntime rt;
    FakePlatform p = platform("P", "");
    p.params[CL_PLATFORM_VENDOR] = failing();
    p.params[CL_PLATFORM_VERSION] = failing();
    rt.platforms.push_back(p);
    OpenClInventory inv;
    ASSERT_TRUE(fillOpenClInventory(rt, inv));
    EXPECT_EQ(inv.platforms[0].id, nullptr);
    EXPECT_STREQ(inv.platforms[0].vendor, "");
    EXPECT_STREQ(inv.platforms[0].version, "");
    EXPECT_STREQ(inv.platforms[0].name, "P");  // the later queries still run
    EXPECT_TRUE(inv.platforms[0].extensions.empty());
}

TEST(OpenClRecords, DeviceFieldsEachFromItsParameter) {
    FakeRuntime rt;
    FakePlatform p = platform("P", "");
    p.devices.push_back(cpuDevice("cl_khr_fp64 cl_khr_icd"));
    rt.platforms.push_back(p);
    OpenClInventory inv;
    ASSERT_TRUE(fillOpenClInventory(rt, inv));
    ASSERT_EQ(inv.platforms[0].deviceCount, 1u);
    const OpenClDeviceInfo& d = inv.platforms[0].devices[0];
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
    EXPECT_EQ(rt.deviceParamsAsked.count(CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR), 0u);
}

TEST(OpenClRecords, NvidiaParametersWithTheirExtension) {
    FakeRuntime rt;
    FakePlatform p = platform("NVIDIA CUDA", "");
    FakeDevice d = cpuDevice("cl_khr_byte_addressable_store cl_nv_device_attribute_query");
    d.params[CL_DEVICE_LOCAL_MEM_TYPE] = value<cl_uint>(CL_LOCAL);
    d.params[CL_DEVICE_EXECUTION_CAPABILITIES] = value<cl_ulong>(CL_EXEC_KERNEL);
    p.devices.push_back(d);
    rt.platforms.push_back(p);
    OpenClInventory inv;
    ASSERT_TRUE(fillOpenClInventory(rt, inv));
    const OpenClDeviceInfo& r = inv.platforms[0].devices[0];
    EXPECT_EQ(r.nvComputeCapabilityMajor, 1u);
    EXPECT_EQ(r.nvComputeCapabilityMinor, 2u);
    EXPECT_EQ(r.nvRegistersPerBlock, 3u);
    EXPECT_EQ(r.nvWarpSize, 4u);
    EXPECT_EQ(r.nvGpuOverlap, 5u);
    EXPECT_EQ(r.nvKernelExecTimeout, 6u);
    EXPECT_EQ(r.nvIntegratedMemory, 7u);
    EXPECT_STREQ(r.localMemTypeText, "Local (scratchpad)");
    EXPECT_EQ(r.nativeKernelSupported, 0);
    EXPECT_TRUE(openClDeviceHasExtension(inv, 0, 0, "cl_nv_device_attribute_query"));
    EXPECT_FALSE(openClDeviceHasExtension(inv, 0, 1, "cl_nv_device_attribute_query"));
    EXPECT_FALSE(openClDeviceInfoHasExtension(&r, "cl_khr_fp64"));
    EXPECT_FALSE(openClDeviceInfoHasExtension(nullptr, "cl_khr_fp64"));
}

TEST(OpenClRecords, NoPlatformOrMissingEntryPoints) {
    OpenClInventory inv;
    FakeRuntime none;
    EXPECT_FALSE(fillOpenClInventory(none, inv));
    EXPECT_TRUE(inv.platforms.empty());
    EXPECT_FALSE(openClInventoryHasDevice(inv));

    FakeRuntime failing;
    failing.platforms.push_back(platform("P", ""));
    failing.platformIdsFail = true;
    EXPECT_FALSE(fillOpenClInventory(failing, inv));

    // no clGetDeviceInfo: the device records exist, zero-filled
    FakeRuntime noInfo;
    FakePlatform p = platform("P", "");
    p.devices.push_back(cpuDevice(""));
    noInfo.platforms.push_back(p);
    noInfo.deviceInfo = false;
    ASSERT_TRUE(fillOpenClInventory(noInfo, inv));
    ASSERT_EQ(inv.platforms[0].devices.size(), 1u);
    EXPECT_STREQ(inv.platforms[0].devices[0].name, "");
    EXPECT_TRUE(openClInventoryHasDevice(inv));

    // no clGetPlatformInfo: platforms without texts, devices still read
    FakeRuntime noPlatformInfo = noInfo;
    noPlatformInfo.deviceInfo = true;
    noPlatformInfo.platformInfo = false;
    ASSERT_TRUE(fillOpenClInventory(noPlatformInfo, inv));
    EXPECT_STREQ(inv.platforms[0].name, "");
    EXPECT_EQ(inv.platforms[0].id, nullptr);
    EXPECT_STREQ(inv.platforms[0].devices[0].name, "pthread-cpu");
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
    OpenClInventory inv;
    ASSERT_TRUE(fillOpenClInventory(rt, inv));

    EXPECT_EQ(openClCountGpuDevices(inv, 0), 2);
    EXPECT_EQ(openClCountCpuDevices(inv, 0), 1);
    EXPECT_TRUE(openClHasGpuDevice(inv, 0));
    EXPECT_STREQ(openClFirstGpuDevice(inv, 0)->name, "gpu-a");
    EXPECT_STREQ(openClFirstCpuDevice(inv, 0)->name, "cpu");
    EXPECT_EQ(openClPlatformHandle(inv, 0), handle(100));

    // a device of type 5 (GPU and default) counts for neither query
    EXPECT_FALSE(openClHasGpuDevice(inv, 1));
    EXPECT_FALSE(openClHasCpuDevice(inv, 1));
    EXPECT_EQ(openClFirstGpuDevice(inv, 1), nullptr);

    // an unnamed platform and indices out of range answer nothing
    for (int p : {2, 3, -1}) {
        EXPECT_EQ(openClPlatformHandle(inv, p), nullptr) << p;
        EXPECT_EQ(openClCountGpuDevices(inv, p), 0) << p;
        EXPECT_FALSE(openClHasGpuDevice(inv, p)) << p;
        EXPECT_EQ(openClFirstGpuDevice(inv, p), nullptr) << p;
    }
    EXPECT_TRUE(openClInventoryHasDevice(inv));
}

// ------------------------------------------------------------ the machine's runtime

TEST(OpenClRuntimeOfTheMachine, FindsAPlatformWithDevices) {
    HMODULE probe = LoadLibraryA("OpenCL.dll");
    if (!probe) GTEST_SKIP() << "OpenCL.dll is not available";
    FreeLibrary(probe);

    OpenClInventory inv;
    ASSERT_TRUE(probeOpenClInventory(inv));
    EXPECT_EQ(inv.library, nullptr);  // unloaded after the probe
    ASSERT_FALSE(inv.platforms.empty());
    for (const auto& p : inv.platforms) {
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
    for (const auto& p : inv.platforms)
        if (std::strstr(p.name, "Portable Computing Language")) {
            pocl = true;
            EXPECT_STREQ(p.profile, "FULL_PROFILE");
            ASSERT_GE(p.deviceCount, 1u);
            const OpenClDeviceInfo& d = p.devices[0];
            EXPECT_NE(d.type & CL_DEVICE_TYPE_CPU, 0u);
            EXPECT_GT(d.maxComputeUnits, 0u);
            EXPECT_GT(d.globalMemSize, 0u);
            EXPECT_GT(d.maxWorkGroupSize, 0u);
            EXPECT_GT(d.maxWorkItemSizes[0], 0u);
            EXPECT_FALSE(d.extensions.empty());
        }
    if (!pocl) std::printf("no PoCL platform on this machine\n");
    EXPECT_TRUE(openClInventoryHasDevice(inv));
    releaseOpenClInventory(inv);
    EXPECT_TRUE(inv.platforms.empty());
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

// Texts of the CUDA and OpenCL pages and the lines of the detailed OpenCL
// window, made from hand-made inventory records; the OpenCL page's dialog
// procedure on an in-memory dialog (choices and the demo settings it writes).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "ViewerSettings.h"
#include "pages/ComputePageText.h"
#include "pages/OpenClPage.h"
#include "pages/Pages.h"

using namespace quarvel;
using quarvel_test::DialogTemplate;

namespace {

ClDeviceInfo gtx480() {
    ClDeviceInfo d;
    std::snprintf(d.name, sizeof d.name, "GeForce GTX 480");
    d.type = 4;
    std::snprintf(d.vendor, sizeof d.vendor, "NVIDIA Corporation");
    std::snprintf(d.version, sizeof d.version, "OpenCL 1.0 CUDA");
    std::snprintf(d.driverVersion, sizeof d.driverVersion, "260.89");
    std::snprintf(d.profile, sizeof d.profile, "FULL_PROFILE");
    d.vendorId = 0x10DE;
    d.maxComputeUnits = 15;
    d.maxClockMHz = 1401;
    d.maxWorkItemDimensions = 3;
    d.maxWorkItemSizes[0] = 1024;
    d.maxWorkItemSizes[1] = 1024;
    d.maxWorkItemSizes[2] = 64;
    d.maxWorkGroupSize = 1024;
    d.addressBits = 32;
    d.maxMemAllocSize = 402653184;
    d.globalMemSize = 1610612736;
    d.maxParameterSize = 4352;
    d.globalMemCachelineSize = 128;
    d.globalMemCacheSize = 245760;
    std::snprintf(d.localMemTypeText, sizeof d.localMemTypeText, "Local (scratchpad)");
    d.localMemSize = 49152;
    d.maxConstantBufferSize = 65536;
    d.queueProperties = 3;
    d.imageSupport = true;
    d.maxReadImageArgs = 128;
    d.maxWriteImageArgs = 8;
    d.image2dMaxWidth = 4096;
    d.image2dMaxHeight = 32768;
    d.image3dMaxWidth = 2048;
    d.image3dMaxHeight = 2048;
    d.image3dMaxDepth = 1024;
    d.maxSamplers = 16;
    d.preferredVectorWidthChar = 1;
    d.preferredVectorWidthDouble = 1;
    d.extensions = {"cl_khr_byte_addressable_store", "cl_khr_fp64"};
    return d;
}

std::map<int, std::string> byId(const std::vector<ControlText>& fields) {
    std::map<int, std::string> out;
    for (const ControlText& f : fields) {
        EXPECT_EQ(out.count(f.id), 0u) << "control " << f.id << " written twice";
        out[f.id] = f.text;
    }
    return out;
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

} // namespace

TEST(ClDetailsWindow, TypeWordsInTheirOrder) {
    const struct {
        uint64_t type;
        const char* words;
    } cases[] = {{2, "CPU"}, {4, "GPU"}, {8, "ACCELERATOR"}, {1, "DEFAULT"}, {5, "GPU / DEFAULT"},
                 {15, "CPU / GPU / ACCELERATOR / DEFAULT"}, {0, ""}};
    for (const auto& c : cases) EXPECT_EQ(clTypeWords(c.type), c.words) << c.type;
}

TEST(ClDetailsWindow, LinesOfADeviceWithoutTheNvidiaExtension) {
    const std::vector<std::string> lines = clDetailLines(gtx480());
    const std::vector<std::string> expected = {
        "- CL_DEVICE_NAME: GeForce GTX 480",
        "- CL_DEVICE_VENDOR: NVIDIA Corporation",
        "- CL_DRIVER_VERSION: 260.89",
        "- CL_DEVICE_PROFILE: FULL_PROFILE",
        "- CL_DEVICE_VERSION: OpenCL 1.0 CUDA",
        "- CL_DEVICE_TYPE: GPU",
        "- CL_DEVICE_VENDOR_ID: 0x10DE",
        "- CL_DEVICE_MAX_COMPUTE_UNITS: 15",
        "- CL_DEVICE_MAX_CLOCK_FREQUENCY: 1401MHz",
        "- CL_DEVICE_EXTENSIONS:",
        "\t- Number: 2",
        "\t- cl_khr_byte_addressable_store",
        "\t- cl_khr_fp64",
        "- CL_DEVICE_ADDRESS_BITS: 32",
        "- CL_DEVICE_MAX_MEM_ALLOC_SIZE: 393216KB",
        "- CL_DEVICE_GLOBAL_MEM_SIZE: 1536MB",
        "- CL_DEVICE_MAX_PARAMETER_SIZE: 4352",
        "- CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE: 128 Bytes",
        "- CL_DEVICE_GLOBAL_MEM_CACHE_SIZE: 240 KB",
        "- CL_DEVICE_ERROR_CORRECTION_SUPPORT: NO",
        "- CL_DEVICE_LOCAL_MEM_TYPE: Local (scratchpad)",
        "- CL_DEVICE_LOCAL_MEM_SIZE: 48KB",
        "- CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE: 64KB",
        "- CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS: 3",
        "- CL_DEVICE_MAX_WORK_ITEM_SIZES: [1024 ; 1024 ; 64]",
        "- CL_DEVICE_MAX_WORK_GROUP_SIZE: 1024",
        "- Execute native functions: NO",
        "- CL_DEVICE_QUEUE_PROPERTIES:",
        "\t- CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE",
        "\t- CL_QUEUE_PROFILING_ENABLE",
        "- CL_DEVICE_IMAGE_SUPPORT: YES",
        "- CL_DEVICE_MAX_READ_IMAGE_ARGS: 128",
        "- CL_DEVICE_MAX_WRITE_IMAGE_ARGS: 8",
        "- CL_DEVICE_IMAGE2D_MAX_WIDTH: 4096",
        "- CL_DEVICE_IMAGE2D_MAX_HEIGHT: 32768",
        "- CL_DEVICE_IMAGE3D_MAX_WIDTH: 2048",
        "- CL_DEVICE_IMAGE3D_MAX_HEIGHT: 2048",
        "- CL_DEVICE_IMAGE3D_MAX_DEPTH: 1024",
        "- CL_DEVICE_MAX_SAMPLERS: 16",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR: 1",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT: 0",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT: 0",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG: 0",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT: 0",
        "- CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE: 1",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ClDetailsWindow, NvidiaLinesOnlyWithTheExtensionAfterTheExtensionList) {
    ClDeviceInfo d = gtx480();
    d.extensions.push_back("cl_nv_device_attribute_query");
    d.nvComputeCapabilityMajor = 2;
    d.nvRegistersPerBlock = 32768;
    d.nvWarpSize = 32;
    d.nvGpuOverlap = 1;
    d.nvKernelExecTimeout = 1;
    const std::vector<std::string> lines = clDetailLines(d);
    const size_t last = indexOf(lines, "\t- cl_nv_device_attribute_query");
    ASSERT_LT(last + 8, lines.size());
    const std::vector<std::string> nv(lines.begin() + static_cast<long>(last) + 1,
                                      lines.begin() + static_cast<long>(last) + 8);
    EXPECT_EQ(nv, (std::vector<std::string>{"- CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR: 2",
                                            "- CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR: 0",
                                            "- CL_NV_DEVICE_REGISTERS_PER_BLOCK: 32768",
                                            "- CL_NV_DEVICE_WARP_SIZE: 32", "- CL_NV_DEVICE_GPU_OVERLAP: 1",
                                            "- CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT: 1",
                                            "- CL_NV_DEVICE_INTEGRATED_MEMORY: 0"}));
    EXPECT_EQ(lines[last + 8], "- CL_DEVICE_ADDRESS_BITS: 32");
    EXPECT_EQ(lines[indexOf(lines, "- CL_DEVICE_EXTENSIONS:") + 1], "\t- Number: 3");

    // Values present but no extension: no NVIDIA line at all.
    d.extensions.pop_back();
    for (const std::string& line : clDetailLines(d)) EXPECT_EQ(line.find("CL_NV_"), std::string::npos) << line;
}

TEST(ClDetailsWindow, QueuePropertyLinesAndYesNoWords) {
    const struct {
        uint64_t props;
        std::vector<std::string> after;
    } cases[] = {
        {0, {}},
        {1, {"\t- CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE"}},
        {2, {"\t- CL_QUEUE_PROFILING_ENABLE"}},
    };
    for (const auto& c : cases) {
        ClDeviceInfo d = gtx480();
        d.queueProperties = c.props;
        d.nativeKernelSupported = 1;
        d.errorCorrectionSupport = true;
        d.imageSupport = false;
        d.type = 10;  // CPU and accelerator
        const std::vector<std::string> lines = clDetailLines(d);
        const size_t at = indexOf(lines, "- CL_DEVICE_QUEUE_PROPERTIES:");
        ASSERT_LT(at, lines.size());
        std::vector<std::string> got(lines.begin() + static_cast<long>(at) + 1,
                                     lines.begin() + static_cast<long>(at) + 1 + static_cast<long>(c.after.size()));
        EXPECT_EQ(got, c.after) << c.props;
        EXPECT_EQ(lines[at + 1 + c.after.size()], "- CL_DEVICE_IMAGE_SUPPORT: NO");
        EXPECT_EQ(lines[at - 1], "- Execute native functions: YES");
        EXPECT_LT(indexOf(lines, "- CL_DEVICE_ERROR_CORRECTION_SUPPORT: YES"), lines.size());
        EXPECT_LT(indexOf(lines, "- CL_DEVICE_TYPE: CPU / ACCELERATOR"), lines.size());
    }
}

TEST(ClDetailsWindow, Caption) { EXPECT_EQ(clDetailsCaption(), "Quarvel - OpenCL Information"); }

TEST(OpenClPageTexts, DeviceFields) {
    ClDeviceInfo d = gtx480();
    std::map<int, std::string> f = byId(clDeviceFields(d));
    const std::map<int, std::string> expected = {
        {1199, "GPU"},
        {1205, "OpenCL 1.0 CUDA"},
        {1207, "260.89"},
        {1209, "15"},
        {1211, "1401MHz"},
        {1215, "1536MB (Cache: 240KB)"},
        {1219, "48KB"},
        {1221, "64KB"},
        {1217, "16"},                  // samplers, not the 3D depth
        {1201, "4096 x 32768"},
        {1223, "2048 x 2048 x 1024"},  // the depth, not the sampler count
        {1192, "2"},
        {1197, "1024 x 1024 x 64"},
        {1190, "1024"},
    };
    EXPECT_EQ(f, expected);

    // 64-bit sizes beyond 4 GiB stay whole.
    d.globalMemSize = 24ull << 30;
    d.type = 2;
    f = byId(clDeviceFields(d));
    EXPECT_EQ(f[1215], "24576MB (Cache: 240KB)");
    EXPECT_EQ(f[1199], "CPU");

    const struct {
        uint64_t type;
        const char* text;  // null: the field is not written
    } types[] = {{4, "GPU"}, {5, "GPU"}, {6, "CPU"}, {2, "CPU"}, {8, nullptr}, {1, nullptr}};
    for (const auto& t : types) {
        d.type = t.type;
        f = byId(clDeviceFields(d));
        if (t.text)
            EXPECT_EQ(f[1199], t.text) << t.type;
        else
            EXPECT_EQ(f.count(1199), 0u) << t.type;
    }
}

TEST(OpenClPageTexts, PlatformCountsAndItems) {
    ClPlatformInfo p;
    std::snprintf(p.name, sizeof p.name, "NVIDIA CUDA");
    std::snprintf(p.version, sizeof p.version, "OpenCL 1.0 CUDA 3.2.1");
    std::snprintf(p.profile, sizeof p.profile, "FULL_PROFILE");
    p.deviceCount = 2;
    const std::map<int, std::string> f = byId(clPlatformFields(p));
    EXPECT_EQ(f.at(1188), "OpenCL 1.0 CUDA 3.2.1 FULL_PROFILE");
    EXPECT_EQ(f.at(1195), "Number of CL devices: 2");
    EXPECT_EQ(clPlatformCountText(0), "Number of CL platforms: 0");
    EXPECT_EQ(clPlatformItem(1, p), "2: NVIDIA CUDA");
    EXPECT_EQ(clDeviceItem(0, gtx480()), "1: GeForce GTX 480");
    EXPECT_EQ(clDeviceIndexItems(3), (std::vector<std::string>{"dev 0", "dev 1", "dev 2"}));
    EXPECT_TRUE(clDeviceIndexItems(0).empty());
}

TEST(CudaPageTexts, DeviceFieldsAndCount) {
    CudaDeviceInfo d;
    std::snprintf(d.name, sizeof d.name, "Tesla C2070");
    d.totalMemBytes = 2u << 30;        // what the 32-bit query says of 6 GiB
    d.totalMemBytes64 = 6ull << 30;
    d.maxThreadsPerBlock = 1024;
    d.maxThreadsDim[0] = 1024;
    d.maxThreadsDim[1] = 1024;
    d.maxThreadsDim[2] = 64;
    d.maxGridSize[0] = 65535;
    d.maxGridSize[1] = 65535;
    d.maxGridSize[2] = 1;
    d.sharedMemPerBlock = 49152;
    d.totalConstantMemory = 65536;
    d.regsPerBlock = 32768;
    d.clockRateKHz = 1147000;
    d.textureAlign = 512;
    d.computeMajor = 2;
    d.computeMinor = 0;
    d.warpSize = 32;
    d.multiProcessorCount = 14;
    const std::map<int, std::string> expected = {
        {1157, "Tesla C2070"}, {1155, "2.0"},           {1159, "6144 MB"},   {1161, "1147 MHz"},
        {1163, "14"},          {1165, "32"},            {1167, "1024"},      {1169, "1024 x 1024 x 64"},
        {1171, "65535 x 65535 x 1"}, {1173, "48 KB"},  {1175, "32768"},     {1177, "512 Bytes"},
        {1180, "64 KB"},
    };
    EXPECT_EQ(byId(cudaDeviceFields(d)), expected);
    EXPECT_EQ(cudaDeviceCountText(0), "Number of CUDA devices: 0");
    EXPECT_EQ(cudaDeviceCountText(2), "Number of CUDA devices: 2");
    EXPECT_EQ(cudaDeviceItem(0, d), "1: Tesla C2070");
    // Every field the page fills is one the page empties without devices.
    for (const ControlText& f : cudaDeviceFields(d))
        EXPECT_NE(std::find(kCudaFields, kCudaFields + kCudaFieldCount, f.id), kCudaFields + kCudaFieldCount) << f.id;
}

// ------------------------------------------------------------ the OpenCL page's dialog procedure
namespace {

std::string textOf(HWND dialog, int id) {
    char buffer[256] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

int itemCount(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
}

void choose(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

ClPlatformInfo namedPlatform(const char* name, std::initializer_list<uint64_t> types) {
    ClPlatformInfo p;
    std::snprintf(p.name, sizeof p.name, "%s", name);
    for (uint64_t t : types) {
        ClDeviceInfo d;
        d.type = t;
        d.maxComputeUnits = static_cast<uint32_t>(10 + p.devices.size());
        std::snprintf(d.name, sizeof d.name, "%s device %zu", name, p.devices.size());
        p.devices.push_back(d);
    }
    p.deviceCount = static_cast<unsigned>(p.devices.size());
    return p;
}

} // namespace

// No platform at all: the count says so and every platform and device
// control, the details button among them, is disabled and empty. The page
// fills itself once per process, so this runs in a process of its own.
TEST(OpenClPageDialog, ZeroPlatformsDisableThePage) {
    EXPECT_EXIT(
        {
            setClInventory({});
            DialogTemplate t;
            for (int id : {1183, 1194, 1237, 1238}) t.add(0x0085, id, CBS_DROPDOWNLIST | WS_VSCROLL);
            for (int id : {1186, 1188, 1195, 1199, 1209}) t.add(0x0081, id, ES_READONLY);
            t.add(0x0080, 1144, BS_PUSHBUTTON);
            HWND page = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.get(), nullptr, openClPageProc, 0);
            int faults = page ? 0 : 1;
            const auto fault = [&](const char* what, int id) {
                std::fprintf(stderr, "%s %d\n", what, id);
                ++faults;
            };
            if (page && textOf(page, 1186) != "Number of CL platforms: 0") fault("count text", 1186);
            if (page && !IsWindowEnabled(GetDlgItem(page, 1186))) fault("disabled", 1186);
            for (int id : {1183, 1188, 1194, 1195, 1199, 1209, 1144, 1237, 1238})
                if (page && IsWindowEnabled(GetDlgItem(page, id))) fault("enabled", id);
            for (int id : {1183, 1194, 1237, 1238})
                if (page && itemCount(page, id) != 0) fault("items in", id);
            for (int id : {1188, 1195, 1199, 1209})
                if (page && !textOf(page, id).empty()) fault("text in", id);
            std::exit(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OpenClPageDialog, PlatformChoiceRefillsDevicesAndIndexBoxesAndSetsTheDemoPlatform) {
    setClInventory({namedPlatform("NV", {4, 5}), namedPlatform("AMD", {4, 4, 2}), namedPlatform("Empty", {})});
    DialogTemplate t;
    for (int id : {1183, 1194, 1237, 1238}) t.add(0x0085, id, CBS_DROPDOWNLIST | WS_VSCROLL);
    for (int id : {1186, 1195, 1199, 1209}) t.add(0x0081, id, ES_READONLY);
    t.add(0x0080, 1144, BS_PUSHBUTTON);
    ClDemoSettings& settings = clDemoSettings();
    settings.platformIndex = 7;
    settings.hasDeviceIndexOverride = true;

    HWND page = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.get(), nullptr, openClPageProc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(settings.platformIndex.load(), 0);
    EXPECT_EQ(textOf(page, 1186), "Number of CL platforms: 3");
    EXPECT_EQ(textOf(page, 1144), "More OpenCL information...");
    EXPECT_EQ(itemCount(page, 1183), 3);
    EXPECT_EQ(textOf(page, 1195), "Number of CL devices: 2");
    EXPECT_EQ(itemCount(page, 1194), 2);
    EXPECT_EQ(textOf(page, 1199), "GPU");
    EXPECT_EQ(itemCount(page, 1237), 1);  // the type-5 device is not a GPU for the demos
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1237)));
    EXPECT_EQ(itemCount(page, 1238), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1238)));
    EXPECT_EQ(shownClPlatform(), 0);
    EXPECT_EQ(shownClDevice(), 0);

    choose(page, 1194, 1);
    EXPECT_EQ(shownClDevice(), 1);
    EXPECT_EQ(textOf(page, 1209), "11");

    choose(page, 1183, 1);
    EXPECT_EQ(settings.platformIndex.load(), 1);
    EXPECT_EQ(textOf(page, 1195), "Number of CL devices: 3");
    EXPECT_EQ(itemCount(page, 1194), 3);
    EXPECT_EQ(itemCount(page, 1237), 2);
    EXPECT_EQ(itemCount(page, 1238), 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1238)));
    EXPECT_EQ(SendDlgItemMessageA(page, 1237, CB_GETITEMDATA, 1, 0), 1);
    EXPECT_EQ(shownClPlatform(), 1);
    EXPECT_EQ(shownClDevice(), 0);

    choose(page, 1194, 2);
    EXPECT_EQ(textOf(page, 1199), "CPU");
    EXPECT_EQ(shownClDevice(), 2);

    EXPECT_TRUE(settings.hasDeviceIndexOverride.load());
    choose(page, 1237, 1);
    EXPECT_FALSE(settings.hasDeviceIndexOverride.load());
    settings.hasDeviceIndexOverride = true;
    choose(page, 1238, 0);
    EXPECT_FALSE(settings.hasDeviceIndexOverride.load());

    // A platform without devices: nothing of the last device stays on show.
    choose(page, 1183, 2);
    EXPECT_EQ(settings.platformIndex.load(), 2);
    EXPECT_EQ(textOf(page, 1195), "Number of CL devices: 0");
    EXPECT_EQ(itemCount(page, 1194), 0);
    EXPECT_EQ(textOf(page, 1199), "");
    EXPECT_EQ(shownClDevice(), -1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1237)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1238)));

    DestroyWindow(page);
    setClInventory({});
    settings.platformIndex = 0;
}

// Texts of the CUDA and OpenCL pages and of the detailed OpenCL window.
#include "pages/ComputePageText.h"

#include "ViewerSettings.h"
#include "core/TextField.h"

namespace quarvel {

using Pelicornm::formatString;

namespace {

// Byte counts in whole KB and MB (64-bit values shifted right by 10 and 20).
unsigned long long kb(uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 10); }
unsigned long long mb(uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); }
unsigned long long u(uint64_t v) { return static_cast<unsigned long long>(v); }
const char* yesNo(bool v) { return v ? "YES" : "NO"; }

} // namespace

// ------------------------------------------------------------ CUDA
const int kCudaDisabledControls[] = {1153, 1154, 1156, 1158, 1160, 1162, 1164, 1166,
                                     1168, 1170, 1172, 1174, 1176, 1179};
const size_t kCudaDisabledControlCount = sizeof(kCudaDisabledControls) / sizeof(kCudaDisabledControls[0]);
const int kCudaFields[] = {1155, 1157, 1159, 1161, 1163, 1165, 1167, 1169, 1171, 1173, 1175, 1177, 1180};
const size_t kCudaFieldCount = sizeof(kCudaFields) / sizeof(kCudaFields[0]);

std::string cudaDeviceCountText(int count) { return formatString("Number of CUDA devices: %d", count); }

std::string cudaDeviceItem(int index, const CudaDeviceInfo& d) { return formatString("%d: %s", index + 1, d.name); }

std::vector<ControlText> cudaDeviceFields(const CudaDeviceInfo& d) {
    return {
        {1157, d.name},
        {1155, formatString("%d.%d", d.computeMajor, d.computeMinor)},
        // The true size (the 32-bit query wraps at 4 GiB).
        {1159, formatString("%llu MB", mb(d.totalMemBytes64))},
        {1161, formatString("%d MHz", d.clockRateKHz / 1000)},
        {1163, formatString("%d", d.multiProcessorCount)},
        {1165, formatString("%d", d.warpSize)},
        {1167, formatString("%d", d.maxThreadsPerBlock)},
        {1169, formatString("%d x %d x %d", d.maxThreadsDim[0], d.maxThreadsDim[1], d.maxThreadsDim[2])},
        {1171, formatString("%d x %d x %d", d.maxGridSize[0], d.maxGridSize[1], d.maxGridSize[2])},
        {1173, formatString("%d KB", d.sharedMemPerBlock / 1024)},
        {1175, formatString("%d", d.regsPerBlock)},
        {1177, formatString("%d Bytes", d.textureAlign)},
        {1180, formatString("%d KB", d.totalConstantMemory / 1024)},
    };
}

// ------------------------------------------------------------ OpenCL page
const int kClDisabledControls[] = {
    1183,                    // platform combo
    1187, 1188,              // "Version/Profile"
    1193, 1195, 1194,        // "Devices" group, device count and combo
    1198, 1199, 1208, 1209,  // "Type", "Compute Units"
    1204, 1205, 1206, 1207,  // "Ver.", "Driver"
    1210, 1211, 1216, 1217,  // "Clock", "Max Samplers"
    1214, 1215, 1218, 1219,  // "Global Mem.", "Local Mem."
    1220, 1221, 1200, 1201,  // "Constant buffer", "2D image size"
    1222, 1223,              // "3D image size"
    1191, 1192,              // extension count
    1196, 1197, 1189, 1190,  // work-item and work-group sizes
    1144,                    // "More OpenCL information..."
};
const size_t kClDisabledControlCount = sizeof(kClDisabledControls) / sizeof(kClDisabledControls[0]);

std::string clPlatformCountText(int count) { return formatString("Number of CL platforms: %d", count); }
std::string clPlatformItem(int index, const ClPlatformInfo& p) { return formatString("%d: %s", index + 1, p.name); }
std::string clDeviceItem(int index, const ClDeviceInfo& d) { return formatString("%d: %s", index + 1, d.name); }

std::vector<ControlText> clPlatformFields(const ClPlatformInfo& p) {
    return {
        {1188, formatString("%s %s", p.version, p.profile)},
        {1195, formatString("Number of CL devices: %u", p.deviceCount)},
    };
}

std::vector<ControlText> clDeviceFields(const ClDeviceInfo& d) {
    std::vector<ControlText> out;
    if (d.type & CL_DEVICE_TYPE_CPU)
        out.push_back({1199, "CPU"});
    else if (d.type & CL_DEVICE_TYPE_GPU)
        out.push_back({1199, "GPU"});
    out.push_back({1205, d.version});
    out.push_back({1207, d.driverVersion});
    out.push_back({1209, formatString("%u", d.maxComputeUnits)});
    out.push_back({1211, formatString("%uMHz", d.maxClockMHz)});
    out.push_back({1215, formatString("%lluMB (Cache: %lluKB)", mb(d.globalMemSize), kb(d.globalMemCacheSize))});
    out.push_back({1219, formatString("%lluKB", kb(d.localMemSize))});
    out.push_back({1221, formatString("%lluKB", kb(d.maxConstantBufferSize))});
    out.push_back({1217, formatString("%u", d.maxSamplers)});
    out.push_back({1201, formatString("%llu x %llu", u(d.image2dMaxWidth), u(d.image2dMaxHeight))});
    out.push_back({1223, formatString("%llu x %llu x %llu", u(d.image3dMaxWidth), u(d.image3dMaxHeight),
                                u(d.image3dMaxDepth))});
    out.push_back({1192, formatString("%llu", u(d.extensions.size()))});
    out.push_back({1197, formatString("%llu x %llu x %llu", u(d.maxWorkItemSizes[0]), u(d.maxWorkItemSizes[1]),
                                u(d.maxWorkItemSizes[2]))});
    out.push_back({1190, formatString("%llu", u(d.maxWorkGroupSize))});
    return out;
}

std::vector<std::string> clDeviceIndexItems(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(formatString("dev %d", i));
    return out;
}

// ------------------------------------------------------------ detailed window
std::string clTypeWords(uint64_t type) {
    static const struct {
        uint64_t bit;
        const char* word;
    } kWords[] = {{CL_DEVICE_TYPE_CPU, "CPU"},
                  {CL_DEVICE_TYPE_GPU, "GPU"},
                  {CL_DEVICE_TYPE_ACCELERATOR, "ACCELERATOR"},
                  {CL_DEVICE_TYPE_DEFAULT, "DEFAULT"}};
    std::string out;
    for (const auto& w : kWords) {
        if (!(type & w.bit)) continue;
        if (!out.empty()) out += " / ";
        out += w.word;
    }
    return out;
}

std::string clDetailsCaption() { return formatString("%s - OpenCL Information", kProductName); }

std::vector<std::string> clDetailLines(const ClDeviceInfo& d) {
    std::vector<std::string> l;
    l.push_back(formatString("- CL_DEVICE_NAME: %s", d.name));
    l.push_back(formatString("- CL_DEVICE_VENDOR: %s", d.vendor));
    l.push_back(formatString("- CL_DRIVER_VERSION: %s", d.driverVersion));
    l.push_back(formatString("- CL_DEVICE_PROFILE: %s", d.profile));
    l.push_back(formatString("- CL_DEVICE_VERSION: %s", d.version));
    l.push_back(formatString("- CL_DEVICE_TYPE: %s", clTypeWords(d.type).c_str()));
    l.push_back(formatString("- CL_DEVICE_VENDOR_ID: 0x%.4X", d.vendorId));
    l.push_back(formatString("- CL_DEVICE_MAX_COMPUTE_UNITS: %u", d.maxComputeUnits));
    l.push_back(formatString("- CL_DEVICE_MAX_CLOCK_FREQUENCY: %uMHz", d.maxClockMHz));
    l.push_back("- CL_DEVICE_EXTENSIONS:");
    l.push_back(formatString("\t- Number: %llu", u(d.extensions.size())));
    for (const std::string& e : d.extensions) l.push_back(formatString("\t- %s", e.c_str()));
    if (clDeviceInfoHasExtension(&d, "cl_nv_device_attribute_query")) {
        l.push_back(formatString("- CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR: %u", d.nvComputeCapabilityMajor));
        l.push_back(formatString("- CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR: %u", d.nvComputeCapabilityMinor));
        l.push_back(formatString("- CL_NV_DEVICE_REGISTERS_PER_BLOCK: %u", d.nvRegistersPerBlock));
        l.push_back(formatString("- CL_NV_DEVICE_WARP_SIZE: %u", d.nvWarpSize));
        l.push_back(formatString("- CL_NV_DEVICE_GPU_OVERLAP: %u", d.nvGpuOverlap));
        l.push_back(formatString("- CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT: %u", d.nvKernelExecTimeout));
        l.push_back(formatString("- CL_NV_DEVICE_INTEGRATED_MEMORY: %u", d.nvIntegratedMemory));
    }
    l.push_back(formatString("- CL_DEVICE_ADDRESS_BITS: %u", d.addressBits));
    l.push_back(formatString("- CL_DEVICE_MAX_MEM_ALLOC_SIZE: %lluKB", kb(d.maxMemAllocSize)));
    l.push_back(formatString("- CL_DEVICE_GLOBAL_MEM_SIZE: %lluMB", mb(d.globalMemSize)));
    l.push_back(formatString("- CL_DEVICE_MAX_PARAMETER_SIZE: %llu", u(d.maxParameterSize)));
    l.push_back(formatString("- CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE: %u Bytes", d.globalMemCachelineSize));
    l.push_back(formatString("- CL_DEVICE_GLOBAL_MEM_CACHE_SIZE: %llu KB", kb(d.globalMemCacheSize)));
    l.push_back(formatString("- CL_DEVICE_ERROR_CORRECTION_SUPPORT: %s", yesNo(d.errorCorrectionSupport)));
    l.push_back(formatString("- CL_DEVICE_LOCAL_MEM_TYPE: %s", d.localMemTypeText));
    l.push_back(formatString("- CL_DEVICE_LOCAL_MEM_SIZE: %lluKB", kb(d.localMemSize)));
    l.push_back(formatString("- CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE: %lluKB", kb(d.maxConstantBufferSize)));
    l.push_back(formatString("- CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS: %u", d.maxWorkItemDimensions));
    l.push_back(formatString("- CL_DEVICE_MAX_WORK_ITEM_SIZES: [%llu ; %llu ; %llu]", u(d.maxWorkItemSizes[0]),
                       u(d.maxWorkItemSizes[1]), u(d.maxWorkItemSizes[2])));
    l.push_back(formatString("- CL_DEVICE_MAX_WORK_GROUP_SIZE: %llu", u(d.maxWorkGroupSize)));
    l.push_back(formatString("- Execute native functions: %s", yesNo(d.nativeKernelSupported == 1)));
    l.push_back("- CL_DEVICE_QUEUE_PROPERTIES:");
    if (d.queueProperties & CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE)
        l.push_back("\t- CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE");
    if (d.queueProperties & CL_QUEUE_PROFILING_ENABLE) l.push_back("\t- CL_QUEUE_PROFILING_ENABLE");
    l.push_back(formatString("- CL_DEVICE_IMAGE_SUPPORT: %s", yesNo(d.imageSupport)));
    l.push_back(formatString("- CL_DEVICE_MAX_READ_IMAGE_ARGS: %u", d.maxReadImageArgs));
    l.push_back(formatString("- CL_DEVICE_MAX_WRITE_IMAGE_ARGS: %u", d.maxWriteImageArgs));
    l.push_back(formatString("- CL_DEVICE_IMAGE2D_MAX_WIDTH: %llu", u(d.image2dMaxWidth)));
    l.push_back(formatString("- CL_DEVICE_IMAGE2D_MAX_HEIGHT: %llu", u(d.image2dMaxHeight)));
    l.push_back(formatString("- CL_DEVICE_IMAGE3D_MAX_WIDTH: %llu", u(d.image3dMaxWidth)));
    l.push_back(formatString("- CL_DEVICE_IMAGE3D_MAX_HEIGHT: %llu", u(d.image3dMaxHeight)));
    l.push_back(formatString("- CL_DEVICE_IMAGE3D_MAX_DEPTH: %llu", u(d.image3dMaxDepth)));
    l.push_back(formatString("- CL_DEVICE_MAX_SAMPLERS: %u", d.maxSamplers));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR: %u", d.preferredVectorWidthChar));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT: %u", d.preferredVectorWidthShort));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT: %u", d.preferredVectorWidthInt));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG: %u", d.preferredVectorWidthLong));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT: %u", d.preferredVectorWidthFloat));
    l.push_back(formatString("- CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE: %u", d.preferredVectorWidthDouble));
    return l;
}

} // namespace quarvel

// Prints the viewer's OpenCL and CUDA inventories as one JSON document, for
// the script tests that compare them with clinfo and with the stand-ins'
// profiles. Runs the same probes as the viewer's start-up.
//   compute_inventory_dump.exe [--no-opencl]
#include <cstdio>
#include <cstring>
#include <string>

#include "ViewerSettings.h"
#include "inventory/ClInventory.h"
#include "inventory/CudaInventory.h"

using namespace quarvel;

namespace {

std::string quoted(const char* text) {
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += static_cast<char>(*p);
        } else if (*p < 0x20 || *p >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\u%04x", *p);
            out += buf;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out + "\"";
}

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoted(items[i].c_str());
    return out + "]";
}

class Object {
public:
    void text(const char* key, const char* v) { add(key, quoted(v)); }
    void number(const char* key, unsigned long long v) { add(key, std::to_string(v)); }
    void integer(const char* key, long long v) { add(key, std::to_string(v)); }
    void raw(const char* key, const std::string& v) { add(key, v); }
    std::string str() const { return "{" + body_ + "}"; }

private:
    void add(const char* key, const std::string& v) { body_ += (body_.empty() ? "" : ", ") + quoted(key) + ": " + v; }
    std::string body_;
};

std::string device(const ClDeviceInfo& d) {
    Object o;
    o.text("name", d.name);
    o.number("type", d.type);
    o.text("vendor", d.vendor);
    o.text("version", d.version);
    o.text("driverVersion", d.driverVersion);
    o.text("profile", d.profile);
    o.number("vendorId", d.vendorId);
    o.number("maxComputeUnits", d.maxComputeUnits);
    o.number("maxClockMHz", d.maxClockMHz);
    o.number("maxWorkItemDimensions", d.maxWorkItemDimensions);
    o.raw("maxWorkItemSizes", "[" + std::to_string(d.maxWorkItemSizes[0]) + ", " + std::to_string(d.maxWorkItemSizes[1]) +
                                  ", " + std::to_string(d.maxWorkItemSizes[2]) + "]");
    o.number("maxWorkGroupSize", d.maxWorkGroupSize);
    o.number("addressBits", d.addressBits);
    o.number("maxMemAllocSize", d.maxMemAllocSize);
    o.number("globalMemSize", d.globalMemSize);
    o.number("maxParameterSize", d.maxParameterSize);
    o.number("globalMemCachelineSize", d.globalMemCachelineSize);
    o.number("globalMemCacheSize", d.globalMemCacheSize);
    o.number("errorCorrectionSupport", d.errorCorrectionSupport ? 1 : 0);
    o.text("localMemTypeText", d.localMemTypeText);
    o.number("localMemSize", d.localMemSize);
    o.number("maxConstantBufferSize", d.maxConstantBufferSize);
    o.number("queueProperties", d.queueProperties);
    o.integer("nativeKernelSupported", d.nativeKernelSupported);
    o.number("imageSupport", d.imageSupport ? 1 : 0);
    o.number("maxReadImageArgs", d.maxReadImageArgs);
    o.number("maxWriteImageArgs", d.maxWriteImageArgs);
    o.number("image2dMaxWidth", d.image2dMaxWidth);
    o.number("image2dMaxHeight", d.image2dMaxHeight);
    o.number("image3dMaxWidth", d.image3dMaxWidth);
    o.number("image3dMaxHeight", d.image3dMaxHeight);
    o.number("image3dMaxDepth", d.image3dMaxDepth);
    o.number("maxSamplers", d.maxSamplers);
    o.number("nvComputeCapabilityMajor", d.nvComputeCapabilityMajor);
    o.number("nvComputeCapabilityMinor", d.nvComputeCapabilityMinor);
    o.number("nvRegistersPerBlock", d.nvRegistersPerBlock);
    o.number("nvWarpSize", d.nvWarpSize);
    o.number("nvGpuOverlap", d.nvGpuOverlap);
    o.number("nvKernelExecTimeout", d.nvKernelExecTimeout);
    o.number("nvIntegratedMemory", d.nvIntegratedMemory);
    o.number("preferredVectorWidthChar", d.preferredVectorWidthChar);
    o.number("preferredVectorWidthShort", d.preferredVectorWidthShort);
    o.number("preferredVectorWidthInt", d.preferredVectorWidthInt);
    o.number("preferredVectorWidthLong", d.preferredVectorWidthLong);
    o.number("preferredVectorWidthFloat", d.preferredVectorWidthFloat);
    o.number("preferredVectorWidthDouble", d.preferredVectorWidthDouble);
    o.raw("extensions", list(d.extensions));
    return o.str();
}

std::string platform(int index, const ClPlatformInfo& p) {
    Object o;
    o.text("name", p.name);
    o.text("version", p.version);
    o.text("profile", p.profile);
    o.text("vendor", p.vendor);
    o.raw("extensions", list(p.extensions));
    o.number("hasId", p.id != nullptr ? 1 : 0);
    o.number("deviceCount", p.deviceCount);
    o.number("gpuCount", static_cast<unsigned>(clCountGpuDevices(index)));
    o.number("cpuCount", static_cast<unsigned>(clCountCpuDevices(index)));
    std::string devices = "[";
    for (size_t i = 0; i < p.devices.size(); ++i) devices += (i ? ",\n    " : "\n    ") + device(p.devices[i]);
    o.raw("devices", devices + "]");
    return o.str();
}

std::string cudaDevice(const CudaDeviceInfo& d) {
    Object o;
    o.text("name", d.name);
    o.number("totalMemBytes", d.totalMemBytes);
    o.number("totalMemBytes64", d.totalMemBytes64);
    o.integer("maxThreadsPerBlock", d.maxThreadsPerBlock);
    o.raw("maxThreadsDim", "[" + std::to_string(d.maxThreadsDim[0]) + ", " + std::to_string(d.maxThreadsDim[1]) + ", " +
                               std::to_string(d.maxThreadsDim[2]) + "]");
    o.raw("maxGridSize", "[" + std::to_string(d.maxGridSize[0]) + ", " + std::to_string(d.maxGridSize[1]) + ", " +
                             std::to_string(d.maxGridSize[2]) + "]");
    o.integer("sharedMemPerBlock", d.sharedMemPerBlock);
    o.integer("totalConstantMemory", d.totalConstantMemory);
    o.integer("simdWidth", d.simdWidth);
    o.integer("memPitch", d.memPitch);
    o.integer("regsPerBlock", d.regsPerBlock);
    o.integer("clockRateKHz", d.clockRateKHz);
    o.integer("textureAlign", d.textureAlign);
    o.integer("computeMajor", d.computeMajor);
    o.integer("computeMinor", d.computeMinor);
    o.integer("warpSize", d.warpSize);
    o.integer("multiProcessorCount", d.multiProcessorCount);
    return o.str();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-opencl") == 0) startupSettings().openClProbeEnabled = false;
    probeOpenCl();
    probeCuda();
    std::string out = "{\"openClModuleLoaded\": ";
    out += openClModule() ? "1" : "0";
    out += ", \"firstPlatformHasDevices\": ";
    out += clFirstPlatformHasDevices() ? "1" : "0";
    out += ",\n\"platforms\": [";
    for (int i = 0; i < clPlatformCount(); ++i) out += (i ? ",\n  " : "\n  ") + platform(i, clPlatforms()[i]);
    out += "],\n\"cudaDevices\": [";
    for (int i = 0; i < cudaDeviceCount(); ++i) out += (i ? ",\n  " : "\n  ") + cudaDevice(cudaDevices()[i]);
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    releaseClInventory();
    clearClApi();
    releaseCudaInventory();
    return 0;
}

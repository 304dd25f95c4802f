#include "pages/AdapterTexts.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "DriverText.h"
#include "pages/BoardMakers.h"
#include "pages/PageCommon.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {

constexpr int kVendorNvidia = 1;
constexpr int kVendorAmd = 2;

const char* orEmpty(const char* text) { return text ? text : ""; }
bool present(const char* text) { return text && text[0]; }

// The classic load and memory readings of one pass.
struct ClassicLoads {
    bool loads = false, memory = false;
    float gpu = 0.0f, mcu = 0.0f, used = 0.0f;
};

ClassicLoads readLoads(PageFacade& engine)
{
    ClassicLoads r;
    r.loads = engine.getGpuLoad(0, &r.gpu, &r.mcu);
    r.memory = engine.getMemoryUsage(0, &r.used);
    return r;
}

// The loads; a reading the classic calls did not give comes from the newer
// interfaces' record when it has it (live may be null).
void writeLoads(const ClassicLoads& r, PageFill* fill, const Pelicornm::LiveSensors* live)
{
    if (r.loads) {
        fill->set(IDC_ADAPTER_GPU_LOAD, "%.1f%%", r.gpu);
        fill->set(IDC_ADAPTER_MCU_LOAD, "%.1f%%", r.mcu);
    } else {
        if (live && live->gpuLoadPercent.present())
            fill->set(IDC_ADAPTER_GPU_LOAD, "%.1f%%", live->gpuLoadPercent.value);
        else
            fill->set(IDC_ADAPTER_GPU_LOAD, "N/A");
        if (live && live->memoryControllerLoadPercent.present())
            fill->set(IDC_ADAPTER_MCU_LOAD, "%.1f%%", live->memoryControllerLoadPercent.value);
        else
            fill->set(IDC_ADAPTER_MCU_LOAD, "N/A");
    }
    char text[64];
    if (r.memory)
        fill->set(IDC_ADAPTER_MEM_LOAD, "%.1f%%", r.used);
    else if (live && formatMemoryInUse(text, sizeof text, *live))
        fill->set(IDC_ADAPTER_MEM_LOAD, "%s", text);
    else
        fill->set(IDC_ADAPTER_MEM_LOAD, "N/A");
}

void fillLoads(PageFacade& engine, PageFill* fill) { writeLoads(readLoads(engine), fill, nullptr); }

} // namespace

void formatAdapterGroupCaption(char* out, size_t size, int vendorKind, int physicalGpus, int logicalGpus,
                               int adlAdapters)
{
    if (vendorKind == kVendorNvidia) {
        if (physicalGpus < 2)
            snprintf(out, size, "Primary renderer (1 GPU)");
        else if (physicalGpus == logicalGpus)
            snprintf(out, size, "Primary renderer - SLI disabled (%d GPUs)", physicalGpus);
        else
            snprintf(out, size, "Primary renderer - SLI enabled (%d GPUs)", physicalGpus);
    } else if (vendorKind == kVendorAmd) {
        if (physicalGpus < 2)
            snprintf(out, size, "Primary renderer - CF disabled (%d adapter(s))", adlAdapters);
        else
            snprintf(out, size, "Primary renderer - CF enabled (%d GPU(s), %d adapter(s))", physicalGpus,
                     adlAdapters);
    } else {
        snprintf(out, size, "Primary renderer");
    }
}

bool formatMemoryInUse(char* out, size_t size, const Pelicornm::LiveSensors& live)
{
    if (!live.memoryUsedMB.present() || !live.memoryTotalMB.present() || live.memoryTotalMB.value <= 0.0)
        return false;
    const double used = live.memoryUsedMB.value;
    snprintf(out, size, "%.1f%% (%.0f MB)", used * 100.0 / live.memoryTotalMB.value, used);
    return true;
}

void formatFanText(char* out, size_t size, float percent, float rpm)
{
    if (percent > 0.0f && rpm > 0.0f)
        snprintf(out, size, "%d%% / %dRPM", static_cast<int>(percent), static_cast<int>(rpm));
    else if (percent > 0.0f)
        snprintf(out, size, "%d%%", static_cast<int>(percent));
    else
        snprintf(out, size, "N/A");
}

void formatShaderUnits(char* out, size_t size, int cores, int vertexUnits, int pixelUnits)
{
    if (cores == -1)
        snprintf(out, size, "n/a");
    else if (cores > 0)
        snprintf(out, size, "%d", cores);
    else if (cores == 0 && vertexUnits == -2)
        snprintf(out, size, "Arr.vp,%dpp", pixelUnits);
    else if (cores == 0)
        snprintf(out, size, "%dvp,%dpp", vertexUnits, pixelUnits);
    else
        snprintf(out, size, "n/a");
}

void formatTdp(char* out, size_t size, int watts)
{
    if (watts != 0)
        snprintf(out, size, "%dW", watts);
    else
        snprintf(out, size, "N/A");
}

void formatMemoryType(char* out, size_t size, const char* typeName, int busBits)
{
    if (present(typeName) && busBits != 0)
        snprintf(out, size, "%s, %d-bit", typeName, busBits);
    else if (present(typeName))
        snprintf(out, size, "%s", typeName);
    else if (busBits != 0)
        snprintf(out, size, "%d-bit", busBits);
    else
        snprintf(out, size, "N/A");
}

void formatOpenGlSummary(char* out, size_t size, int major, int minor, const char* glslVersion, int extensions,
                         int glExtensions, int wglExtensions)
{
    const double glsl = glslVersion ? strtod(glslVersion, nullptr) : 0.0;
    snprintf(out, size, "Ver: %d.%d (GLSL: %.2f) - Extensions: %d (GL=%d, WGL=%d)", major, minor, glsl, extensions,
             glExtensions, wglExtensions);
}

void formatOpenClSummary(char* summary, size_t summarySize, char* deviceCount, size_t countSize,
                         const ComputeFacts& facts)
{
    if (facts.clPlatformCount < 1) {
        snprintf(summary, summarySize, "No OpenCL support  :(");
        snprintf(deviceCount, countSize, "0");
        return;
    }
    snprintf(deviceCount, countSize, "%d", facts.clDeviceTotal);
    if (facts.clPlatform0HasGpu)
        snprintf(summary, summarySize, "%s - CU: %d @ %dMHz (GPU)", facts.clPlatform0Version,
                 facts.clPlatform0FirstGpu.computeUnits, facts.clPlatform0FirstGpu.clockMHz);
    else if (facts.clPlatform0DeviceCount > 0)
        snprintf(summary, summarySize, "%s - CU: %d @ %dMHz (CPU)", facts.clPlatform0Version,
                 facts.clPlatform0FirstDevice.computeUnits, facts.clPlatform0FirstDevice.clockMHz);
    else
        snprintf(summary, summarySize, "No OpenCL device detected :(");
}

void formatCudaSummary(char* out, size_t size, const ComputeFacts& facts)
{
    if (facts.cudaDeviceCount > 0)
        snprintf(out, size, "Compute Capability:%d.%d - CUDA SM: %d @ %dMHz", facts.cuda0Major, facts.cuda0Minor,
                 facts.cuda0MultiProcessors, facts.cuda0ClockKHz / 1000);
    else
        snprintf(out, size, "No CUDA support");
}

ComputeCheckboxes computeCheckboxes(const ComputeFacts& facts, int physxVersion, bool physxHardware)
{
    ComputeCheckboxes boxes;
    snprintf(boxes.openClText, sizeof boxes.openClText, "OpenCL");
    if (facts.clPlatformCount > 0) {
        if (facts.clAnyCpu) {
            boxes.openClChecked = true;
            snprintf(boxes.openClText, sizeof boxes.openClText, "OpenCL(CPU)");
        }
        if (facts.clAnyGpu) {
            boxes.openClChecked = true;
            snprintf(boxes.openClText, sizeof boxes.openClText, "OpenCL(GPU)");
        }
    }
    boxes.cudaChecked = facts.cudaDeviceCount != 0;
    if (physxVersion <= 0)
        snprintf(boxes.physxText, sizeof boxes.physxText, "PhysX(n.a.)");
    else
        snprintf(boxes.physxText, sizeof boxes.physxText, "PhysX(%d)", physxVersion);
    boxes.physxChecked = physxHardware;
    return boxes;
}

void fillAdapterLive(PageFacade& engine, PageFill* fill)
{
    const int kind = engine.getVendorKind();
    char text[64];
    // The classic calls first; then the newer interfaces fill what they left empty.
    float percent = 0.0f, rpm = 0.0f;
    const bool fan = (kind == kVendorNvidia || kind == kVendorAmd) && engine.getFanSpeed(0, &percent, &rpm);
    ClassicLoads loads;
    if (kind == kVendorNvidia)
        loads = readLoads(engine);
    Pelicornm::LiveSensors live;
    if (kind == kVendorNvidia || kind == kVendorAmd)
        engine.readLiveSensors(0, &live);
    if (kind == kVendorNvidia || kind == kVendorAmd) {
        if (fan && percent > 0.0f)
            formatFanText(text, sizeof text, percent, rpm);
        else if (live.fanPercent.present() && live.fanPercent.value > 0.0)
            formatFanText(text, sizeof text, static_cast<float>(live.fanPercent.value),
                          live.fanRpm.present() ? static_cast<float>(live.fanRpm.value) : 0.0f);
        else
            snprintf(text, sizeof text, "N/A");
        fill->set(IDC_ADAPTER_FAN, "%s", text);
    }
    if (kind == kVendorNvidia)
        writeLoads(loads, fill, &live);
    if (kind == kVendorNvidia || kind == kVendorAmd) {
        float topGpu = 0.0f, topMem = 0.0f, topShader = 0.0f, topVolt = 0.0f;
        const int states = engine.getPerfStateCount(0);
        for (int i = 0; i < states; ++i) {
            float g = 0.0f, m = 0.0f, s = 0.0f, v = 0.0f;
            if (!engine.getPerfState(0, i, &g, &m, &s, &v))
                continue;
            if (g > topGpu) topGpu = g;
            if (m > topMem) topMem = m;
            if (s > topShader) topShader = s;
            if (v > topVolt) topVolt = v;
        }
        // Without a state table the current clocks of the newer interfaces.
        if (topGpu <= 0.0f && live.gpuClockMHz.present()) topGpu = static_cast<float>(live.gpuClockMHz.value);
        if (topMem <= 0.0f && live.memoryClockMHz.present()) topMem = static_cast<float>(live.memoryClockMHz.value);
        if (topShader <= 0.0f && states <= 0 && live.smClockMHz.present())
            topShader = static_cast<float>(live.smClockMHz.value);
        fill->set(IDC_ADAPTER_GPU_CLOCK, "%.1fMHz", topGpu);
        fill->set(IDC_ADAPTER_MEM_CLOCK, "%.1fMHz", topMem);
        if (kind == kVendorNvidia)
            fill->set(IDC_ADAPTER_SHADER_CLOCK, "%.1fMHz", topShader);
        fill->set(IDC_ADAPTER_VCORE, "%.3fV", topVolt);
    } else {
        fill->set(IDC_ADAPTER_GPU_CLOCK, "N/A");
        fill->set(IDC_ADAPTER_MEM_CLOCK, "N/A");
        fill->set(IDC_ADAPTER_SHADER_CLOCK, "N/A");
        fill->set(IDC_ADAPTER_VCORE, "N/A");
    }
}

void fillAdapterProbeFields(PageFacade& engine, const ComputeFacts& facts, const AdapterFactsReady& ready,
                            PageFill* fill)
{
    if (!engine.isPrimaryAdapterFound()) {
        if (ready.openGl)
            fill->set(IDC_ADAPTER_OPENGL, "Core: %d.%d", engine.getGlVersionMajor(), engine.getGlVersionMinor());
        else
            fill->set(IDC_ADAPTER_OPENGL, "%s", kPendingFieldText);
        return;
    }
    char text[kPageTextSize];
    // 17. OpenGL
    if (ready.openGl) {
        formatOpenGlSummary(text, sizeof text, engine.getGlVersionMajor(), engine.getGlVersionMinor(),
                            engine.getGlslVersionString(), engine.getExtensionCount(), engine.getGlExtensionCount(),
                            engine.getWglExtensionCount());
        fill->set(IDC_ADAPTER_OPENGL, "%s", text);
    } else {
        fill->set(IDC_ADAPTER_OPENGL, "%s", kPendingFieldText);
    }
    // 18. OpenCL
    if (ready.openCl) {
        char count[32];
        formatOpenClSummary(text, sizeof text, count, sizeof count, facts);
        fill->set(IDC_ADAPTER_CL_DEVICES, "%s", count);
        fill->set(IDC_ADAPTER_OPENCL, "%s", text);
    } else {
        fill->set(IDC_ADAPTER_CL_DEVICES, "%s", kPendingFieldText);
        fill->set(IDC_ADAPTER_OPENCL, "%s", kPendingFieldText);
    }
    // 19. CUDA
    if (ready.cuda) {
        formatCudaSummary(text, sizeof text, facts);
        fill->set(IDC_ADAPTER_CUDA, "%s", text);
    } else {
        fill->set(IDC_ADAPTER_CUDA, "%s", kPendingFieldText);
    }
}

void fillAdapter(PageFacade& engine, const ComputeFacts& facts, PageFill* fill, AdapterFillResult* result,
                 const AdapterFactsReady& ready)
{
    char text[kPageTextSize];
    if (!engine.isPrimaryAdapterFound()) {
        result->rendererName[0] = '\0';
        fill->set(IDC_ADAPTER_RENDERER, "%s", "");
        snprintf(result->driverText, sizeof result->driverText, "%s", driverTextOf(engine).c_str());
        fill->set(IDC_ADAPTER_DRIVER, "%s", result->driverText);
        for (int id : {IDC_ADAPTER_DEVICE_ID, IDC_ADAPTER_CODENAME, IDC_ADAPTER_MEM_SIZE, IDC_ADAPTER_SHADERS,
                       IDC_ADAPTER_BIOS})
            fill->set(id, "%s", "");
        fillAdapterProbeFields(engine, facts, ready, fill);
        for (int id : {IDC_ADAPTER_OPENCL, IDC_ADAPTER_CL_DEVICES, IDC_ADAPTER_CUDA, IDC_ADAPTER_TEMPERATURE})
            fill->set(id, "%s", "");
        result->titleTemperatureEnabled = false;
        return;
    }

    const int kind = engine.getVendorKind();
    // 1. the shader clock only for NVIDIA
    fill->enable(IDC_ADAPTER_SHADER_CLOCK_LABEL, kind == kVendorNvidia);
    fill->enable(IDC_ADAPTER_SHADER_CLOCK, kind == kVendorNvidia);
    // 2. live values
    fillAdapterLive(engine, fill);
    // 3. group caption
    formatAdapterGroupCaption(text, sizeof text, kind, engine.getPhysicalGpuCount(), engine.getLogicalGpuCount(),
                              engine.getAdlAdapterCount());
    fill->set(IDC_ADAPTER_GROUP, "%s", text);
    // 4. renderer
    snprintf(result->rendererName, sizeof result->rendererName, "%s", orEmpty(engine.getPrimaryGpuName()));
    fill->set(IDC_ADAPTER_RENDERER, "%s", result->rendererName);
    // 5. driver
    snprintf(result->driverText, sizeof result->driverText, "%s", driverTextOf(engine).c_str());
    fill->set(IDC_ADAPTER_DRIVER, "%s", result->driverText);
    // 6. codename
    fill->set(IDC_ADAPTER_CODENAME, "%s", orEmpty(engine.getPrimaryGpuCodename()));
    // 7. fan, once (left as it is when the read fails)
    {
        float percent = 0.0f, rpm = 0.0f;
        if (engine.getFanSpeed(0, &percent, &rpm)) {
            formatFanText(text, sizeof text, percent, rpm);
            fill->set(IDC_ADAPTER_FAN, "%s", text);
        }
    }
    // 8. loads
    fillLoads(engine, fill);
    if (kind != kVendorNvidia) {
        for (int id : {IDC_ADAPTER_GPU_LOAD, IDC_ADAPTER_MEM_LOAD, IDC_ADAPTER_MCU_LOAD, IDC_ADAPTER_GPU_LOAD_LABEL,
                       IDC_ADAPTER_MEM_LOAD_LABEL, IDC_ADAPTER_MCU_LOAD_LABEL})
            fill->enable(id, false);
    }
    // 9. shader units
    fill->set(IDC_ADAPTER_SHADERS_LABEL, "Shader cores");
    formatShaderUnits(text, sizeof text, engine.getShaderCoreCount(), engine.getVertexShaderUnitCount(),
                      engine.getPixelShaderUnitCount());
    fill->set(IDC_ADAPTER_SHADERS, "%s", text);
    // 10. TDP
    formatTdp(text, sizeof text, engine.getTdpWatts());
    fill->set(IDC_ADAPTER_TDP, "%s", text);
    // 11. memory size
    fill->set(IDC_ADAPTER_MEM_SIZE, "%dMB", engine.getGpuMemorySizeMB(0));
    // 12. memory type and bus width
    if (kind == kVendorNvidia) {
        int bits = 0;
        if (!engine.getGpuMemoryBus(0, &bits))
            bits = 0;
        formatMemoryType(text, sizeof text, engine.getGpuMemoryTypeName(0), bits);
        fill->set(IDC_ADAPTER_MEM_TYPE, "%s", text);
    } else if (present(engine.getPrimaryDbMemoryType())) {
        // Other makers' libraries name no memory type: the GPU database's,
        // unless the GPU's own record has one.
        int bits = 0;
        if (!engine.getGpuMemoryBus(0, &bits) || bits == 0)
            bits = engine.getPrimaryDbMemoryBusWidth();
        const char* type = engine.getGpuMemoryTypeName(0);
        formatMemoryType(text, sizeof text, present(type) ? type : engine.getPrimaryDbMemoryType(), bits);
        fill->set(IDC_ADAPTER_MEM_TYPE, "%s", text);
    } else {
        fill->enable(IDC_ADAPTER_MEM_TYPE, false);
        fill->enable(IDC_ADAPTER_MEM_TYPE_LABEL, false);
    }
    // 13. BIOS
    const char* bios = engine.getGpuBiosString(0);
    fill->set(IDC_ADAPTER_BIOS, "%s", bios ? bios : orEmpty(engine.getBiosVersion()));
    // 14. IDs
    fill->set(IDC_ADAPTER_DEVICE_ID, "%.4X-%.4X", static_cast<unsigned>(engine.getVendorId()),
              static_cast<unsigned>(engine.getDeviceId()));
    // 15. board maker
    formatBoardMaker(text, sizeof text, engine.getSubVendorId(), engine.getSubDeviceId());
    fill->set(IDC_ADAPTER_SUBDEVICE_ID, "%s", text);
    // 16. temperature
    if (engine.getGpuTemperatureForTitle(0) != 0.0f) {
        const float t = engine.updateTitleTemperature(0);
        fill->set(IDC_ADAPTER_TEMPERATURE, "%.1f\xB0" "C / %.1f\xB0" "F", t, t * 1.8 + 32.0);
        result->titleTemperatureEnabled = true;
    } else {
        fill->set(IDC_ADAPTER_TEMPERATURE, "not available :(");
        result->titleTemperatureEnabled = false;
    }
    // 17 to 19. OpenGL, OpenCL, CUDA
    fillAdapterProbeFields(engine, facts, ready, fill);
}

} // namespace quarvel

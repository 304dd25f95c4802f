// The facade: lifecycle, snapshot and the getters over the engine core.
#include "Pelicor.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "adapter/AdapterDiscovery.h"
#include "amd/AmdBackend.h"
#include "core/EngineCore.h"
#include "core/RenderWindow.h"
#include "core/TextField.h"
#include "gpudb/GpuDb.h"
#include "gpudb/GpuDbLookup.h"
#include "nvidia/NvidiaBackend.h"
#include "opencl/ClInventory.h"
#include "opengl/GlProbe.h"
#include "system/SystemInfo.h"

using namespace Pelicornm;

namespace {

Pelicor* g_instance = nullptr;
const char kProbeWindowClass[] = "kdDummyRW";

bool containsText(const char* haystack, const char* needle) {
    return haystack && needle && std::strstr(haystack, needle) != nullptr;
}

}  // namespace

Pelicor::Pelicor() = default;
Pelicor::~Pelicor() = default;

Pelicor* Pelicor::getInstance() {
    if (g_instance) return g_instance;
    // Nothing here may throw: when memory runs out the answer is null.
    Pelicor* p = new (std::nothrow) Pelicor();
    if (!p) return nullptr;
    std::unique_ptr<RenderWindow> rw(new (std::nothrow) RenderWindow());
    RenderWindow* window = rw.get();
    bool ok = window && window->core();
    if (ok) {
        try {
            p->renderWindows_.push_back(std::move(rw));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        delete p;
        return nullptr;
    }
    p->renderWindow_ = window;
    g_instance = p;
    return g_instance;
}

EngineCore* Pelicor::core() const { return renderWindow_ ? renderWindow_->core() : nullptr; }

GpuList* Pelicor::gpuList() const { return renderWindow_ ? &renderWindow_->gpus() : nullptr; }

Pelicor::GpuRecord* Pelicor::gpu(int index) const {
    GpuList* list = gpuList();
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------- lifecycle

void* Pelicor::openProbeWindow(int x, int y, int width, int height) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    if (probeWindow_) closeProbeWindow();  // left by an earlier init that found no primary adapter
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = inst;
    wc.lpszClassName = kProbeWindowClass;
    RegisterClassA(&wc);
    probeWindow_ = CreateWindowExA(0, kProbeWindowClass, kProbeWindowClass,
                                   WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                                   nullptr, inst, nullptr);
    return probeWindow_;
}

void Pelicor::closeProbeWindow() {
    if (probeWindow_) DestroyWindow(static_cast<HWND>(probeWindow_));
    probeWindow_ = nullptr;
    UnregisterClassA(kProbeWindowClass, GetModuleHandleA(nullptr));
}

// The steps after the render window's creation, with or without the OpenGL
// part (glPending_).
bool Pelicor::finishInit() {
    EngineCore& c = *core();
    if (!glPending_) {
        c.win.dcOwnedByWindow = true;
        maxMsaaSamples_ = renderWindow_->getMaxSamples();
    }
    isVista_ = containsText(c.sys.osDescription, "Vista");
    readPhysxFacts(&physxVersion_, &physxOnGpu_);
    primaryAdapterFound_ = c.display.found;
    if (!primaryAdapterFound_) return true;
    initialised_ = true;
    takeAdapterSnapshot();
    if (!glPending_) takeGlSnapshot();
    return true;
}

bool Pelicor::init(int x, int y, int width, int height, int glMajor, int glMinor) {
    if (initialised_) return true;
    if (!renderWindow_ || !renderWindow_->core()) return false;
    void* window = openProbeWindow(x, y, width, height);
    if (!renderWindow_->create(window, 32, 32, 32, 24, 8, 0, glMajor, glMinor)) {
        closeProbeWindow();
        return false;
    }
    glPending_ = false;
    return finishInit();
}

bool Pelicor::initAdapters(int x, int y, int width, int height, int glMajor, int glMinor) {
    if (initialised_) return true;
    if (!renderWindow_ || !renderWindow_->core()) return false;
    void* window = openProbeWindow(x, y, width, height);
    if (!renderWindow_->createAdapters(window, 32, 32, 32, 24, 8, 0, glMajor, glMinor)) {
        closeProbeWindow();
        return false;
    }
    glPending_ = core()->display.found;
    if (glPending_) {
        renderWindow_->readAdapterRegistry();
    } else if (renderWindow_->createGl()) {
        // Without a primary adapter there is little to show before the
        // OpenGL facts: init's order, at once.
        renderWindow_->readAdapterRegistry();
    }
    return finishInit();
}

void Pelicor::probeOpenGl() {
    if (!glPending_) return;
    renderWindow_->createGl();
    core()->win.dcOwnedByWindow = true;
    maxMsaaSamples_ = renderWindow_->getMaxSamples();
    takeGlSnapshot();
    releaseCurrentGlContext(*core());
    glPending_ = false;
}

bool Pelicor::initDefaultWindow(int glMajor, int glMinor) { return init(2, 2, 2, 2, glMajor, glMinor); }

bool Pelicor::shutdown() {
    if (!initialised_) return false;
    releaseOpenCl();
    for (auto& rw : renderWindows_) rw->release();
    renderWindows_.clear();
    renderWindow_ = nullptr;
    closeProbeWindow();
    initialised_ = false;
    if (g_instance == this) g_instance = nullptr;
    delete this;
    return true;
}

bool Pelicor::sortGpusByBusId() {
    GpuList* list = gpuList();
    if (!list || list->empty()) return false;
    // Adjacent swaps of strictly greater neighbours: equal bus IDs keep their
    // discovery order and every record stays in the list exactly once.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < list->size(); ++i) {
            if ((*list)[i - 1]->busId > (*list)[i]->busId) {
                std::swap((*list)[i - 1], (*list)[i]);
                swapped = true;
            }
        }
    }
    return true;
}

// ----------------------------------------------------------------- snapshot

void Pelicor::takeSnapshot() {
    takeAdapterSnapshot();
    takeGlSnapshot();
}

void Pelicor::takeAdapterSnapshot() {
    EngineCore& c = *core();
    const int vendor = c.display.vendorId;
    const int device = c.display.deviceId;

    GpuPciKey key;
    key.vendorId = vendor;
    key.deviceId = device;
    key.revisionId = c.display.revisionId;
    key.subVendorId = c.display.subVendorId;
    key.subDeviceId = c.display.subDeviceId;
    lookupGpuDb(key, &primaryDb_);
    primaryDbIndex_ = primaryDb_.classicRow;
    primaryGpuName_ = primaryDb_.source != kGpuDbSourceNone ? primaryDb_.name : c.display.deviceString;

    char text[1024];
    driverDescription_ = "unknown";
    const AdapterStrings& a = c.adapter;
    if (c.vendorKind == kGpuVendorNvidia && c.cpl.displayDriver[0]) {
        if (a.glDriverName[0])
            formatText(text, sizeof(text), "Forceware %s (%s) - GL:%s", c.cpl.displayDriver, a.driverDate,
                       a.glDriverName);
        else
            formatText(text, sizeof(text), "Forceware %s (%s)", c.cpl.displayDriver, a.driverDate);
        driverDescription_ = text;
    } else if (c.vendorKind == kGpuVendorAmd && a.catalystVersion[0]) {
        if (a.glDriverName[0])
            formatText(text, sizeof(text), "%s - Catalyst %s (%s) - GL:%s", a.driverVersion, a.catalystVersion,
                       a.driverDate, a.glDriverName);
        else
            formatText(text, sizeof(text), "%s - Catalyst %s (%s)", a.driverVersion, a.catalystVersion,
                       a.driverDate);
        driverDescription_ = text;
    } else if (a.driverVersion[0]) {
        if (a.glDriverName[0])
            formatText(text, sizeof(text), "%s (%s) - GL:%s", a.driverVersion, a.driverDate, a.glDriverName);
        else
            formatText(text, sizeof(text), "%s (%s)", a.driverVersion, a.driverDate);
        driverDescription_ = text;
    }

    const bool hasCodename = primaryDb_.source == kGpuDbSourceClassic || primaryDb_.codename[0] != '\0';
    primaryGpuCodename_ = hasCodename ? primaryDb_.codename : "n.a.";

    if (primaryDb_.source == kGpuDbSourceClassic || primaryDb_.source == kGpuDbSourceModern) {
        unifiedShaderUnits_ = primaryDb_.unifiedShaderUnits;
        vertexShaderUnits_ = primaryDb_.vertexShaderUnits;
        pixelShaderUnits_ = primaryDb_.pixelShaderUnits;
        textureUnits_ = primaryDb_.textureUnits;
        ropCount_ = primaryDb_.ropCount;
        tdpWatts_ = primaryDb_.tdpWatts;
    }

    // Registry sizes are unsigned bytes; cards of 2 GB and more stay positive
    // and a garbage 8-byte value cannot wrap to a negative count.
    const int registryMB = registryMegabytes(c.adapter.registryMemorySize);
    if (c.vendorKind == kGpuVendorNvidia) {
        if (c.nvapi.physicalGpuCount > 0 && c.nvapi.gpus[0].physicalFrameBufferKB != 0)
            videoMemoryMB_ = c.nvapi.gpus[0].physicalFrameBufferKB / 1024;
        else if (c.cpl.videoMemoryMB > 0)
            videoMemoryMB_ = c.cpl.videoMemoryMB;
        else
            videoMemoryMB_ = registryMB;
    } else {
        videoMemoryMB_ = registryMB;
    }

    biosVersion_ = "n.a.";
    if (a.biosString[0]) {
        const char* v = std::strstr(a.biosString, "Version");
        biosVersion_ = v ? v + 7 : a.biosString;
    }

    vendorId_ = vendor;
    deviceId_ = device;

    physicalGpuCount_ = 1;
    if (c.vendorKind == kGpuVendorNvidia) {
        logicalGpuCount_ = c.nvapi.logicalGpuCount;
        physicalGpuCount_ = c.nvapi.physicalGpuCount != 0 ? c.nvapi.physicalGpuCount : c.cpl.gpuCount;
    } else if (c.vendorKind == kGpuVendorAmd) {
        physicalGpuCount_ = logicalGpuCount_ = c.adl.multiGpuAdapterCount;
    }
    if (physicalGpuCount_ == 0) physicalGpuCount_ = 1;

    cpuName_ = c.sys.cpuName;
    osDescription_ = c.sys.osDescription;
}

void Pelicor::takeGlSnapshot() {
    EngineCore& c = *core();
    textureArraysAndBuffers_ = c.hasCapability(30) && c.hasCapability(31);
    glMajor_ = c.gl.versionMajor;
    glMinor_ = c.gl.versionMinor;
    limits_ = c.gl.limits;
    tess_ = c.gl.tess;
    if (c.gl.versionString[0]) glVersionString_ = c.gl.versionString;
    if (c.gl.glslVersionString[0]) glslVersionString_ = c.gl.glslVersionString;
    maxMsaaSamples_ = renderWindow_->getMaxSamples();
    currentSamples_ = renderWindow_->readCurrentSamples();
    extensions_ = c.gl.extensions;
    glExtensionCount_ = c.gl.glExtensionCount;
    wglExtensionCount_ = c.gl.wglExtensionCount;
}

// ------------------------------------------------------- primary adapter

int Pelicor::getVendorKind() const { return core() ? core()->vendorKind : 0; }
int Pelicor::getSubVendorId() const { return core() ? core()->display.subVendorId : -1; }
int Pelicor::getSubDeviceId() const { return core() ? core()->display.subDeviceId : -1; }

int Pelicor::getShaderCoreCount() const {
    const EngineCore* c = core();
    if (c && c->vendorKind == kGpuVendorNvidia && c->nvapi.physicalGpuCount > 0) {
        if (GpuList* list = gpuList()) {
            for (const auto& g : *list) {
                if (g->backend == kBackendNvapi && g->nvGpuHandle == c->nvapi.physicalGpus[0]) {
                    if (g->coreCount != 0) return g->coreCount;
                    break;
                }
            }
        }
    }
    return unifiedShaderUnits_;
}

const char* Pelicor::getDbRendererName() const {
    return primaryDb_.source != kGpuDbSourceNone ? primaryDb_.dbName : getDbFullName(vendorId_, -1);
}
const char* Pelicor::getDisplayDeviceString() const { return core() ? core()->display.deviceString : ""; }
const char* Pelicor::getDeviceDescription() const { return core() ? core()->adapter.deviceDescription : ""; }
const char* Pelicor::getAdapterString() const { return core() ? core()->adapter.adapterString : ""; }
const char* Pelicor::getDriverVersionString() const { return core() ? core()->adapter.driverVersion : ""; }
const char* Pelicor::getDriverDate() const { return core() ? core()->adapter.driverDate : ""; }
const char* Pelicor::getCatalystVersion() const { return core() ? core()->adapter.catalystVersion : ""; }
const char* Pelicor::getCatalystReleaseVersion() const {
    return core() ? core()->adapter.catalystReleaseVersion : "";
}

// ------------------------------------------------------------------ OpenGL

const char* Pelicor::getGlVendor() const { return core() ? core()->adapter.glVendor : ""; }
const char* Pelicor::getGlRenderer() const { return core() ? core()->adapter.glRenderer : ""; }
const char* Pelicor::getGlVersionString() const { return glVersionString_.c_str(); }
const char* Pelicor::getGlslVersionString() const { return glslVersionString_.c_str(); }
int Pelicor::getGlVersionMajor() const { return glMajor_; }
int Pelicor::getGlVersionMinor() const { return glMinor_; }
bool Pelicor::hasCapability(int cap) const { return core() && core()->hasCapability(cap); }

bool Pelicor::isExtensionSupported(const char* name) const {
    if (!name) return false;
    for (const auto& e : extensions_)
        if (std::strncmp(e.c_str(), name, 127) == 0) return true;
    return false;
}

int Pelicor::getExtensionCount() const { return static_cast<int>(extensions_.size()); }
int Pelicor::getGlExtensionCount() const { return glExtensionCount_; }
int Pelicor::getWglExtensionCount() const { return wglExtensionCount_; }

const char* Pelicor::getExtensionName(int i) const {
    if (i < 0 || i >= static_cast<int>(extensions_.size())) return nullptr;
    return extensions_[static_cast<size_t>(i)].c_str();
}

int Pelicor::getMsaaModeCount() const { return core() ? static_cast<int>(core()->gl.msaa.size()) : 0; }

int Pelicor::getMsaaModeSamples(int i) const {
    if (!core() || i < 0 || i >= static_cast<int>(core()->gl.msaa.size())) return 0;
    return core()->gl.msaa[static_cast<size_t>(i)].samples;
}

bool Pelicor::isGlContextReady() const { return core() && core()->win.contextReady; }
bool Pelicor::isArbContextCreated() const { return renderWindow_ && renderWindow_->arbContextCreated; }

int Pelicor::getMaxTextureUnits() const { return limits_.maxTextureUnits; }
int Pelicor::getMaxVertexTextureImageUnits() const { return limits_.maxVertexTextureImageUnits; }
int Pelicor::getMaxTextureImageUnits() const { return limits_.maxTextureImageUnits; }
int Pelicor::getMaxGeometryTextureImageUnits() const { return limits_.maxGeometryTextureImageUnits; }
int Pelicor::getMaxTextureSize() const { return limits_.maxTextureSize; }
float Pelicor::getMaxAnisotropy() const { return limits_.maxAnisotropy; }
int Pelicor::getMaxDrawBuffers() const { return limits_.maxDrawBuffers; }
int Pelicor::getMaxVertexUniformComponents() const { return limits_.maxVertexUniformComponents; }
int Pelicor::getMaxFragmentUniformComponents() const { return limits_.maxFragmentUniformComponents; }
int Pelicor::getMaxGeometryUniformComponents() const { return limits_.maxGeometryUniformComponents; }
int Pelicor::getMaxVaryingFloats() const { return limits_.maxVaryingFloats; }
int Pelicor::getMaxVertexAttribs() const { return limits_.maxVertexAttribs; }
float Pelicor::getMaxPointSize() const { return limits_.maxPointSize; }
int Pelicor::getMaxLights() const { return limits_.maxLights; }
int Pelicor::getMaxViewportSize() const { return limits_.maxViewportSize; }
int Pelicor::getMaxArrayTextureLayers() const { return limits_.maxArrayTextureLayers; }
int Pelicor::getMaxTextureBufferSize() const { return limits_.maxTextureBufferSize; }
int Pelicor::getMaxVertexBindableUniforms() const { return limits_.maxVertexBindableUniforms; }
int Pelicor::getMaxFragmentBindableUniforms() const { return limits_.maxFragmentBindableUniforms; }
int Pelicor::getMaxGeometryBindableUniforms() const { return limits_.maxGeometryBindableUniforms; }
int Pelicor::getMaxTessControlTextureImageUnits() const { return tess_.maxTessControlTextureImageUnits; }
int Pelicor::getMaxTessEvaluationTextureImageUnits() const { return tess_.maxTessEvaluationTextureImageUnits; }
double Pelicor::getMaxTessGenLevel() const { return static_cast<double>(tess_.maxTessGenLevel); }
int Pelicor::getMaxTessControlUniformComponents() const { return tess_.maxTessControlUniformComponents; }
int Pelicor::getMaxTessEvaluationUniformComponents() const {
    return tess_.maxTessEvaluationUniformComponents;
}

bool Pelicor::hasNvxGpuMemoryInfo() const { return isExtensionSupported("GL_NVX_gpu_memory_info"); }
int Pelicor::getNvxDedicatedVideoMemoryKB() const { return queryGlInteger(0x9047); }
int Pelicor::getNvxTotalAvailableMemoryKB() const { return queryGlInteger(0x9048); }
int Pelicor::getNvxCurrentAvailableMemoryKB() const { return queryGlInteger(0x9049); }
int Pelicor::getNvxEvictionCount() const { return queryGlInteger(0x904A); }
int Pelicor::getNvxEvictedMemoryKB() const { return queryGlInteger(0x904B); }

// ------------------------------------------------------------------ per GPU

int Pelicor::getGpuCount() const { return gpuList() ? static_cast<int>(gpuList()->size()) : 0; }

int Pelicor::getGpuBusId(int index) const {
    const GpuRecord* g = gpu(index);
    return g ? g->busId : -1;
}

int Pelicor::getGpuBackend(int index) const {
    const GpuRecord* g = gpu(index);
    return g ? g->backend : kBackendNone;
}

const char* Pelicor::getGpuName(int i) const { return gpu(i) ? gpu(i)->name : nullptr; }
const char* Pelicor::getGpuCodename(int i) const { return gpu(i) ? gpu(i)->codename : nullptr; }
const char* Pelicor::getGpuBiosString(int i) const { return gpu(i) ? gpu(i)->biosString : nullptr; }
const char* Pelicor::getGpuDriverString(int i) const { return gpu(i) ? gpu(i)->driverVersion : nullptr; }
const char* Pelicor::getGpuDriverDate(int i) const { return gpu(i) ? gpu(i)->driverDate : nullptr; }
const char* Pelicor::getGpuCatalystVersion(int i) const { return gpu(i) ? gpu(i)->catalystVersion : nullptr; }
const char* Pelicor::getGpuCatalystReleaseVersion(int i) const {
    return gpu(i) ? gpu(i)->catalystReleaseVersion : nullptr;
}
int Pelicor::getGpuMemorySizeMB(int i) const { return gpu(i) ? gpu(i)->memorySizeMB : 0; }
// The vendor library's memory type; where it gives none, the database's.
const char* Pelicor::getGpuMemoryTypeName(int i) const {
    const GpuRecord* g = gpu(i);
    if (!g) return nullptr;
    const bool none = g->memoryTypeName[0] == '\0' || std::strcmp(g->memoryTypeName, "unknown") == 0;
    if (none) {
        const GpuDbInfo& db = gpuRecordDbInfo(*g);
        if (db.memoryType[0]) return db.memoryType;
    }
    return g->memoryTypeName;
}

const char* Pelicor::getGpuArchitecture(int i) const { return gpu(i) ? gpuRecordDbInfo(*gpu(i)).architecture : ""; }
int Pelicor::getGpuLaunchYear(int i) const { return gpu(i) ? gpuRecordDbInfo(*gpu(i)).launchYear : 0; }

bool Pelicor::getGpuMemoryBus(int index, int* busWidthBits, char* locationText) const {
    const GpuRecord* g = gpu(index);
    if (!g) return false;
    // The vendor library's width; where it gives none, the database's.
    if (busWidthBits) *busWidthBits = g->memoryBusWidth != 0 ? g->memoryBusWidth : gpuRecordDbInfo(*g).memoryBusWidth;
    if (locationText) {
        const char* text = "Unknown";
        switch (g->memoryLocation) {
        case 1: text = "GPU dedicated"; break;
        case 2: text = "Sys shared"; break;
        case 3: text = "Sys dedicated"; break;
        default: break;
        }
        copyText(locationText, std::strlen(text) + 1, text);
    }
    return true;
}

namespace {
void copyTemperatures(const TemperatureReading* t, float TemperatureReading::*field, float* gpuC,
                      float* boardC, float* memoryC, float* powerSupplyC) {
    if (gpuC) *gpuC = t[kTempGpu].*field;
    if (boardC) *boardC = t[kTempBoard].*field;
    if (memoryC) *memoryC = t[kTempMemory].*field;
    if (powerSupplyC) *powerSupplyC = t[kTempPowerSupply].*field;
}
}  // namespace

bool Pelicor::getGpuTemperatures(int index, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    g->answeredReadings &= ~kReadingTemperatures;
    if (g->backend == kBackendNvapi) {
        if (!readNvidiaTemperatures(*core(), *g)) return false;
        g->answeredReadings |= kReadingTemperatures;
    } else if (g->backend == kBackendAdl) {
        // The current values count whatever ADL answered.
        if (readAmdTemperature(*core(), *g)) g->answeredReadings |= kReadingTemperatures;
    } else {
        return false;
    }
    copyTemperatures(g->temperatures, &TemperatureReading::current, gpuC, boardC, memoryC, powerSupplyC);
    return true;
}

bool Pelicor::isGpuReadingAnswered(int index, unsigned reading) const {
    const GpuRecord* g = gpu(index);
    return g && reading != 0 && (g->answeredReadings & reading) == reading;
}

bool Pelicor::getGpuMinTemperatures(int index, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    for (auto& t : g->temperatures)
        if (t.current < t.min) t.min = t.current;
    copyTemperatures(g->temperatures, &TemperatureReading::min, gpuC, boardC, memoryC, powerSupplyC);
    return true;
}

bool Pelicor::getGpuMaxTemperatures(int index, float* gpuC, float* boardC, float* memoryC, float* powerSupplyC) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    for (auto& t : g->temperatures)
        if (t.current > t.max) t.max = t.current;
    copyTemperatures(g->temperatures, &TemperatureReading::max, gpuC, boardC, memoryC, powerSupplyC);
    return true;
}

bool Pelicor::getGpuPciIds(int index, int* vendorId, int* deviceId, int* subVendorId, int* subDeviceId) const {
    const GpuRecord* g = gpu(index);
    if (!g) return false;
    if (vendorId) *vendorId = g->vendorId;
    if (deviceId) *deviceId = g->deviceId;
    if (subVendorId) *subVendorId = g->subVendorId;
    if (subDeviceId) *subDeviceId = g->subDeviceId;
    return true;
}

int Pelicor::getPerfStateCount(int index) const {
    const GpuRecord* g = gpu(index);
    return g ? g->perfStateCount : 0;
}

bool Pelicor::getPerfState(int index, int state, int* stateId, float* gpuMHz, float* memMHz, float* shaderMHz,
                           float* voltage) {
    GpuRecord* g = gpu(index);
    if (!g || !refreshPerfStates(index) || state < 0 || state >= g->perfStateCount ||
        state >= static_cast<int>(g->perfStates.size()))
        return false;
    const PerfState& p = g->perfStates[static_cast<size_t>(state)];
    if (stateId) *stateId = p.stateId;
    if (gpuMHz) *gpuMHz = p.gpuClockMHz;
    if (memMHz) *memMHz = p.memoryClockMHz;
    if (shaderMHz) *shaderMHz = p.shaderClockMHz;
    if (voltage) *voltage = p.voltage;
    return true;
}

bool Pelicor::refreshPerfStates(int index) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    if (g->backend == kBackendNvapi) return readNvidiaPerfStates(*core(), *g);
    if (g->backend == kBackendAdl) return readAmdPerfLevels(*core(), *g, true);
    return false;
}

bool Pelicor::getGpuCurrentClocks(int index, int* level, float* gpuMHz, float* memMHz, float* shaderMHz,
                                  float* voltage) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    if (g->backend == kBackendNvapi)
        return readNvidiaCurrentClocks(*core(), *g, level, gpuMHz, memMHz, shaderMHz, voltage);
    if (g->backend == kBackendAdl) return readAmdCurrentClocks(*core(), *g, gpuMHz, memMHz, shaderMHz, voltage);
    return false;
}

bool Pelicor::getFanSpeed(int index, float* percent, float* rpm) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    bool ok = false;
    if (g->backend == kBackendNvapi)
        ok = readNvidiaFan(*core(), *g);
    else if (g->backend == kBackendAdl)
        ok = readAmdFan(*core(), *g);
    if (!ok) return false;
    if (percent) *percent = g->fanPercent;
    if (rpm) *rpm = g->fanRpm;
    return true;
}

bool Pelicor::getGpuLoad(int index, float* gpuPercent, float* memoryControllerPercent) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    if (g->backend == kBackendAdl) {
        if (!readAmdLoad(*core(), *g)) return false;
    } else if (g->backend != kBackendNvapi || !readNvidiaUsages(*core(), *g)) {
        return false;
    }
    if (gpuPercent) *gpuPercent = g->gpuLoadPercent;
    if (memoryControllerPercent) *memoryControllerPercent = g->memoryControllerLoadPercent;
    return true;
}

bool Pelicor::getMemoryUsage(int index, int* dedicatedKB, int* availableKB, float* usedPercent) {
    GpuRecord* g = gpu(index);
    if (!g || g->backend != kBackendNvapi || !readNvidiaMemoryUsage(*core(), *g)) return false;
    if (dedicatedKB) *dedicatedKB = g->dedicatedVideoMemoryKB;
    if (availableKB) *availableKB = g->availableVideoMemoryKB;
    if (usedPercent) *usedPercent = g->memoryUsagePercent;
    return true;
}

bool Pelicor::readLiveSensors(int index) {
    GpuRecord* g = gpu(index);
    if (!g) return false;
    if (g->backend == kBackendNvapi) return readNvidiaLiveSensors(*core(), *g);
    if (g->backend == kBackendAdl) return refreshAmdLiveSensors(*core(), *g);
    return false;
}

bool Pelicor::readLiveSensorsPass(int index) {
    if (!gpu(index)) return false;
    float a = 0, b = 0, c = 0, d = 0, v = 0;
    int level = 0, dedicated = 0, available = 0;
    getGpuTemperatures(index, &a, &b, &c, &d);
    getGpuCurrentClocks(index, &level, &a, &b, &c, &v);
    getFanSpeed(index, &a, &b);
    getGpuLoad(index, &a, &b);
    getMemoryUsage(index, &dedicated, &available, &a);
    return readLiveSensors(index);
}

const Pelicornm::LiveSensors* Pelicor::getLiveSensors(int index) const {
    const GpuRecord* g = gpu(index);
    return g ? &g->live : nullptr;
}

int Pelicor::getActive3dAppCount(int index) {
    GpuRecord* g = gpu(index);
    if (!g || g->backend != kBackendNvapi) return 0;
    return readNvidiaActiveApps(*core(), *g);
}

int Pelicor::getActive3dAppPid(int index, int i) const {
    const GpuRecord* g = gpu(index);
    if (!g || g->backend != kBackendNvapi || i < 0 || i >= GpuRecord::kMaxActiveApps) return 0;
    return static_cast<int>(g->activeApps[i].processId);
}

const char* Pelicor::getActive3dAppName(int index, int i) const {
    const GpuRecord* g = gpu(index);
    if (!g || g->backend != kBackendNvapi || i < 0 || i >= GpuRecord::kMaxActiveApps) return nullptr;
    return g->activeApps[i].name;
}

namespace {
// Monitor getters: the stored figure, else the database's (kept when positive).
int dbFigure(GpuRecord* g, int GpuRecord::*field, int GpuDbInfo::*dbField) {
    if (!g) return 0;
    if (g->*field != 0) return g->*field;
    const GpuDbInfo& db = gpuRecordDbInfo(*g);
    // pci.ids gives names only; a figure comes from a table row.
    const int v = db.source == kGpuDbSourcePciIds ? 0 : db.*dbField;
    if (v > 0) g->*field = v;
    return g->*field;
}
}  // namespace

int Pelicor::getGpuTdpWatts(int i) { return dbFigure(gpu(i), &GpuRecord::tdpWatts, &GpuDbInfo::tdpWatts); }
int Pelicor::getGpuVertexShaderUnitCount(int i) {
    return dbFigure(gpu(i), &GpuRecord::vertexShaderUnits, &GpuDbInfo::vertexShaderUnits);
}
int Pelicor::getGpuPixelShaderUnitCount(int i) {
    return dbFigure(gpu(i), &GpuRecord::pixelShaderUnits, &GpuDbInfo::pixelShaderUnits);
}
int Pelicor::getGpuCoreCount(int i) {
    return dbFigure(gpu(i), &GpuRecord::coreCount, &GpuDbInfo::unifiedShaderUnits);
}
int Pelicor::getGpuTpcCount(int i) const { return gpu(i) ? gpu(i)->tpcCount : 0; }
int Pelicor::getGpuTpcMask(int i) const { return gpu(i) ? gpu(i)->tpcMask : 0; }
int Pelicor::getGpuTpcMask2(int i) const { return gpu(i) ? gpu(i)->tpcMask2 : 0; }
int Pelicor::getGpuSpCount(int i) const { return gpu(i) ? gpu(i)->spCount : 0; }

float Pelicor::getGpuTemperatureForTitle(int index) {
    EngineCore* c = core();
    if (!c) return 0.0f;
    if (c->vendorKind == kGpuVendorNvidia) return readNvidiaTitleTemperature(*c, index);
    if (c->vendorKind == kGpuVendorAmd) return readAmdTitleTemperature(*c, index);
    return 0.0f;
}

// ------------------------------------------------------------------ NVIDIA

const char* Pelicor::getDriverBranch() const { return core() ? core()->nvapi.driverBranchString : ""; }
int Pelicor::getDriverVersionNumber() const { return core() ? core()->nvapi.driverVersionNumber : 0; }
int Pelicor::getCplCoreTemperature() { return core() ? readNvidiaCplCoreTemperature(*core()) : 0; }
const char* Pelicor::getCplDisplayAdapter() const { return core() ? core()->cpl.displayAdapter : ""; }
const char* Pelicor::getCplDisplayDriver() const { return core() ? core()->cpl.displayDriver : ""; }

const char* Pelicor::getCplDisplayBoard() {
    const int board = core() ? core()->cpl.boardType : 0;
    switch (board) {
    case 0: return "GeForce";
    case 1: return "Quadro";
    case 2: return "NVS";
    default: break;
    }
    static char text[32];
    formatText(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(static_cast<unsigned>(board)));
    return text;
}

const char* Pelicor::getCplBusMode() const {
    switch (core() ? core()->cpl.busMode : 0) {
    case 1: return "PCI";
    case 4: return "AGP";
    case 8: return "PCI-Express";
    default: return "n.a.";
    }
}

int Pelicor::getCplBusTransferRate() const { return core() ? core()->cpl.busTransferRate : 0; }
int Pelicor::getCplVideoMemoryMB() const { return core() ? core()->cpl.videoMemoryMB : 0; }
int Pelicor::getCplGpuCount() const { return core() ? core()->cpl.gpuCount : 0; }
int Pelicor::getCplSliGpuCount() const { return core() ? core()->cpl.sliGpuCount : 0; }

const char* Pelicor::getCplSliMode() const {
    switch (core() ? core()->cpl.sliMode : 0) {
    case 1: return "AFR";
    case 3: return "SFR";
    case 4: return "SINGLE_GPU";
    case 5: return "AUTO_SELECT";
    default: return "DISABLED";
    }
}

namespace {
bool validPhysicalIndex(const EngineCore* c, int i) {
    return c && i >= 0 && i < c->nvapi.physicalGpuCount && i < NvapiBlock::kMaxGpus;
}
}  // namespace

int Pelicor::getNvPerfLevelCount(int i) {
    return validPhysicalIndex(core(), i) ? readNvidiaPerfLevelCount(*core(), i) : 0;
}
bool Pelicor::getNvPerfLevelClocks(int i, int level, int* gpuKHz, int* memKHz, int* shaderKHz) {
    return validPhysicalIndex(core(), i) && readNvidiaPerfLevelClocks(*core(), i, level, gpuKHz, memKHz, shaderKHz);
}
int Pelicor::getNvMemoryType(int i) { return validPhysicalIndex(core(), i) ? readNvidiaMemoryType(*core(), i) : 0; }
int Pelicor::getNvTpcCount(int i) { return validPhysicalIndex(core(), i) ? readNvidiaTpcCount(*core(), i) : 0; }
int Pelicor::getNvSmCount(int i) { return validPhysicalIndex(core(), i) ? readNvidiaSmCount(*core(), i) : 0; }

// --------------------------------------------------------------------- AMD

int Pelicor::getAdlAdapterCount() const { return core() ? core()->adl.amdGpuCount : 0; }

const AdlAdapterRecord* Pelicor::getAdlAdapter(int i) const {
    const EngineCore* c = core();
    if (!c || !c->adl.library || i < 0 || i >= c->adl.enabledAdapterCount ||
        i >= static_cast<int>(c->adl.adapters.size()))
        return nullptr;
    return &c->adl.adapters[static_cast<size_t>(i)];
}

bool Pelicor::readAdlPerfLevels(int i) { return core() && readAdlAdapterPerfLevels(*core(), i); }

// ------------------------------------------------------------------ system

int Pelicor::getDisplayWidth() {
    readDisplayMode(&displayMode_[0], &displayMode_[1], &displayMode_[2], &displayMode_[3]);
    return displayMode_[0];
}
int Pelicor::getDisplayHeight() {
    readDisplayMode(&displayMode_[0], &displayMode_[1], &displayMode_[2], &displayMode_[3]);
    return displayMode_[1];
}
int Pelicor::getDisplayRefreshHz() {
    readDisplayMode(&displayMode_[0], &displayMode_[1], &displayMode_[2], &displayMode_[3]);
    return displayMode_[2];
}
int Pelicor::getDisplayBitsPerPixel() {
    readDisplayMode(&displayMode_[0], &displayMode_[1], &displayMode_[2], &displayMode_[3]);
    return displayMode_[3];
}

int Pelicor::getCpuSpeedMHz() { return getCpuSpeedMHz(nullptr); }

int Pelicor::getCpuSpeedMHz(const std::atomic<bool>* stop) {
    EngineCore* c = core();
    if (!c) return 0;
    if (c->sys.cpuSpeedMHz == 0) c->sys.cpuSpeedMHz = measureCpuSpeedMHz(stop);
    return c->sys.cpuSpeedMHz;
}

int Pelicor::getCpuCoreCount() const { return core() ? core()->sys.coreCount : 0; }
int Pelicor::getCpuFamily() const { return core() ? core()->sys.family : 0; }
int Pelicor::getCpuModel() const { return core() ? core()->sys.model : 0; }
int Pelicor::getCpuStepping() const { return core() ? core()->sys.stepping : 0; }
unsigned long long Pelicor::getPhysicalMemoryBytes() const { return core() ? core()->sys.physicalMemoryBytes : 0; }
unsigned Pelicor::getPhysicalMemoryKB() const { return core() ? core()->sys.physicalMemoryKB : 0; }

const char* Pelicor::getDirectXVersion() {
    directXVersion_ = detectDirectXVersion();
    return directXVersion_.c_str();
}

// ------------------------------------------------------------------ OpenCL

bool Pelicor::probeOpenCl() {
    openClProbed_ = true;
    return probeClInventory(false) > 0;
}

// Releases the inventory only when this engine took it (in the viewer the
// inventory is the viewer's, released by its own shutdown).
void Pelicor::releaseOpenCl() {
    if (openClProbed_) releaseClInventory();
    openClProbed_ = false;
}

bool Pelicor::hasOpenClDevice() const { return clFirstPlatformHasDevices(); }
int Pelicor::getOpenClPlatformCount() const { return clPlatformCount(); }
const char* Pelicor::getOpenClPlatformProfile(int i) const {
    return i >= 0 && i < getOpenClPlatformCount() ? clPlatforms()[i].profile : nullptr;
}
const char* Pelicor::getOpenClPlatformVersion(int i) const {
    return i >= 0 && i < getOpenClPlatformCount() ? clPlatforms()[i].version : nullptr;
}

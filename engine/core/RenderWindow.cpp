#include "core/RenderWindow.h"

#include <atomic>
#include <new>

#include "adapter/AdapterDiscovery.h"
#include "amd/AmdBackend.h"
#include "core/EngineLog.h"
#include "nvidia/NvidiaBackend.h"
#include "opengl/GlProbe.h"
#include "system/SystemInfo.h"

namespace Pelicornm {

int nextInstanceId() {
    static std::atomic<int> counter{1};
    return counter.fetch_add(1);
}

// The core is allocated without throwing; without it create() answers false.
RenderWindow::RenderWindow() : instanceId_(nextInstanceId()), core_(new (std::nothrow) EngineCore()) {}

RenderWindow::~RenderWindow() {
    release();
    core_.reset();
}

void RenderWindow::runHardwareProbe() {
    EngineCore& core = *core_;
    // A repeated probe (init after a run that found no primary adapter)
    // starts from an empty GPU list instead of appending the GPUs again.
    gpus_.clear();

    findPrimaryDisplayDevice(core.display);
    core.vendorKind = core.display.found ? gpuVendorFromPciVendor(core.display.vendorId) : kGpuVendorNone;
    core.resetGlDefaults();
    probeSystem(core);
    discoverNvidiaGpus(core, gpus_);
    loadNvidiaControlPanel(core);

    shutdownAdl(core);
    core.adl = AdlBlock();
    int multi = queryAmdMultiGpuAdapters(core);
    if (multi <= 0) multi = 1;
    core.adl.multiGpuAdapterCount = multi;
    adlLog().write("AtiMultiGPUAdapters = %d", multi);
    discoverAmdGpus(core, gpus_);
}

void RenderWindow::storeRequest(void* window, int reserved1, int reserved2, int colorBits, int depthBits,
                                int stencilBits, int pixelFormatIndex, int glMajor, int glMinor) {
    EngineCore& core = *core_;
    requestedGlMajor = glMajor;
    requestedGlMinor = glMinor;
    core.win.window = window;
    core.win.reserved1 = reserved1;
    core.win.reserved2 = reserved2;
    core.win.colorBits = colorBits;
    core.win.depthBits = depthBits;
    core.win.stencilBits = stencilBits;
    core.win.pixelFormatIndex = pixelFormatIndex;
}

void RenderWindow::readAdapterRegistry() {
    EngineCore& core = *core_;
    readPrimaryAdapterRegistry(core);
    if (core.vendorKind == kGpuVendorNvidia) readNvidiaControlPanel(core);
}

bool RenderWindow::createGl() {
    if (!core_ || requestedGlMajor <= 0 || !createGlContextAndProbe(*this)) return false;
    core_->win.contextReady = true;
    return true;
}

bool RenderWindow::create(void* window, int reserved1, int reserved2, int colorBits, int depthBits,
                          int stencilBits, int pixelFormatIndex, int glMajor, int glMinor) {
    if (!core_) return false;
    runHardwareProbe();
    storeRequest(window, reserved1, reserved2, colorBits, depthBits, stencilBits, pixelFormatIndex, glMajor,
                 glMinor);
    // The driver's registry keys and the control panel are read once the
    // context is up, as the last steps of the OpenGL probe.
    if (createGl()) readAdapterRegistry();
    return true;
}

bool RenderWindow::createAdapters(void* window, int reserved1, int reserved2, int colorBits, int depthBits,
                                  int stencilBits, int pixelFormatIndex, int glMajor, int glMinor) {
    if (!core_) return false;
    runHardwareProbe();
    storeRequest(window, reserved1, reserved2, colorBits, depthBits, stencilBits, pixelFormatIndex, glMajor,
                 glMinor);
    return true;
}

void RenderWindow::release() {
    if (!core_) return;
    EngineCore& core = *core_;
    releaseGlContext(core);
    core.win.contextReady = false;
    unloadNvidiaControlPanel(core);
    shutdownNvml(core);
    shutdownAdl(core);
    gpus_.clear();
    core.gl.msaa.clear();
    core.gl.extensions.clear();
}

int RenderWindow::getMaxSamples() const { return core_ ? core_->win.maxSamples : 0; }

int RenderWindow::readCurrentSamples() {
    if (!core_) return 0;
    core_->win.currentSamples = queryCurrentSamples();
    return core_->win.currentSamples;
}

}  // namespace Pelicornm

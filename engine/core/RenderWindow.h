// A render window of the engine: owns the EngineCore, runs the hardware probe
// and the OpenGL probe on the window it is given.
#pragma once

#include <memory>

#include "core/EngineCore.h"
#include "core/GpuRecord.h"

namespace Pelicornm {

// Process-wide id counter shared by render windows and list nodes; starts at 1.
int nextInstanceId();

class RenderWindow {
public:
    RenderWindow();
    virtual ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Runs the hardware probe, stores the request and, when glMajor > 0,
    // makes the OpenGL context and probes it (then reads the adapter's
    // registry keys and the control panel). False only without a core.
    bool create(void* window, int reserved1, int reserved2, int colorBits, int depthBits,
                int stencilBits, int pixelFormatIndex, int glMajor, int glMinor);
    // The same in parts, for a caller that wants the adapter facts before
    // the OpenGL ones: createAdapters runs the hardware probe and stores the
    // request; readAdapterRegistry reads the adapter's registry keys and the
    // control panel; createGl makes the context and probes it (on any one
    // thread; true when a context was made).
    bool createAdapters(void* window, int reserved1, int reserved2, int colorBits, int depthBits,
                        int stencilBits, int pixelFormatIndex, int glMajor, int glMinor);
    void readAdapterRegistry();
    bool createGl();
    // Drops the GL context and device context, clears the lists and unloads
    // the vendor libraries.
    void release();

    int getMaxSamples() const;
    int readCurrentSamples();

    int instanceId() const { return instanceId_; }
    EngineCore* core() { return core_.get(); }
    const EngineCore* core() const { return core_.get(); }
    GpuList& gpus() { return gpus_; }

    bool arbContextCreated = false;
    int requestedGlMajor = 2;
    int requestedGlMinor = 0;

    // Hardware probe steps (display device, vendor kind, GL defaults, system,
    // NVIDIA, control panel, AMD multi-GPU count, AMD discovery).
    void runHardwareProbe();

private:
    void storeRequest(void* window, int reserved1, int reserved2, int colorBits, int depthBits, int stencilBits,
                      int pixelFormatIndex, int glMajor, int glMinor);

    int instanceId_;
    std::unique_ptr<EngineCore> core_;
    int reserved_ = 0;
    GpuList gpus_;  // every GpuRecord found by the back-ends, in discovery order
};

}  // namespace Pelicornm

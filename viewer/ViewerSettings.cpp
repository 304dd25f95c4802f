#include "ViewerSettings.h"

namespace quarvel {

ViewerStartupSettings& startupSettings()
{
    static ViewerStartupSettings s;
    return s;
}

DemoSettings& demoSettings()
{
    static DemoSettings s;
    return s;
}

ClDemoSettings& clDemoSettings()
{
    static ClDemoSettings s;
    return s;
}

DemoOptions& demoOptions()
{
    static DemoOptions s;
    return s;
}

void resetSettingsToDefaults()
{
    ViewerStartupSettings& st = startupSettings();
    st.glMajor = 4;
    st.glMinor = 1;
    st.openClProbeEnabled = true;
    st.vulkanProbeEnabled = true;
    st.cpuSpeedMHz = 0;
    st.isVistaFlag = false;
    st.physxVersion = 0;
    st.exportReportPath[0] = '\0';
    st.exportXmlPath[0] = '\0';

    DemoSettings& d = demoSettings();
    d.windowWidth = 600;
    d.windowHeight = 600;
    d.msaaSamples = 0;
    d.benchDurationMs = 0;
    d.logResults = false;
    d.closeAppAtEnd = false;
    d.frameSleepMs = 0;
    d.clDeviceType = kClDeviceTypeGpu;

    ClDemoSettings& c = clDemoSettings();
    c.platformIndex = 0;
    c.gpuDeviceIndex = 0;
    c.cpuDeviceIndex = 0;
    c.deviceIndexOverride = 0;
    c.hasDeviceIndexOverride = false;
    c.nativeSin = true;
    c.explicitWorkgroupSize = true;
    c.useLocalMem = false;
    c.workloadSin = 0;
    c.workloadSinCheck = false;
    c.workloadMad = 0;
    c.particlesGpu = 1000000;
    c.particlesCpu = 1000000;
    c.particlesSin = false;
    c.juliaAnimated = true;
    c.juliaTextureSize = 512;
    c.surfaceSegmentsX = 511;
    c.surfaceSegmentsZ = 511;
    c.glRenderInClDemos = true;

    demoOptions() = DemoOptions();
}

} // namespace quarvel

#include "platform/SimulatedDisplays.h"

#include <string>

#include "SimProfile.h"
#include "core/TextField.h"

namespace Pelicornm {

std::vector<DisplayDeviceInfo> displayDevicesOfProfile(const sim::Profile& profile) {
    std::vector<DisplayDeviceInfo> devices;
    for (const sim::Section* s : profile.all("display")) {
        DisplayDeviceInfo dd{};
        const std::string defaultName = "\\\\.\\DISPLAY" + std::to_string(s->ordinal + 1);
        copyText(dd.deviceName, s->str("device_name", defaultName).c_str());
        copyText(dd.deviceString, s->str("device_string").c_str());
        const long long defaultFlags =
            s->ordinal == 0 ? kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice : 0;
        dd.stateFlags = static_cast<unsigned>(s->integer("state_flags", defaultFlags));
        copyText(dd.deviceId, s->str("device_id").c_str());
        copyText(dd.deviceKey, s->str("device_key").c_str());
        devices.push_back(dd);
    }
    return devices;
}

const std::vector<DisplayDeviceInfo>* simulatedDisplayDevices() {
    // sim::profile() re-reads the file only when the variable names another
    // one; the few sections are turned into devices again on each call (the
    // enumeration runs only while the engine initialises).
    static std::vector<DisplayDeviceInfo> devices;
    const sim::Profile& p = sim::profile();
    devices = p.loaded ? displayDevicesOfProfile(p) : std::vector<DisplayDeviceInfo>();
    return devices.empty() ? nullptr : &devices;
}

}  // namespace Pelicornm

// Simulation mode's display devices. A profile (the file named by
// QUARVEL_SIM_PROFILE, format in standins/README.md) may describe the
// machine's display devices in [display] sections; the engine then enumerates
// those instead of the real ones. Only the enumeration is replaced: the driver
// keys their DeviceKey names are read from the real registry, where the
// simulation set-up (tools/sim-registry.sh) writes the profile's values.
#pragma once

#include <vector>

#include "platform/Platform.h"

namespace sim {
struct Profile;
}

namespace Pelicornm {

// The display devices of a profile's [display] sections, in file order; empty
// when it has none. Texts are cut to the fields' sizes. The first section
// defaults to the attached primary device, later ones to flags 0.
std::vector<DisplayDeviceInfo> displayDevicesOfProfile(const sim::Profile& profile);

// The simulated devices when QUARVEL_SIM_PROFILE names a profile with a
// [display] section, else null (enumerate the real devices). The variable is
// looked at on every call, so a process can switch profiles between runs.
const std::vector<DisplayDeviceInfo>* simulatedDisplayDevices();

}  // namespace Pelicornm

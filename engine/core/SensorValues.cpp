#include "core/SensorValues.h"

namespace Pelicornm {

const char* sensorSourceName(SensorSource source)
{
    switch (source) {
    case SensorSource::Nvapi:
        return "NVAPI";
    case SensorSource::Nvml:
        return "NVML";
    case SensorSource::AdlOverdrive5:
        return "ADL Overdrive 5";
    case SensorSource::AdlOverdriveN:
        return "ADL Overdrive N";
    case SensorSource::AdlOverdrive8:
        return "ADL Overdrive 8";
    default:
        return "";
    }
}

}  // namespace Pelicornm

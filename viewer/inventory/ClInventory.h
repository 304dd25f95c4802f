// The viewer's door to the OpenCL layer below it (engine/opencl: the ClApi
// binding and the one OpenCL inventory): the names the viewer uses, and the
// start-up probe, which honours "/disable_cl_support". The viewer keeps
// "OpenCL.dll" loaded until releaseClInventory at shutdown; demo threads read
// the inventory without a lock.
#pragma once

#include "opencl/ClApi.h"
#include "opencl/ClInventory.h"
#include "opengl/ExtensionText.h"

namespace quarvel {

// The wrappers, called qualified: ClApi::clCreateContext(...).
namespace ClApi = Pelicornm::ClApi;

using Pelicornm::ClDeviceInfo;
using Pelicornm::ClEntry;
using Pelicornm::ClPlatformInfo;
using Pelicornm::ClProcResolver;
using Pelicornm::clApiHas;
using Pelicornm::clCountCpuDevices;
using Pelicornm::clCountGpuDevices;
using Pelicornm::clDeviceHasExtension;
using Pelicornm::clDeviceInfoHasExtension;
using Pelicornm::clEntryAddress;
using Pelicornm::clEntryName;
using Pelicornm::clFirstCpuDevice;
using Pelicornm::clFirstGpuDevice;
using Pelicornm::clFirstPlatformHasDevices;
using Pelicornm::clHasCpuDevice;
using Pelicornm::clHasGpuDevice;
using Pelicornm::clPlatformCount;
using Pelicornm::clPlatformHandle;
using Pelicornm::clPlatforms;
using Pelicornm::clProgramBuildLog;
using Pelicornm::clearClApi;
using Pelicornm::extensionListed;
using Pelicornm::fillClInventoryFromApi;
using Pelicornm::kClMissingEntryPoint;
using Pelicornm::kClTextSize;
using Pelicornm::openClModule;
using Pelicornm::releaseClInventory;
using Pelicornm::setClInventory;
using Pelicornm::setClProcResolver;
using Pelicornm::splitExtensionString;

// Loads "OpenCL.dll" and fills the inventory, the library kept loaded until
// releaseClInventory (nothing when the OpenCL probe is switched off: the
// library is then never loaded). Runs once at start-up.
void probeOpenCl();

} // namespace quarvel

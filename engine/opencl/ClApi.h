// The OpenCL binding of both programs. Nothing links an OpenCL library: the
// inventory loads "OpenCL.dll" by name (ClInventory.h) and hands the module
// to this table; every OpenCL call of the programs goes through the wrappers
// below, which look their entry point up by name on first use and keep the
// address until the table is cleared.
//
// Types and constants are the Khronos headers' (the 1.0 interface, selected
// by CL_TARGET_OPENCL_VERSION=100 on the engine target). The wrappers keep
// the OpenCL names and signatures inside the namespace ClApi; calls name
// them qualified (ClApi::clGetPlatformIDs), so that they never resolve to the
// headers' own prototypes, which nothing here links.
//
// When an entry point cannot be found (no module, or a runtime without it)
// the wrapper returns -1, or null for the functions that create objects
// (their errcode_ret, when given, gets -1 as well); a failed lookup is tried
// again on the next call.
#pragma once

#include <CL/cl.h>
#include <CL/cl_ext.h>

#include <cstddef>

namespace Pelicornm {

// The value every wrapper gives when its entry point is missing.
constexpr cl_int kClMissingEntryPoint = -1;

// One slot per entry point, in the order of the names returned by
// clEntryName.
enum class ClEntry {
    GetPlatformIDs,
    GetPlatformInfo,
    GetDeviceIDs,
    GetDeviceInfo,
    CreateContext,
    ReleaseContext,
    CreateCommandQueue,
    ReleaseCommandQueue,
    CreateProgramWithSource,
    BuildProgram,
    GetProgramBuildInfo,
    ReleaseProgram,
    CreateKernel,
    ReleaseKernel,
    SetKernelArg,
    GetKernelWorkGroupInfo,
    CreateBuffer,
    ReleaseMemObject,
    EnqueueNDRangeKernel,
    EnqueueReadBuffer,
    EnqueueWriteBuffer,
    Count
};

// The exported name of an entry point ("clGetPlatformIDs").
const char* clEntryName(ClEntry entry);
// The entry point's address, looked up on first use (null when it cannot be
// found; then the next call looks again). Safe from any thread: every thread
// that binds an entry stores the same address, each slot is atomic.
void* clEntryAddress(ClEntry entry);
// Whether the runtime exports the entry point (binds it when it does).
bool clApiHas(ClEntry entry);
// Forgets every cached address (after the module is unloaded).
void clearClApi();

// The module addresses come from (an HMODULE; null when none is loaded).
// Setting it clears the table.
void setClApiModule(void* module);
void* clApiModule();

// Where addresses come from: by default GetProcAddress on the module above.
// Tests put a lookup of their own in place; null restores the default.
// Clears the table.
typedef void* (*ClProcResolver)(const char* name);
void setClProcResolver(ClProcResolver resolver);

// A test hook asked before each call of an entry point the runtime has: a
// result other than CL_SUCCESS makes that call fail with it, without calling
// the runtime (null, and the code in errcode_ret, for the functions that
// create objects). Null, the default, asks nothing.
typedef cl_int (*ClFaultHook)(ClEntry entry);
void setClFaultHook(ClFaultHook hook);

namespace ClApi {

cl_int clGetPlatformIDs(cl_uint numEntries, cl_platform_id* platforms, cl_uint* numPlatforms);
cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info paramName, size_t paramValueSize,
                         void* paramValue, size_t* paramValueSizeRet);
cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type deviceType, cl_uint numEntries, cl_device_id* devices,
                      cl_uint* numDevices);
cl_int clGetDeviceInfo(cl_device_id device, cl_device_info paramName, size_t paramValueSize, void* paramValue,
                       size_t* paramValueSizeRet);
cl_context clCreateContext(const cl_context_properties* properties, cl_uint numDevices, const cl_device_id* devices,
                           void(CL_CALLBACK* notify)(const char*, const void*, size_t, void*), void* userData,
                           cl_int* errcodeRet);
cl_int clReleaseContext(cl_context context);
cl_command_queue clCreateCommandQueue(cl_context context, cl_device_id device,
                                      cl_command_queue_properties properties, cl_int* errcodeRet);
cl_int clReleaseCommandQueue(cl_command_queue queue);
cl_program clCreateProgramWithSource(cl_context context, cl_uint count, const char** strings, const size_t* lengths,
                                     cl_int* errcodeRet);
cl_int clBuildProgram(cl_program program, cl_uint numDevices, const cl_device_id* deviceList, const char* options,
                      void(CL_CALLBACK* notify)(cl_program, void*), void* userData);
cl_int clGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info paramName,
                             size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet);
cl_int clReleaseProgram(cl_program program);
cl_kernel clCreateKernel(cl_program program, const char* kernelName, cl_int* errcodeRet);
cl_int clReleaseKernel(cl_kernel kernel);
cl_int clSetKernelArg(cl_kernel kernel, cl_uint argIndex, size_t argSize, const void* argValue);
cl_int clGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info paramName,
                                size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet);
cl_mem clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* hostPtr, cl_int* errcodeRet);
cl_int clReleaseMemObject(cl_mem memobj);
cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint workDim,
                              const size_t* globalWorkOffset, const size_t* globalWorkSize,
                              const size_t* localWorkSize, cl_uint numEventsInWaitList, const cl_event* eventWaitList,
                              cl_event* event);
cl_int clEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingRead, size_t offset, size_t cb,
                           void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList, cl_event* event);
cl_int clEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingWrite, size_t offset, size_t cb,
                            const void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList,
                            cl_event* event);

}  // namespace ClApi

}  // namespace Pelicornm

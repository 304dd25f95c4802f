// The viewer's OpenCL binding. The viewer links no OpenCL library: the OpenCL
// inventory loads "OpenCL.dll" once (openClModule) and every OpenCL call of
// the program goes through the wrappers below, which look their entry point
// up by name on first use and keep the address until exit.
//
// Each wrapper has the arguments and result of the OpenCL 1.0 function of the
// same name. When the entry point cannot be found (no OpenCL.dll, or a
// runtime without it) the wrapper returns -1, or null for the functions that
// create objects (their errcode_ret, when given, gets -1 as well); a failed
// lookup is tried again on the next call.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define QUARVEL_CL_CALL __stdcall
#else
#define QUARVEL_CL_CALL
#endif

namespace quarvel {

// ------------------------------------------------------------ OpenCL 1.0 types
typedef int32_t cl_int;
typedef uint32_t cl_uint;
typedef uint64_t cl_ulong;
typedef cl_uint cl_bool;
typedef cl_ulong cl_bitfield;
typedef cl_bitfield cl_device_type;
typedef cl_uint cl_platform_info;
typedef cl_uint cl_device_info;
typedef cl_uint cl_device_local_mem_type;
typedef cl_bitfield cl_device_exec_capabilities;
typedef cl_bitfield cl_command_queue_properties;
typedef cl_bitfield cl_mem_flags;
typedef cl_uint cl_program_build_info;
typedef cl_uint cl_kernel_work_group_info;
typedef intptr_t cl_context_properties;
// Declared here first, so that the handle types stay ours even where an
// OpenGL header has declared global structs of the same names before
// (glext.h's _cl_context and _cl_event).
struct _cl_platform_id;
struct _cl_device_id;
struct _cl_context;
struct _cl_command_queue;
struct _cl_mem;
struct _cl_program;
struct _cl_kernel;
struct _cl_event;
typedef struct _cl_platform_id* cl_platform_id;
typedef struct _cl_device_id* cl_device_id;
typedef struct _cl_context* cl_context;
typedef struct _cl_command_queue* cl_command_queue;
typedef struct _cl_mem* cl_mem;
typedef struct _cl_program* cl_program;
typedef struct _cl_kernel* cl_kernel;
typedef struct _cl_event* cl_event;

typedef void(QUARVEL_CL_CALL* ClContextNotify)(const char* errinfo, const void* privateInfo, size_t cb,
                                               void* userData);
typedef void(QUARVEL_CL_CALL* ClBuildNotify)(cl_program program, void* userData);

// ------------------------------------------------------------ constants
constexpr cl_int CL_SUCCESS = 0;
constexpr cl_int CL_DEVICE_NOT_FOUND = -1;
constexpr cl_int CL_INVALID_VALUE = -30;
constexpr cl_int CL_INVALID_PLATFORM = -32;
constexpr cl_int CL_INVALID_DEVICE = -33;
// The value every wrapper gives when its entry point is missing.
constexpr cl_int kClMissingEntryPoint = -1;

constexpr cl_bool CL_FALSE = 0;
constexpr cl_bool CL_TRUE = 1;

constexpr cl_platform_info CL_PLATFORM_PROFILE = 0x0900;
constexpr cl_platform_info CL_PLATFORM_VERSION = 0x0901;
constexpr cl_platform_info CL_PLATFORM_NAME = 0x0902;
constexpr cl_platform_info CL_PLATFORM_VENDOR = 0x0903;
constexpr cl_platform_info CL_PLATFORM_EXTENSIONS = 0x0904;

constexpr cl_device_type CL_DEVICE_TYPE_DEFAULT = 1u << 0;
constexpr cl_device_type CL_DEVICE_TYPE_CPU = 1u << 1;
constexpr cl_device_type CL_DEVICE_TYPE_GPU = 1u << 2;
constexpr cl_device_type CL_DEVICE_TYPE_ACCELERATOR = 1u << 3;
constexpr cl_device_type CL_DEVICE_TYPE_ALL = 0xFFFFFFFFu;

constexpr cl_device_info CL_DEVICE_TYPE = 0x1000;
constexpr cl_device_info CL_DEVICE_VENDOR_ID = 0x1001;
constexpr cl_device_info CL_DEVICE_MAX_COMPUTE_UNITS = 0x1002;
constexpr cl_device_info CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS = 0x1003;
constexpr cl_device_info CL_DEVICE_MAX_WORK_GROUP_SIZE = 0x1004;
constexpr cl_device_info CL_DEVICE_MAX_WORK_ITEM_SIZES = 0x1005;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR = 0x1006;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT = 0x1007;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT = 0x1008;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG = 0x1009;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT = 0x100A;
constexpr cl_device_info CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE = 0x100B;
constexpr cl_device_info CL_DEVICE_MAX_CLOCK_FREQUENCY = 0x100C;
constexpr cl_device_info CL_DEVICE_ADDRESS_BITS = 0x100D;
constexpr cl_device_info CL_DEVICE_MAX_READ_IMAGE_ARGS = 0x100E;
constexpr cl_device_info CL_DEVICE_MAX_WRITE_IMAGE_ARGS = 0x100F;
constexpr cl_device_info CL_DEVICE_MAX_MEM_ALLOC_SIZE = 0x1010;
constexpr cl_device_info CL_DEVICE_IMAGE2D_MAX_WIDTH = 0x1011;
constexpr cl_device_info CL_DEVICE_IMAGE2D_MAX_HEIGHT = 0x1012;
constexpr cl_device_info CL_DEVICE_IMAGE3D_MAX_WIDTH = 0x1013;
constexpr cl_device_info CL_DEVICE_IMAGE3D_MAX_HEIGHT = 0x1014;
constexpr cl_device_info CL_DEVICE_IMAGE3D_MAX_DEPTH = 0x1015;
constexpr cl_device_info CL_DEVICE_IMAGE_SUPPORT = 0x1016;
constexpr cl_device_info CL_DEVICE_MAX_PARAMETER_SIZE = 0x1017;
constexpr cl_device_info CL_DEVICE_MAX_SAMPLERS = 0x1018;
constexpr cl_device_info CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE = 0x101D;
constexpr cl_device_info CL_DEVICE_GLOBAL_MEM_CACHE_SIZE = 0x101E;
constexpr cl_device_info CL_DEVICE_GLOBAL_MEM_SIZE = 0x101F;
constexpr cl_device_info CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE = 0x1020;
constexpr cl_device_info CL_DEVICE_LOCAL_MEM_TYPE = 0x1022;
constexpr cl_device_info CL_DEVICE_LOCAL_MEM_SIZE = 0x1023;
constexpr cl_device_info CL_DEVICE_ERROR_CORRECTION_SUPPORT = 0x1024;
constexpr cl_device_info CL_DEVICE_EXECUTION_CAPABILITIES = 0x1029;
constexpr cl_device_info CL_DEVICE_QUEUE_PROPERTIES = 0x102A;
constexpr cl_device_info CL_DEVICE_NAME = 0x102B;
constexpr cl_device_info CL_DEVICE_VENDOR = 0x102C;
constexpr cl_device_info CL_DRIVER_VERSION = 0x102D;
constexpr cl_device_info CL_DEVICE_PROFILE = 0x102E;
constexpr cl_device_info CL_DEVICE_VERSION = 0x102F;
constexpr cl_device_info CL_DEVICE_EXTENSIONS = 0x1030;
// cl_nv_device_attribute_query
constexpr cl_device_info CL_NV_DEVICE_COMPUTE_CAPABILITY_MAJOR = 0x4000;
constexpr cl_device_info CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR = 0x4001;
constexpr cl_device_info CL_NV_DEVICE_REGISTERS_PER_BLOCK = 0x4002;
constexpr cl_device_info CL_NV_DEVICE_WARP_SIZE = 0x4003;
constexpr cl_device_info CL_NV_DEVICE_GPU_OVERLAP = 0x4004;
constexpr cl_device_info CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT = 0x4005;
constexpr cl_device_info CL_NV_DEVICE_INTEGRATED_MEMORY = 0x4006;

constexpr cl_device_local_mem_type CL_LOCAL = 0x1;
constexpr cl_device_local_mem_type CL_GLOBAL = 0x2;
constexpr cl_device_exec_capabilities CL_EXEC_KERNEL = 1u << 0;
constexpr cl_device_exec_capabilities CL_EXEC_NATIVE_KERNEL = 1u << 1;
constexpr cl_command_queue_properties CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE = 1u << 0;
constexpr cl_command_queue_properties CL_QUEUE_PROFILING_ENABLE = 1u << 1;

constexpr cl_mem_flags CL_MEM_READ_WRITE = 1u << 0;
constexpr cl_mem_flags CL_MEM_WRITE_ONLY = 1u << 1;
constexpr cl_mem_flags CL_MEM_READ_ONLY = 1u << 2;
constexpr cl_mem_flags CL_MEM_USE_HOST_PTR = 1u << 3;
constexpr cl_mem_flags CL_MEM_ALLOC_HOST_PTR = 1u << 4;
constexpr cl_mem_flags CL_MEM_COPY_HOST_PTR = 1u << 5;

constexpr cl_context_properties CL_CONTEXT_PLATFORM = 0x1084;
constexpr cl_program_build_info CL_PROGRAM_BUILD_STATUS = 0x1181;
constexpr cl_program_build_info CL_PROGRAM_BUILD_OPTIONS = 0x1182;
constexpr cl_program_build_info CL_PROGRAM_BUILD_LOG = 0x1183;
constexpr cl_kernel_work_group_info CL_KERNEL_WORK_GROUP_SIZE = 0x11B0;
constexpr cl_kernel_work_group_info CL_KERNEL_COMPILE_WORK_GROUP_SIZE = 0x11B1;
constexpr cl_kernel_work_group_info CL_KERNEL_LOCAL_MEM_SIZE = 0x11B2;

// ------------------------------------------------------------ the table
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
// found; then the next call looks again). Safe from any thread.
void* clEntryAddress(ClEntry entry);
// Whether the runtime exports the entry point (binds it when it does).
bool clApiHas(ClEntry entry);
// Forgets every cached address (shutdown, after the inventory has released
// the module).
void clearClApi();

// Where addresses come from: by default GetProcAddress on openClModule (the
// inventory's OpenCL.dll; nothing when it is not loaded). Tests put a lookup
// of their own in place; null restores the default. Clears the table.
typedef void* (*ClProcResolver)(const char* name);
void setClProcResolver(ClProcResolver resolver);

// ------------------------------------------------------------ the wrappers
cl_int clGetPlatformIDs(cl_uint numEntries, cl_platform_id* platforms, cl_uint* numPlatforms);
cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info paramName, size_t paramValueSize,
                         void* paramValue, size_t* paramValueSizeRet);
cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type deviceType, cl_uint numEntries, cl_device_id* devices,
                      cl_uint* numDevices);
cl_int clGetDeviceInfo(cl_device_id device, cl_device_info paramName, size_t paramValueSize, void* paramValue,
                       size_t* paramValueSizeRet);
cl_context clCreateContext(const cl_context_properties* properties, cl_uint numDevices, const cl_device_id* devices,
                           ClContextNotify notify, void* userData, cl_int* errcodeRet);
cl_int clReleaseContext(cl_context context);
cl_command_queue clCreateCommandQueue(cl_context context, cl_device_id device,
                                      cl_command_queue_properties properties, cl_int* errcodeRet);
cl_int clReleaseCommandQueue(cl_command_queue queue);
cl_program clCreateProgramWithSource(cl_context context, cl_uint count, const char** strings, const size_t* lengths,
                                     cl_int* errcodeRet);
cl_int clBuildProgram(cl_program program, cl_uint numDevices, const cl_device_id* deviceList, const char* options,
                      ClBuildNotify notify, void* userData);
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

} // namespace quarvel

// The OpenCL entry-point table: one atomic slot per entry point, filled by
// whichever thread first needs it. Every thread that binds an entry stores
// the same address, so no lock is needed. The pointer types are those of the
// Khronos prototypes (decltype only: nothing refers to the prototypes
// themselves).
#include "opencl/ClApi.h"

#include <windows.h>

#include <atomic>

namespace Pelicornm {

namespace {

constexpr int kEntryCount = static_cast<int>(ClEntry::Count);

const char* const kEntryNames[kEntryCount] = {
    "clGetPlatformIDs",         "clGetPlatformInfo",     "clGetDeviceIDs",
    "clGetDeviceInfo",          "clCreateContext",       "clReleaseContext",
    "clCreateCommandQueue",     "clReleaseCommandQueue", "clCreateProgramWithSource",
    "clBuildProgram",           "clGetProgramBuildInfo", "clReleaseProgram",
    "clCreateKernel",           "clReleaseKernel",       "clSetKernelArg",
    "clGetKernelWorkGroupInfo", "clCreateBuffer",        "clReleaseMemObject",
    "clEnqueueNDRangeKernel",   "clEnqueueReadBuffer",   "clEnqueueWriteBuffer",
};

std::atomic<void*> g_slots[kEntryCount];
std::atomic<void*> g_module{nullptr};
std::atomic<ClProcResolver> g_resolver{nullptr};
std::atomic<ClFaultHook> g_faultHook{nullptr};

cl_int injectedFault(ClEntry e) {
    const ClFaultHook hook = g_faultHook.load(std::memory_order_acquire);
    return hook ? hook(e) : CL_SUCCESS;
}

void* moduleLookup(const char* name) {
    HMODULE module = static_cast<HMODULE>(g_module.load(std::memory_order_acquire));
    if (!module) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// The bound entry point as the Khronos prototype's pointer type.
template <typename Fn>
Fn entry(ClEntry e) {
    return reinterpret_cast<Fn>(clEntryAddress(e));
}

// Calls the entry point, or answers kClMissingEntryPoint without one (or the
// test hook's fault).
template <typename Fn, typename... Args>
cl_int call(ClEntry e, Args... args) {
    auto fn = entry<Fn>(e);
    if (!fn) return kClMissingEntryPoint;
    const cl_int fault = injectedFault(e);
    return fault != CL_SUCCESS ? fault : fn(args...);
}

// The same for an entry point that creates an object: without one, null and
// kClMissingEntryPoint in errcodeRet when it is given.
template <typename Fn, typename... Args>
auto create(ClEntry e, cl_int* errcodeRet, Args... args) -> decltype(entry<Fn>(e)(args..., errcodeRet)) {
    auto fn = entry<Fn>(e);
    const cl_int fault = fn ? injectedFault(e) : kClMissingEntryPoint;
    if (fault == CL_SUCCESS) return fn(args..., errcodeRet);
    if (errcodeRet) *errcodeRet = fault;
    return nullptr;
}

}  // namespace

const char* clEntryName(ClEntry e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i < kEntryCount ? kEntryNames[i] : "";
}

void* clEntryAddress(ClEntry e) {
    const int i = static_cast<int>(e);
    if (i < 0 || i >= kEntryCount) return nullptr;
    void* address = g_slots[i].load(std::memory_order_acquire);
    if (address) return address;
    const ClProcResolver resolver = g_resolver.load(std::memory_order_acquire);
    address = resolver ? resolver(kEntryNames[i]) : moduleLookup(kEntryNames[i]);
    if (address) g_slots[i].store(address, std::memory_order_release);
    return address;
}

bool clApiHas(ClEntry e) { return clEntryAddress(e) != nullptr; }

void clearClApi() {
    for (auto& slot : g_slots) slot.store(nullptr, std::memory_order_release);
}

void setClApiModule(void* module) {
    g_module.store(module, std::memory_order_release);
    clearClApi();
}

void* clApiModule() { return g_module.load(std::memory_order_acquire); }

void setClFaultHook(ClFaultHook hook) { g_faultHook.store(hook, std::memory_order_release); }

void setClProcResolver(ClProcResolver resolver) {
    g_resolver.store(resolver, std::memory_order_release);
    clearClApi();
}

namespace ClApi {

cl_int clGetPlatformIDs(cl_uint numEntries, cl_platform_id* platforms, cl_uint* numPlatforms) {
    return call<decltype(&::clGetPlatformIDs)>(ClEntry::GetPlatformIDs, numEntries, platforms, numPlatforms);
}

cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info paramName, size_t paramValueSize, void* paramValue,
                         size_t* paramValueSizeRet) {
    return call<decltype(&::clGetPlatformInfo)>(ClEntry::GetPlatformInfo, platform, paramName, paramValueSize,
                                                paramValue, paramValueSizeRet);
}

cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type deviceType, cl_uint numEntries, cl_device_id* devices,
                      cl_uint* numDevices) {
    return call<decltype(&::clGetDeviceIDs)>(ClEntry::GetDeviceIDs, platform, deviceType, numEntries, devices,
                                             numDevices);
}

cl_int clGetDeviceInfo(cl_device_id device, cl_device_info paramName, size_t paramValueSize, void* paramValue,
                       size_t* paramValueSizeRet) {
    return call<decltype(&::clGetDeviceInfo)>(ClEntry::GetDeviceInfo, device, paramName, paramValueSize, paramValue,
                                              paramValueSizeRet);
}

cl_context clCreateContext(const cl_context_properties* properties, cl_uint numDevices, const cl_device_id* devices,
                           void(CL_CALLBACK* notify)(const char*, const void*, size_t, void*), void* userData,
                           cl_int* errcodeRet) {
    return create<decltype(&::clCreateContext)>(ClEntry::CreateContext, errcodeRet, properties, numDevices, devices,
                                                notify, userData);
}

cl_int clReleaseContext(cl_context context) {
    return call<decltype(&::clReleaseContext)>(ClEntry::ReleaseContext, context);
}

cl_command_queue clCreateCommandQueue(cl_context context, cl_device_id device, cl_command_queue_properties properties,
                                      cl_int* errcodeRet) {
    return create<decltype(&::clCreateCommandQueue)>(ClEntry::CreateCommandQueue, errcodeRet, context, device,
                                                     properties);
}

cl_int clReleaseCommandQueue(cl_command_queue queue) {
    return call<decltype(&::clReleaseCommandQueue)>(ClEntry::ReleaseCommandQueue, queue);
}

cl_program clCreateProgramWithSource(cl_context context, cl_uint count, const char** strings, const size_t* lengths,
                                     cl_int* errcodeRet) {
    return create<decltype(&::clCreateProgramWithSource)>(ClEntry::CreateProgramWithSource, errcodeRet, context, count,
                                                          strings, lengths);
}

cl_int clBuildProgram(cl_program program, cl_uint numDevices, const cl_device_id* deviceList, const char* options,
                      void(CL_CALLBACK* notify)(cl_program, void*), void* userData) {
    return call<decltype(&::clBuildProgram)>(ClEntry::BuildProgram, program, numDevices, deviceList, options, notify,
                                             userData);
}

cl_int clGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info paramName,
                             size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet) {
    return call<decltype(&::clGetProgramBuildInfo)>(ClEntry::GetProgramBuildInfo, program, device, paramName,
                                                    paramValueSize, paramValue, paramValueSizeRet);
}

cl_int clReleaseProgram(cl_program program) {
    return call<decltype(&::clReleaseProgram)>(ClEntry::ReleaseProgram, program);
}

cl_kernel clCreateKernel(cl_program program, const char* kernelName, cl_int* errcodeRet) {
    return create<decltype(&::clCreateKernel)>(ClEntry::CreateKernel, errcodeRet, program, kernelName);
}

cl_int clReleaseKernel(cl_kernel kernel) { return call<decltype(&::clReleaseKernel)>(ClEntry::ReleaseKernel, kernel); }

cl_int clSetKernelArg(cl_kernel kernel, cl_uint argIndex, size_t argSize, const void* argValue) {
    return call<decltype(&::clSetKernelArg)>(ClEntry::SetKernelArg, kernel, argIndex, argSize, argValue);
}

cl_int clGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info paramName,
                                size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet) {
    return call<decltype(&::clGetKernelWorkGroupInfo)>(ClEntry::GetKernelWorkGroupInfo, kernel, device, paramName,
                                                       paramValueSize, paramValue, paramValueSizeRet);
}

cl_mem clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* hostPtr, cl_int* errcodeRet) {
    return create<decltype(&::clCreateBuffer)>(ClEntry::CreateBuffer, errcodeRet, context, flags, size, hostPtr);
}

cl_int clReleaseMemObject(cl_mem memobj) {
    return call<decltype(&::clReleaseMemObject)>(ClEntry::ReleaseMemObject, memobj);
}

cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint workDim, const size_t* globalWorkOffset,
                              const size_t* globalWorkSize, const size_t* localWorkSize, cl_uint numEventsInWaitList,
                              const cl_event* eventWaitList, cl_event* event) {
    return call<decltype(&::clEnqueueNDRangeKernel)>(ClEntry::EnqueueNDRangeKernel, queue, kernel, workDim,
                                                     globalWorkOffset, globalWorkSize, localWorkSize,
                                                     numEventsInWaitList, eventWaitList, event);
}

cl_int clEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingRead, size_t offset, size_t cb,
                           void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList, cl_event* event) {
    return call<decltype(&::clEnqueueReadBuffer)>(ClEntry::EnqueueReadBuffer, queue, buffer, blockingRead, offset, cb,
                                                  ptr, numEventsInWaitList, eventWaitList, event);
}

cl_int clEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingWrite, size_t offset, size_t cb,
                            const void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList,
                            cl_event* event) {
    return call<decltype(&::clEnqueueWriteBuffer)>(ClEntry::EnqueueWriteBuffer, queue, buffer, blockingWrite, offset,
                                                   cb, ptr, numEventsInWaitList, eventWaitList, event);
}

}  // namespace ClApi

}  // namespace Pelicornm

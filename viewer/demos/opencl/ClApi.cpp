// The OpenCL entry-point table: one atomic slot per entry point, filled by
// whichever thread first needs it. Every thread that binds an entry stores
// the same address, so no lock is needed.
#include "demos/opencl/ClApi.h"

#include <windows.h>

#include <atomic>

#include "TestFaults.h"
#include "inventory/ClInventory.h"

namespace quarvel {

namespace {

// The table size follows ClEntry::Count, so a new entry needs its name added below as well.
constexpr int kEntryCount = static_cast<int>(ClEntry::Count);

// Names are in ClEntry order. clEntryAddress looks a name up by the enum's value, so a name out of
// place would bind the wrong function under a typed wrapper.
const char* const kEntryNames[kEntryCount] = {
    "clGetPlatformIDs",       "clGetPlatformInfo",       "clGetDeviceIDs",        "clGetDeviceInfo",
    "clCreateContext",        "clReleaseContext",        "clCreateCommandQueue",  "clReleaseCommandQueue",
    "clCreateProgramWithSource", "clBuildProgram",       "clGetProgramBuildInfo", "clReleaseProgram",
    "clCreateKernel",         "clReleaseKernel",         "clSetKernelArg",        "clGetKernelWorkGroupInfo",
    "clCreateBuffer",         "clReleaseMemObject",      "clEnqueueNDRangeKernel", "clEnqueueReadBuffer",
    "clEnqueueWriteBuffer",
};

// Zero-initialized as namespace-scope statics, so every slot starts unresolved.
std::atomic<void*> g_slots[kEntryCount];
// When set, it replaces the loaded module as the source of addresses.
std::atomic<ClProcResolver> g_resolver{nullptr};

// Returns null when the module cannot be opened, so every entry then reads as missing.
void* moduleLookup(const char* name) {
    HMODULE module = static_cast<HMODULE>(openClModule());
    if (!module) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// Casts the resolved address to the typed pointer; a null address stays null, and each wrapper
// tests for it.
template <typename Fn>
Fn entry(ClEntry e) {
    return reinterpret_cast<Fn>(clEntryAddress(e));
}

// Writes only when the caller asked for an error code.
void setError(cl_int* errcodeRet) {
    if (errcodeRet) *errcodeRet = kClMissingEntryPoint;
}

// Each signature must match its OpenCL entry point and calling convention, because calls go
// through these casts without any check.
typedef cl_int(QUARVEL_CL_CALL* GetPlatformIDsFn)(cl_uint, cl_platform_id*, cl_uint*);
typedef cl_int(QUARVEL_CL_CALL* GetPlatformInfoFn)(cl_platform_id, cl_platform_info, size_t, void*, size_t*);
typedef cl_int(QUARVEL_CL_CALL* GetDeviceIDsFn)(cl_platform_id, cl_device_type, cl_uint, cl_device_id*, cl_uint*);
typedef cl_int(QUARVEL_CL_CALL* GetDeviceInfoFn)(cl_device_id, cl_device_info, size_t, void*, size_t*);
typedef cl_context(QUARVEL_CL_CALL* CreateContextFn)(const cl_context_properties*, cl_uint, const cl_device_id*,
                                                     ClContextNotify, void*, cl_int*);
typedef cl_int(QUARVEL_CL_CALL* ReleaseContextFn)(cl_context);
typedef cl_command_queue(QUARVEL_CL_CALL* CreateCommandQueueFn)(cl_context, cl_device_id,
                                                                cl_command_queue_properties, cl_int*);
typedef cl_int(QUARVEL_CL_CALL* ReleaseCommandQueueFn)(cl_command_queue);
typedef cl_program(QUARVEL_CL_CALL* CreateProgramWithSourceFn)(cl_context, cl_uint, const char**, const size_t*,
                                                               cl_int*);
typedef cl_int(QUARVEL_CL_CALL* BuildProgramFn)(cl_program, cl_uint, const cl_device_id*, const char*,
                                                ClBuildNotify, void*);
typedef cl_int(QUARVEL_CL_CALL* GetProgramBuildInfoFn)(cl_program, cl_device_id, cl_program_build_info, size_t,
                                                       void*, size_t*);
typedef cl_int(QUARVEL_CL_CALL* ReleaseProgramFn)(cl_program);
typedef cl_kernel(QUARVEL_CL_CALL* CreateKernelFn)(cl_program, const char*, cl_int*);
typedef cl_int(QUARVEL_CL_CALL* ReleaseKernelFn)(cl_kernel);
typedef cl_int(QUARVEL_CL_CALL* SetKernelArgFn)(cl_kernel, cl_uint, size_t, const void*);
typedef cl_int(QUARVEL_CL_CALL* GetKernelWorkGroupInfoFn)(cl_kernel, cl_device_id, cl_kernel_work_group_info, size_t,
                                                          void*, size_t*);
typedef cl_mem(QUARVEL_CL_CALL* CreateBufferFn)(cl_context, cl_mem_flags, size_t, void*, cl_int*);
typedef cl_int(QUARVEL_CL_CALL* ReleaseMemObjectFn)(cl_mem);
typedef cl_int(QUARVEL_CL_CALL* EnqueueNDRangeKernelFn)(cl_command_queue, cl_kernel, cl_uint, const size_t*,
                                                        const size_t*, const size_t*, cl_uint, const cl_event*,
                                                        cl_event*);
typedef cl_int(QUARVEL_CL_CALL* EnqueueReadBufferFn)(cl_command_queue, cl_mem, cl_bool, size_t, size_t, void*,
                                                     cl_uint, const cl_event*, cl_event*);
typedef cl_int(QUARVEL_CL_CALL* EnqueueWriteBufferFn)(cl_command_queue, cl_mem, cl_bool, size_t, size_t,
                                                      const void*, cl_uint, const cl_event*, cl_event*);

} // namespace

// Out-of-range values give an empty string instead of reading past the table.
const char* clEntryName(ClEntry e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i < kEntryCount ? kEntryNames[i] : "";
}

// Resolves lazily: the cached slot first, then the resolver if one is set, otherwise the module.
void* clEntryAddress(ClEntry e) {
    const int i = static_cast<int>(e);
    if (i < 0 || i >= kEntryCount) return nullptr;
    void* address = g_slots[i].load(std::memory_order_acquire);
    if (address) return address;
    const ClProcResolver resolver = g_resolver.load(std::memory_order_acquire);
    // A failed lookup is not stored, so a missing entry is looked up again on every call.
    address = resolver ? resolver(kEntryNames[i]) : moduleLookup(kEntryNames[i]);
    // The release store pairs with the acquire load above, so a thread that sees the address also
    // sees it fully written.
    if (address) g_slots[i].store(address, std::memory_order_release);
    return address;
}

bool clApiHas(ClEntry e) { return clEntryAddress(e) != nullptr; }

// Forces every entry to resolve again on next use; the resolver itself is left as it is.
void clearClApi() {
    for (auto& slot : g_slots) slot.store(nullptr, std::memory_order_release);
}

void setClProcResolver(ClProcResolver resolver) {
    g_resolver.store(resolver, std::memory_order_release);
    // Cleared after the resolver changes, so no slot keeps an address from the previous source.
    clearClApi();
}

// A missing entry point gives kClMissingEntryPoint in place of an OpenCL status; the other
// status-returning wrappers follow the same pattern.
cl_int clGetPlatformIDs(cl_uint numEntries, cl_platform_id* platforms, cl_uint* numPlatforms) {
    auto fn = entry<GetPlatformIDsFn>(ClEntry::GetPlatformIDs);
    return fn ? fn(numEntries, platforms, numPlatforms) : kClMissingEntryPoint;
}

cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info paramName, size_t paramValueSize,
                         void* paramValue, size_t* paramValueSizeRet) {
    auto fn = entry<GetPlatformInfoFn>(ClEntry::GetPlatformInfo);
    return fn ? fn(platform, paramName, paramValueSize, paramValue, paramValueSizeRet) : kClMissingEntryPoint;
}

cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type deviceType, cl_uint numEntries, cl_device_id* devices,
                      cl_uint* numDevices) {
    auto fn = entry<GetDeviceIDsFn>(ClEntry::GetDeviceIDs);
    return fn ? fn(platform, deviceType, numEntries, devices, numDevices) : kClMissingEntryPoint;
}

cl_int clGetDeviceInfo(cl_device_id device, cl_device_info paramName, size_t paramValueSize, void* paramValue,
                       size_t* paramValueSizeRet) {
    auto fn = entry<GetDeviceInfoFn>(ClEntry::GetDeviceInfo);
    return fn ? fn(device, paramName, paramValueSize, paramValue, paramValueSizeRet) : kClMissingEntryPoint;
}

cl_context clCreateContext(const cl_context_properties* properties, cl_uint numDevices, const cl_device_id* devices,
                           ClContextNotify notify, void* userData, cl_int* errcodeRet) {
    auto fn = entry<CreateContextFn>(ClEntry::CreateContext);
    // The injected failure is checked only when the entry exists, so a missing library is still
    // reported as missing rather than as a test fault.
    if (fn && failOnceForTest("clCreateContext")) {
        if (errcodeRet)
            *errcodeRet = -6;  // CL_OUT_OF_HOST_MEMORY
        return nullptr;
    }
    // Creation wrappers report a missing entry through errcodeRet and return a null handle.
    if (!fn) {
        setError(errcodeRet);
        return nullptr;
    }
    return fn(properties, numDevices, devices, notify, userData, errcodeRet);
}

cl_int clReleaseContext(cl_context context) {
    auto fn = entry<ReleaseContextFn>(ClEntry::ReleaseContext);
    return fn ? fn(context) : kClMissingEntryPoint;
}

cl_command_queue clCreateCommandQueue(cl_context context, cl_device_id device,
                                      cl_command_queue_properties properties, cl_int* errcodeRet) {
    auto fn = entry<CreateCommandQueueFn>(ClEntry::CreateCommandQueue);
    if (fn && failOnceForTest("clCreateCommandQueue")) {
        if (errcodeRet)
            *errcodeRet = -6;  // CL_OUT_OF_HOST_MEMORY
        return nullptr;
    }
    if (!fn) {
        setError(errcodeRet);
        return nullptr;
    }
    return fn(context, device, properties, errcodeRet);
}

cl_int clReleaseCommandQueue(cl_command_queue queue) {
    auto fn = entry<ReleaseCommandQueueFn>(ClEntry::ReleaseCommandQueue);
    return fn ? fn(queue) : kClMissingEntryPoint;
}

cl_program clCreateProgramWithSource(cl_context context, cl_uint count, const char** strings, const size_t* lengths,
                                     cl_int* errcodeRet) {
    // No injected failure here; in this table only the context, queue, build and kernel launch can
    // be made to fail.
    auto fn = entry<CreateProgramWithSourceFn>(ClEntry::CreateProgramWithSource);
    if (!fn) {
        setError(errcodeRet);
        return nullptr;
    }
    return fn(context, count, strings, lengths, errcodeRet);
}

cl_int clBuildProgram(cl_program program, cl_uint numDevices, const cl_device_id* deviceList, const char* options,
                      ClBuildNotify notify, void* userData) {
    auto fn = entry<BuildProgramFn>(ClEntry::BuildProgram);
    // The injected build failure returns without calling the driver, so the program is never
    // built.
    if (fn && failOnceForTest("clBuildProgram"))
        return -11;  // CL_BUILD_PROGRAM_FAILURE
    return fn ? fn(program, numDevices, deviceList, options, notify, userData) : kClMissingEntryPoint;
}

cl_int clGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info paramName,
                             size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet) {
    auto fn = entry<GetProgramBuildInfoFn>(ClEntry::GetProgramBuildInfo);
    return fn ? fn(program, device, paramName, paramValueSize, paramValue, paramValueSizeRet)
              : kClMissingEntryPoint;
}

cl_int clReleaseProgram(cl_program program) {
    auto fn = entry<ReleaseProgramFn>(ClEntry::ReleaseProgram);
    return fn ? fn(program) : kClMissingEntryPoint;
}

cl_kernel clCreateKernel(cl_program program, const char* kernelName, cl_int* errcodeRet) {
    auto fn = entry<CreateKernelFn>(ClEntry::CreateKernel);
    if (!fn) {
        setError(errcodeRet);
        return nullptr;
    }
    return fn(program, kernelName, errcodeRet);
}

cl_int clReleaseKernel(cl_kernel kernel) {
    auto fn = entry<ReleaseKernelFn>(ClEntry::ReleaseKernel);
    return fn ? fn(kernel) : kClMissingEntryPoint;
}

cl_int clSetKernelArg(cl_kernel kernel, cl_uint argIndex, size_t argSize, const void* argValue) {
    auto fn = entry<SetKernelArgFn>(ClEntry::SetKernelArg);
    return fn ? fn(kernel, argIndex, argSize, argValue) : kClMissingEntryPoint;
}

cl_int clGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info paramName,
                                size_t paramValueSize, void* paramValue, size_t* paramValueSizeRet) {
    auto fn = entry<GetKernelWorkGroupInfoFn>(ClEntry::GetKernelWorkGroupInfo);
    return fn ? fn(kernel, device, paramName, paramValueSize, paramValue, paramValueSizeRet) : kClMissingEntryPoint;
}

cl_mem clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* hostPtr, cl_int* errcodeRet) {
    auto fn = entry<CreateBufferFn>(ClEntry::CreateBuffer);
    if (!fn) {
        setError(errcodeRet);
        return nullptr;
    }
    return fn(context, flags, size, hostPtr, errcodeRet);
}

cl_int clReleaseMemObject(cl_mem memobj) {
    auto fn = entry<ReleaseMemObjectFn>(ClEntry::ReleaseMemObject);
    return fn ? fn(memobj) : kClMissingEntryPoint;
}

cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint workDim,
                              const size_t* globalWorkOffset, const size_t* globalWorkSize,
                              const size_t* localWorkSize, cl_uint numEventsInWaitList, const cl_event* eventWaitList,
                              cl_event* event) {
    auto fn = entry<EnqueueNDRangeKernelFn>(ClEntry::EnqueueNDRangeKernel);
    // The injected failure returns before anything is enqueued, so event is not written.
    if (fn && failOnceForTest("clEnqueueNDRangeKernel"))
        return -5;  // CL_OUT_OF_RESOURCES
    return fn ? fn(queue, kernel, workDim, globalWorkOffset, globalWorkSize, localWorkSize, numEventsInWaitList,
                   eventWaitList, event)
              : kClMissingEntryPoint;
}

// Blocking, offset and size pass through unchanged; only the missing-entry case is handled here.
cl_int clEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingRead, size_t offset, size_t cb,
                           void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList, cl_event* event) {
    auto fn = entry<EnqueueReadBufferFn>(ClEntry::EnqueueReadBuffer);
    return fn ? fn(queue, buffer, blockingRead, offset, cb, ptr, numEventsInWaitList, eventWaitList, event)
              : kClMissingEntryPoint;
}

cl_int clEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blockingWrite, size_t offset, size_t cb,
                            const void* ptr, cl_uint numEventsInWaitList, const cl_event* eventWaitList,
                            cl_event* event) {
    // Same pass-through as the read: a missing entry gives kClMissingEntryPoint, and nothing is
    // copied.
    auto fn = entry<EnqueueWriteBufferFn>(ClEntry::EnqueueWriteBuffer);
    return fn ? fn(queue, buffer, blockingWrite, offset, cb, ptr, numEventsInWaitList, eventWaitList, event)
              : kClMissingEntryPoint;
}

} // namespace quarvel

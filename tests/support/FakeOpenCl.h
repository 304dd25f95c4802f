// An in-memory OpenCL runtime behind ClApi (setClProcResolver): platforms
// with their parameters, devices with theirs, and a program build log. By
// default it answers as a conforming runtime does (a buffer smaller than the
// value is refused, the size alone may be asked); an answer can also be made
// to fail, to lie about its size or to take only a buffer of its exact size,
// and the counts of platforms and devices can be made to lie.
// Builds for Windows (unit tests) and natively (the fuzz targets).
#pragma once

#include <CL/cl.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fakecl {

// One parameter's answer.
struct Answer {
    std::vector<unsigned char> bytes;  // what a read with a large enough buffer gets
    cl_int sizeError = CL_SUCCESS;     // answered to a query of the size alone
    cl_int readError = CL_SUCCESS;     // answered to a query with a buffer
    bool sizeLies = false;             // a size query answers sizeAnswered
    size_t sizeAnswered = 0;
    bool exactSizeOnly = false;  // a buffer of any other size is refused
};

template <typename T>
Answer value(T v) {
    Answer a;
    a.bytes.resize(sizeof(T));
    std::memcpy(a.bytes.data(), &v, sizeof(T));
    return a;
}
Answer bytes(const void* data, size_t size);
Answer text(const std::string& s);  // with its terminating zero
Answer failing(cl_int error = CL_INVALID_VALUE);

struct Device {
    std::map<cl_uint, Answer> params;
};

struct Platform {
    std::map<cl_uint, Answer> params;
    std::vector<Device> devices;
    cl_int deviceIdsError = CL_SUCCESS;  // answered by clGetDeviceIDs
    bool countLies = false;              // clGetDeviceIDs counts countAnswered devices
    cl_uint countAnswered = 0;
};

// Without platforms clGetPlatformIDs answers CL_PLATFORM_NOT_FOUND_KHR (as
// the ICD loader does); platformIdsError, when set, is answered always.
struct Runtime {
    std::vector<Platform> platforms;
    std::set<std::string> missing;  // entry points the lookup does not find
    cl_int platformIdsError = CL_SUCCESS;
    bool countLies = false;  // clGetPlatformIDs counts countAnswered platforms
    cl_uint countAnswered = 0;
    Answer buildLog;  // CL_PROGRAM_BUILD_LOG of any program and device
    std::set<cl_uint> deviceParamsAsked;
    int lookups = 0;
};

// The handles the runtime gives out.
cl_platform_id platformHandle(size_t platform);
cl_device_id deviceHandle(size_t platform, size_t device);

// The entry points of the runtime in use, by their exported names.
void* lookup(const char* name);
// Puts rt behind ClApi (null: back to the loaded module).
void use(Runtime* rt);

}  // namespace fakecl

// The binary interface of the CUDA driver API (nvcuda.dll) as far as the
// viewer's CUDA inventory reads it and the test bed's stand-in answers it:
// result codes, the device attributes asked for, the device-properties
// record and the entry points' types, after NVIDIA's CUDA driver API
// reference. The record is plain ints, the same for 32-bit and 64-bit x86;
// its size is pinned below.
//
// Calling convention: __stdcall in 32-bit builds, the one
// convention of x64 otherwise.
#pragma once

#include <cstddef>

#if defined(_WIN32) && !defined(_WIN64)
#define CUDA_API_CALL __stdcall
#else
#define CUDA_API_CALL
#endif

namespace cudaapi {

typedef int CUresult;
typedef int CUdevice;

// Result codes.
enum : CUresult {
    CUDA_SUCCESS = 0,
    CUDA_ERROR_INVALID_VALUE = 1,
    CUDA_ERROR_NOT_INITIALIZED = 3,
    CUDA_ERROR_INVALID_DEVICE = 101,
};

// cuDeviceGetAttribute: the attributes read.
enum : int {
    CU_DEVICE_ATTRIBUTE_WARP_SIZE = 10,
    CU_DEVICE_ATTRIBUTE_CLOCK_RATE = 13,
    CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT = 16,
};

// cuDeviceGetProperties' record.
struct CUdevprop {
    int maxThreadsPerBlock;
    int maxThreadsDim[3];
    int maxGridSize[3];
    int sharedMemPerBlock;
    int totalConstantMemory;
    int SIMDWidth;
    int memPitch;
    int regsPerBlock;
    int clockRate;
    int textureAlign;
};
static_assert(sizeof(CUdevprop) == 14 * sizeof(int), "CUdevprop is fourteen ints");

// The entry points, by their export names.
typedef CUresult(CUDA_API_CALL* PFN_cuInit)(unsigned int flags);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceGetCount)(int* count);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceGet)(CUdevice* device, int ordinal);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceGetName)(char* name, int length, CUdevice device);
// The first form: 32 bits, so a card of 4 GiB or more wraps.
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceTotalMem)(unsigned int* bytes, CUdevice device);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceTotalMem_v2)(size_t* bytes, CUdevice device);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceGetProperties)(CUdevprop* properties, CUdevice device);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceComputeCapability)(int* major, int* minor, CUdevice device);
typedef CUresult(CUDA_API_CALL* PFN_cuDeviceGetAttribute)(int* value, int attribute, CUdevice device);

}  // namespace cudaapi

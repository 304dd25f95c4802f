// The parts of the OpenCL 1.0 interface the inventory uses: opaque handles,
// the scalar types and the parameter names, as the runtime's binary
// interface defines them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pelicornm {
namespace cl {

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the runtime's entry points use the stdcall convention, so every
// function-pointer type below carries it. Elsewhere the macro expands to nothing and the default
// convention applies. A pointer declared with the wrong convention would call the runtime with a
// mismatched stack.
#define PELICOR_CL_CALL __stdcall
#else
#define PELICOR_CL_CALL
#endif

// These are fixed-width types, so each scalar keeps the width the runtime's binary interface uses,
// whatever the compiler's int or long sizes.
typedef int32_t cl_int;
typedef uint32_t cl_uint;
typedef uint64_t cl_ulong;
// cl_bool is a four-byte integer, not a C++ bool, so a boolean answer needs a four-byte buffer and
// is tested for nonzero.
typedef cl_uint cl_bool;
typedef cl_ulong cl_bitfield;
typedef cl_bitfield cl_device_type;
typedef cl_uint cl_platform_info;
typedef cl_uint cl_device_info;
typedef cl_uint cl_device_local_mem_type;
typedef cl_bitfield cl_device_exec_capabilities;
typedef cl_bitfield cl_command_queue_properties;
// Handles are pointers to incomplete structs. They can be passed and compared but never
// dereferenced, and the distinct tags keep a platform handle from being passed where a device
// handle is expected.
typedef struct _cl_platform_id* cl_platform_id;
typedef struct _cl_device_id* cl_device_id;

// If either check fails, the build stops here instead of handing the runtime buffers of the wrong
// size.
static_assert(sizeof(cl_int) == 4 && sizeof(cl_uint) == 4 && sizeof(cl_ulong) == 8, "OpenCL scalar sizes");
static_assert(sizeof(cl_platform_id) == sizeof(void*), "OpenCL handles are pointers");

// The inventory calls this twice: first with 0 and a null array to learn the count, then with an
// array of that count.
typedef cl_int(PELICOR_CL_CALL* GetPlatformIDsFn)(cl_uint, cl_platform_id*, cl_uint*);
// The runtime writes at most the given size into the value buffer. It reports the full size
// through the last pointer when that pointer is non-null, so passing 0 and null asks for the size
// alone.
typedef cl_int(PELICOR_CL_CALL* GetPlatformInfoFn)(cl_platform_id, cl_platform_info, size_t, void*, size_t*);
typedef cl_int(PELICOR_CL_CALL* GetDeviceIDsFn)(cl_platform_id, cl_device_type, cl_uint, cl_device_id*,
                                                cl_uint*);
typedef cl_int(PELICOR_CL_CALL* GetDeviceInfoFn)(cl_device_id, cl_device_info, size_t, void*, size_t*);

constexpr cl_int CL_SUCCESS = 0;

constexpr cl_platform_info CL_PLATFORM_PROFILE = 0x0900;
constexpr cl_platform_info CL_PLATFORM_VERSION = 0x0901;
constexpr cl_platform_info CL_PLATFORM_NAME = 0x0902;
constexpr cl_platform_info CL_PLATFORM_VENDOR = 0x0903;
constexpr cl_platform_info CL_PLATFORM_EXTENSIONS = 0x0904;

// Device types are bits, and a device may report several at once. The inventory's queries compare
// the whole value with a single bit.
constexpr cl_device_type CL_DEVICE_TYPE_DEFAULT = 1u << 0;
constexpr cl_device_type CL_DEVICE_TYPE_CPU = 1u << 1;
constexpr cl_device_type CL_DEVICE_TYPE_GPU = 1u << 2;
constexpr cl_device_type CL_DEVICE_TYPE_ACCELERATOR = 1u << 3;
// With every low bit set, this selects devices of any type when they are listed.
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
// The inventory asks for these only after the device's extension list names
// cl_nv_device_attribute_query.
constexpr cl_device_info CL_NV_DEVICE_COMPUTE_CAPABILITY_MINOR = 0x4001;
constexpr cl_device_info CL_NV_DEVICE_REGISTERS_PER_BLOCK = 0x4002;
constexpr cl_device_info CL_NV_DEVICE_WARP_SIZE = 0x4003;
constexpr cl_device_info CL_NV_DEVICE_GPU_OVERLAP = 0x4004;
constexpr cl_device_info CL_NV_DEVICE_KERNEL_EXEC_TIMEOUT = 0x4005;
constexpr cl_device_info CL_NV_DEVICE_INTEGRATED_MEMORY = 0x4006;

// The inventory turns this value into "Local (scratchpad)" and any other answer into "Global".
constexpr cl_device_local_mem_type CL_LOCAL = 0x1;
constexpr cl_device_local_mem_type CL_GLOBAL = 0x2;

constexpr cl_device_exec_capabilities CL_EXEC_KERNEL = 1u << 0;
// Only this bit is tested when nativeKernelSupported is set.
constexpr cl_device_exec_capabilities CL_EXEC_NATIVE_KERNEL = 1u << 1;

// The inventory stores queue properties as the raw bit set, without testing these bits.
constexpr cl_command_queue_properties CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE = 1u << 0;
constexpr cl_command_queue_properties CL_QUEUE_PROFILING_ENABLE = 1u << 1;

}  // namespace cl
}  // namespace Pelicornm

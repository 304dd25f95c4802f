// The control-panel library's (nvcpl.dll) binary interface as the engine uses
// it: three exports looked up by name, the display-information record and the
// integer queries.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define NVCPL_CALL __stdcall
#else
#define NVCPL_CALL
#endif

namespace nvcpl {

using NvCplBool = int;  // non-zero on success

// NvGetDisplayInfo record. The caller sets size and both request words to
// all ones; infoMask tells which output fields the driver filled.
struct NvCplDisplayInfo {
    uint32_t size;            // 2316
    uint32_t requestFields1;  // -1
    uint32_t requestFields2;  // -1
    uint32_t infoMask;
    uint32_t infoMask2;
    char adapterName[256];
    char driverVersion[256];
    char displayName[256];
    uint32_t boardType;       // valid when infoMask has kInfoBoardType
    uint32_t reserved[381];
};
static_assert(offsetof(NvCplDisplayInfo, adapterName) == 20, "texts follow the five header words");
static_assert(sizeof(NvCplDisplayInfo) == 2316, "display information record is 2316 bytes");

constexpr uint32_t kInfoBoardType = 0x40000000;

// NvCplGetDataInt queries.
enum : long {
    kQueryBusMode = 1,
    kQueryVideoMemoryMB = 2,
    kQueryBusTransferRate = 3,
    kQueryGpuCount = 7,
    kQuerySliGpuCount = 8,
    kQuerySliFlags = 9,
};

// SLI flags of query 9.
constexpr uint32_t kSliEnabled = 0x10000000;
constexpr uint32_t kSliAfr = 0x1;
constexpr uint32_t kSliSfr = 0x2;
constexpr uint32_t kSliSingleGpu = 0x4;

typedef NvCplBool(NVCPL_CALL* GetThermalSettingsFn)(unsigned displayIndex, uint32_t* coreTemp,
                                                    uint32_t* ambientTemp, uint32_t* upperLimit);
typedef NvCplBool(NVCPL_CALL* GetDisplayInfoFn)(const char* display, NvCplDisplayInfo* info);
typedef NvCplBool(NVCPL_CALL* GetDataIntFn)(long query, long* value);

constexpr const char* kLibraryName = "nvcpl.dll";

}  // namespace nvcpl

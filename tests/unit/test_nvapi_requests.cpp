// What the engine asks NVAPI's query-interface entry for, and the version
// words and indexes it passes, against the published interface table: an
// independent check of the interface IDs and record versions the engine and
// the stand-ins share.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "FakePlatform.h"
#include "Pelicor.h"
#include "nvidia/NvapiInterface.h"
#include "nvidia/NvapiLoader.h"

using namespace Pelicornm;
using testing_support::ScopedFakePlatform;

namespace {

// The interface table: ID, and for calls that pass a record the argument that
// holds it and its version word; for calls with an index argument, which
// argument and the value.
struct Row {
    const char* name;
    uint32_t id;
    int recordArg;        // -1: no versioned record
    uint32_t version;
    int indexArg;         // -1: no index argument checked
    uint32_t index;
};

const Row kTable[] = {
    {"NvAPI_Initialize", 0x0150E828, -1, 0, -1, 0},
    {"NvAPI_GetInterfaceVersionString", 0x01053FA5, -1, 0, -1, 0},
    {"NvAPI_GetDisplayDriverVersion", 0xF951A4D1, 1, 0x1008C, -1, 0},
    {"NvAPI_SYS_GetDriverAndBranchVersion", 0x2926AAAD, -1, 0, -1, 0},
    {"NvAPI_EnumNvidiaDisplayHandle", 0x9ABDD40D, -1, 0, -1, 0},
    {"NvAPI_EnumLogicalGPUs", 0x48B3EA59, -1, 0, -1, 0},
    {"NvAPI_EnumPhysicalGPUs", 0xE5AC921F, -1, 0, -1, 0},
    {"NvAPI_GetPhysicalGPUsFromDisplay", 0x34EF9506, -1, 0, -1, 0},
    {"NvAPI_GPU_GetGPUType", 0xC33BAEB1, -1, 0, -1, 0},
    {"NvAPI_GPU_GetFullName", 0xCEEE8E9F, -1, 0, -1, 0},
    {"NvAPI_GPU_GetPhysicalFrameBufferSize", 0x46FBEB03, -1, 0, -1, 0},
    {"NvAPI_GPU_GetVirtualFrameBufferSize", 0x5A04B644, -1, 0, -1, 0},
    {"NvAPI_GPU_GetBusId", 0x1BE0B8E5, -1, 0, -1, 0},
    {"NvAPI_GPU_GetPCIIdentifiers", 0x2DDFB66E, -1, 0, -1, 0},
    {"NvAPI_GPU_GetThermalSettings", 0xE3640A56, 2, 0x10044, 1, 15},
    {"NvAPI_GPU_GetGpuCoreCount", 0xC7026A87, -1, 0, -1, 0},
    {"NvAPI_GPU_GetVbiosVersionString", 0xA561FD7D, -1, 0, -1, 0},
    {"NvAPI_GPU_GetTachReading", 0x5F608315, -1, 0, -1, 0},
    {"NvAPI_GetDisplayDriverMemoryInfo", 0x774AA982, 1, 0x20018, -1, 0},
    {"performance-state table", 0xBA94C56E, 1, 0x22494, -1, 0},
    {"memory type", 0x57F7CAAC, -1, 0, -1, 0},
    {"frame-buffer width and location", 0x11104158, -1, 0, -1, 0},
    {"TPC count", 0x4E2F76A8, -1, 0, -1, 0},
    {"TPC mask", 0x4A35DF54, -1, 0, -1, 0},
    {"SM count", 0xAE5FBCFE, -1, 0, -1, 0},
    {"SP count", 0xB6D62591, -1, 0, -1, 0},
    {"cooler settings", 0xDA141340, 2, 0x30508, 1, 7},
    {"usages", 0x189A1FDF, 1, 0x10088, -1, 0},
    {"active applications", 0x65B1C5F5, 1, 0x20108, -1, 0},
    {"level clocks", 0x1EA54A3B, 2, 0x12A74, -1, 0},
};
constexpr int kRows = sizeof(kTable) / sizeof(kTable[0]);

std::set<uint32_t> g_asked;                         // every ID asked for
std::set<uint32_t> g_unknown;                       // IDs not in the table
std::map<int, std::set<uint32_t>> g_versions;       // row -> version words seen
std::map<int, std::set<uint32_t>> g_indexes;        // row -> index values seen
std::set<int> g_called;                             // rows whose entry was called

int rowOf(uint32_t id) {
    for (int i = 0; i < kRows; ++i)
        if (kTable[i].id == id) return i;
    return -1;
}

const uint32_t kGpu = 0x6A00, kDisplay = 0xD500;

// One entry point per table row. It notes the call, then answers just enough
// for discovery to reach every other call: Initialize succeeds, one display
// and one physical and logical GPU exist, every other call fails.
template <int N>
nvapi::NvStatus NVAPI_CALL entry(void* a0, void* a1, void* a2) {
    const Row& r = kTable[N];
    g_called.insert(N);
    void* args[3] = {a0, a1, a2};
    if (r.recordArg >= 0 && args[r.recordArg])
        g_versions[N].insert(*static_cast<const uint32_t*>(args[r.recordArg]));
    if (r.indexArg >= 0) g_indexes[N].insert(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args[r.indexArg])));
    switch (r.id) {
    case 0x0150E828: return 0;
    case 0x9ABDD40D:  // (index, display*)
        if (reinterpret_cast<uintptr_t>(a0) != 0) return -1;
        *static_cast<void**>(a1) = reinterpret_cast<void*>(static_cast<uintptr_t>(kDisplay));
        return 0;
    case 0x48B3EA59:
    case 0xE5AC921F:  // (handles[64], count*)
        static_cast<void**>(a0)[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(kGpu));
        *static_cast<uint32_t*>(a1) = 1;
        return 0;
    default: return -1;
    }
}

template <int... I>
struct Entries {
    static void* at(int i) {
        static void* const table[] = {reinterpret_cast<void*>(&entry<I>)...};
        return table[i];
    }
};
using AllEntries = Entries<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                           24, 25, 26, 27, 28, 29>;
static_assert(kRows == 30, "one entry point per row");

void* NVAPI_CALL queryInterface(nvapi::NvU32 id) {
    g_asked.insert(id);
    const int row = rowOf(id);
    if (row < 0) {
        g_unknown.insert(id);
        return nullptr;
    }
    return AllEntries::at(row);
}

TEST(NvapiRequests, IdsVersionWordsAndIndexesFollowTheInterfaceTable) {
    ScopedFakePlatform fake;
    fake.displays.add("\\\\.\\DISPLAY1", "Other Adapter",
                      kDisplayDevicePrimaryDevice | kDisplayDeviceAttachedToDesktop,
                      "PCI\\VEN_1234&DEV_1111&SUBSYS_00000000&REV_00", "");
    SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    setNvapiQueryInterfaceOverride(&queryInterface);
    Pelicor* e = Pelicor::getInstance();
    ASSERT_TRUE(e->init(0, 0, 8, 8, 0, 0));
    ASSERT_EQ(e->getGpuCount(), 1);
    // The live readers ask for the rest.
    float f = 0;
    int i = 0;
    e->getGpuTemperatures(0, &f, nullptr, nullptr, nullptr);
    e->getPerfState(0, 0, &i, nullptr, nullptr, nullptr, nullptr);
    e->getFanSpeed(0, &f, &f);
    e->getGpuLoad(0, &f, &f);
    e->getMemoryUsage(0, &i, &i, &f);
    e->getActive3dAppCount(0);
    e->getNvPerfLevelCount(0);
    e->getNvSmCount(0);
    e->shutdown();
    setNvapiQueryInterfaceOverride(nullptr);

    EXPECT_TRUE(g_unknown.empty()) << "asked for an ID outside the table: 0x" << std::hex << *g_unknown.begin();
    for (int r = 0; r < kRows; ++r) {
        const Row& row = kTable[r];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(g_asked.count(row.id), 1u);
        ASSERT_EQ(g_called.count(r), 1u) << "never called";
        if (row.recordArg >= 0) {
            EXPECT_EQ(g_versions[r], std::set<uint32_t>{row.version}) << "version word";
        }
        if (row.indexArg >= 0) {
            EXPECT_EQ(g_indexes[r], std::set<uint32_t>{row.index}) << "index";
        }
    }
}

}  // namespace

// The AMD back-end's decisions on hand-made ADL records: UDID parsing, which
// adapters become GPUs, the bounds on ADL's counts and texts, the conversion
// of performance levels, and the multi-GPU escape's records driven through a
// fake port.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "amd/AdlApi.h"
#include "amd/AdlLogic.h"
#include "amd/AmdEscape.h"

using namespace Pelicornm;
using namespace adl;

namespace {

AdapterInfo adapter(const char* udid, int bus, int exist, int present) {
    AdapterInfo a;
    std::memset(&a, 0, sizeof(a));
    a.iSize = sizeof(a);
    std::snprintf(a.strUDID, sizeof(a.strUDID), "%s", udid);
    a.iBusNumber = bus;
    a.iExist = exist;
    a.iPresent = present;
    return a;
}

const char kHd5870[] = "PCI_VEN_1002&DEV_6898&SUBSYS_0B001002&REV_00_4&1A2B3C05&0&0028A";
const char kHd5770[] = "PCI_VEN_1002&DEV_68B8&SUBSYS_03441043&REV_00_4&1A2B3C03&0&0018A";
const char kGeForce[] = "PCI_VEN_10DE&DEV_06C0&SUBSYS_075810DE&REV_A3_4&1A2B3C01&0&0008A";

// ------------------------------------------------------------------- UDID

struct UdidCase {
    const char* udid;
    int vendor, device, subVendor, subDevice;
};

TEST(AdlUdid, ParsesTheFourIdsAtTheirFixedPositions) {
    const UdidCase cases[] = {
        {kHd5870, 0x1002, 0x6898, 0x1002, 0x0B00},
        {"PCI_VEN_1002&DEV_68F9&SUBSYS_21261028&REV_00", 0x1002, 0x68F9, 0x1028, 0x2126},
        {"pci_ven_1002&dev_68b8&subsys_03441043&rev_00", 0x1002, 0x68B8, 0x1043, 0x0344},
        {"PCI_VEN_1002&DEV_6898", 0x1002, 0x6898, -1, -1},  // ends before the subsystem
        {"", -1, -1, -1, -1},
    };
    for (const UdidCase& c : cases) {
        const AdlPciIds ids = parseAdlUdid(c.udid, std::strlen(c.udid) + 1);
        EXPECT_EQ(ids.vendorId, c.vendor) << c.udid;
        EXPECT_EQ(ids.deviceId, c.device) << c.udid;
        EXPECT_EQ(ids.subVendorId, c.subVendor) << c.udid;
        EXPECT_EQ(ids.subDeviceId, c.subDevice) << c.udid;
    }
}

TEST(AdlUdid, LooksNoFurtherThanTheFieldSize) {
    // The field ends after the device: what follows in memory is not read.
    const char text[] = "PCI_VEN_1002&DEV_6898&SUBSYS_0B001002";
    const AdlPciIds ids = parseAdlUdid(text, 21);
    EXPECT_EQ(ids.deviceId, 0x6898);
    EXPECT_EQ(ids.subDeviceId, -1);
    EXPECT_EQ(ids.subVendorId, -1);
}

// The records as published: AdapterInfo 1572 bytes, the Overdrive 5 records
// 8 (temperature), 16 (fan speed), 24 (fan-speed info) and 56 (OD parameters).
TEST(AdlRecords, SizesAsPublished) {
    EXPECT_EQ(sizeof(AdapterInfo), 1572u);
    EXPECT_EQ(sizeof(ADLTemperature), 8u);
    EXPECT_EQ(sizeof(ADLFanSpeedValue), 16u);
    EXPECT_EQ(sizeof(ADLFanSpeedInfo), 24u);
    EXPECT_EQ(sizeof(ADLODParameters), 56u);
    EXPECT_EQ(sizeof(ADLODPerformanceLevel), 12u);  // levels: 8 + 12 x levels bytes
}

TEST(AdlAdapterInfo, TerminatesEveryTextFieldInsideItsBounds) {
    AdapterInfo a;
    std::memset(&a, 'x', sizeof(a));
    terminateAdapterStrings(a);
    for (const char* field : {a.strUDID, a.strAdapterName, a.strDisplayName, a.strDriverPath, a.strDriverPathExt,
                              a.strPNPString})
        EXPECT_EQ(strnlen(field, 256), 255u);  // ADL's 256-character strings
}

// ------------------------------------------------------- adapter selection

TEST(AdlSelection, OneGpuPerDistinctBusAmongExistingAmdAdapters) {
    const std::vector<AdapterInfo> infos = {
        adapter(kHd5870, 5, 1, 1),  // 0: first output of the GPU on bus 5
        adapter(kHd5870, 5, 1, 1),  // 1: second output, same bus: no second GPU
        adapter(kHd5870, 2, 1, 0),  // 2: exists, not present: still a GPU
        adapter(kGeForce, 3, 1, 1),  // 3: not AMD
        adapter(kHd5770, 4, 0, 0),  // 4: does not exist: takes no bus
        adapter(kHd5770, 4, 1, 1),  // 5: so this one gets bus 4
        adapter("", 6, 1, 1),        // 6: no UDID
    };
    EXPECT_EQ(selectAmdGpuAdapters(infos.data(), static_cast<int>(infos.size())), (std::vector<int>{0, 2, 5}));
    EXPECT_TRUE(selectAmdGpuAdapters(infos.data(), 0).empty());
    EXPECT_TRUE(selectAmdGpuAdapters(nullptr, 3).empty());
}

TEST(AdlSelection, AdapterRecordsNeedExistingAndPresent) {
    EXPECT_TRUE(adlAdapterEnabled(adapter(kHd5870, 1, 1, 1)));
    EXPECT_FALSE(adlAdapterEnabled(adapter(kHd5870, 1, 1, 0)));
    EXPECT_FALSE(adlAdapterEnabled(adapter(kHd5870, 1, 0, 1)));
}

TEST(AdlBounds, CountsAreClampedToWhatTheEngineAllocates) {
    EXPECT_EQ(clampAdlAdapterCount(-3), 0);
    EXPECT_EQ(clampAdlAdapterCount(3), 3);
    EXPECT_EQ(clampAdlAdapterCount(1 << 30), kMaxAdlAdapters);
    EXPECT_EQ(clampOdLevelCount(-1), 0);
    EXPECT_EQ(clampOdLevelCount(3), 3);
    EXPECT_EQ(clampOdLevelCount(100000), kMaxOdPerformanceLevels);
}

// ------------------------------------------------------ performance levels

TEST(AdlLevels, BufferAnnouncesExactlyItsCapacity) {
    for (int n : {0, 1, 3, kMaxOdPerformanceLevels}) {
        AdlLevelsBuffer b(n);
        EXPECT_EQ(b.levelCount(), n);
        EXPECT_EQ(b.get()->iSize, 8 + 12 * n);
        EXPECT_EQ(b.byteSize(), 8 + 12 * n);
    }
    AdlLevelsBuffer huge(1000000);
    EXPECT_EQ(huge.levelCount(), kMaxOdPerformanceLevels);
    EXPECT_EQ(huge.get()->iSize, performanceLevelsSize(kMaxOdPerformanceLevels));
    // Every announced level can be written.
    for (int i = 0; i < huge.levelCount(); ++i) huge.get()->aLevels[i] = {i, i, i};
    EXPECT_EQ(huge.level(kMaxOdPerformanceLevels - 1).iVddc, kMaxOdPerformanceLevels - 1);
}

TEST(AdlLevels, ConvertsTenKilohertzAndMillivolts) {
    const PerfState s = perfStateFromAdlLevel({85000, 120000, 1163});
    EXPECT_FLOAT_EQ(s.gpuClockMHz, 850.0f);
    EXPECT_FLOAT_EQ(s.memoryClockMHz, 1200.0f);
    EXPECT_FLOAT_EQ(s.voltage, 1.163f);
    EXPECT_EQ(s.stateId, 0);
    EXPECT_FLOAT_EQ(s.shaderClockMHz, 0.0f);
    EXPECT_FLOAT_EQ(perfStateFromAdlLevel({15750, 30000, 950}).gpuClockMHz, 157.5f);
}

TEST(AdlLevels, HighestEngineClockIsTheFirstOfEqualMaxima) {
    const ADLODPerformanceLevel levels[] = {
        {15700, 30000, 950}, {85000, 100000, 1100}, {85000, 120000, 1163}, {95000, 120000, 1200}};
    EXPECT_EQ(highestEngineClockLevel(levels, 4), 3);
    EXPECT_EQ(highestEngineClockLevel(levels, 3), 1);  // only the first three count
    EXPECT_EQ(highestEngineClockLevel(levels, 1), 0);
    EXPECT_EQ(highestEngineClockLevel(levels, 0), -1);
    EXPECT_EQ(highestEngineClockLevel(nullptr, 4), -1);
}

// ------------------------------------------------- answers in adapter records

TEST(AdlRecord, MemoryInfoTakenOnOkZeroedOnNotSupportedKeptOtherwise) {
    ADLMemoryInfo info;
    std::memset(&info, 0, sizeof(info));
    info.iMemorySize = 0x140000000LL;  // 5 GiB: the low 32 bits are kept
    info.iMemoryBandwidth = 0x100000002LL;
    std::snprintf(info.strMemoryType, sizeof(info.strMemoryType), "GDDR5");

    AdlAdapterRecord r;
    applyMemoryInfo(r, ADL_OK, info);
    EXPECT_EQ(r.memorySize, 0x40000000);
    EXPECT_EQ(r.memoryBandwidth[0], 2);
    EXPECT_EQ(r.memoryBandwidth[1], 1);
    EXPECT_STREQ(r.memoryType, "GDDR5");

    applyMemoryInfo(r, ADL_ERR, info);  // another failure leaves the values
    EXPECT_EQ(r.memorySize, 0x40000000);
    EXPECT_STREQ(r.memoryType, "GDDR5");

    applyMemoryInfo(r, ADL_ERR_NOT_SUPPORTED, info);
    EXPECT_EQ(r.memorySize, 0);
    EXPECT_EQ(r.memoryBandwidth[0], 0);
    EXPECT_EQ(r.memoryBandwidth[1], 0);
    EXPECT_STREQ(r.memoryType, "");
}

TEST(AdlRecord, MemoryTypeWithoutTerminatorIsCutAtTheField) {
    ADLMemoryInfo info;
    std::memset(&info, 'M', sizeof(info));
    AdlAdapterRecord r;
    applyMemoryInfo(r, ADL_OK, info);
    EXPECT_EQ(std::strlen(r.memoryType), sizeof(r.memoryType) - 1);
}

TEST(AdlRecord, TemperatureTakenOnOkZeroedOnNotSupportedKeptOtherwise) {
    AdlAdapterRecord r;
    applyTemperature(r, ADL_OK, {8, 61500});
    EXPECT_EQ(r.temperature, 61500);
    applyTemperature(r, ADL_ERR_INVALID_ADL_IDX, {8, 1});
    EXPECT_EQ(r.temperature, 61500);
    applyTemperature(r, ADL_ERR_NOT_SUPPORTED, {8, 1});
    EXPECT_EQ(r.temperature, 0);
}

TEST(AdlRecord, OdParametersSizeTheLevelsWithinBounds) {
    ADLODParameters p;
    std::memset(&p, 0, sizeof(p));
    p.iNumberOfPerformanceLevels = 3;
    p.sEngineClock = {15700, 90000, 500};
    p.sMemoryClock = {30000, 130000, 500};
    p.sVddc = {950, 1163, 5};
    AdlAdapterRecord r;
    applyOdParameters(r, ADL_OK, p);
    EXPECT_EQ(r.levelCount, 3);
    EXPECT_EQ(r.levels.size(), 3u);
    EXPECT_EQ(r.engineClockRange.max, 90000);
    EXPECT_EQ(r.memoryClockRange.min, 30000);
    EXPECT_EQ(r.vddcRange.step, 5);

    p.iNumberOfPerformanceLevels = 5000;
    applyOdParameters(r, ADL_OK, p);
    EXPECT_EQ(r.levelCount, kMaxOdPerformanceLevels);
    EXPECT_EQ(r.levels.size(), static_cast<size_t>(kMaxOdPerformanceLevels));

    p.iNumberOfPerformanceLevels = -2;
    applyOdParameters(r, ADL_OK, p);
    EXPECT_EQ(r.levelCount, 0);
    EXPECT_TRUE(r.levels.empty());

    p.iNumberOfPerformanceLevels = 2;
    applyOdParameters(r, ADL_ERR, p);  // a failure changes nothing
    EXPECT_EQ(r.levelCount, 0);
}

// ------------------------------------------------------- multi-GPU escape

std::vector<unsigned> words(const unsigned char* data, int offset, int count) {
    std::vector<unsigned> out;
    for (int i = 0; i < count; ++i) out.push_back(readEscapeWord(data, offset + 4 * i));
    return out;
}

TEST(AmdEscapeRecord, PrivateRecordHoldsExactlyTheListedWords) {
    unsigned char record[kAmdEscapeRecordSize];
    std::memset(record, 0xCC, sizeof(record));
    buildAmdEscapeRecord(record);
    EXPECT_EQ(words(record, 0, 3), (std::vector<unsigned>{128, 0x10000, 0x3000003}));
    EXPECT_EQ(words(record, 128, 7), (std::vector<unsigned>{80, 16, 0x400134, 0, 0, 64, 1}));
    EXPECT_EQ(words(record, 212, 2), (std::vector<unsigned>{320, 320}));
    for (int i = 0; i < kAmdEscapeRecordSize; ++i) {
        const bool listed = i < 12 || (i >= 128 && i < 156) || (i >= 212 && i < 220);
        if (!listed) {
            EXPECT_EQ(record[i], 0) << "byte " << i;
        }
    }
    writeEscapeWord(record, kAmdEscapeCountOffset, 2);
    EXPECT_EQ(amdEscapeRecordCount(record), 2);
}

TEST(AmdEscapeRecord, ExtEscapeInputAndOutput) {
    unsigned char input[kAmdExtEscapeInputSize];
    std::memset(input, 0xCC, sizeof(input));
    buildAmdExtEscapeInput(input);
    EXPECT_EQ(words(input, 0, 6), (std::vector<unsigned>{16, 0x400134, 0, 0, 64, 1}));
    for (int i = 24; i < kAmdExtEscapeInputSize; ++i) EXPECT_EQ(input[i], 0);

    unsigned char output[kAmdExtEscapeOutputSize] = {};
    writeEscapeWord(output, 0, 7);
    writeEscapeWord(output, 4, 3);
    EXPECT_EQ(amdExtEscapeCount(0, output), 3);
    EXPECT_EQ(amdExtEscapeCount(1, output), 0);
    EXPECT_EQ(amdExtEscapeCount(-1, output), 0);
}

// A driver that answers the escapes, recording what it was sent.
class FakeEscapePort : public AmdEscapePort {
public:
    bool sendFails = false;
    AmdEscapeFailure failure = AmdEscapeFailure::None;
    long status = 0;
    int groupSize = 2;
    int extResult = 0;

    int d3dkmtCalls = 0, extCalls = 0;
    std::vector<unsigned char> sentRecord;
    int escapeCode = 0, inputSize = 0, outputSize = 0;
    std::vector<unsigned char> sentInput;

    bool d3dkmtPrivateEscape(void* data, unsigned size, long* out, AmdEscapeFailure* why) override {
        ++d3dkmtCalls;
        auto* bytes = static_cast<unsigned char*>(data);
        sentRecord.assign(bytes, bytes + size);
        if (sendFails) {
            *why = failure;
            return false;
        }
        if (size >= static_cast<unsigned>(kAmdEscapeCountOffset + 4))
            writeEscapeWord(bytes, kAmdEscapeCountOffset, static_cast<unsigned>(groupSize));
        *out = status;
        return true;
    }
    int displayExtEscape(int escape, const void* input, int inSize, void* output, int outSize) override {
        ++extCalls;
        escapeCode = escape;
        inputSize = inSize;
        outputSize = outSize;
        const auto* in = static_cast<const unsigned char*>(input);
        sentInput.assign(in, in + inSize);
        if (outSize >= 8) writeEscapeWord(static_cast<unsigned char*>(output), 4, static_cast<unsigned>(groupSize));
        return extResult;
    }
};

TEST(AmdEscapeQuery, VistaSendsThePrivateRecordAndReadsTheCount) {
    FakeEscapePort port;
    port.groupSize = 3;
    EXPECT_EQ(queryAmdMultiGpuCount(port, true), 3);
    EXPECT_EQ(port.d3dkmtCalls, 1);
    EXPECT_EQ(port.extCalls, 0);
    ASSERT_EQ(port.sentRecord.size(), static_cast<size_t>(kAmdEscapeRecordSize));
    unsigned char expected[kAmdEscapeRecordSize];
    buildAmdEscapeRecord(expected);
    EXPECT_EQ(std::memcmp(port.sentRecord.data(), expected, sizeof(expected)), 0);

    port.status = static_cast<long>(0xC0000001L);  // a failing NTSTATUS
    EXPECT_EQ(queryAmdMultiGpuCount(port, true), 0);
    port.status = 0x103;  // non-negative statuses count
    EXPECT_EQ(queryAmdMultiGpuCount(port, true), 3);
}

TEST(AmdEscapeQuery, FailuresToSendGiveZeroAndTheirText) {
    struct Case {
        AmdEscapeFailure failure;
        const char* text;
    };
    const Case cases[] = {
        {AmdEscapeFailure::LoadUser32, "ERROR: Could Not Load user32.dll\n"},
        {AmdEscapeFailure::User32Procs, "ERROR: Could Not Find Required procs in user32.dll\n"},
        {AmdEscapeFailure::LoadGdi32, "ERROR: Could Not Load gdi32.dll\n"},
        {AmdEscapeFailure::NoD3dkmtEscape, "ERROR: \n\tCould Not Find D3DKMTEscape in gdi32.dll\n"},
        {AmdEscapeFailure::NoOpenAdapterFromHdc, "ERROR: \n\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n"},
        {AmdEscapeFailure::NoPrimaryAdapter, "ERROR: Could Not Get Primary Adapter Handle\n"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(amdEscapeFailureText(c.failure), c.text);
        FakeEscapePort port;
        port.sendFails = true;
        port.failure = c.failure;
        EXPECT_EQ(queryAmdMultiGpuCount(port, true), 0);
    }
    EXPECT_STREQ(amdEscapeFailureText(AmdEscapeFailure::None), "");
}

TEST(AmdEscapeQuery, BeforeVistaUsesExtEscape) {
    FakeEscapePort port;
    port.groupSize = 2;
    EXPECT_EQ(queryAmdMultiGpuCount(port, false), 2);
    EXPECT_EQ(port.d3dkmtCalls, 0);
    EXPECT_EQ(port.escapeCode, 0x7306);
    EXPECT_EQ(port.inputSize, 80);
    EXPECT_EQ(port.outputSize, 320);
    ASSERT_EQ(port.sentInput.size(), 80u);
    EXPECT_EQ(words(port.sentInput.data(), 0, 6), (std::vector<unsigned>{16, 0x400134, 0, 0, 64, 1}));

    port.extResult = 1;  // only a result of 0 carries a count
    EXPECT_EQ(queryAmdMultiGpuCount(port, false), 0);
}

TEST(AmdEscapeQuery, InstalledPortReplacesWin32AndIsRestored) {
    FakeEscapePort port;
    AmdEscapePort* previous = setAmdEscapePort(&port);
    EXPECT_EQ(&amdEscapePort(), &port);
    setAmdEscapePort(previous);
    EXPECT_NE(&amdEscapePort(), &port);
}

}  // namespace

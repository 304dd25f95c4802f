// The AMD back-end's decisions on hand-made answers of ADL's newer Overdrive
// interfaces: the interface chosen by the Overdrive version, the records'
// layouts against the numbers of AMD's published ADL documentation, the units
// of the Overdrive N and PM log answers, unsupported sensors and failing
// calls, and the classic fields filled from the newer values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "amd/AdlApi.h"
#include "amd/AdlOverdrive.h"
#include "core/GpuRecord.h"
#include "core/SensorValues.h"

using namespace Pelicornm;
using namespace adl;

namespace {

const SensorSource kN = SensorSource::AdlOverdriveN;
const SensorSource k8 = SensorSource::AdlOverdrive8;

// ------------------------------------------------------------ records

TEST(AdlOverdriveRecords, SizesAndOffsetsAsDocumented) {
    // ADLODNPerformanceStatus: 18 ints, the GPU activity the seventh.
    EXPECT_EQ(sizeof(ADLODNPerformanceStatus), 72u);
    EXPECT_EQ(offsetof(ADLODNPerformanceStatus, iCoreClock), 0u);
    EXPECT_EQ(offsetof(ADLODNPerformanceStatus, iMemoryClock), 4u);
    EXPECT_EQ(offsetof(ADLODNPerformanceStatus, iGPUActivityPercent), 24u);
    EXPECT_EQ(offsetof(ADLODNPerformanceStatus, iVDDCI), 68u);
    // ADLODNFanControl: 8 ints, the current speed's mode third, the speed fourth.
    EXPECT_EQ(sizeof(ADLODNFanControl), 32u);
    EXPECT_EQ(offsetof(ADLODNFanControl, iCurrentFanSpeedMode), 8u);
    EXPECT_EQ(offsetof(ADLODNFanControl, iCurrentFanSpeed), 12u);
    // ADLPMLogDataOutput: the size word, then 256 {supported, value} pairs.
    EXPECT_EQ(sizeof(ADLSingleSensorData), 8u);
    EXPECT_EQ(sizeof(ADLPMLogDataOutput), 2052u);
    EXPECT_EQ(offsetof(ADLPMLogDataOutput, sensors), 4u);
}

TEST(AdlOverdriveRecords, PmLogSensorIndicesAsDocumented) {
    // ADL_PMLOG_SENSORS of the ADL SDK.
    struct Case {
        int constant, documented;
    } cases[] = {
        {ADL_PMLOG_CLK_GFXCLK, 1},        {ADL_PMLOG_CLK_MEMCLK, 2},
        {ADL_PMLOG_TEMPERATURE_EDGE, 8},  {ADL_PMLOG_TEMPERATURE_MEM, 9},
        {ADL_PMLOG_FAN_RPM, 14},          {ADL_PMLOG_FAN_PERCENTAGE, 15},
        {ADL_PMLOG_INFO_ACTIVITY_GFX, 19}, {ADL_PMLOG_INFO_ACTIVITY_MEM, 20},
        {ADL_PMLOG_ASIC_POWER, 23},       {ADL_PMLOG_TEMPERATURE_HOTSPOT, 27},
        {ADL_PMLOG_BOARD_POWER, 73},      {kPmLogMaxSensors, 256},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.documented);
    // The hot-spot entry lies at 4 + 27 * 8 bytes.
    ADLPMLogDataOutput log;
    EXPECT_EQ(reinterpret_cast<const char*>(&log.sensors[ADL_PMLOG_TEMPERATURE_HOTSPOT]) -
                  reinterpret_cast<const char*>(&log),
              220);
}

// ------------------------------------------------------------ version

TEST(AdlOverdriveChoice, InterfaceByOverdriveVersion) {
    struct Case {
        int result, version;
        AdlOverdriveKind kind;
    } cases[] = {
        {ADL_OK, 5, AdlOverdriveKind::Classic},
        {ADL_OK, 6, AdlOverdriveKind::Classic},
        {ADL_OK, 7, AdlOverdriveKind::N},
        {ADL_OK, 8, AdlOverdriveKind::Eight},
        {ADL_OK, 0, AdlOverdriveKind::Classic},
        {ADL_OK, 9, AdlOverdriveKind::Classic},
        {ADL_ERR_NOT_SUPPORTED, 8, AdlOverdriveKind::Classic},  // a failed call's version is not believed
        {ADL_ERR, 7, AdlOverdriveKind::Classic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overdriveKindOf(c.result, c.version), c.kind) << "result " << c.result << " version " << c.version;
}

TEST(AdlOverdriveChoice, OnlyNotSupportedRetiresACall) {
    EXPECT_TRUE(adlResultRetiresCall(ADL_ERR_NOT_SUPPORTED));
    for (int r : {ADL_OK, ADL_ERR, ADL_ERR_NOT_INIT, ADL_ERR_INVALID_PARAM, ADL_ERR_INVALID_ADL_IDX,
                  ADL_ERR_DISABLED_ADAPTER})
        EXPECT_FALSE(adlResultRetiresCall(r)) << r;
}

TEST(AdlOverdriveChoice, Overdrive5CallsRetireOnlyOnNewerAdapters) {
    struct Case {
        AdlOverdriveKind kind;
        int result;
        bool retires;
    } cases[] = {
        {AdlOverdriveKind::Eight, ADL_ERR_NOT_SUPPORTED, true},
        {AdlOverdriveKind::N, ADL_ERR_NOT_SUPPORTED, true},
        {AdlOverdriveKind::Classic, ADL_ERR_NOT_SUPPORTED, false},  // today's behaviour: asked again
        {AdlOverdriveKind::Eight, ADL_ERR, false},
        {AdlOverdriveKind::N, ADL_OK, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adlClassicCallRetires(c.kind, c.result), c.retires) << static_cast<int>(c.kind) << " " << c.result;
}

TEST(AdlOverdriveChoice, SampleServesLessThanOneRefresh) {
    struct Case {
        bool sampled;
        unsigned tick, now;
        bool fresh;
    } cases[] = {
        {false, 1000, 1000, false},              // nothing read yet
        {true, 1000, 1000, true},                //
        {true, 1000, 1499, true},                //
        {true, 1000, 1500, false},               // half a second old
        {true, 1000, 2000, false},               // the next refresh
        {true, 0xFFFFFF00u, 0x00000050u, true},  // 336 ms across the wrap
        {true, 0xFFFFFF00u, 0x00000100u, false}, // 512 ms across the wrap
    };
    for (const Case& c : cases) {
        AdlOverdriveState st;
        st.sampled = c.sampled;
        st.sampleTick = c.tick;
        EXPECT_EQ(adlSampleFresh(st, c.now), c.fresh) << c.tick << " -> " << c.now;
    }
}

TEST(AdlOverdriveChoice, ClassicReadingsKeepTheirValuesInThePass) {
    AdlOverdriveState st;
    st.sampled = true;
    st.sampleTick = 5000;
    st.sample.edgeTempC.set(70.5, kN);
    st.sample.gpuClockMHz.set(1340, kN);
    st.sample.fanRpm.set(1650, kN);
    st.classic[AdlOverdriveState::kClassicTemperature] = {true, 50.0, 5100};
    st.classic[AdlOverdriveState::kClassicFanRpm] = {true, 1200.0, 4000};  // from an earlier pass
    const SensorSource s5 = SensorSource::AdlOverdrive5;

    struct Case {
        const char* name;
        bool newer;
        unsigned now;
        double edge;
        SensorSource edgeSource;
        bool clock;         // the newer gpu clock present
        SensorSource rpmSource;
    } cases[] = {
        {"both fresh", true, 5200, 50.0, s5, true, kN},
        {"classic only", false, 5200, 50.0, s5, false, SensorSource::None},
        {"sample stale", true, 5550, 50.0, s5, false, SensorSource::None},
        {"all stale", true, 6000, 0.0, SensorSource::None, false, SensorSource::None},
    };
    for (const Case& c : cases) {
        LiveSensors out;
        out.powerLimitW.set(1, SensorSource::Nvml);  // whatever was there goes
        mergeAdlLive(st, c.newer, c.now, out);
        EXPECT_EQ(out.edgeTempC.source, c.edgeSource) << c.name;
        if (c.edgeSource != SensorSource::None) {
            EXPECT_DOUBLE_EQ(out.edgeTempC.value, c.edge) << c.name;
        }
        EXPECT_EQ(out.gpuClockMHz.present(), c.clock) << c.name;
        EXPECT_EQ(out.fanRpm.source, c.rpmSource) << c.name;
        EXPECT_FALSE(out.powerLimitW.present()) << c.name;
    }
    EXPECT_TRUE(adlClassicFresh(st, 5200));
    EXPECT_FALSE(adlClassicFresh(st, 5600));
    EXPECT_FALSE(adlClassicFresh(AdlOverdriveState(), 0));
}

// ------------------------------------------------------------ Overdrive N

TEST(AdlOverdriveN, TemperatureInMillidegrees) {
    LiveSensors live;
    applyOdnTemperature(ADL_OK, 63500, live);
    EXPECT_DOUBLE_EQ(live.edgeTempC.value, 63.5);
    EXPECT_EQ(live.edgeTempC.source, kN);
    EXPECT_FALSE(live.hotSpotTempC.present());

    for (int r : {ADL_ERR, ADL_ERR_NOT_SUPPORTED}) {
        LiveSensors failed;
        applyOdnTemperature(r, 63500, failed);
        EXPECT_FALSE(failed.edgeTempC.present()) << r;
    }
}

TEST(AdlOverdriveN, PerformanceStatusClocksIn10KHzUnits) {
    ADLODNPerformanceStatus status;
    std::memset(&status, 0, sizeof(status));
    status.iCoreClock = 134000;    // 1340 MHz
    status.iMemoryClock = 200000;  // 2000 MHz
    status.iGFXClock = 99;         // not the clock the engine shows
    status.iGPUActivityPercent = 77;
    LiveSensors live;
    applyOdnPerformanceStatus(ADL_OK, status, live);
    EXPECT_DOUBLE_EQ(live.gpuClockMHz.value, 1340.0);
    EXPECT_DOUBLE_EQ(live.memoryClockMHz.value, 2000.0);
    EXPECT_DOUBLE_EQ(live.gpuLoadPercent.value, 77.0);
    EXPECT_EQ(live.gpuClockMHz.source, kN);
    EXPECT_EQ(live.memoryClockMHz.source, kN);
    EXPECT_EQ(live.gpuLoadPercent.source, kN);

    LiveSensors failed;
    applyOdnPerformanceStatus(ADL_ERR, status, failed);
    EXPECT_FALSE(failed.gpuClockMHz.present());
    EXPECT_FALSE(failed.memoryClockMHz.present());
    EXPECT_FALSE(failed.gpuLoadPercent.present());
}

TEST(AdlOverdriveN, FanSpeedInTheUnitOfItsMode) {
    struct Case {
        int result, mode, speed;
        bool percent, rpm;
    } cases[] = {
        {ADL_OK, ADL_DL_FANCTRL_SPEED_TYPE_PERCENT, 42, true, false},
        {ADL_OK, ADL_DL_FANCTRL_SPEED_TYPE_RPM, 1650, false, true},
        {ADL_OK, 0, 1650, false, false},  // a mode without a unit: no value
        {ADL_OK, 3, 1650, false, false},
        {ADL_ERR_NOT_SUPPORTED, ADL_DL_FANCTRL_SPEED_TYPE_RPM, 1650, false, false},
    };
    for (const Case& c : cases) {
        ADLODNFanControl fan;
        std::memset(&fan, 0, sizeof(fan));
        fan.iCurrentFanSpeedMode = c.mode;
        fan.iCurrentFanSpeed = c.speed;
        fan.iTargetFanSpeed = 9999;
        LiveSensors live;
        applyOdnFanControl(c.result, fan, live);
        EXPECT_EQ(live.fanPercent.present(), c.percent) << c.mode;
        EXPECT_EQ(live.fanRpm.present(), c.rpm) << c.mode;
        if (c.percent) {
            EXPECT_DOUBLE_EQ(live.fanPercent.value, c.speed);
        }
        if (c.rpm) {
            EXPECT_DOUBLE_EQ(live.fanRpm.value, c.speed);
        }
    }
}

TEST(AdlOverdriveN, PowerInWattsWithEightFractionBits) {
    struct Case {
        int raw;
        double watts;
    } cases[] = {
        {130 * 256, 130.0},
        {130 * 256 + 128, 130.5},
        {185 * 256 + 64, 185.25},
        {0, 0.0},
    };
    for (const Case& c : cases) {
        LiveSensors live;
        applyOdnCurrentPower(ADL_OK, c.raw, live);
        EXPECT_DOUBLE_EQ(live.powerW.value, c.watts) << c.raw;
        EXPECT_EQ(live.powerW.source, kN);
    }
    LiveSensors failed;
    applyOdnCurrentPower(ADL_ERR, 130 * 256, failed);
    EXPECT_FALSE(failed.powerW.present());
}

// ------------------------------------------------------------ PM log

std::unique_ptr<ADLPMLogDataOutput> emptyLog() {
    std::unique_ptr<ADLPMLogDataOutput> log(new ADLPMLogDataOutput());
    std::memset(log.get(), 0, sizeof(*log));
    log->size = sizeof(*log);
    return log;
}

void put(ADLPMLogDataOutput& log, int index, int value, int supported = 1) {
    log.sensors[index].supported = supported;
    log.sensors[index].value = value;
}

TEST(AdlPmLog, EverySupportedSensorLandsInItsValue) {
    auto log = emptyLog();
    put(*log, 8, 61);     // edge
    put(*log, 27, 83);    // hot spot
    put(*log, 9, 72);     // memory
    put(*log, 1, 2410);   // graphics clock
    put(*log, 2, 2500);   // memory clock
    put(*log, 19, 88);    // graphics activity
    put(*log, 20, 47);    // memory activity
    put(*log, 15, 52);    // fan %
    put(*log, 14, 2240);  // fan RPM
    put(*log, 73, 331);   // board power
    put(*log, 23, 287);   // ASIC power
    put(*log, 28, 999);   // a sensor the engine does not read
    LiveSensors live;
    applyPmLog(ADL_OK, *log, live);

    struct Case {
        const char* name;
        const SensorValue& v;
        double expected;
    } cases[] = {
        {"edge", live.edgeTempC, 61},         {"hot spot", live.hotSpotTempC, 83},
        {"memory", live.memoryTempC, 72},     {"gpu clock", live.gpuClockMHz, 2410},
        {"mem clock", live.memoryClockMHz, 2500}, {"load", live.gpuLoadPercent, 88},
        {"mc load", live.memoryControllerLoadPercent, 47}, {"fan %", live.fanPercent, 52},
        {"fan rpm", live.fanRpm, 2240},       {"power", live.powerW, 331},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.source, k8) << c.name;
        EXPECT_DOUBLE_EQ(c.v.value, c.expected) << c.name;
    }
    // Nothing the PM log does not give.
    EXPECT_FALSE(live.powerLimitW.present());
    EXPECT_FALSE(live.smClockMHz.present());
    EXPECT_FALSE(live.memoryUsedMB.present());
}

TEST(AdlPmLog, UnsupportedSensorsAreMissingNeverZero) {
    auto log = emptyLog();
    put(*log, 8, 52);
    put(*log, 27, 0, 0);  // unsupported, value 0
    put(*log, 9, 61, 0);  // unsupported, a stale value
    put(*log, 14, 0, 0);
    put(*log, 15, 0, 0);
    LiveSensors live;
    applyPmLog(ADL_OK, *log, live);
    EXPECT_DOUBLE_EQ(live.edgeTempC.value, 52.0);
    EXPECT_FALSE(live.hotSpotTempC.present());
    EXPECT_FALSE(live.memoryTempC.present());
    EXPECT_FALSE(live.fanRpm.present());
    EXPECT_FALSE(live.fanPercent.present());
    EXPECT_FALSE(live.gpuClockMHz.present());  // not in the log at all
}

TEST(AdlPmLog, BoardPowerBeforeAsicPower) {
    struct Case {
        int board, boardSupported, asic, asicSupported;
        bool present;
        double watts;
    } cases[] = {
        {331, 1, 287, 1, true, 331},  // both: the board's
        {331, 0, 287, 1, true, 287},  // board unsupported: the ASIC's
        {0, 0, 190, 1, true, 190},
        {331, 1, 0, 0, true, 331},
        {331, 0, 287, 0, false, 0},  // neither
    };
    for (const Case& c : cases) {
        auto log = emptyLog();
        put(*log, ADL_PMLOG_BOARD_POWER, c.board, c.boardSupported);
        put(*log, ADL_PMLOG_ASIC_POWER, c.asic, c.asicSupported);
        LiveSensors live;
        applyPmLog(ADL_OK, *log, live);
        ASSERT_EQ(live.powerW.present(), c.present) << c.board << "/" << c.asic;
        if (c.present) {
            EXPECT_DOUBLE_EQ(live.powerW.value, c.watts);
        }
    }
}

TEST(AdlPmLog, AFailedQuerySetsNothing) {
    auto log = emptyLog();
    put(*log, 8, 61);
    put(*log, 1, 2410);
    for (int r : {ADL_ERR, ADL_ERR_NOT_SUPPORTED, ADL_ERR_INVALID_PARAM_SIZE}) {
        LiveSensors live;
        applyPmLog(r, *log, live);
        EXPECT_FALSE(live.edgeTempC.present()) << r;
        EXPECT_FALSE(live.gpuClockMHz.present()) << r;
    }
}

// ------------------------------------------------------------ classic fields

TEST(AdlClassicFromNewer, FieldsFilledOnlyFromPresentValues) {
    LiveSensors live;
    GpuRecord gpu;
    float gpuMHz = -5.0f, memMHz = -5.0f;
    // Nothing present: nothing written, every answer false.
    EXPECT_FALSE(classicTemperatureFromLive(live, gpu));
    EXPECT_FALSE(classicFanFromLive(live, gpu));
    EXPECT_FALSE(classicClocksFromLive(live, &gpuMHz, &memMHz));
    EXPECT_FALSE(classicLoadFromLive(live, gpu));
    EXPECT_FLOAT_EQ(gpu.temperatures[kTempGpu].current, 0.0f);
    EXPECT_FLOAT_EQ(gpu.fanPercent, -1.0f);
    EXPECT_FLOAT_EQ(gpu.fanRpm, -1.0f);
    EXPECT_FLOAT_EQ(gpu.gpuLoadPercent, -1.0f);
    EXPECT_FLOAT_EQ(gpuMHz, -5.0f);

    // One clock alone is not a pair of clocks.
    live.gpuClockMHz.set(2410, k8);
    EXPECT_FALSE(classicClocksFromLive(live, &gpuMHz, &memMHz));
    EXPECT_FLOAT_EQ(gpuMHz, -5.0f);

    live.memoryClockMHz.set(2500, k8);
    live.edgeTempC.set(61.5, k8);
    live.fanRpm.set(2240, kN);  // RPM alone: the percent stays as it was
    live.gpuLoadPercent.set(88, k8);
    EXPECT_TRUE(classicTemperatureFromLive(live, gpu));
    EXPECT_TRUE(classicFanFromLive(live, gpu));
    EXPECT_TRUE(classicClocksFromLive(live, &gpuMHz, &memMHz));
    EXPECT_TRUE(classicLoadFromLive(live, gpu));
    EXPECT_FLOAT_EQ(gpu.temperatures[kTempGpu].current, 61.5f);
    EXPECT_FLOAT_EQ(gpu.fanPercent, -1.0f);
    EXPECT_FLOAT_EQ(gpu.fanRpm, 2240.0f);
    EXPECT_FLOAT_EQ(gpuMHz, 2410.0f);
    EXPECT_FLOAT_EQ(memMHz, 2500.0f);
    EXPECT_FLOAT_EQ(gpu.gpuLoadPercent, 88.0f);
    EXPECT_FLOAT_EQ(gpu.memoryControllerLoadPercent, -1.0f);

    live.fanPercent.set(52, k8);
    live.memoryControllerLoadPercent.set(47, k8);
    EXPECT_TRUE(classicFanFromLive(live, gpu));
    EXPECT_TRUE(classicLoadFromLive(live, gpu));
    EXPECT_FLOAT_EQ(gpu.fanPercent, 52.0f);
    EXPECT_FLOAT_EQ(gpu.memoryControllerLoadPercent, 47.0f);
}

}  // namespace

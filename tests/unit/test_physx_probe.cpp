// probePhysxHardware against the stand-in PhysXLoader.dll (on WINEPATH): the
// hardware version of the profile, an SDK that answers null, no runtime at
// all (tried again on the next call), and the kept answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "physx/PhysxProbe.h"

using quarvel::probePhysxHardware;
using quarvel::resetPhysxProbe;

namespace {

class PhysxProbe : public ::testing::Test {
protected:
    std::string path;

    void useProfile(const char* text)
    {
        char dir[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof dir, dir), 0u);
        path = std::string(dir) + "quarvel_physx_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++serial) + ".ini";
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
        ASSERT_TRUE(SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", path.c_str()));
        resetPhysxProbe();
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
        if (!path.empty())
            DeleteFileA(path.c_str());
        resetPhysxProbe();
    }
    int serial = 0;
};

TEST_F(PhysxProbe, StandInIsOnThePath)
{
    useProfile("[physx]\nhw_version = 1\n");
    HMODULE m = LoadLibraryA("PhysXLoader.dll");
    ASSERT_NE(m, nullptr) << "the stand-in PhysXLoader.dll is not on WINEPATH";
    EXPECT_NE(GetProcAddress(m, "NxCreatePhysicsSDK"), nullptr);
    FreeLibrary(m);
}

TEST_F(PhysxProbe, HardwareVersionDecides)
{
    useProfile("[physx]\nhw_version = 1\n");
    EXPECT_TRUE(probePhysxHardware());
    useProfile("[physx]\nhw_version = 0\n");
    EXPECT_FALSE(probePhysxHardware());
}

TEST_F(PhysxProbe, NullSdkIsNoHardware)
{
    useProfile("[physx]\nhw_version = 1\nsdk = null\n");
    EXPECT_FALSE(probePhysxHardware());
}

TEST_F(PhysxProbe, AnswerIsKeptOnceTheSdkWasAsked)
{
    useProfile("[physx]\nhw_version = 2\n");
    EXPECT_TRUE(probePhysxHardware());
    // the runtime goes away: the kept answer stays
    SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", nullptr);
    EXPECT_TRUE(probePhysxHardware());
}

TEST_F(PhysxProbe, MissingRuntimeIsTriedAgain)
{
    useProfile("[nvapi]\n");  // no [physx]: the library refuses to load
    EXPECT_FALSE(probePhysxHardware());
    // the runtime appears (another profile file, so the stand-in reads it):
    // the next call asks again, without a reset
    const std::string first = path;
    path.clear();
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof dir, dir), 0u);
    path = std::string(dir) + "quarvel_physx_" + std::to_string(GetCurrentProcessId()) + "_late.ini";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("[physx]\nhw_version = 3\n", f);
    fclose(f);
    ASSERT_TRUE(SetEnvironmentVariableA("QUARVEL_SIM_PROFILE", path.c_str()));
    EXPECT_TRUE(probePhysxHardware());
    DeleteFileA(first.c_str());
}

} // namespace

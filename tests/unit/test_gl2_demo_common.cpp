// The OpenGL 2 demos' shared pieces that need no window: the thread's
// generator and the fur shell noise textures, CPU spreading, the camera
// aspect, media paths, and the demo lock released before a message box.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MessageBoxes.h"
#include "ViewerSettings.h"
#include "demos/framework/DemoLauncher.h"
#include "demos/framework/DemoSlot.h"
#include "demos/gl2/FurDemo.h"
#include "demos/gl2/Gl2DemoCommon.h"

using namespace quarvel;

// Seeding with 1 and drawing once gives 41: (1 * 214013 + 2531011) >> 16 is 2745024 / 65536, which
// is 41 after the low 15 bits are kept.
TEST(Gl2Random, IsTheClassicLinearCongruentialSequence)
{
    // The well-known first draws after seeding with 1.
    std::thread([] {
        // A fresh thread is used, so the first draw shows that the state belongs to each thread
        // and starts at 1 without any seeding call.
        EXPECT_EQ(gl2Random(), 41);  // a new thread starts from state 1
        gl2SeedRandom(1);
        // The first draw repeats after reseeding with 1, so gl2SeedRandom resets the state rather
        // than mixing into it.
        const int want[] = {41, 18467, 6334, 26500};
        for (int w : want)
            EXPECT_EQ(gl2Random(), w);
    }).join();
}

TEST(FurNoise, TexturesZeroAndNineFromTheSeededSequence)
{
    struct Case {
        int index;
        int hairs;
        int firstX, firstY;
        // Hairs can exceed this count, since it counts texels with nonzero alpha after the fill:
        // texture 0 places 350000 hairs but covers 193213 texels.
        int distinctHairTexels;  // counted with an independent generator
        float ground, hair, hairAlpha;
    };
    const Case cases[] = {
        {0, 350000, 451, 308, 193213, 0.3f, 0.0f, 1.0f},
        {9, 35000, 250, 395, 32750, 0.9f, 0.9f, 0.1f},
    };
    const int size = kFurNoiseTextureSize;
    std::vector<float> texels(size_t(size) * size * 4);
    for (const Case& c : cases) {
        // The -1 fill makes any texel the fill skips land in the hair branch with alpha -1, so the
        // alpha check fails.
        std::fill(texels.begin(), texels.end(), -1.0f);
        ASSERT_EQ(furFillNoiseTexels(c.index, texels.data(), size), c.hairs);
        int hairTexels = 0, groundTexels = 0;
        for (size_t i = 0; i < texels.size(); i += 4) {
            // Alpha 0 marks ground, and only the red channel is checked there.
            if (texels[i + 3] == 0.0f) {
                ++groundTexels;
                ASSERT_NEAR(texels[i], c.ground, 1e-6f);
            } else {
                ++hairTexels;
                ASSERT_NEAR(texels[i], c.hair, 1e-6f);
                ASSERT_NEAR(texels[i + 1], c.hair, 1e-6f);
                ASSERT_NEAR(texels[i + 3], c.hairAlpha, 1e-6f);
            }
        }
        EXPECT_EQ(hairTexels, c.distinctHairTexels) << "texture " << c.index;
        EXPECT_EQ(hairTexels + groundTexels, size * size);
        // Texels are RGBA rows of width size, so texel (x, y) starts at float (y * size + x) * 4.
        // For texture 0 that is (308 * size + 451) * 4.
        const float* first = &texels[(size_t(c.firstY) * size + c.firstX) * 4];
        EXPECT_NEAR(first[3], c.hairAlpha, 1e-6f) << "texture " << c.index;
        // Every start gives the same pattern.
        std::vector<float> again(texels.size());
        furFillNoiseTexels(c.index, again.data(), size);
        // A byte-equal second fill shows the fill sets its own seed instead of continuing the
        // thread's state.
        EXPECT_EQ(std::memcmp(again.data(), texels.data(), texels.size() * sizeof(float)), 0);
    }
}

TEST(Gl2Common, CpuSpreadingMasksAndAspect)
{
    // (n mod cpuCount) + 1 taken as a mask: 1, 2, 3, 4 ... (not 1 << n).
    const struct {
        int counter, cpus;
        uintptr_t mask;
    } spread[] = {{0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 4}, {4, 4, 1}, {5, 2, 2}, {7, 1, 1}, {3, 0, 1}};
    for (const auto& s : spread)
        EXPECT_EQ(gl2SpreadMask(s.counter, s.cpus), s.mask) << s.counter << " of " << s.cpus;
    EXPECT_FLOAT_EQ(gl2Aspect(600, 300, 1), 2.0f);
    EXPECT_FLOAT_EQ(gl2Aspect(594, 0, 594), 594.0f);  // 0 pixels high: the width itself
    // With height 0 the result is the third argument, so 594, 0, 1 gives 1, not the width.
    EXPECT_FLOAT_EQ(gl2Aspect(594, 0, 1), 1.0f);
}

TEST(Gl2Common, MediaPathsStartAtTheViewersFolderWhateverTheCurrentDirectory)
{
    ViewerStartupSettings& s = startupSettings();
    char saved[sizeof s.appDirectory];
    std::memcpy(saved, s.appDirectory, sizeof saved);
    // The fixed folder ends in a backslash, and the forward slashes of the relative path come out
    // as backslashes.
    snprintf(s.appDirectory, sizeof s.appDirectory, "%s", "C:\\Tools\\Quarvel\\");
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    char path[MAX_PATH];
    gl2MediaPath("media/textures/fur_color.jpg", path, sizeof path);
    EXPECT_STREQ(path, "C:\\Tools\\Quarvel\\media\\textures\\fur_color.jpg");
    char small[12];
    // A 12-byte buffer holds 11 characters plus the terminator.
    gl2MediaPath("media/textures/fur_color.jpg", small, sizeof small);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);  // cut, still terminated
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(before, after);
    // The settings are a shared reference, so the saved folder is put back for later tests.
    std::memcpy(s.appDirectory, saved, sizeof saved);
}

namespace {
std::atomic<int> g_boxes{0};
std::atomic<int> g_lockFreeDuringBox{0};
std::string g_boxText;

void hook(MessageKind, const char*, const char* text)
{
    g_boxText = text;
    ++g_boxes;
    // Another demo thread must be able to take the lock while the box is up.
    std::thread other([] {
        if (TryEnterCriticalSection(demoLock())) {
            g_lockFreeDuringBox = 1;
            LeaveCriticalSection(demoLock());
        }
    });
    other.join();
}

Gl2DemoObjects* makeData() { return new Gl2DemoObjects(); }
void freeData(Gl2DemoObjects* d) { delete d; }
bool failingSetup(DemoSlot&, Gl2DemoObjects&, Gl2Error& err) { return err.set("Could not load %s.", "everything"); }
void noFrame(DemoSlot&, Gl2DemoObjects&, float) { ADD_FAILURE() << "a failed set-up must not draw"; }
}  // namespace

TEST(Gl2Common, SetupFailureShowsItsMessageAfterLeavingTheDemoLock)
{
    // The lock must exist before the run, since both runGl2Demo and the hook use demoLock().
    createDemoLock();
    setMessageHook(hook);
    DemoSlot slot;
    slot.reset();
    const int spreadBefore = spreadCounter;
    Gl2DemoDesc desc = {"GL_Test", makeData, freeData, failingSetup, nullptr, noFrame, nullptr};
    runGl2Demo(slot, desc);
    // The hook is removed before the checks so a failed assertion cannot leave it in place for
    // other tests.
    setMessageHook(nullptr);
    EXPECT_EQ(g_boxes.load(), 1);
    EXPECT_EQ(g_boxText, "Could not load everything.");
    EXPECT_EQ(g_lockFreeDuringBox.load(), 1);
    // The spread counter advances once per run, even when set-up fails.
    EXPECT_EQ(spreadCounter, spreadBefore + 1);
    EXPECT_EQ(slot.demoData, nullptr);
}

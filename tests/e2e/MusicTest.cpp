// The music as the real player mixes it, captured through SDL's disk audio
// driver: a one-second tune whose frames name their own position.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "lib/MusicWriter.h"
#include "runtime/DemoFixture.h"
#include "support/Process.h"

using namespace std::chrono_literals;

namespace
{

constexpr int64_t kRate = 44100;
using vexlor_test::kStateLimit;

// A stretch of the mix: sounding frames in a row, or silence.
struct Stretch
{
    bool sounding = false;
    int64_t frames = 0;
    int64_t firstIndex = -1; // tune frames of a sounding run
    int64_t lastIndex = -1;
};

std::vector<Stretch> Stretches(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Stretch> runs;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        auto sample = [&](std::size_t i) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        };
        const int16_t left = sample(at), right = sample(at + 2);
        const bool sounding = left != 0 || right != 0;
        if (runs.empty() || runs.back().sounding != sounding)
            runs.push_back(Stretch{sounding});
        Stretch& run = runs.back();
        ++run.frames;
        if (sounding)
        {
            run.lastIndex = PositionOfFrame(left, right);
            if (run.firstIndex < 0)
                run.firstIndex = run.lastIndex;
        }
    }
    return runs;
}

// Sounding runs closer than a few device buffers count as one: a held key
// seeks on every pass.
std::vector<Stretch> Merged(const std::vector<Stretch>& runs)
{
    std::vector<Stretch> merged;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        if (!runs[i].sounding)
            continue;
        if (!merged.empty() && runs[i - 1].frames < kRate / 10)
        {
            merged.back().frames += runs[i - 1].frames + runs[i].frames;
            merged.back().lastIndex = runs[i].lastIndex;
        }
        else
            merged.push_back(runs[i]);
    }
    return merged;
}

std::string Describe(const std::vector<Stretch>& runs)
{
    std::string text;
    for (const Stretch& run : runs)
        text += (run.sounding ? "sound " : "silence ") + std::to_string(run.frames * 1000 / kRate) + "ms" +
                (run.sounding ? " from " + std::to_string(run.firstIndex) + " to " + std::to_string(run.lastIndex)
                              : "") +
                "\n";
    return text;
}

class MusicEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        const std::vector<uint8_t> tune = MakeWav(PositionRamp(kRate), 2, static_cast<int>(kRate));
        dir.Write("data/tune.wav", std::string(tune.begin(), tune.end()));
        dir.Write("data/script.txt", "\n");
        mix = dir.Path("mix.raw");
    }
    // Plays with the settings while drive presses keys on the window, then
    // quits with Escape.
    vexlor_test::RunResult Play(const std::string& extraSettings, const std::function<void(unsigned long)>& drive)
    {
        dir.Write("data/settings.txt", "settings\n{\n  Title = \"Music\"\n  MusicFile = \"data/tune.wav\"\n"
                                       "  ScriptFile = \"data/script.txt\"\n  log = true\n  music = true\n"
                                       "  defaultWindowSizeX = 320\n  defaultWindowSizeY = 240\n" +
                                           extraSettings + "}\n");
        vexlor_test::ChildProcess child(VEXLOR_BINARY, dir.Path(),
                                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mix, "NO_AT_BRIDGE=1"});
        const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: Music", kStateLimit);
        EXPECT_NE(window, 0u);
        if (window != 0)
        {
            drive(window);
            vexlor_test::SendKey(window, "Escape");
        }
        return child.Wait(kStateLimit);
    }

    // Waits until the mix written so far passes the check. The mix goes out
    // at the device's pace, whatever the machine's load.
    bool WaitForMix(const std::function<bool(const std::vector<Stretch>&)>& check)
    {
        std::vector<Stretch> runs;
        const bool passed = vexlor_test::WaitUntil([&] { return check(runs = Stretches(mix)); }, kStateLimit);
        EXPECT_TRUE(passed) << Describe(runs);
        return passed;
    }

    bool WaitForLog(const std::string& line)
    {
        const bool logged = vexlor_test::WaitForLine(dir.Path("demoLog.txt"), line, kStateLimit);
        EXPECT_TRUE(logged) << line;
        return logged;
    }

    static void Press(unsigned long window, const char* key)
    {
        EXPECT_TRUE(vexlor_test::SendKey(window, key, 20ms)) << key;
    }

    vexlor_test::TempDir dir;
    std::string mix;
};

TEST_F(MusicEndToEnd, ALoopLongerThanTheMusicHasItInEveryLoop)
{
    // Four whole loops, and the fifth begun.
    const vexlor_test::RunResult run = Play("  EndTime = 1500\n  loop = true\n", [&](unsigned long) {
        WaitForMix([](const std::vector<Stretch>& runs) { return Merged(runs).size() >= 5; });
    });
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;

    const std::vector<Stretch> runs = Stretches(mix);
    const std::vector<Stretch> tunes = Merged(runs);
    // Four loops and more; the last may be cut short by Escape.
    ASSERT_GE(tunes.size(), 4u) << Describe(runs);
    for (std::size_t i = 0; i + 1 < tunes.size(); ++i)
    {
        EXPECT_LT(tunes[i].firstIndex, kRate / 10) << i << "\n" << Describe(runs);
        EXPECT_GT(tunes[i].lastIndex, kRate * 9 / 10) << i << "\n" << Describe(runs);
    }
    // Between two loops only the half second the music lacks is silent.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
    {
        if (!runs[i].sounding)
        {
            EXPECT_LT(runs[i].frames, kRate * 9 / 10) << Describe(runs);
        }
    }
}

TEST_F(MusicEndToEnd, HomeAfterTheEndPlaysItAgainAndPauseSilencesIt)
{
    const vexlor_test::RunResult run = Play("  EndTime = 60000\n", [&](unsigned long window) {
        // The tune has played to its end and silence follows.
        if (!WaitForMix([](const std::vector<Stretch>& runs) {
                return Merged(runs).size() == 1 && !runs.back().sounding && runs.back().frames > kRate / 5;
            }))
            return;
        Press(window, "Home");
        // Paused a little way into the second playing, well before its end.
        if (!WaitForMix([](const std::vector<Stretch>& runs) {
                const std::vector<Stretch> tunes = Merged(runs);
                return tunes.size() == 2 && runs.back().sounding && tunes.back().lastIndex > kRate / 5;
            }))
            return;
        Press(window, "space");
        if (!WaitForLog("Pause demo."))
            return;
        // The pause has been silent for a while.
        if (!WaitForMix([](const std::vector<Stretch>& runs) {
                return !runs.empty() && !runs.back().sounding && runs.back().frames > kRate * 6 / 10;
            }))
            return;
        Press(window, "space");
        if (!WaitForLog("Resume demo."))
            return;
        // The rest of the tune has played and silence follows again.
        WaitForMix([](const std::vector<Stretch>& runs) {
            return Merged(runs).size() == 3 && !runs.back().sounding && runs.back().frames > kRate / 5;
        });
    });
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    const std::vector<std::string> log = demo_test::Lines(dir.Read("demoLog.txt"));
    EXPECT_NE(std::find(log.begin(), log.end(), "Pause demo."), log.end());

    // The tune once, silence after its end, the tune again from Home until
    // the pause, silence while paused, then the rest of it.
    const std::vector<Stretch> runs = Stretches(mix);
    const std::vector<Stretch> tunes = Merged(runs);
    ASSERT_EQ(tunes.size(), 3u) << Describe(runs);
    EXPECT_LT(tunes[0].firstIndex, kRate / 10) << Describe(runs);
    EXPECT_GT(tunes[0].lastIndex, kRate * 9 / 10) << Describe(runs);
    EXPECT_LT(tunes[1].firstIndex, kRate / 10) << Describe(runs);
    EXPECT_LT(tunes[1].lastIndex, kRate * 8 / 10) << Describe(runs);
    EXPECT_GT(tunes[1].frames, kRate / 10) << Describe(runs);
    // Resumed where it paused.
    EXPECT_NEAR(static_cast<double>(tunes[2].firstIndex), static_cast<double>(tunes[1].lastIndex + 1), kRate / 20.0)
        << Describe(runs);
    EXPECT_GT(tunes[2].lastIndex, kRate * 9 / 10) << Describe(runs);
    for (std::size_t i = 1; i < runs.size(); ++i)
    {
        if (runs[i].sounding && runs[i].firstIndex == tunes[2].firstIndex)
        {
            EXPECT_GT(runs[i - 1].frames, kRate / 2) << "the pause was not silent\n" << Describe(runs);
        }
    }
}

} // namespace

// The music as the real player mixes it, captured through SDL's disk audio
// driver: a one-second tune whose frames name their own position.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "lib/MusicWriter.h"
#include "runtime/DemoFixture.h"
#include "support/Process.h"

using namespace std::chrono_literals;

namespace
{

constexpr int64_t kRate = 44100;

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
    struct Step
    {
        std::chrono::milliseconds wait;
        const char* key; // nullptr: only the wait
    };
    // Plays with the settings, pressing each key after its wait, then Escape.
    vexlor_test::RunResult Play(const std::string& extraSettings, const std::vector<Step>& steps)
    {
        dir.Write("data/settings.txt", "settings\n{\n  Title = \"Music\"\n  MusicFile = \"data/tune.wav\"\n"
                                       "  ScriptFile = \"data/script.txt\"\n  log = true\n  music = true\n"
                                       "  defaultWindowSizeX = 320\n  defaultWindowSizeY = 240\n" +
                                           extraSettings + "}\n");
        vexlor_test::ChildProcess child(VEXLOR_BINARY, dir.Path(),
                                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mix, "NO_AT_BRIDGE=1"});
        const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: Music", 20s);
        EXPECT_NE(window, 0u);
        if (window != 0)
        {
            for (const Step& step : steps)
            {
                std::this_thread::sleep_for(step.wait);
                if (step.key)
                {
                    EXPECT_TRUE(vexlor_test::SendKey(window, step.key, 20ms)) << step.key;
                }
            }
            vexlor_test::SendKey(window, "Escape");
        }
        return child.Wait(20s);
    }

    vexlor_test::TempDir dir;
    std::string mix;
};

TEST_F(MusicEndToEnd, ALoopLongerThanTheMusicHasItInEveryLoop)
{
    const vexlor_test::RunResult run = Play("  EndTime = 1500\n  loop = true\n", {{6500ms, nullptr}});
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
    const vexlor_test::RunResult run =
        Play("  EndTime = 60000\n", {{2000ms, "Home"}, {300ms, "space"}, {800ms, "space"}, {1500ms, nullptr}});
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

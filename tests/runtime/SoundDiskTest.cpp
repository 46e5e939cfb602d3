// The real SDL output, through SDL's disk driver, which writes the mix to a file.

#include "runtime/Sound.h"

#include "lib/MusicWriter.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// The device writes at its own pace, and slower on a loaded machine: the
// tests wait for what the file must hold, not for a time.
using vexlor_test::kStateLimit;

// Points SDL's disk driver at a file per test. The name joins the process id and the test name, so
// separate runs and separate tests never share a file. TearDown unsets the variables and deletes
// the file, which may be absent.
class SoundDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("vexlor-audio-" + std::to_string(getpid()) + "-" + info->name() + ".raw");
        // SDL reads these variables when audio is opened, so they are set before any player in the
        // test exists.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(path);
    }

    // The mixed frames, once the player (and with it the device) is gone.
    std::vector<int16_t> Mixed()
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Two bytes per sample, little-endian. A trailing odd byte from a file still being written
        // is dropped by the division.
        std::vector<int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                              (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        return samples;
    }

    std::unique_ptr<CSound> LoadRamp()
    {
        auto sound = std::make_unique<CSound>();
        EXPECT_TRUE(sound->Load(ramp.data(), "wav", static_cast<int>(ramp.size())));
        return sound;
    }

    std::filesystem::path path;
    // Ten seconds of stereo frames at 44100 Hz whose samples carry each frame's index, which
    // PositionOfFrame reads back. A seek to 5000 ms should therefore sound frame 220500 first.
    const std::vector<uint8_t> ramp = MakeWav(PositionRamp(10 * 44100), 2, 44100);
};

struct SRun
{
    std::size_t zeroFrames = 0;
    std::size_t soundFrames = 0;
    std::size_t longestGap = 0;  // silent frames between two sounding ones
    std::size_t trailingZeros = 0; // silent frames after the last sounding one
    // Stays -1 when no frame sounded.
    int64_t firstIndex = -1;
    bool consecutive = true;
};

// Walks the mix of the position ramp: sounding frames must follow each other in the file.
SRun Walk(const std::vector<int16_t>& samples)
{
    SRun run;
    int64_t last = -1;
    std::size_t gap = 0;
    // One frame is a left and a right sample; the bound stops short of a lone last sample.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        if (samples[i] == 0 && samples[i + 1] == 0)
        {
            ++run.zeroFrames;
            ++gap;
            continue;
        }
        const int64_t index = PositionOfFrame(samples[i], samples[i + 1]);
        if (last < 0)
            run.firstIndex = index;
        else
        {
            // A gap is recorded only once a sounding frame follows it, so the silence the device
            // writes before the music starts never counts.
            run.longestGap = std::max(run.longestGap, gap);
            if (index != last + 1)
                run.consecutive = false;
        }
        gap = 0;
        last = index;
        ++run.soundFrames;
    }
    // Silence at the end counts only after something sounded. A file of pure silence reports 0
    // here and all of its frames in zeroFrames.
    run.trailingZeros = last < 0 ? 0 : gap;
    return run;
}

TEST_F(SoundDiskTest, MixHoldsTheWavFromTheSoughtOffset)
{
    {
        // The player lives in this block. Leaving the block destroys the player and the device
        // with it, so the file is complete when Walk reads it below.
        auto sound = LoadRamp();
        sound->SetPosition(5000);
        sound->Play();
        EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).soundFrames > 4096; }, kStateLimit));
    }
    const SRun run = Walk(Mixed());
    EXPECT_EQ(run.firstIndex, 220500);
    EXPECT_TRUE(run.consecutive);
    EXPECT_GT(run.soundFrames, 2048u);
}

TEST_F(SoundDiskTest, SilentWhenMutedOrNotPlaying)
{
    // The muted pass plays at volume 0, and the other pass never calls Play. Either way the device
    // keeps writing frames, and every one of them must be zero.
    for (const bool mute : {true, false})
    {
        {
            auto sound = LoadRamp();
            sound->SetPosition(1000);
            if (mute)
            {
                sound->ChangeVolume(-100);
                sound->Play();
            }
            EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).zeroFrames > 4096; }, kStateLimit)) << mute;
        }
        const std::vector<int16_t> mixed = Mixed();
        const SRun run = Walk(mixed);
        EXPECT_GT(run.zeroFrames, 1024u) << mute;  // the device ran
        EXPECT_EQ(run.soundFrames, 0u) << mute;
    }
}

TEST_F(SoundDiskTest, PauseIsSilentAndResumeContinues)
{
    {
        auto sound = LoadRamp();
        sound->SetPosition(1000);
        sound->Play();
        EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).soundFrames > 2048; }, kStateLimit));
        sound->Pause();
        // Silence after the last sounding frame shows the pause took hold; a trailing run of zero
        // below shows the sound came back.
        EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).trailingZeros > 4096; }, kStateLimit));
        sound->Resume();
        EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).trailingZeros == 0; }, kStateLimit));
        const std::size_t before = Walk(Mixed()).soundFrames;
        EXPECT_TRUE(vexlor_test::WaitUntil([&] { return Walk(Mixed()).soundFrames > before + 2048; }, kStateLimit));
    }
    const SRun run = Walk(Mixed());
    EXPECT_EQ(run.firstIndex, 44100);
    // Consecutive indices across the gap prove that Resume went on from the paused frame.
    EXPECT_TRUE(run.consecutive);
    EXPECT_GT(run.longestGap, 2048u);
    EXPECT_GT(run.soundFrames, 4096u);
}

TEST_F(SoundDiskTest, ModuleSounds)
{
    // A module holds no ramp, so only nonzero samples are counted, and here the seek comes after
    // Play.
    const std::vector<uint8_t> module = MakeModule({});
    {
        CSound sound;
        ASSERT_TRUE(sound.Load(module.data(), "mod", static_cast<int>(module.size())));
        sound.Play();
        sound.SetPosition(3000);
        EXPECT_TRUE(vexlor_test::WaitUntil(
            [&] {
                const std::vector<int16_t> mixed = Mixed();
                return std::count_if(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; }) > 4096;
            },
            kStateLimit));
        EXPECT_GE(sound.GetPosition(), 3000);
    }
    std::size_t sounding = 0;
    for (const int16_t s : Mixed())
        sounding += s != 0;
    EXPECT_GT(sounding, 2048u);
}

TEST_F(SoundDiskTest, WithoutDeviceMusicLoadsAndRunsSilently)
{
    // A driver name SDL does not know makes opening the device fail, yet the music still loads and
    // its position follows the wall clock.
    setenv("SDL_AUDIODRIVER", "vexlor-no-such-driver", 1);
    auto sound = LoadRamp();
    ASSERT_NE(sound->stream, nullptr);
    sound->SetPosition(1000);
    const auto started = std::chrono::steady_clock::now();
    sound->Play();
    // The position moves with the clock, never ahead of it.
    EXPECT_TRUE(vexlor_test::WaitUntil([&] { return sound->GetPosition() >= 1090; }, kStateLimit, 5ms));
    const int position = sound->GetPosition();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // With a 1000 ms start and, say, 120 ms elapsed, 1125 is the most allowed.
    EXPECT_LE(position, 1000 + elapsed.count() + 5);
    sound->Pause();
    const int paused = sound->GetPosition();
    // Time passes; a paused position stays.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sound->GetPosition(), paused);
    // No disk device was opened, so no file was ever written.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

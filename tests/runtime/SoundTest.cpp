/*
 * Tests the music player against an output and a clock the test drives by hand, installed through
 * platform::SetAudioOutput and platform::SetClock. ManualOutput keeps the fill callback the player
 * gives Open and runs it only when Pull is called, so each test decides exactly how many frames
 * are mixed. With the ramp WAV, RampFrom then checks which source frames came out. GetPosition is
 * checked in milliseconds, derived from the frames mixed so far at 44100 Hz. When no output is
 * available, the position follows ManualClock instead.
 */
#include "runtime/Sound.h"

#include "lib/MusicWriter.h"
#include "platform/Audio.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// An output the test pulls by hand; "unavailable" behaves like a machine without sound.
class ManualOutput : public platform::AudioOutput
{
public:
    bool Open(Fill newFill) override
    {
        // Refusing here is how the player meets a machine without sound.
        if (!available)
            return false;
        fill = std::move(newFill);
        return true;
    }
    void Close() override { fill = nullptr; }
    void Lock() override {}
    void Unlock() override {}

    std::vector<int16_t> Pull(int frames)
    {
        // Prefilled with nonzero samples, so a pull the player leaves untouched is not mistaken
        // for silence. IsSilent passes only on zeros the player wrote.
        std::vector<int16_t> samples(2 * static_cast<std::size_t>(frames), 12345);
        if (fill)
            fill(samples.data(), frames);
        return samples;
    }

    bool available = true;
    Fill fill;
};

class ManualClock : public platform::Clock
{
public:
    int64_t Counter() override { return now; }
    // Counter is read in nanoseconds, and tests move now by hand, so 1500000000 is 1.5 s.
    int64_t Frequency() override { return 1000000000LL; }
    int64_t now = 5000000000LL;
};

bool IsSilent(const std::vector<int16_t>& samples)
{
    for (const int16_t s : samples)
    {
        if (s != 0)
            return false;
    }
    return true;
}

int64_t FrameIndex(const std::vector<int16_t>& samples, std::size_t frame)
{
    return PositionOfFrame(samples[2 * frame], samples[2 * frame + 1]);
}

// True when the frames are consecutive ramp frames starting at `first`.
::testing::AssertionResult RampFrom(const std::vector<int16_t>& samples, int64_t first)
{
    // Checks samples.size() / 2 frames and reports the first one that is off the ramp.
    for (std::size_t i = 0; i < samples.size() / 2; ++i)
    {
        if (FrameIndex(samples, i) != first + static_cast<int64_t>(i))
            return ::testing::AssertionFailure()
                   << "frame " << i << " is ramp frame " << FrameIndex(samples, i) << ", expected "
                   << first + static_cast<int64_t>(i);
    }
    return ::testing::AssertionSuccess();
}

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetAudioOutput(&output); }
    void TearDown() override
    {
        // Both hooks are cleared so that no later test keeps pointers to objects that no longer
        // exist.
        platform::SetAudioOutput(nullptr);
        platform::SetClock(nullptr);
    }

    bool Load(CSound& sound, const std::vector<uint8_t>& data, const std::string& extension)
    {
        return sound.Load(data.data(), extension, static_cast<int>(data.size()));
    }

    ManualOutput output;
    const std::vector<uint8_t> module = MakeModule({});
    const std::vector<uint8_t> ramp = MakeWav(PositionRamp(10 * 44100), 2, 44100);
};

// Kind 1 for module extensions, 2 for stream ones and 0 for anything else. The match ignores case
// but must be whole, so "wavx", "wa" and ".xm" give 0.
TEST(SoundKind, ExtensionsIgnoreCase)
{
    const struct
    {
        const char* extension;
        int kind;
    } cases[] = {
        {"it", 1}, {"XM", 1}, {"mod", 1}, {"Mo3", 1}, {"MP3", 2}, {"wav", 2}, {"Ogg", 2},
        {"flac", 0}, {"", 0}, {"wavx", 0}, {"wa", 0}, {"m", 0}, {".xm", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSound::KindFromExtension(c.extension), c.kind) << '"' << c.extension << '"';
}

TEST_F(SoundTest, NewPlayerHasNoChannel)
{
    CSound sound;
    EXPECT_EQ(sound.kind, 0);
    EXPECT_EQ(sound.music, nullptr);
    EXPECT_EQ(sound.stream, nullptr);
    // With nothing loaded the position reads 1. The calls below are made without a channel, yet
    // the volume change still applies: 100 - 10 = 90.
    EXPECT_EQ(sound.GetPosition(), 1);
    sound.Play();
    sound.SetPosition(100);
    sound.ChangeVolume(-10);
    EXPECT_EQ(sound.volume, 90);
}

TEST_F(SoundTest, AcceptsOwnModuleAndWav)
{
    CSound moduleSound;
    ASSERT_TRUE(Load(moduleSound, module, "XM"));  // the format comes from the data
    EXPECT_EQ(moduleSound.kind, 1);
    EXPECT_NE(moduleSound.music, nullptr);
    EXPECT_EQ(moduleSound.stream, nullptr);
    EXPECT_EQ(moduleSound.volume, 100);

    CSound streamSound;
    ASSERT_TRUE(Load(streamSound, ramp, "wav"));
    EXPECT_EQ(streamSound.kind, 2);
    EXPECT_NE(streamSound.stream, nullptr);
    EXPECT_EQ(streamSound.music, nullptr);
}

// A failed load still sets kind from the extension but leaves both handles null; for example,
// garbage with "wav" gives kind 2. Empty, null and negative sizes fail as well.
TEST_F(SoundTest, RefusesWhatNoDecoderTakes)
{
    const std::string text = "this is plainly not music, just a few words of text";
    const std::vector<uint8_t> garbage(text.begin(), text.end());
    const struct
    {
        const std::vector<uint8_t>* data;
        const char* extension;
        int kind;
    } cases[] = {
        {&ramp, "flac", 0},    // a good file with an unknown extension
        {&ramp, "", 0},
        {&garbage, "wav", 2},
        {&garbage, "mod", 1},
        {&module, "ogg", 2},   // a module is no stream
        {&ramp, "it", 1},      // nor a stream a module
    };
    for (const auto& c : cases)
    {
        CSound sound;
        EXPECT_FALSE(Load(sound, *c.data, c.extension)) << c.extension;
        EXPECT_EQ(sound.kind, c.kind) << c.extension;
        EXPECT_EQ(sound.music, nullptr) << c.extension;
        EXPECT_EQ(sound.stream, nullptr) << c.extension;
    }
    CSound empty;
    EXPECT_FALSE(empty.Load(ramp.data(), "wav", 0));
    EXPECT_FALSE(empty.Load(nullptr, "wav", 100));
    EXPECT_FALSE(empty.Load(ramp.data(), "wav", -1));
}

TEST_F(SoundTest, VolumeClampsAndScalesTheMix)
{
    CSound sound;
    ASSERT_TRUE(Load(sound, ramp, "wav"));
    sound.SetPosition(1000);
    sound.Play();
    EXPECT_TRUE(RampFrom(output.Pull(256), 44100));

    sound.ChangeVolume(-100);
    EXPECT_EQ(sound.volume, 0);
    EXPECT_TRUE(IsSilent(output.Pull(256)));
    // The 256 frames at full volume and the 256 muted ones all count: (44100 + 512) * 1000 / 44100
    // = 1011 ms.
    EXPECT_EQ(sound.GetPosition(), (44100 + 512) * 1000 / 44100);  // muted music still plays

    sound.ChangeVolume(-10);
    EXPECT_EQ(sound.volume, 0);
    sound.ChangeVolume(10);
    EXPECT_EQ(sound.volume, 10);
    sound.ChangeVolume(85);
    // The volume clamps to 0..100: 0 - 10 stays 0, and 95 + 10 gives 100.
    EXPECT_EQ(sound.volume, 95);
    sound.ChangeVolume(10);
    EXPECT_EQ(sound.volume, 100);

    sound.ChangeVolume(-50);
    const std::vector<int16_t> half = output.Pull(4);
    const int64_t frame = 44100 + 512;
    // The volume is now 50, so the left sample of frame 44612 is 44612 & 0x7FFF = 11844, halved to
    // 5922.
    EXPECT_EQ(half[0], static_cast<int16_t>((frame & 0x7FFF) / 2));
}

TEST_F(SoundTest, PauseThenResumeContinues)
{
    CSound sound;
    ASSERT_TRUE(Load(sound, ramp, "wav"));
    EXPECT_TRUE(IsSilent(output.Pull(128)));  // loaded, not yet playing
    sound.Play();
    EXPECT_TRUE(RampFrom(output.Pull(1000), 0));
    sound.Pause();
    EXPECT_TRUE(IsSilent(output.Pull(500)));
    // 1000 frames were played, so 1000 * 1000 / 44100 = 22 ms; the 500 paused frames add nothing.
    EXPECT_EQ(sound.GetPosition(), 1000 * 1000 / 44100);
    sound.Resume();
    EXPECT_TRUE(RampFrom(output.Pull(300), 1000));
    sound.Play();  // playing already: no restart
    EXPECT_TRUE(RampFrom(output.Pull(10), 1300));
}

TEST_F(SoundTest, StreamSeekLandsWhereAsked)
{
    CSound sound;
    ASSERT_TRUE(Load(sound, ramp, "wav"));
    sound.Play();
    output.Pull(100);
    sound.SetPosition(5000);
    EXPECT_EQ(sound.GetPosition(), 5000);
    // 5000 ms at 44100 Hz is frame 220500.
    EXPECT_TRUE(RampFrom(output.Pull(512), 220500));

    sound.SetPosition(-20);  // before the start: the start
    EXPECT_EQ(sound.GetPosition(), 0);
    EXPECT_TRUE(RampFrom(output.Pull(16), 0));

    sound.Pause();
    sound.SetPosition(2500);  // a seek while paused holds until playing again
    EXPECT_TRUE(IsSilent(output.Pull(64)));
    sound.Play();
    // 2500 ms is frame 110250.
    EXPECT_TRUE(RampFrom(output.Pull(64), 110250));
}

TEST_F(SoundTest, StreamStopsAtItsEndUntilSoughtBack)
{
    CSound sound;
    ASSERT_TRUE(Load(sound, ramp, "wav"));
    // The ramp lasts 10 s, so 60000 ms clamps to 10000.
    sound.SetPosition(60000);  // past the end: the end
    EXPECT_EQ(sound.GetPosition(), 10000);
    sound.Play();
    EXPECT_TRUE(IsSilent(output.Pull(256)));

    sound.SetPosition(9990);
    sound.Play();
    const std::vector<int16_t> tail = output.Pull(1000);
    // 9990 * 441 / 10 = 440559, so 441 ramp frames remain before frame 441000 ends the stream. The
    // rest of the pull must be silence.
    const int64_t left = 441000 - 9990 * 441 / 10;
    EXPECT_TRUE(RampFrom(std::vector<int16_t>(tail.begin(), tail.begin() + 2 * left), 441000 - left));
    EXPECT_TRUE(IsSilent(std::vector<int16_t>(tail.begin() + 2 * left, tail.end())));
    EXPECT_EQ(sound.GetPosition(), 10000);
    sound.Play();
    EXPECT_TRUE(IsSilent(output.Pull(64)));

    sound.SetPosition(0);
    sound.Play();
    EXPECT_TRUE(RampFrom(output.Pull(64), 0));
}

TEST_F(SoundTest, MusicThatHasEndedSoundsAgainFromASeekBack)
{
    // Whichever comes first, Play or the seek, and without a second Play:
    // playing music that reached its end plays again once sought back.
    for (const bool module : {false, true})
        for (const bool playFirst : {false, true})
        {
            SCOPED_TRACE(std::string(module ? "module" : "stream") + (playFirst ? ", Play first" : ", seek first"));
            CSound sound;
            ASSERT_TRUE(Load(sound, module ? this->module : ramp, module ? "mod" : "wav"));
            sound.SetPosition(module ? 7600 : 9990);
            sound.Play();
            // Half a second carries either kind of music past its end: the stream from 9990 ms
            // passes 10000, and the module from 7600 ms passes 7680.
            output.Pull(44100 / 2);
            ASSERT_TRUE(IsSilent(output.Pull(1024))) << "the music has ended";

            if (playFirst)
                sound.Play();
            sound.SetPosition(1000);
            const std::vector<int16_t> mixed = output.Pull(2205);
            EXPECT_FALSE(IsSilent(mixed));
            if (!module)
            {
                EXPECT_TRUE(RampFrom(mixed, 44100));
            }

            // Paused, a seek back stays silent until playing again.
            output.Pull(44100 * 10);
            sound.Pause();
            sound.SetPosition(2000);
            EXPECT_TRUE(IsSilent(output.Pull(2205)));
            sound.Resume();
            EXPECT_FALSE(IsSilent(output.Pull(2205)));
        }
}

TEST_F(SoundTest, ModuleSeekMovesTheMusic)
{
    CSound sound;
    ASSERT_TRUE(Load(sound, module, "mod"));
    sound.Play();
    EXPECT_FALSE(IsSilent(output.Pull(4410)));
    // 4410 frames are 100 ms.
    EXPECT_EQ(sound.GetPosition(), 100);

    // Rows last 120 ms; a seek still lands on the very time asked, notes sounding.
    for (const int ms : {2000, 500, 7000, 0, 960})
    {
        sound.SetPosition(ms);
        EXPECT_EQ(sound.GetPosition(), ms) << ms;
        EXPECT_FALSE(IsSilent(output.Pull(2205))) << ms;
        // Each pull of 2205 frames adds 50 ms to the sought time.
        EXPECT_EQ(sound.GetPosition(), ms + 50) << ms;
    }

    // 64 rows of 120 ms: past 7680 ms the module has ended, and a seek brings it back.
    sound.SetPosition(7600);
    // 8820 frames are 200 ms, which takes 7600 past the module's 7680 ms end.
    output.Pull(44100 / 5);
    EXPECT_TRUE(IsSilent(output.Pull(1024)));
    sound.SetPosition(1000);
    sound.Play();
    EXPECT_FALSE(IsSilent(output.Pull(2205)));
}

TEST_F(SoundTest, StreamsAtOtherRatesPlayAtTheirSpeed)
{
    const std::vector<uint8_t> mono = MakeWav(SineWave(441.0, 2.0, 22050, 1, 0.5), 1, 22050);
    CSound sound;
    ASSERT_TRUE(Load(sound, mono, "WAV"));
    sound.SetPosition(1000);
    EXPECT_EQ(sound.GetPosition(), 1000);
    sound.Play();
    const std::vector<int16_t> mixed = output.Pull(4410);  // 0.1 s = 44.1 periods of 441 Hz
    // Both channels carry the mono signal, sampled at 44100 Hz.
    int crossings = 0;
    for (std::size_t i = 1; i < mixed.size() / 2; ++i)
    {
        EXPECT_EQ(mixed[2 * i], mixed[2 * i + 1]);
        if ((mixed[2 * i - 2] < 0) != (mixed[2 * i] < 0))
            ++crossings;
    }
    // 441 Hz crosses zero twice per period, so 44.1 periods give about 88 crossings.
    EXPECT_NEAR(crossings, 88, 2);
    // 1000 + 100 ms: the 4410 output frames are also 0.1 s of the 22050 Hz source.
    EXPECT_EQ(sound.GetPosition(), 1100);
}

// A 32-bit float WAV: stereo at 44100 Hz holding the given samples as they are.
std::vector<uint8_t> FloatWav(const std::vector<float>& samples)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto text = [&out](const char* tag) { out.insert(out.end(), tag, tag + 4); };
    // Four bytes per float sample.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 4);
    text("RIFF");
    // The RIFF size counts everything after this field. "WAVE", the 24-byte fmt chunk and the
    // 8-byte data header make 36 bytes before the samples.
    put(36 + dataSize, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    put(3, 2);  // IEEE float
    put(2, 2);
    put(44100, 4);
    // The byte rate and block align are for two channels of four bytes: 44100 * 8 bytes per second
    // and 8 per frame.
    put(44100 * 8, 4);
    put(8, 2);
    put(32, 2);
    text("data");
    put(dataSize, 4);
    for (const float f : samples)
    {
        uint32_t bits;
        // memcpy copies the float's bit pattern, which put then writes low byte first.
        std::memcpy(&bits, &f, 4);
        put(bits, 4);
    }
    return out;
}

// Float files can carry any bit pattern: a NaN sample is silence, infinities
// and values past full scale are clipped.
TEST_F(SoundTest, FloatSamplesOutsideTheRangeAreClippedAndNaNIsSilent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<uint8_t> wav = FloatWav({nan, -nan, inf, -inf, 4.0f, -4.0f, 0.5f, 1e30f});
    CSound sound;
    ASSERT_TRUE(Load(sound, wav, "wav"));
    sound.Play();
    const std::vector<int16_t> mixed = output.Pull(4);
    // 0.5 scales to 16384, 1e30 and both large positive values clip to 32767, and NaN gives 0
    // whatever its sign.
    EXPECT_EQ(mixed, (std::vector<int16_t>{0, 0, 32767, -32768, 32767, -32768, 16384, 32767}));
}

TEST_F(SoundTest, WithoutDeviceMusicRunsWithTheClock)
{
    ManualClock clock;
    platform::SetClock(&clock);
    output.available = false;

    // The same timeline runs for the ramp and the module, so the end check below bounds both
    // lengths: 10000 ms for the ramp and 7680 ms for the module.
    for (const auto* data : {&ramp, &module})
    {
        CSound sound;
        ASSERT_TRUE(Load(sound, *data, data == &ramp ? "wav" : "mod"));
        sound.Play();
        clock.now += 1500000000LL;
        // 1.5 s of clock is 1500 ms. The 4 s paused add nothing, 250 ms after Resume gives 1750,
        // and a seek to 300 plus 100 ms gives 400.
        EXPECT_EQ(sound.GetPosition(), 1500);
        sound.Pause();
        clock.now += 4000000000LL;
        EXPECT_EQ(sound.GetPosition(), 1500);
        sound.Resume();
        clock.now += 250000000LL;
        EXPECT_EQ(sound.GetPosition(), 1750);
        sound.SetPosition(300);
        clock.now += 100000000LL;
        EXPECT_EQ(sound.GetPosition(), 400);
        clock.now += 60000000000LL;
        const int end = sound.GetPosition();
        // Sixty seconds pass either end, so the position stops somewhere between 7000 and 10000.
        EXPECT_GT(end, 7000);
        EXPECT_LE(end, 10000);
        clock.now += 1000000000LL;
        EXPECT_EQ(sound.GetPosition(), end);  // stopped at the end
    }
}

} // namespace

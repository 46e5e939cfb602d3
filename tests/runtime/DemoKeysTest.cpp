/*
 * Tests how CDemo::ProcessKeys turns pressed keys into seeks, pause, volume steps, info-text
 * toggling and finishing. The fixture installs a manual clock, a silent audio output and recorded
 * message boxes in the platform layer, then starts the timer and the music. Each test sets key
 * state on the demo window, runs one or more ProcessKeys passes, and checks the clock, the music
 * position, the flags and the log. Seek cases come from a table run as parameterised tests.
 */
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "runtime/DemoFixture.h"
#include "runtime/GLWindow.h"
#include "runtime/Log.h"
#include "runtime/Sound.h"
#include "runtime/Timer.h"

using namespace demo_test;

namespace
{

// The playback keys over a scripted clock and a silent music stream.
class PlaybackKeys : public testing::Test
{
protected:
    // The platform hooks are set before the log, timer and sound are built. Music is switched on
    // so that pause and seek act on the stream.
    void SetUp() override
    {
        platform::SetAudioOutput(&output);
        platform::SetMessageBoxes(&boxes);
        demo.log = new CLog(true, "demoLog.txt");
        demo.timer = new CTimer(&clock);
        demo.sound = new CSound();
        ASSERT_TRUE(demo.sound->Load(wav.data(), "wav", static_cast<int>(wav.size())));
        demo.settings.music = true;
        demo.settings.EndTime = 20000;
        demo.timer->Start();
        demo.sound->Play();
    }
    // Clears the hooks so that no later test reaches the fixture members that are destroyed with
    // this one.
    void TearDown() override
    {
        platform::SetAudioOutput(nullptr);
        platform::SetMessageBoxes(nullptr);
    }

    // Puts the clock at ms, as the loop would have read it.
    void At(int32_t ms)
    {
        // Resets the timer to ms and starts it again, and puts the music there too. currentTime is
        // copied because the keys seek from it, as SeekRestartsTheFrameRateMeasure shows: 12500
        // minus 5000 gives 7500.
        demo.timer->SetTime(ms);
        demo.timer->Start();
        demo.sound->SetPosition(ms);
        demo.currentTime = demo.timer->GetTime();
    }
    void Press(uint8_t key)
    {
        demo.window->keys.Press(key);
        demo.ProcessKeys();
    }
    int32_t ClockNow() { return demo.timer->GetTime(); }
    // Closes the log so the file can be read, so this must be the last log check in a test.
    std::vector<std::string> LogLines()
    {
        demo.log->Close();
        return Lines(scratch.dir.Read("demoLog.txt"));
    }

    ScratchDir scratch;
    ManualClock clock;
    NullOutput output;
    RecordingBoxes boxes;
    std::vector<char> wav = SilentWav(30);
    CDemo demo;
};

struct SeekCase
{
    const char* label;
    uint8_t key;
    // Unsigned, so a wrapped end time of 4294967295 fits.
    uint32_t endTime;
    int32_t now;
    int32_t expected; // where clock and music stand afterwards
    const char* line; // nullptr: the key logs nothing
};

// gtest prints parameters with this in failure messages; the label already appears in the test
// name.
void PrintTo(const SeekCase& c, std::ostream* os)
{
    *os << "at " << c.now << "ms of " << c.endTime << "ms to " << c.expected << "ms";
}

class SeekKeys : public PlaybackKeys, public testing::WithParamInterface<SeekCase>
{
};

// The table shows the rules. Left subtracts 5000 and clamps at 0, so 3000 gives 0. Right adds 5000
// only while the result stays below EndTime, so 3000 gives 8000 but 15000 stays at 15000 with
// 20000. Home goes to 0. End goes to EndTime minus 5000, so 20000 gives 15000, and it does nothing
// when EndTime is 5000.
TEST_P(SeekKeys, MoveClockAndMusicTogether)
{
    const SeekCase& c = GetParam();
    demo.settings.EndTime = c.endTime;
    At(c.now);
    Press(c.key);
    EXPECT_EQ(ClockNow(), c.expected);
    EXPECT_NEAR(demo.sound->GetPosition(), c.expected, 1);
    const std::vector<std::string> lines = LogLines();
    if (c.line)
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    else
        EXPECT_TRUE(lines.empty());
}

// The name generator turns each label into a test name, so labels must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SeekKeys,
    testing::Values(SeekCase{"LeftGoesBackFiveSeconds", platform::Key_Left, 20000, 12000, 7000, "REW."},
                    SeekCase{"LeftNearTheStartStopsAtZero", platform::Key_Left, 20000, 3000, 0, "REW."},
                    SeekCase{"RightGoesForwardFiveSeconds", platform::Key_Right, 20000, 3000, 8000, "FF."},
                    SeekCase{"RightNearTheEndOnlyLogs", platform::Key_Right, 20000, 16000, 16000, "FF."},
                    SeekCase{"RightExactlyAtTheEndOnlyLogs", platform::Key_Right, 20000, 15000, 15000, "FF."},
                    // "-1" in the settings file wraps to the largest end time.
                    SeekCase{"RightWithWrappedEndTime", platform::Key_Right, 4294967295u, 3000, 8000, "FF."},
                    SeekCase{"HomeGoesToZeroNotStartTime", platform::Key_Home, 20000, 7000, 0, nullptr},
                    SeekCase{"EndGoesFiveSecondsBeforeTheEnd", platform::Key_End, 20000, 2000, 15000, nullptr},
                    SeekCase{"EndWithShortEndTimeDoesNothing", platform::Key_End, 5000, 2000, 2000, nullptr}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.label); });

TEST_F(PlaybackKeys, SeekRestartsTheFrameRateMeasure)
{
    demo.frameCounter = 57;
    demo.timeMark = 12000;
    At(12500);
    Press(platform::Key_Left);
    EXPECT_EQ(demo.frameCounter, 0);
    EXPECT_EQ(demo.timeMark, 7500);
}

// Home is acted on by every pass while it is held. Starting from 9000, the first pass gives 0;
// after 700 ms it gives 0 again. After the release, a pass leaves the clock running, so it reads
// 300 after 300 ms.
TEST_F(PlaybackKeys, HomeAndEndSeekOnEveryPassWhileHeld)
{
    At(9000);
    demo.window->keys.Press(platform::Key_Home);
    demo.ProcessKeys();
    clock.now += 700;
    EXPECT_EQ(ClockNow(), 700);
    demo.ProcessKeys();
    EXPECT_EQ(ClockNow(), 0);
    demo.window->keys.Release(platform::Key_Home);
    demo.ProcessKeys(); // the release was already seen: no seek
    clock.now += 300;
    EXPECT_EQ(ClockNow(), 300);
}

// Left stays held for a second pass, but the clock remains at 9000 minus 5000, which is 4000, and
// only one "REW." line is written.
TEST_F(PlaybackKeys, OtherKeysActOncePerPress)
{
    At(9000);
    demo.window->keys.Press(platform::Key_Left);
    demo.ProcessKeys();
    demo.currentTime = ClockNow();
    demo.ProcessKeys();
    EXPECT_EQ(ClockNow(), 4000);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"REW."});
}

// A press and release that both happen before a pass still toggle the info text.
TEST_F(PlaybackKeys, ShortTapBetweenPassesIsNotLost)
{
    demo.window->keys.Press(platform::Key_F2);
    demo.window->keys.Release(platform::Key_F2);
    demo.ProcessKeys();
    EXPECT_TRUE(demo.settings.InfoText);
}

// Paused at 10000, the clock still reads 13000 three seconds later. Resuming brings it back to
// 10000, so the paused span is dropped.
TEST_F(PlaybackKeys, SpacePausesAndResumesClockAndMusic)
{
    At(10000);
    Press(platform::Key_Space);
    EXPECT_TRUE(demo.paused);
    EXPECT_FALSE(demo.sound->stream->playing);
    // The clock keeps running for the loop while paused...
    clock.now += 3000;
    EXPECT_EQ(ClockNow(), 13000);
    Press(platform::Key_Space);
    EXPECT_FALSE(demo.paused);
    EXPECT_TRUE(demo.sound->stream->playing);
    // ...and continues from the pause once resumed.
    EXPECT_EQ(ClockNow(), 10000);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Pause demo.", "Resume demo."}));
}

// The seek from 11000 puts the music at 6000, yet the clock resumes at 7000 and the music follows
// it. After a loop restart the music sits at StartTime 500 while paused, and resumes at 1500 with
// the clock.
TEST_F(PlaybackKeys, MusicResumesWhereThePictureResumes)
{
    // Paused at 11000, then a seek and a loop restart while paused: the
    // clock resumes elsewhere than the music was put, and the music follows.
    demo.settings.StartTime = 500;
    At(10000);
    clock.now += 1000;
    demo.currentTime = ClockNow();
    Press(platform::Key_Space);
    Press(platform::Key_Left);
    EXPECT_EQ(demo.sound->GetPosition(), 6000);
    Press(platform::Key_Space);
    EXPECT_EQ(ClockNow(), 7000);
    EXPECT_NEAR(demo.sound->GetPosition(), 7000, 1);
    EXPECT_TRUE(demo.sound->stream->playing);

    Press(platform::Key_Space);
    demo.RestartLoop();
    EXPECT_FALSE(demo.sound->stream->playing) << "a restart while paused keeps the music paused";
    EXPECT_EQ(demo.sound->GetPosition(), 500);
    Press(platform::Key_Space);
    EXPECT_EQ(ClockNow(), 1500);
    EXPECT_NEAR(demo.sound->GetPosition(), 1500, 1);
    EXPECT_TRUE(demo.sound->stream->playing);

    // A plain pause and resume leaves the music where it paused.
    Press(platform::Key_Space);
    const int paused = demo.sound->GetPosition();
    Press(platform::Key_Space);
    EXPECT_EQ(demo.sound->GetPosition(), paused);
}

// With music off, Space still pauses the demo but never stops the stream.
TEST_F(PlaybackKeys, SpaceLeavesSilencedMusicPlaying)
{
    demo.settings.music = false;
    Press(platform::Key_Space);
    EXPECT_TRUE(demo.paused);
    EXPECT_TRUE(demo.sound->stream->playing);
}

// F3 and F4 change the volume in steps of 10, so 100 becomes 90. Music silenced to 0 comes back at
// 10.
TEST_F(PlaybackKeys, VolumeStepsStayWithinRange)
{
    Press(platform::Key_F4);
    EXPECT_EQ(demo.sound->volume, 100);
    Press(platform::Key_F3);
    EXPECT_EQ(demo.sound->volume, 90);
    // Silenced music becomes audible at 10.
    demo.sound->ChangeVolume(-100);
    Press(platform::Key_F4);
    EXPECT_EQ(demo.sound->volume, 10);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Volume up.", "Volume down.", "Volume up."}));
}

// The keys are pressed in one order but logged in another, Space, F2, F4 then Escape, so the order
// comes from ProcessKeys and not from the order of the presses.
TEST_F(PlaybackKeys, SeveralKeysActInTableOrderInOnePass)
{
    demo.window->keys.Press(platform::Key_Escape);
    demo.window->keys.Press(platform::Key_F4);
    demo.window->keys.Press(platform::Key_F2);
    demo.window->keys.Press(platform::Key_Space);
    demo.ProcessKeys();
    EXPECT_TRUE(demo.finished);
    EXPECT_TRUE(demo.paused);
    EXPECT_TRUE(demo.settings.InfoText);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Pause demo.", "Toggle infotext.", "Volume up.", "Pressed escape."}));
}

TEST_F(PlaybackKeys, EscapeFinishes)
{
    Press(platform::Key_Escape);
    EXPECT_TRUE(demo.finished);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Pressed escape."});
}

} // namespace

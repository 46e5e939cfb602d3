/*
 * Checks CTimer's arithmetic on a fake clock whose counter the test moves by hand. GetTime is the
 * offset set by SetTime plus the time since the last Start, cut to whole milliseconds toward zero
 * and wrapped to 32 bits. Pause saves a time that Resume returns to, and the clock keeps running
 * while paused. A timer built without a clock takes the installed one at construction, and a zero
 * frequency gives 0 instead of a division.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "runtime/Timer.h"

namespace
{

class FakeClock : public platform::Clock
{
public:
    explicit FakeClock(int64_t frequency) : frequency(frequency) {}
    // The counter starts at one million ticks, so a timer that forgets to subtract its start point
    // shows a wrong result.
    int64_t Counter() override { return ticks; }
    int64_t Frequency() override { return frequency; }
    // The tick count is cast to an integer and so truncated; with the 1 GHz fixture clock, 1.9 ms
    // is exactly 1,900,000 ticks.
    void AdvanceMs(double ms) { ticks += static_cast<int64_t>(ms * frequency / 1000.0); }

    int64_t ticks = 1000000;
    int64_t frequency;
};

class Timer : public ::testing::Test
{
protected:
    FakeClock clock{1000000000};
    CTimer timer{&clock};
};

TEST_F(Timer, SeekSetsOffsetThenRestarts)
{
    timer.Start();
    clock.AdvanceMs(2000);
    timer.SetTime(5000);
    // SetTime changes only the offset: the 2000 ms since Start are still added, giving 5000 +
    // 2000.
    EXPECT_EQ(timer.GetTime(), 7000); // offset alone does not restart
    timer.Start();
    EXPECT_EQ(timer.GetTime(), 5000);
    clock.AdvanceMs(250);
    EXPECT_EQ(timer.GetTime(), 5250);
}

TEST_F(Timer, ClockRunsDuringPauseAndResumeContinuesFromPause)
{
    timer.Start();
    clock.AdvanceMs(10000);
    timer.Pause();
    clock.AdvanceMs(3000);
    // GetTime keeps counting while paused: 10000 ms before Pause plus 3000 during it.
    EXPECT_EQ(timer.GetTime(), 13000);
    timer.Resume();
    EXPECT_EQ(timer.GetTime(), 10000);
}

TEST_F(Timer, ResumeAfterSeekRebasesOnTheSavedPause)
{
    timer.Start();
    clock.AdvanceMs(4000);
    timer.Pause();
    timer.SetTime(20000);
    timer.Start();
    clock.AdvanceMs(1000);
    timer.Resume();
    // Resume goes back to the saved 4000 ms on top of the new 20000 offset, and the 1000 ms run
    // after the last Start is dropped.
    EXPECT_EQ(timer.GetTime(), 24000);
}

TEST_F(Timer, TruncatesTowardZero)
{
    timer.Start();
    clock.AdvanceMs(1.9);
    EXPECT_EQ(timer.GetTime(), 1);
    timer.Start();
    clock.ticks -= 1900000; // a counter behind the reference
    // 1.9 ms behind the start gives -1, not -2, so the millisecond result is cut toward zero in
    // both directions.
    EXPECT_EQ(timer.GetTime(), -1);
}

TEST(TimerWrap, ResultWrapsToThirtyTwoBits)
{
    FakeClock clock(1000);
    CTimer timer(&clock);
    timer.Start();
    clock.ticks += 2147483648LL; // 2^31 ms
    // At 1000 ticks a second, 2^31 ticks are 2^31 ms, one past INT32_MAX, so the result wraps to
    // INT32_MIN.
    EXPECT_EQ(timer.GetTime(), INT32_MIN);
    timer.SetTime(10);
    EXPECT_EQ(timer.GetTime(), INT32_MIN + 10);
}

TEST(TimerSource, UsesTheInstalledClockAndItsFrequency)
{
    FakeClock clock(3);
    platform::SetClock(&clock);
    CTimer timer;
    // Uninstalling the clock after construction must not affect this timer, since it took the
    // clock when it was built.
    platform::SetClock(nullptr);
    EXPECT_EQ(timer.frequency, 3);
    timer.Start();
    clock.ticks += 2;
    // Two ticks at 3 per second are 666.67 ms, cut to 666.
    EXPECT_EQ(timer.GetTime(), 666);
    FakeClock broken(0);
    CTimer zero(&broken);
    zero.Start();
    broken.ticks += 5;
    EXPECT_EQ(zero.GetTime(), 0);
}

TEST(SystemClock, IsMonotonicNanoseconds)
{
    platform::Clock& clock = platform::CurrentClock();
    EXPECT_EQ(clock.Frequency(), 1000000000);
    const int64_t a = clock.Counter();
    const int64_t b = clock.Counter();
    EXPECT_LE(a, b);
}

} // namespace

/*
 * Checks the motion blur. It keeps the first frame of each interval of the Render time and shows
 * that held image for the rest of the interval. When a new interval starts, it lays the old trail
 * over the new frame with newAlpha. The tests move a red square between Render calls to tell held
 * frames from new ones.
 */
#include "effects/screen/Blur_Motion.h"
#include "effects/FullFrameFixture.h"

using namespace fullframe_test;

namespace
{

class Blur_MotionGl : public FullFrameTest
{
protected:
    // Black frame with a red 40 x 40 square whose lower-left corner is at x.
    void Square(int x)
    {
        BeginFrame();
        Fill(x, 100, x + 40, 140, 1, 0, 0);
    }
    Rgba Red() const { return Rgba{255, 0, 0, 255}; }
    Rgba Black() const { return Rgba{0, 0, 0, 255}; }
};

TEST_P(Blur_MotionGl, HoldsEachIntervalsFirstFrame)
{
    // With newAlpha 0, a new interval shows the new frame alone, with no trace of the old square.
    auto motion = Make<Blur_Motion>("interval = 100 newAlpha = 0");
    Square(20);
    motion->Render(0);
    const auto first = Frame();
    EXPECT_TRUE(ColorNear(At(first, 40, 120), Red(), 0));

    Square(150);
    // Time 50 falls in the same 100 ms interval as 0, so the square drawn at x 150 is not shown.
    motion->Render(50);
    EXPECT_EQ(Frame(), first) << "inside one interval the screen does not change";

    Square(150);
    motion->Render(100);
    const auto next = Frame();
    EXPECT_TRUE(ColorNear(At(next, 170, 120), Red(), 0));
    EXPECT_TRUE(ColorNear(At(next, 40, 120), Black(), 0));
    ExpectCommonLeftState();
    ExpectColour(1, 1, 1, 1);
}

TEST_P(Blur_MotionGl, NewIntervalLaysTheOldTrailOverTheFrame)
{
    auto motion = Make<Blur_Motion>("interval = 100 newAlpha = 0.5");
    Square(20);
    motion->Render(0);
    // Same phase again (0 then 0) starts nothing; 50 then 0 does.
    Square(150);
    motion->Render(100);
    EXPECT_TRUE(ColorNear(At(Frame(), 40, 120), Red(), 0));
    Square(20);
    // Time 150 is phase 50 and 200 is phase 0 again, so the render at 200 starts the interval
    // checked below.
    motion->Render(150);
    Square(150);
    motion->Render(200);
    const auto out = Frame();
    // Old square at half strength over black, new square at half under black.
    EXPECT_TRUE(ColorNear(At(out, 40, 120), Rgba{128, 0, 0, 255}, 2));
    EXPECT_TRUE(ColorNear(At(out, 170, 120), Rgba{128, 0, 0, 255}, 2));
    EXPECT_TRUE(ColorNear(At(out, 100, 20), Black(), 0));
}

TEST_P(Blur_MotionGl, IntervalsBelowOneHoldTheFirstFrame)
{
    // 0 and 0.5 truncate to 0 ms: treated as 1 ms, so the phase stays 0.
    for (const char* block : {"interval = 0 newAlpha = 0", "interval = 0.5 newAlpha = 0", "interval = 1 newAlpha = 0"})
    {
        auto motion = Make<Blur_Motion>(block);
        Square(20);
        motion->Render(7);
        const auto first = Frame();
        // With a 1 ms interval every time has phase 0, so no later time starts an interval.
        for (int t : {8, 500, 123456})
        {
            Square(150);
            motion->Render(t);
            EXPECT_EQ(Frame(), first) << block << " at " << t;
        }
    }
}

TEST_P(Blur_MotionGl, ScissorBoxShowsTheClearColourOutside)
{
    auto motion = Make<Blur_Motion>("interval = 100 newAlpha = 0");
    demo.scissorActive = true;
    glScissor(0, 0, 60, H);
    glClearColor(0, 0, 1, 0);
    BeginFrame();
    Fill(0, 0, W, H, 0, 1, 0);
    // Set again just before Render so blue is the clear colour in force while the blur draws.
    glClearColor(0, 0, 1, 0);
    motion->Render(0);
    const auto out = Frame();
    EXPECT_TRUE(ColorNear(At(out, 30, 30), Rgba{0, 255, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(At(out, 61, 30), Rgba{0, 0, 255, 255}, 0));
    EXPECT_TRUE(ColorNear(At(out, W - 1, H - 1), Rgba{0, 0, 255, 255}, 0));
    ExpectCommonLeftState();
}

INSTANTIATE_TEST_SUITE_P(Targets, Blur_MotionGl, ::testing::ValuesIn(kTargets), TargetName);

} // namespace

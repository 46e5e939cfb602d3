/*
 * Checks the radial blur, which draws scaled copies of the frame about a centre. The tests paint a
 * white square in the middle of a black frame, render once and measure the lit run through the
 * centre row and column. They also check the blocks that must leave the frame as painted, the
 * colour the last copy leaves current, the scissor flag, and the limit Init puts on the copy
 * count.
 */
#include "effects/screen/Blur_Radial.h"
#include "effects/FullFrameFixture.h"

using namespace fullframe_test;

namespace
{

class Blur_RadialGl : public FullFrameTest
{
protected:
    // Black frame with a white square of side 2 * half centred in the area.
    void CentredSquare(int half)
    {
        BeginFrame();
        Fill(W / 2 - half, H / 2 - half, W / 2 + half, H / 2 + half, 1, 1, 1);
    }
    // Width of the lit run through the centre row.
    int LitWidth(const std::vector<Rgba>& frame)
    {
        int lit = 0;
        // Counts pixels with red above 128 along row H/2.
        for (int x = 0; x < W; ++x)
            lit += At(frame, x, H / 2).r > 128;
        return lit;
    }
};

TEST_P(Blur_RadialGl, SecondCopyDoublesACentredSquare)
{
    auto radial = Make<Blur_Radial>("times = 2 relSizeX = 0.5 relSizeY = 0.5 alphaInc = 0 globalAlpha = 1 "
                                    "centerX = 0 centerY = 0");
    CentredSquare(20);
    // The square starts 40 pixels wide (half side 20); the second copy at relSize 0.5 should bring
    // the lit run to about 80 in both directions.
    EXPECT_EQ(LitWidth(Frame()), 40);
    radial->Render(0);
    const auto out = Frame();
    EXPECT_NEAR(LitWidth(out), 80, 2);
    int litColumn = 0;
    for (int y = 0; y < H; ++y)
        litColumn += At(out, W / 2, y).r > 128;
    EXPECT_NEAR(litColumn, 80, 2);
    ExpectCommonLeftState();
    ExpectColour(1, 1, 1, 1);
}

TEST_P(Blur_RadialGl, FramesThatStayUnchanged)
{
    const char* blocks[] = {
        "times = 0 relSizeX = 0.5 relSizeY = 0.5 alphaInc = 0 globalAlpha = 1 centerX = 0 centerY = 0",
        "times = 5 relSizeX = 1 relSizeY = 1 alphaInc = 0.5 globalAlpha = 0.7 centerX = 0 centerY = 0",
    };
    for (const char* block : blocks)
    {
        auto radial = Make<Blur_Radial>(block);
        CentredSquare(20);
        // A coloured 30-pixel corner patch makes any drawn copy show up in the exact comparison.
        Fill(0, 0, 30, 30, 0.3f, 0.6f, 0.9f);
        const auto before = Frame();
        radial->Render(0);
        EXPECT_EQ(Frame(), before) << block;
        ExpectCommonLeftState();
    }
}

TEST_P(Blur_RadialGl, LeavesTheLastCopysColour)
{
    // Copy i has alpha ga * (1 - i * alphaInc / times): the last of 4 is 0.5 * 0.25.
    auto radial = Make<Blur_Radial>("times = 4 relSizeX = 0.9 relSizeY = 0.9 alphaInc = 1 globalAlpha = 0.5 "
                                    "centerX = 0 centerY = 0");
    CentredSquare(20);
    radial->Render(0);
    // Copy 3, the last of 4, has 0.5 × (1 − 3 × 1 / 4) = 0.125 opacity, and that colour stays
    // current.
    ExpectColour(1, 1, 1, 0.125f);
}

TEST_P(Blur_RadialGl, ScissorBoxLimitsTheCopies)
{
    auto radial = Make<Blur_Radial>("times = 2 relSizeX = 0.5 relSizeY = 0.5 alphaInc = 0 globalAlpha = 1 "
                                    "centerX = 0 centerY = 0");
    demo.scissorActive = true;
    glScissor(W / 2, 0, W / 2, H);
    CentredSquare(20);
    radial->Render(0);
    const auto out = Frame();
    // Left of the box the square keeps its own edge; right of it the zoomed one shows.
    EXPECT_EQ(At(out, W / 2 - 30, H / 2).r, 0);
    EXPECT_EQ(At(out, W / 2 + 30, H / 2).r, 255);
    ExpectCommonLeftState();
}

TEST_P(Blur_RadialGl, TooManyCopiesAreAnInitError)
{
    Blur_Radial radial(&demo);
    ASSERT_TRUE(ParseBlock(radial, "name = \"zoom\" times = 4097 }"));
    // Init reports the failure by throwing a std::string, which the catch compares word for word;
    // returning without a throw fails the test.
    try
    {
        radial.Init();
        FAIL() << "accepted 4097 copies";
    }
    catch (const std::string& message)
    {
        EXPECT_EQ(message, "Blur_Radial \"zoom\": times 4097 is above the limit 4096");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Blur_RadialGl, ::testing::ValuesIn(kTargets), TargetName);

} // namespace

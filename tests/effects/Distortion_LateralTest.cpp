/*
 * Tests Distortion_Lateral, which shifts horizontal strips of the frame sideways by random
 * offsets. The offsets are drawn from a seeded generator once per interval, and the fixture counts
 * the draws made since seeding. The tests check the offsets and shifted pixels for a known seed,
 * which maxDistortion values draw nothing, that draws happen only when a new interval begins, and
 * that the model-view matrix, blend and depth state are left as found.
 */
#include <cmath>

#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Lateral.h"

using namespace distortion_test;

namespace
{

using LateralGl = DistortionGl;

// Black is the clear colour that shows where strips have moved right.
const Rgb kWhite{255, 255, 255}, kClear{0, 0, 0};

// The first white pixel of a row, or -1.
int FirstWhite(const std::vector<Rgb>& frame, int width, int y)
{
    // The frame is stored row by row, so pixel (x, y) sits at y * width + x.
    for (int x = 0; x < width; ++x)
        if (Same(frame[static_cast<std::size_t>(y) * width + x], kWhite))
            return x;
    return -1;
}

TEST_P(LateralGl, StripsMoveByTheSeededOffsets)
{
    auto lateral = Make<Distortion_Lateral>("interval = 1000 maxDistortion = 4 numRows = 4");
    // A white bar 4 px wide at x = 100 on grey.
    StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}, {100.0f / W, 0.0f, 104.0f / W, 1.0f, 1, 1, 1}});
    SeedRandom(1);
    lateral->Render(0);
    // Steps 41 % 4, 18467 % 4, ...: each edge adds its step to the one below.
    EXPECT_EQ(lateral->offsets, (std::vector<int32_t>{1, 4, 6, 6, 7}));
    // Seed 1 is followed by exactly numRows + 1 = 5 draws, one per strip edge.
    EXPECT_TRUE(DrewExactly(1, 5));
    const auto out = Frame();
    const float rowHeight = static_cast<float>(H) / 4;
    for (int i = 0; i < 4; ++i)
    {
        // Halfway up a strip the shift is halfway between its edges.
        const int y = static_cast<int>((i + 0.5f) * rowHeight);
        // For strip 0 the edges are 1 and 4, so the bar starts near 100 + 2.5.
        const float shift = 0.5f * static_cast<float>(lateral->offsets[i] + lateral->offsets[i + 1]);
        EXPECT_NEAR(FirstWhite(out, W, y), 100 + shift, 1.0) << "strip " << i;
    }
    // Left of the strips the clear colour shows.
    for (int y = 0; y < H; ++y)
        ASSERT_TRUE(Same(Pixel(out, 0, y), kClear)) << y;
}

TEST_P(LateralGl, StepBoundIsTruncatedTwice)
{
    const struct
    {
        const char* m;
        // A bound of 0 means the offsets all stay 0 and nothing is drawn.
        int32_t bound; // 0: no values drawn
    } cases[] = {{"4", 4}, {"10.3", 9}, {"10.5", 10}, {"10.7", 10}, {"-10.3", -9}, {"1", 1}, {"1.4", 0}, {"0.5", 0}, {"-0.9", 0}};
    for (const auto& row : cases)
    {
        auto lateral = Make<Distortion_Lateral>(std::string("interval = 1000 numRows = 3 maxDistortion = ") + row.m);
        SeedRandom(1);
        // Regenerate is called directly, so only offset drawing runs, with no picture drawn.
        lateral->Regenerate(0);
        std::vector<int32_t> expected(4, 0);
        if (row.bound != 0)
        {
            // Three rows have four edges, so four values are drawn.
            const auto values = Sequence(1, 4);
            int32_t sum = 0;
            for (int k = 0; k < 4; ++k)
                expected[k] = sum += values[k] % row.bound;
        }
        EXPECT_EQ(lateral->offsets, expected) << row.m;
        EXPECT_TRUE(DrewExactly(1, row.bound != 0 ? 4 : 0)) << row.m;
    }
}

TEST_P(LateralGl, UnshiftedWithoutDrawsAndNewOffsetsOncePerInterval)
{
    const std::vector<PaintEffect::Patch> picture = {{0.1f, 0.1f, 0.6f, 0.9f, 1, 0.5f, 0}, {0.5f, 0.3f, 0.9f, 0.6f, 0, 0.4f, 1}};
    auto still = Make<Distortion_Lateral>("interval = 100 maxDistortion = 0.5 numRows = 8");
    StartFrame(picture);
    const auto input = Frame();
    SeedRandom(3);
    // maxDistortion 0.5 gives a bound of 0, so the picture passes through unshifted and no values
    // are drawn.
    still->Render(0);
    EXPECT_TRUE(SameFrame(Frame(), input));
    EXPECT_TRUE(DrewExactly(3, 0));

    auto lateral = Make<Distortion_Lateral>("interval = 100 maxDistortion = 20 numRows = 8");
    SeedRandom(3);
    StartFrame(picture);
    lateral->Render(0);
    const auto first = lateral->offsets;
    StartFrame(picture);
    // Time 99 lies inside the first interval of 100, so the offsets are kept.
    lateral->Render(99);
    EXPECT_EQ(lateral->offsets, first) << "inside one interval";
    EXPECT_TRUE(DrewExactly(3, 9));
    // Reseeding before time 100 makes the check count only the draws of the new interval.
    SeedRandom(3);
    StartFrame(picture);
    lateral->Render(100);
    EXPECT_TRUE(DrewExactly(3, 9)) << "a new interval draws numRows + 1 values";
}

TEST_P(LateralGl, LeavesBlendAndDepthAsFound)
{
    auto lateral = Make<Distortion_Lateral>("interval = 100 maxDistortion = 3 numRows = 4");
    StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 1, 0, 0}});
    glTranslatef(3, 0, 0);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    const int depth = ModelViewDepth();
    lateral->Render(0);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // Render must restore the model-view matrix, including the translation set before it.
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(after[k], before[k]);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    ExpectLeftState(*lateral->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, LateralGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

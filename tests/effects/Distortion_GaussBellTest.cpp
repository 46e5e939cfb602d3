#include <cmath>

#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_GaussBell.h"

using namespace distortion_test;

namespace
{

class GaussBellGl : public DistortionGl
{
protected:
    // A red square of side 0.3 H centred on black.
    std::vector<PaintEffect::Patch> Square() const
    {
        const float half = 0.15f * static_cast<float>(H) / static_cast<float>(W);
        return {{0.5f - half, 0.35f, 0.5f + half, 0.65f, 1, 0, 0}};
    }
    // The red pixels of the middle row: first and one past the last.
    std::pair<int, int> RedRun(const std::vector<Rgb>& frame) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < W; ++x)
            if (Pixel(frame, x, H / 2).r > 127)
            {
                if (first < 0)
                    first = x;
                last = x + 1;
            }
        return {first, last};
    }
    std::vector<Rgb> Bell(const std::string& keys)
    {
        auto bell = Make<Distortion_GaussBell>("numQuadsX = 40 numQuadsY = 30 aspectRatio = 1.333 centerX = 0.5 "
                                               "centerY = 0.5 " + keys);
        StartFrame(Square());
        bell->Render(0);
        return Frame();
    }
};

TEST_P(GaussBellGl, ScaleZeroIsAFlatSlightlyMagnifiedPicture)
{
    const auto flat = Bell("sigma = 0.15 gaussScale = 0");
    const auto [first, last] = RedRun(flat);
    // 4 units high at 4.6: 2 / (4.6 tan 22.5) = 1.0497 times the frame.
    EXPECT_NEAR(last - first, 0.3 * H * 1.0497, 2.0);
    EXPECT_NEAR(first + last, W, 2.0) << "about the centre";
    EXPECT_TRUE(Same(Pixel(flat, W / 2, H / 2), (Rgb{255, 0, 0})));
    EXPECT_TRUE(Same(Pixel(flat, 5, 5), (Rgb{0, 0, 0})));
    // A bell of no width lies flat instead of dividing by zero.
    EXPECT_TRUE(SameFrame(Bell("sigma = 0 gaussScale = 1"), flat));
}

TEST_P(GaussBellGl, LargerScaleGrowsTheCentredSquare)
{
    const auto [flatFirst, flatLast] = RedRun(Bell("sigma = 0.15 gaussScale = 0"));
    int previous = flatLast - flatFirst;
    for (const char* scale : {"gaussScale = 0.5", "gaussScale = 1"})
    {
        const auto [first, last] = RedRun(Bell(std::string("sigma = 0.15 ") + scale));
        EXPECT_GT(last - first, previous + 0.02 * H) << scale;
        EXPECT_NEAR(first + last, W, 2.0) << scale;
        previous = last - first;
    }
}

TEST_P(GaussBellGl, HeightsFollowTheBellAndTheBorderStaysFlat)
{
    // Off the middle, on a grid of more quads across than up, so that neither
    // the two centre keys nor the two quad counts can stand in for each other.
    auto bell = Make<Distortion_GaussBell>(
        "numQuadsX = 40 numQuadsY = 30 aspectRatio = 1.333 centerX = 0.3 centerY = 0.6 sigma = 0.15 gaussScale = 1 "
        "height = 99");
    StartFrame(Square());
    glEnable(GL_TEXTURE_2D);
    const int depth = ModelViewDepth();
    bell->Render(0);
    const SQuadGrid& grid = bell->grid;
    const float peak = 0.4f * 0.3989422917f / 0.15f;
    const auto at = [&](float dx, float dy) { return peak * std::exp(-(dx * dx + dy * dy) / (2 * 0.15f * 0.15f)); };
    const struct
    {
        uint32_t i, j;
        float dx, dy; // from the centre, in grid-relative units
    } vertices[] = {
        {12, 18, 0, 0},                   // 12 / 40 and 18 / 30: the peak
        {13, 18, 1 / 40.0f, 0},           // one quad right
        {12, 19, 0, 1 / 30.0f},           // one quad up
        {18, 12, 0.15f, -0.2f},           // the centre's keys swapped would peak here
        {3, 25, 3 / 40.0f - 0.3f, 25 / 30.0f - 0.6f},
    };
    for (const auto& v : vertices)
        EXPECT_NEAR(bell->heights[grid.Vertex(v.i, v.j)], at(v.dx, v.dy), 1e-5) << v.i << "," << v.j;
    for (uint32_t i = 0; i <= 40; ++i)
    {
        EXPECT_EQ(bell->heights[grid.Vertex(i, 0)], 0.0f);
        EXPECT_EQ(bell->heights[grid.Vertex(i, 30)], 0.0f);
    }
    for (uint32_t j = 0; j <= 30; ++j)
    {
        EXPECT_EQ(bell->heights[grid.Vertex(0, j)], 0.0f);
        EXPECT_EQ(bell->heights[grid.Vertex(40, j)], 0.0f);
    }
    // Texturing is off on GL_TEXTURE_2D too, whatever the target.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    ExpectBlendOffDepthOn();
    ExpectLeftState(*bell->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, GaussBellGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

/*
 * Tests Distortion_Water on both texture targets by painting a known picture, rendering the effect
 * and comparing frames. The random generator is seeded so that each drop lands on a vertex the
 * test can work out. The tests then read heights[previousBuffer], which holds the heights that
 * were just drawn. The cases are a single drop, a surface with no drops over several intervals,
 * the spread of a drop on the next interval, and two drops on one vertex.
 */
#include <algorithm>
#include <cmath>

#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Water.h"

using namespace distortion_test;

namespace
{

class WaterGl : public DistortionGl
{
protected:
    // Squares of 16 pixels, so that any moved vertex shows.
    std::vector<PaintEffect::Patch> Checker() const
    {
        // Each colour's green is half its red and its blue is one minus its red, so the two
        // squares differ in every channel.
        return DistortionGl::Checker(16.0f, {0.9f, 0.9f * 0.5f, 1 - 0.9f}, {0.2f, 0.2f * 0.5f, 1 - 0.2f});
    }
    // Where a point of the grid (aspectRatio 1.333, 1 high, at z = -1.2 + height) lands in process pixels.
    std::pair<double, double> Project(double gx, double gy, double height) const
    {
        // t is the tangent of half a 45 degree vertical field of view, the projection the effect
        // draws under.
        const double t = std::tan(22.5 * M_PI / 180.0);
        // A raised vertex comes nearer the eye; for example, height 0.05 gives depth 1.15, which
        // spreads offsets from the centre by 1.2 / 1.15.
        const double depth = 1.2 - height;
        // The grid is centred by subtracting half its width, then scaled to normalised device
        // units from -1 to 1.
        const double x = (gx - 1.333 / 2) / depth / (t * static_cast<double>(1.333f));
        const double y = (gy - 0.5) / depth / t;
        // Normalised -1 maps to pixel 0 and +1 maps to W or H.
        return {W * (1 + x) / 2, H * (1 + y) / 2};
    }
};

TEST_P(WaterGl, FirstSeededDropChangesPixelsOnlyAroundItsVertex)
{
    const std::string keys = "numQuadsX = 8 numQuadsY = 8 generatorsHeight = 0.05 damping = 0.05 interval = 1000 "
                             "aspectRatio = 1.333 numGenerators = ";
    // A calm effect with no generators gives the reference frame, so any pixel that differs is the
    // drop's doing.
    auto calm = Make<Distortion_Water>(keys + "0");
    StartFrame(Checker());
    calm->Render(0);
    const auto still = Frame();

    auto water = Make<Distortion_Water>(keys + "1");
    SeedRandom(1);
    StartFrame(Checker());
    water->Render(0);
    const auto out = Frame();
    // 41 % 7 = 6 and 18467 % 7 = 1: vertex (7, 2); the drawn heights show it at once.
    EXPECT_TRUE(DrewExactly(1, 2));
    // The drop's vertex holds exactly generatorsHeight; it is not scaled or damped before the
    // first draw.
    EXPECT_FLOAT_EQ(water->heights[water->previousBuffer][7][2], 0.05f);

    // The vertex's four quads, the raised vertex included, plus a pixel of filtering.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    // The corners of the four quads around vertex (7, 2) lie at grid vertices 6 to 8 and 1 to 3.
    // Grid units are 1.333 / 8 across and 1 / 8 up.
    for (const auto& [gx, gy, h] : {std::tuple{6.0, 1.0, 0.0}, {8.0, 1.0, 0.0}, {6.0, 3.0, 0.0}, {8.0, 3.0, 0.0}, {7.0, 2.0, 0.05}})
    {
        const auto [px, py] = Project(gx * 1.333 / 8, gy / 8, h);
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    int changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!Same(Pixel(out, x, y), Pixel(still, x, y)))
            {
                ++changed;
                // The two-pixel margin allows for linear filtering at the box edges.
                ASSERT_TRUE(x >= x0 - 2 && x <= x1 + 2 && y >= y0 - 2 && y <= y1 + 2)
                    << x << "," << y << " outside " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
            }
    // This guards against a pass that changes nothing, which would pass the bounds check above
    // trivially.
    EXPECT_GT(changed, 50);
}

TEST_P(WaterGl, WithoutDropsTheSurfaceStaysFlat)
{
    // generatorsHeight is 1, so any drop would show plainly; with numGenerators 0 none may appear
    // at any later interval.
    auto water = Make<Distortion_Water>("numQuadsX = 48 numQuadsY = 36 numGenerators = 0 generatorsHeight = 1 "
                                        "damping = 0.05 interval = 40 aspectRatio = 1.333");
    const std::vector<PaintEffect::Patch> picture = {{0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.2f, 0.2f},
                                                     {0.1f, 0.1f, 0.45f, 0.9f, 1, 0.5f, 0}};
    StartFrame(picture);
    const auto input = Frame();
    water->Render(0);
    const auto first = Frame();
    for (const auto& [fx, fy] : {std::pair{0.3f, 0.5f}, {0.7f, 0.4f}, {0.05f, 0.5f}})
    {
        const int x = static_cast<int>(fx * W), y = static_cast<int>(fy * H);
        EXPECT_TRUE(Same(Pixel(first, x, y), Pixel(input, x, y))) << fx << "," << fy;
    }
    // These times run across several 40 ms intervals, and each must redraw the same unmoved frame.
    for (int t : {40, 85, 1000})
    {
        StartFrame(picture);
        water->Render(t);
        EXPECT_TRUE(SameFrame(Frame(), first)) << t;
    }
}

TEST_P(WaterGl, DropsSpreadOnLaterIntervalsAndTheScissorTestEndsOff)
{
    // Damping 0 keeps the neighbours' share an exact half of the drop.
    auto water = Make<Distortion_Water>("numQuadsX = 16 numQuadsY = 16 numGenerators = 1 generatorsHeight = 0.2 "
                                        "damping = 0 interval = 40 aspectRatio = 1.333");
    SeedRandom(1);
    StartFrame(Checker());
    water->Render(0);
    // 41 % 15 = 11, 18467 % 15 = 2: vertex (12, 3).
    EXPECT_FLOAT_EQ(water->heights[water->previousBuffer][12][3], 0.2f);
    // Phase 0 again would begin nothing; 39 then 40 does.
    water->Render(39);
    StartFrame(Checker());
    // The scissor test is switched on by hand while the demo's scissor flag stays unset.
    glEnable(GL_SCISSOR_TEST);
    const int depth = ModelViewDepth();
    water->Render(40);
    // The next interval draws the heights the first step made: the neighbours got half the drop.
    const auto& drawn = water->heights[water->previousBuffer];
    EXPECT_FLOAT_EQ(drawn[13][3], 0.1f);
    EXPECT_FLOAT_EQ(drawn[12][4], 0.1f);
    // Index 0 is the border column, which stays at zero.
    EXPECT_FLOAT_EQ(drawn[0][3], 0.0f) << "the border is never written";
    // Off although the scissor flag was not set.
    ExpectBlendOffDepthOn();
    ExpectLeftState(*water->textureBuffer, depth);
}

TEST_P(WaterGl, TwoDropsOnOneVertexLeaveOne)
{
    // A 3 x 3 grid has four inner vertices; find a seed whose two drops share one.
    uint32_t seed = 1;
    // Each drop draws x and then y, and an inner vertex is value % 2 + 1. The loop stops at the
    // first seed whose two drops share both coordinates.
    for (;; ++seed)
    {
        const auto v = Sequence(seed, 4);
        if (v[0] % 2 == v[2] % 2 && v[1] % 2 == v[3] % 2)
            break;
    }
    const auto v = Sequence(seed, 2);
    auto water = Make<Distortion_Water>("numQuadsX = 3 numQuadsY = 3 numGenerators = 2 generatorsHeight = 0.3 "
                                        "damping = 0 interval = 1000 aspectRatio = 1.333");
    SeedRandom(seed);
    StartFrame(Checker());
    water->Render(0);
    // Two values are drawn per drop, so four in all.
    EXPECT_TRUE(DrewExactly(seed, 4));
    // The height is 0.3 and not 0.6, so the second drop replaces the first.
    EXPECT_FLOAT_EQ(water->heights[water->previousBuffer][v[0] % 2 + 1][v[1] % 2 + 1], 0.3f) << "set, not added";
}

INSTANTIATE_TEST_SUITE_P(Targets, WaterGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

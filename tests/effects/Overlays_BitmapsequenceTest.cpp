#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "effects/screen/Overlays_Bitmapsequence.h"

using namespace overlay_test;

namespace
{

const Texel kRed{255, 0, 0, 255};
const Texel kGreen{0, 255, 0, 255};
const Texel kBlue{0, 0, 255, 255};
const Texel kWhite{255, 255, 255, 255};
const Rgb kBlack{0, 0, 0};

const char* kUnitQuad = "x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0 ";

class BitmapsequenceGl : public OverlayGl
{
protected:
    // The colour at the centre of the frame after one Render at time.
    Rgb CentreAfter(Overlays_Bitmapsequence& sequence, int32_t time)
    {
        StartFrame();
        sequence.Render(time);
        return Pixel(kW / 2, kH / 2);
    }
};

TEST_P(BitmapsequenceGl, ShowsEachPictureInTurnAsIntervalsPass)
{
    SolidTexture("a", kRed);
    SolidTexture("b", kGreen);
    SolidTexture("c", kBlue);
    // Relative timing from 1050: the first picture lasts until 1150, not 1100.
    auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 100 frame = \"a\" frame = \"b\" frame = \"c\" "
                                                  "begin = 1050 relativeTiming = true");
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int t = 0; t < 400; t += 10)
    {
        const Rgb got = CentreAfter(*sequence, 1050 + t);
        EXPECT_TRUE(Near(got, colours[(t / 100) % 3])) << "t " << t << ": " << Show(got);
    }

    // From t 390 (the first picture again): back to a smaller phase is a new
    // interval; a jump of whole intervals to a greater phase is not.
    const struct
    {
        int t;
        Rgb shows;
    } jumps[] = {{150, colours[1]}, {460, colours[1]}, {1000, colours[2]}, {1000, colours[2]}, {2001, colours[2]},
                 {2000, colours[0]}};
    for (const auto& jump : jumps)
    {
        const Rgb got = CentreAfter(*sequence, 1050 + jump.t);
        EXPECT_TRUE(Near(got, jump.shows)) << "jump to t " << jump.t << ": " << Show(got);
    }
}

TEST_P(BitmapsequenceGl, OnePictureShowsThroughoutAndNamesMayRepeat)
{
    SolidTexture("a", kRed);
    SolidTexture("b", kGreen);
    auto single = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) + "alpha = 1 interval = 50 frame = \"a\"");
    for (int t : {0, 49, 50, 120, 30, 1000})
        EXPECT_TRUE(Near(CentreAfter(*single, t), {255, 0, 0})) << t;

    // a, a, b: the repeated name takes two intervals.
    auto repeated = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 50 frame = \"a\" frame = \"a\" frame = \"b\"");
    const int greens[] = {0, 0, 0, 0, 255, 255, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        const Rgb got = CentreAfter(*repeated, i * 25);
        EXPECT_EQ(got.g, greens[i]) << "t " << i * 25 << ": " << Show(got);
    }
}

TEST_P(BitmapsequenceGl, QuadIsScaledAfterItsRotationsAndMoved)
{
    SolidTexture("red", kRed);
    struct Point
    {
        double x, y, z;
    };
    const struct
    {
        const char* keys;
        std::vector<Point> inside, outside;
    } table[] = {
        // The 2 x 2 quad 4 units in front of the eye.
        {"x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0",
         {{0.95, 0.95, -4}, {-0.95, -0.95, -4}, {0.95, -0.95, -4}},
         {{1.05, 0, -4}, {-1.05, 0, -4}, {0, 1.05, -4}, {0, -1.05, -4}}},
        {"x = 0.5 y = -0.25 z = -2 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0",
         {{1.45, -0.25, -6}, {-0.45, -0.25, -6}, {0.5, 0.7, -6}},
         {{1.55, -0.25, -6}, {-0.55, -0.25, -6}, {0.5, 0.8, -6}}},
        // Turned 45 degrees, then stretched along the screen's x: a wide
        // diamond, not a turned wide rectangle.
        {"x = 0 y = 0 z = -4 width = 2 height = 1 angleX = 0 angleY = 0 angleZ = 45",
         {{2.6, 0, -8}, {-2.6, 0, -8}, {0, 1.3, -8}},
         {{0, 1.5, -8}, {1.5, 1.0, -8}, {2.9, 0, -8}}},
    };
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(row.keys) +
                                                      " alpha = 1 interval = 100 frame = \"red\"");
        StartFrame();
        sequence->Render(0);
        for (const Point& p : row.inside)
            EXPECT_TRUE(Near(At(p.x, p.y, p.z), {255, 0, 0})) << row.keys << " at " << p.x << ", " << p.y;
        for (const Point& p : row.outside)
            EXPECT_TRUE(Near(At(p.x, p.y, p.z), kBlack)) << row.keys << " at " << p.x << ", " << p.y;
    }
}

TEST_P(BitmapsequenceGl, TextureRunsAlongTheQuadAndNegativeScaleMirrorsIt)
{
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    const struct
    {
        const char* scale;
        Rgb lowerLeft, lowerRight, upperLeft;
    } table[] = {{"width = 1 height = 1", {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                 {"width = -1 height = 1", {0, 255, 0}, {255, 0, 0}, {255, 255, 255}},
                 {"width = 1 height = -1", {0, 0, 255}, {255, 255, 255}, {255, 0, 0}}};
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(row.scale) +
                                                      " x = 0 y = 0 z = 0 angleX = 0 angleY = 0 angleZ = 0 alpha = 1 "
                                                      "interval = 100 frame = \"quarters\"");
        StartFrame();
        sequence->Render(0);
        EXPECT_TRUE(Near(At(-0.5, -0.5, -4), row.lowerLeft)) << row.scale << Show(At(-0.5, -0.5, -4));
        EXPECT_TRUE(Near(At(0.5, -0.5, -4), row.lowerRight)) << row.scale << Show(At(0.5, -0.5, -4));
        EXPECT_TRUE(Near(At(-0.5, 0.5, -4), row.upperLeft)) << row.scale << Show(At(-0.5, 0.5, -4));
    }
}

TEST_P(BitmapsequenceGl, AlphaBlendsOverTheFrame)
{
    SolidTexture("white", kWhite);
    SolidTexture("half", Texel{255, 255, 255, 128});
    const struct
    {
        const char* frame;
        float alpha;
        int level;
    } table[] = {{"white", 1, 255}, {"white", 0.5f, 128}, {"half", 1, 128}, {"half", 0.5f, 64}, {"white", 0, 0}};
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) + "interval = 100 alpha = " +
                                                      std::to_string(row.alpha) + " frame = \"" + row.frame + "\"");
        const Rgb got = CentreAfter(*sequence, 0);
        EXPECT_TRUE(Near(got, {row.level, row.level, row.level})) << row.frame << " at " << row.alpha << ": "
                                                                  << Show(got);
    }
}

TEST_P(BitmapsequenceGl, LeavesItsTransformAndHonoursTheScissorFlag)
{
    SolidTexture("white", kWhite);
    auto sequence = Make<Overlays_Bitmapsequence>(
        "x = 1 y = 2 z = 3 width = 2 height = 3 angleX = 0 angleY = 0 angleZ = 0 alpha = 0.75 interval = 100 "
        "frame = \"white\"");
    glLoadIdentity();
    glTranslatef(5, 0, 0);
    const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
    glBlendFunc(GL_ONE, GL_ONE);
    glScissor(0, 0, kW / 2, kH);
    demo.scissorActive = true;
    // Centred on the frame for the clipping check.
    sequence->x.value = 0, sequence->y.value = 0, sequence->z.value = -1;
    sequence->Render(0);
    EXPECT_TRUE(Near(Pixel(kW / 2 - 20, kH / 2), {191, 191, 191})) << Show(Pixel(kW / 2 - 20, kH / 2));
    EXPECT_TRUE(Near(Pixel(kW / 2 + 20, kH / 2), kBlack));
    ExpectLeftState();
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.75f}));
    if (demo.textureTarget != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        const std::array<float, 16> texture = Matrix(GL_TEXTURE_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(texture, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }

    // The incoming matrix is replaced, not kept under a push.
    sequence->x.value = 1, sequence->y.value = 2, sequence->z.value = 3;
    demo.scissorActive = false;
    glEnable(GL_SCISSOR_TEST);
    StartFrame();
    sequence->Render(0);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), (std::array<float, 16>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 1, 2, -1, 1}));
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the flag clear: the test is left alone";
    glDisable(GL_SCISSOR_TEST);
}

INSTANTIATE_TEST_SUITE_P(Targets, BitmapsequenceGl, testing::Bool(), TargetLabel);

} // namespace

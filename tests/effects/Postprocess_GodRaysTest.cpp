/*
 * Draws Postprocess_GodRays on a black frame on both texture targets and checks the shape of a
 * single straight ray, how evolution moves its bottom end, that a fixed seed gives the same
 * picture whatever the generator held before, and that a scissor box limits the rays. Two more
 * tests build the ray table without GL. They check how Init turns fractions of processWidth into
 * pixels, how many generator values each ray uses, and how numRays below zero and above the limit
 * are handled.
 */
#include "effects/screen/Postprocess_GodRays.h"
#include "effects/FullFrameFixture.h"
#include "runtime/Random.h"

using namespace fullframe_test;

namespace
{

// One ray in the middle, a quarter of the width wide, straight down.
const char* kOneRay = "numRays = 1 positionTopMax = 0.5 positionTopMin = 0.5 widthTopMax = 0.25 widthTopMin = 0.25 "
                      "widthBottomMax = 0.25 widthBottomMin = 0.25 alphaTop = 1 alphaBottom = 1 seed = 7 ";

class Postprocess_GodRaysGl : public FullFrameTest
{
};

TEST_P(Postprocess_GodRaysGl, StraightRayHasTheSameSymmetricProfileInEveryRow)
{
    auto rays = Make<Postprocess_GodRays>(std::string(kOneRay) + "velocityMax = 0 velocityMin = 0 evolution = 0");
    const int depth = ModelViewDepth();
    BeginFrame();
    rays->Render(0);
    const auto out = Frame();
    // A ray a quarter of the width wide has a half-width of W / 8; on a 640-wide frame that is
    // centre 320 and half 80.
    const int centre = W / 2, half = W / 8;
    for (int y : {1, H / 3, H / 2, H - 2})
    {
        // Column centre - 1 - k mirrors column centre + k, out to four pixels past the ray's edge.
        for (int k = 0; k < half + 4; ++k)
            ASSERT_EQ(At(out, centre - 1 - k, y), At(out, centre + k, y)) << "row " << y << " offset " << k;
        for (int x = 0; x < W; ++x)
        {
            // Zero velocity and evolution make every sampled row equal to the middle row.
            EXPECT_EQ(At(out, x, y), At(out, x, H / 2)) << "row " << y << " column " << x;
            if (x < centre - half - 1 || x > centre + half)
            {
                // Beyond one pixel outside the ray's half-width, on either side, the ray adds no
                // red.
                EXPECT_EQ(At(out, x, y).r, 0) << "row " << y << " column " << x;
            }
        }
        // Brightest at the centre, fading monotonically towards both edges.
        EXPECT_GT(At(out, centre, y).r, 240);
        EXPECT_GT(At(out, centre, y).r, At(out, centre + half / 2, y).r);
        EXPECT_GT(At(out, centre + half / 2, y).r, At(out, centre + half - 2, y).r);
    }
    ExpectCommonLeftState();
    // The effect leaves white with alpha 0 as the current colour.
    ExpectColour(1, 1, 1, 0);
    EXPECT_EQ(ModelViewDepth(), depth);
}

TEST_P(Postprocess_GodRaysGl, EvolutionMovesTheBottomEnd)
{
    // Velocity 40 times evolution 0.5 gives a 20-pixel shift.
    auto rays = Make<Postprocess_GodRays>(std::string(kOneRay) + "velocityMax = 40 velocityMin = 40 evolution = 0.5");
    BeginFrame();
    rays->Render(0);
    const auto out = Frame();
    // Returns the leftmost column with the highest red in row y.
    auto brightest = [&](int y) {
        int best = 0;
        for (int x = 0; x < W; ++x)
            if (At(out, x, y).r > At(out, best, y).r)
                best = x;
        return best;
    };
    // Row 0 is shifted to W / 2 + 20, and the last row stays at the centre.
    EXPECT_NEAR(brightest(0), W / 2 + 20, 1);
    EXPECT_NEAR(brightest(H - 1), W / 2, 1);
}

TEST_P(Postprocess_GodRaysGl, SameSeedSamePictureWhateverCameBefore)
{
    const std::string block = "numRays = 12 positionTopMax = 0.9 positionTopMin = 0.1 widthTopMax = 0.05 "
                              "widthTopMin = 0.01 widthBottomMax = 0.3 widthBottomMin = 0.1 velocityMax = 50 "
                              "velocityMin = -50 alphaTop = 0.6 alphaBottom = 0.2 evolution = 0.7 seed = 4242";
    std::vector<Rgba> pictures[2];
    for (int run = 0; run < 2; ++run)
    {
        // Each run seeds and advances the shared generator differently before Make; equal pictures
        // show that the effect's own seed alone decides the rays.
        SeedRandom(run * 1000 + 3);
        Rand();
        auto rays = Make<Postprocess_GodRays>(block);
        BeginFrame();
        Fill(0, 0, W, H, 0.1f, 0.2f, 0.3f);
        rays->Render(0);
        pictures[run] = Frame();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_P(Postprocess_GodRaysGl, ScissorBoxLimitsTheRays)
{
    auto rays = Make<Postprocess_GodRays>(std::string(kOneRay) + "velocityMax = 0 velocityMin = 0 evolution = 0");
    demo.scissorActive = true;
    glScissor(0, 0, W, H / 2);
    BeginFrame();
    rays->Render(0);
    const auto out = Frame();
    EXPECT_GT(At(out, W / 2, H / 4).r, 240);
    EXPECT_EQ(At(out, W / 2, 3 * H / 4).r, 0);
    ExpectCommonLeftState();
}

INSTANTIATE_TEST_SUITE_P(Targets, Postprocess_GodRaysGl, ::testing::ValuesIn(kTargets), TargetName);

// Ray tables without GL: Init only converts and draws.
TEST(Postprocess_GodRays, RayTableFollowsTheSeedAndConsumesTenValuesPerRay)
{
    CDemo demo;
    demo.processWidth = 640;
    demo.processHeight = 480;
    Postprocess_GodRays rays(&demo);
    ASSERT_TRUE(ParseBlock(rays, "numRays = 3 positionTopMax = 0.75 positionTopMin = 0.25 widthTopMax = 0.1 "
                                 "widthTopMin = 0.1 widthBottomMax = 0.2 widthBottomMin = 0.2 velocityMax = 5 "
                                 "velocityMin = 5 seed = 1 }"));
    // Seeded with 99 before Init, yet the values checked below come from seed 1.
    SeedRandom(99);
    rays.Init();
    const int32_t next = Rand();
    ASSERT_EQ(rays.rays.size(), 3u);
    // Seed 1 draws 41 then 18467 (odd): lo + 41 * (320 - 160) / 8192.
    EXPECT_FLOAT_EQ(rays.rays[0].positionTop, 160.80078125f);
    EXPECT_FLOAT_EQ(rays.rays[0].velocity, 5.0f);
    // widthTop 0.1 of 640 is 64 pixels, so the half-width is 32; widthBottom 0.2 gives 128 and a
    // half-width of 64.
    EXPECT_FLOAT_EQ(rays.rays[1].halfWidthTop, 32.0f);
    EXPECT_FLOAT_EQ(rays.rays[2].halfWidthBottom, 64.0f);
    // positionTopMax 0.75 is stored in pixels after Init: 0.75 * 640 = 480.
    EXPECT_FLOAT_EQ(rays.positionTopMax, 480.0f);
    // Three rays at ten values each use 30 values after seed 1, so the next value after Init
    // equals the 31st value from seed 1.
    SeedRandom(1);
    for (int k = 0; k < 30; ++k)
        Rand();
    EXPECT_EQ(next, Rand());
}

TEST(Postprocess_GodRays, RayCountsOutsideTheTable)
{
    CDemo demo;
    demo.processWidth = 640;
    Postprocess_GodRays none(&demo);
    ASSERT_TRUE(ParseBlock(none, "numRays = -5 seed = 1 }"));
    SeedRandom(99);
    none.Init();
    // A negative count gives an empty table, but Init still seeds the generator with 1.
    EXPECT_TRUE(none.rays.empty());
    const int32_t next = Rand();
    SeedRandom(1);
    EXPECT_EQ(next, Rand()) << "the generator is still seeded";

    Postprocess_GodRays many(&demo);
    ASSERT_TRUE(ParseBlock(many, "name = \"sky\" numRays = 2000000000 seed = 1 }"));
    try
    {
        many.Init();
        FAIL() << "accepted two billion rays";
    }
    catch (const std::string& message)
    {
        // The message names the class, the effect's name, the requested count and the limit.
        EXPECT_EQ(message, "Postprocess_GodRays \"sky\": numRays 2000000000 is above the limit 65536");
    }
}

} // namespace

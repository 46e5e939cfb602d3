#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Mosaic.h"
#include "effects/screen/System_Scissor.h"

using namespace distortion_test;

namespace
{

using MosaicGl = DistortionGl;

const std::vector<PaintEffect::Patch> kQuarters = {{0.0f, 0.0f, 0.5f, 0.5f, 1, 0, 0},
                                                   {0.5f, 0.0f, 1.0f, 0.5f, 0, 1, 0},
                                                   {0.0f, 0.5f, 0.5f, 1.0f, 0, 0, 1},
                                                   {0.5f, 0.5f, 1.0f, 1.0f, 1, 1, 0}};
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

TEST_P(MosaicGl, TileBoundOfOneIsTheIdentityYetDrawsEveryMargin)
{
    // A bound of 0 is taken as 1; both still take 2 x 16 x 12 values.
    for (const char* bounds : {"maxSizeTileX = 1 maxSizeTileY = 1", "maxSizeTileX = 0 maxSizeTileY = 1"})
    {
        SeedRandom(5);
        auto mosaic = Make<Distortion_Mosaic>(std::string("meshSizeX = 16 meshSizeY = 12 ") + bounds);
        EXPECT_TRUE(DrewExactly(5, 2 * 16 * 12)) << bounds;
        StartFrame({{0.1f, 0.2f, 0.45f, 0.7f, 1, 0.5f, 0}, {0.5f, 0.1f, 0.9f, 0.9f, 0, 0.3f, 1}});
        const auto input = Frame();
        mosaic->Render(0);
        EXPECT_TRUE(SameFrame(Frame(), input)) << bounds;
    }
}

TEST_P(MosaicGl, SeededMarginsOverlapInDrawingOrder)
{
    SeedRandom(1);
    auto mosaic = Make<Distortion_Mosaic>("meshSizeX = 2 meshSizeY = 2 maxSizeTileX = 8 maxSizeTileY = 8");
    // Each margin keeps the value of its last pass: X from passes (0,1) and (1,1), Y from (1,0) and (1,1).
    EXPECT_EQ(mosaic->tileMarginX, (std::vector<int32_t>{6, 6}));
    EXPECT_EQ(mosaic->tileMarginY, (std::vector<int32_t>{4, 6}));
    StartFrame(kQuarters);
    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    mosaic->Render(0);
    const auto out = Frame();
    // Tiles run (0,0), (0,1), (1,0), (1,1); the later one shows where they overlap.
    EXPECT_TRUE(Same(Pixel(out, W / 2 - 3, H / 4), kGreen)) << "tile (1,0) reaches 6 px left over (0,0)";
    EXPECT_TRUE(Same(Pixel(out, W / 2 - 8, H / 4), kRed));
    EXPECT_TRUE(Same(Pixel(out, W / 4, H / 2 - 3), kBlue)) << "tile (0,1) reaches 6 px down over (0,0)";
    EXPECT_TRUE(Same(Pixel(out, W / 4, H / 2 - 8), kRed));
    EXPECT_TRUE(Same(Pixel(out, W / 2 - 3, 3 * H / 4), kYellow)) << "tile (1,1) over (0,1)";
    EXPECT_TRUE(Same(Pixel(out, 3 * W / 4, H / 2 - 3), kYellow)) << "tile (1,1) over (1,0)";
    // Each tile stretches its own quarter: red ends 6 px right of the middle at the bottom.
    EXPECT_TRUE(Same(Pixel(out, W / 4, H / 4), kRed));
    EXPECT_TRUE(Same(Pixel(out, 3 * W / 4, H / 4), kGreen));
    glClearColor(0, 0, 0, 0);
}

TEST_P(MosaicGl, LeavesBlendAndDepthAsFoundAndKeepsToTheScissorBox)
{
    auto box = Make<System_Scissor>("x = 0 y = 0 width = 0.5 height = 1 status = true");
    auto mosaic = Make<Distortion_Mosaic>("meshSizeX = 4 meshSizeY = 4 maxSizeTileX = 1 maxSizeTileY = 1");
    StartFrame(kQuarters);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    box->Render(0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    const int depth = ModelViewDepth();
    mosaic->Render(0);
    const auto out = Frame();
    EXPECT_TRUE(Same(Pixel(out, W / 4, H / 4), kRed));
    // The clear covers the whole area, the tiles only the box.
    EXPECT_TRUE(Same(Pixel(out, 3 * W / 4, H / 4), (Rgb{0, 0, 0})));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    ExpectLeftState(*mosaic->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, MosaicGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

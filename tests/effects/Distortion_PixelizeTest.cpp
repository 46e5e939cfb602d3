#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Pixelize.h"
#include "effects/screen/System_Scissor.h"

using namespace distortion_test;

namespace
{

class PixelizeGl : public DistortionGl
{
protected:
    // Squares of 7 pixels in two colours, so that cell corners fall both
    // inside squares and on their edges.
    std::vector<PaintEffect::Patch> Checker() const
    {
        return DistortionGl::Checker(7.0f, {1.0f, 0.8f, 0.0f}, {0.1f, 0.2f, 0.6f});
    }
};

TEST_P(PixelizeGl, CellsAreFlatInTheColourAtTheirTopRightCorner)
{
    // Cells of 8 x 8 pixels on either process area.
    const int cell = 8;
    const int mx = W / cell, my = H / cell;
    auto pixelize = Make<Distortion_Pixelize>("meshSizeX = " + std::to_string(mx) + " meshSizeY = " + std::to_string(my));
    StartFrame(Checker());
    const auto input = Frame();
    pixelize->Render(0);
    const auto out = Frame();

    for (int j = 0; j + 1 < my; ++j)
        for (int i = 0; i + 1 < mx; ++i)
        {
            // Linear filtering at the corner point: the mean of the four pixels around it.
            const int cx = (i + 1) * cell, cy = (j + 1) * cell;
            const Rgb a = Pixel(input, cx - 1, cy - 1), b = Pixel(input, cx, cy - 1), c = Pixel(input, cx - 1, cy),
                      d = Pixel(input, cx, cy);
            const Rgb mean{(a.r + b.r + c.r + d.r) / 4, (a.g + b.g + c.g + d.g) / 4, (a.b + b.b + c.b + d.b) / 4};
            const Rgb first = Pixel(out, i * cell, j * cell);
            ASSERT_TRUE(demo_test::Near(first, mean, 2)) << i << "," << j << " " << demo_test::Show(first) << " vs "
                                                         << demo_test::Show(mean);
            for (int y = j * cell; y < (j + 1) * cell; ++y)
                for (int x = i * cell; x < (i + 1) * cell; ++x)
                    ASSERT_TRUE(Same(Pixel(out, x, y), first)) << "cell " << i << "," << j << " at " << x << "," << y;
        }
    // The last column and the top row of cells keep the frame as it was.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            if (x >= (mx - 1) * cell || y >= (my - 1) * cell)
            {
                ASSERT_TRUE(Same(Pixel(out, x, y), Pixel(input, x, y))) << x << "," << y;
            }
        }
}

TEST_P(PixelizeGl, SmallMeshes)
{
    // Quarters in four colours.
    const std::vector<PaintEffect::Patch> quarters = {{0.0f, 0.0f, 0.5f, 0.5f, 1, 0, 0},
                                                      {0.5f, 0.0f, 1.0f, 0.5f, 0, 1, 0},
                                                      {0.0f, 0.5f, 0.5f, 1.0f, 0, 0, 1},
                                                      {0.5f, 0.5f, 1.0f, 1.0f, 1, 1, 1}};
    for (const char* mesh : {"meshSizeX = 1 meshSizeY = 1", "meshSizeX = 0 meshSizeY = 5", "meshSizeX = 3 meshSizeY = 1"})
    {
        auto pixelize = Make<Distortion_Pixelize>(mesh);
        StartFrame(quarters);
        const auto input = Frame();
        pixelize->Render(0);
        EXPECT_TRUE(SameFrame(Frame(), input)) << mesh << " draws no cell";
    }
    // 2 x 2: only the lower-left quarter, in the mean of the four colours at the centre.
    auto pixelize = Make<Distortion_Pixelize>("meshSizeX = 2 meshSizeY = 2");
    StartFrame(quarters);
    const auto input = Frame();
    pixelize->Render(0);
    const auto out = Frame();
    EXPECT_TRUE(demo_test::Near(Pixel(out, 5, 5), {128, 128, 128}, 2)) << demo_test::Show(Pixel(out, 5, 5));
    EXPECT_TRUE(Same(Pixel(out, W / 2 - 1, H / 2 - 1), Pixel(out, 5, 5)));
    for (const auto& [x, y] : {std::pair{W / 2, 0}, {W - 1, H / 2 - 1}, {0, H / 2}, {W - 1, H - 1}})
        EXPECT_TRUE(Same(Pixel(out, x, y), Pixel(input, x, y))) << x << "," << y;
}

TEST_P(PixelizeGl, DrawsUnderTheStateItFindsAndKeepsToTheScissorBox)
{
    auto box = Make<System_Scissor>("x = 0 y = 0 width = 0.25 height = 1 status = true");
    auto pixelize = Make<Distortion_Pixelize>("meshSizeX = 2 meshSizeY = 2");
    StartFrame({{0.0f, 0.0f, 0.5f, 1.0f, 1, 0, 0}, {0.5f, 0.0f, 1.0f, 1.0f, 0, 0, 1}});
    const auto input = Frame();
    box->Render(0);
    // Blending on and the depth test off: the effect leaves both so.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    const int depth = ModelViewDepth();
    pixelize->Render(0);
    const auto out = Frame();
    EXPECT_TRUE(demo_test::Near(Pixel(out, W / 8, H / 4), {128, 0, 128}, 2)) << demo_test::Show(Pixel(out, W / 8, H / 4));
    EXPECT_TRUE(Same(Pixel(out, W / 4 + 3, H / 4), Pixel(input, W / 4 + 3, H / 4))) << "the cell outside the box";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    ExpectLeftState(*pixelize->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, PixelizeGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

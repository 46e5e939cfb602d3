#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "effects/screen/Overlays_Frame.h"
#include "effects/screen/Overlays_Grid.h"

using namespace overlay_test;

namespace
{

class FrameGridGl : public OverlayGl
{
protected:
    static std::vector<int> LitColumns(int y)
    {
        const std::vector<Rgb> frame = Frame();
        std::vector<int> columns;
        for (int x = 0; x < kW; ++x)
            if (!IsBlack(FrameAt(frame, x, y)))
                columns.push_back(x);
        return columns;
    }
};

TEST_P(FrameGridGl, FrameBandsEndAtTheirTruncatedInnerEdges)
{
    const Rgb blue{51, 102, 153};
    const Rgb none{0, 0, 0};
    const struct
    {
        const char* keys;
        std::vector<Probe> probes;
    } table[] = {
        // 51.2 pixels a band: inner edges at 51 and at trunc(512 - 51.2) = 460.
        {"color = (0.2, 0.4, 0.6) relSizeX = 0.1 relSizeY = 0.1",
         {{256, 50, blue}, {256, 51, none}, {256, 460, blue}, {256, 459, none}, {50, 256, blue}, {51, 256, none},
          {460, 256, blue}, {459, 256, none}, {0, 0, blue}, {511, 511, blue}, {256, 256, none}}},
        // 64.5 pixels: the left band ends at 64, the right one starts at 447.
        {"relSizeX = 0.1259765625 relSizeY = 0",
         {{63, 256, {255, 255, 255}}, {64, 256, none}, {447, 256, {255, 255, 255}}, {446, 256, none},
          {256, 0, none}, {256, 511, none}}},
        {"color = (1, 0, 0, 0.1) relSizeX = 0 relSizeY = 0.25", {{256, 127, {255, 0, 0}}, {256, 128, none}}},
    };
    for (const auto& row : table)
    {
        auto frame = Make<Overlays_Frame>(std::string("alpha = 1 ") + row.keys);
        StartFrame();
        frame->Render(0);
        for (const Probe& p : row.probes)
            EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour, 1))
                << row.keys << " (" << p.x << ", " << p.y << ") " << Show(Pixel(p.x, p.y));
    }
}

TEST_P(FrameGridGl, FrameCornersAreBlendedTwice)
{
    const struct
    {
        const char* keys;
        std::vector<Probe> probes;
    } table[] = {
        {"alpha = 0.5 relSizeX = 0.1 relSizeY = 0.1",
         {{5, 5, {191, 191, 191}}, {506, 506, {191, 191, 191}}, {256, 5, {128, 128, 128}}, {5, 256, {128, 128, 128}},
          {256, 256, {0, 0, 0}}}},
        // Meeting in the middle, every pixel lies under two bands.
        {"alpha = 0.5 relSizeX = 0.5 relSizeY = 0.5",
         {{0, 0, {191, 191, 191}}, {255, 255, {191, 191, 191}}, {256, 256, {191, 191, 191}}, {511, 3, {191, 191, 191}}}},
    };
    for (const auto& row : table)
    {
        auto frame = Make<Overlays_Frame>(row.keys);
        StartFrame();
        frame->Render(0);
        for (const Probe& p : row.probes)
            EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour)) << row.keys << " (" << p.x << ", " << p.y << ") "
                                                         << Show(Pixel(p.x, p.y));
    }

    // Bands of no thickness lie wholly outside the area.
    auto empty = Make<Overlays_Frame>("alpha = 1 relSizeX = 0 relSizeY = 0");
    StartFrame();
    empty->Render(0);
    const std::vector<Rgb> frame = Frame();
    for (const Rgb& c : frame)
        if (!IsBlack(c))
        {
            ADD_FAILURE() << "lit " << Show(c);
            break;
        }
}

TEST_P(FrameGridGl, GridBarsLieAtTheRunningSumOfThePitch)
{
    // One-pixel bars (lineRelSizeX 0); a pitch wider than the height leaves
    // only the horizontal bar at row 0.
    const struct
    {
        const char* count;
        std::vector<int> columns;
    } table[] = {
        {"8", {0, 64, 128, 192, 256, 320, 384, 448}},
        {"3", {0, 170, 341}},
        // The running single-precision sum: 383 rather than 384, and a
        // thirteenth bar just below the edge.
        {"12", {0, 42, 85, 128, 170, 213, 256, 298, 341, 383, 426, 469, 511}},
        {"0.5", {0}},
    };
    for (const auto& row : table)
    {
        auto grid = Make<Overlays_Grid>(std::string("alpha = 1 lineRelSizeX = 0 numLinesY = 0.5 lineRelSizeY = 0 "
                                                    "numLinesX = ") +
                                        row.count);
        StartFrame();
        grid->Render(0);
        EXPECT_EQ(LitColumns(256), row.columns) << row.count;
        EXPECT_EQ(LitColumns(0).size(), std::size_t(kW)) << row.count;
    }
}

TEST_P(FrameGridGl, GridBarsAreWholePixelsThickAndCrossingsBlendTwice)
{
    // lineRelSize 0.05: trunc(25.6) = 25 pixels, two bars per direction.
    auto grid = Make<Overlays_Grid>("alpha = 0.5 numLinesX = 2 numLinesY = 2 lineRelSizeX = 0.05 lineRelSizeY = 0.05");
    grid->Render(0);
    const struct
    {
        int x, y, level;
    } probes[] = {{0, 100, 128},   {24, 100, 128}, {25, 100, 0},    {256, 100, 128}, {280, 100, 128},
                  {281, 100, 0},   {100, 24, 128}, {100, 25, 0},    {100, 256, 128}, {10, 10, 191},
                  {270, 270, 191}, {10, 270, 191}, {100, 100, 0},   {511, 511, 0}};
    for (const auto& p : probes)
        EXPECT_TRUE(Near(Pixel(p.x, p.y), {p.level, p.level, p.level}))
            << "(" << p.x << ", " << p.y << ") " << Show(Pixel(p.x, p.y));
    ExpectLeftState();
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.5f}));
}

TEST_P(FrameGridGl, BothLeaveTheMatricesAsFoundAndHonourTheScissorFlag)
{
    std::unique_ptr<CEffect> effects[] = {
        Make<Overlays_Frame>("alpha = 1 color = (0, 1, 0) relSizeX = 1 relSizeY = 1"),
        Make<Overlays_Grid>("alpha = 1 numLinesX = 512 numLinesY = 1 lineRelSizeX = 0 lineRelSizeY = 0")};
    for (auto& effect : effects)
    {
        StartFrame();
        glLoadIdentity();
        glTranslatef(3, 4, -5);
        const std::array<float, 16> modelView = Matrix(GL_MODELVIEW_MATRIX);
        const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
        glScissor(0, 0, kW, kH / 2);
        demo.scissorActive = true;
        effect->Render(0);
        EXPECT_FALSE(IsBlack(Pixel(100, kH / 2 - 1)));
        EXPECT_TRUE(IsBlack(Pixel(100, kH / 2)));
        ExpectLeftState();
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), modelView);
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
        demo.scissorActive = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FrameGridGl, testing::Bool(), TargetLabel);

} // namespace

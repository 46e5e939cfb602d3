#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "effects/screen/Overlays_Frame.h"
#include "effects/screen/FullFrame.h"
#include "effects/screen/Overlays_Grid.h"

using namespace overlay_test;

namespace
{

class FrameGridGl : public FlatOverlayGl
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
    static std::vector<int> LitRows(int x)
    {
        const std::vector<Rgb> frame = Frame();
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y)
            if (!IsBlack(FrameAt(frame, x, y)))
                rows.push_back(y);
        return rows;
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
        // A tenth of 512 x 256: the left and right bands 51.2 pixels, inner
        // edges at 51 and trunc(512 - 51.2) = 460; the bottom and top ones
        // 25.6 pixels, inner edges at 25 and trunc(256 - 25.6) = 230.
        {"color = (0.2, 0.4, 0.6) relSizeX = 0.1 relSizeY = 0.1",
         {{256, 24, blue}, {256, 25, none}, {256, 230, blue}, {256, 229, none}, {50, 128, blue}, {51, 128, none},
          {460, 128, blue}, {459, 128, none}, {0, 0, blue}, {511, 255, blue}, {256, 128, none}}},
        // 64.5 pixels: the left band ends at 64, the right one starts at 447.
        {"relSizeX = 0.1259765625 relSizeY = 0",
         {{63, 128, {255, 255, 255}}, {64, 128, none}, {447, 128, {255, 255, 255}}, {446, 128, none},
          {256, 0, none}, {256, 255, none}}},
        // 64 pixels of the height; the colour's own alpha plays no part.
        {"color = (1, 0, 0, 0.1) relSizeX = 0 relSizeY = 0.25",
         {{256, 63, {255, 0, 0}}, {256, 64, none}, {256, 192, {255, 0, 0}}, {256, 191, none}, {0, 128, none},
          {511, 128, none}}},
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
         {{5, 5, {191, 191, 191}}, {506, 250, {191, 191, 191}}, {256, 5, {128, 128, 128}}, {5, 128, {128, 128, 128}},
          {256, 128, {0, 0, 0}}}},
        // Meeting in the middle, every pixel lies under two bands.
        {"alpha = 0.5 relSizeX = 0.5 relSizeY = 0.5",
         {{0, 0, {191, 191, 191}}, {255, 127, {191, 191, 191}}, {256, 128, {191, 191, 191}}, {511, 3, {191, 191, 191}},
          {3, 255, {191, 191, 191}}}},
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
    // One-pixel bars (lineRelSize 0); a count of 0.5 makes the pitch wider
    // than the area and leaves only the bar at 0 of that direction.
    const struct
    {
        const char* count;
        std::vector<int> columns; // across the width of 512
        std::vector<int> rows;    // up the height of 256
    } table[] = {
        {"8", {0, 64, 128, 192, 256, 320, 384, 448}, {0, 32, 64, 96, 128, 160, 192, 224}},
        {"3", {0, 170, 341}, {0, 85, 170}},
        // The running single-precision sum: 383 rather than 384 (191 rather
        // than 192), and a thirteenth bar just below the edge.
        {"12", {0, 42, 85, 128, 170, 213, 256, 298, 341, 383, 426, 469, 511},
         {0, 21, 42, 64, 85, 106, 128, 149, 170, 191, 213, 234, 255}},
        {"0.5", {0}, {0}},
    };
    for (const auto& row : table)
    {
        auto vertical = Make<Overlays_Grid>(std::string("alpha = 1 lineRelSizeX = 0 numLinesY = 0.5 lineRelSizeY = 0 "
                                                        "numLinesX = ") +
                                            row.count);
        StartFrame();
        vertical->Render(0);
        EXPECT_EQ(LitColumns(128), row.columns) << row.count;
        EXPECT_EQ(LitColumns(0).size(), std::size_t(kW)) << row.count;

        auto horizontal = Make<Overlays_Grid>(std::string("alpha = 1 lineRelSizeX = 0 numLinesX = 0.5 "
                                                          "lineRelSizeY = 0 numLinesY = ") +
                                              row.count);
        StartFrame();
        horizontal->Render(0);
        EXPECT_EQ(LitRows(256), row.rows) << row.count;
        EXPECT_EQ(LitRows(0).size(), std::size_t(kH)) << row.count;
    }
}

TEST_P(FrameGridGl, MoreBarsThanPixelsOverlapAndBlendAgain)
{
    // A pitch of 2/3 pixel: the running single-precision sum puts 769
    // one-pixel bars on the 512 columns, two on 257 of them and one on the
    // others, and 384 bars on the 256 rows, two on 128 of them.
    const struct
    {
        const char* keys;
        bool columns;
        int twice, once;
    } table[] = {
        {"numLinesX = 768 numLinesY = 0.5", true, 257, 255},
        {"numLinesX = 0.5 numLinesY = 384", false, 128, 128},
    };
    for (const auto& row : table)
    {
        auto grid = Make<Overlays_Grid>(std::string("alpha = 0.5 lineRelSizeX = 0 lineRelSizeY = 0 ") + row.keys);
        StartFrame();
        grid->Render(0);
        const std::vector<Rgb> frame = Frame();
        int twice = 0, once = 0;
        const int n = row.columns ? kW : kH;
        for (int i = 0; i < n; ++i)
        {
            const Rgb& c = row.columns ? FrameAt(frame, i, 128) : FrameAt(frame, 256, i);
            if (Near(c, {191, 191, 191}, 1))
                ++twice;
            else if (Near(c, {128, 128, 128}, 1))
                ++once;
            else
                ADD_FAILURE() << row.keys << " at " << i << ": " << Show(c);
        }
        EXPECT_EQ(twice, row.twice) << row.keys;
        EXPECT_EQ(once, row.once) << row.keys;
    }
}

TEST_P(FrameGridGl, GridBarsAreWholePixelsThickAndCrossingsBlendTwice)
{
    // lineRelSize 0.05: bars trunc(25.6) = 25 pixels wide at x = 0 and 256,
    // and trunc(12.8) = 12 pixels high at y = 0 and 128.
    auto grid = Make<Overlays_Grid>("alpha = 0.5 numLinesX = 2 numLinesY = 2 lineRelSizeX = 0.05 lineRelSizeY = 0.05");
    grid->Render(0);
    const struct
    {
        int x, y, level;
    } probes[] = {{0, 100, 128},   {24, 100, 128}, {25, 100, 0},    {256, 100, 128}, {280, 100, 128},
                  {281, 100, 0},   {100, 11, 128}, {100, 12, 0},    {100, 128, 128}, {100, 139, 128},
                  {100, 140, 0},   {10, 10, 191},  {270, 130, 191}, {10, 130, 191},  {100, 100, 0},
                  {511, 255, 0}};
    for (const auto& p : probes)
        EXPECT_TRUE(Near(Pixel(p.x, p.y), {p.level, p.level, p.level}))
            << "(" << p.x << ", " << p.y << ") " << Show(Pixel(p.x, p.y));
    ExpectLeftState();
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.5f}));
}

// The four pixels of a 4 x 1 process area, as the framebuffer holds them.
std::array<float, 16> Area4x1()
{
    std::array<float, 16> pixels{};
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 4, 1, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

GLint RedBits()
{
    GLint bits = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    return bits;
}

TEST_P(FrameGridGl, ThousandsOfBarsOnOnePixelGiveWhatEveryBlendGivesOnAnyChannelDepth)
{
    // The deep-colour run says how deep its framebuffer must be, so that it
    // cannot pass on an 8-bit one.
    if (const char* expected = std::getenv("VEXLOR_EXPECT_RED_BITS"))
    {
        ASSERT_EQ(RedBits(), std::atoi(expected));
    }
    // About 2000 bars of alpha 0.002 start on each of 4 pixels: a 10-bit
    // channel settles only after some 700 blends of them, an 8-bit one
    // after a dozen.
    demo.processWidth = 4;
    demo.processHeight = 1;
    auto grid = Make<Overlays_Grid>("alpha = 0.002 numLinesX = 8000 numLinesY = 0 lineRelSizeX = 0 lineRelSizeY = 0");
    StartFrame();
    glViewport(0, 0, 4, 1);
    grid->Render(0);
    const std::array<float, 16> drawn = Area4x1();
    ExpectLeftState();

    // The same blend over the whole area, n times.
    auto blended = [&](int n) {
        StartFrame();
        glViewport(0, 0, 4, 1);
        BeginOverlay(&demo, 4, 1);
        glColor4f(1, 1, 1, 0.002f);
        for (int i = 0; i < n; ++i)
            DrawPlainQuad(0, 0, 4, 1);
        EndOverlay(&demo);
        return Area4x1();
    };
    const std::array<float, 16> settled = blended(1900);
    ASSERT_EQ(blended(2100), settled) << "the reference has not settled";
    EXPECT_EQ(drawn, settled);
    if (RedBits() > 8)
    {
        EXPECT_NE(blended(256), settled) << "256 blends already settle " << RedBits() << " bits";
    }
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

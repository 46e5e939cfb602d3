/*
 * Checks the dot grid and dots overlays in the flat 512 x 256 fixture by rendering once and
 * reading back single pixels, rows or columns. Cases compare the lit positions with edges and
 * centres taken from fractions of the area and truncated, compare the levels of pixels under one
 * or two quads, and check that the matrices, stack depth and scissor handling are left as found.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "effects/screen/Overlays_DotGrid.h"
#include "effects/screen/Overlays_Dots.h"

using namespace overlay_test;

namespace
{

// The flat fixture gives a kW x kH area; both overlays run once for each texture target.
class DotsGl : public FlatOverlayGl
{
protected:
    // The lit columns of one row.
    static std::vector<int> LitColumns(const std::vector<Rgb>& frame, int y)
    {
        std::vector<int> columns;
        // A pixel counts as lit when it is not black, whatever its level.
        for (int x = 0; x < kW; ++x)
            if (!IsBlack(FrameAt(frame, x, y)))
                columns.push_back(x);
        return columns;
    }
};

TEST_P(DotsGl, DotGridOverTheWholeAreaLightsEveryEvenPixel)
{
    auto grid = Make<Overlays_DotGrid>("alpha = 1 x = 0 y = 0 sizeX = 1 sizeY = 1");
    grid->Render(0);
    const std::vector<Rgb> frame = Frame();
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const Rgb& c = FrameAt(frame, x, y);
            // A grid over the whole area lights the pixels where x and y are both even, 256 x 128
            // of them.
            const bool expected = x % 2 == 0 && y % 2 == 0;
            if (expected)
                ++lit;
            // Stops at the first wrong pixel so that a broken render reports once rather than
            // thousands of times.
            if (expected != !IsBlack(c) || (expected && !Near(c, {255, 255, 255}, 0)))
            {
                ADD_FAILURE() << "(" << x << ", " << y << ") " << Show(c);
                return;
            }
        }
    EXPECT_EQ(lit, (kW / 2) * (kH / 2));
    ExpectLeftState();
}

TEST_P(DotsGl, DotGridStartsAtTheTruncatedEdgeAndUsesItsOwnAlpha)
{
    // Edges in pixels of the 512-pixel width: x = px / 512 exactly.
    const struct
    {
        const char* keys;
        std::vector<int> columns; // lit columns of row 100
        Rgb colour;
    } table[] = {
        {"x = 0.1962890625 sizeX = 0.01953125", {100, 102, 104, 106, 108, 110}, {255, 255, 255}}, // 100.5 .. 110.5
        {"x = 0.1962890625 sizeX = 0", {100}, {255, 255, 255}},                                   // zero width
        {"x = 0.1962890625 sizeX = -0.001953125", {}, {255, 255, 255}},                           // minus one pixel
        {"x = -0.01 sizeX = 0.03", {1, 3, 5, 7, 9}, {255, 255, 255}},                            // -5.12 .. 10.24
        {"x = -0.008 sizeX = 0.03", {0, 2, 4, 6, 8, 10}, {255, 255, 255}},                        // -4.096 .. 11.264
        {"x = 0.98046875 sizeX = 1", {502, 504, 506, 508, 510}, {255, 255, 255}},                 // past the edge
        {"x = 0 sizeX = 0.01171875 color = (1, 0, 0, 0.2)", {0, 2, 4}, {255, 0, 0}},
        {"x = 0 sizeX = 0.01171875 color = (0, 1, 0) alpha = 0.5", {0, 2, 4}, {0, 128, 0}},
    };
    for (const auto& row : table)
    {
        // Each row only sets x, sizeX and colour; y 0 and sizeY 1 cover the whole height. With
        // 0.1962890625 * 512 = 100.5, the start truncates to 100 and dots follow every 2 pixels up
        // to 110, just below 110.5; -0.01 * 512 = -5.12 truncates towards zero to -5, so odd
        // columns are lit, while -4.096 gives -4 and even ones.
        auto grid = Make<Overlays_DotGrid>(std::string("alpha = 1 y = 0 sizeY = 1 ") + row.keys);
        StartFrame();
        grid->Render(0);
        const std::vector<Rgb> frame = Frame();
        EXPECT_EQ(LitColumns(frame, 100), row.columns) << row.keys;
        // The lattice keeps every other row, so row 101 stays dark in every case.
        EXPECT_TRUE(LitColumns(frame, 101).empty()) << row.keys << ": odd rows stay free";
        if (!row.columns.empty())
        {
            const Rgb& first = FrameAt(frame, row.columns[0], 100);
            // Colour alpha 0.2 gives full red, so only the effect alpha blends; colour green with
            // alpha 0.5 reads 128.
            EXPECT_TRUE(Near(first, row.colour)) << row.keys << Show(first);
        }
    }
}

TEST_P(DotsGl, DotGridRowsAreFractionsOfTheHeight)
{
    // Edges in pixels of the 256-pixel height: y = py / 256 exactly.
    const struct
    {
        const char* keys;
        std::vector<int> rows; // lit rows of column 100
    } table[] = {
        {"y = 0.5 sizeY = 0.0625", {128, 130, 132, 134, 136, 138, 140, 142}}, // 128 .. 144
        {"y = 0.1962890625 sizeY = 0.0390625", {50, 52, 54, 56, 58, 60}},     // 50.25 .. 60.25
        {"y = 0.98046875 sizeY = 1", {251, 253, 255}},                        // past the top
    };
    for (const auto& row : table)
    {
        // 0.5 * 256 = 128 with size 16 gives rows 128 to 142; 50.25 truncates to 50 and rows run
        // up to 60, below 60.25.
        auto grid = Make<Overlays_DotGrid>(std::string("alpha = 1 x = 0 sizeX = 1 ") + row.keys);
        StartFrame();
        grid->Render(0);
        const std::vector<Rgb> frame = Frame();
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y)
            if (!IsBlack(FrameAt(frame, 100, y)))
                rows.push_back(y);
        EXPECT_EQ(rows, row.rows) << row.keys;
        // A lit row holds every even column, kW / 2 of them.
        EXPECT_EQ(LitColumns(frame, row.rows[0]).size(), std::size_t(kW / 2)) << row.keys;
    }
}

TEST_P(DotsGl, DotsAreARimAndAnInsetInsideBlendedTwice)
{
    // Size 6 every 20 pixels: outer quads from c - 3 to c + 3, inner ones
    // from c - 2 to c + 2; the lattice starts at the lower-left corner and
    // its last dot lies at (500, 240) of the 512 x 256 area.
    auto dots = Make<Overlays_Dots>(
        "alpha = 1 horizontalSize = 6 verticalSize = 6 horizontalDistance = 20 verticalDistance = 20");
    // Pixels under the outer quad alone read 128, under both quads 192. Edges are exclusive on the
    // high side: centre 20 lights columns 17 to 22 and its inset 18 to 21, and the corner dot at 0
    // keeps only columns 0 to 2 and its inset 0 to 1.
    dots->Render(0);
    const struct
    {
        int x, y, level;
    } probes[] = {{20, 20, 192}, {21, 21, 192}, {18, 20, 192}, {17, 20, 128}, {22, 20, 128}, {20, 17, 128},
                  {20, 22, 128}, {16, 20, 0},   {23, 20, 0},   {20, 23, 0},   {0, 0, 192},   {1, 1, 192},
                  {2, 0, 128},   {3, 0, 0},     {0, 3, 0},     {500, 240, 192}, {60, 40, 192}, {70, 40, 0},
                  {500, 242, 128}, {502, 240, 128}, {500, 243, 0}, {503, 240, 0}};
    for (const auto& p : probes)
        EXPECT_TRUE(Near(Pixel(p.x, p.y), {p.level, p.level, p.level}))
            << "(" << p.x << ", " << p.y << ") " << Show(Pixel(p.x, p.y));
    ExpectLeftState();
}

TEST_P(DotsGl, DotCentresAndInsetsTruncateAtEveryStep)
{
    const struct
    {
        const char* keys;
        std::vector<int> rim, inside; // columns of row 0 lit once, lit twice
    } table[] = {
        // Centres 0, 10, 20, 30 (not multiples of 10.7); size 2 leaves an
        // empty inner quad.
        {"horizontalSize = 2 horizontalDistance = 10.7 ", {0, 9, 10, 19, 20, 29, 30}, {}},
        // Size 1: the inner quad's sides swap (10 to 9) and it is still drawn.
        {"horizontalSize = 1 horizontalDistance = 10 ", {}, {9, 19, 29}},
        {"horizontalSize = 6 horizontalDistance = 100 ", {2}, {0, 1}},
    };
    for (const auto& row : table)
    {
        // A vertical distance of 1000 leaves a single row of dots at y 0, so row 0 shows only the
        // horizontal sizes and distances.
        auto dots = Make<Overlays_Dots>(std::string("alpha = 1 verticalSize = 6 verticalDistance = 1000 ") + row.keys);
        StartFrame();
        dots->Render(0);
        const std::vector<Rgb> frame = Frame();
        std::vector<int> rim, inside;
        for (int x = 0; x < 32; ++x)
        {
            const int level = FrameAt(frame, x, 0).r;
            // 192 is taken as lit twice and 128 as lit once; any other level must be black.
            if (level > 160)
                inside.push_back(x);
            else if (level > 100)
                rim.push_back(x);
            else
                EXPECT_EQ(level, 0) << row.keys << " column " << x;
        }
        EXPECT_EQ(rim, row.rim) << row.keys;
        EXPECT_EQ(inside, row.inside) << row.keys;
    }
}

TEST_P(DotsGl, BothLeaveTheMatricesAsFoundAndHonourTheScissorFlag)
{
    // Both effects draw into the same checks through the CEffect interface.
    std::unique_ptr<CEffect> effects[] = {
        Make<Overlays_DotGrid>("alpha = 1 x = 0 y = 0 sizeX = 1 sizeY = 1"),
        Make<Overlays_Dots>("alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = 8 "
                            "verticalDistance = 8")};
    for (auto& effect : effects)
    {
        StartFrame();
        glMatrixMode(GL_PROJECTION);
        const std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(3, 4, -5);
        const std::array<float, 16> modelView = Matrix(GL_MODELVIEW_MATRIX);
        const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
        // Scissor box of the right half; with the flag set, the lit column just left of it must
        // stay black.
        glScissor(kW / 2, 0, kW / 2, kH);
        demo.scissorActive = true;
        effect->Render(0);
        EXPECT_TRUE(IsBlack(Pixel(kW / 2 - 2, 8)));
        EXPECT_FALSE(IsBlack(Pixel(kW / 2 + 16, 8)));
        ExpectLeftState();
        // Unlike the bitmap sequence, these overlays leave the model-view and projection matrices
        // and the stack depth as they found them.
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), modelView);
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
        glMatrixMode(GL_PROJECTION);
        EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), projection);
        glMatrixMode(GL_MODELVIEW);
        demo.scissorActive = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, DotsGl, testing::Bool(), TargetLabel);

} // namespace

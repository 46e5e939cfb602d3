/*
 * Tests four transitions that lay pieces of one texture buffer over another: strips, tiles,
 * folding cells and exploding cells. Each test runs once for each texture target. The PiecesGl
 * fixture fills two buffers with known halves, so the expected colour at any pixel follows from
 * First or Second. Tests that depend on random pieces seed the generator first, then set alpha or
 * rotation, render and sample pixels through Shows. Other tests check the GL state left behind
 * after rendering, the Init messages for hostile key values, and that every parsed key reaches its
 * field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "effects/PostEffectFixture.h"
#include "support/Process.h"
#include "effects/screen/System_Rendertotexture.h"
#include "effects/screen/Transition_CellExplosion.h"
#include "effects/screen/Transition_Cellrotation.h"
#include "effects/screen/Transition_FadingStrips.h"
#include "effects/screen/Transition_FadingTiles.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"

using namespace post_test;

// The transitions that lay pieces of one texture buffer over another:
// strips, tiles, folding cells and exploding cells.
namespace
{

// Channels in 0..255, matching the 0..1 colours SetUp paints; Shows compares against these.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Returns the std::string that Init throws, or an empty string when Init returns normally; an
// exception of any other type propagates to the test.
std::string InitFailure(CEffect& effect)
{
    try
    {
        effect.Init();
    }
    catch (const std::string& message)
    {
        return message;
    }
    return "";
}

class PiecesGl : public PostEffectGl
{
protected:
    // Stops early when the base fixture skipped the test or failed fatally, so no buffers are made
    // or painted against an unusable setup.
    void SetUp() override
    {
        PostEffectGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Exactly two buffers, indices 0 and 1; this is why texture keys outside 0..1 are expected
        // to be Init errors in the hostile-values test.
        for (int i = 0; i < 2; ++i)
            demo.textureBuffers.push_back(new CTextureBuffer(W, H, demo.textureTarget));
        // Buffer 0: red below, green above. Buffer 1: blue left, white right.
        Copy({{0, 0, 1, 0.5f, 1, 0, 0}, {0, 0.5f, 1, 1, 0, 1, 0}}, 0);
        // Each patch is a rectangle in fractions of the frame followed by a 0..1 colour; {0, 0, 1,
        // 0.5f, 1, 0, 0} is the red lower half.
        Copy({{0, 0, 0.5f, 1, 0, 0, 1}, {0.5f, 0, 1, 1, 1, 1, 1}}, 1);
        // Something else on screen, which every transition clears away.
        StartFrame({{0, 0, 1, 1, 0.5f, 0.5f, 0}});
    }

    // StartFrame must come first so that the copy captures exactly these patches; the
    // System_Rendertotexture then copies the frame into buffer index.
    void Copy(const std::vector<PaintEffect::Patch>& patches, int32_t index)
    {
        StartFrame(patches);
        System_Rendertotexture copy(&demo);
        copy.texture = index;
        copy.Init();
        copy.Render(0);
    }

    // What buffer 0 and buffer 1 hold at a pixel.
    Rgb First(int, int y) const { return y < H / 2 ? kRed : kGreen; }
    // Rows count from the bottom, so y < H / 2 is the lower half. First ignores x and Second
    // ignores y, which lets tests mirror pictures within one half without changing the expected
    // colour.
    Rgb Second(int x, int) const { return x < W / 2 ? kBlue : kWhite; }

    // Parsed, but not yet initialised.
    template <class T>
    std::unique_ptr<T> MakeParsed(const std::string& keys)
    {
        // Header keys give a fixed name, timing and layer; the closing brace ends the block. Init
        // is left to the caller so that its errors can be caught and compared.
        auto effect = std::make_unique<T>(&demo);
        Block block("name = \"probe\" begin = 0 end = 100000 layer = 50 relativeTiming = false " + keys + " }");
        EXPECT_TRUE(effect->Parse(block.tokenizer)) << keys;
        return effect;
    }

    ::testing::AssertionResult Shows(int x, int y, const Rgb& expected) const
    {
        // Returns an AssertionResult so that a failure names the pixel and both colours; a
        // tolerance of 2 absorbs rounding in blending.
        const Rgb got = At(x, y);
        if (demo_test::Near(got, expected, 2))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): got " << demo_test::Show(got)
                                             << ", expected " << demo_test::Show(expected);
    }
};

// Seed 1 gives exactly the two speeds below, so any change to the generator or to the order of
// draws changes them.
TEST_P(PiecesGl, StripsSlideAwayAtTheirOwnSpeedsFromTheFirstBufferToTheSecond)
{
    SeedRandom(1);
    auto strips = Make<Transition_FadingStrips>("texture01 = 0 texture02 = 1 numStrips = 2");
    ASSERT_EQ(strips->stripSpeeds.size(), 2u);
    EXPECT_NEAR(strips->stripSpeeds[0], -0.995245f, 1e-5);
    EXPECT_NEAR(strips->stripSpeeds[1], 0.265466f, 1e-5);

    // At alpha 0 every strip is in place, so buffer 0 covers the whole frame.
    strips->alpha.value = 0;
    strips->Render(0);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{W / 2, H / 4}, std::pair{W / 2, 3 * H / 4},
                               std::pair{W - 1, H - 1}})
        EXPECT_TRUE(Shows(x, y, First(x, y)));

    // The top strip has gone; the bottom one has moved left by 0.5 / 0.995 of the width.
    strips->alpha.value = 0.5f;
    strips->Render(0);
    // The strip at speed 0.995245 has moved 0.5 / 0.995245 ≈ 0.502 of the width, leaving its edge
    // near 0.498 W. The other strip would move 0.5 / 0.265466 ≈ 1.88 widths, past the edge of the
    // frame. Samples 3 pixels to either side of the edge avoid rounding at the boundary.
    const int edge = int(W * (1 - 0.5 / 0.995245));
    EXPECT_TRUE(Shows(W / 4, 3 * H / 4, kBlue));
    EXPECT_TRUE(Shows(3 * W / 4, 3 * H / 4, kWhite));
    EXPECT_TRUE(Shows(edge - 3, H / 4, kRed));
    EXPECT_TRUE(Shows(edge + 3, H / 4, kWhite));

    // The other way for a negative alpha: the bottom strip moves right.
    strips->alpha.value = -0.5f;
    // A negative alpha mirrors the motion, so the edge lands at W - edge, with buffer 1 to its
    // left.
    strips->Render(0);
    EXPECT_TRUE(Shows(W - edge - 3, H / 4, kBlue));
    EXPECT_TRUE(Shows(W - edge + 3, H / 4, kRed));
    EXPECT_TRUE(Shows(W / 4, 3 * H / 4, kBlue));

    // At alpha 1 every strip has left, so only buffer 1 shows.
    strips->alpha.value = 1;
    strips->Render(0);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{W / 4, H / 4}, std::pair{3 * W / 4, 3 * H / 4}})
        EXPECT_TRUE(Shows(x, y, Second(x, y)));
}

// Seven strips rarely divide H evenly. A gap between strips would show buffer 1's blue at x = W /
// 3 instead of buffer 0's red or green, so every row is checked.
TEST_P(PiecesGl, StripsOfFractionalHeightMeetWithoutGaps)
{
    auto strips = Make<Transition_FadingStrips>("texture01 = 0 texture02 = 1 numStrips = 7 alpha = 0");
    strips->Render(0);
    const std::vector<Rgb> frame = Frame();
    for (int y = 0; y < H; ++y)
        ASSERT_TRUE(Same(frame[std::size_t(y * W + W / 3)], First(0, y))) << "row " << y;
}

TEST_P(PiecesGl, TilesVanishOnceAlphaReachesTheirThresholds)
{
    SeedRandom(1);
    auto tiles = Make<Transition_FadingTiles>("texture01 = 0 texture02 = 1 numQuadsX = 2 numQuadsY = 2");
    // Drawn column by column, bottom to top; tile (x, y) at y * 2 + x.
    const std::array<float, 4> thresholds{0.002502f, 0.830017f, 0.613403f, 0.799438f};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(tiles->tileThresholds[i], thresholds[i], 1e-5) << i;

    // Traced: at 0.7 only the lower left and upper left tiles have passed their thresholds; at
    // 0.81 the upper right tile also has; at 1 the lower right tile, at 0.830, goes as well.
    const struct
    {
        float alpha;
        std::array<Rgb, 4> quarters; // lower left, lower right, upper left, upper right
    } table[] = {
        {-1, {kBlue, kWhite, kBlue, kWhite}},
        {0, {kBlue, kWhite, kBlue, kWhite}},
        {tiles->tileThresholds[0], {kRed, kWhite, kBlue, kWhite}}, // equal: already gone
        {0.5f, {kRed, kWhite, kBlue, kWhite}},
        {0.7f, {kRed, kWhite, kGreen, kWhite}},
        {0.81f, {kRed, kWhite, kGreen, kGreen}},
        {1, {kRed, kRed, kGreen, kGreen}},
    };
    for (const auto& row : table)
    {
        tiles->alpha.value = row.alpha;
        tiles->Render(0);
        EXPECT_TRUE(Shows(W / 4, H / 4, row.quarters[0])) << row.alpha;
        EXPECT_TRUE(Shows(3 * W / 4, H / 4, row.quarters[1])) << row.alpha;
        EXPECT_TRUE(Shows(W / 4, 3 * H / 4, row.quarters[2])) << row.alpha;
        EXPECT_TRUE(Shows(3 * W / 4, 3 * H / 4, row.quarters[3])) << row.alpha;
    }
}

// After construction, the generator must stand exactly 2 × pieces draws past the seed. Tiles with
// zero columns draw nothing, and Cellrotation draws nothing at all, whatever its grid.
TEST_P(PiecesGl, StripsAndTilesTakeTwoValuesPerPieceFromTheRunningGenerator)
{
    const struct
    {
        std::function<std::unique_ptr<CEffect>()> make;
        int pieces;
    } table[] = {
        {[&] { return Make<Transition_FadingStrips>("numStrips = 16"); }, 16},
        {[&] { return Make<Transition_FadingTiles>("numQuadsX = 8 numQuadsY = 6"); }, 48},
        {[&] { return Make<Transition_FadingTiles>("numQuadsX = 0 numQuadsY = 6"); }, 0},
        {[&] { return Make<Transition_Cellrotation>("numCellsX = 8 numCellsY = 6"); }, 0},
    };
    for (const auto& row : table)
    {
        SeedRandom(77);
        row.make();
        // Taken right after construction, this is compared with a fresh sequence advanced by the
        // expected number of draws.
        const int32_t next = Rand();
        SeedRandom(77);
        for (int i = 0; i < 2 * row.pieces; ++i)
            Rand();
        EXPECT_EQ(next, Rand()) << row.pieces;
    }
}

// The cell size uses integer division, so the grid spans 7 × cw ≤ W and 3 × ch ≤ H; the leftover
// right and top margins show buffer 0 beneath.
TEST_P(PiecesGl, CellsFoldAboutTheirDiagonalsWithAMarginWhereTheSizeDoesNotDivide)
{
    auto cells = Make<Transition_Cellrotation>("texture01 = 0 texture02 = 1 numCellsX = 7 numCellsY = 3");
    const int cw = W / 7, ch = H / 3;
    EXPECT_EQ(cells->cellWidth, float(cw));
    EXPECT_EQ(cells->cellHeight, float(ch));

    // Flat: buffer 1 over the grid, buffer 0 in the margins at the right and the top.
    cells->rotation.value = 0;
    cells->Render(0);
    EXPECT_TRUE(Shows(0, 0, kBlue));
    EXPECT_TRUE(Shows(7 * cw - 1, H / 4, kWhite));
    EXPECT_TRUE(Shows(7 * cw, H / 4, kRed));
    EXPECT_TRUE(Shows(W / 4, 3 * ch - 1, kBlue));
    // When ch divides H exactly, there is no top margin, and the top row belongs to the grid and
    // shows buffer 1's blue.
    EXPECT_TRUE(Shows(W / 4, H - 1, 3 * ch < H ? kGreen : kBlue));

    // In cell (i, j), at fractions (fx, fy) of the cell.
    auto in = [&](int i, int j, double fx, double fy) {
        return std::pair{int(i * cw + fx * cw), int(j * ch + fy * ch)};
    };
    // At 45 degrees only the centre still shows buffer 1; at 90 degrees the cells stand edge on;
    // at 180 degrees they are whole again. Cells 0 and 5 lie wholly on one side of W / 2, so the
    // mirror image keeps the colour Second gives.
    const struct
    {
        float rotation;
        bool nearLowerLeft, centre, nearUpperRight;
    } table[] = {
        {45, false, true, false},
        {90, false, false, false},
        {180, true, true, true}, // whole again, mirrored
    };
    for (const auto& row : table)
    {
        cells->rotation.value = row.rotation;
        cells->Render(0);
        for (const auto& [i, j] : {std::pair{0, 0}, std::pair{5, 2}})
        {
            const auto [x0, y0] = in(i, j, 0.15, 0.15);
            const auto [x1, y1] = in(i, j, 0.5, 0.5);
            const auto [x2, y2] = in(i, j, 0.85, 0.85);
            EXPECT_TRUE(Shows(x0, y0, row.nearLowerLeft ? Second(x0, y0) : First(x0, y0))) << row.rotation;
            EXPECT_TRUE(Shows(x1, y1, row.centre ? Second(x1, y1) : First(x1, y1))) << row.rotation;
            EXPECT_TRUE(Shows(x2, y2, row.nearUpperRight ? Second(x2, y2) : First(x2, y2))) << row.rotation;
        }
    }
}

TEST_P(PiecesGl, CellExplosionFadesItsCellsOverThePlaneOfTheFirstBuffer)
{
    // 0.2, 0.4 and 0.6 scale to 51, 102 and 153, the colour the cleared margins must show.
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    const Rgb clear{51, 102, 153};
    // Cells in place: a plain fade from buffer 1 to buffer 0.
    auto fade = Make<Transition_CellExplosion>("texture01 = 0 texture02 = 1 numCellsX = 4 numCellsY = 3 "
                                               "aspectRatio = 1.333 minZ = 0 maxZ = 0 seed = 5");
    // With minZ = maxZ = 0, cells stay flat, and alpha blends buffer 1 into buffer 0. At 0.5, blue
    // and red mix to about (128, 0, 128) and white and green to (128, 255, 128). Alpha 1.5 looks
    // the same as 1.
    const struct
    {
        float alpha;
        Rgb lowerLeft, upperRight;
    } table[] = {
        {0, kBlue, kWhite},
        {0.5f, {128, 0, 128}, {128, 255, 128}},
        {1, kRed, kGreen},
        {1.5f, kRed, kGreen},
    };
    for (const auto& row : table)
    {
        fade->alpha.value = row.alpha;
        fade->Render(0);
        EXPECT_TRUE(Shows(W / 4, H / 4, row.lowerLeft)) << row.alpha;
        EXPECT_TRUE(Shows(3 * W / 4, 3 * H / 4, row.upperRight)) << row.alpha;
    }

    // A square plane leaves cleared margins at the sides.
    auto square = Make<Transition_CellExplosion>("texture01 = 0 texture02 = 1 numCellsX = 4 numCellsY = 3 "
                                                 "aspectRatio = 1 minZ = -3 maxZ = 1 seed = 5 alpha = 0");
    // A plane of aspect ratio 1 is narrower than the frame. W / 5 still falls on it, while W / 20
    // from either side shows only the clear colour.
    square->Render(0);
    EXPECT_TRUE(Shows(W / 5, H / 2, kBlue));
    EXPECT_TRUE(Shows(W / 20, H / 2, clear));
    EXPECT_TRUE(Shows(W - W / 20, H / 2, clear));
    square->alpha.value = 1;
    square->Render(0);
    EXPECT_TRUE(Shows(W / 5, H / 4, kRed));
    EXPECT_TRUE(Shows(W / 20, H / 4, clear));
}

TEST_P(PiecesGl, CellExplosionWithANegativeAspectRatioMirrorsThePlane)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    const Rgb clear{51, 102, 153};
    // The plane runs from its right edge leftwards, so the left half of each
    // picture shows on the right; cells fly as on the plane of 1.333.
    auto mirrored = Make<Transition_CellExplosion>("texture01 = 0 texture02 = 1 numCellsX = 4 numCellsY = 3 "
                                                   "aspectRatio = -1.333 minZ = -3 maxZ = 1 seed = 5");
    // At alpha 0 buffer 1 appears mirrored, so white is at the lower left. Buffer 0 looks the same
    // mirrored, because First ignores x.
    const struct
    {
        float alpha;
        Rgb lowerLeft, upperRight;
    } table[] = {
        {0, kWhite, kBlue},
        {1, kRed, kGreen},
    };
    for (const auto& row : table)
    {
        mirrored->alpha.value = row.alpha;
        mirrored->Render(0);
        EXPECT_TRUE(Shows(W / 4, H / 4, row.lowerLeft)) << row.alpha;
        EXPECT_TRUE(Shows(3 * W / 4, 3 * H / 4, row.upperRight)) << row.alpha;
    }
    auto fade = Make<Transition_CellExplosion>("texture01 = 0 texture02 = 1 numCellsX = 4 numCellsY = 3 "
                                               "aspectRatio = -1.333 minZ = 0 maxZ = 0 seed = 5 alpha = 0.5");
    fade->Render(0);
    // Half of buffer 1 mirrored (white at the left) over half of red gives (255, 128, 128); blue
    // over green at the upper right gives (0, 128, 128).
    EXPECT_TRUE(Shows(W / 4, H / 4, {255, 128, 128}));
    EXPECT_TRUE(Shows(3 * W / 4, 3 * H / 4, {0, 128, 128}));

    // A square plane leaves cleared margins at the sides, mirrored or not.
    auto square = Make<Transition_CellExplosion>("texture01 = 0 texture02 = 1 numCellsX = 4 numCellsY = 3 "
                                                 "aspectRatio = -1 minZ = -3 maxZ = 1 seed = 5 alpha = 0");
    square->Render(0);
    // Mirrored, the right half of buffer 1 (white) shows at the left of the plane and blue at the
    // right, with cleared margins beyond both.
    EXPECT_TRUE(Shows(W / 5, H / 2, kWhite));
    EXPECT_TRUE(Shows(W - W / 5, H / 2, kBlue));
    EXPECT_TRUE(Shows(W / 20, H / 2, clear));
    EXPECT_TRUE(Shows(W - W / 20, H / 2, clear));
}

TEST_P(PiecesGl, CellExplosionRepeatsItsSeededLayoutAndLeavesTheGeneratorSeeded)
{
    const std::string keys = "texture01 = 0 texture02 = 1 numCellsX = 16 numCellsY = 12 aspectRatio = 1.333 "
                             "minZ = -3 maxZ = 1 seed = 1234 alpha = 0.6";
    // The layout depends only on the seed key. Both builds below run from different generator
    // states, yet give the same depths and leave the generator in the same state.
    SeedRandom(1);
    auto first = Make<Transition_CellExplosion>(keys);
    const int32_t next = Rand();
    for (int i = 0; i < 5; ++i)
        Rand(); // other effects' draws do not change it
    auto second = Make<Transition_CellExplosion>(keys);
    EXPECT_EQ(first->cellDepths, second->cellDepths);
    EXPECT_EQ(Rand(), next);

    // Column by column from the left, bottom to top, two values per cell.
    SeedRandom(1234);
    const float firstDepth = RandomRange(-3, 1, 0);
    const float secondDepth = RandomRange(-3, 1, 0);
    EXPECT_EQ(first->cellDepths[0], firstDepth);
    EXPECT_EQ(first->cellDepths[16], secondDepth);
    // The two RandomRange calls above cover the first two cells, leaving 2 × (192 − 2) draws for
    // the rest. The generator then matches the state every build leaves it in.
    for (int i = 0; i < 2 * (16 * 12 - 2); ++i)
        Rand();
    EXPECT_EQ(Rand(), next);
    for (float depth : first->cellDepths)
    {
        EXPECT_GE(depth, -3);
        EXPECT_LE(depth, 1);
    }

    first->Render(0);
    const std::vector<Rgb> once = Frame();
    // Clears between renders so that the second frame cannot pass by keeping pixels from the
    // first.
    StartFrame({});
    second->Render(0);
    const std::vector<Rgb> again = Frame();
    ASSERT_EQ(once.size(), again.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), again.begin(), Same));

    auto other = Make<Transition_CellExplosion>(
        "texture01 = 0 texture02 = 1 numCellsX = 16 numCellsY = 12 aspectRatio = 1.333 minZ = -3 maxZ = 1 seed = 99");
    EXPECT_NE(other->cellDepths, first->cellDepths);
}

TEST_P(PiecesGl, PiecesKeepToTheScissorBoxButTheClearAndTheLowerPictureDoNot)
{
    // Only the centre quarter of the frame is inside the scissor box. The known projection and
    // translated modelview are recorded so that the checks can prove each effect restores both.
    glScissor(W / 4, H / 4, W / 2, H / 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.333, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    std::array<float, 16> modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());

    const struct
    {
        const char* label;
        std::function<std::unique_ptr<CEffect>()> make;
        // Strips lay buffer 0 over buffer 1; tiles, cells and explosion lay buffer 1 over buffer
        // 0, so the inside and outside colours swap per row.
        bool piecesFromFirst; // strips are buffer 0 over buffer 1; the others the other way
        // The explosion at alpha 0.25 leaves 0.75 as the alpha of the current colour; the others
        // leave 1.
        float alphaLeft;      // of the current colour afterwards
    } table[] = {
        {"strips", [&] { return Make<Transition_FadingStrips>("numStrips = 5 texture01 = 0 texture02 = 1"); }, true, 1},
        {"tiles", [&] { return Make<Transition_FadingTiles>("numQuadsX = 3 numQuadsY = 3 alpha = -1 "
                                                            "texture01 = 0 texture02 = 1"); }, false, 1},
        {"cells", [&] { return Make<Transition_Cellrotation>("numCellsX = 4 numCellsY = 4 texture01 = 0 "
                                                             "texture02 = 1"); }, false, 1},
        {"explosion", [&] { return Make<Transition_CellExplosion>("numCellsX = 4 numCellsY = 4 aspectRatio = 1.4 "
                                                                  "minZ = -1 maxZ = 1 alpha = 0.25 texture01 = 0 "
                                                                  "texture02 = 1"); }, false, 0.75f},
    };
    for (const auto& row : table)
    {
        auto effect = row.make();
        StartFrame({{0, 0, 1, 1, 0.5f, 0.5f, 0}});
        // Blending on and depth test off before each render, so the checks below prove the effect
        // sets these states itself rather than inheriting them.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        demo.scissorActive = true;
        effect->Render(0);
        // in * H / W keeps the inside point on the diagonal, within the scissor box; (W / 16, W /
        // 16) lies outside it.
        const int in = 3 * W / 8, out = W / 16;
        const Rgb inside = row.piecesFromFirst ? First(in, in * H / W) : Second(in, in * H / W);
        const Rgb outside = row.piecesFromFirst ? Second(out, out) : First(out, out);
        // The explosion at alpha 0.25 blends both pictures inside the box, so only fully opaque
        // rows check the inside colour.
        if (row.alphaLeft == 1)
        {
            EXPECT_TRUE(Shows(in, in * H / W, inside)) << row.label;
        }
        // Outside the box the lower picture still shows, so it and the clear are drawn without the
        // scissor.
        EXPECT_TRUE(Shows(out, out, outside)) << row.label;

        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << row.label;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << row.label;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << row.label;
        EXPECT_FALSE(glIsEnabled(demo.textureTarget)) << row.label;
        GLint src = 0, dst = 0, mode = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(src, GL_SRC_ALPHA) << row.label;
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA) << row.label;
        EXPECT_EQ(mode, GL_MODELVIEW) << row.label;
        std::array<float, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        EXPECT_EQ(colour, (std::array<float, 4>{1, 1, 1, row.alphaLeft})) << row.label;
        std::array<float, 16> matrix{};
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
        EXPECT_EQ(matrix, modelView) << row.label;
        glGetFloatv(GL_PROJECTION_MATRIX, matrix.data());
        EXPECT_EQ(matrix, projection) << row.label;
        // The texture matrix can only be read in its own mode; switching back keeps the modelview
        // mode the later rows expect.
        glMatrixMode(GL_TEXTURE);
        glGetFloatv(GL_TEXTURE_MATRIX, matrix.data());
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(matrix, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})) << row.label;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << row.label;
    }
    // Turned off so that nothing drawn after this loop inherits the scissor.
    demo.scissorActive = false;
}

TEST_P(PiecesGl, HostileValuesAreInitErrorsOrDrawTheLowerPictureAlone)
{
    const struct
    {
        std::function<std::unique_ptr<CEffect>()> make;
        // A zero shows colour skips the pixel check. A default-constructed strip effect is only
        // timed, with no colour checked.
        const char* failure; // empty: Init succeeds and the lower picture shows alone
        Rgb shows;
    } table[] = {
        {[&] { return std::make_unique<Transition_FadingStrips>(&demo); }, "", {0, 0, 0}},
        {[&] { return MakeParsed<Transition_FadingStrips>("texture01 = 2"); },
         "Transition_FadingStrips \"probe\": texture01 2 is outside 0..1", {}},
        {[&] { return MakeParsed<Transition_FadingStrips>("texture02 = -1"); },
         "Transition_FadingStrips \"probe\": texture02 -1 is outside 0..1", {}},
        {[&] { return MakeParsed<Transition_FadingStrips>("numStrips = 4097"); },
         "Transition_FadingStrips \"probe\": numStrips 4097 is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_FadingStrips>("numStrips = -1"); },
         "Transition_FadingStrips \"probe\": numStrips -1 (4294967295) is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_FadingStrips>("numStrips = 0 texture01 = 0 texture02 = 1"); }, "",
         kBlue},
        {[&] { return MakeParsed<Transition_FadingTiles>("numQuadsX = 65536 numQuadsY = 65536"); },
         "Transition_FadingTiles \"probe\": numQuadsX 65536 is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_FadingTiles>("numQuadsY = 4097"); },
         "Transition_FadingTiles \"probe\": numQuadsY 4097 is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_FadingTiles>("numQuadsY = 0 alpha = -1 texture01 = 0 texture02 = 1"); },
         "", kRed},
        {[&] { return MakeParsed<Transition_Cellrotation>("texture02 = -1"); },
         "Transition_Cellrotation \"probe\": texture02 -1 (4294967295) is outside 0..1", {}},
        {[&] { return MakeParsed<Transition_Cellrotation>("numCellsX = 0 texture01 = 0 texture02 = 1"); }, "",
         kRed},
        // More cells than pixels: every cell is empty, however many there are.
        {[&] { return MakeParsed<Transition_Cellrotation>("numCellsX = -1 numCellsY = -1 texture01 = 0 "
                                                          "texture02 = 1"); }, "", kRed},
        {[&] { return MakeParsed<Transition_CellExplosion>("texture01 = 5"); },
         "Transition_CellExplosion \"probe\": texture01 5 is outside 0..1", {}},
        // Widths that make the cells' texture width NaN.
        {[&] { return MakeParsed<Transition_CellExplosion>("aspectRatio = 0"); },
         "Transition_CellExplosion \"probe\": aspectRatio 0 is 0 or not finite", {}},
        {[&] { return MakeParsed<Transition_CellExplosion>("aspectRatio = -" + std::string(40, '9')); },
         "Transition_CellExplosion \"probe\": aspectRatio -inf is 0 or not finite", {}},
        {[&] {
             // NaN cannot be written as a script value, so it is stored directly after parsing.
             auto effect = MakeParsed<Transition_CellExplosion>("");
             effect->aspectRatio = std::nanf("");
             return effect;
         },
         "Transition_CellExplosion \"probe\": aspectRatio nan is 0 or not finite", {}},
        // A negative width mirrors the plane: buffer 0 still shows at alpha 1.
        {[&] { return MakeParsed<Transition_CellExplosion>("aspectRatio = -1.5 alpha = 1"); }, "", kRed},
        {[&] { return MakeParsed<Transition_CellExplosion>("numCellsX = 65536 numCellsY = 65536"); },
         "Transition_CellExplosion \"probe\": numCellsX 65536 is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_CellExplosion>("numCellsY = 4097"); },
         "Transition_CellExplosion \"probe\": numCellsY 4097 is above the limit 4096", {}},
        {[&] { return MakeParsed<Transition_CellExplosion>("numCellsX = 0 texture01 = 0 texture02 = 1"); }, "",
         kRed},
    };
    for (const auto& row : table)
    {
        std::unique_ptr<CEffect> effect = row.make();
        // A row passes only when Init's message matches exactly. An empty message means Init
        // succeeded.
        const std::string failure = InitFailure(*effect);
        EXPECT_EQ(failure, row.failure);
        // Rendering runs only when Init succeeded as expected. The two-second CPU limit then
        // catches piece counts that would loop for long, such as -1 cells per side.
        if (!failure.empty() || *row.failure)
            continue;
        const auto started = vexlor_test::ProcessCpuTime();
        StartFrame({});
        effect->Render(0);
        EXPECT_LT(vexlor_test::ProcessCpuTime() - started, std::chrono::seconds(2));
        if (row.shows.r || row.shows.g || row.shows.b)
        {
            EXPECT_TRUE(Shows(W / 4, H / 4, row.shows));
        }
    }
}

// Every PiecesGl test runs once for each entry of kTargets, named by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, PiecesGl, testing::ValuesIn(kTargets), TargetLabel);

// Parsing needs no GL context, so this runs against a bare CDemo. The lower-case class name and
// the NUMQUADSY key show that both names and keys are matched regardless of case. The repeated
// alpha shows that the last value given wins.
TEST(TransitionPiecesParse, EveryKeyReachesItsField)
{
    CDemo demo;
    const struct
    {
        const char* className;
        const char* keys;
        std::function<void(CEffect&)> check;
    } table[] = {
        {"Transition_FadingStrips", "alpha = 0.25 texture01 = 3 texture02 = 2 numStrips = 16",
         [](CEffect& e) {
             auto& s = dynamic_cast<Transition_FadingStrips&>(e);
             EXPECT_EQ(s.alpha.Evaluate(0), 0.25f);
             EXPECT_EQ(s.texture01, 3);
             EXPECT_EQ(s.texture02, 2);
             EXPECT_EQ(s.numStrips, 16u);
         }},
        {"transition_fadingtiles", "NUMQUADSY = 6 numQuadsX = 8 texture02 = 1 texture01 = 0 alpha = 0.5 alpha = 0.75",
         [](CEffect& e) {
             auto& t = dynamic_cast<Transition_FadingTiles&>(e);
             EXPECT_EQ(t.alpha.Evaluate(0), 0.75f); // the last one given
             EXPECT_EQ(t.numQuadsX, 8u);
             EXPECT_EQ(t.numQuadsY, 6u);
             EXPECT_EQ(t.texture01, 0);
             EXPECT_EQ(t.texture02, 1);
         }},
        {"Transition_Cellrotation",
         "rotation = curve(\"Linear\") { value = (0, 0) value = (1500, 90) } texture01 = 1 texture02 = 0 "
         "numCellsX = 8 numCellsY = 6",
         [](CEffect& e) {
             auto& c = dynamic_cast<Transition_Cellrotation&>(e);
             // A linear curve from (0, 0) to (1500, 90), evaluated at 750, gives 45.
             EXPECT_FLOAT_EQ(c.rotation.Evaluate(750), 45.0f);
             EXPECT_EQ(c.texture01, 1u);
             EXPECT_EQ(c.texture02, 0u);
             EXPECT_EQ(c.numCellsX, 8u);
             EXPECT_EQ(c.numCellsY, 6u);
         }},
        {"Transition_CellExplosion",
         "seed = 1234 alpha = 0.1 texture01 = 0 texture02 = 1 numCellsX = 16 numCellsY = 12 aspectRatio = 1.333 "
         "minZ = -3 maxZ = 1",
         [](CEffect& e) {
             auto& x = dynamic_cast<Transition_CellExplosion&>(e);
             EXPECT_EQ(x.seed, 1234u);
             EXPECT_EQ(x.alpha.Evaluate(0), 0.1f);
             EXPECT_EQ(x.texture01, 0);
             EXPECT_EQ(x.texture02, 1);
             EXPECT_EQ(x.numCellsX, 16u);
             EXPECT_EQ(x.numCellsY, 12u);
             EXPECT_EQ(x.aspectRatio, 1.333f);
             EXPECT_EQ(x.minZ, -3);
             EXPECT_EQ(x.maxZ, 1);
         }},
        {"Transition_Fade", "fadeColor = (0.1, 0.2, 0.3, 0.4) alpha = 0.5", nullptr},
        {"Transition_FourQuads", "alpha = 1 color = (0, 0, 0) horizontalClosing = 0.5 verticalClosing = 0.25",
         nullptr},
    };
    for (const auto& row : table)
    {
        // CreateEffect resolves the class by name; an unknown name stops the test here rather than
        // dereferencing null below.
        std::unique_ptr<CEffect> effect(CreateEffect(row.className, &demo));
        ASSERT_NE(effect, nullptr) << row.className;
        Block block(std::string("name = \"n\" begin = 1 end = 2 layer = 3 relativeTiming = true ") + row.keys + " }");
        EXPECT_TRUE(effect->Parse(block.tokenizer)) << row.className;
        EXPECT_EQ(effect->name, "n");
        EXPECT_EQ(effect->layer, 3);
        if (row.check)
            row.check(*effect);

        // A word that is none of its keys refuses the block.
        std::unique_ptr<CEffect> other(CreateEffect(row.className, &demo));
        // No header keys, just the row's keys plus numTiles, which none of these classes accepts;
        // Parse must fail for each class.
        Block unknown(std::string(row.keys) + " numTiles = 4 }");
        EXPECT_FALSE(other->Parse(unknown.tokenizer)) << row.className;
    }
}

} // namespace

/*
 * Checks that Structure_Terrain's Init fills a (sizeX + 1) × (sizeY + 1) height grid from the
 * shared random generator, one value per point with x as the outer loop, and sets the cell size by
 * whole-number division of the grid size by the quad count. The GL fixture builds a freshly seeded
 * terrain, renders it and reads the frame back. It compares lit pixels with Ground(), which gives
 * the expected window position of a grid point. Rendering is checked for a white wireframe split
 * along one diagonal per quad, for keeping to the scissor box while the demo's flag is set, and
 * for the GL state it leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/scene/Structure_Terrain.h"
#include "effects/SceneFixture.h"
#include "effects/ScenePixels.h"
#include "runtime/Random.h"

using namespace scene_test;

namespace
{

TEST(StructureTerrainInit, HeightsAreDrawnColumnByColumn)
{
    CDemo demo;
    const struct
    {
        uint32_t sizeX, sizeY, numQuadsX, numQuadsY;
        float cellWidth, cellHeight;
    } table[] = {
        {2, 1, 1, 1, 2, 1},
        {100, 100, 30, 25, 3, 4},  // whole cells: 100 / 30 is 3
        {4, 10, 5, 1, 0, 10},      // more quads than cells: width 0
        {0, 10, 1, 3, 0, 3},       // no cells along x, yet 11 points drawn
    };
    for (const auto& row : table)
    {
        Structure_Terrain terrain(&demo);
        terrain.sizeX = row.sizeX;
        terrain.sizeY = row.sizeY;
        terrain.numQuadsX = row.numQuadsX;
        terrain.numQuadsY = row.numQuadsY;
        // Seeding here and again before the replay below lets the replay reproduce Init's draws
        // value for value.
        SeedRandom(3);
        ASSERT_TRUE(terrain.Init());
        // The generator's next value after Init. Meeting it again once the replay ends proves Init
        // drew nothing beyond the heights.
        const int32_t next = Rand();
        EXPECT_FLOAT_EQ(terrain.cellWidth, row.cellWidth);
        EXPECT_FLOAT_EQ(terrain.cellHeight, row.cellHeight);
        ASSERT_EQ(terrain.heights.size(), std::size_t(row.sizeX + 1) * (row.sizeY + 1));
        SeedRandom(3);
        // Replays in Init's order, x outer and y inner. A grid filled in the other order would put
        // the values at other points.
        for (uint32_t x = 0; x <= row.sizeX; ++x)
            for (uint32_t y = 0; y <= row.sizeY; ++y)
                EXPECT_EQ(terrain.Height(x, y), RandomRange(0, 1, 0)) << x << "," << y;
        EXPECT_EQ(Rand(), next) << "no other draws";
    }
}

class TerrainGl : public SceneGl
{
protected:
    Structure_Terrain& Terrain(uint32_t size, uint32_t quads)
    {
        // The fixture owns the effect, so the reference handed back stays valid for the whole
        // test.
        effect = std::make_unique<Structure_Terrain>(&demo);
        effect->name = "terrain";
        effect->sizeX = effect->sizeY = size;
        effect->numQuadsX = effect->numQuadsY = quads;
        // The heights would otherwise follow whatever the tests before drew.
        SeedRandom(7);
        EXPECT_TRUE(effect->Init());
        return *effect;
    }

    // The window pixel of a terrain point (before the effect's translation and tilt).
    static std::array<int, 2> Ground(float x, float y, float h)
    {
        // Terrain(10, 1) has points 10 apart over 100 units, so subtracting 50 centres it. Then y
        // and height turn 45 degrees about the x axis, and the result is set 100 units ahead.
        // Point (10, 0) at height 0 thus maps to (50, 0, -100).
        const float c = std::cos(float(M_PI / 4)), s = std::sin(float(M_PI / 4));
        return Project(x - 50, c * y + s * h, -100 - s * y + c * h);
    }

    std::unique_ptr<Structure_Terrain> effect;
};

TEST_P(TerrainGl, WhiteWireframeOfTheGridTiltedBack)
{
    // Ten cells in one quad gives a cell width of 10 / 1 = 10, the spacing Ground assumes.
    Structure_Terrain& terrain = Terrain(10, 1);
    terrain.Render(0);
    const FramePixels frame;
    // Heights lie in 0..1 and bring a point nearer, so the grid rises from the
    // view axis up and away, and its near corners stand widest apart.
    const int axisRow = Ground(0, 0, 0)[1];
    const std::array<int, 2> nearLeft = Ground(0, 0, terrain.Height(0, 0));
    const std::array<int, 2> nearRight = Ground(100, 0, terrain.Height(10, 0));
    int white = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            if (frame.Dark(x, y))
                continue;
            // Tolerance 0: every lit pixel must be exactly white.
            EXPECT_TRUE(Near(frame.At(x, y), {255, 255, 255}, 0)) << x << "," << y;
            ++white;
            // One pixel of slack on each bound allows for how lines rasterise at the edges.
            EXPECT_GE(y, axisRow - 1) << x;
            EXPECT_GE(x, nearLeft[0] - 1) << y;
            EXPECT_LE(x, nearRight[0] + 1) << y;
        }
    // A floor on the count keeps an empty frame from passing the bounds checks trivially.
    EXPECT_GT(white, 1000);
    // A line may land a pixel off the projected point, so a point counts as drawn if any pixel of
    // its 3 × 3 neighbourhood is lit.
    const auto litNear = [&](const std::array<int, 2>& p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!frame.Dark(p[0] + dx, p[1] + dy))
                    return true;
        return false;
    };
    // Halfway along the near edge, the line's height is the mean of its two end heights.
    const std::array<int, 2> edge = Ground(45, 0, (terrain.Height(4, 0) + terrain.Height(5, 0)) / 2);
    EXPECT_TRUE(litNear(edge)) << "the near edge between points 4 and 5";
    // Lines only, and each quad split along the diagonal from (x, y) to
    // (x + 1, y + 1): a quarter of the way along it is lit, while the same
    // point of the other diagonal lies inside a triangle and stays dark.
    for (const auto& [x, y] : {std::pair{2u, 0u}, {5u, 1u}, {7u, 3u}, {1u, 6u}})
    {
        // Point indices scale by the cell width of 10. The chosen indices stay below 10, so x + 1
        // and y + 1 remain on the grid.
        const float X = 10.0f * float(x), Y = 10.0f * float(y);
        const float h00 = terrain.Height(x, y), h11 = terrain.Height(x + 1, y + 1);
        const float h10 = terrain.Height(x + 1, y), h01 = terrain.Height(x, y + 1);
        EXPECT_TRUE(litNear(Ground(X + 2.5f, Y + 2.5f, 0.75f * h00 + 0.25f * h11))) << x << "," << y;
        EXPECT_FALSE(litNear(Ground(X + 7.5f, Y + 2.5f, 0.75f * h10 + 0.25f * h01))) << x << "," << y;
        EXPECT_FALSE(litNear(Ground(X + 2.5f, Y + 7.5f, 0.75f * h01 + 0.25f * h10))) << x << "," << y;
    }
}

TEST_P(TerrainGl, KeepsToTheScissorBoxWhileTheFlagIsSet)
{
    // Only the demo's flag asks for clipping; the GL test itself is not enabled here. The box
    // covers the left half. Render must clip to it and leave the GL test off afterwards.
    demo.scissorActive = true;
    glScissor(0, 0, kSide / 2, kSide);
    Terrain(10, 1).Render(0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    const FramePixels frame;
    int right = 0, left = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!frame.Dark(x, y))
                ++(x < kSide / 2 ? left : right);
    EXPECT_GT(left, 100);
    EXPECT_EQ(right, 0);
}

TEST_P(TerrainGl, RenderLeavesFilledPolygonsAndWhite)
{
    // Each state Render might touch is first set away from its usual value: a translated matrix, a
    // green half-transparent colour and depth testing off. The checks below therefore see what
    // Render leaves behind.
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    glColor4f(0, 1, 0, 0.5f);
    glDisable(GL_DEPTH_TEST);
    // A 2 × 2 grid is enough, since only the state afterwards matters.
    Terrain(2, 1).Render(0);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The blend function is the usual alpha blend even though blending itself ends disabled.
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Runs every TerrainGl test once for each value of the fixture's boolean parameter, named by
// TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, TerrainGl, testing::Values(false, true), TargetLabel);

} // namespace

/*
 * Tests the marching-cubes tables and the metaball surface built from them. Pure tests check table
 * rows, work out from the cube corners which edges each table row must cross, and check that every
 * triangle winds the same way. The MetaballsField fixture evaluates the field on an 11 x 11 x 11
 * grid of cells and checks the triangle count, the cells that hold triangles, vertex placement and
 * edge interpolation. The GL-parameterised fixture renders the effect and reads back pixels and GL
 * state.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/scene/MarchingCubesTables.h"
#include "effects/scene/Structure_Metaballs.h"
#include "effects/SceneFixture.h"
#include "effects/ScenePixels.h"

using namespace scene_test;

namespace
{

// Unit-cube position of each of the 8 corners, in the order the cube index bits use.
constexpr int kCorner[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
// The two corners joined by each of the 12 edges; bit e of an edge mask stands for edge e.
constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Spot-checks a few rows of each table against fixed expected rows.
TEST(MarchingCubesTables, RowsAreTheStandardOnes)
{
    const int32_t edges[] = {0x0, 0x109, 0x203, 0x30a, 0x406, 0x50f, 0x605, 0x70c};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kMarchingEdgeTable[i], edges[i]) << i;
    EXPECT_EQ(kMarchingEdgeTable[255], 0);
    const struct
    {
        int index;
        std::vector<int> row;
    } rows[] = {{0, {}}, {1, {0, 8, 3}}, {2, {0, 1, 9}}, {3, {1, 8, 3, 9, 8, 1}}, {254, {0, 3, 8}}, {255, {}}};
    for (const auto& r : rows)
    {
        std::vector<int> row;
        // A triangle row ends at its first -1, and no row may run past 16 entries.
        for (int n = 0; n < 16 && kMarchingTriTable[r.index][n] != -1; ++n)
            row.push_back(kMarchingTriTable[r.index][n]);
        EXPECT_EQ(row, r.row) << r.index;
    }
}

// A typo in the tables shows as a triangle on an edge the surface does not
// cross, an edge left without a triangle, or a triangle turned the other way.
TEST(MarchingCubesTables, EveryRowCoversItsCrossedEdgesWoundOneWay)
{
    // Counts triangles of each winding over all 256 rows; at the end one of the two counts must be
    // zero.
    int windings[2] = {0, 0};
    for (int index = 0; index < 256; ++index)
    {
        int crossed = 0;
        // An edge is crossed when its two corners have different index bits. For index 1 only
        // corner 0 is set, so edges 0, 3 and 8 are crossed.
        for (int e = 0; e < 12; ++e)
            if (((index >> kEdge[e][0]) & 1) != ((index >> kEdge[e][1]) & 1))
                crossed |= 1 << e;
        EXPECT_EQ(kMarchingEdgeTable[index], crossed) << index;

        int used = 0;
        int n = 0;
        // A row holds at most 5 triangles (15 entries), which is also why the callers' triangle
        // buffers hold 5.
        for (; n < 15 && kMarchingTriTable[index][n] != -1; n += 3)
        {
            // Vertices at the edge midpoints; the winding is the sign of the
            // normal against the inside-to-outside direction of the edges.
            double mid[3][3];
            for (int v = 0; v < 3; ++v)
            {
                const int e = kMarchingTriTable[index][n + v];
                ASSERT_GE(e, 0) << index;
                ASSERT_LT(e, 12) << index;
                used |= 1 << e;
                for (int k = 0; k < 3; ++k)
                    mid[v][k] = (kCorner[kEdge[e][0]][k] + kCorner[kEdge[e][1]][k]) * 0.5;
            }
            const double u[3] = {mid[1][0] - mid[0][0], mid[1][1] - mid[0][1], mid[1][2] - mid[0][2]};
            const double w[3] = {mid[2][0] - mid[0][0], mid[2][1] - mid[0][1], mid[2][2] - mid[0][2]};
            // The cross product of the two triangle sides gives the triangle's normal, whose sign
            // sets its winding.
            const double normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            double outward = 0;
            for (int v = 0; v < 3; ++v)
            {
                const int e = kMarchingTriTable[index][n + v];
                const int a = kEdge[e][0], b = kEdge[e][1];
                // A set index bit marks the inside corner, so each edge direction runs from the
                // set corner to the clear one.
                const int inside = (index >> a) & 1 ? a : b;
                const int outside = inside == a ? b : a;
                for (int k = 0; k < 3; ++k)
                    outward += normal[k] * (kCorner[outside][k] - kCorner[inside][k]);
            }
            // A zero dot product would mean the triangle is flat against its edges, leaving no
            // winding to count.
            ASSERT_NE(outward, 0) << index;
            ++windings[outward > 0 ? 1 : 0];
        }
        // After the last triangle the next entry must be -1, so no stray triangle is left past the
        // end.
        EXPECT_EQ(kMarchingTriTable[index][n], -1) << index;
        // The edges the triangles use must be exactly the crossed edges, no more and no fewer.
        EXPECT_EQ(used, crossed) << index;
    }
    EXPECT_TRUE(windings[0] == 0 || windings[1] == 0) << windings[0] << " " << windings[1];
}

class MetaballsField : public testing::Test
{
protected:
    // Init must run before the field or the cells can be used.
    MetaballsField() : balls(&demo) { balls.Init(); }

    // Triangles of every cell and the cells that yield them.
    struct Surface
    {
        int triangles = 0;
        std::vector<std::array<int, 4>> cells; // i, j, k, cube index
    };
    // Visits every cell of the 11 x 11 x 11 grid, passing each cell's origin as floats so the
    // vertices come out in grid units.
    Surface Polygonise() const
    {
        Surface surface;
        Structure_Metaballs::Triangle triangles[5];
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j)
                for (int k = 0; k < 11; ++k)
                {
                    int index = 0;
                    // Polygonise returns the triangle count and writes the cell's cube index
                    // through the last argument.
                    const int n = balls.Polygonise(balls.Cell(i, j, k), float(i), float(j), float(k), triangles, &index);
                    if (n > 0)
                        surface.cells.push_back({i, j, k, index});
                    surface.triangles += n;
                }
        return surface;
    }

    CDemo demo;
    Structure_Metaballs balls;
};

// Ball 0 sits at z = -10, at least 10 units from the grid: it cannot move the surface.
TEST_F(MetaballsField, SurfaceIsSevenTrianglesWhereverBallZeroIs)
{
    for (const float ballX : {-5.0f, 0.0f, 5.5f, 11.0f, 1e6f})
    {
        balls.balls[0].position.x = ballX;
        balls.balls[0].position.z = -10.0f;
        balls.ComputeField();
        // Grid point 0 sits on the balls at the origin, so the inverse-square sum divides by zero
        // there and gives infinity.
        EXPECT_EQ(balls.field[0], std::numeric_limits<float>::infinity());
        const Surface surface = Polygonise();
        EXPECT_EQ(surface.triangles, 7) << ballX;
        // The four cells at and next to the origin, with their cube indices, in the order the i,
        // j, k loops visit them.
        const std::vector<std::array<int, 4>> cells = {{0, 0, 0, 114}, {0, 0, 1, 247}, {0, 1, 0, 247}, {1, 0, 0, 247}};
        EXPECT_EQ(surface.cells, cells) << ballX;
    }
}

// Every vertex lies on an edge of its own cell whose two grid points lie on
// either side of the level, where the field taken linearly along that edge
// meets the level; a corner taken for another leaves a vertex off its edge.
TEST_F(MetaballsField, VerticesLieWhereTheirEdgesMeetTheLevel)
{
    balls.balls[0].position.x = 3.0f;
    balls.balls[0].position.z = -10.0f;
    balls.ComputeField();
    // Recomputes the field independently as the sum of strength over squared distance for the
    // three balls, rounded to float precision before comparing.
    const auto field = [](const std::array<int, 3>& p) {
        const double ballX[3] = {3, 0, 0}, ballZ[3] = {-10, 0, 0}, strength[3] = {10, 8, 5};
        double sum = 0;
        for (int b = 0; b < 3; ++b)
            sum += strength[b] / ((p[0] - ballX[b]) * (p[0] - ballX[b]) + p[1] * p[1] + (p[2] - ballZ[b]) * (p[2] - ballZ[b]));
        return double(float(sum));
    };
    int vertices = 0;
    Structure_Metaballs::Triangle triangles[5];
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            for (int k = 0; k < 11; ++k)
            {
                const int origin[3] = {i, j, k};
                const int n = balls.Polygonise(balls.Cell(i, j, k), float(i), float(j), float(k), triangles, nullptr);
                for (int t = 0; t < n; ++t)
                    for (const Structure_Metaballs::Point& p : triangles[t].vertices)
                    {
                        ++vertices;
                        const double xyz[3] = {p.x, p.y, p.z};
                        int along = -1, fractional = 0;
                        std::array<int, 3> from{}, to{};
                        for (int a = 0; a < 3; ++a)
                        {
                            // A coordinate more than 1e-6 from an integer is the one axis the
                            // vertex lies along; the other two must be whole numbers.
                            from[a] = to[a] = int(std::lround(xyz[a]));
                            if (std::fabs(xyz[a] - from[a]) > 1e-6)
                            {
                                ++fractional;
                                along = a;
                                from[a] = int(std::floor(xyz[a]));
                                to[a] = from[a] + 1;
                            }
                        }
                        const std::string where = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
                        ASSERT_EQ(fractional, 1) << "not on a grid edge, in cell " << where;
                        for (int a = 0; a < 3; ++a)
                        {
                            EXPECT_GE(from[a], origin[a]) << "outside cell " << where;
                            EXPECT_LE(to[a], origin[a] + 1) << "outside cell " << where;
                        }
                        const double v0 = field(from), v1 = field(to);
                        // A corner counts as inside when its field is below the level of 10, and
                        // an edge carries a vertex only when its two ends differ.
                        ASSERT_NE(v0 < 10, v1 < 10) << "on an edge the level does not cross, in cell " << where;
                        // Linear interpolation puts the vertex at (10 - v0) / (v1 - v0) of the way
                        // from the lower grid point along the edge.
                        EXPECT_NEAR(xyz[along] - from[along], (10 - v0) / (v1 - v0), 1e-5) << where;
                    }
            }
    // Seven triangles of three vertices each make 21.
    EXPECT_EQ(vertices, 21);
}

TEST_F(MetaballsField, EdgesMeetTheLevelWithinTheirTolerances)
{
    const Structure_Metaballs::Point p1{0, 0, 1}, p2{1, 0, 1};
    const struct
    {
        double val1, val2;
        float x; // of the result
    } table[] = {
        {10.0, 20.0, 0.0f},       // val1 on the level: p1
        {10.000005, 12.0, 0.0f},  // within 1e-05 of it
        {4.0, 9.999995, 1.0f},    // val2 on the level: p2
        {11.0, 11.000001, 0.0f},  // both sides all but equal: p1
        {5.0, 15.0, 0.5f},        // halfway
        {12.0, 8.0, 0.5f},
        {9.0, 13.0, 0.25f},
    };
    // The position along the edge is (10 - val1) / (val2 - val1): for 9 and 13 that is 1 / 4 =
    // 0.25, and for 12 and 8 it is -2 / -4 = 0.5. Values within 1e-5 of the level snap to that
    // end, and near-equal ends give p1.
    for (const auto& row : table)
    {
        const Structure_Metaballs::Point p = balls.InterpolateEdge(p1, p2, row.val1, row.val2);
        EXPECT_FLOAT_EQ(p.x, row.x) << row.val1 << " " << row.val2;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, 1.0f);
    }
}

TEST_F(MetaballsField, CornerOnTheLevelCountsAsOutside)
{
    Structure_Metaballs::GridCell cell = balls.Cell(5, 5, 5);
    for (double& value : cell.values)
        value = 20.0;
    Structure_Metaballs::Triangle triangles[5];
    int index = -1;
    cell.values[3] = 10.0; // exactly the level
    // A value of exactly 10 is not below the level, so no bit is set and no triangle is made.
    EXPECT_EQ(balls.Polygonise(cell, 5, 5, 5, triangles, &index), 0);
    EXPECT_EQ(index, 0);
    cell.values[3] = 9.5;
    ASSERT_EQ(balls.Polygonise(cell, 5, 5, 5, triangles, &index), 1);
    // At 9.5 only corner 3 is inside, setting bit 3 and giving index 1 << 3 = 8.
    EXPECT_EQ(index, 8);
    // Corner 3 is the cell origin; the level cuts its three edges 0.5 / 10.5 of
    // the way along x, y and z, and the cell origin offsets the vertices.
    for (const auto& v : triangles[0].vertices)
        EXPECT_NEAR(v.x + v.y + v.z, 15.0 + 0.5 / 10.5, 1e-5);
}

class MetaballsGl : public SceneGl
{
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // GL's initial lighting inputs, which earlier draws may have changed.
        const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        const GLfloat materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
        const GLfloat materialDiffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
        // Restores the initial normal, because LightFromAboveLightsSurfacesThatFaceIt sets a
        // different one and later tests rely on this one.
        glNormal3f(0, 0, 1);
        effect = std::make_unique<Structure_Metaballs>(&demo);
        effect->Init();
    }

    std::unique_ptr<Structure_Metaballs> effect;
};

TEST_P(MetaballsGl, LitSurfaceNearTheOriginCornerAndTheMarkerPoint)
{
    effect->ballPosX.value = -5;
    effect->Render(0);
    const FramePixels frame;
    // Surface pixels must sit within one pixel of the projected point (0, 0, -10) or beyond it in
    // both x and y. The marker near (-5, 0, -20) is counted apart and must cover one pixel.
    const std::array<int, 2> centre = Project(0, 0, -10);
    const std::array<int, 2> marker = Project(-5, 0, -20);
    int surface = 0, markerPixels = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            if (frame.Dark(x, y))
                continue;
            const Rgb c = frame.At(x, y);
            // Not tinted by the yellow current colour: lit grey.
            EXPECT_EQ(c.r, c.g) << x << "," << y;
            EXPECT_EQ(c.g, c.b) << x << "," << y;
            if (std::abs(x - marker[0]) <= 1 && std::abs(y - marker[1]) <= 1)
            {
                ++markerPixels;
                continue;
            }
            ++surface;
            EXPECT_GE(x, centre[0] - 1) << y;
            EXPECT_GE(y, centre[1] - 1) << x;
            // The default normal faces away from the light: ambient only,
            // 0.2 x 0.2 + 0.5 x 0.2 (a light at w = 1 would add diffuse).
            EXPECT_NEAR(c.r, 36, 2) << x << "," << y;
        }
    EXPECT_GT(surface, 500);
    EXPECT_EQ(markerPixels, 1);
}

TEST_P(MetaballsGl, LightFromAboveLightsSurfacesThatFaceIt)
{
    // A normal pointing up faces the light, so diffuse light is added and the surface is bright,
    // not just ambient grey.
    glNormal3f(0, 1, 0);
    effect->Render(0);
    const std::array<int, 2> inside = Project(0.4, 0.4, -9.2);
    const demo_test::Rgb lit = demo_test::ReadPixel(GL_BACK, inside[0], inside[1]);
    EXPECT_GT(lit.r, 200) << Show(lit);
    EXPECT_EQ(lit.r, lit.b) << Show(lit);
}

TEST_P(MetaballsGl, RenderLeavesItsTranslationLightAndColour)
{
    // Loads a translation and disables blending so the checks below can tell whether Render
    // replaces the matrix and changes blending.
    glLoadIdentity();
    glTranslatef(3, 0, 0);
    glDisable(GL_BLEND);
    effect->Render(0);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    // Builds the matrix Render should leave, the bare translation by (0, 0, -10), for comparison.
    // Push and pop keep the matrix Render left in place.
    const std::array<float, 16> translation = Matrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), translation); // replaced, not pushed
    // Render leaves these states behind, and later draws start from them, so this test fixes what
    // they are.
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 0, 1}));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat position[4] = {}, ambient[4] = {}, specular[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_EQ((std::array<float, 4>{position[0], position[1], position[2], position[3]}),
              (std::array<float, 4>{0, 10, -8, 0.5f}));
    EXPECT_EQ((std::array<float, 4>{ambient[0], ambient[1], ambient[2], ambient[3]}),
              (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ((std::array<float, 4>{specular[0], specular[1], specular[2], specular[3]}),
              (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each GL test runs twice, once with each parameter value, and TargetLabel names the run.
INSTANTIATE_TEST_SUITE_P(Targets, MetaballsGl, testing::Values(false, true), TargetLabel);

} // namespace

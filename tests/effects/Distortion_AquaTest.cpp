#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Aqua.h"

using namespace distortion_test;

namespace
{

class AquaGl : public DistortionGl
{
protected:
    // The green frame, then the clear colour blue for the effect's own clear.
    void GreenFrame()
    {
        StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 0, 0.8f, 0}});
        glClearColor(0, 0, 1, 0);
    }
    std::vector<Rgb> Play(Distortion_Aqua& aqua, int32_t t)
    {
        GreenFrame();
        aqua.Render(t);
        return Frame();
    }
    // What a frame draws: the heights and the vertex normals. Two frames of
    // one surface need not be the same pixels: the raised vertex makes its
    // quads non-planar, and how llvmpipe splits those into triangles, and so
    // the outline of the peak, can change with what was drawn before.
    static std::vector<float> Drawn(const Distortion_Aqua& aqua)
    {
        std::vector<float> values;
        for (const CVertexGrid::Triple& p : aqua.previousGrid.points)
            values.push_back(p.z);
        for (const CVertexGrid::Triple& n : aqua.previousGrid.normals)
            values.insert(values.end(), {n.x, n.y, n.z});
        return values;
    }
};

const Rgb kClear{0, 0, 255};

TEST_P(AquaGl, ClearColourShowsAboveTheTiltedSurface)
{
    auto aqua = Make<Distortion_Aqua>("numQuadsX = 32 numQuadsY = 32 numGenerators = 1 generatorsHeight = 9 "
                                      "damping = 0.02 interval = 40 aspectRatio = 1.333");
    const auto out = Play(*aqua, 0);
    // The far edge lies at about 0.63 H and the raised vertex at about 0.73 H.
    for (int y = static_cast<int>(0.8 * H); y < H; ++y)
        for (int x = 0; x < W; x += 2)
            ASSERT_TRUE(Same(Pixel(out, x, y), kClear)) << x << "," << y;
    EXPECT_TRUE(Same(Pixel(out, static_cast<int>(0.05 * W), H / 2), kClear)) << "beside the narrowing surface";
    // The lit surface: the picture's green, no blue.
    const Rgb near = Pixel(out, W / 2, 5);
    EXPECT_GT(near.g, 100) << demo_test::Show(near);
    EXPECT_EQ(near.r, 0);
    EXPECT_EQ(near.b, 0);
}

TEST_P(AquaGl, SurfaceMovesOnlyWhenAnIntervalBegins)
{
    const std::string keys = "numQuadsX = 16 numQuadsY = 16 numGenerators = 2 generatorsHeight = 0 damping = 0.25 "
                             "interval = 40 aspectRatio = 1.333";
    auto aqua = Make<Distortion_Aqua>(keys);
    const auto first = Play(*aqua, 0);
    const std::vector<float> drawnFirst = Drawn(*aqua);
    // The first interval steps twice from the one raised vertex (9, 9): each
    // pass weighs its four side neighbours by 0.2 and its four corner
    // neighbours by 0.1, less the height the pass before left, and damps a
    // quarter: (s - 0.75 s) x 0.75 for s = 0.2 x 0.5 or 0.1 x 0.5. The step's
    // heights are drawn from the next interval on.
    const SQuadGrid& grid = aqua->grid;
    for (uint32_t i = 0; i <= 16; ++i)
        for (uint32_t j = 0; j <= 16; ++j)
        {
            const uint32_t di = i > 9 ? i - 9 : 9 - i, dj = j > 9 ? j - 9 : 9 - j;
            const float s = di + dj == 1 ? 0.1f : di == 1 && dj == 1 ? 0.05f : 0.0f;
            EXPECT_NEAR(aqua->currentGrid.points[grid.Vertex(i, j)].z, 0.1875f * s, 1e-7) << i << "," << j;
            EXPECT_EQ(aqua->previousGrid.points[grid.Vertex(i, j)].z, i == 9 && j == 9 ? 0.5f : 0.0f) << i << "," << j;
        }

    Play(*aqua, 39);
    EXPECT_EQ(Drawn(*aqua), drawnFirst) << "inside one interval";
    const auto second = Play(*aqua, 40);
    const std::vector<float> drawnSecond = Drawn(*aqua);
    EXPECT_NE(drawnSecond, drawnFirst);
    EXPECT_FALSE(SameFrame(second, first)) << "the peak has gone";
    // Two runs of one script draw the same surface.
    auto again = Make<Distortion_Aqua>(keys);
    Play(*again, 0);
    EXPECT_EQ(Drawn(*again), drawnFirst);
    Play(*again, 39);
    Play(*again, 40);
    EXPECT_EQ(Drawn(*again), drawnSecond);
}

TEST_P(AquaGl, WithoutStepsTheSurfaceAlternatesBetweenTwoHeightSets)
{
    auto aqua = Make<Distortion_Aqua>("numQuadsX = 8 numQuadsY = 8 numGenerators = 0 damping = 0 interval = 40 "
                                      "aspectRatio = 1.333");
    // Each frame at a phase below the one before begins an interval.
    const auto first = Play(*aqua, 30);
    const std::vector<float> drawnFirst = Drawn(*aqua);
    const auto second = Play(*aqua, 45);
    EXPECT_NE(Drawn(*aqua), drawnFirst);
    Play(*aqua, 84);
    EXPECT_FALSE(SameFrame(first, second));
    EXPECT_EQ(Drawn(*aqua), drawnFirst);
    // The raised vertex, one step up and right of the middle, is never stepped away.
    const SQuadGrid& grid = aqua->grid;
    EXPECT_FLOAT_EQ(aqua->currentGrid.points[grid.Vertex(5, 5)].z + aqua->previousGrid.points[grid.Vertex(5, 5)].z, 0.5f);
}

TEST_P(AquaGl, OneQuadIsLitEvenlyThroughItsOnlyNormal)
{
    // Every corner but the first looks its normal up past the one cell.
    auto aqua = Make<Distortion_Aqua>("numQuadsX = 1 numQuadsY = 1 numGenerators = 1 damping = 0 interval = 40 "
                                      "aspectRatio = 1.333");
    const auto out = Play(*aqua, 0);
    const Rgb centre = Pixel(out, W / 2, H / 3);
    EXPECT_GT(centre.g, 100);
    for (const auto& [fx, fy] : {std::pair{0.2f, 0.05f}, {0.8f, 0.05f}, {0.5f, 0.55f}, {0.35f, 0.3f}})
        EXPECT_TRUE(demo_test::Near(Pixel(out, static_cast<int>(fx * W), static_cast<int>(fy * H)), centre, 1))
            << fx << "," << fy;
}

TEST_P(AquaGl, LeavesTheLightSetAndSwitchedOff)
{
    auto aqua = Make<Distortion_Aqua>("numQuadsX = 8 numQuadsY = 8 numGenerators = 1 damping = 0 interval = 40 "
                                      "aspectRatio = 1.333");
    GreenFrame();
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const int depth = ModelViewDepth();
    aqua->Render(0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    GLfloat ambient[4], diffuse[4], position[4];
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    const GLfloat placed[4] = {51, 102, 53, 1};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(ambient[c], 1.0f);
        EXPECT_FLOAT_EQ(diffuse[c], 1.0f);
        EXPECT_FLOAT_EQ(position[c], placed[c]) << "under the model-view matrix it was given";
    }
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[12], 1.0f);
    EXPECT_FLOAT_EQ(modelView[14], 3.0f);
    ExpectBlendOffDepthOn();
    ExpectLeftState(*aqua->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, AquaGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

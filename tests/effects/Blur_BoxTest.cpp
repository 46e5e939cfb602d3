/*
 * Exercises the box blur as a full-frame post effect. Each test builds a Blur_Box from a parameter
 * block with Make, paints a frame with BeginFrame and Fill, and calls Render with a time. It then
 * compares the pixels read with Frame against the earlier frame or a fixed background. The blur
 * keeps a result between Render calls, so several tests render more than one frame before
 * checking. Every test runs once for each entry of kTargets.
 */
#include "effects/screen/Blur_Box.h"
#include "effects/FullFrameFixture.h"

using namespace fullframe_test;

namespace
{

class Blur_BoxGl : public FullFrameTest
{
protected:
    // A grey background with a 2-px white column centred at W/2.
    void DrawColumn()
    {
        BeginFrame();
        Fill(0, 0, W, H, 0.2f, 0.2f, 0.2f);
        Fill(W / 2 - 1, 0, W / 2 + 1, H, 1, 1, 1);
    }
};

TEST_P(Blur_BoxGl, NoPassLeavesTheFrameAsItWas)
{
    // Zero, negative and below-one radii, or both directions off, must leave every pixel exactly
    // as drawn.
    const char* blocks[] = {"radius = 0 displacement = 1 horizontal = true vertical = true",
                            "radius = -3 displacement = 1 horizontal = true vertical = true",
                            "radius = 0.9 displacement = 1 horizontal = true vertical = true",
                            "radius = 8 displacement = 1 horizontal = false vertical = false"};
    for (const char* block : blocks)
    {
        auto blur = Make<Blur_Box>(block);
        DrawColumn();
        const auto before = Frame();
        blur->Render(0);
        EXPECT_EQ(Frame(), before) << block;
    }
}

TEST_P(Blur_BoxGl, SpreadsABrightPixelAlongTheEnabledDirections)
{
    // The windows stretch against each other, so the spread leans with the
    // position; it reaches both sides of the pixel along each enabled axis.
    const struct
    {
        bool horizontal, vertical;
    } table[] = {{true, false}, {false, true}, {true, true}};
    // The 0.2 grey fill reads back as 51 (0.2 × 255), so any other value marks a pixel the blur
    // reached.
    const Rgba background{51, 51, 51, 255};
    for (const auto& row : table)
    {
        auto blur = Make<Blur_Box>(std::string("radius = 8 displacement = 1 horizontal = ") +
                                   (row.horizontal ? "true" : "false") +
                                   " vertical = " + (row.vertical ? "true" : "false"));
        const int px = W / 2, py = H / 2;
        // Three identical frames at times 0, 40 and 80 let the kept result feed into the later
        // frames before the counts are taken.
        for (int frame = 0; frame < 3; ++frame)
        {
            BeginFrame();
            Fill(0, 0, W, H, 0.2f, 0.2f, 0.2f);
            Fill(px, py, px + 1, py + 1, 1, 1, 1);
            blur->Render(frame * 40);
        }
        const auto out = Frame();
        int left = 0, right = 0, below = 0, above = 0, offAxis = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                // Each changed pixel is sorted by where it lies relative to the bright one: same
                // row left or right, same column below or above, or neither.
                if (At(out, x, y) == background || (x == px && y == py))
                    continue;
                if (y == py)
                    (x < px ? left : right)++;
                else if (x == px)
                    (y < py ? below : above)++;
                else
                    offAxis++;
            }
        const char* label = row.horizontal && row.vertical ? "both" : row.horizontal ? "across" : "up";
        EXPECT_EQ(left > 0 && right > 0, row.horizontal) << label;
        EXPECT_EQ(below > 0 && above > 0, row.vertical) << label;
        // With both axes on, diagonal spread is allowed, so the off-axis count is checked only for
        // a single axis.
        if (!(row.horizontal && row.vertical))
        {
            EXPECT_EQ(offAxis, 0) << label;
        }
        EXPECT_TRUE(ColorNear(At(out, 10, 10), background, 0)) << label;
    }
}

TEST_P(Blur_BoxGl, FirstSinglePassIsInvisibleWhileTheResultIsEmpty)
{
    // With radius 1, the first Render of a new effect leaves the frame unchanged; radius 2 already
    // alters it.
    auto single = Make<Blur_Box>("radius = 1 displacement = 4 horizontal = true vertical = false");
    DrawColumn();
    const auto before = Frame();
    single->Render(0);
    EXPECT_EQ(Frame(), before);

    auto two = Make<Blur_Box>("radius = 2 displacement = 4 horizontal = true vertical = false");
    DrawColumn();
    two->Render(0);
    EXPECT_NE(Frame(), before);
}

TEST_P(Blur_BoxGl, HugeRadiusEnds)
{
    // Only that Render returns is checked, and SUCCEED records reaching that point.
    auto blur = Make<Blur_Box>("radius = 2000000000 displacement = 0 horizontal = true vertical = false");
    DrawColumn();
    blur->Render(0);
    SUCCEED();
}

TEST_P(Blur_BoxGl, ScissorBoxKeepsThePlainCopyOutside)
{
    auto blur = Make<Blur_Box>("radius = 8 displacement = 2 horizontal = true vertical = true");
    demo.scissorActive = true;
    // The box is 16 columns centred on the white column, over the lower half of the frame.
    glScissor(W / 2 - 8, 0, 16, H / 2);
    DrawColumn();
    const auto before = Frame();
    blur->Render(0);
    blur->Render(0); // the second frame mixes in the first one's result
    // The last Render runs on a freshly drawn column, so outside the box the frame must still
    // equal before after results were mixed in.
    DrawColumn();
    blur->Render(0);
    const auto out = Frame();
    int changedInside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const bool inside = x >= W / 2 - 8 && x < W / 2 + 8 && y < H / 2;
            if (!inside)
                ASSERT_EQ(At(out, x, y), At(before, x, y)) << x << "," << y;
            else if (!(At(out, x, y) == At(before, x, y)))
                ++changedInside;
        }
    EXPECT_GT(changedInside, 0);
    ExpectCommonLeftState();
}

TEST_P(Blur_BoxGl, LeavesItsListedState)
{
    auto blur = Make<Blur_Box>("radius = 4 displacement = 1 horizontal = true vertical = true");
    // The translation makes a kept model-view matrix visible, because mv[12] would then be 3
    // rather than 0.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(3, 4, 5);
    const int depth = ModelViewDepth();
    DrawColumn();
    blur->Render(0);
    ExpectCommonLeftState();
    ExpectColour(1, 1, 1, 1);
    EXPECT_EQ(ModelViewDepth(), depth);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_FLOAT_EQ(mv[12], 0.0f) << "the model-view matrix is left the identity";
    GLint mode = 0, active = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Texture unit 0 must be active again, with its environment in combine mode.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    const GLenum target = GetParam().target;
    const GLenum binding = target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : 0x84F6;
    EXPECT_FALSE(glIsEnabled(target));
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_COMBINE);
    // Unit 1 keeps the blur buffer bound with interpolate combining but its target off. Its
    // texture matrix scales by W on the non-2D target and by 1 on GL_TEXTURE_2D.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(target));
    GLint bound = 0, combine = 0;
    glGetIntegerv(binding, &bound);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &combine);
    EXPECT_EQ(static_cast<GLuint>(bound), blur->blurBuffer->textureId);
    EXPECT_EQ(combine, GL_INTERPOLATE);
    glMatrixMode(GL_TEXTURE);
    GLfloat tex[16];
    glGetFloatv(GL_TEXTURE_MATRIX, tex);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FLOAT_EQ(tex[0], target == GL_TEXTURE_2D ? 1.0f : static_cast<float>(W));
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

INSTANTIATE_TEST_SUITE_P(Targets, Blur_BoxGl, ::testing::ValuesIn(kTargets), TargetName);

} // namespace

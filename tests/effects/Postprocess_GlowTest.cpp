/*
 * Renders Postprocess_Glow over a 0.8 grey square on black and reads the frame back, once for each
 * texture target in kTargets. The tests check that an unblurred glow adds red only where the
 * picture exceeds the threshold, that a blur spreads pure red past the square, and that a
 * threshold at or above the square's level, or zero accumulation, leaves the frame unchanged. They
 * also check that a huge accumulation count gives the same frame as 255 draws, and what a
 * scissored glow leaves in the frame and in GL state.
 */
#include "effects/screen/Postprocess_Glow.h"
#include "effects/FullFrameFixture.h"

using namespace fullframe_test;

namespace
{

class Postprocess_GlowGl : public FullFrameTest
{
protected:
    // Black frame with a 0.8 grey 60 x 60 square in the middle.
    void GreySquare()
    {
        BeginFrame();
        Fill(W / 2 - 30, H / 2 - 30, W / 2 + 30, H / 2 + 30, 0.8f, 0.8f, 0.8f);
    }
    // Only radius and the extra keys vary; lightColor has red alone, so any glow can only raise
    // the red channel.
    std::string Block(const char* radius, const char* extra)
    {
        return std::string("radius = ") + radius +
               " displacement = 1 horizontal = true vertical = true threshold = 0.5 lightColor = (1, 0, 0) " + extra;
    }
};

TEST_P(Postprocess_GlowGl, UnblurredRedGlowAddsToTheSquareOnly)
{
    auto glow = Make<Postprocess_Glow>(Block("0", "accumulation = 2"));
    GreySquare();
    glow->Render(0);
    const auto out = Frame();
    // 0.8 + 2 * (0.8 - 0.5) in red, clamped; green and blue keep 0.8.
    EXPECT_TRUE(ColorNear(At(out, W / 2, H / 2), Rgba{255, 204, 204, 255}, 1));
    // The black background is below the 0.5 threshold, so no glow reaches the corner or the area
    // just outside the square.
    EXPECT_TRUE(ColorNear(At(out, 5, 5), Rgba{0, 0, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(At(out, W / 2 + 40, H / 2), Rgba{0, 0, 0, 255}, 0));
}

TEST_P(Postprocess_GlowGl, BlurredGlowMakesARedHalo)
{
    auto glow = Make<Postprocess_Glow>(Block("8", "accumulation = 2"));
    GreySquare();
    glow->Render(0);
    const auto out = Frame();
    int halo = 0;
    // Away from the edges, where the two targets' wrap modes differ.
    for (int y = 20; y < H - 20; ++y)
        for (int x = 20; x < W - 20; ++x)
        {
            // Same bounds as the Fill in GreySquare; inside the square the grey itself has green
            // and blue, so it is skipped.
            const bool inSquare = x >= W / 2 - 30 && x < W / 2 + 30 && y >= H / 2 - 30 && y < H / 2 + 30;
            if (inSquare)
                continue;
            const Rgba c = At(out, x, y);
            // Green or blue outside the square would mean the halo picked up the grey's colour
            // instead of the red light colour.
            ASSERT_EQ(c.g, 0) << x << "," << y;
            ASSERT_EQ(c.b, 0) << x << "," << y;
            halo += c.r > 0;
        }
    EXPECT_GT(halo, 100);
    // The first column right of the square must already be reddened by the blur.
    EXPECT_GT(At(out, W / 2 + 31, H / 2).r, 0);
}

TEST_P(Postprocess_GlowGl, NothingToGlowLeavesTheFrame)
{
    // The 0.8 square does not exceed a threshold of 1 or 1.5, and accumulation 0 adds nothing, so
    // each must leave the frame unchanged.
    for (const char* extra : {"accumulation = 2 threshold = 1", "accumulation = 2 threshold = 1.5", "accumulation = 0"})
    {
        auto glow = Make<Postprocess_Glow>(Block("8", extra));
        GreySquare();
        const auto before = Frame();
        glow->Render(0);
        EXPECT_EQ(Frame(), before) << extra;
    }
}

TEST_P(Postprocess_GlowGl, HugeAccumulationEndsWithTheSaturatedPicture)
{
    // "-1" reads as 4294967295 draws; past 255 no 8-bit channel can change.
    auto huge = Make<Postprocess_Glow>(Block("2", "accumulation = -1 threshold = 0.7"));
    GreySquare();
    huge->Render(0);
    const auto hugeOut = Frame();
    // 255 draws must give the same frame as 4294967295, which also bounds how long the huge case
    // may usefully run.
    auto capped = Make<Postprocess_Glow>(Block("2", "accumulation = 255 threshold = 0.7"));
    GreySquare();
    capped->Render(0);
    EXPECT_EQ(Frame(), hugeOut);
    EXPECT_EQ(At(hugeOut, W / 2, H / 2).r, 255);
}

TEST_P(Postprocess_GlowGl, ScissorBoxShowsTheClearColourOutsideAndLeavesTheState)
{
    auto glow = Make<Postprocess_Glow>(Block("4", "accumulation = 1"));
    // Box over the left half only; BeginFrame and Fill come after it, so the whole frame is
    // painted 0.4 grey.
    demo.scissorActive = true;
    glScissor(0, 0, W / 2, H);
    const int depth = ModelViewDepth();
    BeginFrame();
    Fill(0, 0, W, H, 0.4f, 0.4f, 0.4f);
    glow->Render(0);
    const auto out = Frame();
    // 0.4 is under the 0.5 threshold, so the left half keeps 0.4 * 255 = 102.
    EXPECT_TRUE(ColorNear(At(out, W / 4, H / 2), Rgba{102, 102, 102, 255}, 1));
    // The right half, outside the box, reads black, the clear colour, not the 0.4 grey.
    EXPECT_TRUE(ColorNear(At(out, 3 * W / 4, H / 2), Rgba{0, 0, 0, 255}, 0));

    ExpectCommonLeftState();
    ExpectColour(1, 1, 1, 1);
    EXPECT_EQ(ModelViewDepth(), depth);
    GLint equation = 0, active = 0;
    glGetIntegerv(GL_BLEND_EQUATION, &equation);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    // The effect must leave additive blending and unit 0 active, with the target disabled on both
    // units.
    EXPECT_EQ(equation, GL_FUNC_ADD);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    const GLenum target = GetParam().target;
    EXPECT_FALSE(glIsEnabled(target));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(target));
    GLint bound = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : 0x84F6, &bound);
    // Unit 1 is still bound to the glow buffer's texture after Render.
    EXPECT_EQ(static_cast<GLuint>(bound), glow->glowBuffer->textureId);
    // Restores unit 0 so the next test starts where the fixture expects.
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

INSTANTIATE_TEST_SUITE_P(Targets, Postprocess_GlowGl, ::testing::ValuesIn(kTargets), TargetName);

} // namespace

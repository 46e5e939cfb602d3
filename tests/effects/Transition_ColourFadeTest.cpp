/*
 * Checks two full-screen colour transitions by reading back the frame, the depth buffer and GL
 * state after Render. Transition_Fade blends one colour over the whole picture by a clamped alpha.
 * Transition_FourQuads fills four corner rectangles, whose sizes come from horizontalClosing and
 * verticalClosing. ColourFadeGl builds a fixed picture of grey below and white above for the fades
 * to cover. It also offers small helpers that query blend, colour, matrix and depth state. Mix()
 * gives the expected 0..255 channel after the same clamped blend. The suite runs over every entry
 * of kTargets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "effects/PostEffectFixture.h"
#include "effects/screen/Transition_Fade.h"
#include "effects/screen/Transition_FourQuads.h"

using namespace post_test;

namespace
{

class ColourFadeGl : public PostEffectGl
{
protected:
    // Grey (102) below, white above: a known picture to fade over.
    void Picture() { StartFrame({{0, 0, 1, 0.5f, 0.4f, 0.4f, 0.4f}, {0, 0.5f, 1, 1, 1, 1, 1}}); }

    // These query helpers read state right after Render, so it can be compared with what each
    // effect is expected to leave.
    static std::array<GLint, 2> BlendFunction()
    {
        std::array<GLint, 2> f{};
        glGetIntegerv(GL_BLEND_SRC, &f[0]);
        glGetIntegerv(GL_BLEND_DST, &f[1]);
        return f;
    }
    static std::array<float, 4> Colour()
    {
        std::array<float, 4> c{};
        glGetFloatv(GL_CURRENT_COLOR, c.data());
        return c;
    }
    static std::array<float, 16> ModelView()
    {
        std::array<float, 16> m{};
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
    static float DepthAt(int x, int y)
    {
        // The value starts at -1, outside the 0..1 depth range, so a read that writes nothing
        // cannot pass as a real depth.
        float depth = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
};

int Mix(double over, double under, double a)
{
    // Alpha is clamped before blending. For example, a = -0.5 gives w = 0, so the result is the
    // under value alone: 0.4 → 102.
    const double w = std::clamp(a, 0.0, 1.0);
    return int(std::lround(255 * (over * w + under * (1 - w))));
}

TEST_P(ColourFadeGl, FadeMixesItsColourOverTheFrameByAlpha)
{
    // The values 1.5 and -0.5 check that alpha is clamped, acting as 1 and 0.
    for (double a : {0.0, 0.5, 1.0, 1.5, -0.5})
    {
        auto fade = Make<Transition_Fade>("fadeColor = (1, 0, 0.2, 0) alpha = " + std::to_string(a));
        Picture();
        fade->Render(0);
        // Two probes fall in the grey half, one of them on its top row. Two fall in the white
        // half.
        for (const auto& [x, y, under] : {std::tuple{0, 0, 0.4}, std::tuple{W - 1, H / 2 - 1, 0.4},
                                          std::tuple{W / 2, H - 1, 1.0}, std::tuple{W - 1, H - 1, 1.0}})
        {
            const Rgb expected{Mix(1, under, a), Mix(0, under, a), Mix(0.2, under, a)};
            EXPECT_TRUE(demo_test::Near(At(x, y), expected, 2))
                << "alpha " << a << " at " << x << "," << y << ": " << demo_test::Show(At(x, y));
        }
    }
}

// Blend is turned on and the depth test off before Render, yet afterwards blend is off and the
// depth test is on. Fade therefore sets these rather than restoring them. It turns off
// GL_TEXTURE_2D but leaves the rectangle target enabled. The current colour keeps the fade colour,
// with alpha as its fourth value.
TEST_P(ColourFadeGl, FadeLeavesAdditiveBlendingAndTurnsOffOnlyTheTwoDimensionalTarget)
{
    auto fade = Make<Transition_Fade>("fadeColor = (0.25, 0.5, 0.75) alpha = 0");
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    const std::array<float, 16> before = ModelView();
    Picture();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB); // no complete texture bound: the quad stays flat
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    fade->Render(0);
    // Alpha 0 changes no pixel but leaves the state all the same.
    EXPECT_TRUE(Same(At(W / 2, H / 4), {102, 102, 102})) << demo_test::Show(At(W / 2, H / 4));
    EXPECT_EQ(BlendFunction(), (std::array<GLint, 2>{GL_ONE, GL_ONE}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(Colour(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0}));
    EXPECT_EQ(ModelView(), before);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ColourFadeGl, FadeKeepsToTheScissorBoxWhileTheFlagIsSet)
{
    auto fade = Make<Transition_Fade>("fadeColor = (0, 1, 0) alpha = 1");
    glScissor(W / 4, H / 4, W / 2, H / 2);
    for (bool flag : {true, false})
    {
        Picture();
        // While scissorActive is set, the fade clips to the central box and the corner keeps its
        // grey. Without the flag it covers the corner. In both cases Render leaves GL_SCISSOR_TEST
        // off.
        demo.scissorActive = flag;
        fade->Render(0);
        EXPECT_TRUE(Same(At(W / 2, H / 2), {0, 255, 0}));
        EXPECT_TRUE(Same(At(2, 2), flag ? Rgb{102, 102, 102} : Rgb{0, 255, 0})) << flag;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
    // Without the flag a scissor test left on by GL still clips, and stays on.
    Picture();
    glEnable(GL_SCISSOR_TEST);
    fade->Render(0);
    EXPECT_TRUE(Same(At(2, 2), {102, 102, 102}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
}

// The four edges in pixels on each process area: xl, xr, yb, yt.
struct SClosing
{
    // Consider the row {1.0, 0.5} on 640 × 480. The left pair is 320 × 1.0 = 320 wide. The right
    // pair is 320 × 0.5 = 160 wide, so it starts at xr = 480. The heights follow the vertical
    // closing: 240 × 0.5 = 120, giving yb = 120 and yt = 360.
    float horizontal, vertical;
    std::array<int, 4> rectangle; // 640 x 480
    std::array<int, 4> square;    // 512 x 256
};

TEST_P(ColourFadeGl, FourQuadsGrowFromTheCornersWithTheRightPairFollowingTheVerticalClosing)
{
    const SClosing table[] = {
        // Truncated edges: the right and upper rectangles come out a pixel wider.
        {0.3f, 0.3f, {96, 543, 72, 407}, {76, 435, 38, 217}},
        // The left pair half the width wide, the right pair a quarter.
        {1.0f, 0.5f, {320, 480, 120, 360}, {256, 384, 64, 192}},
        {1.0f, 1.0f, {320, 320, 240, 240}, {256, 256, 128, 128}},
        {0.0f, 1.0f, {0, 320, 240, 240}, {0, 256, 128, 128}},
        {0.0f, 0.0f, {0, 640, 0, 480}, {0, 512, 0, 256}},
        {1.5f, 1.5f, {480, 160, 360, 120}, {384, 128, 192, 64}},
        {-0.5f, -0.5f, {-160, 800, -120, 600}, {-128, 640, -64, 320}},
        // Far beyond the int range: clamped, every rectangle spans the area.
        {1e20f, 1e20f, {W, 0, H, 0}, {W, 0, H, 0}},
    };
    for (const SClosing& row : table)
    {
        // W selects which column of expected edges applies to the current process area.
        const std::array<int, 4> e = W == 640 ? row.rectangle : row.square;
        const int xl = e[0], xr = e[1], yb = e[2], yt = e[3];
        auto quads = Make<Transition_FourQuads>("alpha = 1 color = (1, 0, 0) horizontalClosing = " +
                                                std::to_string(row.horizontal) +
                                                " verticalClosing = " + std::to_string(row.vertical));
        StartFrame({});
        quads->Render(0);
        const std::vector<Rgb> frame = Frame();
        // A pixel is covered when it lies in a corner rectangle: left of xl or at or right of xr,
        // and below yb or at or above yt. With closings above 1, xl passes xr and yb passes yt, so
        // every pixel is covered. With negative closings no pixel is.
        auto covered = [&](int x, int y) {
            return (x < xl && (y < yb || y >= yt)) || (x >= xr && (y < yb || y >= yt));
        };
        for (int x : {0, xl - 1, xl, xr - 1, xr, W / 2, W - 1})
            for (int y : {0, yb - 1, yb, yt - 1, yt, H / 2, H - 1})
            {
                // Probes such as xl - 1 = -1 or xr = 800 fall outside the frame and are skipped.
                if (x < 0 || x >= W || y < 0 || y >= H)
                    continue;
                // Frame() is read as rows of W pixels, with row y starting at y * W.
                const Rgb got = frame[std::size_t(y * W + x)];
                EXPECT_TRUE(Same(got, covered(x, y) ? Rgb{255, 0, 0} : Rgb{0, 0, 0}))
                    << row.horizontal << "/" << row.vertical << " at " << x << "," << y << ": "
                    << demo_test::Show(got);
            }
    }
}

TEST_P(ColourFadeGl, FourQuadsBlendOncePerRectangleWhereTheyOverlap)
{
    auto quads = Make<Transition_FourQuads>("alpha = 0.5 color = (1, 1, 1) horizontalClosing = 1.5 "
                                            "verticalClosing = 1.5");
    StartFrame({});
    // Each quad blends white at alpha 0.5, halving the distance left to white. Four layers give 1
    // - 0.5^4 = 0.9375 → 239. Two give 0.75 → 191. One gives 128. With closing 1.5, (W/2, 2) lies
    // in both bottom quads and (2, 2) only in the bottom-left one.
    quads->Render(0);
    // The centre lies in all four, a point near a side in two, a corner in one.
    EXPECT_TRUE(demo_test::Near(At(W / 2, H / 2), {239, 239, 239}, 2)) << demo_test::Show(At(W / 2, H / 2));
    EXPECT_TRUE(demo_test::Near(At(W / 2, 2), {191, 191, 191}, 2)) << demo_test::Show(At(W / 2, 2));
    EXPECT_TRUE(demo_test::Near(At(2, 2), {128, 128, 128}, 2)) << demo_test::Show(At(2, 2));
}

TEST_P(ColourFadeGl, FourQuadsDrawUnderTheStateInForceAndWriteTheMiddleDepth)
{
    auto quads = Make<Transition_FourQuads>("alpha = 0 color = (0.2, 0.4, 0.6) horizontalClosing = 1 "
                                            "verticalClosing = 1");
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    const std::array<float, 16> before = ModelView();
    StartFrame({{0, 0, 1, 1, 0, 0, 1}});
    demo.scissorActive = true; // not consulted
    // The quads still pass the depth test at alpha 0, so depth 0.5 is written where they draw.
    // Blending is left off, with the SRC_ALPHA, ONE_MINUS_SRC_ALPHA function in place. The scissor
    // test stays off whatever scissorActive says.
    quads->Render(0);
    // Alpha 0 leaves the colours, but the depth test passes and writes depth 0.5.
    EXPECT_TRUE(Same(At(W / 4, H / 4), {0, 0, 255}));
    EXPECT_NEAR(DepthAt(W / 4, H / 4), 0.5f, 1e-3);
    EXPECT_EQ(BlendFunction(), (std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(Colour(), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_EQ(ModelView(), before);

    // With the depth test off the depth buffer keeps the clear.
    StartFrame({});
    // Unlike Fade, FourQuads leaves the depth test as it finds it. With the test off, the cleared
    // depth of 1 stays.
    glDisable(GL_DEPTH_TEST);
    quads->Render(0);
    EXPECT_NEAR(DepthAt(W / 4, H / 4), 1.0f, 1e-3);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ColourFadeGl, AlphaAndClosingsFollowTheEffectTime)
{
    auto quads = Make<Transition_FourQuads>(
        "relativeTiming = true begin = 1000 alpha = 1 color = (1, 1, 1) "
        "horizontalClosing = curve(\"Linear\") { value = (0, 0) value = (1000, 1) } "
        "verticalClosing = curve(\"Linear\") { value = (0, 0) value = (1000, 1) }");
    auto fade = Make<Transition_Fade>("relativeTiming = true begin = 1000 fadeColor = (0, 0, 0) "
                                      "alpha = curve(\"Linear\") { value = (0, 0) value = (1000, 1) }");
    StartFrame({});
    // At 1500 ms, 500 ms into the effect, both closings are 0.5. The bottom-left quad then reaches
    // W/4 and H/4. The fade over it at alpha 0.5 takes white to 128, and black outside the quads
    // stays black.
    quads->Render(1500); // closings 0.5: a quarter of each side
    fade->Render(1500);  // then half-way to black
    EXPECT_TRUE(demo_test::Near(At(W / 4 - 2, H / 4 - 2), {128, 128, 128}, 2));
    EXPECT_TRUE(Same(At(W / 4 + 2, H / 4 + 2), {0, 0, 0}));
}

// Every test runs once per entry of kTargets.
INSTANTIATE_TEST_SUITE_P(Targets, ColourFadeGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace

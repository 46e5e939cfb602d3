/*
 * Checks Transition_Crossfade, which blends two render-target buffers chosen by index: texture01
 * is weighted by alpha and texture02 by one minus alpha. Its Init accepts only indices within
 * demo.textureBuffers. CrossfadeGl fills two buffers with known patches through
 * System_Rendertotexture. It then paints a different screen colour for the crossfade to replace.
 * Mix() compares a back-buffer pixel with the expected clamped blend. A final test pins down the
 * texture units, combiner and matrices that Render leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/screen/System_Rendertotexture.h"
#include "effects/screen/Transition_Crossfade.h"
#include "effects/ParseTable.h"
#include "effects/SceneFixture.h"
#include "resources/TextureBuffer.h"

using namespace scene_test;

namespace
{

using parse_test::InitFailure;

// A valid index lies in 0..size - 1. The table shows the first bad index being named in the
// failure message. Using the largest int32_t checks that the bound test does not overflow.
TEST(Transition_CrossfadeInit, IndicesMustNameBuffersOfTheDriver)
{
    CDemo demo;
    demo.textureBuffers = {nullptr, nullptr}; // only the indices matter here
    const struct
    {
        int32_t first, second;
        const char* failure;
    } table[] = {
        {0, 1, "no failure"},
        {1, 1, "no failure"},
        {-1, 0, "Transition_Crossfade \"xfade\": texture01 -1 is outside 0..1"},
        {0, 2, "Transition_Crossfade \"xfade\": texture02 2 is outside 0..1"},
        {1, 2147483647, "Transition_Crossfade \"xfade\": texture02 2147483647 is outside 0..1"},
    };
    for (const auto& row : table)
    {
        Transition_Crossfade fade(&demo);
        fade.name = "xfade";
        fade.texture01 = row.first;
        fade.texture02 = row.second;
        EXPECT_EQ(InitFailure(fade), row.failure) << row.first << ", " << row.second;
    }
    demo.textureBuffers.clear();
}

struct Channels
{
    double r, g, b;
};

class CrossfadeGl : public SceneGl
{
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each buffer is a kSide × kSide square on the fixture's texture target, so the same tests
        // run on both targets.
        for (int i = 0; i < 2; ++i)
            demo.textureBuffers.push_back(new CTextureBuffer(kSide, kSide, demo.textureTarget));
        // Buffer 0: red left, green right. Buffer 1: blue below, white above.
        Copy({{0, 0, 0.5f, 1, 1, 0, 0}, {0.5f, 0, 1, 1, 0, 1, 0}}, 0);
        Copy({{0, 0, 1, 0.5f, 0, 0, 1}, {0, 0.5f, 1, 1, 1, 1, 1}}, 1);
        // Something else on screen, which the crossfade must wipe.
        StartFrame(0.3f, 0.6f, 0.9f);
    }

    void Copy(const std::vector<demo_test::PaintEffect::Patch>& patches, int32_t index)
    {
        // The frame is cleared and painted first, and only then copied. The copy takes whatever is
        // on screen into buffer index.
        StartFrame();
        demo_test::PaintEffect paint(&demo, "paint", patches);
        paint.Render(0);
        System_Rendertotexture copy(&demo);
        copy.texture = index;
        copy.Init();
        copy.Render(0);
    }

    Transition_Crossfade& Fade(float alpha, int32_t first = 0, int32_t second = 1)
    {
        fade = std::make_unique<Transition_Crossfade>(&demo);
        fade->name = "xfade";
        // Alpha is set as a plain value. Each call replaces the previous fade, so earlier
        // references stop being valid.
        fade->alpha.value = alpha;
        fade->texture01 = first;
        fade->texture02 = second;
        EXPECT_TRUE(fade->Init());
        return *fade;
    }

    static ::testing::AssertionResult Mix(int x, int y, const Channels& first, const Channels& second, double a)
    {
        // The first buffer is weighted by the clamped alpha. At a = 0 only the second buffer
        // shows, and at a = 1.5 only the first.
        const double w = std::clamp(a, 0.0, 1.0);
        const Rgb expected{int(std::lround(255 * (first.r * w + second.r * (1 - w)))),
                           int(std::lround(255 * (first.g * w + second.g * (1 - w)))),
                           int(std::lround(255 * (first.b * w + second.b * (1 - w))))};
        const Rgb got = demo_test::ReadPixel(GL_BACK, x, y);
        if (Near(got, expected, 2))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") alpha " << a << ": got " << Show(got)
                                             << ", expected " << Show(expected);
    }

    std::unique_ptr<Transition_Crossfade> fade;
};

const Channels kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

TEST_P(CrossfadeGl, MixesTheTwoBuffersByAlphaEverywhere)
{
    for (double a : {0.0, 0.25, 0.5, 1.0, 1.5, -0.5})
    {
        StartFrame(0.3f, 0.6f, 0.9f);
        Fade(float(a)).Render(0);
        // The probes sit in the four quadrants, where buffer 0 splits left from right and buffer 1
        // splits bottom from top.
        EXPECT_TRUE(Mix(128, 128, kRed, kBlue, a));
        EXPECT_TRUE(Mix(384, 128, kGreen, kBlue, a));
        EXPECT_TRUE(Mix(128, 384, kRed, kWhite, a));
        EXPECT_TRUE(Mix(384, 384, kGreen, kWhite, a));
        // The corners too: the quad covers the whole process area.
        EXPECT_TRUE(Mix(0, 0, kRed, kBlue, a));
        EXPECT_TRUE(Mix(kSide - 1, kSide - 1, kGreen, kWhite, a));
    }
}

TEST_P(CrossfadeGl, OneBufferForBothShowsThatBufferAtAnyAlpha)
{
    for (float a : {0.0f, 0.3f, 1.0f})
    {
        StartFrame();
        // When both indices name buffer 1, every weight mixes blue with blue or white with white,
        // so alpha has no visible effect.
        Fade(a, 1, 1).Render(0);
        EXPECT_TRUE(Mix(128, 128, kBlue, kBlue, a));
        EXPECT_TRUE(Mix(384, 384, kWhite, kWhite, a));
    }
}

TEST_P(CrossfadeGl, AlphaFollowsTheEffectTime)
{
    Transition_Crossfade& f = Fade(0);
    Block curve("= curve(\"Linear\") { value = (0, 1) value = (2000, 0) }");
    curve.tokenizer.ReadCurveParam(&f.alpha);
    f.begin = 8000;
    f.relativeTiming = true;
    // The curve falls from 1 to 0 over 2000 ms. At 500 ms into the effect alpha is 1 - 500 / 2000
    // = 0.75. Absolute time 500 below gives the same value.
    f.Render(8500);
    EXPECT_TRUE(Mix(128, 128, kRed, kBlue, 0.75));
    StartFrame();
    f.relativeTiming = false;
    f.Render(500);
    EXPECT_TRUE(Mix(128, 128, kRed, kBlue, 0.75));
}

TEST_P(CrossfadeGl, LeavesUnitZeroActiveAndTheCombinerOfUnitOne)
{
    glLoadIdentity();
    glTranslatef(0, 0, -2);
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    demo.scissorActive = true; // not consulted
    // Alpha 1.5 acts as 1, so only buffer 0 shows. The checks after this describe the state left
    // behind: unit 0 active, both targets disabled and the modelview matrix untouched.
    Fade(1.5f).Render(0);
    EXPECT_TRUE(Mix(128, 128, kRed, kBlue, 1));

    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    const bool rectangle = demo.textureTarget != GL_TEXTURE_2D;
    const std::array<float, 16> scaled{float(kSide), 0, 0, 0, 0, float(kSide), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The buffers are not unbound: on the rectangle target both units keep their scale.
    glMatrixMode(GL_TEXTURE);
    EXPECT_EQ(Matrix(GL_TEXTURE_MATRIX), rectangle ? scaled : identity);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_EQ(Matrix(GL_TEXTURE_MATRIX), rectangle ? scaled : identity);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE_ARB);
    GLint combine = 0, source0 = 0, source1 = 0, source2 = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, &combine);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, &source0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, &source1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, &source2);
    // In GL_INTERPOLATE_ARB the result is source0 × source2 + source1 × (1 - source2). The output
    // of unit 0 (texture01) is therefore weighted by the constant colour, which holds alpha.
    EXPECT_EQ(combine, GL_INTERPOLATE_ARB);
    EXPECT_EQ(source0, GL_PREVIOUS_ARB);
    EXPECT_EQ(source1, GL_TEXTURE);
    EXPECT_EQ(source2, GL_CONSTANT_ARB);
    std::array<float, 4> colour{};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour.data());
    // The requested 1.5 is stored as 1, because the texture environment colour is clamped to 0..1.
    EXPECT_EQ(colour, (std::array<float, 4>{1, 1, 1, 1})); // clamped when set
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Targets, CrossfadeGl, testing::Values(false, true), TargetLabel);

} // namespace

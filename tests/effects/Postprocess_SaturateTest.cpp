/*
 * Runs Postprocess_Saturate over a flat grey picture or red and blue halves on both texture
 * targets, and compares read-back pixels within a tolerance of 2. The tests tabulate the result
 * for several index values and show that the result adds the clear colour. They also check the
 * texture units, texture matrix and blend state the effect leaves, and that a scissor box limits
 * only the final draw.
 */
#include "effects/PostEffectFixture.h"
#include "effects/screen/Postprocess_Saturate.h"
#include "effects/screen/System_Scissor.h"

using namespace post_test;

namespace
{

const std::vector<PaintEffect::Patch> kGrey = {{0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.2f, 0.2f}};
const std::vector<PaintEffect::Patch> kRedAndBlue = {
    {0.0f, 0.0f, 0.5f, 1.0f, 1, 0, 0},
    {0.5f, 0.0f, 1.0f, 1.0f, 0, 0, 1},
};

class SaturateGl : public PostEffectGl
{
};

TEST_P(SaturateGl, IndexBurnsTowardsWhiteOverABlackClear)
{
    // A + B with B = s^3 + (1 - s^3) * s * A over black.
    const struct
    {
        const char* index;
        const std::vector<PaintEffect::Patch>* picture;
        Rgb left, right;
    } table[] = {
        {"0", &kRedAndBlue, {255, 0, 0}, {0, 0, 255}},
        {"1", &kRedAndBlue, {255, 255, 255}, {255, 255, 255}},
        {"0.5", &kGrey, {105, 105, 105}, {105, 105, 105}},
        {"0.5", &kRedAndBlue, {255, 32, 32}, {32, 32, 255}},
    };
    // Worked for s = 0.5 and grey 0.2: s^3 = 0.125, B = 0.125 + 0.875 * 0.5 * 0.2 = 0.2125, A + B
    // = 0.4125, which gives 105. A zero channel gives B = 0.125, which gives 32, and a full
    // channel clamps at 255. With s = 1, B = 1 and everything turns white.
    for (const auto& row : table)
    {
        auto saturate = Make<Postprocess_Saturate>(std::string("index = ") + row.index);
        StartFrame(*row.picture);
        saturate->Render(10);
        // Middle, bottom-left and top-right corners of the left half, so the whole left half is
        // covered, not just its middle.
        for (const auto& [x, y] : {std::pair{W / 8, H / 2}, std::pair{1, 1}, std::pair{W / 2 - 1, H - 1}})
            EXPECT_TRUE(demo_test::Near(At(x, y), row.left, 2))
                << row.index << " at " << x << "," << y << ": " << demo_test::Show(At(x, y));
        EXPECT_TRUE(demo_test::Near(At(W * 7 / 8, H / 2), row.right, 2))
            << row.index << ": " << demo_test::Show(At(W * 7 / 8, H / 2));
    }
}

TEST_P(SaturateGl, ResultFollowsTheClearColour)
{
    auto saturate = Make<Postprocess_Saturate>("index = 0");
    StartFrame(kGrey);
    // The clear colour is changed after the picture is painted; with index 0 the grey 0.2 gains
    // the clear's 0.2 red, giving 0.4 (102), while green and blue stay at 51.
    glClearColor(0.2f, 0, 0, 0);
    saturate->Render(10);
    EXPECT_TRUE(demo_test::Near(At(W / 2, H / 2), {102, 51, 51}, 2)) << demo_test::Show(At(W / 2, H / 2));
}

TEST_P(SaturateGl, LeavesUnitOneAddingAndUnitZeroActive)
{
    auto saturate = Make<Postprocess_Saturate>("index = 0.5");
    StartFrame(kGrey);
    glTranslatef(0, 5, 0);
    saturate->Render(10);
    GLint active = 0, mode = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // Unit 1 is left in GL_ADD mode with its target disabled.
    EXPECT_EQ(mode, GL_ADD);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    if (demo.textureTarget != GL_TEXTURE_2D)
    {
        // Nothing unbinds, so the buffers' scale stays in unit 1's texture matrix.
        GLfloat texture[16];
        glGetFloatv(GL_TEXTURE_MATRIX, texture);
        // On the rectangle target the first diagonal entry equals the frame width W.
        EXPECT_FLOAT_EQ(texture[0], static_cast<float>(W));
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLfloat colour[4], modelView[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    // The effect must keep the caller's translation and leave blending off with depth testing on.
    EXPECT_FLOAT_EQ(modelView[13], 5.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_P(SaturateGl, ScissorBoxLimitsOnlyTheFinalDraw)
{
    auto box = Make<System_Scissor>("x = 0.25 y = 0.25 width = 0.5 height = 0.5 status = true");
    auto saturate = Make<Postprocess_Saturate>("index = 1");
    StartFrame(kRedAndBlue);
    box->Render(10);
    saturate->Render(10);
    // Index 1 inside the box gives white.
    EXPECT_TRUE(demo_test::Near(At(W / 2, H / 2), {255, 255, 255}, 2));
    // Outside the box the clears left the clear colour.
    EXPECT_TRUE(demo_test::Near(At(W / 8, H / 8), {0, 0, 0}, 0));
    EXPECT_TRUE(demo_test::Near(At(W * 7 / 8, H * 7 / 8), {0, 0, 0}, 0));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// One instance per entry of kTargets, named by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, SaturateGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace

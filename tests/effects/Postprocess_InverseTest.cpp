/*
 * Paints red and green halves with a dark grey square, runs Postprocess_Inverse over them on both
 * texture targets, and reads the back buffer. It checks that each colour becomes its complement
 * whatever alpha is, and that two inversions give the frame back exactly. It also checks which GL
 * state the effect leaves for the next effect, and that a System_Scissor rendered first confines
 * the inversion to its box.
 */
#include "effects/PostEffectFixture.h"
#include "effects/screen/Postprocess_Inverse.h"
#include "effects/screen/System_Scissor.h"

using namespace post_test;

namespace
{

// Red left half, green right half, a grey square in the middle.
const std::vector<PaintEffect::Patch> kPicture = {
    {0.0f, 0.0f, 0.5f, 1.0f, 1, 0, 0},
    {0.5f, 0.0f, 1.0f, 1.0f, 0, 1, 0},
    {0.375f, 0.375f, 0.625f, 0.625f, 0.2f, 0.2f, 0.2f},
};

class InverseGl : public PostEffectGl
{
};

TEST_P(InverseGl, RedTurnsCyanWhateverTheAlpha)
{
    // The result is the same for alpha 0, 0.5 and 1, so alpha does not weight the inversion.
    for (const char* alpha : {"0", "0.5", "1"})
    {
        auto inverse = Make<Postprocess_Inverse>(std::string("alpha = ") + alpha);
        StartFrame(kPicture);
        inverse->Render(10);
        EXPECT_TRUE(Same(At(W / 8, H / 8), {0, 255, 255})) << alpha << " " << demo_test::Show(At(W / 8, H / 8));
        EXPECT_TRUE(Same(At(W * 7 / 8, H * 7 / 8), {255, 0, 255})) << alpha;
        // Grey 0.2 is 51, and its inversion is 255 - 51 = 204.
        EXPECT_TRUE(Same(At(W / 2, H / 2), {204, 204, 204})) << alpha;
        // Corners too: the copy lands texel for texel.
        EXPECT_TRUE(Same(At(0, 0), {0, 255, 255})) << alpha;
        EXPECT_TRUE(Same(At(W - 1, H - 1), {255, 0, 255})) << alpha;
    }
}

TEST_P(InverseGl, TwoInversionsGiveTheFrameBackExactly)
{
    auto first = Make<Postprocess_Inverse>("alpha = 1");
    // The second inversion has a different alpha; alpha has no effect on the inversion, so the
    // pair must still cancel.
    auto second = Make<Postprocess_Inverse>("alpha = 0.3");
    StartFrame(kPicture);
    const std::vector<Rgb> before = Frame();
    first->Render(10);
    second->Render(10);
    const std::vector<Rgb> after = Frame();
    std::size_t differing = 0;
    // Counts every pixel that differs, so a single off-by-one texel fails the test.
    for (std::size_t i = 0; i < before.size(); ++i)
        differing += Same(before[i], after[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

TEST_P(InverseGl, LeavesItsStateForTheNextEffect)
{
    // Linear from 0 to 1 over 100, so at time 25 alpha is 0.25 and shows up in the current
    // colour's alpha.
    auto inverse = Make<Postprocess_Inverse>("alpha = curve(\"Linear\") { value = (0, 0) value = (100, 1) }");
    StartFrame(kPicture);
    // A translation made before Render must still be in the modelview matrix afterwards.
    glTranslatef(3, 0, 0);
    inverse->Render(25);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 0.25f);
    GLint logicOp = 0, matrixMode = 0, blendSrc = 0, blendDst = 0;
    glGetIntegerv(GL_LOGIC_OP_MODE, &logicOp);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    // The logic op mode stays copy-inverted, but the logic op itself is disabled again.
    EXPECT_EQ(logicOp, GL_COPY_INVERTED);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[12], 3.0f);
    GLint bound = 0;
    glGetIntegerv(demo.textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB,
                  &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), inverse->textureBuffer->textureId);
}

TEST_P(InverseGl, ScissorFlagLimitsTheInversionToTheBox)
{
    // Box from a quarter to three quarters of the frame on both axes.
    auto box = Make<System_Scissor>("x = 0.25 y = 0.25 width = 0.5 height = 0.5 status = true");
    auto inverse = Make<Postprocess_Inverse>("alpha = 1");
    StartFrame(kPicture);
    box->Render(10);
    inverse->Render(10);
    EXPECT_TRUE(Same(At(W * 3 / 8, H * 3 / 10), {0, 255, 255}));
    EXPECT_TRUE(Same(At(W * 5 / 8, H * 7 / 10), {255, 0, 255}));
    EXPECT_TRUE(Same(At(W / 8, H / 8), {255, 0, 0}));
    EXPECT_TRUE(Same(At(W * 7 / 8, H * 7 / 8), {0, 255, 0}));
    // Column W / 4 - 1 lies just left of the box and keeps its red; column W / 4 is the box's
    // first column and is inverted.
    EXPECT_TRUE(Same(At(W / 4 - 1, H / 2), {255, 0, 0}));
    EXPECT_TRUE(Same(At(W / 4, H / 2), {0, 255, 255}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

INSTANTIATE_TEST_SUITE_P(Targets, InverseGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace

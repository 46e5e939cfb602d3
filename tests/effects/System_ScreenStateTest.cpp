/*
 * Checks System_ClearFramebuffer and System_Setviewport. Constructors, Init and Parse are tried
 * without GL first, then the rest runs in a fixture that opens a 320 × 240 window. The clear is
 * built from three flags and three values: Init folds the flags into clearMask, and Render sets
 * the clear values and clears with that mask, so an empty mask still updates the values. The
 * viewport effect sets a viewport of its width and height at the origin and leaves the matrices
 * alone. The windowed tests read back GL state and pixels to confirm these.
 */
#include <gtest/gtest.h>

#include "effects/ParseTable.h"
#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Setviewport.h"
#include "runtime/DemoFixture.h"

using namespace demo_test;

namespace
{

using parse_test::Block;

TEST(System_ClearFramebuffer, ValueConstructorStoresItsValues)
{
    CDemo demo;
    // Arguments in order: the colour, stencil and depth flags, then the colour, stencil and depth
    // values.
    System_ClearFramebuffer clear(&demo, true, false, true, CColor(0.1f, 0.2f, 0.3f, 0.4f), -5, 0.25f);
    EXPECT_EQ(clear.name, "");
    EXPECT_TRUE(clear.clearColor);
    EXPECT_FALSE(clear.clearStencil);
    EXPECT_TRUE(clear.clearDepth);
    EXPECT_EQ(clear.colorValue, CColor(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(clear.colorValue.a, 0.4f);
    EXPECT_EQ(clear.stencilValue, -5);
    EXPECT_FLOAT_EQ(clear.depthValue, 0.25f);
}

TEST(System_ClearFramebuffer, InitBuildsTheMaskFromTheFlags)
{
    CDemo demo;
    const struct
    {
        bool colour, stencil, depth;
        GLbitfield mask;
    } table[] = {{false, false, false, 0},
                 {true, false, false, 0x4000},
                 {false, true, false, 0x400},
                 {false, false, true, 0x100},
                 {true, true, true, 0x4500}};
    // Each flag contributes its own bit. With all three set, the mask is their OR: 0x4000 | 0x400
    // | 0x100 gives 0x4500.
    for (const auto& row : table)
    {
        System_ClearFramebuffer clear(&demo, row.colour, row.stencil, row.depth, CColor(), 0, 1.0f);
        EXPECT_TRUE(clear.Init());
        EXPECT_EQ(clear.clearMask, row.mask);
    }
}

TEST(System_ClearFramebuffer, ParseReadsItsKeysAndOmittedOnesKeepTheirValues)
{
    CDemo demo;
    System_ClearFramebuffer clear(&demo);
    EXPECT_EQ(clear.colorValue, CColor(1, 1, 1));
    // Keys shared by all effects, such as begin, end and layer, are accepted alongside the clear's
    // own. The closing brace ends the block.
    Block full("name = \"wipe\" begin = 0 end = 100 layer = 1 clearColor = true clearStencil = false "
               "clearDepth = true colorValue = (0.2, 0.4, 0.6) stencilValue = -1 depthValue = 0.5 }");
    EXPECT_TRUE(clear.Parse(full.tokenizer));
    EXPECT_EQ(clear.name, "wipe");
    EXPECT_TRUE(clear.clearColor);
    EXPECT_TRUE(clear.clearDepth);
    EXPECT_EQ(clear.colorValue, CColor(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(clear.stencilValue, -1);
    EXPECT_FLOAT_EQ(clear.depthValue, 0.5f);

    // A second object, so omitted keys show the constructor defaults rather than values left by
    // the first parse.
    System_ClearFramebuffer partial(&demo);
    Block missing("clearColor = true stencilValue = 3 }");
    EXPECT_TRUE(partial.Parse(missing.tokenizer));
    EXPECT_TRUE(partial.clearColor);
    EXPECT_FALSE(partial.clearStencil);
    EXPECT_FALSE(partial.clearDepth);
    EXPECT_EQ(partial.colorValue, CColor(1, 1, 1));
    EXPECT_FLOAT_EQ(partial.depthValue, 1.0f);
}

TEST(System_Setviewport, ParseReadsSizesAndAnOmittedOneIsZero)
{
    CDemo demo;
    System_Setviewport viewport(&demo);
    Block block("width = -1 height = 240 }");
    EXPECT_TRUE(viewport.Parse(block.tokenizer));
    // -1 read into the unsigned 32-bit width wraps to 4294967295.
    EXPECT_EQ(viewport.width, 4294967295u);
    EXPECT_EQ(viewport.height, 240u);
    System_Setviewport partial(&demo);
    Block missing("width = 320 }");
    EXPECT_TRUE(partial.Parse(missing.tokenizer));
    EXPECT_EQ(partial.width, 320u);
    EXPECT_EQ(partial.height, 0u);
}

class ScreenState : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display, every windowed test is skipped rather than failed.
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        // Message boxes go to the recorder during the test and are detached again in TearDown.
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(demo.window->Create(320, 240, false, 32, "vexlor test"));
    }
    void TearDown() override { platform::SetMessageBoxes(nullptr); }
    RecordingBoxes boxes;
    CDemo demo;
};

TEST_F(ScreenState, ClearSetsItsValuesAndWipesTheColourWithAlphaZero)
{
    System_ClearFramebuffer clear(&demo, true, false, true, CColor(0.2f, 0.4f, 0.6f, 1.0f), 3, 0.25f);
    clear.Init();
    // Scissoring is off, so the clear's reach depends on the effect alone.
    glDisable(GL_SCISSOR_TEST);
    clear.Render(0);
    GLfloat colour[4];
    GLfloat depth = 0;
    GLint stencil = 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[1], 0.4f);
    EXPECT_FLOAT_EQ(colour[2], 0.6f);
    // Alpha reads back 0 although 1 was given, because Render clears the colour with alpha zero.
    EXPECT_FLOAT_EQ(colour[3], 0.0f);
    EXPECT_FLOAT_EQ(depth, 0.25f);
    // The stencil value is set even though clearStencil is off.
    EXPECT_EQ(stencil, 3);
    // The whole buffer, not only the viewport.
    glViewport(0, 0, 10, 10);
    clear.Render(0);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{300, 200}})
    {
        const Rgb got = ReadPixel(GL_BACK, x, y);
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, with 2 of tolerance for rounding.
        EXPECT_TRUE(Near(got, {51, 102, 153}, 2)) << Show(got);
    }
    float z = 0;
    glReadPixels(160, 120, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &z);
    EXPECT_NEAR(z, 0.25f, 1e-3);
}

TEST_F(ScreenState, EmptyMaskStillSetsTheValuesAndClearsNothing)
{
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    System_ClearFramebuffer clear(&demo, false, false, false, CColor(1, 0, 0, 1), 0, 1.0f);
    clear.Init();
    clear.Render(0);
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    // The green from the earlier glClear survives, because a zero mask clears nothing.
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 100, 100), {0, 255, 0}));
}

TEST_F(ScreenState, ScissorTestLimitsTheClear)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test is on before Render, and the clear honours it: (50, 50) inside the box
    // turns white, while (200, 200) stays black.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 100, 100);
    System_ClearFramebuffer clear(&demo, true, false, false, CColor(1, 1, 1, 1), 0, 1.0f);
    clear.Init();
    clear.Render(0);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 50, 50), {255, 255, 255}));
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 200, 200), {0, 0, 0}));
}

TEST_F(ScreenState, ViewportsSetTheirSizesAndLeaveTheMatrices)
{
    // Marks the projection matrix. projection[12] still being 4 at the end proves the viewport
    // effect does not reset it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(4, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    const struct
    {
        uint32_t width, height;
    } sizes[] = {{320, 240}, {160, 120}, {1024, 768}, {1, 1}};
    for (const auto& s : sizes)
    {
        System_Setviewport viewport(&demo, s.width, s.height);
        viewport.Render(12345);
        GLint v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(v[0], 0);
        EXPECT_EQ(v[1], 0);
        EXPECT_EQ(v[2], static_cast<GLint>(s.width));
        EXPECT_EQ(v[3], static_cast<GLint>(s.height));
    }
    // A "negative" size is refused by GL; the viewport stays.
    System_Setviewport wrapped(&demo, 4294967295u, 100);
    wrapped.Render(0);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], 1);
    // Empties the error queue the rejected call filled.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_DOUBLE_EQ(projection[12], 4.0);
}

} // namespace

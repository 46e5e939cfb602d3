/*
 * Checks the screen-state effects System_Rendertotexture, System_Scissor and System_SetStencil
 * against a live GL frame. The fixture gives the demo four texture buffers of the process size, so
 * valid buffer indices are 0..3. A test paints the frame with StartFrame and runs effects through
 * Render. It then clears to blue and draws a buffer back over the area with ShowBuffer to see what
 * the copy held. System_Scissor sets the GL box and the demo's scissorActive flag but leaves the
 * GL test off. System_SetStencil switches the flag and the GL test together, so the tests combine
 * them to see which one governs clipping.
 */
#include <array>

#include "effects/PostEffectFixture.h"
#include "effects/screen/FullFrame.h"
#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Rendertotexture.h"
#include "effects/screen/System_Scissor.h"
#include "effects/screen/System_SetStencil.h"

using namespace post_test;

namespace
{

// A single full-area patch, read back as pure red at corners and centre below.
const std::vector<PaintEffect::Patch> kRed = {{0.0f, 0.0f, 1.0f, 1.0f, 1, 0, 0}};

class SystemStateGl : public PostEffectGl
{
protected:
    void SetUp() override
    {
        PostEffectGl::SetUp();
        // A skipped or failed base SetUp leaves no context to make buffers in, so nothing more is
        // done.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Exactly four buffers, which is why Init rejects any index past 3 below.
        for (int i = 0; i < 4; ++i)
            demo.textureBuffers.push_back(new CTextureBuffer(W, H, demo.textureTarget));
    }

    // A later draw of buffer index over the whole process area.
    void ShowBuffer(std::size_t index)
    {
        BeginOrtho(W, H);
        // Depth testing is off for the quad so nothing drawn earlier can hide it, and is switched
        // back on afterwards.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        demo.textureBuffers[index]->Bind();
        DrawFullQuad(W, H);
        demo.textureBuffers[index]->Unbind();
        glEnable(GL_DEPTH_TEST);
        EndOrtho();
    }

    void ClearTo(float r, float g, float b)
    {
        // Clears colour and depth but not stencil, to the given colour, stencil 0 and depth 1.
        System_ClearFramebuffer clear(&demo, true, false, true, CColor(r, g, b), 0, 1.0f);
        clear.Init();
        clear.Render(0);
    }

    std::array<GLint, 4> Box() const
    {
        std::array<GLint, 4> box{};
        glGetIntegerv(GL_SCISSOR_BOX, box.data());
        return box;
    }
};

TEST_P(SystemStateGl, CopyFillsTheBufferThatALaterDrawShows)
{
    auto copy = Make<System_Rendertotexture>("texture = 2");
    // Once Make returns, buffer already points at the demo's third buffer.
    EXPECT_EQ(copy->buffer, demo.textureBuffers[2]);
    StartFrame(kRed);
    // Render copies the frame into that buffer's texture. It leaves the texture bound but its
    // target disabled, as the next checks show.
    copy->Render(10);
    GLint bound = 0;
    glGetIntegerv(demo.textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB,
                  &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), demo.textureBuffers[2]->textureId);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    ClearTo(0, 0, 1);
    ShowBuffer(2);
    // Red at both corners and the centre means the copy spans the whole process area.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{W / 2, H / 2}, std::pair{W - 1, H - 1}})
        EXPECT_TRUE(Same(At(x, y), {255, 0, 0})) << x << "," << y << " " << demo_test::Show(At(x, y));
    // The copy lasts into later frames.
    StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 0, 1, 0}});
    ShowBuffer(2);
    EXPECT_TRUE(Same(At(W / 2, H / 2), {255, 0, 0}));
}

TEST_P(SystemStateGl, CopyTakesTheWholeAreaWhileTheScissorTestIsOn)
{
    auto box = Make<System_Scissor>("x = 0.25 y = 0.25 width = 0.5 height = 0.5 status = false");
    auto on = Make<System_SetStencil>("scissor = true");
    auto off = Make<System_SetStencil>("scissor = false");
    auto copy = Make<System_Rendertotexture>("texture = 0");
    StartFrame(kRed);
    box->Render(10);
    on->Render(10);
    copy->Render(10);
    off->Render(10);
    ClearTo(0, 0, 1);
    ShowBuffer(0);
    // W / 8, H / 8 lies outside the box from 0.25 to 0.75. Red there shows the copy took the full
    // area while the scissor test was on.
    EXPECT_TRUE(Same(At(W / 8, H / 8), {255, 0, 0}));
    EXPECT_TRUE(Same(At(W / 2, H / 2), {255, 0, 0}));
}

TEST_P(SystemStateGl, BufferIndexOutsideTheDriversBuffersIsAnInitError)
{
    for (const char* index : {"-1", "4", "2147483647"})
    {
        System_Rendertotexture copy(&demo);
        Block block(std::string("name = \"grab\" texture = ") + index + " }");
        // Parse accepts any integer. The range is checked only in Init, which throws a std::string
        // naming the effect and the allowed range.
        ASSERT_TRUE(copy.Parse(block.tokenizer));
        try
        {
            copy.Init();
            ADD_FAILURE() << index << " accepted";
        }
        catch (const std::string& message)
        {
            EXPECT_EQ(message, std::string("System_Rendertotexture \"grab\": texture ") + index + " is outside 0..3");
        }
    }
}

TEST_P(SystemStateGl, ScissorBoxIsTruncatedFractionsOfTheProcessSize)
{
    // Each edge is the fraction times the process size, truncated toward zero. 0.33333334 × 1024 =
    // 341.33 gives 341, and -0.1 × 1024 = -102.4 gives -102, not the -103 that flooring would
    // give.
    const struct
    {
        const char* keys;
        int32_t width, height;
        std::array<GLint, 4> box;
    } table[] = {
        {"x = 0.25 y = 0.25 width = 0.5 height = 0.5", 1024, 512, {256, 128, 512, 256}},
        {"x = 0.33333334 y = 0 width = 1 height = 1", 1024, 512, {341, 0, 1024, 512}},
        {"x = -0.1 y = -0.1 width = 0.3 height = 0.3", 1024, 512, {-102, -51, 307, 153}},
        {"x = 0 y = 0 width = 1 height = 1", 640, 480, {0, 0, 640, 480}},
    };
    for (const auto& row : table)
    {
        auto scissor = Make<System_Scissor>(std::string(row.keys) + " status = true");
        // Overriding the process size after Make lets one effect be tried at several sizes.
        scissor->processWidth = row.width;
        scissor->processHeight = row.height;
        demo.scissorActive = false;
        scissor->Render(10);
        EXPECT_EQ(Box(), row.box) << row.keys;
        EXPECT_TRUE(demo.scissorActive);
        // status = true sets only the flag; the GL scissor test stays off.
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

TEST_P(SystemStateGl, ScissorWithStatusFalseMovesTheBoxAndClearsTheFlag)
{
    auto scissor = Make<System_Scissor>("x = 0 y = 0 width = 0.5 height = 0.5 status = false");
    demo.scissorActive = true;
    scissor->Render(10);
    EXPECT_FALSE(demo.scissorActive);
    EXPECT_EQ(Box(), (std::array<GLint, 4>{0, 0, W / 2, H / 2}));

    // GL refuses a negative size and keeps the box; the flag is set all the same.
    auto negative = Make<System_Scissor>("x = 0.5 y = 0.5 width = -0.5 height = 0.5 status = true");
    negative->Render(10);
    // Empties the GL error queue left by the rejected glScissor.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    EXPECT_TRUE(demo.scissorActive);
    EXPECT_EQ(Box(), (std::array<GLint, 4>{0, 0, W / 2, H / 2}));
}

TEST_P(SystemStateGl, ScissorFollowsItsCurvesAtTheEffectTime)
{
    auto scissor = Make<System_Scissor>("begin = 1000 relativeTiming = true x = 0 y = 0 "
                                        "width = curve(\"Linear\") { value = (0, 0.25) value = (1000, 0.75) } "
                                        "height = 1 status = true");
    // With relativeTiming, the curve reads time since begin: 1500 - 1000 = 500, halfway from 0.25
    // to 0.75. The width is then 0.5 and the box W / 2 wide.
    scissor->Render(1500);
    EXPECT_EQ(Box()[2], W / 2);
}

TEST_P(SystemStateGl, SetStencilSwitchesTheFlagAndTheTestButNotTheBox)
{
    auto on = Make<System_SetStencil>("scissor = true");
    auto off = Make<System_SetStencil>("scissor = false");
    // A box of its own, so it shows that neither effect changes the box.
    glScissor(10, 20, 30, 40);
    on->Render(0);
    EXPECT_TRUE(demo.scissorActive);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(Box(), (std::array<GLint, 4>{10, 20, 30, 40}));
    // While the test is on it clips clears too.
    ClearTo(0, 1, 0);
    // (15, 25) lies inside the box from (10, 20) of size 30 × 40; (100, 100) lies outside it.
    EXPECT_TRUE(Same(At(15, 25), {0, 255, 0}));
    EXPECT_FALSE(Same(At(100, 100), {0, 255, 0}));
    off->Render(0);
    EXPECT_FALSE(demo.scissorActive);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Runs every test once for each texture target in kTargets.
INSTANTIATE_TEST_SUITE_P(Targets, SystemStateGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace

/*
 * Checks that the demo's EndFrame, which may skip copying the process area into the render
 * texture, leaves exactly what the full frame end leaves. Each scenario paints a frame and applies
 * one leftover state change. Then either EndFrame or FullFrameEnd runs, and Take reads back
 * colour, depth and a list of GL state, and both runs must match. The render texture is first
 * filled with a mark, so whether its texels still hold the mark afterwards shows whether the copy
 * was skipped. The suite runs with a 320x240 rectangle target and with a 512x512 power-of-two
 * target.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "runtime/DemoFixture.h"
#include "support/GlTest.h"

using namespace demo_test;

namespace
{

// The frame end as the full pass draws it: the process area copied into the
// render texture and drawn back as one quad over the window.
void FullFrameEnd(CDemo& demo)
{
    // The copy comes first, while the process-area drawing is still in the back buffer. Then the
    // texture is drawn over the whole window with corners (0,0) to (1,1) and a white colour.
    demo.renderTexture->CopyFramebuffer();
    demo.renderViewport->Render(demo.currentTime);
    const int w = static_cast<int>(demo.renderWidth);
    const int h = static_cast<int>(demo.renderHeight);
    BeginOrtho(w, h);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    demo.renderTexture->Bind();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(0, 0);
    glTexCoord2i(0, 1);
    glVertex2i(0, h);
    glTexCoord2i(1, 1);
    glVertex2i(w, h);
    glTexCoord2i(1, 0);
    glVertex2i(w, 0);
    glEnd();
    demo.renderTexture->Unbind();
    EndOrtho();
    // The frame's perspective and a current model-view matrix are restored last. Take compares
    // that state too.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(1.333f), 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
}

// Colour is kept as RGBA bytes and depth as 16-bit values, and the queried state is flattened into
// doubles. Each is compared as a whole vector.
struct Capture
{
    std::vector<unsigned char> colour;
    std::vector<unsigned short> depth;
    std::vector<double> state;
};

// values is sized for the largest query, a 16-entry matrix. Only the first count entries are
// appended, so shorter queries add no leftover zeros.
void Add(std::vector<double>& state, GLenum name, int count)
{
    double values[16] = {};
    glGetDoublev(name, values);
    state.insert(state.end(), values, values + count);
}

Capture Take(int w, int h)
{
    Capture c;
    c.colour.resize(std::size_t(w) * h * 4);
    c.depth.resize(std::size_t(w) * h);
    // Alignment 1 packs rows tightly, so the buffers sized w*h*4 and w*h match what glReadPixels
    // writes for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, c.colour.data());
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, c.depth.data());
    // Everything the frame end sets or the next frame could see of it.
    for (const auto& [name, count] : std::vector<std::pair<GLenum, int>>{
             {GL_VIEWPORT, 4}, {GL_PROJECTION_MATRIX, 16}, {GL_MODELVIEW_MATRIX, 16}, {GL_MATRIX_MODE, 1},
             {GL_MODELVIEW_STACK_DEPTH, 1}, {GL_PROJECTION_STACK_DEPTH, 1}, {GL_ACTIVE_TEXTURE_ARB, 1},
             {GL_TEXTURE_BINDING_2D, 1}, {GL_TEXTURE_BINDING_RECTANGLE_ARB, 1}, {GL_TEXTURE_MATRIX, 16},
             {GL_BLEND_SRC, 1}, {GL_BLEND_DST, 1}, {GL_CURRENT_COLOR, 4}, {GL_CURRENT_TEXTURE_COORDS, 4},
             {GL_COLOR_WRITEMASK, 4}, {GL_DEPTH_WRITEMASK, 1}, {GL_DEPTH_FUNC, 1}})
        Add(c.state, name, count);
    // Enable flags are appended as 0 or 1 after the queried values.
    for (const GLenum cap : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_RECTANGLE_ARB), GLenum(GL_BLEND),
                             GLenum(GL_DEPTH_TEST), GLenum(GL_SCISSOR_TEST)})
        c.state.push_back(glIsEnabled(cap));
    return c;
}

// leave runs after the frame's drawing and before the frame end, in place of whatever the last
// effect left set.
struct Scenario
{
    const char* label;
    std::function<void()> leave;  // the state the last effect leaves
    bool inPlace;                 // whether the copy can be skipped
    bool rectangleOnly = false;   // ... with the rectangle target only
};

class FrameEnd : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        // The parameter picks the target: true gives 512x512 with the power-of-two flag, false
        // gives 320x240. Both must end with process and render sizes equal.
        const uint32_t side = GetParam() ? 512 : 320;
        ASSERT_TRUE(PrepareFrames(demo, side, GetParam() ? 512 : 240, GetParam()));
        ASSERT_EQ(demo.processWidth, demo.renderWidth);
        ASSERT_EQ(demo.processHeight, demo.renderHeight);
    }
    void TearDown() override
    {
        // ResetGlState runs before the message boxes are unhooked, so the next test starts from
        // the default state.
        ResetGlState(int(demo.renderWidth), int(demo.renderHeight));
        platform::SetMessageBoxes(nullptr);
    }

    // A frame's drawing: colours and depths that differ across the window.
    void Paint()
    {
        // What the scenarios leave, put back.
        glDrawBuffer(GL_BACK);
        // Scenarios can leave the blend equation, fog, lighting, alpha test, texgen, polygon
        // offset, masks or texture environment changed. These calls undo that before ResetGlState,
        // so every run starts from the same state.
        glBlendEquationEXT(GL_FUNC_ADD);
        for (const GLenum cap : {GLenum(GL_FOG), GLenum(GL_LIGHTING), GLenum(GL_ALPHA_TEST),
                                 GLenum(GL_TEXTURE_GEN_S), GLenum(GL_POLYGON_OFFSET_FILL)})
            glDisable(cap);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        ResetGlState(int(demo.renderWidth), int(demo.renderHeight));
        glActiveTextureARB(GL_TEXTURE0_ARB);
        // The clear colour and depth 0.8 are fixed. The quad has four corner colours and depths
        // running from 0.9 to -0.9, and covers 60% by 70% of the process area. So both cleared and
        // drawn pixels, with varied depths, are compared.
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClearDepth(0.8);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo.BeginFrame();
        BeginOrtho(int(demo.processWidth), int(demo.processHeight));
        const float w = float(demo.processWidth), h = float(demo.processHeight);
        glBegin(GL_QUADS);
        glColor4f(1, 0.5f, 0, 1);
        glVertex3f(0, 0, 0.9f);
        glColor4f(0, 1, 0.25f, 1);
        glVertex3f(w * 0.6f, 0, 0.9f);
        glColor4f(0.75f, 0, 1, 1);
        glVertex3f(w * 0.6f, h * 0.7f, -0.9f);
        glColor4f(0.2f, 0.9f, 0.9f, 1);
        glVertex3f(0, h * 0.7f, -0.9f);
        glEnd();
        EndOrtho();
    }

    // Both runs repaint from scratch, so they start from identical pixels. glFinish makes the
    // frame end complete before the read-back.
    Capture Run(const Scenario& s, bool real)
    {
        Paint();
        s.leave();
        if (real)
            demo.EndFrame();
        else
            FullFrameEnd(demo);
        glFinish();
        return Take(int(demo.renderWidth), int(demo.renderHeight));
    }

    RecordingBoxes boxes;
    CDemo demo;
};

TEST_P(FrameEnd, SkippingTheCopyLeavesTheSamePixelsDepthsAndState)
{
    const Scenario scenarios[] = {
        {"as the frame starts", [] {}, true},
        {"depth test off", [] { glDisable(GL_DEPTH_TEST); }, true},
        {"depth always", [] { glDepthFunc(GL_ALWAYS); }, true},
        {"depth less or equal", [] { glDepthFunc(GL_LEQUAL); }, true},
        {"depth writes off", [] { glDepthMask(GL_FALSE); }, true},
        {"blending on", [] { glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE); }, true},
        {"red only", [] { glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE); }, true},
        {"scissor box", [] { glEnable(GL_SCISSOR_TEST); glScissor(10, 20, 100, 50); }, true},
        {"faces culled", [] { glEnable(GL_CULL_FACE); }, true},
        {"polygon offset", [] { glEnable(GL_POLYGON_OFFSET_FILL); glPolygonOffset(1, 4); }, true},
        {"2D texturing left on", [] { glEnable(GL_TEXTURE_2D); }, true},
        // It outranks a 2D render texture.
        {"rectangle texturing left on", [] { glEnable(GL_TEXTURE_RECTANGLE_ARB); }, true, true},
        {"replace", [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); }, true},
        {"colour left red", [] { glColor4f(1, 0, 0, 0.5f); }, true},
        {"reverse subtract",
         [] { glEnable(GL_BLEND); glBlendEquationEXT(GL_FUNC_REVERSE_SUBTRACT); }, false},
        {"add environment", [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD); }, false},
        {"alpha test", [] { glEnable(GL_ALPHA_TEST); glAlphaFunc(GL_GREATER, 0.5f); }, false},
        {"fog", [] { glEnable(GL_FOG); glFogi(GL_FOG_MODE, GL_LINEAR); }, false},
        {"lighting", [] { glEnable(GL_LIGHTING); }, false},
        {"second unit textured",
         [] {
             // Only unit 1 gets texturing, and the active unit goes back to 0. This keeps the case
             // apart from "second unit active".
             glActiveTextureARB(GL_TEXTURE1_ARB);
             glEnable(GL_TEXTURE_2D);
             glActiveTextureARB(GL_TEXTURE0_ARB);
         },
         false},
        {"second unit active", [] { glActiveTextureARB(GL_TEXTURE1_ARB); }, false},
        {"generated coordinates", [] { glEnable(GL_TEXTURE_GEN_S); }, false},
        {"front buffer", [] { glDrawBuffer(GL_FRONT); }, false},
    };
    const int w = int(demo.renderWidth), h = int(demo.renderHeight);
    for (const Scenario& s : scenarios)
    {
        SCOPED_TRACE(s.label);
        // The render texture holds a mark; the copy overwrites it.
        std::vector<unsigned char> mark(std::size_t(w) * h * 4, 77);
        // The texture is refilled before every scenario, so a copy made by an earlier scenario
        // cannot pass for a skip.
        glBindTexture(demo.renderTexture->target, demo.renderTexture->textureId);
        glTexImage2D(demo.renderTexture->target, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, mark.data());
        const Capture real = Run(s, true);
        std::vector<unsigned char> texels(mark.size());
        glBindTexture(demo.renderTexture->target, demo.renderTexture->textureId);
        glGetTexImage(demo.renderTexture->target, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The mark survives exactly when EndFrame skipped the copy. That is every in-place
        // scenario, except the rectangle-only one under the power-of-two target.
        EXPECT_EQ(texels == mark, s.inPlace && (!s.rectangleOnly || !GetParam())) << "whether the copy was skipped";

        // The full pass always copies and overwrites the texture, so the mark check must come
        // before it.
        const Capture full = Run(s, false);
        EXPECT_TRUE(real.colour == full.colour) << "pixels differ";
        EXPECT_TRUE(real.depth == full.depth) << "depths differ";
        EXPECT_EQ(real.state, full.state);
    }
}

// The name generator gives the two instantiations readable suffixes in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Targets, FrameEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PowerOfTwo512" : "Rectangle320x240");
                         });

} // namespace

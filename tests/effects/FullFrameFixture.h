#pragma once

// A GL window with a CDemo set up as the driver would for a full-frame effect,
// on either texture target, plus helpers to draw a source frame and to make
// an effect from a script block.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/ParseTable.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "support/GlTest.h"

namespace fullframe_test
{

struct STarget
{
    GLenum target;
    int width, height; // the process area
    const char* label;
};

// Rectangle textures use the window size; GL_TEXTURE_2D a power-of-two area
// inside the 320 x 256 window.
inline const STarget kTargets[] = {{0x84F5, 320, 256, "Rectangle"}, {GL_TEXTURE_2D, 256, 256, "Texture2D"}};

// Test names and failures show the target, not the bytes of the struct.
inline void PrintTo(const STarget& t, std::ostream* os)
{
    *os << t.label << " " << t.width << "x" << t.height;
}

inline std::string TargetName(const ::testing::TestParamInfo<STarget>& info)
{
    return info.param.label;
}

using parse_test::ParseBlock;

// Blend function SA, as the frame end sets it, with blending off and the depth test on.
inline void ExpectBlendOffDepthOn()
{
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

class FullFrameTest : public GlTest, public ::testing::WithParamInterface<STarget>
{
protected:
    FullFrameTest() : GlTest(320, 256) {}

    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        W = GetParam().width;
        H = GetParam().height;
        demo.processWidth = static_cast<uint32_t>(W);
        demo.processHeight = static_cast<uint32_t>(H);
        demo.textureTarget = GetParam().target;
        GLint alphaBits = -1;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        ASSERT_EQ(alphaBits, 0) << "frame copies need a colour buffer without alpha";
        // What an earlier frame's end leaves behind.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glViewport(0, 0, W, H);
    }

    // Parses the block and runs Init; the effect takes its sizes from demo.
    template <class Effect>
    std::unique_ptr<Effect> Make(const std::string& body)
    {
        auto effect = std::make_unique<Effect>(&demo);
        EXPECT_TRUE(ParseBlock(*effect, body + " }"));
        effect->Init();
        return effect;
    }

    // The frame start: black colour and cleared depth, flat white, depth on, no blending.
    void BeginFrame()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }

    // A flat-colour rectangle in process pixels, drawn with raw GL.
    void Fill(int x0, int y0, int x1, int y1, float r, float g, float b)
    {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(0x84F5);
        BeginOrtho(W, H);
        glColor4f(r, g, b, 1);
        glBegin(GL_QUADS);
        glVertex2i(x0, y0);
        glVertex2i(x0, y1);
        glVertex2i(x1, y1);
        glVertex2i(x1, y0);
        glEnd();
        EndOrtho();
        glColor4f(1, 1, 1, 1);
        glEnable(GL_DEPTH_TEST);
    }

    std::vector<Rgba> Frame() { return ReadRegion(0, 0, W, H); }
    Rgba At(const std::vector<Rgba>& frame, int x, int y) const { return frame[static_cast<size_t>(y * W + x)]; }

    // Blend function SA with blending off, depth test on, scissor test off.
    void ExpectCommonLeftState()
    {
        ExpectBlendOffDepthOn();
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void ExpectColour(float r, float g, float b, float a)
    {
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        EXPECT_NEAR(c[0], r, 1e-4);
        EXPECT_NEAR(c[1], g, 1e-4);
        EXPECT_NEAR(c[2], b, 1e-4);
        EXPECT_NEAR(c[3], a, 1e-4);
    }

    // The model-view stack depth and top, to see an effect restores both.
    int ModelViewDepth()
    {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        return depth;
    }

    CDemo demo;
    int W = 0;
    int H = 0;
};

} // namespace fullframe_test

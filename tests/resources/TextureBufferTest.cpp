/*
 * Tests CTextureBuffer, a texture that takes a copy of the framebuffer and is drawn back, on both
 * GL_TEXTURE_2D and GL_TEXTURE_RECTANGLE_ARB. Before each test the fixture opens a 256 x 128
 * window, routes message boxes to a recorder and resets the texture matrix. DrawBuffer covers the
 * viewport with coordinates 0..1 between Bind and Unbind. The tests check the fresh texture's
 * contents and filters, a copy-and-redraw round trip, and how Bind and Unbind treat the texture
 * matrix on each target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>


#include "resources/TextureBuffer.h"
#include "runtime/DemoFixture.h"

using namespace demo_test;

namespace
{

class TextureBuffers : public testing::TestWithParam<GLenum>
{
protected:
    void SetUp() override
    {
        // Without an X display the tests are skipped rather than failed.
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(window.Create(256, 128, false, 32, "vexlor test"));
        glViewport(0, 0, 256, 128);
        // Identity texture matrix, no depth test and no blending, so a drawn texel's colour
        // reaches the framebuffer unchanged and its zero alpha cannot reveal the cleared colour.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        window.Kill();
        platform::SetMessageBoxes(nullptr);
    }

    // Draws the buffer over the whole viewport with coordinates 0..1.
    void DrawBuffer(const CTextureBuffer& buffer)
    {
        BeginOrtho(256, 128);
        buffer.Bind();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(256, 0);
        glTexCoord2f(1, 1);
        glVertex2f(256, 128);
        glTexCoord2f(0, 1);
        glVertex2f(0, 128);
        glEnd();
        buffer.Unbind();
        EndOrtho();
    }
    void TextureMatrix(GLfloat m[16])
    {
        glGetFloatv(GL_TEXTURE_MATRIX, m);
    }

    RecordingBoxes boxes;
    CGLWindow window;
};

TEST_P(TextureBuffers, StartsTransparentBlackWithLinearFilters)
{
    {
        // A white texture is made and freed first, so if the buffer's texture reuses that memory,
        // leftover white would show.
        const std::vector<uint8_t> white(256 * 128 * 4, 0xFF);
        GLuint used = 0;
        glGenTextures(1, &used);
        glBindTexture(GetParam(), used);
        glTexImage2D(GetParam(), 0, 4, 256, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        glDeleteTextures(1, &used);
    }
    CTextureBuffer buffer(256, 128, GetParam());
    EXPECT_NE(buffer.textureId, 0u);
    GLint w = 0, h = 0, minFilter = 0, magFilter = 0;
    glGetTexLevelParameteriv(GetParam(), 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GetParam(), 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GetParam(), GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GetParam(), GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_FALSE(glIsEnabled(GetParam()));

    // Every texel, alpha included, is zero; a freed texture's memory before
    // it must not show through.
    std::vector<uint8_t> texels(256 * 128 * 4, 0xAB);
    // The 0xAB prefill makes a read that writes nothing fail the count.
    glBindTexture(GetParam(), buffer.textureId);
    glGetTexImage(GetParam(), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), static_cast<std::ptrdiff_t>(texels.size()));

    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawBuffer(buffer);
    // Drawn over a white clear, the zero texels must give black at the centre.
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 128, 64), {0, 0, 0}));
}

TEST_P(TextureBuffers, CopyThenDrawGivesTheFrameBack)
{
    CTextureBuffer buffer(256, 128, GetParam());
    // Left half yellow, right half cyan, copied, then wiped.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 128, 128);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(128, 0, 128, 128);
    glClearColor(0, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Afterwards the buffer's texture stays bound, but its target is disabled.
    buffer.CopyFramebuffer();
    GLint bound = 0;
    glGetIntegerv(GetParam() == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer.textureId);
    EXPECT_FALSE(glIsEnabled(GetParam()));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawBuffer(buffer);
    // x 40 lies in the yellow left half and x 216 in the cyan right half, away from the seam at
    // 128.
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 40, 64), {255, 255, 0})) << Show(ReadPixel(GL_BACK, 40, 64));
    EXPECT_TRUE(Near(ReadPixel(GL_BACK, 216, 64), {0, 255, 255})) << Show(ReadPixel(GL_BACK, 216, 64));
}

TEST_P(TextureBuffers, BindScalesRectangleCoordinatesOnly)
{
    CTextureBuffer buffer(256, 128, GetParam());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0); // a caller's own texture matrix
    buffer.Bind();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat m[16];
    TextureMatrix(m);
    if (GetParam() == GL_TEXTURE_2D)
    {
        // Left alone: the mode and the caller's matrix.
        EXPECT_EQ(mode, GL_TEXTURE);
        EXPECT_FLOAT_EQ(m[12], 0.25f);
        EXPECT_FLOAT_EQ(m[0], 1.0f);
    }
    else
    {
        // On the rectangle target, Bind replaces the caller's matrix with a scale of 256 by 128
        // (m[12] back to 0) and returns to GL_MODELVIEW.
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_FLOAT_EQ(m[0], 256.0f);
        EXPECT_FLOAT_EQ(m[5], 128.0f);
        EXPECT_FLOAT_EQ(m[12], 0.0f);
    }
    EXPECT_TRUE(glIsEnabled(GetParam()));
    // A change made while the buffer is bound, to see what Unbind does with it.
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0, 0);
    buffer.Unbind();
    TextureMatrix(m);
    EXPECT_FALSE(glIsEnabled(GetParam()));
    // On GL_TEXTURE_2D Unbind keeps both translations, 0.25 + 0.5 = 0.75; on the rectangle target
    // it loads identity, with 1 at indices 0, 5, 10 and 15.
    if (GetParam() == GL_TEXTURE_2D)
        EXPECT_FLOAT_EQ(m[12], 0.75f);
    else
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    // Reset so the next test starts from an identity texture matrix in GL_MODELVIEW mode.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Each test runs on both targets, named Texture2D and Rectangle.
INSTANTIATE_TEST_SUITE_P(Targets, TextureBuffers, testing::Values(GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_RECTANGLE_ARB)),
                         [](const testing::TestParamInfo<GLenum>& info) {
                             return std::string(info.param == GL_TEXTURE_2D ? "Texture2D" : "Rectangle");
                         });

} // namespace

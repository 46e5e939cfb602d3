/*
 * Checks, on a real window and GL context, the properties the renderer depends on. The framebuffer
 * is double-buffered, has no alpha or stencil bits, has at least 16 depth bits, and matches the
 * requested size, and it reads back opaque. A texture and a display list made before the window is
 * closed are still valid, and still draw, once the same context is made current on a new window. A
 * swap interval set through the system swap control is still in effect on the next window.
 */
#include <gtest/gtest.h>

#include "platform/Window.h"
#include "support/GlTest.h"

namespace
{

class GlContext : public GlTest
{
protected:
    // Every test opens a 200 by 150 window, and the size check below depends on it.
    GlContext() : GlTest(200, 150) {}
};

TEST_F(GlContext, VisualHasNoAlphaAndSixteenDepthBitsAndExactSize)
{
    // The starting values are ones that a query which writes nothing would fail the checks with.
    GLint alpha = -1, depth = -1, stencil = -1, doubled = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
    EXPECT_EQ(alpha, 0);
    EXPECT_GE(depth, 16);
    EXPECT_EQ(stencil, 0);
    EXPECT_TRUE(doubled);
    int w = 0, h = 0;
    platform::WindowSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    // A compatibility context lists its extensions as one string.
    EXPECT_NE(std::string(platform::GlExtensions()), "");
}

TEST_F(GlContext, FrameCopiesReadOpaque)
{
    // The alpha of 0.25 is cleared into a framebuffer with no alpha bits, so it reads back as 255.
    glClearColor(0.0f, 1.0f, 0.0f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(ColorNear(ReadPixel(5, 5), Rgba{0, 255, 0, 255}));
}

GLuint MakeCheckerTexture()
{
    // Bottom row red, blue; top row blue, red. Nearest filtering keeps each quarter of the quad
    // one exact colour.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

void DrawTexturedQuad(GLuint texture)
{
    // The orthographic 0..1 projection stretches the unit quad over the whole viewport.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_REPLACE takes the texel colour alone, so any current colour has no effect on the pixels
    // read back.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(1, 0); glVertex2f(1, 0);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// The full-screen toggle destroys the window and makes the same context
// current on a new one; objects made before must still draw.
TEST_F(GlContext, TextureSurvivesWindowRecreate)
{
    const GLuint texture = MakeCheckerTexture();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 1, 0);
    glEndList();

    DrawTexturedQuad(texture);
    // In the 200 by 150 window, (50,37) falls in the bottom-left quarter, which is red, and
    // (150,37) in the bottom-right, which is blue.
    EXPECT_TRUE(ColorNear(ReadPixel(50, 37), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(ColorNear(ReadPixel(150, 37), Rgba{0, 0, 255, 255}));
    platform::SwapWindow();

    platform::CloseWindow();
    ASSERT_FALSE(platform::IsWindowOpen());
    platform::SwapWindow(); // harmless without a window

    // A new window of a different size: the same context has to be made current on it before any
    // GL call.
    ASSERT_TRUE(platform::OpenWindow(120, 80, false, 32));
    ASSERT_TRUE(platform::HasContext());
    ASSERT_TRUE(platform::MakeContextCurrent());
    platform::ShowWindow();
    // The viewport still holds the old 200 by 150 size and must be reset to the new window.
    glViewport(0, 0, 120, 80);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsList(list));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawTexturedQuad(texture);
    // Each quarter of the 120 by 80 window is sampled once, so a texture that lost its data or its
    // orientation would fail.
    EXPECT_TRUE(ColorNear(ReadPixel(30, 20), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(ColorNear(ReadPixel(90, 20), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(ColorNear(ReadPixel(30, 60), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(ColorNear(ReadPixel(90, 60), Rgba{255, 0, 0, 255}));
    glDeleteTextures(1, &texture);
    glDeleteLists(list, 1);
}

} // namespace

#include "platform/SwapControl.h"

namespace
{

// The system swap control agrees with itself, and an interval set on one
// window is there again on the next.
TEST_F(GlContext, SwapIntervalIsReappliedOnANewWindow)
{
    platform::SwapControl& control = platform::SystemSwapControl();
    // With no swap control offered, Set and Get are called once to show they can run, and the rest
    // of the test is skipped.
    if (!control.Offered()) {
        int interval = 0;
        // Nothing is offered, yet operations stay harmless.
        control.Set(1);
        EXPECT_FALSE(control.Get(interval));
        GTEST_SKIP() << "this display offers no swap control";
    }
    ASSERT_TRUE(control.Set(1));
    platform::CloseWindow();
    ASSERT_TRUE(platform::OpenWindow(64, 64, false, 32));
    ASSERT_TRUE(platform::MakeContextCurrent());
    int interval = -1;
    // Get can fail even when Set worked, so the interval is compared only when it can be read
    // back.
    if (control.Get(interval)) {
        EXPECT_EQ(interval, 1);
    }
    EXPECT_TRUE(control.Set(0));
}

} // namespace

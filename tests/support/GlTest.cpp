/*
 * Opens a window with a GL context for rendering tests, resets the fixed-function state to a known
 * baseline, and reads pixels back for colour assertions. GlTest's SetUp opens the window at the
 * fixture's width and height, and TearDown closes it. OpenGlWindow runs video init, window
 * creation, context creation, activation, showing and GLEW init in that order, closing the window
 * on any failure. RegionNear reads a block of pixels and reports the first one outside tolerance
 * with its window coordinates.
 */
#include "support/GlTest.h"

#include <cstdlib>

#include "platform/Window.h"

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool OpenGlWindow(int width, int height, std::string* error)
{
    // On failure, fills error with the step that failed plus the platform's video error, closes
    // the window and returns false.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + platform::VideoError();
        platform::CloseWindow();
        return false;
    };
    if (!platform::InitVideo())
        return fail("no video (is DISPLAY set? run under xvfb-run)");
    // Any existing window is closed first, so a fresh one opens at the requested size.
    platform::CloseWindow();
    if (!platform::OpenWindow(width, height, false, 32))
        return fail("window creation failed");
    if (!platform::CreateContext())
        return fail("context creation failed");
    if (!platform::MakeContextCurrent())
        return fail("context activation failed");
    platform::ShowWindow();
    if (!platform::InitGlew())
        return fail("GLEW initialisation failed");
    // The reset runs only after GLEW init, because ResetGlState tests the loaded
    // glActiveTextureARB entry point.
    ResetGlState(width, height);
    return true;
}

void ResetGlState(int width, int height)
{
    // One context lives for the whole test program, so state would carry
    // over from the previous test.
    const GLenum targets[] = {GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_ARB};
    // Two texture units are reset when multitexture is available, otherwise only the current one.
    // Counting down leaves unit 0 active when the loop ends.
    const int units = glActiveTextureARB ? 2 : 1;
    for (int unit = units - 1; unit >= 0; --unit) {
        if (glActiveTextureARB)
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        for (GLenum target : targets) {
            glDisable(target);
            glBindTexture(target, 0);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    // Pack alignment 1 lets RGBA rows be read back with no padding; unpack alignment is set to 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drains every pending error flag so a test's own glGetError checks see only its own errors.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void CloseGlWindow()
{
    platform::CloseWindow();
}

Rgba ReadPixel(int x, int y)
{
    return ReadRegion(x, y, 1, 1)[0];
}

std::vector<Rgba> ReadRegion(int x, int y, int width, int height)
{
    // Holds width × height RGBA pixels, with the size computed in size_t.
    std::vector<Rgba> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

::testing::AssertionResult ColorNear(const Rgba& actual, const Rgba& expected, int tolerance,
                                     bool ignoreAlpha)
{
    // Compares each channel by absolute difference, skipping alpha when ignoreAlpha is set.
    const bool near = std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance &&
        (ignoreAlpha || std::abs(actual.a - expected.a) <= tolerance);
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "colour " << actual << " is not within " << tolerance << " of " << expected;
}

::testing::AssertionResult RegionNear(int x, int y, int width, int height, const Rgba& expected,
                                      int tolerance, bool ignoreAlpha)
{
    const std::vector<Rgba> pixels = ReadRegion(x, y, width, height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Pixels are stored row after row, starting with row y as GL returns them, so row and
            // col map back to (x + col, y + row).
            const Rgba& c = pixels[static_cast<size_t>(row) * width + col];
            ::testing::AssertionResult r = ColorNear(c, expected, tolerance, ignoreAlpha);
            if (!r)
                return ::testing::AssertionFailure()
                    << "at (" << (x + col) << ", " << (y + row) << "): " << r.message();
        }
    }
    return ::testing::AssertionSuccess();
}

void GlTest::SetUp()
{
    std::string error;
    ASSERT_TRUE(OpenGlWindow(width, height, &error)) << error;
}

void GlTest::TearDown()
{
    CloseGlWindow();
}

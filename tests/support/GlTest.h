#pragma once

// GL test helpers. Run GL test programs under
//   xvfb-run -a -s "-screen 0 1280x1024x24" <test binary>
//
// Usage:
//   class MyGl : public GlTest {};            // a 256 x 256 window per test
//   TEST_F(MyGl, DrawsRed) {
//       glClearColor(1, 0, 0, 1);
//       glClear(GL_COLOR_BUFFER_BIT);
//       EXPECT_TRUE(ColorNear(ReadPixel(10, 10), Rgba{255, 0, 0, 255}));
//   }
// Another size: a fixture with a constructor calling GlTest(width, height).
// Without the fixture: OpenGlWindow(w, h) / CloseGlWindow().
// Each open resets the common GL state (matrices identity, blending, depth and
// scissor tests, fog, lighting and textures off on both units, filled
// polygons, white colour, buffers cleared to black 0 alpha) since the one
// context and its objects live on between tests.
// Reads come from the back buffer (what was drawn, before a swap), with
// (0, 0) the lower-left pixel as in glReadPixels. The window has no alpha
// bits, so read alpha is always 255.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Gl.h"

struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c);

// Opens a window of the given client size through the platform layer with
// the program's one context current and GLEW loaded; false with a reason.
bool OpenGlWindow(int width, int height, std::string* error = nullptr);
void CloseGlWindow();
// The state an open leaves, again (viewport of the given size).
void ResetGlState(int width, int height);

// One pixel, or a region row by row from the bottom, as RGBA bytes.
Rgba ReadPixel(int x, int y);
std::vector<Rgba> ReadRegion(int x, int y, int width, int height);

// Each channel within tolerance (alpha too unless ignoreAlpha).
::testing::AssertionResult ColorNear(const Rgba& actual, const Rgba& expected, int tolerance = 2,
                                     bool ignoreAlpha = false);
// Every pixel of a region within tolerance of one colour.
::testing::AssertionResult RegionNear(int x, int y, int width, int height, const Rgba& expected,
                                      int tolerance = 2, bool ignoreAlpha = false);

// A fixture that opens a window before each test and closes it after.
class GlTest : public ::testing::Test
{
protected:
    GlTest(int width = 256, int height = 256) : width(width), height(height) {}
    void SetUp() override;
    void TearDown() override;

    int width;
    int height;
};

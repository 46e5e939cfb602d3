/*
 * Draws CLoadingScreen on the GlTest surface and reads pixels back to check the splash, the
 * progress bar and the bar's background. Each test sets CDemo's settings and textureTarget before
 * building the screen, because the constructor turns the bar fractions into pixel edges (barLeft,
 * barRight, barTop, barBottom) from processWidth and processHeight, which SetUp copies from the
 * surface size. Splash decodes in-memory image bytes into a CTextureEntry that the test owns and
 * passes as a raw pointer. DrawAndSwap shows a frame before any read. Later tests cover GL state
 * after Draw, CDemo::ShowSplash and DrawPaced timing against a manual clock.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/Window.h"
#include "resources/BitmapTexture.h"
#include "resources/TextureEntry.h"
#include "resources/TextureImages.h"
#include "runtime/DataSource.h"
#include "runtime/Demo.h"
#include "platform/Clock.h"
#include "runtime/DemoFixture.h"
#include "runtime/Log.h"
#include "runtime/LoadingScreen.h"
#include "runtime/Stream.h"
#include "support/GlTest.h"

namespace {

using namespace texture_test;

// Texture target used by most tests; the first test also repeats every check with GL_TEXTURE_2D.
const GLenum kRect = 0x84F5;
// Expected colours as 8-bit RGBA, compared through ColorNear and RegionNear with a tolerance.
const Rgba kRedPx{255, 0, 0, 255};
const Rgba kGreenPx{0, 255, 0, 255};
const Rgba kBluePx{0, 0, 255, 255};
const Rgba kYellowPx{255, 255, 0, 255};
const Rgba kBlackPx{0, 0, 0, 255};
const Rgba kWhitePx{255, 255, 255, 255};

class LoadingScreenGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The bar edges are fractions of these sizes, so matching them to the surface makes, for
        // example, 0.25 land on pixel 64 of 256.
        demo.processWidth = uint32_t(width);
        demo.processHeight = uint32_t(height);
    }

    // The splash entry "loading" made from image bytes, as start-up makes it.
    std::unique_ptr<CTextureEntry> Splash(GLenum target, const std::string& bytes)
    {
        // The bytes are copied to a local string that the CMemoryStream reads from, and both live
        // until Load returns; an undecodable input still yields an entry, with bitmap->decoded
        // false, as the decode test shows.
        auto entry = std::make_unique<CTextureEntry>(CTextureEntry::kBitmap, target);
        entry->SetName("loading");
        entry->SetFile("data/loading.png");
        std::string data = bytes;
        CMemoryStream stream;
        stream.SetBuffer(data.data(), int32_t(data.size()));
        entry->bitmap->Load(&stream, nullptr);
        return entry;
    }

    std::string QuadrantSplash()
    {
        // A 64x64 image of four coloured quadrants; the tests read one pixel per quadrant to see
        // that it covers the surface.
        return Png(Quadrants(64, 64, Px{255, 0, 0}, Px{0, 255, 0}, Px{0, 0, 255}, Px{255, 255, 0}), PngKind::Rgb);
    }

    // Draws and swaps as preload does; the software renderer's swap keeps
    // the back buffer, so the reads see what was shown.
    void DrawAndSwap(CLoadingScreen& screen, float progress)
    {
        screen.Draw(progress);
        platform::SwapWindow();
    }

    CDemo demo;
};

// With the defaults the bar spans x 0.47..0.04 of the width (it grows
// leftward) and y 0.035..0.583 of the height, black on white.
TEST_F(LoadingScreenGl, DefaultBarsOverTheSplashOnBothTargets)
{
    // Worked edges on the 256-pixel surface: 0.47x256 = 120.3 gives 120, 0.04x256 = 10.2 gives 10,
    // 0.035x256 = 8.96 gives 8 and 0.583x256 = 149.2 gives 149, so fractions are truncated, not
    // rounded.
    for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
    {
        SCOPED_TRACE(target);
        demo.textureTarget = target;
        auto splash = Splash(target, QuadrantSplash());
        CLoadingScreen screen(&demo, splash.get());
        EXPECT_EQ(screen.barLeft, 120);
        EXPECT_EQ(screen.barRight, 10);
        EXPECT_EQ(screen.barTop, 8);
        EXPECT_EQ(screen.barBottom, 149);

        DrawAndSwap(screen, 0.5f);
        // The splash where the bars are not.
        EXPECT_TRUE(ColorNear(ReadPixel(64, 220), kRedPx));
        EXPECT_TRUE(ColorNear(ReadPixel(192, 220), kGreenPx));
        EXPECT_TRUE(ColorNear(ReadPixel(192, 64), kYellowPx));
        EXPECT_TRUE(ColorNear(ReadPixel(5, 64), kBluePx));
        // This read and the one before it sit just outside the bar (x 5 < barRight 10, y 3 <
        // barTop 8), inside the splash's blue quadrant.
        EXPECT_TRUE(ColorNear(ReadPixel(64, 3), kBluePx));
        // Half a bar: x from 120 toward 65 is black, the rest white.
        EXPECT_TRUE(RegionNear(68, 12, 50, 130, kBlackPx));
        EXPECT_TRUE(RegionNear(12, 12, 50, 130, kWhitePx));

        // Progress 1.5 fills the whole bar and -1 leaves it empty, so out-of-range values act as 1
        // and 0 here.
        DrawAndSwap(screen, 1.5f);
        EXPECT_TRUE(RegionNear(12, 12, 106, 134, kBlackPx));
        DrawAndSwap(screen, -1.0f);
        EXPECT_TRUE(RegionNear(12, 12, 106, 134, kWhitePx));
        // Both targets must draw without leaving a GL error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(LoadingScreenGl, MovedBarsWithTheirColours)
{
    demo.textureTarget = kRect;
    CSettings& s = demo.settings;
    // Worked: 0.25x256 = 64, 0.75x256 = 192 and 0.5x256 = 128; with barLeft < barRight the bar
    // grows rightward, reaching 64 + 0.25x128 = 96 at progress 0.25.
    s.loadingBarLeft = 0.25f;
    s.loadingBarRight = 0.75f;
    s.loadingBarTop = 0.5f;
    s.loadingBarBottom = 0.75f;
    s.loadingBarColorTop = CColor(1, 0, 0);
    s.loadingBarColorBottom = CColor(1, 0, 0);
    s.loadingBarBckColorTop = CColor(0, 0, 1);
    s.loadingBarBckColorBottom = CColor(0, 1, 0);
    auto splash = Splash(kRect, Png(Picture(8, 8, Px{255, 255, 255}), PngKind::Rgb));
    CLoadingScreen screen(&demo, splash.get());
    EXPECT_EQ(screen.barLeft, 64);
    EXPECT_EQ(screen.barRight, 192);
    EXPECT_EQ(screen.barTop, 128);
    EXPECT_EQ(screen.barBottom, 192);

    DrawAndSwap(screen, 0.25f);
    // Progress bar over x 64..96.
    EXPECT_TRUE(RegionNear(66, 130, 28, 60, kRedPx));
    // The background's "Bottom" colour lies along y = barTop, the "Top" one along barBottom.
    EXPECT_TRUE(ColorNear(ReadPixel(150, 129), Rgba{0, 253, 2, 255}, 6));
    EXPECT_TRUE(ColorNear(ReadPixel(150, 190), Rgba{0, 6, 249, 255}, 8));
    // Midway between 128 and 192 the two background colours mix to about half of each, 0,128,128.
    EXPECT_TRUE(ColorNear(ReadPixel(150, 160), Rgba{0, 128, 128, 255}, 6));
    // Outside: the splash.
    EXPECT_TRUE(ColorNear(ReadPixel(32, 32), kWhitePx));
    EXPECT_TRUE(ColorNear(ReadPixel(220, 220), kWhitePx));
    // y 200 is past barBottom 192, so the white splash shows there.
    EXPECT_TRUE(ColorNear(ReadPixel(150, 200), kWhitePx));
}

TEST_F(LoadingScreenGl, EdgesPastThirtyTwoBitsTakeTheX86ValueAndStillDraw)
{
    demo.textureTarget = kRect;
    CSettings& s = demo.settings;
    // 11111111 x 256 and -1e30 x 256 are outside 32 bits; NaN has no value.
    s.loadingBarLeft = 0.0f;
    // Worked: 11111111x256 is about 2.84e9, above INT32_MAX, and -1e30x256 is far below INT32_MIN;
    // both convert to INT32_MIN, the value x86's float-to-int conversion gives for any
    // out-of-range or NaN input.
    s.loadingBarRight = -1e30f;
    s.loadingBarTop = 0.0f;
    s.loadingBarBottom = 11111111.0f;
    s.loadingBarColorTop = s.loadingBarColorBottom = CColor(1, 0, 0);
    s.loadingBarBckColorTop = s.loadingBarBckColorBottom = CColor(0, 0, 1);
    CLoadingScreen screen(&demo, nullptr);
    EXPECT_EQ(screen.barLeft, 0);
    EXPECT_EQ(screen.barRight, INT32_MIN);
    EXPECT_EQ(screen.barTop, 0);
    EXPECT_EQ(screen.barBottom, INT32_MIN);
    s.loadingBarLeft = std::numeric_limits<float>::quiet_NaN();
    s.loadingBarRight = 1.0f;
    s.loadingBarBottom = 1.0f;
    // A NaN left edge also gives INT32_MIN; with right and bottom at 1.0 the bar spans
    // INT32_MIN..256 across and 0..256 down.
    CLoadingScreen nan(&demo, nullptr);
    EXPECT_EQ(nan.barLeft, INT32_MIN);
    // From INT32_MIN to 256 the bar's width needs 33 bits.
    DrawAndSwap(nan, 1.0f);
    // Full progress must still cover the surface centre despite the 33-bit span.
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), kRedPx));
}

TEST_F(LoadingScreenGl, ASplashThatDoesNotDecodeLeavesTheScreenColour)
{
    demo.textureTarget = GL_TEXTURE_2D;
    demo.settings.loadingScreenColor = CColor(0.5f, 0, 1);
    // The text is no image, so decoded stays false and Draw shows loadingScreenColor instead:
    // 0.5x255 is about 128, inside tolerance 3.
    auto splash = Splash(GL_TEXTURE_2D, "this is no picture");
    EXPECT_FALSE(splash->bitmap->decoded);
    CLoadingScreen screen(&demo, splash.get());
    DrawAndSwap(screen, 0.0f);
    EXPECT_TRUE(ColorNear(ReadPixel(200, 200), Rgba{128, 0, 255, 255}, 3));
    EXPECT_TRUE(ColorNear(ReadPixel(64, 3), Rgba{128, 0, 255, 255}, 3));
    EXPECT_TRUE(RegionNear(12, 12, 106, 134, kWhitePx));

    // No splash at all draws the same.
    CLoadingScreen bare(&demo, nullptr);
    DrawAndSwap(bare, 1.0f);
    EXPECT_TRUE(ColorNear(ReadPixel(200, 200), Rgba{128, 0, 255, 255}, 3));
    // At progress 1 the default bar is fully black, as with a splash.
    EXPECT_TRUE(RegionNear(12, 12, 106, 134, kBlackPx));
}

TEST_F(LoadingScreenGl, LeavesTheMatricesAndTexturingAsItFoundThem)
{
    demo.textureTarget = kRect;
    auto splash = Splash(kRect, QuadrantSplash());
    CLoadingScreen screen(&demo, splash.get());
    // A known projection is set before Draw: glOrtho(0,2,0,2,-1,1) has element 0 equal to 2/(2-0)
    // = 1, so finding 1 afterwards shows Draw left this projection in place.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2, 0, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    screen.Draw(0.3f);
    GLfloat projection[16], texture[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_FLOAT_EQ(projection[0], 1.0f);
    EXPECT_FLOAT_EQ(texture[0], 1.0f);
    // The texture matrix must still be identity and the kRect target disabled after Draw.
    EXPECT_FALSE(glIsEnabled(kRect));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Draw must also return the matrix mode to GL_MODELVIEW.
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(LoadingScreenGl, StartUpsSplashStepShowsTheLoadingScreen)
{
    demo_test::ScratchDir scratch;
    demo.log = new CLog(true, "demoLog.txt");
    demo.dataSource = new CDataSource();
    demo.textureTarget = kRect;
    demo.settings.loadingTexture = "data/Loading.png";
    scratch.dir.Write("data/Loading.png", QuadrantSplash());
    // ShowSplash loads the file named by loadingTexture and draws progress 0; the entry is held by
    // loadingScreen and not added to demo.textures.
    ASSERT_TRUE(demo.ShowSplash());
    ASSERT_NE(demo.loadingScreen, nullptr);
    CTextureEntry* splash = demo.loadingScreen->splash;
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetName(), "loading");
    EXPECT_EQ(splash->GetFile(), "data/Loading.png") << "the setting's case is kept";
    EXPECT_TRUE(demo.textures.empty());
    EXPECT_TRUE(ColorNear(ReadPixel(192, 220), kGreenPx));
    EXPECT_TRUE(RegionNear(12, 12, 106, 134, kWhitePx)) << "progress 0";
    // Closing the log ends writing before the file is read back for its single expected line.
    demo.log->Close();
    EXPECT_EQ(demo_test::Lines(scratch.dir.Read("demoLog.txt")), std::vector<std::string>{"Loading splash screen: Ok!"});
}

} // namespace

namespace
{

// Paced draws: one a display frame at most, the last one always.
TEST_F(LoadingScreenGl, PacedDrawsComeOnceADisplayFrameAndAlwaysAtTheEnd)
{
    demo_test::ManualClock clock;
    // The manual clock gives DrawPaced exact millisecond times; SetClock(nullptr) at the end
    // removes it.
    platform::SetClock(&clock);
    CSettings& s = demo.settings;
    // The bar spans the whole surface, white on black, so its width on row 128 is progress x 256:
    // 0.25 gives 64.
    s.loadingBarLeft = 0;
    s.loadingBarRight = 1;
    s.loadingBarTop = 0;
    s.loadingBarBottom = 1;
    s.loadingBarColorTop = s.loadingBarColorBottom = CColor(1, 1, 1);
    s.loadingBarBckColorTop = s.loadingBarBckColorBottom = CColor(0, 0, 0);
    CLoadingScreen screen(&demo, nullptr);
    // Counts white pixels from x 0 along row 128 up to the first dark one.
    const auto barWidth = [] {
        int x = 0;
        while (x < 256 && ReadPixel(x, 128).r > 128)
            ++x;
        return x;
    };
    struct Step
    {
        int64_t ms;
        float progress;
        bool last;
        bool draws;
        int width;  // the bar on screen afterwards
    };
    // Draws at 0 and 16 are one 16 ms frame apart, 5 and 15 fall inside it, the call flagged last
    // at 20 draws anyway, and 21 is skipped since the draw at 20 is only 1 ms old.
    const Step steps[] = {
        {0, 0.25f, false, true, 64},     // the first draw always comes
        {5, 0.5f, false, false, 64},     // too soon
        {15, 0.5f, false, false, 64},
        {16, 0.5f, false, true, 128},    // a display frame after the last draw
        {20, 0.75f, true, true, 192},    // the last one, however soon
        {21, 0.0f, false, false, 192},
    };
    for (const Step& step : steps)
    {
        clock.now = step.ms;
        EXPECT_EQ(screen.DrawPaced(step.progress, step.last), step.draws) << step.ms;
        EXPECT_NEAR(barWidth(), step.width, 1) << step.ms;
    }
    clock.now = 100;
    // A plain Draw at 100 restarts the interval, so a paced call at 110, 10 ms later, is still too
    // soon.
    screen.Draw(0.0f);
    clock.now = 110;
    EXPECT_FALSE(screen.DrawPaced(1.0f, false)) << "a plain draw counts as the last draw";
    platform::SetClock(nullptr);
}

} // namespace

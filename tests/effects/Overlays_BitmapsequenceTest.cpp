/*
 * Checks the bitmap-sequence overlay by rendering it into a small framebuffer and reading pixels
 * back. Each case runs for both texture targets chosen by the Bool parameter. Most cases build the
 * effect from a key string with Make, register solid, quartered or glyph textures under the names
 * the frame keys use, call Render at chosen times, and compare the centre pixel or pixels at
 * projected eye-space points with expected colours. Other cases read the log and the GL state the
 * effect leaves behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "effects/screen/Overlays_Bitmapsequence.h"
#include "runtime/Log.h"

using namespace overlay_test;

namespace
{

// Opaque texel colours for SolidTexture and QuadrantTexture; kBlack is what the cleared frame
// reads where nothing was drawn.
const Texel kRed{255, 0, 0, 255};
const Texel kGreen{0, 255, 0, 255};
const Texel kBlue{0, 0, 255, 255};
const Texel kWhite{255, 255, 255, 255};
const Rgb kBlack{0, 0, 0};

// Placement keys that give an unturned 2 x 2 quad 4 units in front of the eye, which covers the
// centre pixel; tests append the timing, alpha and frame keys.
const char* kUnitQuad = "x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0 ";

// Adds one helper to the overlay fixture; TEST_P cases below get the texture target from
// INSTANTIATE_TEST_SUITE_P at the end.
class BitmapsequenceGl : public OverlayGl
{
protected:
    // The colour at the centre of the frame after one Render at time.
    Rgb CentreAfter(Overlays_Bitmapsequence& sequence, int32_t time)
    {
        // Clears the frame first, so only this Render shows at the centre.
        StartFrame();
        sequence.Render(time);
        return Pixel(kSide / 2, kSide / 2);
    }
};

TEST_P(BitmapsequenceGl, ShowsEachPictureInTurnAsIntervalsPass)
{
    SolidTexture("a", kRed);
    SolidTexture("b", kGreen);
    SolidTexture("c", kBlue);
    // Relative timing from 1050: the first picture lasts until 1150, not 1100.
    auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 100 frame = \"a\" frame = \"b\" frame = \"c\" "
                                                  "begin = 1050 relativeTiming = true");
    // Index (t / 100) % 3 of this table is the picture due t ms after begin, e.g. t 250 gives 2 %
    // 3 = 2, blue.
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Steps of 10 ms make the phase t % 100 fall back to 0 at every hundred, and each fall starts
    // the next picture.
    for (int t = 0; t < 400; t += 10)
    {
        const Rgb got = CentreAfter(*sequence, 1050 + t);
        EXPECT_TRUE(Near(got, colours[(t / 100) % 3])) << "t " << t << ": " << Show(got);
    }

    // From t 390 (the first picture again): back to a smaller phase is a new
    // interval; a jump of whole intervals to a greater phase is not.
    const struct
    {
        int t;
        Rgb shows;
    } jumps[] = {{150, colours[1]}, {460, colours[1]}, {1000, colours[2]}, {1000, colours[2]}, {2001, colours[2]},
                 {2000, colours[0]}};
    // Starting after t 390 (phase 90, red): 150 has phase 50 < 90 and moves to green; 460 has
    // phase 60 > 50 and stays green though three intervals passed; 1000 has phase 0 < 60 and moves
    // to blue; the repeated 1000 has an equal phase and stays; 2001 has phase 1 and stays; 2000
    // has phase 0 < 1 and wraps to red.
    for (const auto& jump : jumps)
    {
        const Rgb got = CentreAfter(*sequence, 1050 + jump.t);
        EXPECT_TRUE(Near(got, jump.shows)) << "jump to t " << jump.t << ": " << Show(got);
    }
}

TEST_P(BitmapsequenceGl, OnePictureShowsThroughoutAndNamesMayRepeat)
{
    SolidTexture("a", kRed);
    SolidTexture("b", kGreen);
    auto single = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) + "alpha = 1 interval = 50 frame = \"a\"");
    // Going back in time, to 30 after 120, still shows the only picture.
    for (int t : {0, 49, 50, 120, 30, 1000})
        EXPECT_TRUE(Near(CentreAfter(*single, t), {255, 0, 0})) << t;

    // a, a, b: the repeated name takes two intervals.
    auto repeated = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 50 frame = \"a\" frame = \"a\" frame = \"b\"");
    // Times i * 25 with interval 50 give pictures (t / 50) % 3 = 0,0,1,1,2,2,0,0, which are
    // a,a,a,a,b,b,a,a, so only i 4 and 5 are green.
    const int greens[] = {0, 0, 0, 0, 255, 255, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        const Rgb got = CentreAfter(*repeated, i * 25);
        EXPECT_EQ(got.g, greens[i]) << "t " << i * 25 << ": " << Show(got);
    }
}

TEST_P(BitmapsequenceGl, GlyphTexturesThatArriveAfterInitArePictures)
{
    // A countdown of a font's glyphs: Init runs before the alphabets add
    // their glyph textures, as in preload.
    auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 100 frame = \"digits_3\" "
                                                  "frame = \"digits_2\" frame = \"digits_1\"");
    // The frame count is set from the keys at Make, before any texture with these names exists.
    EXPECT_EQ(sequence->numFrames, 3u);
    // The glyph textures come only now, after Init, yet the next Renders show them, so names are
    // looked up when rendering, not at Init.
    Font("digits", {{'3', 1, kRed}, {'2', 1, kGreen}, {'1', 1, kBlue}});
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int t = 0; t < 300; t += 50)
    {
        const Rgb got = CentreAfter(*sequence, t);
        EXPECT_TRUE(Near(got, colours[t / 100])) << "t " << t << ": " << Show(got);
    }
}

TEST_P(BitmapsequenceGl, APictureTheTextureMapLacksDrawsNothingAndIsLoggedOnce)
{
    demo_test::ScratchDir scratch;
    // Points the demo log at a file in the scratch directory so the lines written during playback
    // can be read back.
    delete demo.log;
    demo.log = new CLog(true, "demoLog.txt");
    SolidTexture("a", kRed);
    SolidTexture("b", kGreen);
    auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) +
                                                  "alpha = 1 interval = 100 frame = \"a\" frame = \"nowhere\" "
                                                  "frame = \"b\"");
    // Two rounds; the lower picture stays where "nowhere" is due.
    const Rgb colours[] = {{255, 0, 0}, {51, 51, 51}, {0, 255, 0}};
    // Sixty renders over two rounds of three 100 ms pictures; "nowhere" is due at t 100 to 190 and
    // 400 to 490.
    for (int t = 0; t < 600; t += 10)
    {
        // Sets the time the log lines report, e.g. "(100ms)".
        demo.currentTime = t;
        // A 0.2 grey clear reads 51, the level expected where "nowhere" draws nothing.
        StartFrame(0.2f, 0.2f, 0.2f);
        sequence->Render(t);
        const Rgb got = Pixel(kSide / 2, kSide / 2);
        EXPECT_TRUE(Near(got, colours[(t / 100) % 3])) << "t " << t << ": " << Show(got);
        // Even a failed draw must leave the GL state and the texture target as the fixture
        // expects.
        if ((t / 100) % 3 == 1)
        {
            ExpectLeftState();
            EXPECT_FALSE(glIsEnabled(demo.textureTarget));
        }
    }
    // Writes the summary of the repeated error; the twenty failed renders give one first line and
    // "came again 19 times", the last at 490 ms.
    demo.EndPlaybackErrorRepeats();
    demo.log->Close();
    EXPECT_EQ(demo_test::Lines(scratch.dir.Read("demoLog.txt")),
              (std::vector<std::string>{" Error while playing demo (100ms): Effect name: \"probe\" -> "
                                        "Overlays_Bitmapsequence \"probe\": frame \"nowhere\" names no texture",
                                        " Error while playing demo (100ms) came again 19 times, the last at 490ms: "
                                        "Effect name: \"probe\" -> Overlays_Bitmapsequence \"probe\": frame "
                                        "\"nowhere\" names no texture"}));
}

// At(x, y, z) reads the pixel onto which an eye-space point projects; points just inside the quad
// must read red and points just beyond it black.
TEST_P(BitmapsequenceGl, QuadIsScaledAfterItsRotationsAndMoved)
{
    SolidTexture("red", kRed);
    struct Point
    {
        double x, y, z;
    };
    const struct
    {
        const char* keys;
        std::vector<Point> inside, outside;
    } table[] = {
        // The 2 x 2 quad 4 units in front of the eye.
        {"x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0",
         {{0.95, 0.95, -4}, {-0.95, -0.95, -4}, {0.95, -0.95, -4}},
         {{1.05, 0, -4}, {-1.05, 0, -4}, {0, 1.05, -4}, {0, -1.05, -4}}},
        {"x = 0.5 y = -0.25 z = -2 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0",
         {{1.45, -0.25, -6}, {-0.45, -0.25, -6}, {0.5, 0.7, -6}},
         {{1.55, -0.25, -6}, {-0.55, -0.25, -6}, {0.5, 0.8, -6}}},
        // Turned 45 degrees, then stretched along the screen's x: a wide
        // diamond, not a turned wide rectangle.
        {"x = 0 y = 0 z = -4 width = 2 height = 1 angleX = 0 angleY = 0 angleZ = 45",
         {{2.6, 0, -8}, {-2.6, 0, -8}, {0, 1.3, -8}},
         {{0, 1.5, -8}, {1.5, 1.0, -8}, {2.9, 0, -8}}},
    };
    // Row two puts the centre at (0.5, -0.25, -6), so 1.45 and -0.45 lie 0.95 from it and 1.55 and
    // -0.55 lie 1.05 from it. Row three turns the corners to (±1.41, 0) and (0, ±1.41), and width
    // 2 stretches them to (±2.83, 0), so 2.6 lies inside and 2.9 beyond.
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(row.keys) +
                                                      " alpha = 1 interval = 100 frame = \"red\"");
        StartFrame();
        sequence->Render(0);
        for (const Point& p : row.inside)
            EXPECT_TRUE(Near(At(p.x, p.y, p.z), {255, 0, 0})) << row.keys << " at " << p.x << ", " << p.y;
        for (const Point& p : row.outside)
            EXPECT_TRUE(Near(At(p.x, p.y, p.z), kBlack)) << row.keys << " at " << p.x << ", " << p.y;
    }
}

// Where point (u, v) of the 2 x 2 quad lies in the eye's frame: turned about
// z, then y, then x, scaled along the screen's x and y, then moved 4 units
// away and by (x, y, z).
struct Placement
{
    double x, y, z, width, height, angleX, angleY, angleZ;
};

// Maps quad point (u, v), where u and v run from -1 to 1, to eye space in the order that the
// comment on Placement gives. The placement-independent expectations of the next test rest on it.
std::array<double, 3> EyePoint(const Placement& q, double u, double v)
{
    const double degrees = 3.14159265358979323846 / 180;
    double p[3] = {u, v, 0};
    const auto turn = [&](int a, int b, double angle) {
        const double c = std::cos(angle * degrees), s = std::sin(angle * degrees);
        const double pa = p[a], pb = p[b];
        p[a] = c * pa - s * pb;
        p[b] = s * pa + c * pb;
    };
    // Each turn rotates p in the plane of axes a and b, taking a towards b by the angle.
    turn(0, 1, q.angleZ); // x towards y
    turn(2, 0, q.angleY); // z towards x
    turn(1, 2, q.angleX); // y towards z
    // Scale is applied only now, after every turn, and the 4-unit offset puts z 0 of the keys in
    // front of the eye.
    return {q.x + q.width * p[0], q.y + q.height * p[1], q.z - 4 + p[2]};
}

TEST_P(BitmapsequenceGl, QuadTurnsAboutZThenYThenXBeforeItIsScaled)
{
    // Quarters red, green, blue, white from the lower left: each probe of
    // the quad shows the quarter it lies in, and points beyond its edges
    // show nothing. Another order of the turns, another sign of an angle or
    // the scale taken before the turns moves several probes into other
    // quarters or off the quad.
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    // Two turned and unevenly scaled placements, the second adding a turn about y, so that a wrong
    // order, sign or scale shows up.
    const Placement table[] = {
        {0, 0, 0, 1.5, 1, 50, 0, 75},
        {0, 0, 0, 1.5, 1, 50, 50, 75},
    };
    // Probes at ±0.4 and ±0.8 lie in the middle of each quarter of the quad, away from the quarter
    // borders.
    const double grid[] = {-0.8, -0.4, 0.4, 0.8};
    std::vector<std::array<double, 2>> inside, outside;
    for (double u : grid)
        for (double v : grid)
            inside.push_back({u, v});
    // Eight probes 0.2 beyond each edge of the quad, at ±0.6 along that edge.
    for (double far : {-1.2, 1.2})
        for (double near : {-0.6, 0.6})
        {
            outside.push_back({far, near});
            outside.push_back({near, far});
        }
    for (const Placement& q : table)
    {
        const std::string label = "angles " + std::to_string(q.angleX) + ", " + std::to_string(q.angleY) + ", " +
                                  std::to_string(q.angleZ);
        auto sequence = Make<Overlays_Bitmapsequence>(
            "x = " + std::to_string(q.x) + " y = " + std::to_string(q.y) + " z = " + std::to_string(q.z) +
            " width = " + std::to_string(q.width) + " height = " + std::to_string(q.height) +
            " angleX = " + std::to_string(q.angleX) + " angleY = " + std::to_string(q.angleY) +
            " angleZ = " + std::to_string(q.angleZ) + " alpha = 1 interval = 100 frame = \"quarters\"");
        StartFrame();
        sequence->Render(0);
        for (const auto& [u, v] : inside)
        {
            // The sign of u picks left or right and the sign of v picks lower or upper, matching
            // the order red, green, blue, white from the lower left.
            const Rgb expected = u < 0 ? (v < 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255})
                                       : (v < 0 ? Rgb{0, 255, 0} : Rgb{255, 255, 255});
            const std::array<double, 3> p = EyePoint(q, u, v);
            const Rgb got = At(p[0], p[1], p[2]);
            EXPECT_TRUE(Near(got, expected)) << label << ": quad point " << u << ", " << v << " " << Show(got);
        }
        for (const auto& [u, v] : outside)
        {
            const std::array<double, 3> p = EyePoint(q, u, v);
            const Rgb got = At(p[0], p[1], p[2]);
            EXPECT_TRUE(Near(got, kBlack)) << label << ": beyond the quad at " << u << ", " << v << " " << Show(got);
        }
    }
}

TEST_P(BitmapsequenceGl, TextureRunsAlongTheQuadAndNegativeScaleMirrorsIt)
{
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    const struct
    {
        const char* scale;
        Rgb lowerLeft, lowerRight, upperLeft;
    } table[] = {{"width = 1 height = 1", {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                 {"width = -1 height = 1", {0, 255, 0}, {255, 0, 0}, {255, 255, 255}},
                 {"width = 1 height = -1", {0, 0, 255}, {255, 255, 255}, {255, 0, 0}}};
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(row.scale) +
                                                      " x = 0 y = 0 z = 0 angleX = 0 angleY = 0 angleZ = 0 alpha = 1 "
                                                      "interval = 100 frame = \"quarters\"");
        StartFrame();
        sequence->Render(0);
        EXPECT_TRUE(Near(At(-0.5, -0.5, -4), row.lowerLeft)) << row.scale << Show(At(-0.5, -0.5, -4));
        EXPECT_TRUE(Near(At(0.5, -0.5, -4), row.lowerRight)) << row.scale << Show(At(0.5, -0.5, -4));
        EXPECT_TRUE(Near(At(-0.5, 0.5, -4), row.upperLeft)) << row.scale << Show(At(-0.5, 0.5, -4));
    }
}

TEST_P(BitmapsequenceGl, AlphaBlendsOverTheFrame)
{
    SolidTexture("white", kWhite);
    SolidTexture("half", Texel{255, 255, 255, 128});
    // Level is about 255 times the texel alpha times the effect alpha; half white at 128/255 with
    // alpha 0.5 gives 64, and alpha 0 leaves black.
    const struct
    {
        const char* frame;
        float alpha;
        int level;
    } table[] = {{"white", 1, 255}, {"white", 0.5f, 128}, {"half", 1, 128}, {"half", 0.5f, 64}, {"white", 0, 0}};
    for (const auto& row : table)
    {
        auto sequence = Make<Overlays_Bitmapsequence>(std::string(kUnitQuad) + "interval = 100 alpha = " +
                                                      std::to_string(row.alpha) + " frame = \"" + row.frame + "\"");
        const Rgb got = CentreAfter(*sequence, 0);
        EXPECT_TRUE(Near(got, {row.level, row.level, row.level})) << row.frame << " at " << row.alpha << ": "
                                                                  << Show(got);
    }
}

TEST_P(BitmapsequenceGl, LeavesItsTransformAndHonoursTheScissorFlag)
{
    SolidTexture("white", kWhite);
    auto sequence = Make<Overlays_Bitmapsequence>(
        "x = 1 y = 2 z = 3 width = 2 height = 3 angleX = 0 angleY = 0 angleZ = 0 alpha = 0.75 interval = 100 "
        "frame = \"white\"");
    glLoadIdentity();
    glTranslatef(5, 0, 0);
    const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
    // Additive blending is set beforehand; the 191 read below is 0.75 of white over black, so
    // Render sets its own blend function.
    glBlendFunc(GL_ONE, GL_ONE);
    // Scissor box of the left half only; the flag makes Render keep to it, so a pixel 20 right of
    // centre stays black.
    glScissor(0, 0, kSide / 2, kSide);
    demo.scissorActive = true;
    // Centred on the frame for the clipping check.
    sequence->x.value = 0, sequence->y.value = 0, sequence->z.value = -1;
    sequence->Render(0);
    EXPECT_TRUE(Near(Pixel(kSide / 2 - 20, kSide / 2), {191, 191, 191})) << Show(Pixel(kSide / 2 - 20, kSide / 2));
    EXPECT_TRUE(Near(Pixel(kSide / 2 + 20, kSide / 2), kBlack));
    ExpectLeftState();
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    // The effect alpha is left in the current colour.
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.75f}));
    // For any target other than GL_TEXTURE_2D the texture matrix must be left as the identity.
    if (demo.textureTarget != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        const std::array<float, 16> texture = Matrix(GL_TEXTURE_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(texture, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }

    // The incoming matrix is replaced, not kept under a push.
    sequence->x.value = 1, sequence->y.value = 2, sequence->z.value = 3;
    demo.scissorActive = false;
    glEnable(GL_SCISSOR_TEST);
    StartFrame();
    sequence->Render(0);
    // Column-major: width 2 and height 3 on the diagonal, translation (1, 2, 3 - 4), so the
    // glTranslatef done before StartFrame does not appear.
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), (std::array<float, 16>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 1, 2, -1, 1}));
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
    // With the flag clear the scissor test is left enabled, so Render neither enables nor disables
    // it.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the flag clear: the test is left alone";
    glDisable(GL_SCISSOR_TEST);
}

// Runs every case once for each Bool value, labelled by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, BitmapsequenceGl, testing::Bool(), TargetLabel);

} // namespace

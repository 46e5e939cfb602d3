// Key tables of the overlays, made through the factory as the script parser
// makes them, and the values a script may give that must neither hang,
// crash nor divide by zero.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "effects/OverlayFixture.h"
#include "support/Process.h"
#include "effects/ParseTable.h"
#include "effects/screen/Overlays_Bitmapsequence.h"
#include "effects/screen/Overlays_DotGrid.h"
#include "effects/screen/Overlays_Dots.h"
#include "effects/screen/Overlays_Frame.h"
#include "effects/screen/Overlays_Grid.h"
#include "script/EffectFactory.h"

namespace
{

using namespace overlay_test;
using namespace parse_test;

TEST(OverlaysParse, EachClassReadsItsKeys)
{
    // Keywords are given in mixed, upper and lower case, and each one must still be made by the
    // factory.
    const SKeysCase cases[] = {
        {"Overlays_Bitmapsequence",
         "interval = 120 frame = \"b\" x = 1 y = 2 z = -3 width = 4 height = 5 angleX = 6 angleY = 7 "
         "angleZ = curve(\"Linear\") { value = (0, 0) value = (1000, 360) } alpha = 0.5 frame = \"a\" "
         "frame = \"b\" interval = 90",
         [](CEffect& e) {
             auto& s = As<Overlays_Bitmapsequence>(e);
             // Repeated frame keys each append a name, while a repeated interval keeps only its
             // last value.
             EXPECT_EQ(s.frames, (std::vector<std::string>{"b", "a", "b"})) << "every frame appends, in order";
             EXPECT_FLOAT_EQ(s.interval.Evaluate(0), 90.0f) << "the last value wins";
             EXPECT_FLOAT_EQ(s.x.Evaluate(0), 1.0f);
             EXPECT_FLOAT_EQ(s.y.Evaluate(0), 2.0f);
             EXPECT_FLOAT_EQ(s.z.Evaluate(0), -3.0f);
             EXPECT_FLOAT_EQ(s.width.Evaluate(0), 4.0f);
             EXPECT_FLOAT_EQ(s.height.Evaluate(0), 5.0f);
             EXPECT_FLOAT_EQ(s.angleX.Evaluate(0), 6.0f);
             EXPECT_FLOAT_EQ(s.angleY.Evaluate(0), 7.0f);
             // A linear curve from 0 to 360 over 1000 ms gives 90 at 250 ms.
             EXPECT_NEAR(s.angleZ.Evaluate(250), 90.0f, 1e-3);
             EXPECT_FLOAT_EQ(s.alpha.Evaluate(0), 0.5f);
         }},
        {"OVERLAYS_DOTGRID", "alpha = 0.3 color = (0.5, 0.25, 1, 0.2) x = 0.1 y = 0.2 sizeX = 0.7 sizeY = 0.6",
         [](CEffect& e) {
             auto& g = As<Overlays_DotGrid>(e);
             EXPECT_FLOAT_EQ(g.alpha.Evaluate(0), 0.3f);
             EXPECT_EQ(g.color, CColor(0.5f, 0.25f, 1));
             EXPECT_FLOAT_EQ(g.x.Evaluate(0), 0.1f);
             EXPECT_FLOAT_EQ(g.y.Evaluate(0), 0.2f);
             EXPECT_FLOAT_EQ(g.sizeX.Evaluate(0), 0.7f);
             EXPECT_FLOAT_EQ(g.sizeY.Evaluate(0), 0.6f);
         }},
        {"Overlays_DotGrid", "alpha = 1 x = 0 y = 0 sizeX = 1 sizeY = 1",
         [](CEffect& e) { EXPECT_EQ(As<Overlays_DotGrid>(e).color, CColor(1, 1, 1)) << "white by default"; }},
        {"overlays_dots",
         "alpha = 0.5 horizontalSize = 4 verticalSize = 3 horizontalDistance = 8 verticalDistance = 9 alpha = 0.75",
         [](CEffect& e) {
             auto& d = As<Overlays_Dots>(e);
             // alpha is given twice; the later 0.75 is the one kept.
             EXPECT_FLOAT_EQ(d.alpha.Evaluate(0), 0.75f);
             EXPECT_FLOAT_EQ(d.horizontalSize.Evaluate(0), 4.0f);
             EXPECT_FLOAT_EQ(d.verticalSize.Evaluate(0), 3.0f);
             EXPECT_FLOAT_EQ(d.horizontalDistance.Evaluate(0), 8.0f);
             EXPECT_FLOAT_EQ(d.verticalDistance.Evaluate(0), 9.0f);
         }},
        {"Overlays_Frame", "alpha = 1 color = (0, 0, 0) relSizeX = 0 relSizeY = 0.12",
         [](CEffect& e) {
             auto& f = As<Overlays_Frame>(e);
             EXPECT_FLOAT_EQ(f.alpha.Evaluate(0), 1.0f);
             EXPECT_EQ(f.color, CColor(0, 0, 0));
             EXPECT_FLOAT_EQ(f.relSizeX.Evaluate(0), 0.0f);
             EXPECT_FLOAT_EQ(f.relSizeY.Evaluate(0), 0.12f);
         }},
        {"Overlays_Frame", "alpha = 1 relSizeX = 0.1 relSizeY = 0.1",
         [](CEffect& e) { EXPECT_EQ(As<Overlays_Frame>(e).color, CColor(1, 1, 1)) << "white by default"; }},
        {"Overlays_Grid", "alpha = 0.2 numLinesX = 16 numLinesY = 12 lineRelSizeX = 0.002 lineRelSizeY = 0.003",
         [](CEffect& e) {
             auto& g = As<Overlays_Grid>(e);
             EXPECT_FLOAT_EQ(g.alpha.Evaluate(0), 0.2f);
             EXPECT_FLOAT_EQ(g.numLinesX.Evaluate(0), 16.0f);
             EXPECT_FLOAT_EQ(g.numLinesY.Evaluate(0), 12.0f);
             EXPECT_FLOAT_EQ(g.lineRelSizeX.Evaluate(0), 0.002f);
             EXPECT_FLOAT_EQ(g.lineRelSizeY.Evaluate(0), 0.003f);
         }},
    };
    ExpectKeysRead(cases);
}

TEST(OverlaysParse, BlocksThatDoNotEndWell)
{
    // Each block ends in a different way: an unknown key (frames, sizeXY, relSize, numLines), no
    // closing brace, a ] in place of }, an unquoted name, a colour with two parts, or a key with
    // no =.
    const SBadEndCase cases[] = {
        {"Overlays_Bitmapsequence", "interval = 100 frame = \"a\" frames = \"b\" }", false},
        {"Overlays_Bitmapsequence", "frame = \"a\" frame = \"b\"", false},
        {"Overlays_Bitmapsequence", "frame = b }", true},
        {"Overlays_DotGrid", "alpha = 1 sizeXY = 1 }", false},
        {"Overlays_DotGrid", "color = (1, 0) }", true},
        {"Overlays_Dots", "alpha = 1 horizontalSize = 2 ]", false},
        {"Overlays_Frame", "alpha = 1 relSize = 0.1 }", false},
        {"Overlays_Grid", "numLinesX = 4 numLines = 4 }", false},
        {"Overlays_Grid", "numLinesX 4 }", true},
    };
    ExpectBadEndsRefused(cases);
}

// A suite of its own on the scene fixture's square process area, so it can be instantiated apart
// from the flat overlays.
class OverlaysHostileGl : public OverlayGl
{
};

// Counts, distances, rectangles and intervals far outside what a picture
// needs: Init names the fault, or the frame gets a defined picture at once.
TEST_P(OverlaysHostileGl, ScriptValuesThatWouldHangOrCrashGiveADefinedPicture)
{
    SolidTexture("red", {255, 0, 0, 255});
    // Keys shared by the bitmap-sequence rows: a unit quad at the origin with no turns and full
    // alpha.
    const std::string quad = "x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0 alpha = 1 ";
    const Rgb red{255, 0, 0}, white{255, 255, 255}, black{0, 0, 0};
    // 1e30 written out, far beyond any pixel count or int range.
    const std::string huge = "1000000000000000000000000000000";
    const struct
    {
        const char* keyword;
        std::string keys;
        const char* initError; // null: Init succeeds and the probes hold at every time rendered
        std::vector<Probe> probes;
    } table[] = {
        {"Overlays_Bitmapsequence", quad + "interval = 100", "Overlays_Bitmapsequence \"probe\": no frame given", {}},
        // Names are looked up while rendering; a missing one draws nothing.
        {"Overlays_Bitmapsequence", quad + "interval = 1 frame = \"missing\" frame = \"missing\"", nullptr,
         {{256, 256, black}}},
        {"Overlays_Bitmapsequence", quad + "interval = 0 frame = \"red\"", nullptr, {{256, 256, red}}},
        {"Overlays_Bitmapsequence", quad + "interval = -25 frame = \"red\"", nullptr, {{256, 256, red}}},
        {"Overlays_Bitmapsequence", quad + "interval = 0.5 frame = \"red\"", nullptr, {{256, 256, red}}},
        // A rectangle two billion pixels wide starting far to the left.
        {"Overlays_DotGrid", "alpha = 1 x = -1000000 y = -1000000 sizeX = 2000000 sizeY = 2000000", nullptr,
         {{0, 0, white}, {1, 0, black}, {510, 510, white}, {511, 510, black}}},
        {"Overlays_DotGrid", "alpha = 1 x = " + huge + " y = 0 sizeX = 1 sizeY = 1", nullptr, {{0, 0, black}}},
        {"Overlays_DotGrid", "alpha = 1 x = -" + huge + " y = 0 sizeX = 2" + huge + " sizeY = 1", nullptr,
         {{100, 100, white}, {101, 100, black}}},
        // Distances that never move the lattice on draw nothing.
        {"Overlays_Dots", "alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = 0 verticalDistance = 8",
         nullptr, {{0, 0, black}, {8, 8, black}}},
        {"Overlays_Dots",
         "alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = 8 verticalDistance = 0.999", nullptr,
         {{0, 0, black}, {8, 8, black}}},
        {"Overlays_Dots", "alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = -1 verticalDistance = -5",
         nullptr, {{0, 0, black}, {8, 8, black}}},
        {"Overlays_Dots", "alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = 1 verticalDistance = 100",
         nullptr, {{300, 0, {251, 251, 251}}, {300, 50, black}}},
        {"Overlays_Dots",
         "alpha = 1 horizontalSize = 4 verticalSize = 4 horizontalDistance = " + huge + " verticalDistance = " + huge,
         nullptr, {{0, 0, {191, 191, 191}}, {8, 8, black}}},
        // Counts of 0 and below have no end and draw nothing. Huge ones pile
        // their bars up until the running position stops growing: a pitch of
        // 5e-28 pixel stops within column 0, one of 5e-6 pixel at row 128.
        {"Overlays_Grid", "alpha = 1 numLinesX = 0 numLinesY = -4 lineRelSizeX = 0.1 lineRelSizeY = 0.1", nullptr,
         {{0, 0, black}, {100, 300, black}}},
        {"Overlays_Grid", "alpha = 1 numLinesX = -" + huge + " numLinesY = 0.5 lineRelSizeX = 0 lineRelSizeY = 0",
         nullptr, {{0, 0, white}, {0, 1, black}}},
        {"Overlays_Grid", "alpha = 0.5 numLinesX = " + huge + " numLinesY = 0 lineRelSizeX = 0 lineRelSizeY = 0",
         nullptr, {{0, 0, white}, {0, 300, white}, {1, 300, black}, {511, 511, black}}},
        {"Overlays_Grid", "alpha = 0.5 numLinesX = 0 numLinesY = 100000000 lineRelSizeX = 0 lineRelSizeY = 0", nullptr,
         {{7, 0, white}, {300, 100, white}, {300, 140, black}, {300, 511, black}}},
    };
    for (const auto& row : table)
    {
        // Every failure below carries the keyword and keys of its row.
        SCOPED_TRACE(row.keyword + std::string(": ") + row.keys);
        std::unique_ptr<CEffect> effect(CreateEffect(row.keyword, &demo));
        ASSERT_NE(effect, nullptr);
        // The same header keys as OverlayGl::Make, with the row's keys appended before the closing
        // brace.
        ASSERT_TRUE(ParseBlock(
            *effect, "name = \"probe\" begin = 0 end = 100000 layer = 1 relativeTiming = false " + row.keys + " }"));
        if (row.initError)
        {
            // A row with an error expects Init to throw exactly that string; returning normally is
            // itself a failure.
            try
            {
                effect->Init();
                ADD_FAILURE() << "Init accepted the block";
            }
            catch (const std::string& message)
            {
                EXPECT_EQ(message, row.initError);
            }
            continue;
        }
        ASSERT_TRUE(effect->Init());
        // The times run out of order, 7 then 3, so a step back in time is rendered too.
        for (int32_t time : {0, 7, 3, 40})
        {
            StartFrame();
            // CPU time of the process, not wall time, bounds each render to two seconds, so a
            // near-endless loop fails rather than stalling the suite.
            const auto start = vexlor_test::ProcessCpuTime();
            effect->Render(time);
            EXPECT_LT(vexlor_test::ProcessCpuTime() - start, std::chrono::seconds(2));
            for (const Probe& p : row.probes)
                EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour))
                    << "t " << time << " (" << p.x << ", " << p.y << ") " << Show(Pixel(p.x, p.y));
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Runs the hostile table once per texture target.
INSTANTIATE_TEST_SUITE_P(Targets, OverlaysHostileGl, testing::Bool(), TargetLabel);

} // namespace

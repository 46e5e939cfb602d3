// Key tables of the blur, glow and god-ray effects, made through the factory
// as the script parser makes them, plus the shared full-frame helpers.

#include <limits>

#include <gtest/gtest.h>

#include "effects/FullFrameFixture.h"
#include "effects/ParseTable.h"
#include "effects/screen/Blur_Box.h"
#include "effects/screen/Blur_Motion.h"
#include "effects/screen/Blur_Radial.h"
#include "effects/screen/FullFrame.h"
#include "effects/screen/Postprocess_Glow.h"
#include "effects/screen/Postprocess_GodRays.h"

using namespace fullframe_test;
using namespace parse_test;

namespace
{

// Each case names the class in any letter case, gives its keys as a script block would, and checks
// the fields they set; a key given twice keeps its last value, as the repeated radius shows.
TEST(ScreenBlurParse, EachClassReadsItsKeys)
{
    const SKeysCase cases[] = {
        {"blur_box", "radius = 8 displacement = 1.5 horizontal = true vertical = false radius = 4",
         [](CEffect& e) {
             auto& b = As<Blur_Box>(e);
             EXPECT_FLOAT_EQ(b.radius.Evaluate(0), 4.0f) << "the last value wins";
             EXPECT_FLOAT_EQ(b.displacement.Evaluate(0), 1.5f);
             EXPECT_TRUE(b.horizontal);
             EXPECT_FALSE(b.vertical);
         }},
        {"BLUR_MOTION", "interval = curve(\"Linear\") { value = (0, 10) value = (1000, 110) } newAlpha = 0.75",
         [](CEffect& e) {
             auto& m = As<Blur_Motion>(e);
             // A linear curve from (0, 10) to (1000, 110): at time 500 the value is 10 + 0.5 × 100
             // = 60.
             EXPECT_NEAR(m.interval.Evaluate(500), 60.0f, 1e-3);
             EXPECT_FLOAT_EQ(m.newAlpha, 0.75f);
         }},
        {"Blur_Radial",
         "times = 10 relSizeX = 0.97 relSizeY = 0.95 alphaInc = 1 globalAlpha = 0.35 centerX = 0.1 centerY = -0.2",
         [](CEffect& e) {
             auto& r = As<Blur_Radial>(e);
             // times is read as unsigned; the second Blur_Radial row shows -1 kept as 4294967295
             // instead of refused.
             EXPECT_EQ(r.times, 10u);
             EXPECT_FLOAT_EQ(r.relSizeX.Evaluate(0), 0.97f);
             EXPECT_FLOAT_EQ(r.relSizeY.Evaluate(0), 0.95f);
             EXPECT_FLOAT_EQ(r.alphaInc.Evaluate(0), 1.0f);
             EXPECT_FLOAT_EQ(r.globalAlpha.Evaluate(0), 0.35f);
             EXPECT_FLOAT_EQ(r.centerX.Evaluate(0), 0.1f);
             EXPECT_FLOAT_EQ(r.centerY.Evaluate(0), -0.2f);
         }},
        {"Blur_Radial", "times = -1", [](CEffect& e) { EXPECT_EQ(As<Blur_Radial>(e).times, 4294967295u); }},
        {"Postprocess_Glow",
         "radius = 8 displacement = 1 horizontal = false vertical = true threshold = 0.55 accumulation = 2 "
         "lightColor = (1, 0.85, 0.6, 0.1)",
         [](CEffect& e) {
             auto& g = As<Postprocess_Glow>(e);
             // Glow reads the same blur keys as Blur_Box, plus its threshold, accumulation and
             // colour.
             EXPECT_FLOAT_EQ(g.radius.Evaluate(0), 8.0f);
             EXPECT_FLOAT_EQ(g.displacement.Evaluate(0), 1.0f);
             EXPECT_FALSE(g.horizontal);
             EXPECT_TRUE(g.vertical);
             EXPECT_FLOAT_EQ(g.threshold.Evaluate(0), 0.55f);
             EXPECT_EQ(g.accumulation, 2u);
             EXPECT_EQ(g.lightColor, CColor(1, 0.85f, 0.6f));
         }},
        {"Postprocess_Glow", "radius = 1", [](CEffect& e) {
             EXPECT_EQ(As<Postprocess_Glow>(e).lightColor, CColor(1, 1, 1)) << "white light by default";
         }},
        {"Postprocess_GodRays",
         "numRays = 10 positionTopMax = 0.85 positionTopMin = 0.15 widthTopMax = 0.06 widthTopMin = 0.02 "
         "widthBottomMax = 0.25 widthBottomMin = 0.08 velocityMax = 60 velocityMin = -60 alphaTop = 0.4 "
         "alphaBottom = 0.05 evolution = 0.5 seed = 4242",
         [](CEffect& e) {
             auto& g = As<Postprocess_GodRays>(e);
             // numRays and seed compare as plain integers, while the alpha and evolution keys are
             // curves evaluated at time 0.
             EXPECT_EQ(g.numRays, 10);
             EXPECT_FLOAT_EQ(g.positionTopMax, 0.85f);
             EXPECT_FLOAT_EQ(g.positionTopMin, 0.15f);
             EXPECT_FLOAT_EQ(g.widthTopMax, 0.06f);
             EXPECT_FLOAT_EQ(g.widthTopMin, 0.02f);
             EXPECT_FLOAT_EQ(g.widthBottomMax, 0.25f);
             EXPECT_FLOAT_EQ(g.widthBottomMin, 0.08f);
             EXPECT_FLOAT_EQ(g.velocityMax, 60.0f);
             EXPECT_FLOAT_EQ(g.velocityMin, -60.0f);
             EXPECT_FLOAT_EQ(g.alphaTop.Evaluate(0), 0.4f);
             EXPECT_FLOAT_EQ(g.alphaBottom.Evaluate(0), 0.05f);
             EXPECT_FLOAT_EQ(g.evolution.Evaluate(0), 0.5f);
             EXPECT_EQ(g.seed, 4242);
         }},
    };
    ExpectKeysRead(cases);
}

// Each block has one flaw: a misspelled key, no closing brace, a square bracket, an upper-case
// boolean word, or a key the class lacks.
TEST(ScreenBlurParse, BlocksThatDoNotEndWell)
{
    const SBadEndCase cases[] = {
        {"Blur_Box", "radius = 2 radiu = 3 }", false},
        {"Blur_Motion", "interval = 10 newAlpha = 0.5", false},
        {"Blur_Radial", "times = 2 ]", false},
        {"Postprocess_Glow", "horizontal = TRUE }", true},
        {"Postprocess_GodRays", "numRays = 2 seed = 3 rays = 4 }", false},
    };
    ExpectBadEndsRefused(cases);
}

// Truncates toward zero inside the int32 range; 2147483520 is the largest float below 2^31 and
// still converts exactly. From 2^31 up, below -2^31, and for NaN and either infinity, the result
// is INT32_MIN, the value x86 truncation returns; -2^31 itself gives INT32_MIN as its true value.
TEST(FullFrame, TruncToInt32KeepsTheX86Conversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        int32_t out;
    } cases[] = {{0.0f, 0},          {0.9f, 0},
                 {-0.9f, 0},         {7.99f, 7},
                 {-7.99f, -7},       {2147483520.0f, 2147483520},
                 {-2147483648.0f, INT32_MIN}, {2147483648.0f, INT32_MIN},
                 {3e9f, INT32_MIN},  {-3e9f, INT32_MIN},
                 {nan, INT32_MIN},   {inf, INT32_MIN},
                 {-inf, INT32_MIN}};
    for (const auto& row : cases)
        EXPECT_EQ(TruncToInt32(row.in), row.out) << row.in;
}

// The double overload must not pass through float: as a float, 12.9999999999 is already 13, and
// 2147483647.9 becomes 2^31 and would give INT32_MIN, while here they give 12 and 2147483647.
TEST(FullFrame, TruncToInt32OfDoublesKeepsTheFullPrecision)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double in;
        int32_t out;
    } cases[] = {{12.9999999999, 12},          {-12.9999999999, -12},       {2147483647.9, 2147483647},
                 {-2147483648.0, INT32_MIN},   {2147483648.0, INT32_MIN},   {-2147483649.0, INT32_MIN},
                 {1e300, INT32_MIN},           {nan, INT32_MIN}};
    for (const auto& row : cases)
        EXPECT_EQ(TruncToInt32(row.in), row.out) << row.in;
}

TEST(FullFrame, TextureBufferIndexOutsideTheListNamesEffectAndIndex)
{
    CDemo demo;
    // Made-up addresses that serve only as distinct values to compare against; the list order
    // gives a index 0 and b index 1.
    CTextureBuffer* a = reinterpret_cast<CTextureBuffer*>(0x1000);
    CTextureBuffer* b = reinterpret_cast<CTextureBuffer*>(0x2000);
    demo.textureBuffers = {a, b};
    // Both the signed and the unsigned overload return the buffer at an index inside the list.
    EXPECT_EQ(TextureBufferAt(&demo, "copy", "texture", 0), a);
    EXPECT_EQ(TextureBufferAt(&demo, "copy", "texture", 1u), b);
    // Signed keys show their value; an unsigned key's "-1" shows both readings.
    const struct
    {
        int64_t index;
        bool isUnsigned;
        const char* message;
    } cases[] = {{2, false, "copy: texture 2 is outside 0..1"},
                 {-1, false, "copy: texture -1 is outside 0..1"},
                 {2, true, "copy: texture 2 is outside 0..1"},
                 {4294967295LL, true, "copy: texture -1 (4294967295) is outside 0..1"}};
    // Each bad index must throw a std::string naming the effect, the key and the valid range 0..1,
    // which runs up to the buffer count less one.
    for (const auto& row : cases)
    {
        try
        {
            if (row.isUnsigned)
                TextureBufferAt(&demo, "copy", "texture", static_cast<uint32_t>(row.index));
            else
                TextureBufferAt(&demo, "copy", "texture", static_cast<int32_t>(row.index));
            // Reached only when no exception left the call, so a bad index that is accepted fails
            // its row.
            ADD_FAILURE() << "accepted " << row.index;
        }
        catch (const std::string& message)
        {
            EXPECT_EQ(message, row.message);
        }
    }
    // With no buffers there is no range to print, so the message reports the count instead.
    demo.textureBuffers.clear();
    try
    {
        TextureBufferAt(&demo, "copy", "texture", 0);
        ADD_FAILURE() << "accepted an index without buffers";
    }
    catch (const std::string& message)
    {
        EXPECT_EQ(message, "copy: texture 0 names a texture buffer, but there are none (numTextureBuffers 0)");
    }
}

// The limit is inclusive: the limit itself and zero pass, and one above it throws a std::string.
TEST(FullFrame, CheckLimitAcceptsUpToTheLimit)
{
    EXPECT_NO_THROW(CheckLimit("fx", "times", 4096, 4096));
    EXPECT_NO_THROW(CheckLimit("fx", "times", 0, 4096));
    EXPECT_THROW(CheckLimit("fx", "times", 4097, 4096), std::string);
}

} // namespace

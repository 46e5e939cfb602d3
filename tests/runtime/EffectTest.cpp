/*
 * Tests for the effect base class: the constructor copying the driver's sizes and target, base key
 * parsing, the table of typed keys in ParseKeys, effect-relative time, and the interval step that
 * decides when a new interval begins. Block keeps the text, the memory stream over it and the
 * tokenizer together, so the buffer lives as long as parsing does. Each parsing test builds a demo
 * and an effect on it, then hands a Block's tokenizer to Parse. ProbeTime makes the protected
 * EffectTime callable. ProbeKeys sends Parse through ParseKeys with one key of each reader type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "effects/screen/System_ClearFramebuffer.h"
#include "math/Color.h"
#include "effects/screen/System_Setviewport.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Interval.h"
#include "runtime/Stream.h"
#include "script/CurveValue.h"
#include "script/Tokenizer.h"

namespace
{

// A tokenizer over a text that lives as long as it does.
class Block
{
public:
    // The member initialiser fills text before the body runs, so text.data() already points at the
    // final characters. The stream gets that buffer before the tokenizer is attached to it.
    explicit Block(std::string text_) : text(std::move(text_))
    {
        stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        tokenizer.SetFile(&stream);
    }
    std::string text;
    CMemoryStream stream;
    CTokenizer tokenizer;
};

// The smallest concrete effect. Init, Render and Parse do nothing, and the using-declaration makes
// EffectTime public so tests can call it directly.
class ProbeTime : public CEffect
{
public:
    using CEffect::CEffect;
    using CEffect::EffectTime;
    bool Init() override { return true; }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return true; }
};

// The constructor reads processWidth, processHeight and textureTarget from the demo it is given,
// and leaves the name empty. Update(7) is expected to return true for this effect.
TEST(EffectBase, ConstructorCopiesTheDriversSizesAndTarget)
{
    CDemo demo;
    demo.processWidth = 512;
    demo.processHeight = 256;
    demo.textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    System_Setviewport effect(&demo);
    EXPECT_EQ(effect.demo, &demo);
    EXPECT_EQ(effect.name, "");
    EXPECT_EQ(effect.processWidth, 512);
    EXPECT_EQ(effect.processHeight, 256);
    EXPECT_EQ(effect.textureTarget, static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_TRUE(effect.Update(7));
}

// Key names match without regard to case (LAYER, End), and a key may appear more than once. Layer
// 3 then 7 leaves 7, and width 10 then 64 leaves 64. The closing brace ends the block and gives
// true.
TEST(EffectBase, BaseKeysInAnyOrderLastValueWins)
{
    CDemo demo;
    System_Setviewport effect(&demo);
    Block block("LAYER = 3 name = \"vp\" width = 10 begin = -20 End = 900 height = 20 relativeTiming = true "
                "layer = 7 width = 64 }");
    EXPECT_TRUE(effect.Parse(block.tokenizer));
    EXPECT_EQ(effect.name, "vp");
    EXPECT_EQ(effect.begin, -20);
    EXPECT_EQ(effect.end, 900);
    EXPECT_EQ(effect.layer, 7);
    EXPECT_TRUE(effect.relativeTiming);
    EXPECT_EQ(effect.width, 64u);
    EXPECT_EQ(effect.height, 20u);
}

// An unknown key makes Parse return false rather than throw.
TEST(EffectBase, UnknownWordEndsTheBlockWithFalse)
{
    CDemo demo;
    System_Setviewport effect(&demo);
    Block misspelt("name = \"vp\" widht = 10 }");
    EXPECT_FALSE(effect.Parse(misspelt.tokenizer));
    // A key must match as a whole word.
    System_Setviewport other(&demo);
    Block longer("width = 1 height = 1 layers = 2 }");
    EXPECT_FALSE(other.Parse(longer.tokenizer));
}

// A missing '=' and the value True both throw a std::string message. Unknown keys only return
// false, so the two failures can be told apart.
TEST(EffectBase, MalformedValueThrowsTheReadersMessage)
{
    CDemo demo;
    System_Setviewport effect(&demo);
    Block noEquals("layer 3 }");
    EXPECT_THROW(effect.Parse(noEquals.tokenizer), std::string);
    System_ClearFramebuffer clear(&demo);
    Block badBool("clearColor = True }");
    EXPECT_THROW(clear.Parse(badBool.tokenizer), std::string);
}

// Without relativeTiming the time passes through unchanged. With it, begin is subtracted: 2500 -
// 2000 = 500.
TEST(EffectBase, RelativeTimingCountsFromBegin)
{
    CDemo demo;
    ProbeTime effect(&demo);
    effect.begin = 2000;
    EXPECT_EQ(effect.EffectTime(2500), 2500);
    effect.relativeTiming = true;
    EXPECT_EQ(effect.EffectTime(2500), 500);
}

// The subtraction wraps modulo 2^32. With begin INT32_MAX and time INT32_MIN the true difference,
// -4294967295, wraps to 1. With begin -1 and time INT32_MAX, INT32_MAX + 1 wraps to INT32_MIN.
// Each failure message carries begin and time, so the failing row can be told apart.
TEST(EffectBase, RelativeTimeWrapsInsteadOfOverflowingAtTheInt32Ends)
{
    CDemo demo;
    ProbeTime effect(&demo);
    effect.relativeTiming = true;
    const struct
    {
        int32_t begin, time, expected;
    } rows[] = {
        {INT32_MIN, INT32_MIN, 0},
        {INT32_MIN, -1, INT32_MAX},
        {INT32_MIN, 0, INT32_MIN},
        {INT32_MIN, 1000, INT32_MIN + 1000},
        {INT32_MAX, INT32_MIN, 1},
        {-1, INT32_MAX, INT32_MIN},
    };
    for (const auto& row : rows)
    {
        effect.begin = row.begin;
        EXPECT_EQ(effect.EffectTime(row.time), row.expected) << row.begin << " " << row.time;
    }
}

// One key of every reader type; "count" is listed twice and "layer" shadows
// the base key, so the tries' order shows in where a value lands.
class ProbeKeys : public CEffect
{
public:
    using CEffect::CEffect;
    bool Init() override { return true; }
    void Render(int32_t) override {}
    // The string "ProbeKeys" appears in the missing-key message. A third field of true makes a key
    // required, as the "needs the key" messages for count and scale show.
    bool Parse(CTokenizer& tokenizer) override
    {
        return ParseKeys(tokenizer, "ProbeKeys",
                         {
                             {"layer", &shadowLayer},
                             {"alpha", &alpha},
                             {"label", &label},
                             {"count", &count, true},
                             {"count", &shadowCount},
                             {"size", &size},
                             {"scale", &scale, true},
                             {"visible", &visible},
                             {"tint", &tint},
                         });
    }
    // The shadow fields start at -1, a value the tests never parse, so an untouched shadow shows
    // it got nothing.
    int32_t shadowLayer = -1;
    CCurveValue alpha;
    std::string label;
    int32_t count = 0;
    int32_t shadowCount = -1;
    uint32_t size = 0;
    float scale = 0.0f;
    bool visible = false;
    CColor tint;
};

TEST(EffectKeys, TableReadsEveryTypeAndChecksRequiredKeysAfterTheBrace)
{
    struct Case
    {
        const char* text;
        bool result;
        const char* thrown; // nullptr when nothing is thrown
    };
    const Case cases[] = {
        {"count = 1 scale = 2 }", true, nullptr},
        {"scale = 2 }", false, "Line 1: ProbeKeys \"\" needs the key count"},
        {"count = 1 }", false, "Line 1: ProbeKeys \"\" needs the key scale"},
        // The first missing key in table order is named.
        {"name = \"probe\"\n size = 3\n }", false, "Line 3: ProbeKeys \"probe\" needs the key count"},
        // Without "}" the block fails before any required key is checked.
        {"size = 3 sizes = 4 }", false, nullptr},
        {"size = 3", false, nullptr},
        {"count = 1 scale = 2 colour = (1, 1, 1) }", false, nullptr},
    };
    for (const Case& c : cases)
    {
        CDemo demo;
        ProbeKeys effect(&demo);
        Block block(c.text);
        // thrown stays empty when Parse returns normally, so comparing it with "" also checks that
        // nothing was thrown.
        std::string thrown;
        bool result = false;
        try
        {
            result = effect.Parse(block.tokenizer);
        }
        catch (const std::string& message)
        {
            thrown = message;
        }
        EXPECT_EQ(thrown, c.thrown ? c.thrown : "") << c.text;
        // When a message is expected, result was never assigned by Parse, so it is not compared.
        if (!c.thrown)
        {
            EXPECT_EQ(result, c.result) << c.text;
        }
    }
}

// One block feeds every reader type: a colour in parentheses, a curve read back at time 0, quoted
// strings, a signed and an unsigned integer, a float and a boolean. Label and count repeat, so the
// last value must win.
TEST(EffectKeys, AnyOrderRepeatsLastWinsAndEarlierTriesWin)
{
    CDemo demo;
    ProbeKeys effect(&demo);
    Block block("tint = (0.5, 0.25, 0, 1) count = 4 alpha = 0.75 label = \"a\" layer = 3 scale = 1.5 visible = true "
                "size = 7 count = 9 label = \"b\" name = \"probe\" }");
    ASSERT_TRUE(effect.Parse(block.tokenizer));
    EXPECT_EQ(effect.label, "b");
    EXPECT_EQ(effect.name, "probe");
    EXPECT_EQ(effect.size, 7u);
    EXPECT_FLOAT_EQ(effect.scale, 1.5f);
    EXPECT_TRUE(effect.visible);
    EXPECT_FLOAT_EQ(effect.alpha.Evaluate(0), 0.75f);
    EXPECT_FLOAT_EQ(effect.tint.r, 0.5f);
    EXPECT_FLOAT_EQ(effect.tint.g, 0.25f);
    // Base keys are tried before the table, and the first entry of a word wins.
    EXPECT_EQ(effect.layer, 3);
    // "layer = 3" went to the base layer, so shadowLayer keeps -1. Both counts went to the first
    // "count" entry, the later one being 9.
    EXPECT_EQ(effect.shadowLayer, -1);
    EXPECT_EQ(effect.count, 9);
    EXPECT_EQ(effect.shadowCount, -1);
}

// previousPhase stores the time modulo the truncated interval: 2500 % 1000 = 500, then 2900 gives
// 900. A new interval starts when the phase falls below the one before, as 3010 gives 10 < 900.
// The constructor argument acts as the first previous phase, so 999999 lets the first frame begin
// one.
TEST(IntervalStep, NewIntervalWhenThePhaseFallsBack)
{
    CIntervalStep step(999999);
    EXPECT_TRUE(step.Step(2500, 1000.0f)); // the first frame begins an interval
    EXPECT_EQ(step.previousPhase, 500u);
    EXPECT_FALSE(step.Step(2900, 1000.0f));
    EXPECT_TRUE(step.Step(3010, 1000.0f));
    EXPECT_EQ(step.previousPhase, 10u);
    EXPECT_FALSE(step.Step(3020, 1000.9f)); // truncated to 1000
}

// IntervalPeriod truncates toward zero, and anything that truncates to 0 or is NaN gives 1.
// Positive values past the uint32 range saturate at 4294967295. Negatives wrap: -3 gives 2^32 - 3
// = 4294967293 and -1000.5 gives 2^32 - 1000. -3e9 and -inf both land on 2^31.
TEST(IntervalStep, OneReadingOfEveryIntervalValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float interval;
        uint32_t period;
    } table[] = {
        {1000.0f, 1000u},     {1000.9f, 1000u},     {1.0f, 1u},
        {0.0f, 1u},           {0.5f, 1u},           {-0.9f, 1u},           {std::nanf(""), 1u},
        {-3.0f, 4294967293u}, {-1000.5f, 4294966296u}, // negative: a very long period
        {3e9f, 3000000000u},  {1e20f, 4294967295u},  {inf, 4294967295u},
        {-3e9f, 2147483648u}, {-inf, 2147483648u},
    };
    for (const auto& row : table)
    {
        EXPECT_EQ(IntervalPeriod(row.interval), row.period) << row.interval;
        // The step divides by that very period.
        CIntervalStep step(4000000000u);
        EXPECT_TRUE(step.Step(1234, row.interval)) << row.interval;
        EXPECT_EQ(step.previousPhase, 1234u % row.period) << row.interval;
    }
    // A negative interval begins no interval while the time grows; only a
    // seek back does.
    CIntervalStep step(0);
    // With period 4294967293 the phases 100 and 5000 only grow. Then 50 is below 5000, so a new
    // interval begins.
    EXPECT_FALSE(step.Step(100, -3.0f));
    EXPECT_FALSE(step.Step(5000, -3.0f));
    EXPECT_TRUE(step.Step(50, -3.0f));
}

} // namespace

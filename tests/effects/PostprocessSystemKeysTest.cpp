/*
 * Checks, for each of seven effect classes, that Parse reads every key the class has, that the
 * factory finds the class by its keyword in lower case, that an unknown key makes Parse return
 * false, and that keys left out keep the constructor's values. Each KeyCase row carries the
 * keyword, a full block with its check, and a shorter block with its defaults check. The
 * parameterised suite runs the four tests on every row of kCases, with no GL context because
 * nothing is rendered. A separate test shows that a bad boolean or an unknown curve name makes
 * Parse throw a std::string.
 */
#include <functional>
#include <memory>

#include "effects/PostEffectFixture.h"
#include "effects/screen/Postprocess_Inverse.h"
#include "effects/screen/Postprocess_Saturate.h"
#include "effects/screen/Postprocess_TelevisionLines.h"
#include "effects/screen/Postprocess_TelevisionNoise.h"
#include "effects/screen/System_Rendertotexture.h"
#include "effects/screen/System_Scissor.h"
#include "effects/screen/System_SetStencil.h"
#include "script/EffectFactory.h"

using namespace post_test;

namespace
{

// One row per effect class; the check functions take the base-class pointer and cast it themselves
// with As.
struct KeyCase
{
    // Passed unchanged to CreateEffect and used as the test-name suffix, so it must be a valid
    // identifier.
    const char* keyword;
    // Every key, some twice (the last wins) and in other letter case.
    std::string block;
    // Runs after the base keys plus block have been parsed; the expected values are those of the
    // last occurrence of each repeated key.
    std::function<void(CEffect*)> check;
    // A block that omits keys, and what the omitted ones hold: the
    // constructor's values.
    std::string omitting;
    // Runs after only omitting has been parsed, with no name, begin or end keys, on a freshly
    // created effect.
    std::function<void(CEffect*)> checkDefaults;
};

// On a wrong class the EXPECT records a failure without stopping the test, and the null pointer is
// returned to the caller.
template <class T>
T* As(CEffect* effect)
{
    T* typed = dynamic_cast<T*>(effect);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// Examples: in the TelevisionLines row numLines = 120 is followed by numlines = 2.5, and the check
// expects 2.5, so keys are matched ignoring case and the last one wins. In the Saturate row the
// linear curve from (0, 0) to (100, 1) evaluates to 0.5 at time 50.
const KeyCase kCases[] = {
    {"Postprocess_Inverse", "ALPHA = 0.2 alpha = 0.75 }",
     [](CEffect* e) { EXPECT_FLOAT_EQ(As<Postprocess_Inverse>(e)->alpha.Evaluate(0), 0.75f); }, "}",
     [](CEffect* e) { EXPECT_FLOAT_EQ(As<Postprocess_Inverse>(e)->alpha.Evaluate(0), 0.0f); }},
    {"Postprocess_Saturate", "index = curve(\"Linear\") { value = (0, 0) value = (100, 1) } }",
     [](CEffect* e) { EXPECT_FLOAT_EQ(As<Postprocess_Saturate>(e)->index.Evaluate(50), 0.5f); }, "}",
     [](CEffect* e) { EXPECT_FLOAT_EQ(As<Postprocess_Saturate>(e)->index.Evaluate(50), 0.0f); }},
    {"Postprocess_TelevisionLines", "numLines = 120 lineRelSize = 0.45 alpha = 0.35 numlines = 2.5 }",
     [](CEffect* e) {
         auto* lines = As<Postprocess_TelevisionLines>(e);
         EXPECT_FLOAT_EQ(lines->numLines.Evaluate(0), 2.5f);
         EXPECT_FLOAT_EQ(lines->lineRelSize.Evaluate(0), 0.45f);
         EXPECT_FLOAT_EQ(lines->alpha.Evaluate(0), 0.35f);
     },
     "numLines = 1 alpha = 1 }",
     [](CEffect* e) { EXPECT_FLOAT_EQ(As<Postprocess_TelevisionLines>(e)->lineRelSize.Evaluate(0), 0.0f); }},
    {"Postprocess_TelevisionNoise",
     "noiseSizeX = 256 noiseSizeY = -1 interval = 40 screenAlpha = 0.12 screenDisplacement = 0.03 "
     "noiseLineAlpha = 0.4 noiseLineDisplacement = -0.1 noiseLineHeight = 0.06 noiseSizeY = 128 }",
     [](CEffect* e) {
         // noiseSizeY is given as -1 and then as 128; only the second must survive.
         auto* noise = As<Postprocess_TelevisionNoise>(e);
         EXPECT_EQ(noise->noiseSizeX, 256u);
         EXPECT_EQ(noise->noiseSizeY, 128u);
         EXPECT_FLOAT_EQ(noise->interval.Evaluate(0), 40.0f);
         EXPECT_FLOAT_EQ(noise->screenAlpha.Evaluate(0), 0.12f);
         EXPECT_FLOAT_EQ(noise->screenDisplacement.Evaluate(0), 0.03f);
         EXPECT_FLOAT_EQ(noise->noiseLineAlpha.Evaluate(0), 0.4f);
         EXPECT_FLOAT_EQ(noise->noiseLineDisplacement.Evaluate(0), -0.1f);
         EXPECT_FLOAT_EQ(noise->noiseLineHeight.Evaluate(0), 0.06f);
     },
     "noiseSizeX = 256 interval = 40 screenAlpha = 1 screenDisplacement = 1 "
     "noiseLineAlpha = 1 noiseLineDisplacement = 1 }",
     [](CEffect* e) {
         // Both keys left out of omitting, so each must still hold zero from the constructor.
         auto* noise = As<Postprocess_TelevisionNoise>(e);
         EXPECT_EQ(noise->noiseSizeY, 0u);
         EXPECT_FLOAT_EQ(noise->noiseLineHeight.Evaluate(0), 0.0f);
     }},
    {"System_Rendertotexture", "texture = 1 Texture = 3 }",
     [](CEffect* e) { EXPECT_EQ(As<System_Rendertotexture>(e)->texture, 3); }, "}",
     [](CEffect* e) { EXPECT_EQ(As<System_Rendertotexture>(e)->texture, 0); }},
    {"System_Scissor", "x = 0.1 y = 0.2 width = 0.3 height = 0.4 status = true status = false }",
     [](CEffect* e) {
         auto* scissor = As<System_Scissor>(e);
         EXPECT_FLOAT_EQ(scissor->x.Evaluate(0), 0.1f);
         EXPECT_FLOAT_EQ(scissor->y.Evaluate(0), 0.2f);
         EXPECT_FLOAT_EQ(scissor->width.Evaluate(0), 0.3f);
         EXPECT_FLOAT_EQ(scissor->height.Evaluate(0), 0.4f);
         EXPECT_FALSE(scissor->status);
     },
     "x = 0.5 width = 1 height = 1 }",
     [](CEffect* e) {
         // y was left out and status never given, so y is 0 and status is false.
         auto* scissor = As<System_Scissor>(e);
         EXPECT_FLOAT_EQ(scissor->y.Evaluate(0), 0.0f);
         EXPECT_FALSE(scissor->status);
     }},
    {"System_SetStencil", "scissor = true }", [](CEffect* e) { EXPECT_TRUE(As<System_SetStencil>(e)->scissor); }, "}",
     [](CEffect* e) { EXPECT_FALSE(As<System_SetStencil>(e)->scissor); }},
};

// Makes gtest print only the keyword for a failing parameter, not the bytes of the struct with its
// std::function members.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.keyword;
}

class PostprocessSystemKeys : public testing::TestWithParam<KeyCase>
{
protected:
    std::unique_ptr<CEffect> Create(const std::string& keyword)
    {
        // The unique_ptr deletes whatever CreateEffect returned when the test ends; a null result
        // is only reported here, and callers ASSERT on it.
        std::unique_ptr<CEffect> effect(CreateEffect(keyword, &demo));
        EXPECT_NE(effect, nullptr) << keyword;
        return effect;
    }
    CDemo demo;
};

TEST_P(PostprocessSystemKeys, ReadsEveryKeyInAnyOrderAndCase)
{
    const KeyCase& c = GetParam();
    auto effect = Create(c.keyword);
    ASSERT_NE(effect, nullptr);
    // layer appears twice and 7 is expected, so the base keys follow the same last-wins rule;
    // c.block supplies the closing brace.
    Block block("name = \"fx\" begin = 100 end = 900 layer = 3 layer = 7 relativeTiming = true " + c.block);
    ASSERT_TRUE(effect->Parse(block.tokenizer));
    EXPECT_EQ(effect->name, "fx");
    EXPECT_EQ(effect->begin, 100);
    EXPECT_EQ(effect->end, 900);
    EXPECT_EQ(effect->layer, 7);
    EXPECT_TRUE(effect->relativeTiming);
    c.check(effect.get());
}

TEST_P(PostprocessSystemKeys, FactoryMatchesTheKeywordIgnoringCase)
{
    // For example "Postprocess_Inverse" becomes "postprocess_inverse", and the factory must still
    // create an effect.
    std::string lower = GetParam().keyword;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(Create(lower), nullptr);
}

TEST_P(PostprocessSystemKeys, AMisspeltKeyEndsTheBlockWithFalse)
{
    auto effect = Create(GetParam().keyword);
    ASSERT_NE(effect, nullptr);
    // colour is not among the keys checked for any row, so Parse must stop and report false rather
    // than throw.
    Block block("name = \"fx\" colour = 1 }");
    EXPECT_FALSE(effect->Parse(block.tokenizer));
}

TEST_P(PostprocessSystemKeys, AnOmittedKeyKeepsTheConstructorsValue)
{
    const KeyCase& c = GetParam();
    auto effect = Create(c.keyword);
    ASSERT_NE(effect, nullptr);
    // Parse must succeed even though the block has none of the base keys.
    Block block(c.omitting);
    EXPECT_TRUE(effect->Parse(block.tokenizer)) << c.omitting;
    c.checkDefaults(effect.get());
}

// A well-formed key with a malformed value is a different failure from an unknown key: it throws
// instead of returning false.
TEST(PostprocessSystemKeysValues, MalformedValuesThrowTheReadersMessage)
{
    CDemo demo;
    System_SetStencil stencil(&demo);
    Block notBool("scissor = yes }");
    EXPECT_THROW(stencil.Parse(notBool.tokenizer), std::string);
    Postprocess_TelevisionNoise noise(&demo);
    Block unknownCurve("interval = curve(\"Wobble\") { value = (0, 1) } }");
    EXPECT_THROW(noise.Parse(unknownCurve.tokenizer), std::string);
}

// Each instance is named after its keyword, e.g.
// Classes/PostprocessSystemKeys.ReadsEveryKeyInAnyOrderAndCase/System_Scissor.
INSTANTIATE_TEST_SUITE_P(Classes, PostprocessSystemKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.keyword); });

} // namespace

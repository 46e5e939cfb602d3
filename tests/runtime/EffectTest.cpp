#include <gtest/gtest.h>

#include <string>

#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Setviewport.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Stream.h"
#include "script/Tokenizer.h"

namespace
{

// A tokenizer over a text that lives as long as it does.
class Block
{
public:
    explicit Block(std::string text_) : text(std::move(text_))
    {
        stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        tokenizer.SetFile(&stream);
    }
    std::string text;
    CMemoryStream stream;
    CTokenizer tokenizer;
};

class ProbeTime : public CEffect
{
public:
    using CEffect::CEffect;
    using CEffect::EffectTime;
    bool Init() override { return true; }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return true; }
};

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

TEST(EffectBase, RelativeTimingCountsFromBegin)
{
    CDemo demo;
    ProbeTime effect(&demo);
    effect.begin = 2000;
    EXPECT_EQ(effect.EffectTime(2500), 2500);
    effect.relativeTiming = true;
    EXPECT_EQ(effect.EffectTime(2500), 500);
}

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

TEST(IntervalStep, IntervalBelowOneCountsAsOne)
{
    for (float interval : {0.0f, 0.5f, -3.0f, 1e20f})
    {
        CIntervalStep step(5);
        EXPECT_TRUE(step.Step(1234, interval)) << interval;
        EXPECT_EQ(step.previousPhase, 0u);
    }
}

} // namespace

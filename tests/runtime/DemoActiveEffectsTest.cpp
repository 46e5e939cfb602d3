/*
 * Tests how the driver picks the effects active at a time: SelectActiveEffects fills a caller's
 * list from a name-keyed map, and CEffectTimeline, built once from such a map, must return the
 * same list at every time. The fixture owns its ProbeEffect objects and indexes them by name, so
 * map order is the byte order of the names. A randomized test compares the timeline with
 * Reference, a plain filter followed by a stable sort by layer. Two short tests cover the text
 * EffectFailureText builds and HasExtension's substring check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/DemoFixture.h"

using namespace demo_test;

namespace
{

class ActiveEffects : public testing::Test
{
protected:
    // owned keeps the objects alive for the whole test, while effects holds raw pointers keyed by
    // name; adding a name twice replaces the map entry, and the older object stays owned but
    // unused.
    void Add(const std::string& name, int32_t begin, int32_t end, int32_t layer)
    {
        owned.push_back(std::make_unique<ProbeEffect>(&demo, name, begin, end, layer));
        effects[name] = owned.back().get();
    }
    // The same active vector is passed on every call, so this also checks that SelectActiveEffects
    // drops what an earlier call left in it.
    std::vector<std::string> At(int32_t time)
    {
        SelectActiveEffects(effects, time, active);
        std::vector<std::string> names;
        for (const CEffect* e : active)
            names.push_back(e->name);
        return names;
    }

    CDemo demo;
    std::vector<std::unique_ptr<ProbeEffect>> owned;
    std::map<std::string, CEffect*> effects;
    std::vector<CEffect*> active;
};

// Spans include both begin and end; a span whose begin is after its end is never active, and
// negative times select like any other.
TEST_F(ActiveEffects, SpansAreInclusiveAndSigned)
{
    Add("point", 500, 500, 0);
    Add("reversed", 900, 100, 0);
    Add("early", -2000, -1, 0);
    Add("span", 0, 1000, 0);
    EXPECT_EQ(At(499), std::vector<std::string>{"span"});
    EXPECT_EQ(At(500), (std::vector<std::string>{"point", "span"}));
    EXPECT_EQ(At(501), std::vector<std::string>{"span"});
    EXPECT_EQ(At(1000), std::vector<std::string>{"span"});
    EXPECT_EQ(At(1001), std::vector<std::string>{});
    EXPECT_EQ(At(-1), std::vector<std::string>{"early"});
    for (int32_t t : {100, 500, 900})
    {
        const std::vector<std::string> names = At(t);
        EXPECT_EQ(std::count(names.begin(), names.end(), "reversed"), 0);
    }
}

// Layer -1 comes first, then layer 0, then the three layer-2 effects in std::string order of their
// names.
TEST_F(ActiveEffects, LayersAscendAndEqualLayersKeepByteOrderOfNames)
{
    Add("glow", 0, 10, 2);
    Add("Clear", 0, 10, -1);
    Add("blur", 0, 10, 2);
    Add("Zoom", 0, 10, 2);
    Add("a", 0, 10, 0);
    // Upper-case letters sort before lower-case ones.
    EXPECT_EQ(At(5), (std::vector<std::string>{"Clear", "a", "Zoom", "blur", "glow"}));
}

// All names have the same length, so string order matches numeric order; the 14 effects with i
// divisible by 3 get layer 1 and follow the other 26 at layer 0.
TEST_F(ActiveEffects, ManyEqualLayersStayInNameOrder)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "e" + std::to_string(100 + i);
        Add(name, 0, 10, i % 3 == 0 ? 1 : 0);
    }
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 0)
            expected.push_back("e" + std::to_string(100 + i));
    for (int i = 0; i < 40; ++i)
        if (i % 3 == 0)
            expected.push_back("e" + std::to_string(100 + i));
    EXPECT_EQ(At(3), expected);
}

// The second call selects nothing, so "one" from the first call must not remain.
TEST_F(ActiveEffects, EachFrameStartsFromAnEmptyList)
{
    Add("one", 0, 10, 0);
    At(5);
    EXPECT_EQ(At(20), std::vector<std::string>{});
    EXPECT_TRUE(active.empty());
}

// With a null message only the quoted name appears, but an empty message still gets the " -> "
// separator.
TEST(EffectFailure, TextNamesTheEffectAndCarriesTheMessage)
{
    const std::string message = "texture \"wall\" missing";
    EXPECT_EQ(EffectFailureText("glow", &message), "Effect name: \"glow\" -> texture \"wall\" missing");
    EXPECT_EQ(EffectFailureText("glow", nullptr), "Effect name: \"glow\"");
    const std::string empty;
    EXPECT_EQ(EffectFailureText("", &empty), "Effect name: \"\" -> ");
}

TEST(Extensions, SubstringTestTreatsNullAsEmpty)
{
    EXPECT_TRUE(HasExtension("GL_ARB_multitexture GL_EXT_foo", "GL_ARB_multitexture"));
    EXPECT_TRUE(HasExtension("GL_EXT_texture_rectangle", "GL_EXT_texture_rectangle"));
    EXPECT_FALSE(HasExtension("GL_EXT_foo", "GL_ARB_multitexture"));
    EXPECT_FALSE(HasExtension("", "GL_ARB_multitexture"));
    EXPECT_FALSE(HasExtension(nullptr, "GL_ARB_multitexture"));
}

} // namespace

namespace
{

// The plain reading of the rule: the spans holding the time in name order,
// then a stable sort by layer.
std::vector<CEffect*> Reference(const std::map<std::string, CEffect*>& effects, int32_t time)
{
    std::vector<CEffect*> active;
    for (const auto& [name, effect] : effects)
        if (effect->begin <= time && effect->end >= time)
            active.push_back(effect);
    // The stable sort keeps name order within a layer; an unstable sort could reorder equal
    // layers.
    std::stable_sort(active.begin(), active.end(), CompareEffectLayers);
    return active;
}

} // namespace

// Checks the timeline against Reference for many generated effect sets, over a grid of times and
// at the int32 limits.
TEST(EffectTimeline, SelectsAsThePlainRuleAtEveryTime)
{
    struct Case
    {
        int count;
        int layers;
        int32_t span;
    };
    // Few and many effects, few and many layers (more than 16 active at once
    // included), short and long spans, reversed and negative ones.
    const Case cases[] = {{0, 1, 10}, {1, 1, 10}, {40, 3, 50}, {300, 2, 400}, {2000, 7, 30}, {500, 1, 5000}};
    CDemo demo;
    // The fixed seed makes every run generate the same effects.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits of this linear congruential step are dropped because they repeat in short
        // cycles.
        return static_cast<int32_t>((state >> 8) % range);
    };
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<ProbeEffect>> owned;
        std::map<std::string, CEffect*> effects;
        for (int i = 0; i < c.count; ++i)
        {
            // begin falls in [-2000, 7999].
            const int32_t begin = next(10000) - 2000;
            // About one effect in 8 gets an end up to 99 below begin, which is reversed unless the
            // draw is 0; the latest end is 7999 + 4999 = 12998.
            const int32_t end = next(8) == 0 ? begin - next(100) : begin + next(static_cast<uint32_t>(c.span));
            // Names are drawn at random and may repeat, which replaces the map entry, so the map
            // can hold fewer than count effects; layers fall in [-1, layers - 2].
            owned.push_back(std::make_unique<ProbeEffect>(&demo, "e" + std::to_string(next(1000000)), begin, end,
                                                          next(static_cast<uint32_t>(c.layers)) - 1));
            effects[owned.back()->name] = owned.back().get();
        }
        CEffectTimeline timeline;
        timeline.Build(effects);
        EXPECT_EQ(timeline.Size(), effects.size());
        std::vector<CEffect*> active;
        // Steps of 37 run from before the earliest begin to past the latest end.
        for (int32_t time = -2100; time < 13000; time += 37)
        {
            timeline.Select(time, active);
            ASSERT_EQ(active, Reference(effects, time)) << c.count << " effects at " << time;
        }
        for (const int32_t time : {INT32_MIN, INT32_MAX, -1, 0})
        {
            timeline.Select(time, active);
            EXPECT_EQ(active, Reference(effects, time)) << time;
        }
    }
}

// A span covering the whole int32 range and single-point spans at both limits check that selection
// does not overflow; output is ordered by layer -5, 0, 5.
TEST(EffectTimeline, ExtremeSpansAndTimes)
{
    CDemo demo;
    ProbeEffect always(&demo, "always", INT32_MIN, INT32_MAX, 0);
    ProbeEffect first(&demo, "first", INT32_MIN, INT32_MIN, -5);
    ProbeEffect last(&demo, "last", INT32_MAX, INT32_MAX, 5);
    const std::map<std::string, CEffect*> effects = {{"always", &always}, {"first", &first}, {"last", &last}};
    CEffectTimeline timeline;
    timeline.Build(effects);
    std::vector<CEffect*> active;
    timeline.Select(INT32_MIN, active);
    EXPECT_EQ(active, (std::vector<CEffect*>{&first, &always}));
    timeline.Select(INT32_MAX, active);
    EXPECT_EQ(active, (std::vector<CEffect*>{&always, &last}));
    timeline.Select(0, active);
    EXPECT_EQ(active, (std::vector<CEffect*>{&always}));
}

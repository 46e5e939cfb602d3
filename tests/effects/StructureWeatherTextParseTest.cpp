/*
 * Checks how the weather, structure and text scene effects read their script blocks and how their
 * Init rejects values that cannot be used. Each SBlockCase gives a class keyword, a block body
 * ending at its closing brace, the expected outcome and, for accepted blocks, a lambda that
 * inspects the parsed effect; ExpectOutcomes runs them all. A second test builds each class
 * through CreateEffect from keywords in mixed case. A third test parses valid bodies and then
 * compares the string Init throws, or "no failure", against a table of exact messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/scene/Nature_Rain.h"
#include "effects/scene/Nature_Snow.h"
#include "effects/scene/Nature_Water.h"
#include "effects/scene/Structure_Metaballs.h"
#include "effects/scene/Structure_Terrain.h"
#include "effects/scene/Text_Changing.h"
#include "effects/scene/Text_Random.h"
#include "effects/ParseTable.h"
#include "effects/SceneFixture.h"
#include "resources/Alphabet.h"
#include "resources/TextureEntry.h"
#include "script/EffectFactory.h"

using namespace parse_test;
using namespace scene_test;

namespace
{

// Keys shared by rain and snow, each with a distinct value, so CheckBox can tell which key landed
// in which field.
const std::string kBoxKeys = "interval = 20 numParticles = 500 translationX = 1 translationY = 2 translationZ = -8 "
                             "rotationX = 10 rotationY = 20 rotationZ = 30 boxSizeX = 12 boxSizeY = 10 boxSizeZ = 6 "
                             "dropLength = 0.4 minVelocity = 0.2 maxVelocity = 0.4 velocityMultiplier = 1.5 "
                             "minRotation = -10 maxRotation = 10 alpha = 0.6";

// Rain and snow are both passed in here as CFallingBox. Plain fields such as numParticles and the
// velocity bounds are compared directly, and curve fields are evaluated at time 0.
void CheckBox(const CFallingBox& box)
{
    EXPECT_FLOAT_EQ(box.interval.Evaluate(0), 20.0f);
    EXPECT_EQ(box.numParticles, 500u);
    EXPECT_FLOAT_EQ(box.translationY.Evaluate(0), 2.0f);
    EXPECT_FLOAT_EQ(box.translationZ.Evaluate(0), -8.0f);
    EXPECT_FLOAT_EQ(box.rotationZ.Evaluate(0), 30.0f);
    EXPECT_FLOAT_EQ(box.boxSizeX.Evaluate(0), 12.0f);
    EXPECT_FLOAT_EQ(box.boxSizeZ.Evaluate(0), 6.0f);
    EXPECT_FLOAT_EQ(box.dropLength.Evaluate(0), 0.4f);
    EXPECT_FLOAT_EQ(box.minVelocity, 0.2f);
    EXPECT_FLOAT_EQ(box.maxVelocity, 0.4f);
    EXPECT_FLOAT_EQ(box.velocityMultiplier.Evaluate(0), 1.5f);
    EXPECT_FLOAT_EQ(box.minRotation.Evaluate(0), -10.0f);
    EXPECT_FLOAT_EQ(box.maxRotation.Evaluate(0), 10.0f);
    EXPECT_FLOAT_EQ(box.alpha.Evaluate(0), 0.6f);
}

// Bodies start after the keyword and opening brace, so each must end with "}". The cases show that
// keys match in any letter case, that the last of duplicate keys wins, that -1 wraps to 4294967295
// in an unsigned field, that a float for an integer key or an unknown key is Rejected, and that an
// unquoted string or an upper-case TRUE is Thrown.
const SBlockCase kCases[] = {
    {"metaballs", "Structure_Metaballs", "name = \"meta\" ballPosX = curve(\"Linear\") { value = (0, 0) value = (5000, 11) } }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& m = dynamic_cast<Structure_Metaballs&>(e);
         EXPECT_EQ(m.name, "meta");
         // With a linear curve from (0, 0) to (5000, 11), time 2500 is halfway, so the value is 11
         // / 2 = 5.5.
         EXPECT_FLOAT_EQ(m.ballPosX.Evaluate(2500), 5.5f);
     }},
    {"metaballs, no keys", "Structure_Metaballs", "}", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Structure_Metaballs&>(e).ballPosX.Evaluate(0), 0.0f); }},
    {"metaballs, unknown key", "Structure_Metaballs", "ballPosY = 1 }", EOutcome::Rejected},
    {"terrain", "Structure_Terrain", "sizeX = 100 SIZEY = 50 numQuadsX = 30 numQuadsY = 25 sizeX = 60 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& t = dynamic_cast<Structure_Terrain&>(e);
         EXPECT_EQ(t.sizeX, 60u); // the last value wins
         EXPECT_EQ(t.sizeY, 50u);
         EXPECT_EQ(t.numQuadsX, 30u);
         EXPECT_EQ(t.numQuadsY, 25u);
     }},
    {"terrain, a wrapping size", "Structure_Terrain", "sizeX = -1 }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_EQ(dynamic_cast<Structure_Terrain&>(e).sizeX, 4294967295u); }},
    {"terrain, omitted keys keep their defaults", "Structure_Terrain", "}", EOutcome::Accepted,
     [](CEffect& e) {
         auto& t = dynamic_cast<Structure_Terrain&>(e);
         EXPECT_EQ(t.sizeX, 0u);
         EXPECT_EQ(t.numQuadsY, 1u);
     }},
    {"terrain, a float size", "Structure_Terrain", "sizeX = 1.5 }", EOutcome::Rejected},
    {"rain", "Nature_Rain", kBoxKeys + " }", EOutcome::Accepted,
     [](CEffect& e) { CheckBox(dynamic_cast<Nature_Rain&>(e)); }},
    {"rain takes no texture", "Nature_Rain", kBoxKeys + " textureName = \"flake\" }", EOutcome::Rejected},
    {"rain, a float count", "Nature_Rain", "numParticles = 2.5 }", EOutcome::Rejected},
    {"snow", "Nature_Snow", kBoxKeys + " textureName = \"flake\" maxFlakeSize = 0.15 minFlakeSize = 0.08 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& s = dynamic_cast<Nature_Snow&>(e);
         CheckBox(s);
         EXPECT_EQ(s.textureName, "flake");
         EXPECT_FLOAT_EQ(s.maxFlakeSize, 0.15f);
         EXPECT_FLOAT_EQ(s.minFlakeSize, 0.08f);
     }},
    {"snow, an unquoted texture", "Nature_Snow", "textureName = flake }", EOutcome::Thrown},
    {"water", "Nature_Water", "name = \"water\" interval = 40 }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Nature_Water&>(e).interval.Evaluate(0), 40.0f); }},
    {"water takes only its interval", "Nature_Water", "interval = 40 alpha = 1 }", EOutcome::Rejected},
    {"random text", "Text_Random",
     "alphabet = \"font\" alpha = 0.7 interval = 80 color = (0.5, 1, 0.5, 0.2) charSeparation = 1.1 x = -5 y = -3 "
     "z = -12 textLength = 10 uppercase = true lowercase = false }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& r = dynamic_cast<Text_Random&>(e);
         EXPECT_EQ(r.alphabet, "font");
         EXPECT_FLOAT_EQ(r.alpha.Evaluate(0), 0.7f);
         EXPECT_FLOAT_EQ(r.interval.Evaluate(0), 80.0f);
         EXPECT_EQ(r.color, CColor(0.5f, 1, 0.5f, 0.2f));
         EXPECT_FLOAT_EQ(r.charSeparation.Evaluate(0), 1.1f);
         EXPECT_FLOAT_EQ(r.z.Evaluate(0), -12.0f);
         EXPECT_EQ(r.textLength, 10);
         EXPECT_TRUE(r.uppercase);
         EXPECT_FALSE(r.lowercase);
     }},
    {"random text, a negative length", "Text_Random", "textLength = -3 }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_EQ(dynamic_cast<Text_Random&>(e).textLength, -3); }},
    {"random text, an upper-case bool", "Text_Random", "uppercase = TRUE }", EOutcome::Thrown},
    {"random text, no alignment key", "Text_Random", "align = \"center\" }", EOutcome::Rejected},
    {"changing text", "Text_Changing",
     "alpha = 1 text = \"GREETINGS\" interval = 60 order = \"left-right\" align = \"center\" appearanceInterval = 150 "
     "charSeparation = 1.1 x = 0 y = 2 z = -12 maskOrder = true alphabet = \"font\" useUppercase = true "
     "useLowercase = false color = (1, 0.5, 0) }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& c = dynamic_cast<Text_Changing&>(e);
         EXPECT_EQ(c.text, "GREETINGS");
         EXPECT_FLOAT_EQ(c.interval.Evaluate(0), 60.0f);
         EXPECT_EQ(c.order, "left-right");
         EXPECT_EQ(c.align, "center");
         EXPECT_EQ(c.appearanceInterval, 150);
         EXPECT_FLOAT_EQ(c.y.Evaluate(0), 2.0f);
         EXPECT_TRUE(c.maskOrder);
         EXPECT_EQ(c.alphabet, "font");
         EXPECT_TRUE(c.useUppercase);
         EXPECT_FALSE(c.useLowercase);
         EXPECT_EQ(c.color, CColor(1, 0.5f, 0));
     }},
    {"changing text, omitted keys keep their defaults", "Text_Changing", "}", EOutcome::Accepted,
     [](CEffect& e) {
         auto& c = dynamic_cast<Text_Changing&>(e);
         EXPECT_EQ(c.text, "");
         EXPECT_EQ(c.align, "");
         EXPECT_EQ(c.color, CColor(1, 1, 1));
         EXPECT_EQ(c.appearanceInterval, 0);
     }},
    {"changing text, a float appearance interval", "Text_Changing", "appearanceInterval = 1.5 }", EOutcome::Rejected},
    {"changing text, no closing brace", "Text_Changing", "alpha = 1", EOutcome::Rejected},
};

// ExpectOutcomes feeds each body to its class and sorts the result into Accepted, Rejected or
// Thrown.
TEST(StructureWeatherTextParse, BlocksAsTheFactoryHandsThem)
{
    ExpectOutcomes(kCases);
}

// The keywords mix upper and lower case on purpose, so the factory's class lookup must ignore
// case.
TEST(StructureWeatherTextParse, FactoryMakesEachClassByItsKeyword)
{
    CDemo demo;
    // unique_ptr takes ownership of each new effect, so none leak when an expectation fails.
    const auto made = [&](const char* keyword) { return std::unique_ptr<CEffect>(CreateEffect(keyword, &demo)); };
    EXPECT_NE(dynamic_cast<Structure_Metaballs*>(made("STRUCTURE_METABALLS").get()), nullptr);
    EXPECT_NE(dynamic_cast<Structure_Terrain*>(made("structure_terrain").get()), nullptr);
    EXPECT_NE(dynamic_cast<Nature_Rain*>(made("Nature_Rain").get()), nullptr);
    EXPECT_NE(dynamic_cast<Nature_Snow*>(made("nature_snow").get()), nullptr);
    EXPECT_NE(dynamic_cast<Nature_Water*>(made("Nature_WATER").get()), nullptr);
    EXPECT_NE(dynamic_cast<Text_Random*>(made("text_random").get()), nullptr);
    EXPECT_NE(dynamic_cast<Text_Changing*>(made("TEXT_CHANGING").get()), nullptr);
}

// Values a script may give that would divide by zero, wrap, allocate without
// bound or look up what is not there: each is an Init error that names the
// effect and the key, or a defined empty result.
TEST(StructureWeatherTextInit, HostileValuesAreClearErrors)
{
    // The texture and alphabet are registered under the exact names the table uses. Rows that
    // differ only by case, such as "Flake", show that these lookups, unlike class keywords, are
    // case-sensitive.
    CDemo demo;
    CTextureEntry flake(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    CAlphabet font;
    demo.textures["flake"] = &flake;
    demo.alphabets["font"] = &font;
    const std::string kText = "alphabet = \"font\" ";
    const struct
    {
        const char* className;
        std::string body;
        // A message is the exact thrown text. It names the effect "e", the key and the value. A
        // wrapped unsigned value shows both its signed and unsigned readings; for example,
        // 4000000000 appears as -294967296 because 4000000000 - 4294967296 = -294967296.
        const char* message; // nullptr: Init succeeds
    } table[] = {
        {"Structure_Terrain", "sizeX = -1 sizeY = 4 }", "Structure_Terrain \"e\": sizeX -1 (4294967295) is above the limit 1024"},
        {"Structure_Terrain", "sizeX = 4 sizeY = 1025 }", "Structure_Terrain \"e\": sizeY 1025 is above the limit 1024"},
        {"Structure_Terrain", "sizeX = 1024 sizeY = 1 numQuadsX = 1024 }", nullptr},
        {"Structure_Terrain", "sizeX = 4 sizeY = 4 numQuadsX = 0 }", "Structure_Terrain \"e\": numQuadsX 0 must be at least 1"},
        {"Structure_Terrain", "sizeX = 4 sizeY = 4 numQuadsY = 0 }", "Structure_Terrain \"e\": numQuadsY 0 must be at least 1"},
        {"Nature_Rain", "numParticles = -1 }", "Nature_Rain \"e\": numParticles -1 (4294967295) is above the limit 1000000"},
        {"Nature_Rain", "numParticles = 1000001 }", "Nature_Rain \"e\": numParticles 1000001 is above the limit 1000000"},
        {"Nature_Rain", "numParticles = 0 interval = 0 }", nullptr},
        {"Nature_Snow", "textureName = \"flake\" numParticles = 4000000000 }",
         "Nature_Snow \"e\": numParticles -294967296 (4000000000) is above the limit 1000000"},
        {"Nature_Snow", "textureName = \"Flake\" numParticles = 1 }", "Nature_Snow \"e\": textureName \"Flake\" names no texture"},
        {"Nature_Snow", "numParticles = 1 }", "Nature_Snow \"e\": textureName \"\" names no texture"},
        {"Text_Random", kText + "textLength = -3 }", nullptr},
        {"Text_Random", kText + "textLength = 65537 }", "Text_Random \"e\": textLength 65537 is above the limit 65536"},
        {"Text_Random", "alphabet = \"fonts\" textLength = 3 }", "Text_Random \"e\": alphabet \"fonts\" names no alphabet"},
        {"Text_Changing", kText + "order = \"Random\" appearanceInterval = 100 }",
         "Text_Changing \"e\": order \"Random\" is not \"random\", \"left-right\" or \"right-left\""},
        {"Text_Changing", kText + "order = \"LEFT-RIGHT\" appearanceInterval = 100 }",
         "Text_Changing \"e\": order \"LEFT-RIGHT\" is not \"random\", \"left-right\" or \"right-left\""},
        {"Text_Changing", kText + "appearanceInterval = 100 }",
         "Text_Changing \"e\": order \"\" is not \"random\", \"left-right\" or \"right-left\""},
        {"Text_Changing", kText + "order = \"random\" appearanceInterval = 0 }",
         "Text_Changing \"e\": appearanceInterval 0 must be at least 1"},
        {"Text_Changing", kText + "order = \"right-left\" appearanceInterval = -20 }",
         "Text_Changing \"e\": appearanceInterval -20 must be at least 1"},
        {"Text_Changing", "alphabet = \"\" order = \"random\" appearanceInterval = 1 }",
         "Text_Changing \"e\": alphabet \"\" names no alphabet"},
        {"Text_Changing", kText + "order = \"left-right\" appearanceInterval = 1 text = \"\xE9t\xE9\" }", nullptr},
    };
    // Limits are inclusive: a terrain size of 1024 passes and 1025 fails. A rain count of 0
    // particles with interval 0 is allowed. A text length of 65536 is the highest accepted, and a
    // negative length passes. The order must match one of three lowercase words exactly, and an
    // empty order fails.
    for (const auto& row : table)
    {
        // The trace labels every failure with the row's class and body, since all rows share one
        // test.
        SCOPED_TRACE(std::string(row.className) + " { " + row.body);
        std::unique_ptr<CEffect> effect(CreateEffect(row.className, &demo));
        ASSERT_NE(effect, nullptr);
        // Block prefixes the name "e" that every expected message quotes.
        Block block("name = \"e\" " + row.body);
        // Every body here has valid syntax, so only Init is under test. A parse failure stops the
        // row before Init runs on half-read values.
        ASSERT_TRUE(effect->Parse(block.tokenizer));
        // Errors reach the caller as a thrown std::string. The default text turns a successful
        // Init into the same string comparison as a failure.
        std::string message = "no failure";
        try
        {
            EXPECT_TRUE(effect->Init());
        }
        catch (const std::string& thrown)
        {
            message = thrown;
        }
        // Each row matches one expected message: a null message must give "no failure", and any
        // other must be the exact thrown text.
        EXPECT_EQ(message, row.message ? row.message : "no failure");
    }
    // flake and font are declared after demo, so they are destroyed before it; emptying the maps
    // first keeps demo from holding pointers to destroyed objects.
    demo.textures.clear();
    demo.alphabets.clear();
}

} // namespace

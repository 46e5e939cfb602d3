/*
 * Parse, factory and Init tests for the scene effects: bitmap, blurred bitmap, static text, model
 * scene and crossfade. Each SBlockCase names an effect keyword, the body of a script block, the
 * outcome expected from parsing it, and an optional check of the parsed fields; ExpectOutcomes
 * runs the whole table. The cases show that key names match in any case and that a later key
 * replaces an earlier one. They also show that a left-out key keeps its constructor value, and
 * that a misspelt key or a missing brace rejects the block while a badly typed value throws.
 * Further tests check CreateEffect's keyword matching, Init's messages for names that resolve to
 * nothing, text alignment and letter counts, and the blank glyph's use for characters without
 * their own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "effects/scene/Bitmap_Blur.h"
#include "effects/scene/Bitmap_Standard.h"
#include "effects/scene/Scene_Standard.h"
#include "effects/scene/TextGlyphs.h"
#include "effects/scene/Text_Static.h"
#include "effects/screen/Transition_Crossfade.h"
#include "effects/ParseTable.h"
#include "effects/SceneFixture.h"
#include "resources/Alphabet.h"
#include "resources/TextureEntry.h"
#include "script/EffectFactory.h"

using namespace parse_test;
using namespace scene_test;

namespace
{

// The keys shared by the standard and blur cases; each case appends its own keys and the closing
// brace.
const char* const kBitmapKeys = "texture = \"logo\" x = 0 y = 0.5 z = -5 width = 1 height = 2 angleX = 0 angleY = 10 "
                                "angleZ = 20 alpha = 1";

std::string With(const char* keys, const char* more)
{
    return std::string(keys) + " " + more;
}

// x = 0 is followed by a linear curve from (0, 0) to (1000, 10), and alpha = 1 by ALPHA = 0.25.
// The later key wins whatever its case, so x at 500 is 5 and alpha is 0.25.
const std::string kStandardFull = With(kBitmapKeys, "name = \"quad\" begin = 100 end = 900 layer = 3 "
                                                    "relativeTiming = true ALPHA = 0.25 "
                                                    "x = curve(\"Linear\") { value = (0, 0) value = (1000, 10) } }");
// Every key but alpha, to show its default.
const std::string kStandardMissing = "texture = \"logo\" x = 0 y = 0 z = -5 width = 1 height = 1 angleX = 0 "
                                     "angleY = 0 angleZ = 0 }";
const std::string kStandardMisspelt = With(kBitmapKeys, "widht = 3 }");
// "xpos" begins with the key x but is a longer word, and it is rejected like any unknown key.
const std::string kStandardLonger = With(kBitmapKeys, "xpos = 3 }");
// A bare word where a quoted string belongs throws rather than rejecting the block.
const std::string kStandardBadValue = "texture = logo }";
// times appears twice; the later, whole value 4 replaces 3.7.
const std::string kBlurFull = With(kBitmapKeys, "times = 3.7 displacementX = -1.0 displacementY = 0.5 times = 4 }");
const std::string kBlurMissing = With(kBitmapKeys, "times = 3 displacementX = 0 }");

const SBlockCase kCases[] = {
    {"standard, every key", "Bitmap_Standard", kStandardFull, EOutcome::Accepted,
     [](CEffect& e) {
         auto& q = dynamic_cast<Bitmap_Standard&>(e);
         EXPECT_EQ(q.name, "quad");
         EXPECT_EQ(q.begin, 100);
         EXPECT_EQ(q.end, 900);
         EXPECT_EQ(q.layer, 3);
         EXPECT_TRUE(q.relativeTiming);
         EXPECT_EQ(q.texture, "logo");
         EXPECT_FLOAT_EQ(q.x.Evaluate(500), 5.0f); // the later curve wins
         EXPECT_FLOAT_EQ(q.y.Evaluate(0), 0.5f);
         EXPECT_FLOAT_EQ(q.height.Evaluate(0), 2.0f);
         EXPECT_FLOAT_EQ(q.angleZ.Evaluate(0), 20.0f);
         EXPECT_FLOAT_EQ(q.alpha.Evaluate(0), 0.25f);
         // Parsing stores only the texture name; the entry stays null until Init looks it up.
         EXPECT_EQ(q.textureEntry, nullptr);
     }},
    // A key left out keeps the constructor's value.
    {"standard, alpha left out", "Bitmap_Standard", kStandardMissing, EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Bitmap_Standard&>(e).alpha.Evaluate(0), 0.0f); }},
    {"standard, misspelt key", "Bitmap_Standard", kStandardMisspelt, EOutcome::Rejected},
    {"standard, longer word", "Bitmap_Standard", kStandardLonger, EOutcome::Rejected},
    {"standard, unquoted name", "Bitmap_Standard", kStandardBadValue, EOutcome::Thrown},
    {"blur, every key", "Bitmap_Blur", kBlurFull, EOutcome::Accepted,
     [](CEffect& e) {
         auto& b = dynamic_cast<Bitmap_Blur&>(e);
         EXPECT_EQ(b.texture, "logo");
         EXPECT_FLOAT_EQ(b.times.Evaluate(0), 4.0f);
         EXPECT_FLOAT_EQ(b.displacementX.Evaluate(0), -1.0f);
         EXPECT_FLOAT_EQ(b.displacementY.Evaluate(0), 0.5f);
         EXPECT_FLOAT_EQ(b.angleY.Evaluate(0), 10.0f);
     }},
    {"blur, displacementY left out", "Bitmap_Blur", kBlurMissing, EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Bitmap_Blur&>(e).displacementY.Evaluate(0), 0.0f); }},
    {"text, required keys only", "Text_Static",
     "alphabet = \"font\" x = -1 y = 0 z = -6 alpha = 1 charSeparation = 0.2 }", EOutcome::Accepted,
     [](CEffect& e) {
         auto& t = dynamic_cast<Text_Static&>(e);
         EXPECT_EQ(t.alphabet, "font");
         EXPECT_EQ(t.text, "");
         EXPECT_EQ(t.align, "");
         EXPECT_EQ(t.color, CColor(1, 1, 1));
         EXPECT_FLOAT_EQ(t.charSeparation.Evaluate(0), 0.2f);
     }},
    {"text, every key", "Text_Static",
     "Alphabet = \"font\" TEXT = \"Hi there\" align = \"Right\" x = 1 y = 2 z = -6 alpha = 0.5 "
     "color = (1, 0, 0, 0.5) charSeparation = 0 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& t = dynamic_cast<Text_Static&>(e);
         EXPECT_EQ(t.text, "Hi there");
         EXPECT_EQ(t.align, "Right");
         EXPECT_EQ(t.color, CColor(1, 0, 0));
         EXPECT_FLOAT_EQ(t.y.Evaluate(0), 2.0f);
     }},
    {"text, charSeparation left out", "Text_Static", "alphabet = \"font\" x = 0 y = 0 z = -6 alpha = 1 }",
     EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Text_Static&>(e).charSeparation.Evaluate(0), 0.0f); }},
    {"text, alphabet left out", "Text_Static", "x = 0 y = 0 z = -6 alpha = 1 charSeparation = 0 }",
     EOutcome::Accepted, [](CEffect& e) { EXPECT_EQ(dynamic_cast<Text_Static&>(e).alphabet, ""); }},
    {"scene, every key", "Scene_Standard",
     "alpha = 0.3 modelName = \"ship\" camera = \"Camera01\" ShowWire = true WireColor = (0, 1, 0) "
     "Shading = \"Flat\" fps = 25 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& s = dynamic_cast<Scene_Standard&>(e);
         EXPECT_EQ(s.modelName, "ship");
         EXPECT_EQ(s.camera, "Camera01");
         EXPECT_TRUE(s.ShowWire);
         EXPECT_EQ(s.WireColor, CColor(0, 1, 0));
         EXPECT_EQ(s.Shading, "Flat");
         EXPECT_FLOAT_EQ(s.fps.Evaluate(0), 25.0f);
     }},
    {"scene, model and fps only", "Scene_Standard", "modelName = \"ship\" fps = 30 }", EOutcome::Accepted,
     [](CEffect& e) {
         auto& s = dynamic_cast<Scene_Standard&>(e);
         EXPECT_EQ(s.camera, "");
         EXPECT_FALSE(s.ShowWire);
         EXPECT_EQ(s.Shading, "");
         EXPECT_EQ(s.WireColor, CColor(1, 1, 1));
     }},
    {"scene, fps left out", "Scene_Standard", "modelName = \"ship\" }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_FLOAT_EQ(dynamic_cast<Scene_Standard&>(e).fps.Evaluate(0), 0.0f); }},
    {"scene, modelName left out", "Scene_Standard", "fps = 25 }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_EQ(dynamic_cast<Scene_Standard&>(e).modelName, ""); }},
    {"scene, upper-case bool", "Scene_Standard", "modelName = \"ship\" fps = 25 ShowWire = TRUE }",
     EOutcome::Thrown},
    {"crossfade, every key", "Transition_Crossfade",
     "texture01 = 0 texture02 = -1 alpha = curve(\"Linear\") { value = (0, 1) value = (2000, 0) } }",
     EOutcome::Accepted,
     [](CEffect& e) {
         auto& c = dynamic_cast<Transition_Crossfade&>(e);
         EXPECT_EQ(c.texture01, 0);
         EXPECT_EQ(c.texture02, -1); // checked against the buffers at Init
         // Linear from 1 at 0 ms to 0 at 2000 ms, so 500 ms gives 1 - 500/2000 = 0.75.
         EXPECT_FLOAT_EQ(c.alpha.Evaluate(500), 0.75f);
     }},
    {"crossfade, texture02 left out", "Transition_Crossfade", "texture01 = 1 alpha = 1 }", EOutcome::Accepted,
     [](CEffect& e) { EXPECT_EQ(dynamic_cast<Transition_Crossfade&>(e).texture02, 0); }},
    {"crossfade, no closing brace", "Transition_Crossfade", "texture01 = 0 texture02 = 1 alpha = 1", EOutcome::Rejected},
};

TEST(SceneEffectsParse, BlocksAsTheFactoryHandsThem)
{
    ExpectOutcomes(kCases);
}

TEST(SceneEffectsParse, FactoryMakesEachClassByItsKeywordInAnyCase)
{
    CDemo demo;
    // Wrapping each made effect in unique_ptr frees it once the cast has been checked.
    const auto made = [&](const char* keyword) { return std::unique_ptr<CEffect>(CreateEffect(keyword, &demo)); };
    EXPECT_NE(dynamic_cast<Bitmap_Standard*>(made("BITMAP_STANDARD").get()), nullptr);
    EXPECT_NE(dynamic_cast<Bitmap_Blur*>(made("bitmap_blur").get()), nullptr);
    EXPECT_NE(dynamic_cast<Text_Static*>(made("Text_Static").get()), nullptr);
    EXPECT_NE(dynamic_cast<Scene_Standard*>(made("scene_standard").get()), nullptr);
    EXPECT_NE(dynamic_cast<Transition_Crossfade*>(made("transition_CROSSFADE").get()), nullptr);
}

TEST(SceneEffectsInit, NamesTheMissingTextureOrAlphabet)
{
    CDemo demo;
    CTextureEntry logo(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    Bitmap_Standard quad(&demo);
    quad.name = "quad";
    quad.texture = "Logo";
    Bitmap_Blur blur(&demo);
    blur.name = "glow";
    blur.texture = "";
    // Registered under the lower-case name only after both effects are set up.
    demo.textures["logo"] = &logo;
    EXPECT_EQ(InitFailure(quad), "Bitmap_Standard \"quad\": texture \"Logo\" names no texture"); // names match exactly
    EXPECT_EQ(InitFailure(blur), "Bitmap_Blur \"glow\": texture \"\" names no texture");
    // Both names now match the registered key exactly, so Init binds the same entry to each.
    quad.texture = blur.texture = "logo";
    EXPECT_EQ(InitFailure(quad), "no failure");
    EXPECT_EQ(InitFailure(blur), "no failure");
    EXPECT_EQ(quad.textureEntry, &logo);
    EXPECT_EQ(blur.textureEntry, &logo);

    Text_Static text(&demo);
    text.name = "title";
    text.alphabet = "font";
    EXPECT_EQ(InitFailure(text), "Text_Static \"title\": alphabet \"font\" names no alphabet");
    CAlphabet font;
    demo.alphabets["font"] = &font;
    EXPECT_EQ(InitFailure(text), "no failure");
    EXPECT_EQ(text.alphabetEntry, &font);
    // The maps hold pointers to objects on this stack frame; clearing them leaves none dangling
    // after the test.
    demo.textures.clear();
    demo.alphabets.clear();
}

TEST(SceneEffectsInit, TextCountsItsCharactersAndReadsTheAlignment)
{
    CDemo demo;
    CAlphabet font;
    demo.alphabets["font"] = &font;
    const struct
    {
        const char* align;
        int32_t mode;
    } table[] = {{"center", 0}, {"CENTER", 0}, {"Center", 0}, {"left", 1},  {"LEFT", 1},
                 {"right", 2},  {"Right", 2},  {"centre", 1}, {"", 1},      {"middle", 1}};
    for (const auto& row : table)
    {
        Text_Static text(&demo);
        text.alphabet = "font";
        text.text = "Hi there";
        text.align = row.align;
        text.Init();
        EXPECT_EQ(text.alignMode, row.mode) << row.align;
        // "Hi there" counts its space: eight letters.
        EXPECT_EQ(text.letterCount, 8);
    }
    demo.alphabets.clear();
}

TEST(SceneEffectsInit, HighCharactersTakeTheBlankGlyph)
{
    CAlphabet font;
    // A full 256-entry table, so any unsigned char value indexes a glyph.
    font.glyphs.assign(256, CGlyph());
    font.glyphs[' '] = CGlyph{true, 0.4f, "blank", ""};
    font.glyphs['A'] = CGlyph{true, 0.9f, "a", ""};
    font.glyphs[0xE9] = CGlyph{true, 2.0f, "e-acute", ""};
    const struct
    {
        char c;
        const char* texture;
        float width;
    } table[] = {{'A', "a", 0.9f}, {'B', "blank", 0.4f}, {'\xE9', "blank", 0.4f}, {'\x80', "blank", 0.4f},
                 {'\xFF', "blank", 0.4f}, {'\x7F', "blank", 0.4f}};
    for (const auto& row : table)
    {
        std::string texture;
        float width = 0;
        TextGlyph(font, row.c, &texture, &width);
        // Printed as an unsigned code so that a failing high character is readable.
        EXPECT_EQ(texture, row.texture) << int(static_cast<unsigned char>(row.c));
        EXPECT_FLOAT_EQ(width, row.width) << int(static_cast<unsigned char>(row.c));
    }
}

} // namespace

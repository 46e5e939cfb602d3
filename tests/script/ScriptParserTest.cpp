/*
 * Drives CScriptParser over script text into a CDemo and pins what it registers and what it
 * throws. The fixture keeps one demo whose effect, model, texture and alphabet maps the parser
 * fills. It gives the demo a process size that effects copy on creation and frees the parsed
 * objects after each test. Tests cover keywords and class names in any case, comments between
 * tokens, and which duplicate wins in each map. They also cover the full stop that discards an
 * effect, relative timing of curve parameters and the line-numbered error messages. CreateEffect
 * is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Setviewport.h"
#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"
#include "resources/Model.h"
#include "runtime/DemoFixture.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"
#include "script/EffectFactory.h"
#include "script/ScriptParser.h"
#include "ScriptText.h"

namespace {

// A driver with nothing opened, whose maps the parser fills.
class ScriptParserTest : public testing::Test
{
protected:
    // Effects copy this size when they are created, as the viewport test checks with processWidth
    // 640.
    void SetUp() override
    {
        demo.processWidth = 640;
        demo.processHeight = 480;
    }

    void TearDown() override
    {
        // Frees what the parser put into the demo. ScriptParserErrors also calls this in the
        // middle of a test, so it runs twice there.
        demo_test::FreeScriptObjects(demo);
    }

    // The ScriptText lives only for this call; the parser reads it through its stream and writes
    // into demo.
    void Parse(const std::string& text)
    {
        ScriptText script(text);
        parser.Parse(&script.stream, &demo);
    }

    std::string ParseError(const std::string& text)
    {
        // Returns the message thrown by Parse; tests compare it exactly.
        return ThrownMessage([&] { Parse(text); });
    }

    System_Setviewport* Viewport(const std::string& name)
    {
        auto it = demo.effects.find(name);
        // Returns null both for a missing name and for an effect of another class.
        return it == demo.effects.end() ? nullptr : dynamic_cast<System_Setviewport*>(it->second);
    }

    CDemo demo;
    CScriptParser parser;
};

const char* const kViewport = "effect(\"System_Setviewport\") { name = \"vp\" width = 320 height = 200 }\n";

TEST_F(ScriptParserTest, EmptyScriptsAndCommentsCreateNothing)
{
    // The third text checks that a final comment with no line end still parses.
    for (const char* text : {"", "  \n\t\r\n", "# a comment\n<a block\ncomment>\n# no line end at the end"})
    {
        Parse(text);
        EXPECT_TRUE(demo.effects.empty()) << text;
        EXPECT_TRUE(demo.models.empty()) << text;
    }
}

TEST_F(ScriptParserTest, EffectBlockCreatesAndRegistersTheClass)
{
    Parse(kViewport);
    System_Setviewport* viewport = Viewport("vp");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->width, 320u);
    EXPECT_EQ(viewport->height, 200u);
    // The effect keeps a pointer to the demo it was created for.
    EXPECT_EQ(viewport->demo, &demo);
    EXPECT_EQ(viewport->processWidth, 640);
}

TEST_F(ScriptParserTest, KeysInAnyOrderAndTwiceWithTheLastWinning)
{
    // Keys may repeat within one block, and the last one wins. Height goes from 1 to 7 and name
    // from "a" to "vp", so only "vp" is registered.
    Parse("effect(\"System_Setviewport\")\n{\n  height = 1 width = 2 name = \"a\"\n"
          "  begin = 100 layer = 3 end = 900 relativeTiming = true\n  height = 7 name = \"vp\"\n}");
    System_Setviewport* viewport = Viewport("vp");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(demo.effects.size(), 1u);
    EXPECT_EQ(viewport->width, 2u);
    EXPECT_EQ(viewport->height, 7u);
    EXPECT_EQ(viewport->begin, 100);
    EXPECT_EQ(viewport->end, 900);
    EXPECT_EQ(viewport->layer, 3);
    EXPECT_TRUE(viewport->relativeTiming);
}

TEST_F(ScriptParserTest, KeywordsAndClassNamesIgnoreCase)
{
    Parse("EFFECT(\"system_SETVIEWPORT\") { NAME = \"vp\" Width = 1 HEIGHT = 2 }\n"
          "Effect(\"SYSTEM_CLEARFRAMEBUFFER\") { name = \"clear\" clearcolor = true clearStencil = false "
          "clearDepth = false stencilValue = 0 depthValue = 1 }");
    EXPECT_NE(Viewport("vp"), nullptr);
    ASSERT_EQ(demo.effects.count("clear"), 1u);
    EXPECT_NE(dynamic_cast<System_ClearFramebuffer*>(demo.effects["clear"]), nullptr);
}

TEST_F(ScriptParserTest, BlocksAndCommentsInterleave)
{
    // Comments may sit between the keyword, the parenthesis and the brace.
    Parse("<header> # line comment\n" + std::string(kViewport) +
          "# between\nmodel { name = \"m\" file = \"a.mdl\" } <x> effect # before the paren\n"
          "(\"System_Setviewport\") < inside > { name = \"vp2\" width = 1 height = 1 }");
    EXPECT_NE(Viewport("vp"), nullptr);
    EXPECT_NE(Viewport("vp2"), nullptr);
    EXPECT_EQ(demo.models.count("m"), 1u);
}

TEST_F(ScriptParserTest, EffectFollowedByAFullStopIsCheckedButNotRegistered)
{
    // The block before the full stop is created but not registered, while the viewport after it is
    // registered.
    Parse("effect(\"System_Setviewport\") { name = \"gone\" width = 1 height = 1 }\n.\n" + std::string(kViewport));
    EXPECT_EQ(demo.effects.count("gone"), 0u);
    EXPECT_NE(Viewport("vp"), nullptr);
    // The discarded block's keys are still checked: an unknown key throws before the full stop is
    // reached.
    EXPECT_EQ(ParseError("effect(\"System_Setviewport\") { name = \"gone\" depth = 1 }."),
              "Line 1: Not valid parameter while parsing System_Setviewport \"gone\": depth");
}

TEST_F(ScriptParserTest, DuplicateEffectNamesKeepTheFirstAndNamelessEffectsShareTheEmptyName)
{
    // Two blocks named "vp" and two with no name at all.
    Parse(std::string(kViewport) +
          "effect(\"System_Setviewport\") { name = \"vp\" width = 9 height = 9 }\n"
          "effect(\"System_Setviewport\") { width = 5 height = 5 }\n"
          "effect(\"System_Setviewport\") { width = 6 height = 6 }\n");
    ASSERT_EQ(demo.effects.size(), 2u);
    // The first "vp" (width 320) is kept and the later one dropped. The two nameless blocks share
    // the key "", and the first of them, width 5, is kept.
    EXPECT_EQ(Viewport("vp")->width, 320u);
    EXPECT_EQ(Viewport("")->width, 5u);
}

TEST_F(ScriptParserTest, ModelBlockKeysInAnyOrderAndALaterModelReplacesTheEarlier)
{
    // The demo's target is copied into each model as it is parsed.
    demo.textureTarget = 0x84F5;
    Parse("model { texturesPath = \"x\" name = \"ship\" file = \"old.mdl\" }\n"
          "MODEL { FILE = \"ship.mdl\" name = \"ship\" texturesPath = \"tex\" file = \"ship2.mdl\" }\n"
          "model { }");
    // For models a later block replaces an earlier one of the same name, the reverse of effects.
    // Within a block the last file key wins, giving "ship2.mdl", and the empty block registers
    // under "".
    ASSERT_EQ(demo.models.size(), 2u);
    const CModel* ship = demo.models["ship"];
    EXPECT_EQ(ship->name, "ship");
    EXPECT_EQ(ship->file, "ship2.mdl");
    EXPECT_EQ(ship->texturesPath, "tex");
    EXPECT_EQ(ship->textureTarget, 0x84F5u);
    EXPECT_EQ(demo.models[""]->file, "");
}

TEST_F(ScriptParserTest, ParameterCurveUnderRelativeTiming)
{
    // An effect of our own with one animatable key, fed the block's rest.
    class CurveProbe : public CEffect
    {
    public:
        explicit CurveProbe(CDemo* owner) : CEffect(owner) {}
        bool Init() override { return true; }
        void Render(int32_t) override {}
        // ParseBaseKey takes the shared keys such as begin, end and relativeTiming. The loop stops
        // at the first word it does not know, and the closing brace is then required.
        bool Parse(CTokenizer& tokenizer) override
        {
            for (;;)
            {
                if (ParseBaseKey(tokenizer))
                    continue;
                if (tokenizer.TryWord("alpha"))
                    tokenizer.ReadCurveParam(&alpha);
                else
                    break;
            }
            return tokenizer.TryToken("}");
        }
        // Passes the time through EffectTime, so relativeTiming applies to the curve.
        float AlphaAt(int32_t time) const { return alpha.Evaluate(EffectTime(time)); }
        CCurveValue alpha;
        CCurveValue unset;
    };

    ScriptText script("begin = 1000 end = 3000 relativeTiming = true\n"
                      "alpha = curve(\"Linear\") { value = (0, 0) value = (1000, 1) } }");
    CurveProbe probe(&demo);
    ASSERT_TRUE(probe.Parse(script.tokenizer));
    // With relativeTiming on, the curve sees the time minus begin. 1500 becomes 500 and gives 0.5,
    // 2000 becomes 1000 and gives 1, and 500 becomes -500, before the first key, and gives 0.
    EXPECT_EQ(probe.AlphaAt(1000), 0.0f);
    EXPECT_FLOAT_EQ(probe.AlphaAt(1500), 0.5f);
    EXPECT_EQ(probe.AlphaAt(2000), 1.0f);
    EXPECT_EQ(probe.AlphaAt(500), 0.0f);
    // A parameter that is never read stays the constant 0.
    EXPECT_EQ(probe.unset.Evaluate(1500), 0.0f);

    // With relativeTiming off, the curve sees the raw time. 1500 is past the last key and gives 1,
    // and 250 gives 0.25.
    probe.relativeTiming = false;
    EXPECT_EQ(probe.AlphaAt(1500), 1.0f);
    EXPECT_FLOAT_EQ(probe.AlphaAt(250), 0.25f);
}

struct ErrorCase
{
    std::string text;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

// Combines the fixture with parameters, so each case gets a fresh demo.
class ScriptParserErrors : public ScriptParserTest, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ScriptParserErrors, ReportTheMessageWithTheLineOfTheOffendingToken)
{
    EXPECT_EQ(ParseError(GetParam().text), GetParam().message) << "LF: " << GetParam().text;
    // Frees the objects from the LF run before the same text is parsed again with CR LF endings,
    // which must give the same message.
    TearDown();
    EXPECT_EQ(ParseError(WithCrLf(GetParam().text)), GetParam().message) << "CR LF: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ScriptParserErrors,
    testing::Values(
        ErrorCase{"x", "Line 1: No valid token found"},
        ErrorCase{"\n\neffects\n", "Line 3: No valid token found"},
        ErrorCase{"# one\n<two\nthree>\n  textures (bitmap) {}", "Line 4: No valid token found"},
        ErrorCase{std::string(kViewport) + "\n% stray", "Line 3: No valid token found"},
        ErrorCase{"model { name = \"m\" }\n.", "Line 2: No valid token found"},
        ErrorCase{"effect(\"Nope\")\n{\n name = \"x\" }", "Line 2: Not valid effect class: Nope"},
        ErrorCase{"effect(\"\") {}", "Line 1: Not valid effect class: "},
        ErrorCase{"effect(\"%s%s%n\") {}", "Line 1: Not valid effect class: %s%s%n"},
        ErrorCase{"effect(\"Postprocess_Shine\") {}", "Line 1: Not valid effect class: Postprocess_Shine"},
        ErrorCase{"effect(\"system_setviewport\") {\n name = \"v\"\n\n  colour = 3 }",
                  "Line 4: Not valid parameter while parsing system_setviewport \"v\": colour"},
        ErrorCase{"effect(\"System_Setviewport\") { width = 1 height = 1 } .\n"
                  "effect(\"System_Setviewport\") {\n clearColor = true }",
                  "Line 3: Not valid parameter while parsing System_Setviewport \"\": clearColor"},
        ErrorCase{"effect \"System_Setviewport\" {}", "error parsing token '('"},
        ErrorCase{"effect(System_Setviewport) {}", "error parsing token '\"'"},
        ErrorCase{"effect(\"System_Setviewport\" {}", "error parsing token ')'"},
        ErrorCase{"effect(\"System_Setviewport\") name = \"x\" }", "error parsing token '{'"},
        ErrorCase{"effect(\"System_Setviewport\") { width = x }",
                  "Line 1: Not valid parameter while parsing System_Setviewport \"\": x"},
        // The refused block's word, a sign, or the end of the data.
        ErrorCase{"effect(\"Postprocess_Inverse\") { name = \"inv\"\n alpha = 1\n alphaa = 2 }",
                  "Line 3: Not valid parameter while parsing Postprocess_Inverse \"inv\": alphaa"},
        ErrorCase{"effect(\"System_Setviewport\") { name = \"v\" % }",
                  "Line 1: Not valid parameter while parsing System_Setviewport \"v\": %"},
        ErrorCase{"effect(\"System_Setviewport\") { name = \"v\"\n",
                  "Line 2: Not valid parameter while parsing System_Setviewport \"v\": end of file"},
        ErrorCase{"\n\nmodel {\n name = \"m\"\n\n\n\n\n\n\n\n path = \"p\" }", "Line 12: Error while parsing model"},
        ErrorCase{"model { name = m }", "error parsing token '\"'"},
        ErrorCase{"model name = \"m\" }", "error parsing token '{'"},
        ErrorCase{"\ntexture ( ) {", "Line 2: Not valid texture kind (bitmap or generated)"},
        ErrorCase{"texture\n(\nimage) {", "error parsing token ')'"},
        ErrorCase{"texture (bitmap {", "error parsing token ')'"},
        ErrorCase{"texture bitmap) {", "error parsing token '('"},
        ErrorCase{"alphabet }", "error parsing token '{'"},
        ErrorCase{"texture(bitmap) {\n name = \"a\"\n sizeX = 4 }", "Line 3: Not valid parameter while parsing texture"},
        ErrorCase{"texture(generated) { file = \"a.png\" }", "Line 1: Not valid parameter while parsing texture"},
        ErrorCase{"texture(bitmap) { name = \"a\" }\n.", "Line 2: No valid token found"},
        ErrorCase{"alphabet {\n name = \"f\"\n size = 3 }", "Line 3: Not valid parameter while parsing alphabet"},
        ErrorCase{"alphabet { name = \"f\" } .", "Line 1: No valid token found"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScriptParserTest, TextureBlocksOfBothKindsKeepTheFirstOfAName)
{
    demo.textureTarget = 0x84F5;
    // The keyword and the kind ignore case. The second "Sky" block, of the other kind, is dropped,
    // and the two nameless blocks share "" with the first one kept.
    Parse("Texture ( BITMAP ) { name = \"Sky\" file = \"Data\\Sky.PNG\" tiling = true }\n"
          "texture(generated) { name = \"noise\" type = \"fire\" channels = 4 }\n"
          "texture(GENERATED) { name = \"Sky\" }\n"
          "texture(bitmap) { file = \"a.png\" }\ntexture(bitmap) { file = \"b.png\" }\n");
    ASSERT_EQ(demo.textures.size(), 3u);
    CTextureEntry* sky = demo.textures.at("Sky");
    ASSERT_EQ(sky->kind, CTextureEntry::kBitmap);
    // The stored file path is lowercased.
    EXPECT_EQ(sky->GetFile(), "data\\sky.png");
    EXPECT_TRUE(sky->bitmap->tiling);
    // The demo's target is copied into both kinds of texture.
    EXPECT_EQ(sky->bitmap->target, 0x84F5u);
    CTextureEntry* noise = demo.textures.at("noise");
    ASSERT_EQ(noise->kind, CTextureEntry::kGenerated);
    // The type word "fire" is stored as a number.
    EXPECT_EQ(noise->generated->type, 5);
    EXPECT_EQ(noise->generated->channels, 4u);
    EXPECT_EQ(noise->generated->target, 0x84F5u);
    EXPECT_EQ(demo.textures.at("")->GetFile(), "a.png") << "nameless blocks share the empty name";
}

TEST_F(ScriptParserTest, AlphabetBlocksKeepTheFirstOfAName)
{
    // The second "big" block is dropped, and the empty block registers under "".
    Parse("ALPHABET { name = \"big\" path = \"fonts\\big\" extension = \"png\" specs = \"fonts\\big.txt\" }\n"
          "alphabet { name = \"big\" path = \"other\" }\nalphabet { }\n");
    ASSERT_EQ(demo.alphabets.size(), 2u);
    const CAlphabet* big = demo.alphabets.at("big");
    EXPECT_EQ(big->path, "fonts\\big");
    EXPECT_EQ(big->extension, "png");
    EXPECT_EQ(big->specs, "fonts\\big.txt");
    EXPECT_EQ(demo.alphabets.count(""), 1u);
    EXPECT_TRUE(demo.textures.empty()) << "glyphs are registered when the alphabet loads";
}

TEST_F(ScriptParserTest, ObjectsOfEarlierBlocksStayWhenALaterBlockFails)
{
    EXPECT_EQ(ParseError(std::string(kViewport) + "effect(\"Bad\") {}"), "Line 2: Not valid effect class: Bad");
    EXPECT_NE(Viewport("vp"), nullptr);
}

TEST(EffectFactory, CreatesBuiltClassesIgnoringCaseAndNothingForOthers)
{
    CDemo demo;
    std::unique_ptr<CEffect> clear(CreateEffect("system_clearframebuffer", &demo));
    EXPECT_NE(dynamic_cast<System_ClearFramebuffer*>(clear.get()), nullptr);
    std::unique_ptr<CEffect> viewport(CreateEffect("SYSTEM_SETVIEWPORT", &demo));
    EXPECT_NE(dynamic_cast<System_Setviewport*>(viewport.get()), nullptr);
    EXPECT_EQ(viewport->demo, &demo);
    // Class names must match in full, though case is ignored: a trailing space, a prefix, a base
    // name or an unknown name all give null.
    for (const char* name : {"", "System_Setviewport ", "System", "Effect", "Unknown_Class"})
        EXPECT_EQ(CreateEffect(name, &demo), nullptr) << name;
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/MessageBox.h"
#include "runtime/DataSource.h"
#include "runtime/Demo.h"
#include "runtime/Log.h"
#include "runtime/Sound.h"
#include "platform/Clock.h"
#include "runtime/DemoFixture.h"
#include "script/ScriptParser.h"
#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"
#include "resources/TextureEntry.h"
#include "resources/TextureImages.h"
#include "runtime/LoadingScreen.h"
#include "support/GlTest.h"

namespace {

using demo_test::Lines;

// An effect whose Init counts its calls and may throw.
class InitProbe : public CEffect
{
public:
    InitProbe(CDemo* owner, const std::string& effectName, int* calls, bool throws, std::string message = {})
        : CEffect(owner), calls(calls), throws(throws), message(std::move(message))
    {
        name = effectName;
    }
    bool Init() override
    {
        ++*calls;
        if (throws && !message.empty())
            throw message;
        if (throws)
            throw 7;
        return false;
    }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return true; }
    int* calls;
    bool throws;
    std::string message;
};

// A driver in a scratch directory with what preload uses: the disk data
// source, the parser, a log file, the music player over a silent output.
class PreloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetMessageBoxes(&boxes);
        platform::SetAudioOutput(&output);
        demo.dataSource = new CDataSource();
        demo.scriptParser = new CScriptParser();
        demo.log = new CLog(true, "demoLog.txt");
        demo.sound = new CSound();
        demo.settings.ScriptFile = "data/script.txt";
        demo.settings.MusicFile = "data/music.wav";
        const std::vector<char> wav = demo_test::SilentWav(1);
        scratch.dir.Write("data/music.wav", std::string(wav.begin(), wav.end()));
    }

    void TearDown() override
    {
        // The driver goes with the fixture; its music player must not reach
        // this fixture's output after the next test has set its own.
        delete demo.sound;
        demo.sound = nullptr;
        // A test may set up again: what SetUp made goes here, not only with the driver.
        delete demo.dataSource;
        demo.dataSource = nullptr;
        delete demo.scriptParser;
        demo.scriptParser = nullptr;
        delete demo.log;
        demo.log = nullptr;
        platform::SetAudioOutput(nullptr);
        platform::SetMessageBoxes(nullptr);
    }

    void WriteScript(const std::string& text) { scratch.dir.Write("data/script.txt", text); }

    std::vector<std::string> Log() { return Lines(scratch.dir.Read("demoLog.txt")); }

    // count lines of the log from index from on.
    static std::vector<std::string> Section(const std::vector<std::string>& lines, std::size_t from,
                                            std::size_t count)
    {
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(from, lines.size())),
                                        lines.begin() + static_cast<long>(std::min(from + count, lines.size())));
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const demo_test::Box& box : boxes.shown)
        {
            EXPECT_EQ(box.caption, "VexlorSys Error");
            texts.push_back(box.text);
        }
        return texts;
    }

    demo_test::ScratchDir scratch;
    demo_test::RecordingBoxes boxes;
    demo_test::NullOutput output;
    CDemo demo;
};

const char* const kViewportBlock = "effect(\"System_Setviewport\") { name = \"%s\" width = 4 height = 4 }\n";

std::string Viewport(const std::string& name)
{
    std::string block = kViewportBlock;
    block.replace(block.find("%s"), 2, name);
    return block;
}

TEST_F(PreloadTest, LogsEverySectionAndTheEffectsInByteOrder)
{
    WriteScript(Viewport("b") + Viewport("a") + Viewport("_x") + Viewport("B") + Viewport("A") +
                "effect(\"System_Setviewport\") { name = \"dropped\" width = 1 height = 1 } .");
    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(demo.effects.count("dropped"), 0u);
    const std::vector<std::string> expected = {
        "    Parsing demo script...",
        "    ",
        "    Loading effects...",
        "        Effect \"A\" initialized.",
        "        Effect \"B\" initialized.",
        "        Effect \"_x\" initialized.",
        "        Effect \"a\" initialized.",
        "        Effect \"b\" initialized.",
        "    Effects successfully initialized.",
        "",
        "    Loading alphabets...",
        "    Alphabets successfully loaded.",
        "",
        "    Loading models...",
        "    Models successfully loaded. (Total size: 0KB)",
        "",
        "    Loading model textures...",
        "    Model textures successfully loaded. (Total size: 0KB)",
        "",
        "    Loading textures...",
        "    Textures successfully loaded. (Total size: 0KB)",
        "",
        "    Loading music...",
        "    Music loaded successfully. (Size: 172KB)",
        "End of preloading.",
        "",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(demo.log->indent, 0);
    EXPECT_NE(demo.musicBuffer, nullptr);
}

TEST_F(PreloadTest, EffectWhoseInitThrowsAbortsWithTwoAbortLines)
{
    WriteScript("");
    int calls = 0;
    demo.effects["a"] = new InitProbe(&demo, "a", &calls, false);
    demo.effects["b%s"] = new InitProbe(&demo, "b%s", &calls, true);
    demo.effects["c"] = new InitProbe(&demo, "c", &calls, false);
    EXPECT_FALSE(demo.Preload());
    EXPECT_EQ(calls, 2) << "effects after the failing one are not initialised";
    const std::vector<std::string> lines = Log();
    const std::vector<std::string> tail = {
        "        Effect \"a\" initialized.",
        "        Catched exception while initializing effect \"b%s\".",
        "        Demo aborted.",
        "        Demo aborted.",
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(Section(lines, lines.size() - tail.size(), tail.size()), tail);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Exception while initializing effect \"b%s\""});
}

TEST_F(PreloadTest, InitFailureReasonReachesTheLogAsText)
{
    WriteScript("");
    int calls = 0;
    demo.effects["q"] = new InitProbe(&demo, "q", &calls, true, "Bitmap_Standard \"q\": no texture \"%s%n\"");
    EXPECT_FALSE(demo.Preload());
    const std::vector<std::string> lines = Log();
    const std::vector<std::string> tail = {
        "        Catched exception while initializing effect \"q\".",
        "           *** Bitmap_Standard \"q\": no texture \"%s%n\" ***",
        "        Demo aborted.",
        "        Demo aborted.",
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(Section(lines, lines.size() - tail.size(), tail.size()), tail);
}

struct ScriptFailure
{
    const char* name;
    bool present;
    const char* text;
    const char* message;
};

void PrintTo(const ScriptFailure& c, std::ostream* os)
{
    *os << c.name << ": " << testing::PrintToString(std::string(c.message));
}

class PreloadScriptFailures : public PreloadTest, public testing::WithParamInterface<ScriptFailure>
{
};

TEST_P(PreloadScriptFailures, AbortTheScriptStepWithTheMessage)
{
    if (GetParam().present)
        WriteScript(GetParam().text);
    EXPECT_FALSE(demo.Preload());
    const std::string message = GetParam().message;
    const std::vector<std::string> expected = {
        "    Parsing demo script...",
        "    ",
        "    Catched exception while parsing script:",
        "       *** " + message + " ***",
        "    Demo aborted.",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Script Parse error: \n" + message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreloadScriptFailures,
    testing::Values(
        ScriptFailure{"Missing", false, "", "Unable to read the script file \"data/script.txt\""},
        ScriptFailure{"ParseError", true, "\n\nstray", "Line 3: No valid token found"},
        ScriptFailure{"ParseErrorCrLf", true, "\r\n\r\nstray", "Line 3: No valid token found"},
        ScriptFailure{"EmptyMessage", true, "effect(\"System_Setviewport\") { relativeTiming = yes }", ""},
        ScriptFailure{"FormatInName", true, "effect(\"%s%n%d\") {}", "Line 1: Not valid effect class: %s%n%d"}),
    [](const testing::TestParamInfo<ScriptFailure>& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, ScriptDirectoryIsAnUnreadableScript)
{
    scratch.dir.Write("data/script.txt/inside", "x");
    EXPECT_FALSE(demo.Preload());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Script Parse error: \nUnable to read the script file \"data/script.txt\""});
}

struct MusicCase
{
    const char* name;
    const char* musicFile;
    bool writeWav;
    bool loads;
};

void PrintTo(const MusicCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.musicFile)) << (c.writeWav ? " holding a WAV" : " not written")
        << (c.loads ? ", loads" : ", refused");
}

class PreloadMusic : public PreloadTest, public testing::WithParamInterface<MusicCase>
{
};

TEST_P(PreloadMusic, LoadsOnlyAReadableFileOfAKnownKind)
{
    WriteScript("");
    demo.settings.MusicFile = GetParam().musicFile;
    if (GetParam().writeWav && demo.settings.MusicFile != "data/music.wav")
    {
        const std::vector<char> wav = demo_test::SilentWav(1);
        scratch.dir.Write(GetParam().musicFile, std::string(wav.begin(), wav.end()));
    }
    EXPECT_EQ(demo.Preload(), GetParam().loads);
    const std::vector<std::string> lines = Log();
    ASSERT_GE(lines.size(), 3u);
    if (GetParam().loads)
    {
        EXPECT_EQ(lines[lines.size() - 3], "    Music loaded successfully. (Size: 172KB)");
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }
    EXPECT_EQ(Section(lines, lines.size() - 3, 3),
              (std::vector<std::string>{"    Loading music...",
                                        "    Error while loading the tune or setting up the sound.",
                                        "    Demo aborted."}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while trying to load the tune \nor setting up the sound."});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreloadMusic,
    testing::Values(MusicCase{"Wav", "data/music.wav", true, true},
                    MusicCase{"UpperCaseExtension", "data/MUSIC.WAV", true, true},
                    MusicCase{"NoExtension", "data/music", true, false},
                    MusicCase{"DotInFolderOnly", "data.d/music", true, false},
                    MusicCase{"Flac", "data/music.flac", true, false},
                    MusicCase{"Unreadable", "data/absent.wav", false, false},
                    MusicCase{"EmptyName", "", false, false},
                    MusicCase{"WavNamedAsModule", "data/music.xm", true, false}),
    [](const testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, ModelsAreLoadedInNameOrderAndAnUnreadableModelFileAborts)
{
    WriteScript("model { name = \"zeta\" file = \"data/z.mdl\" }\nmodel { name = \"Alpha\" file = \"data/a.mdl\" }");
    scratch.dir.Write("data/a.mdl", std::string(3000, 'x'));
    EXPECT_FALSE(demo.Preload());
    const std::vector<std::string> lines = Log();
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    char item[200];
    std::snprintf(item, sizeof item, "        + models :   %-18s %-36s %dKB", "Alpha", "data/a.mdl", 2);
    EXPECT_NE(at("    Loading models..."), lines.end());
    EXPECT_NE(at(item), lines.end());
    EXPECT_LT(at(item), at("        Catched exception while loading model \"zeta\"."));
    EXPECT_EQ(lines.back(), "        Demo aborted.");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Exception while loading model \"zeta\""});
}

// Preload with the GL context, the window and a loading screen whose bar
// covers the whole window, white on black, so the last progress shows as
// the bar's width.
class PreloadTexturesTest : public PreloadTest
{
protected:
    void SetUp() override
    {
        PreloadTest::SetUp();
        std::string error;
        ASSERT_TRUE(OpenGlWindow(256, 256, &error)) << error;
        demo.processWidth = 256;
        demo.processHeight = 256;
        demo.textureTarget = 0x84F5;
        CSettings& s = demo.settings;
        s.loadingBarLeft = 0;
        s.loadingBarRight = 1;
        s.loadingBarTop = 0;
        s.loadingBarBottom = 1;
        s.loadingBarColorTop = s.loadingBarColorBottom = CColor(1, 1, 1);
        s.loadingBarBckColorTop = s.loadingBarBckColorBottom = CColor(0, 0, 0);
        demo.loadingScreen = new CLoadingScreen(&demo, nullptr);
    }

    void TearDown() override
    {
        for (auto& [name, entry] : demo.textures)
            delete entry;
        demo.textures.clear();
        for (auto& [name, alphabet] : demo.alphabets)
            delete alphabet;
        demo.alphabets.clear();
        delete demo.loadingScreen;
        demo.loadingScreen = nullptr;
        // The test's window is not the driver's to kill: its teardown would.
        delete demo.window;
        demo.window = nullptr;
        CloseGlWindow();
        PreloadTest::TearDown();
    }

    std::string Image(const std::string& name, uint32_t side)
    {
        const std::string bytes = texture_test::Png(texture_test::Picture(side, side, {10, 200, 30, 255}),
                                                    texture_test::PngKind::Rgb);
        scratch.dir.Write(name, bytes);
        return bytes;
    }

    static std::string Item(const std::string& name, const std::string& file, std::size_t size)
    {
        char line[256];
        std::snprintf(line, sizeof line, "        + texture:   %-18s %-36s %dKB", name.c_str(), file.c_str(),
                      int(size >> 10));
        return line;
    }

    // The white part of the bar, in pixels from the left.
    int BarWidth()
    {
        int x = 0;
        while (x < 256 && ReadPixel(x, 128).r > 128)
            ++x;
        return x;
    }
};

TEST_F(PreloadTexturesTest, LoadsAlphabetsModelTexturesAndTexturesWithTheBar)
{
    WriteScript("texture(bitmap) { name = \"sky\" file = \"Data/Sky.PNG\" alphaMap = \"DATA/Mask.png\" }\n"
                "texture(generated) { name = \"noise\" sizeX = 16 sizeY = 16 type = \"whitenoise\" interval = 40 }\n"
                "alphabet { name = \"f\" path = \"data\\fonts\\f\" extension = \"png\" specs = \"data/fonts/f.txt\" }\n");
    const std::size_t sky = Image("data/sky.png", 40).size();
    Image("data/mask.png", 8);
    const std::size_t glyphA = Image("data/fonts/f/uppercase/a.png", 4).size();
    const std::size_t glyphSpace = Image("data/fonts/f/signs/space.png", 4).size();
    const std::size_t hull = Image("data/hull.png", 30).size();
    scratch.dir.Write("data/fonts/f.txt", "{ char = \"A\" width = 0.5 char = \" \" width = 0.25 }");
    CBitmapTexture* modelTexture = new CBitmapTexture(demo.textureTarget);
    modelTexture->name = "ship_hull";
    modelTexture->file = "data/hull.png";
    demo.modelTextures["ship_hull"] = modelTexture;

    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(boxes.shown.empty());

    const std::vector<std::string> lines = Log();
    const auto at = std::find(lines.begin(), lines.end(), "    Loading alphabets...");
    ASSERT_NE(at, lines.end());
    const std::vector<std::string> expected = {
        "    Loading alphabets...",
        "        Alphabet \"f\" initialized.",
        "    Alphabets successfully loaded.",
        "",
        "    Loading models...",
        "    Models successfully loaded. (Total size: 0KB)",
        "",
        "    Loading model textures...",
        Item("ship_hull", "data/hull.png", hull),
        "    Model textures successfully loaded. (Total size: " + std::to_string(hull / 1024) + "KB)",
        "",
        "    Loading textures...",
        Item("alphabet_f_signs_space", "data\\fonts\\f\\signs\\space.png", glyphSpace),
        Item("alphabet_f_uppercase_a", "data\\fonts\\f\\uppercase\\a.png", glyphA),
        "        + texture:   noise             ",
        Item("sky", "data/sky.png", sky),
        "    Textures successfully loaded. (Total size: " + std::to_string((sky + glyphA + glyphSpace) / 1024) + "KB)",
        "",
        "    Loading music...",
    };
    EXPECT_EQ(std::vector<std::string>(at, at + long(std::min(expected.size(), std::size_t(lines.end() - at)))),
              expected);

    // Four textures (glyphs included, the model texture not) and the music:
    // the bar ends at 4 / 5 of the window.
    EXPECT_NEAR(BarWidth(), 256 * 4 / 5, 1);

    CTextureEntry* skyEntry = demo.textures.at("sky");
    EXPECT_TRUE(skyEntry->bitmap->decoded);
    EXPECT_EQ(skyEntry->bitmap->format, GLenum(GL_RGBA)) << "the alpha map was read";
    EXPECT_TRUE(demo.textures.at("alphabet_f_uppercase_a")->bitmap->decoded);
    EXPECT_NE(demo.textures.at("noise")->generated->generator, nullptr);
    EXPECT_TRUE(modelTexture->decoded);
    std::string glyph;
    float width = 0;
    demo.alphabets.at("f")->GetGlyph('A', &glyph, &width);
    EXPECT_EQ(glyph, "alphabet_f_uppercase_a");
    EXPECT_EQ(width, 0.5f);
}

TEST_F(PreloadTexturesTest, WithoutTexturesOrModelsTheMusicStepDrawsAnEmptyBar)
{
    WriteScript("");
    ASSERT_TRUE(demo.Preload());
    EXPECT_EQ(BarWidth(), 0);
}

TEST_F(PreloadTexturesTest, AnImageThatCannotBeReadIsLoggedAndPreloadGoesOn)
{
    WriteScript("texture(bitmap) { name = \"gone\" file = \"data/gone.png\" }\n"
                "texture(bitmap) { name = \"junk\" file = \"data/junk.png\" }\n");
    scratch.dir.Write("data/junk.png", "not a picture");
    ASSERT_TRUE(demo.Preload());
    const std::vector<std::string> lines = Log();
    const auto at = std::find(lines.begin(), lines.end(), "    Loading textures...");
    ASSERT_NE(at, lines.end());
    const std::vector<std::string> expected = {
        "    Loading textures...",
        "        Image \"data/gone.png\" could not be read or decoded; the texture is left empty.",
        Item("gone", "data/gone.png", 0),
        "        Image \"data/junk.png\" could not be read or decoded; the texture is left empty.",
        Item("junk", "data/junk.png", 13),
        "    Textures successfully loaded. (Total size: 0KB)",
    };
    EXPECT_EQ(std::vector<std::string>(at, at + long(std::min(expected.size(), std::size_t(lines.end() - at)))),
              expected);
    EXPECT_NE(demo.textures.at("gone")->GetTextureId(), 0u);
}

TEST_F(PreloadTexturesTest, FilterCountsAtTheirBoundsLoad)
{
    Image("data/a.png", 16);
    WriteScript("texture(bitmap) { name = \"edge\" file = \"data/a.png\" blur = 100 pixelize = 65536 }\n");
    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(demo.textures.at("edge")->bitmap->decoded);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PreloadTexturesTest, FailuresOfTheNewSectionsAbortWithTheirMessages)
{
    struct Case
    {
        const char* script;
        std::vector<std::string> tail;
        const char* box;
    } cases[] = {
        {"alphabet { name = \"f\" specs = \"data/none.txt\" }",
         {"        Catched exception while loading alphabet \"f\".", "        Demo aborted."},
         "Exception while loading alphabet \"f\""},
        {"texture(generated) { name = \"huge\" sizeX = 100000 sizeY = 4 type = \"Fire\" }",
         {"        Catched exception while loading texture \"huge\".",
          "           *** Generated texture \"huge\": size 100000 x 4 is outside 1.." +
              std::to_string([] {
                  GLint limit = 0;
                  glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit);
                  return limit;
              }()) +
              " ***",
          "        Demo aborted."},
         "Exception while loading texture \"huge\""},
        // -1 wraps to 4294967295: hours of blur passes without a word.
        {"texture(bitmap) { name = \"soft\" file = \"data/a.png\" blur = 1000000 }",
         {"        Catched exception while loading texture \"soft\".",
          "           *** Bitmap texture \"soft\": blur 1000000 is outside 0..100 ***", "        Demo aborted."},
         "Exception while loading texture \"soft\""},
        {"texture(bitmap) { name = \"soft\" file = \"data/a.png\" blur = -1 }",
         {"        Catched exception while loading texture \"soft\".",
          "           *** Bitmap texture \"soft\": blur 4294967295 is outside 0..100 ***", "        Demo aborted."},
         "Exception while loading texture \"soft\""},
        {"texture(bitmap) { name = \"blocks\" file = \"data/a.png\" pixelize = -1 }",
         {"        Catched exception while loading texture \"blocks\".",
          "           *** Bitmap texture \"blocks\": pixelize 4294967295 is outside 0..65536 ***",
          "        Demo aborted."},
         "Exception while loading texture \"blocks\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        TearDown();
        scratch.dir.Write("demoLog.txt", "");
        boxes.shown.clear();
        SetUp();
        WriteScript(c.script);
        EXPECT_FALSE(demo.Preload());
        const std::vector<std::string> lines = Log();
        ASSERT_GE(lines.size(), c.tail.size());
        EXPECT_EQ(Section(lines, lines.size() - c.tail.size(), c.tail.size()), c.tail);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    }
}

} // namespace

namespace
{

// Preload steps with a clock that stands still: the bar is not redrawn
// between display frames, and still ends at the last step's progress.
TEST_F(PreloadTexturesTest, ManyQuickStepsStillEndOnTheFinalBar)
{
    demo_test::ManualClock clock;
    platform::SetClock(&clock);
    std::string script;
    for (int i = 0; i < 199; ++i)
        script += "texture(generated) { name = \"t" + std::to_string(i) + "\" sizeX = 4 sizeY = 4 }\n";
    WriteScript(script);
    const bool loaded = demo.Preload();
    platform::SetClock(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(BarWidth(), 256 * 199 / 200, 1);
}

} // namespace

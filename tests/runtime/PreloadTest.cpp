/*
 * Tests CDemo::Preload end to end against real files in a scratch directory. Each test checks the
 * return value, the exact lines of demoLog.txt, the texts of the message boxes that were recorded,
 * and sometimes the objects Preload left in the driver. PreloadTest builds a driver with a data
 * source, parser, log and music player, and points its script and music paths at files the test
 * writes. PreloadTexturesTest adds a GL window and a full-window loading bar, so the progress
 * reached shows as the width of the white bar. Every fixture resets the pointers it frees, so a
 * test can run TearDown and SetUp again itself.
 */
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
#include "resources/Model.h"
#include "resources/TextureBuffer.h"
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
    // The caller owns the counter and must keep it alive through Preload. Leaving the message at
    // its empty default makes a throwing probe throw an int instead of a string.
    InitProbe(CDemo* owner, const std::string& effectName, int* calls, bool throws, std::string message = {})
        : CEffect(owner), calls(calls), throws(throws), message(std::move(message))
    {
        // The log lines and box texts quote this name, so a name such as b%s shows whether it is
        // printed literally.
        name = effectName;
    }
    bool Init() override
    {
        // The count rises before any throw, so a throwing probe is counted too. In the abort test,
        // a and b%s give 2, and c is never reached.
        ++*calls;
        // A string throw is the case whose text the log shows between the stars; an int throw,
        // below, is expected to log as Unknown cause.
        if (throws && !message.empty())
            throw message;
        if (throws)
            throw 7;
        // A probe that does not throw returns false, yet the abort test still expects its
        // "initialized" line, so only a throw stops the effect loop there.
        return false;
    }
    // Render draws nothing and Parse accepts any tokens, so the probe only takes part through
    // Init.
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
    // The damaged-data test runs this again after a manual TearDown, so it must rebuild every
    // driver object, not assume a first run.
    void SetUp() override
    {
        // The recording boxes and the silent output are installed before the driver objects exist
        // and are removed only after they are deleted.
        platform::SetMessageBoxes(&boxes);
        platform::SetAudioOutput(&output);
        demo.dataSource = new CDataSource();
        demo.scriptParser = new CScriptParser();
        // The tests read demoLog.txt and write their data through scratch.dir, so these relative
        // paths are expected to land in the scratch directory.
        demo.log = new CLog(true, "demoLog.txt");
        demo.sound = new CSound();
        demo.settings.ScriptFile = "data/script.txt";
        demo.settings.MusicFile = "data/music.wav";
        // The default music file is this WAV, which successful runs log as 172KB. Tests that want
        // another music file change MusicFile rather than remove this file.
        const std::vector<char> wav = demo_test::SilentWav(1);
        scratch.dir.Write("data/music.wav", std::string(wav.begin(), wav.end()));
    }

    void TearDown() override
    {
        // The driver goes with the fixture; its music player must not reach
        // this fixture's output after the next test has set its own.
        delete demo.sound;
        // Each pointer is nulled after its delete, so a second TearDown deletes nothing twice.
        // This happens when the damaged-data test calls it and the framework calls it again.
        demo.sound = nullptr;
        // A test may set up again: what SetUp made goes here, not only with the driver.
        delete demo.dataSource;
        demo.dataSource = nullptr;
        delete demo.scriptParser;
        demo.scriptParser = nullptr;
        delete demo.log;
        demo.log = nullptr;
        // The hooks go last, after every object that might use them is gone.
        platform::SetAudioOutput(nullptr);
        platform::SetMessageBoxes(nullptr);
    }

    // Overwrites any script an earlier call or case left behind.
    void WriteScript(const std::string& text) { scratch.dir.Write("data/script.txt", text); }

    // Reads the whole log back on each call, so it reflects everything written so far.
    std::vector<std::string> Log() { return Lines(scratch.dir.Read("demoLog.txt")); }

    // count lines of the log from index from on.
    static std::vector<std::string> Section(const std::vector<std::string>& lines, std::size_t from,
                                            std::size_t count)
    {
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(from, lines.size())),
                                        lines.begin() + static_cast<long>(std::min(from + count, lines.size())));
    }

    // Every box must carry the fixed caption. The texts come back in the order shown, so comparing
    // vectors checks both how many boxes appeared and in what order.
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

    // Members are destroyed in reverse order, so demo goes first, before the output, boxes and
    // scratch directory it may refer to.
    demo_test::ScratchDir scratch;
    demo_test::RecordingBoxes boxes;
    demo_test::NullOutput output;
    CDemo demo;
};

// A minimal viewport effect block; the %s marks where the effect name goes.
const char* const kViewportBlock = "effect(\"System_Setviewport\") { name = \"%s\" width = 4 height = 4 }\n";

std::string Viewport(const std::string& name)
{
    std::string block = kViewportBlock;
    // Only the first %s is replaced, and the name goes in exactly as given.
    block.replace(block.find("%s"), 2, name);
    return block;
}

// The names sort by byte value: 'A' is 0x41, 'B' 0x42, '_' 0x5F, 'a' 0x61 and 'b' 0x62. So upper
// case comes first and _x falls between B and a.
TEST_F(PreloadTest, LogsEverySectionAndTheEffectsInByteOrder)
{
    // The last block is followed by a lone dot. The test expects no effect named dropped and no
    // box from it.
    WriteScript(Viewport("b") + Viewport("a") + Viewport("_x") + Viewport("B") + Viewport("A") +
                "effect(\"System_Setviewport\") { name = \"dropped\" width = 1 height = 1 } .");
    // ASSERT stops the test here, so the log comparison never runs after a failed preload.
    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(demo.effects.count("dropped"), 0u);
    // The whole log is compared. With no alphabets, models or textures, those sections log no
    // items and 0KB totals, and only the music has a size.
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
    // Every section's indent must be undone by the end of preload.
    EXPECT_EQ(demo.log->indent, 0);
    // The loaded music bytes stay with the driver after Preload returns.
    EXPECT_NE(demo.musicBuffer, nullptr);
}

// The std::map iteration order is a, b%s, c, so the throwing probe sits between one effect that
// runs and one that is never reached.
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
        "           *** Unknown cause ***",
        "        Demo aborted.",
        "        Demo aborted.",
    };
    // This guards the subtraction below, which would wrap around if the log were shorter than the
    // tail.
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(Section(lines, lines.size() - tail.size(), tail.size()), tail);
    // The box names only the effect, never the cause.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Exception while initializing effect \"b%s\""});
}

TEST_F(PreloadTest, InitFailureReasonReachesTheLogAsText)
{
    WriteScript("");
    int calls = 0;
    // The thrown text holds %s and %n. The expected log repeats them verbatim, so the message must
    // not pass through a format string.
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

// Cases for the script step. name labels the test, and present says whether a script is written;
// false leaves the path empty, since SetUp never writes it. text is the script and message is the
// expected reason.
struct ScriptFailure
{
    const char* name;
    bool present;
    const char* text;
    const char* message;
};

// gtest uses this to print the parameter in failure output.
void PrintTo(const ScriptFailure& c, std::ostream* os)
{
    *os << c.name << ": " << testing::PrintToString(std::string(c.message));
}

class PreloadScriptFailures : public PreloadTest, public testing::WithParamInterface<ScriptFailure>
{
};

// The five expected lines are the whole log: a script failure stops Preload before any effect,
// alphabet, model, texture or music section.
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
    // The box repeats the log's reason after a fixed prefix and a newline.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Script Parse error: \n" + message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreloadScriptFailures,
    testing::Values(
        ScriptFailure{"Missing", false, "", "Unable to read the script file \"data/script.txt\""},
        ScriptFailure{"ParseError", true, "\n\nstray", "Line 3: No valid token found"},
        ScriptFailure{"ParseErrorCrLf", true, "\r\n\r\nstray", "Line 3: No valid token found"},
        ScriptFailure{"EmptyMessage", true, "effect(\"System_Setviewport\") { relativeTiming = yes }",
                      "Line 1: Not valid value while parsing System_Setviewport \"\": relativeTiming = yes (true or "
                      "false expected)"},
        ScriptFailure{"FormatInName", true, "effect(\"%s%n%d\") {}", "Line 1: Not valid effect class: %s%n%d"}),
    [](const testing::TestParamInfo<ScriptFailure>& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, ScriptDirectoryIsAnUnreadableScript)
{
    // A file written under data/script.txt makes that path a directory. It is expected to fail
    // with the same message as a missing file.
    scratch.dir.Write("data/script.txt/inside", "x");
    EXPECT_FALSE(demo.Preload());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Script Parse error: \nUnable to read the script file \"data/script.txt\""});
}

// Cases for the music step. musicFile replaces MusicFile, writeWav says whether a silent WAV is
// written at that path, and loads is the expected result of Preload.
struct MusicCase
{
    const char* name;
    const char* musicFile;
    bool writeWav;
    bool loads;
    const char* reason; // the log's reason when it does not load
};

// Prints the path, whether a WAV was written and the expected outcome, so a failing instance shows
// its inputs.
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
    // SetUp already wrote the default path, so only other paths need their own WAV. Cases with
    // writeWav false leave their path absent.
    if (GetParam().writeWav && demo.settings.MusicFile != "data/music.wav")
    {
        const std::vector<char> wav = demo_test::SilentWav(1);
        scratch.dir.Write(GetParam().musicFile, std::string(wav.begin(), wav.end()));
    }
    EXPECT_EQ(demo.Preload(), GetParam().loads);
    const std::vector<std::string> lines = Log();
    // On success the music line is third from the end, followed by "End of preloading." and the
    // final empty line.
    ASSERT_GE(lines.size(), 3u);
    if (GetParam().loads)
    {
        EXPECT_EQ(lines[lines.size() - 3], "    Music loaded successfully. (Size: 172KB)");
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }
    // On failure the music section is the last four lines of the log: the header, the error, the
    // reason and the abort line.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Section(lines, lines.size() - 4, 4),
              (std::vector<std::string>{"    Loading music...",
                                        "    Error while loading the tune or setting up the sound.",
                                        std::string("       *** ") + GetParam().reason + " ***", "    Demo aborted."}));
    // The box text is fixed and carries no reason.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while trying to load the tune \nor setting up the sound."});
}

// UpperCaseExtension loads, so the extension is matched without regard to case. DotInFolderOnly
// shows the extension is taken after the last dot of the whole path, giving "d/music".
// WavNamedAsModule is accepted by its .xm extension but fails when its WAV bytes are decoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreloadMusic,
    testing::Values(
        MusicCase{"Wav", "data/music.wav", true, true, ""},
        MusicCase{"UpperCaseExtension", "data/MUSIC.WAV", true, true, ""},
        MusicCase{"NoExtension", "data/music", true, false,
                  "Music file \"data/music\": the extension \"\" is neither a module nor a stream kind"},
        MusicCase{"DotInFolderOnly", "data.d/music", true, false,
                  "Music file \"data.d/music\": the extension \"d/music\" is neither a module nor a stream kind"},
        MusicCase{"Flac", "data/music.flac", true, false,
                  "Music file \"data/music.flac\": the extension \"flac\" is neither a module nor a stream kind"},
        MusicCase{"Unreadable", "data/absent.wav", false, false, "Unable to read the music file \"data/absent.wav\""},
        MusicCase{"EmptyName", "", false, false, "No music file is given (MusicFile)"},
        MusicCase{"WavNamedAsModule", "data/music.xm", true, false, "Music file \"data/music.xm\" could not be decoded"}),
    [](const testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

// Alpha sorts before zeta, so Alpha's line must come before zeta's failure. zeta's file is never
// written, so its load aborts.
TEST_F(PreloadTest, ModelsAreLoadedInNameOrderAndAnUnreadableModelFileAborts)
{
    WriteScript("model { name = \"zeta\" file = \"data/z.mdl\" }\nmodel { name = \"Alpha\" file = \"data/a.mdl\" }");
    // 3000 bytes log as 3000 / 1024 = 2KB in Alpha's item line.
    scratch.dir.Write("data/a.mdl", std::string(3000, 'x'));
    EXPECT_FALSE(demo.Preload());
    const std::vector<std::string> lines = Log();
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    char item[200];
    // The name is padded to 18 columns and the file to 36, the same layout as Item below but with
    // the models tag.
    std::snprintf(item, sizeof item, "        + models :   %-18s %-36s %dKB", "Alpha", "data/a.mdl", 2);
    EXPECT_NE(at("    Loading models..."), lines.end());
    EXPECT_NE(at(item), lines.end());
    // The iterator comparison checks both lines exist in order. A missing line would be at
    // lines.end() and fail here or above.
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
    // Runs the base SetUp first, so the log, data source and music are ready before the GL window
    // and loading screen are added.
    void SetUp() override
    {
        PreloadTest::SetUp();
        std::string error;
        // A fatal failure in SetUp skips the test body. error carries the reason the window could
        // not open.
        ASSERT_TRUE(OpenGlWindow(256, 256, &error)) << error;
        // The processing size matches the 256 by 256 window.
        demo.processWidth = 256;
        demo.processHeight = 256;
        // The driver and the textures and buffers the tests build themselves all use this target.
        demo.textureTarget = 0x84F5;
        CSettings& s = demo.settings;
        // The bar spans 0 to 1 on both axes, so it covers the whole window. White on black lets
        // BarWidth tell filled from empty by the red channel alone.
        s.loadingBarLeft = 0;
        s.loadingBarRight = 1;
        s.loadingBarTop = 0;
        s.loadingBarBottom = 1;
        s.loadingBarColorTop = s.loadingBarColorBottom = CColor(1, 1, 1);
        s.loadingBarBckColorTop = s.loadingBarBckColorBottom = CColor(0, 0, 0);
        demo.loadingScreen = new CLoadingScreen(&demo, nullptr);
    }

    // The script objects, buffers and loading screen are freed while the GL context is still open.
    // The window and context go next, and the base TearDown runs last.
    void TearDown() override
    {
        demo_test::FreeScriptObjects(demo);
        for (CTextureBuffer* buffer : demo.textureBuffers)
            delete buffer;
        demo.textureBuffers.clear();
        delete demo.loadingScreen;
        demo.loadingScreen = nullptr;
        // The test's window is not the driver's to kill: its teardown would.
        delete demo.window;
        demo.window = nullptr;
        // Closes the test's own context after every GL object above is gone.
        CloseGlWindow();
        PreloadTest::TearDown();
    }

    // Writes a side by side RGB PNG filled with one green and returns its bytes, so callers can
    // use the exact file size in the expected item lines.
    std::string Image(const std::string& name, uint32_t side)
    {
        const std::string bytes = texture_test::Png(texture_test::Picture(side, side, {10, 200, 30, 255}),
                                                    texture_test::PngKind::Rgb);
        scratch.dir.Write(name, bytes);
        return bytes;
    }

    // size >> 10 rounds down to whole KB; for example, 3000 bytes give 2 and 13 bytes give 0. The
    // name is padded to 18 columns and the file to 36.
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
        // Scans row 128 from the left and stops at the first pixel with red at or below 128, or at
        // 256 for a full bar.
        int x = 0;
        while (x < 256 && ReadPixel(x, 128).r > 128)
            ++x;
        return x;
    }
};

TEST_F(PreloadTexturesTest, LoadsAlphabetsModelTexturesAndTexturesWithTheBar)
{
    // The sky paths are written in mixed case while the files on disk are lower case; the log
    // expects data/sky.png. The alphabet path uses backslashes, which stay in the glyph item
    // lines.
    WriteScript("texture(bitmap) { name = \"sky\" file = \"Data/Sky.PNG\" alphaMap = \"DATA/Mask.png\" }\n"
                "texture(generated) { name = \"noise\" sizeX = 16 sizeY = 16 type = \"whitenoise\" interval = 40 }\n"
                "alphabet { name = \"f\" path = \"data\\fonts\\f\" extension = \"png\" specs = \"data/fonts/f.txt\" }\n");
    const std::size_t sky = Image("data/sky.png", 40).size();
    Image("data/mask.png", 8);
    const std::size_t glyphA = Image("data/fonts/f/uppercase/a.png", 4).size();
    const std::size_t glyphSpace = Image("data/fonts/f/signs/space.png", 4).size();
    const std::size_t hull = Image("data/hull.png", 30).size();
    // The glyph list gives A a width of 0.5 and space a width of 0.25. Only those two glyph images
    // exist.
    scratch.dir.Write("data/fonts/f.txt", "{ char = \"A\" width = 0.5 char = \" \" width = 0.25 }");
    // The model texture is added directly rather than through the script. It counts only in the
    // model textures total, not in the textures total.
    CBitmapTexture* modelTexture = new CBitmapTexture(demo.textureTarget);
    modelTexture->name = "ship_hull";
    modelTexture->file = "data/hull.png";
    demo.modelTextures["ship_hull"] = modelTexture;

    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(boxes.shown.empty());

    const std::vector<std::string> lines = Log();
    // The comparison starts at the alphabet section, and the min below keeps the range inside the
    // log if it is shorter than expected.
    const auto at = std::find(lines.begin(), lines.end(), "    Loading alphabets...");
    ASSERT_NE(at, lines.end());
    // Textures appear in byte order of name, glyphs first. The generated noise texture logs its
    // padded name with no file or size.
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

    // at throws if the name is missing, which fails the test.
    CTextureEntry* skyEntry = demo.textures.at("sky");
    EXPECT_TRUE(skyEntry->bitmap->decoded);
    // The sky image is RGB, so an RGBA format can only come from the alpha map.
    EXPECT_EQ(skyEntry->bitmap->format, GLenum(GL_RGBA)) << "the alpha map was read";
    EXPECT_TRUE(demo.textures.at("alphabet_f_uppercase_a")->bitmap->decoded);
    EXPECT_NE(demo.textures.at("noise")->generated->generator, nullptr);
    EXPECT_TRUE(modelTexture->decoded);
    std::string glyph;
    float width = 0;
    // Looks up A by character and returns the glyph texture name and the width from the glyph
    // list.
    demo.alphabets.at("f")->GetGlyph('A', &glyph, &width);
    EXPECT_EQ(glyph, "alphabet_f_uppercase_a");
    EXPECT_EQ(width, 0.5f);
}

TEST_F(PreloadTexturesTest, ABitmapSequenceOfGlyphsPreloadsAndShowsThem)
{
    // A countdown of an alphabet's glyphs: the glyph textures only arrive
    // after every effect's Init.
    WriteScript("alphabet { name = \"block\" path = \"data\\fonts\\block\" extension = \"png\" "
                "specs = \"data/fonts/block.txt\" }\n"
                "effect(\"Overlays_Bitmapsequence\") { name = \"countdown\" begin = 0 end = 3000 layer = 1 "
                "interval = 1000 x = 0 y = 0 z = 0 width = 1 height = 1 angleX = 0 angleY = 0 angleZ = 0 alpha = 1 "
                "frame = \"alphabet_block_numbers_3\" frame = \"alphabet_block_numbers_2\" "
                "frame = \"alphabet_block_numbers_1\" }\n");
    for (const char* digit : {"3", "2", "1"})
        Image(std::string("data/fonts/block/numbers/") + digit + ".png", 4);
    scratch.dir.Write("data/fonts/block.txt",
                      "{ char = \"3\" width = 1 char = \"2\" width = 1 char = \"1\" width = 1 }");

    // The log is gathered first so a failed preload prints it with the assertion.
    const bool preloaded = demo.Preload();
    std::string log;
    for (const std::string& line : Log())
        log += line + "\n";
    ASSERT_TRUE(preloaded) << log;
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(demo.effects.count("countdown"), 1u);
    ASSERT_EQ(demo.textures.count("alphabet_block_numbers_3"), 1u);

    // The test sets its own viewport and projection before drawing, since it calls Render directly
    // rather than through the driver.
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.333, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // At time 0 the first frame, digit 3, is shown; the image is green, so the window centre
    // should match within 2 per channel.
    demo.effects.at("countdown")->Render(0);
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), Rgba{10, 200, 30, 255}, 2, true));
    // Effects are deleted and the map cleared here, so nothing built by this test outlives it.
    for (auto& [name, effect] : demo.effects)
        delete effect;
    demo.effects.clear();
}

TEST_F(PreloadTexturesTest, WithoutTexturesOrModelsTheMusicStepDrawsAnEmptyBar)
{
    WriteScript("");
    ASSERT_TRUE(demo.Preload());
    // With nothing but music to load, the bar is expected to have no white pixels.
    EXPECT_EQ(BarWidth(), 0);
}

TEST_F(PreloadTexturesTest, AnImageThatCannotBeReadIsLoggedAndPreloadGoesOn)
{
    WriteScript("texture(bitmap) { name = \"gone\" file = \"data/gone.png\" }\n"
                "texture(bitmap) { name = \"junk\" file = \"data/junk.png\" }\n");
    // gone.png is never written; junk.png is 13 bytes of text, so it logs 13 >> 10 = 0KB and the
    // total stays 0KB.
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
    // Even a texture left empty gets a nonzero GL name.
    EXPECT_NE(demo.textures.at("gone")->GetTextureId(), 0u);
}

TEST_F(PreloadTexturesTest, FilterCountsAtTheirBoundsLoad)
{
    Image("data/a.png", 16);
    // blur 100 and pixelize 65536 are the upper ends of the ranges the damaged-data messages give.
    WriteScript("texture(bitmap) { name = \"edge\" file = \"data/a.png\" blur = 100 pixelize = 65536 }\n");
    ASSERT_TRUE(demo.Preload());
    EXPECT_TRUE(demo.textures.at("edge")->bitmap->decoded);
    EXPECT_TRUE(BoxTexts().empty());
}

// Damaged productions: each failing key or file is named in the log with its
// value (an abort's box keeps its fixed text); damage that does not abort is
// logged the same way and preloading goes on.
TEST_F(PreloadTexturesTest, DamagedDataIsLoggedWithTheKeyOrFileAndItsValue)
{
    // The upper bound on sizes is read from GL at run time, so the expected messages follow the
    // driver's limit on this machine.
    const std::string side = std::to_string([] {
        GLint limit = 0;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit);
        return limit;
    }());
    // These effect prefixes are left open; each case adds its own keys and the closing brace.
    const std::string crossfade = "effect(\"Transition_Crossfade\") { name = \"fade\" alpha = 1 ";
    const std::string cells = "effect(\"Transition_Cellrotation\") { name = \"cells\" rotation = 0 numCellsX = 2 "
                              "numCellsY = 2 ";
    const std::string noise = "effect(\"Postprocess_TelevisionNoise\") { name = \"tv\" noiseSizeY = 8 interval = 40 "
                              "screenAlpha = 1 screenDisplacement = 0 noiseLineAlpha = 0 noiseLineDisplacement = 0 "
                              "noiseLineHeight = 0 ";
    // Line prefixes the cases end with; the effect and texture forms still need the quoted name.
    const std::string effectAbort = "        Catched exception while initializing effect ";
    const std::string modelAbort = "        Catched exception while loading model \"cube\".";
    const std::string alphabetAbort = "        Catched exception while loading alphabet \"f\".";
    const std::string textureAbort = "        Catched exception while loading texture ";
    const std::string scriptAbort = "    Catched exception while parsing script:";
    const std::string alphabet = "alphabet { name = \"f\" path = \"data\" extension = \"png\" specs = \"data/f.txt\" }";
    const std::string model = "model { name = \"cube\" file = \"data/cube.mdl\" }";
    // Each case has a script, extra files to write, consecutive log lines to find, and the box
    // text when Preload aborts.
    struct Case
    {
        const char* name;
        std::string script;
        std::vector<std::pair<std::string, std::string>> files;
        // Consecutive log lines; with an abort they end the log.
        std::vector<std::string> lines;
        // The abort's box; empty when preloading goes on.
        std::string box;
    } cases[] = {
        {"missing glyph list", alphabet, {},
         {alphabetAbort, "           *** Unable to read the glyph list \"data/f.txt\" ***", "        Demo aborted."},
         "Exception while loading alphabet \"f\""},
        {"empty glyph list", alphabet, {{"data/f.txt", ""}},
         {alphabetAbort, "           *** Glyph list \"data/f.txt\" is empty ***", "        Demo aborted."},
         "Exception while loading alphabet \"f\""},
        {"damaged glyph list", alphabet, {{"data/f.txt", "{ char = \"A\" }"}},
         {alphabetAbort, "           *** Glyph list \"data/f.txt\": error parsing token 'width' ***",
          "        Demo aborted."},
         "Exception while loading alphabet \"f\""},
        {"missing model file", model, {},
         {modelAbort, "           *** Unable to read the model file \"data/cube.mdl\" ***", "        Demo aborted."},
         "Exception while loading model \"cube\""},
        {"damaged model file", model, {{"data/cube.mdl", std::string(300, 'x')}},
         {"        Model file \"data/cube.mdl\" rejected: not a model file (header)"}, ""},
        {"damaged texture image", "texture(bitmap) { name = \"junk\" file = \"data/junk.png\" }",
         {{"data/junk.png", "not a picture"}},
         {"        Image \"data/junk.png\" could not be read or decoded; the texture is left empty."}, ""},
        {"generated texture size", "texture(generated) { name = \"huge\" sizeX = 100000 sizeY = 4 type = \"Fire\" }", {},
         {textureAbort + "\"huge\".",
          "           *** Generated texture \"huge\": size 100000 x 4 is outside 1.." + side + " ***",
          "        Demo aborted."},
         "Exception while loading texture \"huge\""},
        {"negative generated size", "texture(generated) { name = \"neg\" sizeX = 8 sizeY = -2 type = \"Fire\" }", {},
         {textureAbort + "\"neg\".",
          "           *** Generated texture \"neg\": size 8 x -2 (4294967294) is outside 1.." + side + " ***",
          "        Demo aborted."},
         "Exception while loading texture \"neg\""},
        // -1 wraps to 4294967295: hours of blur passes without a word.
        {"blur above its bound", "texture(bitmap) { name = \"soft\" file = \"data/a.png\" blur = 1000000 }", {},
         {textureAbort + "\"soft\".", "           *** Bitmap texture \"soft\": blur 1000000 is outside 0..100 ***",
          "        Demo aborted."},
         "Exception while loading texture \"soft\""},
        {"negative blur", "texture(bitmap) { name = \"soft\" file = \"data/a.png\" blur = -1 }", {},
         {textureAbort + "\"soft\".", "           *** Bitmap texture \"soft\": blur -1 (4294967295) is outside 0..100 ***",
          "        Demo aborted."},
         "Exception while loading texture \"soft\""},
        {"negative pixelize", "texture(bitmap) { name = \"blocks\" file = \"data/a.png\" pixelize = -1 }", {},
         {textureAbort + "\"blocks\".",
          "           *** Bitmap texture \"blocks\": pixelize -1 (4294967295) is outside 0..65536 ***", "        Demo aborted."},
         "Exception while loading texture \"blocks\""},
        {"texture01 below the buffers", crossfade + "texture01 = -1 texture02 = 0 }", {},
         {effectAbort + "\"fade\".", "           *** Transition_Crossfade \"fade\": texture01 -1 is outside 0..1 ***",
          "        Demo aborted.", "        Demo aborted."},
         "Exception while initializing effect \"fade\""},
        {"texture02 past the buffers", crossfade + "texture01 = 0 texture02 = 2 }", {},
         {effectAbort + "\"fade\".", "           *** Transition_Crossfade \"fade\": texture02 2 is outside 0..1 ***",
          "        Demo aborted.", "        Demo aborted."},
         "Exception while initializing effect \"fade\""},
        {"unsigned texture01 of -1", cells + "texture01 = -1 texture02 = 0 }", {},
         {effectAbort + "\"cells\".",
          "           *** Transition_Cellrotation \"cells\": texture01 -1 (4294967295) is outside 0..1 ***",
          "        Demo aborted.", "        Demo aborted."},
         "Exception while initializing effect \"cells\""},
        {"noise size of 0", noise + "noiseSizeX = 0 }", {},
         {effectAbort + "\"tv\".",
          "           *** Postprocess_TelevisionNoise \"tv\": noiseSizeX 0 is outside 1.." + side + " ***",
          "        Demo aborted.", "        Demo aborted."},
         "Exception while initializing effect \"tv\""},
        {"texture name of no texture", "effect(\"Bitmap_Standard\") { name = \"logo\" texture = \"sky\" }", {},
         {effectAbort + "\"logo\".", "           *** Bitmap_Standard \"logo\": texture \"sky\" names no texture ***",
          "        Demo aborted.", "        Demo aborted."},
         "Exception while initializing effect \"logo\""},
        {"malformed bool of an effect",
         "\neffect(\"System_Setviewport\") { name = \"view\"\n  relativeTiming = yes width = 4 }", {},
         {scriptAbort,
          "       *** Line 3: Not valid value while parsing System_Setviewport \"view\": relativeTiming = yes (true or "
          "false expected) ***",
          "    Demo aborted."},
         "Script Parse error: \nLine 3: Not valid value while parsing System_Setviewport \"view\": relativeTiming = "
         "yes (true or false expected)"},
        {"malformed bool of a texture", "texture(bitmap) { name = \"sky\" emboss =\n1 }", {},
         {scriptAbort,
          "       *** Line 2: Not valid value while parsing texture \"sky\": emboss = 1 (true or false expected) ***",
          "    Demo aborted."},
         "Script Parse error: \nLine 2: Not valid value while parsing texture \"sky\": emboss = 1 (true or false "
         "expected)"},
    };
    // Each case runs against a fresh fixture, so no object, file or box from one case reaches the
    // next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // TearDown is called by hand and then the framework calls it again at the end. The nulled
        // pointers make that second call harmless.
        TearDown();
        // The log is emptied and the recorded boxes cleared, so the search and box checks see only
        // this case.
        scratch.dir.Write("demoLog.txt", "");
        boxes.shown.clear();
        SetUp();
        // a.png is the 4 by 4 source for the blur and pixelize cases.
        Image("data/a.png", 4);
        for (const auto& [file, bytes] : c.files)
            scratch.dir.Write(file, bytes);
        // Two texture buffers make 0 and 1 the only valid indices, hence the range 0..1 in the
        // crossfade and cell messages.
        for (int i = 0; i < 2; ++i)
            demo.textureBuffers.push_back(new CTextureBuffer(4, 4, demo.textureTarget));
        WriteScript(c.script);
        // Preload is expected to succeed exactly when the case has no box.
        EXPECT_EQ(demo.Preload(), c.box.empty());
        const std::vector<std::string> lines = Log();
        // The first expected line anchors the search, and the rest must follow it directly.
        const auto at = std::find(lines.begin(), lines.end(), c.lines.front());
        ASSERT_NE(at, lines.end()) << c.lines.front();
        EXPECT_EQ(Section(lines, std::size_t(at - lines.begin()), c.lines.size()), c.lines);
        if (!c.box.empty())
        {
            // An abort must leave the expected lines as the very end of the log.
            EXPECT_EQ(std::size_t(lines.end() - at), c.lines.size()) << "the abort ends the log";
        }
        EXPECT_EQ(BoxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
}

} // namespace

namespace
{

// Preload steps with a clock that stands still: the bar is not redrawn
// between display frames, and still ends at the last step's progress.
TEST_F(PreloadTexturesTest, ManyQuickStepsStillEndOnTheFinalBar)
{
    // A clock that never moves means the bar is not redrawn between frames.
    demo_test::ManualClock clock;
    platform::SetClock(&clock);
    std::string script;
    // 199 textures plus the music make 200 steps, so the last bar is 256 × 199 / 200 = 254 pixels
    // after integer division.
    for (int i = 0; i < 199; ++i)
        script += "texture(generated) { name = \"t" + std::to_string(i) + "\" sizeX = 4 sizeY = 4 }\n";
    WriteScript(script);
    const bool loaded = demo.Preload();
    // The clock is removed before the assertion, so a failure cannot leave it installed for the
    // next test.
    platform::SetClock(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(BarWidth(), 256 * 199 / 200, 1);
}

} // namespace

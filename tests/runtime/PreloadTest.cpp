#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/MessageBox.h"
#include "runtime/DataSource.h"
#include "runtime/Demo.h"
#include "runtime/Log.h"
#include "runtime/Sound.h"
#include "runtime/DemoFixture.h"
#include "script/ScriptParser.h"

namespace {

using demo_test::Lines;

// An effect whose Init counts its calls and may throw.
class InitProbe : public CEffect
{
public:
    InitProbe(CDemo* owner, const std::string& effectName, int* calls, bool throws)
        : CEffect(owner), calls(calls), throws(throws)
    {
        name = effectName;
    }
    bool Init() override
    {
        ++*calls;
        if (throws)
            throw 7;
        return false;
    }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return true; }
    int* calls;
    bool throws;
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

    void TearDown() override { platform::SetMessageBoxes(nullptr); }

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

struct ScriptFailure
{
    const char* name;
    bool present;
    const char* text;
    const char* message;
};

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

} // namespace

/*
 * Tests reading a settings block from script text into a demo's settings. The fixture's Read wraps
 * the text in an in-memory script and runs the parser's settings reader on it. It returns the
 * thrown string message, or "<nothing thrown>" when nothing is thrown. Tests that expect success
 * then inspect demo.settings, and one builds a loading screen from what was read. The error cases
 * are a parameterised suite that runs each text as written and again with CR LF line ends, so
 * reported line numbers must be the same either way.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/Demo.h"
#include "runtime/LoadingScreen.h"
#include "script/ScriptParser.h"
#include "ScriptText.h"

namespace {

class SettingsReaderTest : public testing::Test
{
protected:
    // The script lives only inside the lambda, while demo and parser are fixture members, so a
    // second Read in the same test starts from whatever the first left in demo.
    std::string Read(const std::string& text)
    {
        return ThrownMessage([&] {
            ScriptText script(text);
            parser.ParseSettings(&script.stream, &demo);
        });
    }

    CDemo demo;
    CScriptParser parser;
};

TEST_F(SettingsReaderTest, EmptyBlockKeepsEveryDefault)
{
    // An empty block must throw nothing and leave each checked field equal to a
    // default-constructed CSettings.
    EXPECT_EQ(Read("settings {}"), "<nothing thrown>");
    const CSettings defaults;
    EXPECT_EQ(demo.settings.Title, defaults.Title);
    EXPECT_EQ(demo.settings.ScriptFile, defaults.ScriptFile);
    EXPECT_EQ(demo.settings.numTextureBuffers, defaults.numTextureBuffers);
    EXPECT_EQ(demo.settings.loadingBarTop, defaults.loadingBarTop);
}

TEST_F(SettingsReaderTest, ReadsEveryKeyInAnyCase)
{
    // Keys match without case (TITLE, LOOP, music) and a leading '#' comment is skipped. A
    // repeated key overwrites: Title is read as "T", then as "Second".
    EXPECT_EQ(Read("# comment first\nsettings\n{\n"
                   "TITLE = \"T\" MusicFile = \"m.xm\" StartTime = -1 EndTime = 5000\n"
                   "ShowOptionsDialog = true Log = true LOOP = true InfoText = true music = true fullscreen = true\n"
                   "ScriptFile = \"s.txt\" LogFile = \"l.txt\" defaultWindowSizeX = 800 defaultWindowSizeY = 600\n"
                   "colorDepth = 16 numTextureBuffers = 2 forcePowerOfTwoTextures = true\n"
                   "loadingBarTop = 0.1 loadingBarLeft = 0.2 loadingBarBottom = 0.3 loadingBarRight = 0.4\n"
                   "loadingTexture = \"splash.png\" loadingBarColorTop = (0.5, 0.25, 1)\n"
                   "loadingBarColorBottom = (1, 0, 0, 0.5) loadingBarBckColorTop = (0, 1, 0)\n"
                   "loadingBarBckColorBottom = (0, 0, 1) loadingScreenColor = (0.5, 0.5, 0.5)\n"
                   "Title = \"Second\"\n}"),
              "<nothing thrown>");
    const CSettings& s = demo.settings;
    EXPECT_EQ(s.Title, "Second");
    EXPECT_EQ(s.MusicFile, "m.xm");
    // StartTime = -1 ends up in an unsigned field as 4294967295, the 32-bit wrap of -1.
    EXPECT_EQ(s.StartTime, 4294967295u);
    EXPECT_EQ(s.EndTime, 5000u);
    EXPECT_TRUE(s.ShowOptionsDialog && s.log && s.loop && s.InfoText && s.music && s.fullscreen);
    EXPECT_EQ(s.ScriptFile, "s.txt");
    EXPECT_EQ(s.LogFile, "l.txt");
    EXPECT_EQ(s.defaultWindowSizeX, 800u);
    EXPECT_EQ(s.defaultWindowSizeY, 600u);
    EXPECT_EQ(s.colorDepth, 16u);
    EXPECT_EQ(s.numTextureBuffers, 2u);
    EXPECT_TRUE(s.forcePowerOfTwoTextures);
    EXPECT_FLOAT_EQ(s.loadingBarTop, 0.1f);
    EXPECT_FLOAT_EQ(s.loadingBarLeft, 0.2f);
    EXPECT_FLOAT_EQ(s.loadingBarBottom, 0.3f);
    EXPECT_FLOAT_EQ(s.loadingBarRight, 0.4f);
    EXPECT_EQ(s.loadingTexture, "splash.png");
    // A colour with three components gets alpha 1, while a fourth component sets alpha, as 0.5 for
    // loadingBarColorBottom.
    EXPECT_EQ(s.loadingBarColorTop.a, 1.0f);
    EXPECT_EQ(s.loadingBarColorTop.g, 0.25f);
    EXPECT_EQ(s.loadingBarColorBottom.a, 0.5f);
    EXPECT_EQ(s.loadingBarBckColorTop.g, 1.0f);
    EXPECT_EQ(s.loadingBarBckColorBottom.b, 1.0f);
    EXPECT_EQ(s.loadingScreenColor.r, 0.5f);
}

// Found by fuzzing the settings with the loading screen made from them: a
// bar edge whose pixel value is past 32 bits, and one read as -inf.
TEST_F(SettingsReaderTest, LoadingBarEdgesPastThirtyTwoBitsGiveADefinedRectangle)
{
    EXPECT_EQ(Read("settings{loadingBarBottom=11111111 loadingBarLeft=-100000000000000000000000000000000000000000000}"), "<nothing thrown>");
    // The loading screen turns the bar fractions into pixels of this process size.
    demo.processWidth = 1024;
    demo.processHeight = 768;
    const CLoadingScreen screen(&demo, nullptr);
    // Both out-of-range edges must come out as INT32_MIN.
    EXPECT_EQ(screen.barBottom, INT32_MIN);
    EXPECT_EQ(screen.barLeft, INT32_MIN);
    // The edges not given in the text come from 768 * 0.035 = 26.88 and 1024 * 0.04 = 40.96,
    // truncated to 26 and 40.
    EXPECT_EQ(screen.barTop, int32_t(768 * 0.035f));
    EXPECT_EQ(screen.barRight, int32_t(1024 * 0.04f));
}

TEST_F(SettingsReaderTest, TextAfterTheBlockIsNotRead)
{
    // Reading stops after the closing brace, so the unclosed string that follows is never
    // tokenized and raises nothing.
    EXPECT_EQ(Read("settings { loop = true } whatever { \"unclosed"), "<nothing thrown>");
    EXPECT_TRUE(demo.settings.loop);
}

// One error case: the script text and the exact message its reading must throw.
struct SettingsError
{
    const char* text;
    const char* message;
};

// Prints only the quoted script text, so a failing parameter is reported by its input.
void PrintTo(const SettingsError& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.text));
}

class SettingsReaderErrors : public SettingsReaderTest, public testing::WithParamInterface<SettingsError>
{
};

TEST_P(SettingsReaderErrors, FailWithTheirMessage)
{
    // The CR LF variant must give the identical message, line number included.
    EXPECT_EQ(Read(GetParam().text), GetParam().message);
    EXPECT_EQ(Read(WithCrLf(GetParam().text)), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SettingsReaderErrors,
    testing::Values(SettingsError{"settings {\n loop = true\n Width = 3 }", "Line 3: No valid token while parsing settings."},
                    SettingsError{"settings {\n Title = \"a\"\n\n", "Line 4: No valid token while parsing settings."},
                    SettingsError{"settings { loop = True }", ""},
                    SettingsError{"settings { loop true }", "error parsing token '='"},
                    SettingsError{"config { }", "error parsing token 'settings'"},
                    SettingsError{"settings loop = true }", "error parsing token '{'"}));

} // namespace

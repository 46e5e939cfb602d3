/*
 * Tests how CDemo starts up and shuts down. The tests cover the sizes and texture target chosen
 * for the screen, the extension checks and swap control, Abort, the teardown order, and Init
 * failing on an unreadable settings file. They also check the CSettings defaults and the settings
 * reader reached through CScriptParser::ParseSettings. The DriverWithLog fixture gives the demo a
 * log in a scratch directory and records message boxes. Table tests reopen and close the log
 * around each case, so each read sees only that case's lines.
 */
#include <gtest/gtest.h>

#include "platform/SwapControl.h"
#include "runtime/DemoFixture.h"
#include "runtime/Log.h"
#include "runtime/Stream.h"
#include "script/ScriptParser.h"

using namespace demo_test;

namespace
{

class DriverWithLog : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetMessageBoxes(&boxes);
        demo.log = new CLog(true, "demoLog.txt");
    }
    void TearDown() override { platform::SetMessageBoxes(nullptr); }
    // Unlike the keys fixture, this does not close the log, so callers close it first.
    std::vector<std::string> LogLines() { return Lines(scratch.dir.Read("demoLog.txt")); }

    ScratchDir scratch;
    RecordingBoxes boxes;
    CDemo demo;
};

TEST(ProcessSize, PowerOfTwoSides)
{
    // The side becomes the largest power of two not above it, clamped to the range 256 to 1024.
    // For example, 600 gives 512, 0 gives 256, and 4096 or the largest uint32 give 1024.
    const std::pair<uint32_t, uint32_t> table[] = {{0, 256},     {100, 256},  {255, 256},   {256, 256},  {511, 256},
                                                   {512, 512},   {600, 512},  {768, 512},   {1023, 512}, {1024, 1024},
                                                   {1280, 1024}, {4096, 1024}, {4294967295u, 1024}};
    for (const auto& [side, expected] : table)
        EXPECT_EQ(ProcessSide(side), expected) << side;
}

struct DimensionCase
{
    uint32_t width, height;
    bool force, rectangle;
    uint32_t processWidth, processHeight;
    GLenum target;
    std::vector<std::string> lines;
};

TEST_F(DriverWithLog, ScreenDimensionsForBothTargets)
{
    // Splitting "\xD7" from the digits that follow stops the hex escape from taking them in.
    // Forcing power-of-two textures switches a rectangle target back to GL_TEXTURE_2D, so 640 x
    // 480 gives 512 x 256. An unforced rectangle target keeps the process size equal to the render
    // size.
    const DimensionCase cases[] = {
        {1280, 1024, false, false, 1024, 1024, GL_TEXTURE_2D,
         {"Setting screen dimensions: Using GL_TEXTURE_2D targets.", "Render window: 1280 x 1024.",
          "Process window: 1024\xD7" "1024."}},
        {800, 600, false, false, 512, 512, GL_TEXTURE_2D,
         {"Setting screen dimensions: Using GL_TEXTURE_2D targets.", "Render window: 800 x 600.",
          "Process window: 512\xD7" "512."}},
        {640, 480, true, true, 512, 256, GL_TEXTURE_2D,
         {"Setting screen dimensions: Forcing Power Of Two Textures.", "Using GL_TEXTURE_2D targets.",
          "Render window: 640 x 480.", "Process window: 512\xD7" "256."}},
        {1024, 768, false, true, 1024, 768, GL_TEXTURE_RECTANGLE_ARB,
         {"Setting screen dimensions: Using GL_*_TEXTURE_RECTANGLE targets.", "Process and render window: 1024 x 768."}},
    };
    // Reopening the log before each case means LogLines sees only the lines from that case.
    for (const DimensionCase& c : cases)
    {
        CLog* log = demo.log;
        log->Close();
        log->Open(true, "demoLog.txt");
        demo.settings.defaultWindowSizeX = c.width;
        demo.settings.defaultWindowSizeY = c.height;
        demo.settings.forcePowerOfTwoTextures = c.force;
        demo.textureTarget = c.rectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
        demo.SetScreenDimensions();
        log->Close();
        EXPECT_EQ(demo.renderWidth, c.width);
        EXPECT_EQ(demo.renderHeight, c.height);
        EXPECT_EQ(demo.processWidth, c.processWidth) << c.width;
        EXPECT_EQ(demo.processHeight, c.processHeight) << c.height;
        EXPECT_EQ(demo.textureTarget, c.target);
        EXPECT_EQ(LogLines(), c.lines);
    }
}

struct ExtensionCase
{
    const char* extensions;
    bool result;
    GLenum target;
    const char* line;
};

TEST_F(DriverWithLog, ExtensionCheck)
{
    // GL_ARB_multitexture is required. Any of the ARB, EXT or NV rectangle extensions selects the
    // rectangle target, while non_power_of_two alone keeps GL_TEXTURE_2D. A null list fails just
    // like an empty one.
    const ExtensionCase cases[] = {
        {"GL_ARB_multitexture GL_ARB_texture_rectangle", true, GL_TEXTURE_RECTANGLE_ARB, nullptr},
        {"GL_EXT_texture_rectangle GL_ARB_multitexture", true, GL_TEXTURE_RECTANGLE_ARB, nullptr},
        {"GL_ARB_multitexture GL_NV_texture_rectangle", true, GL_TEXTURE_RECTANGLE_ARB, nullptr},
        {"GL_ARB_multitexture GL_ARB_texture_non_power_of_two", true, GL_TEXTURE_2D, nullptr},
        {"GL_ARB_texture_rectangle", false, 0, "Unable to load GL_ARB_multitexture extension"},
        {"", false, 0, "Unable to load GL_ARB_multitexture extension"},
        // No context, or a core one: no list at all is an empty list.
        {nullptr, false, 0, "Unable to load GL_ARB_multitexture extension"},
    };
    for (const ExtensionCase& c : cases)
    {
        demo.log->Close();
        demo.log->Open(true, "demoLog.txt");
        demo.textureTarget = 0;
        // No swap control is attached to demo.swapInterval, so every case logs the swap-control
        // line first.
        EXPECT_EQ(demo.CheckExtensions(c.extensions, false), c.result) << (c.extensions ? c.extensions : "null");
        demo.log->Close();
        std::vector<std::string> expected{"Unable to load WGL_EXT_swap_control extension"};
        if (c.line)
            expected.push_back(c.line);
        EXPECT_EQ(LogLines(), expected);
        // The target is only checked on success; a failed check is not expected to set it.
        if (c.result)
        {
            EXPECT_EQ(demo.textureTarget, c.target);
        }
        EXPECT_FALSE(demo.swapInterval.IsAvailable());
    }
}

// Keeps the interval in memory and always succeeds, so the test can read what the demo asked for.
class FakeSwapControl : public platform::SwapControl
{
public:
    bool Offered() override { return true; }
    bool Get(int& value) override
    {
        value = interval;
        return true;
    }
    bool Set(int value) override
    {
        interval = value;
        return true;
    }
    int interval = 0;
};

// The check switches the interval to 1. Destroy then sets it back to 0, the value the fake started
// with.
TEST_F(DriverWithLog, SwapControlSwitchesVerticalSyncOnAndTeardownPutsItBack)
{
    FakeSwapControl control;
    demo.swapInterval.control = &control;
    EXPECT_TRUE(demo.CheckExtensions("GL_ARB_multitexture", true));
    EXPECT_TRUE(demo.swapInterval.IsAvailable());
    EXPECT_EQ(control.interval, 1);
    EXPECT_TRUE(demo.Destroy());
    EXPECT_EQ(control.interval, 0);
    EXPECT_EQ(LogLines().front(), "VerticalSync enabled using WGL_EXT_swap_control extension");
}

// The box shows the message with an exclamation icon, and the log is closed after "Demo aborted."
// so "after" never reaches the file.
TEST_F(DriverWithLog, AbortShowsTheBoxThenClosesTheLog)
{
    demo.log->WriteLine("before");
    demo.Abort("Aborting demo: Object construction error.");
    demo.log->WriteLine("after");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "VexlorSys Error");
    EXPECT_EQ(boxes.shown[0].text, "Aborting demo: Object construction error.");
    EXPECT_EQ(boxes.shown[0].icon, platform::BoxIcon::Exclamation);
    EXPECT_TRUE(demo.aborted);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"before", "Demo aborted."}));
}

// Both effects are deleted, A first and b second, and the effects map ends up empty. Destroy also
// clears demo.log after writing its own lines.
TEST_F(DriverWithLog, TeardownReleasesInOrderWithItsLogLines)
{
    std::vector<std::string> journal;
    demo.log->WriteLine("Demo finished.");
    demo.effects["b"] = new ProbeEffect(&demo, "b", 0, 10, 0, &journal);
    demo.effects["A"] = new ProbeEffect(&demo, "A", 0, 10, 5, &journal);
    EXPECT_TRUE(demo.Destroy());
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted A", "deleted b"}));
    EXPECT_TRUE(demo.effects.empty());
    EXPECT_EQ(demo.log, nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Demo finished.", "Demo destructor.", "    Killing window",
                                                    "    Free objects.", "    Freeing textures.", "    Freeing models.",
                                                    "    Freeing alphabets.", "    Freeing effects.",
                                                    "End of destruction."}));
}

// Abort has already closed the log, so Destroy adds no lines.
TEST_F(DriverWithLog, TeardownAfterAnAbortWritesNothingMore)
{
    demo.Abort("Error while toggling fullscreen");
    EXPECT_TRUE(demo.Destroy());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Demo aborted."});
}

// A missing file, an empty one, an unclosed block, an unknown key and a wrong block name all make
// Init fail with the same single box. No log file is created, since the settings are read before
// any log is opened.
TEST(DriverStartup, UnreadableSettingsAbortWithoutALogFile)
{
    const char* settingsFiles[] = {nullptr, "", "settings {", "settings { EndTime = 1000 bogus = 1 }",
                                   "options { }"};
    for (const char* content : settingsFiles)
    {
        ScratchDir scratch;
        RecordingBoxes boxes;
        platform::SetMessageBoxes(&boxes);
        if (content)
            scratch.dir.Write("data/settings.txt", std::string(content) + "\n");
        {
            CDemo demo;
            EXPECT_FALSE(demo.Init());
            EXPECT_TRUE(demo.aborted);
            EXPECT_EQ(demo.log, nullptr);
        }
        platform::SetMessageBoxes(nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u) << (content ? content : "no file");
        EXPECT_EQ(boxes.shown[0].caption, "VexlorSys Error");
        EXPECT_EQ(boxes.shown[0].text, "Aborting demo: Unable to read settings");
        EXPECT_FALSE(scratch.dir.Exists("demoLog.txt"));
    }
}

TEST(Settings, DefaultsOfEveryKey)
{
    const CSettings s;
    EXPECT_EQ(s.Title, "VexlorSystem");
    EXPECT_EQ(s.MusicFile, "");
    EXPECT_EQ(s.StartTime, 0u);
    EXPECT_EQ(s.EndTime, 0u);
    EXPECT_FALSE(s.ShowOptionsDialog);
    EXPECT_FALSE(s.log);
    EXPECT_FALSE(s.loop);
    EXPECT_FALSE(s.InfoText);
    EXPECT_FALSE(s.music);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.ScriptFile, "script.txt");
    EXPECT_EQ(s.LogFile, "demoLog.txt");
    EXPECT_EQ(s.defaultWindowSizeX, 1024u);
    EXPECT_EQ(s.defaultWindowSizeY, 768u);
    EXPECT_EQ(s.colorDepth, 32u);
    EXPECT_EQ(s.numTextureBuffers, 4u);
    EXPECT_FALSE(s.forcePowerOfTwoTextures);
    EXPECT_EQ(s.loadingBarTop, 0.035f);
    EXPECT_EQ(s.loadingBarLeft, 0.47f);
    EXPECT_EQ(s.loadingBarBottom, 0.583f);
    EXPECT_EQ(s.loadingBarRight, 0.04f);
    EXPECT_EQ(s.loadingTexture, "");
    // The three loading-bar foreground colours and the screen colour default to opaque black; the
    // background colours default to opaque white.
    const CColor black(0, 0, 0, 1), white(1, 1, 1, 1);
    for (const CColor* c : {&s.loadingBarColorTop, &s.loadingBarColorBottom, &s.loadingScreenColor})
    {
        EXPECT_EQ(*c, black);
        EXPECT_EQ(c->a, 1.0f);
    }
    for (const CColor* c : {&s.loadingBarBckColorTop, &s.loadingBarBckColorBottom})
    {
        EXPECT_EQ(*c, white);
        EXPECT_EQ(c->a, 1.0f);
    }
}

// The settings file through the driver's reader.
void ReadSettings(CDemo& demo, std::string text)
{
    CMemoryStream stream;
    stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
    CScriptParser parser;
    parser.ParseSettings(&stream, &demo);
}

TEST(Settings, FileOverridesWhatItNames)
{
    CDemo demo;
    // A "#" line is skipped, and key names match regardless of case, as TITLE shows. When a key
    // appears twice, the later one wins, so EndTime ends at 2500. A StartTime of -1 wraps to
    // 4294967295. Keys the file does not name keep their defaults.
    ReadSettings(demo, "# a run\nsettings\n{\n  TITLE = \"Night\"\n  StartTime = -1\n  EndTime = 1500\n"
                       "  Loop = true\n  log = true\n  LogFile = \"run.txt\"\n  numTextureBuffers = 0\n"
                       "  loadingScreenColor = (0.5, 0.25, 1)\n  EndTime = 2500\n}\n");
    EXPECT_EQ(demo.settings.Title, "Night");
    EXPECT_EQ(demo.settings.StartTime, 4294967295u);
    EXPECT_EQ(demo.settings.EndTime, 2500u);
    EXPECT_TRUE(demo.settings.loop);
    EXPECT_TRUE(demo.settings.log);
    EXPECT_EQ(demo.settings.LogFile, "run.txt");
    EXPECT_EQ(demo.settings.numTextureBuffers, 0u);
    EXPECT_EQ(demo.settings.loadingScreenColor, CColor(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(demo.settings.defaultWindowSizeX, 1024u);
    EXPECT_EQ(demo.settings.ScriptFile, "script.txt");
}

TEST(Settings, EveryKeyIsRead)
{
    CDemo demo;
    // A colour given with a fourth component takes it as alpha, so loadingBarColorBottom gets 0.5.
    ReadSettings(demo, "settings {\n"
                       " Title = \"T\" MusicFile = \"m.xm\" StartTime = 12 EndTime = 34 ShowOptionsDialog = true\n"
                       " log = true loop = true InfoText = true music = true fullscreen = true\n"
                       " ScriptFile = \"s.txt\" LogFile = \"l.txt\" defaultWindowSizeX = 640 defaultWindowSizeY = 480\n"
                       " colorDepth = 16 numTextureBuffers = 7 forcePowerOfTwoTextures = true\n"
                       " loadingBarTop = 0.1 loadingBarLeft = 0.2 loadingBarBottom = 0.3 loadingBarRight = 0.4\n"
                       " loadingTexture = \"splash.png\"\n"
                       " loadingBarColorTop = (0.1, 0.2, 0.3) loadingBarColorBottom = (0.4, 0.5, 0.6, 0.5)\n"
                       " loadingBarBckColorTop = (0.7, 0.8, 0.9) loadingBarBckColorBottom = (0.9, 0.8, 0.7)\n"
                       " loadingScreenColor = (0.3, 0.2, 0.1)\n}");
    const CSettings& s = demo.settings;
    EXPECT_EQ(s.Title, "T");
    EXPECT_EQ(s.MusicFile, "m.xm");
    EXPECT_EQ(s.StartTime, 12u);
    EXPECT_EQ(s.EndTime, 34u);
    EXPECT_TRUE(s.ShowOptionsDialog && s.log && s.loop && s.InfoText && s.music && s.fullscreen);
    EXPECT_EQ(s.ScriptFile, "s.txt");
    EXPECT_EQ(s.LogFile, "l.txt");
    EXPECT_EQ(s.defaultWindowSizeX, 640u);
    EXPECT_EQ(s.defaultWindowSizeY, 480u);
    EXPECT_EQ(s.colorDepth, 16u);
    EXPECT_EQ(s.numTextureBuffers, 7u);
    EXPECT_TRUE(s.forcePowerOfTwoTextures);
    EXPECT_FLOAT_EQ(s.loadingBarTop, 0.1f);
    EXPECT_FLOAT_EQ(s.loadingBarLeft, 0.2f);
    EXPECT_FLOAT_EQ(s.loadingBarBottom, 0.3f);
    EXPECT_FLOAT_EQ(s.loadingBarRight, 0.4f);
    EXPECT_EQ(s.loadingTexture, "splash.png");
    EXPECT_EQ(s.loadingBarColorTop, CColor(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(s.loadingBarColorBottom, CColor(0.4f, 0.5f, 0.6f));
    EXPECT_FLOAT_EQ(s.loadingBarColorBottom.a, 0.5f);
    EXPECT_EQ(s.loadingBarBckColorTop, CColor(0.7f, 0.8f, 0.9f));
    EXPECT_EQ(s.loadingBarBckColorBottom, CColor(0.9f, 0.8f, 0.7f));
    EXPECT_EQ(s.loadingScreenColor, CColor(0.3f, 0.2f, 0.1f));
}

TEST(Settings, MalformedValueIsTheReadersError)
{
    CDemo demo;
    // A capitalised True, a missing '=' and an unclosed string each throw a std::string.
    EXPECT_THROW(ReadSettings(demo, "settings { log = True }"), std::string);
    EXPECT_THROW(ReadSettings(demo, "settings { EndTime 5 }"), std::string);
    EXPECT_THROW(ReadSettings(demo, "settings { Title = \"open }"), std::string);
}

TEST(Settings, UnknownKeyIsAnErrorWithItsLine)
{
    CDemo demo;
    try
    {
        ReadSettings(demo, "settings {\n EndTime = 1000\n Volume = 3\n}\n");
        FAIL() << "no error";
    }
    catch (const std::string& message)
    {
        EXPECT_EQ(message, "Line 3: No valid token while parsing settings.");
    }
    EXPECT_EQ(demo.settings.EndTime, 1000u);
}

} // namespace

/*
 * Runs the built demo program end to end in a scratch working directory, then checks its exit
 * status, the log file it writes, the dialog boxes it raises and, in some tests, the pixels of its
 * window. Production writes the settings, script and silent tune that a run reads. Each test
 * either runs the program to completion under kRunLimit, or starts it as a ChildProcess and steers
 * it with key presses or a termination signal while it waits on the log. BoxWatcher objects watch
 * for dialog boxes by title, some given a key to answer with, and report which boxes they
 * answered. The EndToEnd fixture skips every test when no X display is available.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "runtime/DemoFixture.h"
#include "support/Process.h"

using namespace std::chrono_literals;
using demo_test::Lines;

namespace
{

// Extra environment for every child run; SDL_AUDIODRIVER=dummy lets the music play on a machine
// with no sound device.
const std::vector<std::string> kEnv = {"SDL_AUDIODRIVER=dummy", "NO_AT_BRIDGE=1"};

// The last nine lines of every clean shutdown, leading spaces included. EndsWith compares them
// with the tail of the log, so any line written after "End of destruction." fails each test that
// uses it.
const std::vector<std::string> kTeardown = {"Demo finished.",        "Demo destructor.",        "    Killing window",
                                            "    Free objects.",     "    Freeing textures.",    "    Freeing models.",
                                            "    Freeing alphabets.", "    Freeing effects.",    "End of destruction."};

using vexlor_test::kRunLimit;
using vexlor_test::kStateLimit;

bool IsFpsLine(const std::string& line)
{
    // Built once; regex_match needs the whole line to fit: three spaces, a fixed byte, then the
    // elapsed milliseconds and the frame rate, each padded with one or more spaces. One such line
    // ends each playback of the timeline.
    static const std::regex fpsLine("   \xB7 time +[0-9]+ms : +[0-9]+ fps");
    return std::regex_match(line, fpsLine);
}

// Clears colour and depth to (0.2, 0.4, 0.6) from time 0 to 100000, longer than any EndTime used
// here, so the colour stays on screen for the whole run; IsClearColour looks for exactly this
// colour.
const std::string kClearScript =
    "effect(\"System_ClearFramebuffer\") { name = \"clear\" begin = 0 end = 100000 layer = 0\n"
    "  clearColor = true clearStencil = false clearDepth = true colorValue = (0.2, 0.4, 0.6)\n"
    "  stencilValue = 0 depthValue = 1.0 }\n";

// A working directory with a settings file, a script and a short silent tune.
class Production
{
public:
    // The fixed defaults come first and extraSettings after them, before the closing brace. Tests
    // that repeat a key such as defaultWindowSizeX expect the repeated value to be the one that
    // takes effect (see the 800 x 600 picture below). An empty script still gives a file holding
    // one newline.
    explicit Production(const std::string& extraSettings, const std::string& script = "")
    {
        // MusicFile and ScriptFile name the two files written below, relative to the directory the
        // program runs in.
        dir.Write("data/settings.txt", "settings\n{\n  Title = \"E2E\"\n  MusicFile = \"data/tune.wav\"\n"
                                       "  ScriptFile = \"data/script.txt\"\n  log = true\n  defaultWindowSizeX = 640\n"
                                       "  defaultWindowSizeY = 480\n  numTextureBuffers = 2\n" +
                                           extraSettings + "}\n");
        dir.Write("data/script.txt", script + "\n");
        const std::vector<char> wav = demo_test::SilentWav(2);
        dir.Write("data/tune.wav", std::string(wav.begin(), wav.end()));
    }
    // Reads the whole log as it stands now; tests call it after the child has exited, or only to
    // print the log in a failure message.
    std::vector<std::string> Log() const { return Lines(dir.Read("demoLog.txt")); }
    std::string LogPath() const { return dir.Path("demoLog.txt"); }
    // Waits until the log holds the line `count` times.
    bool WaitForLog(const std::string& line, std::size_t count = 1) const
    {
        // Returns false when the line has not appeared `count` times within kStateLimit.
        return vexlor_test::WaitForLine(LogPath(), line, kStateLimit, count);
    }
    // Waits until a frame-rate line stands after the last `after` line, `count` of them.
    bool WaitForFrames(const std::string& after = "Playing demo...", std::size_t count = 1) const
    {
        return vexlor_test::WaitUntil(
            [&] {
                const std::vector<std::string> lines = vexlor_test::CompleteLines(LogPath());
                // Reverse search, so `after` means its last occurrence; if it is absent the wait
                // goes on.
                const auto from = std::find(lines.rbegin(), lines.rend(), after);
                // The reverse range rbegin..from holds only the lines after that match. Example:
                // Playing demo..., an fps line, Toggle fullscreen, an fps line, with after =
                // "Toggle fullscreen", counts 1.
                return from != lines.rend() &&
                       static_cast<std::size_t>(std::count_if(lines.rbegin(), from, IsFpsLine)) >= count;
            },
            kStateLimit);
    }

    // Tests pass this path as the child's working directory, so every relative path in the
    // settings resolves inside it.
    vexlor_test::TempDir dir;
};

// True when `wanted` appears in `lines` in this order (other lines between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // Each search starts just past the previous match, so a repeated wanted entry needs a second
    // occurrence; an empty wanted list gives true.
    auto at = lines.begin();
    for (const std::string& w : wanted)
    {
        // Example: lines {A, B, A} with wanted {A, A} finds index 0, then index 2, and gives true;
        // wanted {B, B} gives false.
        at = std::find(at, lines.end(), w);
        if (at == lines.end())
            return false;
        ++at;
    }
    return true;
}

// Builds failure-message text, one log line per text line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

bool EndsWith(const std::vector<std::string>& lines, const std::vector<std::string>& tail)
{
    // The size check comes first, so lines.end() - tail.size() never points before the start of
    // the vector.
    return lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), lines.end() - tail.size());
}

// The clear colour of kClearScript, (0.2, 0.4, 0.6), at a pixel of the window.
bool IsClearColour(const vexlor_test::WindowImage& image, int x, int y)
{
    // The expected channels are the clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6
    // gives 153, each with a margin of 2. If Pixel fails, && stops before the -1 placeholders are
    // compared.
    int r = -1, g = -1, b = -1;
    return image.Pixel(x, y, r, g, b) && std::abs(r - 51) <= 2 && std::abs(g - 102) <= 2 && std::abs(b - 153) <= 2;
}

// The same check as IsClearColour, but as assertions that print the point; a failing ASSERT_TRUE
// returns only from this helper, and the calling test goes on.
void ExpectClearColour(const vexlor_test::WindowImage& image, int x, int y)
{
    int r = -1, g = -1, b = -1;
    ASSERT_TRUE(image.Pixel(x, y, r, g, b)) << x << "," << y;
    EXPECT_NEAR(r, 51, 2) << x << "," << y;
    EXPECT_NEAR(g, 102, 2) << x << "," << y;
    EXPECT_NEAR(b, 153, 2) << x << "," << y;
}

// The outcome of RunAndCapture: the child's result and the last picture of its window.
struct CapturedRun
{
    vexlor_test::RunResult run;
    vexlor_test::WindowImage image;
    // True once any picture was taken, even one where the colour never showed; callers check the
    // pixels again themselves.
    bool captured = false;
};

// Plays the production, takes the window's picture until the clear colour
// shows at every point (a frame has reached the window), then quits with
// Escape. The last picture taken is kept either way.
CapturedRun RunAndCapture(const Production& production, const std::vector<std::pair<int, int>>& points)
{
    CapturedRun result;
    // Started before the window wait; Wait below collects its result.
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    // The window title ends with the settings' Title, E2E. Zero means no such window appeared
    // within kStateLimit.
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    // With no window, no picture is taken and no key is sent, so Wait returns only when the child
    // exits or kStateLimit runs out.
    if (window != 0)
    {
        vexlor_test::WaitForPicture(
            window,
            [&](const vexlor_test::WindowImage& image) {
                return std::all_of(points.begin(), points.end(),
                                   [&](const std::pair<int, int>& p) { return IsClearColour(image, p.first, p.second); });
            },
            kStateLimit, result.image);
        // A width of zero means WaitForPicture stored no picture.
        result.captured = result.image.width > 0;
        // Sent whether or not the colour showed, so that the program still finishes.
        vexlor_test::SendKey(window, "Escape");
    }
    result.run = child.Wait(kStateLimit);
    return result;
}

class EndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
    }
};

TEST_F(EndToEnd, ShortRunEndsWithTheStartupAndTeardownLog)
{
    // EndTime of 1000 stops the timeline well before the 5000 end of the clear effect, so a single
    // playback writes exactly one frame-rate line.
    Production production("  EndTime = 1000\n",
                          "effect(\"System_ClearFramebuffer\") { name = \"clear\" begin = 0 end = 5000 layer = 0\n"
                          "  clearColor = true clearStencil = false clearDepth = true colorValue = (0.2, 0.4, 0.6)\n"
                          "  stencilValue = 0 depthValue = 1.0 }\n");
    // Watches for error boxes during the run; an empty Answered() afterwards means none appeared.
    vexlor_test::BoxWatcher watcher({"VexlorSys Error", "ERROR"});
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, production.dir.Path(), kRunLimit, kEnv);
    const std::vector<std::string> log = production.Log();
    // A child that did not exit has no meaningful exit status, so the test stops here.
    ASSERT_TRUE(run.exited) << run.errorText;
    EXPECT_EQ(run.exitStatus, 0) << run.errorText << Joined(log);
    EXPECT_TRUE(watcher.Answered().empty());
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "VexlorSys version: 2.00.");
    // The second log line is empty.
    EXPECT_EQ(log[1], "");
    EXPECT_EQ(log[2], "Creating window: Ok!");
    // Either outcome of the swap-control extension is accepted, since it depends on the GL driver
    // of the machine.
    EXPECT_TRUE(log[3] == "Loading extensions: Unable to load WGL_EXT_swap_control extension" ||
                log[3] == "Loading extensions: VerticalSync enabled using WGL_EXT_swap_control extension")
        << log[3];
    const std::vector<std::string> startup = {"Setting screen dimensions: Using GL_*_TEXTURE_RECTANGLE targets.",
                                              "Process and render window: 640 x 480.",
                                              "Loading splash screen: Ok!",
                                              "Object construction and other inits.",
                                              "Object CTimer created.",
                                              "Object CSound created.",
                                              "Process viewport created.",
                                              "Render viewport created.",
                                              "Framebuffer manager created.",
                                              "CInfotext created.",
                                              "Render texture buffer created.",
                                              "Creating 2 additional texture buffers.",
                                              "Preloading resources.."};
    // Unlike InOrder, std::equal requires these thirteen lines to follow on from index 4 with
    // nothing between them.
    EXPECT_TRUE(std::equal(startup.begin(), startup.end(), log.begin() + 4)) << Joined(log);
    EXPECT_TRUE(InOrder(log, {"Preloading resources..", "Playing demo...", "Demo finished."})) << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
    // Exactly one frame-rate line, because loop is off and the timeline plays once.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), IsFpsLine), 1) << Joined(log);
}

TEST_F(EndToEnd, PowerOfTwoTexturesShrinkTheProcessArea)
{
    // No script is given, so the run plays an empty timeline for 300 ms.
    Production production("  EndTime = 300\n  forcePowerOfTwoTextures = true\n");
    vexlor_test::BoxWatcher watcher({"VexlorSys Error", "ERROR"});
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, production.dir.Path(), kRunLimit, kEnv);
    const std::vector<std::string> log = production.Log();
    EXPECT_EQ(run.exitStatus, 0) << run.errorText << Joined(log);
    // With power-of-two textures the process window shrinks and the render window keeps 640 x 480:
    // 640 becomes 512 and 480 becomes 256, the largest powers of two not above them.
    EXPECT_TRUE(InOrder(log, {"Setting screen dimensions: Forcing Power Of Two Textures.", "Using GL_TEXTURE_2D targets.",
                              "Render window: 640 x 480.", "Process window: 512\xD7" "256.",
                              "Loading splash screen: Ok!", "Object construction and other inits."}))
        << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, MissingSettingsAbortWithABoxAndNoLog)
{
    // An empty directory: no data/settings.txt for the program to read.
    vexlor_test::TempDir dir;
    vexlor_test::BoxWatcher watcher({"VexlorSys Error"});
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, dir.Path(), kRunLimit, kEnv);
    ASSERT_TRUE(run.exited) << run.errorText;
    // The error box must have been answered; without that the run would hang until kRunLimit.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errorText.find("Aborting demo: Unable to read settings"), std::string::npos) << run.errorText;
    EXPECT_EQ(watcher.Answered(), std::vector<std::string>{"VexlorSys Error"});
    // The program stops before it has read a settings file, so it never opens a log.
    EXPECT_FALSE(dir.Exists("demoLog.txt"));
}

TEST_F(EndToEnd, WithoutADisplayTheAbortBoxReturnsAtOnce)
{
    vexlor_test::TempDir dir;
    std::vector<std::string> env = kEnv;
    // An empty DISPLAY means no box can be shown, so no BoxWatcher is set up; the run must still
    // exit with status 1 well within kRunLimit.
    env.push_back("DISPLAY=");
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, dir.Path(), kRunLimit, env);
    ASSERT_TRUE(run.exited) << run.errorText;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errorText.find("Aborting demo: Unable to read settings"), std::string::npos) << run.errorText;
}

TEST_F(EndToEnd, PlaybackKeysShowTheirLogLines)
{
    Production production("  EndTime = 60000\n");
    vexlor_test::BoxWatcher watcher({"VexlorSys Error", "ERROR"});
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    // Keys sent before "Playing demo..." could reach the program before its playback loop runs.
    ASSERT_TRUE(production.WaitForLog("Playing demo..."));
    // Each key waits for its line before the next goes: keys that reach one
    // pass of the loop together are handled in the loop's order, not in the
    // order they were pressed. Home and End write no line.
    const std::pair<const char*, const char*> keys[] = {
        {"F2", "Toggle infotext."}, {"F4", "Volume up."},    {"F3", "Volume down."},
        {"Right", "FF."},           {"Left", "REW."},        {"space", "Pause demo."},
        {"space", "Resume demo."},  {"Home", nullptr},       {"End", nullptr},
        {"Escape", "Pressed escape."}};
    // Entries with a null line are sent without waiting, because those keys write nothing to the
    // log.
    for (const auto& [key, line] : keys)
    {
        EXPECT_TRUE(vexlor_test::SendKey(window, key)) << key;
        if (line)
        {
            EXPECT_TRUE(production.WaitForLog(line)) << key << "\n" << Joined(production.Log());
        }
    }
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    // Pressing space twice must give Pause and then Resume, in that order.
    EXPECT_TRUE(InOrder(log, {"Playing demo...", "Toggle infotext.", "Volume up.", "Volume down.", "FF.", "REW.",
                              "Pause demo.", "Resume demo.", "Pressed escape."}))
        << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, ClosingTheWindowFinishesWithoutALine)
{
    Production production("  EndTime = 60000\n");
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    ASSERT_NE(vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit), 0u);
    ASSERT_TRUE(production.WaitForLog("Playing demo..."));
    // The window system's quit request, as a window close gives it.
    kill(child.pid, SIGTERM);
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
    // Shows that the quit came from the signal, not from the Escape handling.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pressed escape."), 0);
}

TEST_F(EndToEnd, LoopRestartsUntilEscape)
{
    // Looping a 1200 ms timeline; without Escape it would run until kStateLimit.
    Production production("  EndTime = 1200\n  loop = true\n");
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    // A loop measures one second at most, so two measures mean it restarted.
    EXPECT_TRUE(production.WaitForFrames("Playing demo...", 2)) << Joined(production.Log());
    EXPECT_TRUE(child.Running());
    vexlor_test::SendKey(window, "Escape");
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    // Group 1 captures the milliseconds of one loop and group 2 its frame rate.
    const std::regex fpsLine("   \xB7 time +([0-9]+)ms : +([0-9]+) fps");
    int lines = 0;
    for (const std::string& l : log)
    {
        std::smatch m;
        if (std::regex_match(l, m, fpsLine))
        {
            ++lines;
            // EndTime of 1200 plus 100 ms of slack for the frame that crosses the end.
            EXPECT_LE(std::stoi(m[1]), 1300) << l;
            // Every loop measures real frames, not the restart's jump.
            EXPECT_GE(std::stoi(m[1]), 1000) << l;
            // A loop must have drawn at least one frame.
            EXPECT_GT(std::stoi(m[2]), 0) << l;
        }
    }
    // Two or more frame-rate lines show that the loop restarted at least once.
    EXPECT_GE(lines, 2) << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, FullScreenToggleKeepsPlaying)
{
    // The X screen is 1280 x 1024 under the test runner: that mode exists.
    Production production("  EndTime = 60000\n  defaultWindowSizeX = 1280\n  defaultWindowSizeY = 1024\n",
                          kClearScript);
    // This watcher also covers the box that asks about the fullscreen mode.
    vexlor_test::BoxWatcher watcher({"VexlorSys Error", "ERROR", "Pelko GL"});
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(production.WaitForLog("Playing demo..."));
    // F1 toggles fullscreen; the program then opens a new window whose title is only the settings'
    // Title.
    EXPECT_TRUE(vexlor_test::SendKey(window, "F1"));
    // The new window carries the bare title.
    const unsigned long again = vexlor_test::WaitForWindow("E2E", kStateLimit);
    ASSERT_NE(again, 0u);
    // Frames reach the new window through the render texture made before the
    // toggle: the GL context survived.
    vexlor_test::WindowImage image;
    // 640, 512 is the centre of the 1280 x 1024 fullscreen window.
    vexlor_test::WaitForPicture(
        again, [](const vexlor_test::WindowImage& taken) { return IsClearColour(taken, 640, 512); }, kStateLimit,
        image);
    ExpectClearColour(image, 640, 512);
    // Frame-rate lines after "Toggle fullscreen" show that playback went on after the toggle.
    EXPECT_TRUE(production.WaitForFrames("Toggle fullscreen")) << "no frames after the toggle\n"
                                                               << Joined(production.Log());
    // Escape goes to the new window; the old window handle is not used after the toggle.
    EXPECT_TRUE(vexlor_test::SendKey(again, "Escape"));
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.errorText << Joined(log);
    EXPECT_TRUE(InOrder(log, {"Playing demo...", "Toggle fullscreen", "Pressed escape."})) << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, QuitInTheOptionsDialogEndsQuietly)
{
    // ShowOptionsDialog makes the program show its options box before playing.
    Production production("  EndTime = 300\n  ShowOptionsDialog = true\n");
    // Answering the options box with Escape picks Quit.
    vexlor_test::BoxWatcher quit({"VexlorSys Options"}, "Escape");
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, production.dir.Path(), kRunLimit, kEnv);
    ASSERT_TRUE(run.exited) << run.errorText;
    // Quitting from the dialog is not an error: status 0.
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    EXPECT_EQ(quit.Answered(), std::vector<std::string>{"VexlorSys Options"});
    // Playback never starts, so no log file is made.
    EXPECT_FALSE(production.dir.Exists("demoLog.txt"));
}

TEST_F(EndToEnd, StartInTheOptionsDialogPlays)
{
    Production production("  EndTime = 300\n  ShowOptionsDialog = true\n");
    // Answering with Return picks Start, the button that has focus first.
    vexlor_test::BoxWatcher start({"VexlorSys Options"}, "Return");
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, production.dir.Path(), kRunLimit, kEnv);
    const std::vector<std::string> log = production.Log();
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    EXPECT_EQ(start.Answered(), std::vector<std::string>{"VexlorSys Options"});
    // The dialog starts from the settings' 640 x 480.
    EXPECT_TRUE(InOrder(log, {"Process and render window: 640 x 480.", "Playing demo..."})) << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, ACheckBoxToggledFromTheKeyboardChangesTheRun)
{
    // Focus starts on Start; Tab goes Start, Quit, Music, Log. Space turns the
    // log off, so the run that Return starts writes no log file.
    Production production("  EndTime = 60000\n  ShowOptionsDialog = true\n");
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long dialog = vexlor_test::WaitForWindow("VexlorSys Options", kStateLimit);
    ASSERT_NE(dialog, 0u);
    // Each key is sent to the dialog window, one after another.
    for (const char* key : {"Tab", "Tab", "Tab", "space", "Return"})
        EXPECT_TRUE(vexlor_test::SendKey(dialog, key, 100ms)) << key;
    // The demo window shows that Start, not Quit, answered the dialog. With
    // no log there is no line to wait for; a key pressed before the loop
    // runs waits in the window's queue.
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(vexlor_test::SendKey(window, "Escape"));
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    ASSERT_TRUE(run.exited) << run.errorText;
    EXPECT_EQ(run.exitStatus, 0) << run.errorText;
    // No log file proves that the Log box was switched off before Start was pressed.
    EXPECT_FALSE(production.dir.Exists("demoLog.txt"));
}

TEST_F(EndToEnd, RefusedFullScreenModeAbortsTheToggle)
{
    // 640 x 480 is no mode of the 1280 x 1024 test screen: the question comes,
    // No closes the program.
    Production production("  EndTime = 60000\n");
    // Answers the mode question with alt+n, that is No.
    vexlor_test::BoxWatcher no({"Pelko GL"}, "alt+n");
    // SHUTDOWN ERROR is watched as well, so if that box appears it shows up in Answered and fails
    // the check below.
    vexlor_test::BoxWatcher ok({"ERROR", "VexlorSys Error", "SHUTDOWN ERROR"}, "Return");
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(production.WaitForLog("Playing demo..."));
    EXPECT_TRUE(vexlor_test::SendKey(window, "F1"));
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    ASSERT_TRUE(run.exited) << run.errorText;
    // Refusing the mode ends the program with status 1.
    EXPECT_EQ(run.exitStatus, 1) << run.errorText;
    EXPECT_EQ(no.Answered(), std::vector<std::string>{"Pelko GL"});
    // No false release failures at teardown.
    EXPECT_EQ(ok.Answered(), (std::vector<std::string>{"ERROR", "VexlorSys Error"}));
    EXPECT_NE(run.errorText.find("Program Will Now Close."), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Error while toggling fullscreen"), std::string::npos) << run.errorText;
    // The abort closed the log: nothing after it, teardown included.
    ASSERT_GE(log.size(), 2u);
    // The last two log lines: the toggle and the abort.
    EXPECT_EQ(log[log.size() - 2], "Toggle fullscreen");
    EXPECT_EQ(log.back(), "Demo aborted.");
}

TEST_F(EndToEnd, AcceptedWindowedFallbackKeepsPlaying)
{
    Production production("  EndTime = 60000\n");
    // Return accepts the windowed fallback that the mode question offers.
    vexlor_test::BoxWatcher yes({"Pelko GL"}, "Return");
    vexlor_test::ChildProcess child(VEXLOR_BINARY, production.dir.Path(), kEnv);
    const unsigned long window = vexlor_test::WaitForWindow("Quorvane :: E2E", kStateLimit);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(production.WaitForLog("Playing demo..."));
    EXPECT_TRUE(vexlor_test::SendKey(window, "F1"));
    // The new window has only the settings' Title, as in the fullscreen test.
    const unsigned long again = vexlor_test::WaitForWindow("E2E", kStateLimit);
    ASSERT_NE(again, 0u);
    // Keeps playing: frames are measured after the toggle.
    EXPECT_TRUE(production.WaitForFrames("Toggle fullscreen")) << Joined(production.Log());
    EXPECT_TRUE(vexlor_test::SendKey(again, "Escape"));
    const vexlor_test::RunResult run = child.Wait(kStateLimit);
    const std::vector<std::string> log = production.Log();
    EXPECT_EQ(run.exitStatus, 0) << run.errorText << Joined(log);
    EXPECT_EQ(yes.Answered(), std::vector<std::string>{"Pelko GL"});
    EXPECT_TRUE(InOrder(log, {"Toggle fullscreen", "Pressed escape."})) << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, ScriptClearReachesTheWholeWindowThroughTheProcessArea)
{
    // 800 x 600 with power-of-two textures: a 512 x 512 process area,
    // stretched over the window at every frame end.
    Production production("  EndTime = 60000\n  defaultWindowSizeX = 800\n  defaultWindowSizeY = 600\n"
                          "  forcePowerOfTwoTextures = true\n",
                          "effect(\"System_ClearFramebuffer\") { name = \"clear\" begin = 0 end = 100000 layer = 0\n"
                          "  clearColor = true clearStencil = false clearDepth = true colorValue = (0.2, 0.4, 0.6)\n"
                          "  stencilValue = 0 depthValue = 1.0 }\n");
    // Points 20 pixels in from each corner, the centre, and 700, 100. Every x of 700 or more and y
    // of 580 lie beyond the 512 x 512 process area, so the colour can get there only by being
    // stretched over the window.
    const std::vector<std::pair<int, int>> points = {{20, 20},  {780, 20},  {400, 300},
                                                     {20, 580}, {780, 580}, {700, 100}};
    const CapturedRun played = RunAndCapture(production, points);
    EXPECT_EQ(played.run.exitStatus, 0) << played.run.errorText;
    ASSERT_TRUE(played.captured);
    // The picture must be the full 800 x 600 window, not the 512 x 512 process area.
    ASSERT_EQ(played.image.width, 800);
    ASSERT_EQ(played.image.height, 600);
    for (const auto& [x, y] : points)
        ExpectClearColour(played.image, x, y);
}

TEST_F(EndToEnd, SceneOfARejectedModelLeavesTheFrameToTheOtherLayers)
{
    // The clear on layer 0 lies under the scene on layer 1, whose model file holds no model.
    Production production("  EndTime = 60000\n",
                          kClearScript +
                              "model { name = \"ship\" file = \"data/ship.vxm\" texturesPath = \"data\" }\n"
                              "effect(\"Scene_Standard\") { name = \"scene\" begin = 0 end = 100000 layer = 1\n"
                              "  modelName = \"ship\" camera = \"Camera01\" fps = 25 }\n");
    // Written after the constructor, so it sits next to the script that names it.
    production.dir.Write("data/ship.vxm", "not a model at all");
    // Only the centre of the 640 x 480 window is checked.
    const CapturedRun played = RunAndCapture(production, {{320, 240}});
    const std::vector<std::string> log = production.Log();
    EXPECT_EQ(played.run.exitStatus, 0) << played.run.errorText;
    // The clear below the scene reaches the window.
    ASSERT_TRUE(played.captured);
    ExpectClearColour(played.image, 320, 240);
    // One line tells of the camera; no failure a frame.
    const std::string told = "Scene_Standard \"scene\": model \"ship\" has no camera \"Camera01\"; drawn with the identity view";
    // The camera message is written once, not once per frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), told), 1) << Joined(log);
    // No playing error comes from the rejected model.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("Error while playing") != std::string::npos; }),
              0)
        << Joined(log);
    EXPECT_TRUE(EndsWith(log, kTeardown)) << Joined(log);
}

TEST_F(EndToEnd, WrappedTextureBufferCountIsAConstructionError)
{
    // "-1" wraps to 4294967295 buffers: refused instead of exhausting memory.
    Production production("  EndTime = 300\n  numTextureBuffers = -1\n");
    // Only the error box is expected, once.
    vexlor_test::BoxWatcher watcher({"VexlorSys Error"});
    const vexlor_test::RunResult run = vexlor_test::RunProgram(VEXLOR_BINARY, production.dir.Path(), kRunLimit, kEnv);
    const std::vector<std::string> log = production.Log();
    ASSERT_TRUE(run.exited) << run.errorText;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(watcher.Answered(), std::vector<std::string>{"VexlorSys Error"});
    // The error text names object construction as the cause of the abort.
    EXPECT_NE(run.errorText.find("Aborting demo: Object construction error."), std::string::npos) << run.errorText;
    // The log ends with the numTextureBuffers error and "Demo aborted.", with no teardown lines
    // after it; the message gives 256 as the upper limit.
    EXPECT_TRUE(EndsWith(log, {"Render texture buffer created.", "Creating -1 additional texture buffers.",
                               "Error while creating object..",
                               "   *** numTextureBuffers -1 (4294967295) is above the limit 256 ***", "Demo aborted."}))
        << Joined(log);
}

} // namespace

/*
 * Drives the options dialog on a real X display: the dialog runs modally on the test thread while
 * a watcher thread finds its window by caption and sends keys or pointer moves with xdotool, and
 * the test then checks the choices or settings the dialog left behind. Run joins the watcher only
 * after the dialog returns, and the watcher presses Escape on any dialog still open so that no
 * test hangs. The tests reach the dialog either through RunOptionsDialog on bare choices or
 * through COptionsDialog::DoModal on a CSettings. The last test re-executes the test binary in a
 * child with no display and checks that the dialog acts as Quit and says so on standard error.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/OptionsDialogView.h"
#include "runtime/OptionsDialog.h"
#include "runtime/Settings.h"
#include "support/Process.h"

using namespace std::chrono_literals;

namespace
{

// Must match the window title exactly, since WaitForWindow and WaitForNoWindow look the dialog up
// by it.
const char* const caption = "VexlorSys Options";
using vexlor_test::kStateLimit;

// Runs the command through the shell and returns all of its standard output; the result is empty
// if popen fails.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// Parses "Position: x,y" from the xdotool geometry output; returns false when the label is missing
// or either number fails to parse.
bool WindowPosition(unsigned long window, int* x, int* y)
{
    const std::string text = Capture("xdotool getwindowgeometry " + std::to_string(window));
    const std::size_t at = text.find("Position: ");
    return at != std::string::npos && std::sscanf(text.c_str() + at, "Position: %d,%d", x, y) == 2;
}

// Runs the dialog on this thread while a watcher drives it from another,
// as a viewer at the keyboard would.
class OptionsDialogView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }

    bool Run(platform::OptionsDialogChoices& choices, const std::function<void(unsigned long)>& drive)
    {
        return Run([&] { return platform::RunOptionsDialog(choices); }, drive);
    }

    // The dialog must run on this thread while the watcher drives it, so the watcher is joined
    // only after dialog() has returned.
    bool Run(const std::function<bool()>& dialog, const std::function<void(unsigned long)>& drive)
    {
        // The lambda holds references to drive and other locals, which stay alive until the join
        // below.
        std::thread watcher([&] {
            const unsigned long window = vexlor_test::WaitForWindow(caption, kStateLimit);
            if (window == 0)
            {
                ADD_FAILURE() << "the dialog never appeared";
                // Leave the dialog anyway, so the test cannot hang.
                std::system("xdotool search --name 'VexlorSys Options' windowfocus key Escape >/dev/null 2>&1");
                return;
            }
            drive(window);
            // A dialog still open after the drive failed the test; close it.
            if (!vexlor_test::WaitForNoWindow(caption, kStateLimit))
            {
                ADD_FAILURE() << "the dialog was still open";
                std::system("xdotool search --name 'VexlorSys Options' windowfocus key Escape >/dev/null 2>&1");
            }
        });
        // Blocks until the dialog closes; the result is true only when it was left through Start.
        const bool started = dialog();
        watcher.join();
        return started;
    }

    // The keys queue up in order on the dialog's connection.
    static void Keys(unsigned long window, std::initializer_list<const char*> keys)
    {
        // An ASSERT failure stops the remaining keys of this call.
        for (const char* key : keys)
            ASSERT_TRUE(vexlor_test::SendKey(window, key, 100ms)) << key;
    }

    // Starts from 800 by 600, fullscreen and loop on, music, log and forced power-of-two textures
    // off; the tests expect 800 by 600 to appear as selection 1.
    static platform::OptionsDialogChoices Choices()
    {
        CSettings settings;
        settings.defaultWindowSizeX = 800;
        settings.defaultWindowSizeY = 600;
        settings.fullscreen = true;
        settings.music = false;
        settings.loop = true;
        settings.log = false;
        settings.forcePowerOfTwoTextures = false;
        return COptionsDialog(&settings).InitialChoices();
    }
};

TEST_F(OptionsDialogView, ReturnStartsWithTheShownChoices)
{
    platform::OptionsDialogChoices choices = Choices();
    ASSERT_TRUE(Run(choices, [](unsigned long window) { Keys(window, {"Return"}); }));
    EXPECT_EQ(choices.selection, 1);
    EXPECT_TRUE(choices.fullscreen);
    EXPECT_FALSE(choices.music);
    EXPECT_TRUE(choices.loop);
    EXPECT_FALSE(choices.log);
    EXPECT_FALSE(choices.forcePowerOfTwoTextures);
}

TEST_F(OptionsDialogView, EscapeQuitsAndChangesNothing)
{
    CSettings settings;
    settings.defaultWindowSizeX = 1600;
    settings.defaultWindowSizeY = 1200;
    settings.music = true;
    const CSettings before = settings;
    COptionsDialog dialog(&settings);
    // Untick Music first: Quit must drop that too.
    EXPECT_FALSE(Run([&] { return dialog.DoModal(); },
                     [](unsigned long window) { Keys(window, {"Tab", "Tab", "space", "Escape"}); }));
    EXPECT_EQ(settings.defaultWindowSizeX, before.defaultWindowSizeX);
    EXPECT_EQ(settings.defaultWindowSizeY, before.defaultWindowSizeY);
    EXPECT_EQ(settings.music, before.music);
    EXPECT_EQ(settings.fullscreen, before.fullscreen);
}

TEST_F(OptionsDialogView, ReturnOnQuitQuits)
{
    platform::OptionsDialogChoices choices = Choices();
    choices.music = true;
    // One Tab moves the focus to Quit, so Return quits and leaves the changed music choice as it
    // was.
    EXPECT_FALSE(Run(choices, [](unsigned long window) { Keys(window, {"Tab", "Return"}); }));
    EXPECT_TRUE(choices.music);
}

TEST_F(OptionsDialogView, KeyboardTogglesCheckBoxesInControlOrder)
{
    // Focus starts on Start; the order is Start, Quit, Music, Log, the list,
    // Loop, Fullscreen, Force Power Of Two Textures.
    platform::OptionsDialogChoices choices = Choices();
    ASSERT_TRUE(Run(choices, [](unsigned long window) {
        // Traced in control order: Music on, Log on, two Tabs past the list to Loop off, then
        // Fullscreen off and Force Power Of Two Textures on; Return then starts with the focus
        // still on a check box.
        Keys(window, {"Tab", "Tab", "space", "Tab", "space", "Tab", "Tab", "space", "Tab", "space", "Tab",
                      "space", "Return"});
    }));
    EXPECT_TRUE(choices.music);
    EXPECT_TRUE(choices.log);
    EXPECT_FALSE(choices.loop);
    EXPECT_FALSE(choices.fullscreen);
    EXPECT_TRUE(choices.forcePowerOfTwoTextures);
    EXPECT_EQ(choices.selection, 1);
}

TEST_F(OptionsDialogView, KeyboardPicksAResolutionThatStartStores)
{
    CSettings settings;
    settings.defaultWindowSizeX = 800;
    settings.defaultWindowSizeY = 600;
    COptionsDialog dialog(&settings);
    EXPECT_TRUE(Run([&] { return dialog.DoModal(); },
                    [](unsigned long window) { Keys(window, {"Tab", "Tab", "Tab", "Tab", "Down", "Return"}); }));
    EXPECT_EQ(settings.defaultWindowSizeX, 1024u);
    EXPECT_EQ(settings.defaultWindowSizeY, 768u);
}

TEST_F(OptionsDialogView, DraggingThePictureMovesTheDialog)
{
    platform::OptionsDialogChoices choices = Choices();
    int startX = 0, startY = 0, endX = 0, endY = 0;
    bool measured = false;
    EXPECT_FALSE(Run(choices, [&](unsigned long window) {
        if (WindowPosition(window, &startX, &startY))
        {
            // The drag begins 60 pixels inside the window's corner and moves by 40,25 and then
            // 70,50 in total before release.
            const int x = startX + 60;
            const int y = startY + 60;
            const std::string drag = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y)
                                     + " mousedown 1 sleep 0.1 mousemove " + std::to_string(x + 40) + " "
                                     + std::to_string(y + 25) + " sleep 0.1 mousemove " + std::to_string(x + 70)
                                     + " " + std::to_string(y + 50) + " sleep 0.2 mouseup 1";
            std::system(drag.c_str());
            // The dialog follows the pointer as it takes the motion events.
            vexlor_test::WaitUntil(
                [&] {
                    measured = WindowPosition(window, &endX, &endY);
                    // The window lags the pointer, so the position is polled until the full offset
                    // of 70,50 shows.
                    return measured && endX - startX == 70 && endY - startY == 50;
                },
                kStateLimit);
        }
        Keys(window, {"Escape"});
    }));
    ASSERT_TRUE(measured);
    EXPECT_EQ(endX - startX, 70);
    EXPECT_EQ(endY - startY, 50);
}

const char* const noDisplayChild = "VEXLOR_TEST_DIALOG_WITHOUT_DISPLAY";

TEST(OptionsDialogWithoutDisplay, BehavesAsQuitAndSaysSo)
{
    // In the child, the exit code is 0 only for a quit with settings untouched, 1 if it started
    // and 2 if it changed a setting; stderr is flushed because _exit does not flush stdio.
    if (std::getenv(noDisplayChild))
    {
        CSettings settings;
        settings.defaultWindowSizeX = 640;
        settings.defaultWindowSizeY = 480;
        COptionsDialog dialog(&settings);
        const bool started = dialog.DoModal();
        const bool untouched = settings.defaultWindowSizeX == 640 && settings.defaultWindowSizeY == 480;
        std::fflush(stderr);
        _exit(started ? 1 : untouched ? 0 : 2);
    }

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child's stderr goes into the pipe and its stdout to /dev/null, so the parent reads
        // only the error text.
        dup2(pipeEnds[1], 2);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv(noDisplayChild, "1", 1);
        // Re-executes this binary filtered to this test, now with the marker variable set;
        // _exit(127) runs only if execl fails.
        execl("/proc/self/exe", "tests_runtime", "--gtest_filter=OptionsDialogWithoutDisplay.*", nullptr);
        _exit(127);
    }
    // The parent closes its write end, so read returns 0 once the child has exited.
    close(pipeEnds[1]);
    std::string errorText;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        errorText.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << errorText;
    EXPECT_NE(errorText.find("Options dialog: no display"), std::string::npos) << errorText;
}

} // namespace

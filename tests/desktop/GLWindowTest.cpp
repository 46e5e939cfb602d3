/*
 * Tests CGLWindow against a real SDL video driver and GL context: creation, resizing, killing,
 * recreating, the fallback from an unsupported fullscreen mode, and the event pump that feeds the
 * key flags. The fixture installs a RecordingBoxes as the message box sink before each test and
 * removes it after killing the window, so every box the window raises is recorded as one
 * "caption|text" string instead of being shown. Key events are either pushed into SDL's queue
 * directly or typed on the X display with xdotool, then taken through ProcessMessage one event per
 * call. Peek reads a key flag without clearing it, while TestKey reports a key that is held or was
 * pressed since it was last asked.
 */
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "runtime/GLWindow.h"
#include "support/GlTest.h"
#include "support/Process.h"

namespace
{

// Records every box and answers questions as told.
class RecordingBoxes : public platform::MessageBoxes
{
public:
    // Joins caption and text with "|" so a test can compare each box as one string.
    void ShowOk(const std::string& caption, const std::string& text, platform::BoxIcon) override
    {
        shown.push_back(caption + "|" + text);
    }
    // Records the question the same way and returns the preset answer, so a test picks Yes or No
    // before the call that asks.
    bool AskYesNo(const std::string& caption, const std::string& text, platform::BoxIcon) override
    {
        shown.push_back(caption + "|" + text);
        return answer;
    }

    bool answer = true;
    std::vector<std::string> shown;
};

const char* const kFallbackQuestion =
    "Pelko GL|The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

class Window : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetMessageBoxes(&boxes); }
    // The window is killed while the recorder is still installed, so any box raised during Kill is
    // recorded rather than shown.
    void TearDown() override
    {
        window.Kill();
        platform::SetMessageBoxes(nullptr);
    }

    // Stops at the first result other than Handled, which is either an empty queue or Quit.
    void Drain()
    {
        while (window.ProcessMessage() == platform::PumpResult::Handled) {
        }
    }

    // Fills both the scancode and the key symbol, as SDL does for a real key, so the window sees a
    // complete event whichever field it reads.
    void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // SDL_PushEvent returns 1 only when the event was queued; an ASSERT in this helper ends
        // the helper, and gtest marks the test as failed.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    RecordingBoxes boxes;
    CGLWindow window;
};

TEST_F(Window, CreateSetsInitialStateOnAnExactClientArea)
{
    // The title carries a byte above 127, so creation must also succeed with a caption that is not
    // plain ASCII.
    ASSERT_TRUE(window.Create(320, 240, false, 32, "Quorvane :: caf\xE9"));
    EXPECT_TRUE(window.IsOpen());
    EXPECT_TRUE(window.active);
    EXPECT_FALSE(window.IsFullscreen());
    int w = 0, h = 0;
    platform::WindowSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLint alpha = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    // Although 32 bits were asked for, the window is expected to have no alpha bits.
    EXPECT_EQ(alpha, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// With a zero height counted as 1, the aspect is 800 / 1, so the viewport is 800 by 1 and the
// projection's first element is cot(15°) / 800.
TEST_F(Window, ResizeCountsZeroHeightAsOne)
{
    ASSERT_TRUE(window.Create(320, 240, false, 32, "resize"));
    window.Resize(800, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 1);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // gluPerspective puts cot(fov/2) / aspect in the first element.
    const double f = 1.0 / std::tan(15.0 * 3.14159265358979 / 180.0);
    EXPECT_NEAR(projection[0], f / 800.0, 1e-6);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(Window, KillIsQuietAndRepeatable)
{
    ASSERT_TRUE(window.Create(160, 120, false, 32, "kill"));
    // Kill returns true both when a window is open and when none is.
    EXPECT_TRUE(window.Kill());
    EXPECT_FALSE(window.IsOpen());
    EXPECT_TRUE(window.Kill());
    window.SwapBuffers(); // no window: nothing happens
    EXPECT_TRUE(boxes.shown.empty());
}

// A texture made in the first window must still hold its pixel after Kill and Create.
TEST_F(Window, RecreatedWindowDrawsWithTexturesMadeBefore)
{
    ASSERT_TRUE(window.Create(128, 128, false, 32, "first"));
    const unsigned char pixel[] = {10, 200, 30, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    window.Kill();
    ASSERT_TRUE(window.Create(96, 64, false, 32, "second"));
    EXPECT_TRUE(window.IsOpen());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With both matrices set to identity, the quad covers all of clip space, and GL_REPLACE makes
    // every covered pixel the texel's colour; (48, 32) is the centre of the 96 by 64 window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    EXPECT_TRUE(ColorNear(ReadPixel(48, 32), Rgba{10, 200, 30, 255}));
    window.SwapBuffers();
    glDeleteTextures(1, &texture);
}

TEST_F(Window, FullScreenNeedsAnExactDisplayMode)
{
    SDL_DisplayMode desktop;
    ASSERT_TRUE(platform::InitVideo());
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_TRUE(platform::DisplayModeExists(desktop.w, desktop.h));
    // The desktop size shrunk by 7 by 5 is taken as a size that no display mode lists.
    ASSERT_FALSE(platform::DisplayModeExists(desktop.w - 7, desktop.h - 5));

    // The desktop's own mode: full screen without a question, cursor hidden.
    ASSERT_TRUE(window.Create(desktop.w, desktop.h, true, 32, "full"));
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    int w = 0, h = 0;
    platform::WindowSize(w, h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    window.Kill();
    // Kill shows the cursor that fullscreen hid.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_TRUE(boxes.shown.empty());

    // No such mode, answered Yes: a plain window of the asked size.
    boxes.answer = true;
    ASSERT_TRUE(window.Create(desktop.w - 7, desktop.h - 5, true, 32, "fallback"));
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    platform::WindowSize(w, h);
    EXPECT_EQ(w, desktop.w - 7);
    EXPECT_EQ(h, desktop.h - 5);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{kFallbackQuestion}));
    window.Kill();

    // Answered No: the program closes and no window is left to draw on.
    boxes.shown.clear();
    boxes.answer = false;
    // After No, Create fails and adds an error box; SwapBuffers and Kill with no window then raise
    // no further box, so the count stays at 2.
    EXPECT_FALSE(window.Create(desktop.w - 7, desktop.h - 5, true, 32, "refused"));
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(boxes.shown,
              (std::vector<std::string>{kFallbackQuestion, "ERROR|Program Will Now Close."}));
    window.SwapBuffers();
    EXPECT_TRUE(window.Kill());
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(Window, PumpTakesOneEventPerCallAndFeedsKeys)
{
    ASSERT_TRUE(window.Create(160, 120, false, 32, "keys"));
    Drain();
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_SPACE, false);
    // Two events were queued, and each call takes just one of them.
    EXPECT_EQ(window.ProcessMessage(), platform::PumpResult::Handled);
    EXPECT_TRUE(window.keys.Peek(platform::Key_Space));
    EXPECT_EQ(window.ProcessMessage(), platform::PumpResult::Handled);
    // Peek does not clear the flag, so the release leaves space marked until TestKey has seen it.
    EXPECT_TRUE(window.keys.Peek(platform::Key_Space)); // up, but not yet seen
    Drain(); // whatever the display sent meanwhile
    // The tap came and went between two looks at the keys: still seen once.
    EXPECT_TRUE(window.TestKey(platform::Key_Space));
    EXPECT_FALSE(window.TestKey(platform::Key_Space));

    PushKey(SDL_SCANCODE_END, true);
    Drain();
    // A key still held stays true on every TestKey call and is only cleared once it has been
    // released.
    EXPECT_TRUE(window.TestKey(platform::Key_End));
    EXPECT_TRUE(window.TestKey(platform::Key_End));
    PushKey(SDL_SCANCODE_END, false);
    Drain();
    EXPECT_FALSE(window.TestKey(platform::Key_End));
}

TEST_F(Window, ClosingTheWindowIsQuit)
{
    ASSERT_TRUE(window.Create(160, 120, false, 32, "close"));
    // Draining first makes the close event the next one that ProcessMessage takes.
    Drain();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(window.ProcessMessage(), platform::PumpResult::Quit);
}

} // namespace

namespace
{

// Keys typed on the X display reach the flags through the scancode table.
TEST_F(Window, KeysTypedOnTheDisplayReachTheFlags)
{
    // The process id in the title keeps WaitForWindow from matching a window from another test
    // process.
    const std::string title = "typed keys " + std::to_string(getpid());
    ASSERT_TRUE(window.Create(160, 120, false, 32, title));
    Drain();
    const unsigned long id = vexlor_test::WaitForWindow(title, vexlor_test::kStateLimit);
    ASSERT_NE(id, 0u);
    int status = -1;
    // Eight keys, typed 30 ms apart to the window's id; status receives the wait status of
    // xdotool.
    vexlor_test::CaptureOutput({"xdotool", "key", "--window", std::to_string(id), "--delay", "30", "F1", "space",
                                "Home", "End", "Escape", "Left", "Right", "F4"},
                               &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const uint8_t expected[] = {platform::Key_F1, platform::Key_Space, platform::Key_Home,
                                platform::Key_End, platform::Key_Escape, platform::Key_Left,
                                platform::Key_Right, platform::Key_F4};
    // Polls every 10 ms until all eight flags are set; Peek leaves the flags set, so taps seen on
    // an earlier poll are not lost.
    vexlor_test::WaitUntil(
        [&] {
            Drain();
            bool all = true;
            for (uint8_t key : expected)
                all = all && window.keys.Peek(key);
            return all;
        },
        vexlor_test::kStateLimit, std::chrono::milliseconds(10));
    for (uint8_t key : expected)
        EXPECT_TRUE(window.TestKey(key)) << "key " << int(key);
    // Every key was released, so the first pass cleared each flag.
    for (uint8_t key : expected)
        EXPECT_FALSE(window.TestKey(key)) << "key " << int(key);
}

} // namespace

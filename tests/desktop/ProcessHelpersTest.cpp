// The helpers that drive a program's windows from a test: a window counts
// only once it is viewable, since X refuses the focus to any other.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Process.h"

using namespace std::chrono_literals;

namespace
{

TEST(WindowHelpers, WaitForAWindowThatMapsLateAndGiveItTheKey)
{
    if (!vexlor_test::DisplayAvailable())
        GTEST_SKIP() << "needs an X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::string caption = "late window " + std::to_string(getpid());
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XStoreName(display, window, caption.c_str());
    XSelectInput(display, window, KeyPressMask);
    XSync(display, False);

    // Made but not mapped: no window to type into yet.
    EXPECT_EQ(vexlor_test::WaitForWindow(caption, 300ms), 0u);
    EXPECT_EQ(vexlor_test::StateOf(window), vexlor_test::WindowState::Unmapped);

    // The key is sent before the window maps, as a test may send it right
    // after a program made its window; it arrives once the window is viewable.
    std::thread mapper([&] {
        std::this_thread::sleep_for(500ms);
        XMapWindow(display, window);
        XFlush(display);
    });
    EXPECT_TRUE(vexlor_test::SendKey(window, "a", 20ms));
    mapper.join();
    EXPECT_EQ(vexlor_test::WaitForWindow(caption, vexlor_test::kStateLimit), window);
    XEvent event;
    EXPECT_TRUE(vexlor_test::WaitUntil(
        [&] { return XCheckTypedWindowEvent(display, window, KeyPress, &event) == True; }, vexlor_test::kStateLimit));

    XUnmapWindow(display, window);
    XFlush(display);
    EXPECT_TRUE(vexlor_test::WaitForNoWindow(caption, vexlor_test::kStateLimit));
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(vexlor_test::StateOf(window), vexlor_test::WindowState::Gone);
    // A window that has gone fails at once instead of being waited for.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(vexlor_test::SendKey(window, "a", 20ms, vexlor_test::kStateLimit));
    EXPECT_LT(std::chrono::steady_clock::now() - before, vexlor_test::kStateLimit);
    XCloseDisplay(display);
}

} // namespace

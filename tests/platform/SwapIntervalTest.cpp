/*
 * Checks that CSwapInterval saves the swap interval found at start, turns vsync on, and restores
 * the saved state at shutdown, driven in the same order the driver uses. A fake SwapControl
 * records each Set and counts each Get, and it can make the interval unreadable or the extension
 * absent. The cases show that any nonzero starting interval counts as vsync on and comes back as
 * 1, and that an unreadable interval counts as off. When the extension is missing, or Init was
 * never called, no call reaches the control and the saved state stays off.
 */
#include <gtest/gtest.h>

#include "platform/SwapControl.h"
#include "runtime/SwapInterval.h"

namespace
{

class FakeSwapControl : public platform::SwapControl
{
public:
    bool Offered() override { return offered; }
    // Get counts every call even when it fails, so the tests can show that no read was attempted.
    bool Get(int& value) override
    {
        ++gets;
        if (!readable)
            return false;
        value = interval;
        return true;
    }
    bool Set(int value) override
    {
        sets.push_back(value);
        interval = value;
        return true;
    }

    bool offered = true;
    bool readable = true;
    int interval = 0;
    int gets = 0;
    std::vector<int> sets;
};

// The start-up and teardown order the driver uses.
void StartUp(CSwapInterval& swap, FakeSwapControl& control)
{
    // Only when the extension is reported does the driver bind the control, save the current state
    // and turn vsync on. Restore depends on that order having run.
    if (CSwapInterval::ExtensionPresent(&control)) {
        swap.SetAvailable(true);
        swap.Init(&control);
        swap.SaveCurrent();
        swap.SetVSync(true);
    } else {
        swap.SetAvailable(false);
    }
}

void ShutDown(CSwapInterval& swap)
{
    if (swap.IsAvailable())
        swap.Restore();
}

TEST(SwapInterval, RestoresWhatWasThereAtStart)
{
    struct Case
    {
        int atStart;
        bool readable;
        bool vsyncAtStart;
        int restored;
    };
    // Each row gives the interval at start, whether it can be read, the vsync state saved from it,
    // and the interval written back at shutdown.
    const Case cases[] = {
        {0, true, false, 0},
        {1, true, true, 1},
        {2, true, true, 1}, // on again, but at 1
        {1, false, false, 0}, // no way to read it: recorded as off
    };
    for (const Case& c : cases) {
        FakeSwapControl control;
        control.interval = c.atStart;
        control.readable = c.readable;
        CSwapInterval swap;
        StartUp(swap, control);
        EXPECT_TRUE(swap.IsAvailable());
        EXPECT_EQ(swap.vsyncAtStart, c.vsyncAtStart) << c.atStart;
        ShutDown(swap);
        // The first Set is always 1, from SetVSync(true); the second comes from Restore and holds
        // the saved on or off state as 1 or 0.
        EXPECT_EQ(control.sets, (std::vector<int>{1, c.restored})) << c.atStart;
    }
}

TEST(SwapInterval, WithoutSwapControlNothingIsTouched)
{
    FakeSwapControl control;
    control.offered = false;
    control.interval = 2;
    CSwapInterval swap;
    StartUp(swap, control);
    ShutDown(swap);
    EXPECT_FALSE(swap.IsAvailable());
    // ExtensionPresent returns false, so SaveCurrent never runs and no Get is made.
    EXPECT_EQ(control.gets, 0);
    EXPECT_TRUE(control.sets.empty());
}

TEST(SwapInterval, UnboundOperationsDoNothing)
{
    CSwapInterval swap;
    swap.SetAvailable(true);
    // Without Init there is no control bound, so these calls must return quietly and leave
    // vsyncAtStart false.
    swap.SaveCurrent();
    swap.SetVSync(true);
    swap.Restore();
    EXPECT_FALSE(swap.vsyncAtStart);
}

} // namespace

/*
 * Checks how SDL scancodes map to one-byte key codes and how KeyFlags latches key state between
 * polls. The first two tests pin down chosen mappings and keep every result below 256, so a result
 * can index a 256-entry flag table. The KeyFlags tests fix the order of calls the input loop
 * relies on: Press and Release come from key events, and Test is the poll that reads and consumes
 * a latched press. A tap that is both pressed and released between two polls still reads as
 * pressed exactly once. Clear marks a held key as handled until its next Press.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Keys.h"

namespace
{

using namespace platform;

TEST(ScancodeToVirtualKey, PlaybackKeysUseTheirVirtualKeyCodes)
{
    struct Case
    {
        SDL_Scancode scancode;
        uint8_t key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_F1, 0x70},    {SDL_SCANCODE_F2, 0x71},     {SDL_SCANCODE_F3, 0x72},
        {SDL_SCANCODE_F4, 0x73},    {SDL_SCANCODE_SPACE, 0x20},  {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_HOME, 0x24},   {SDL_SCANCODE_END, 0x23},
        {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_A, 'A'},      {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_0, '0'},      {SDL_SCANCODE_9, '9'},       {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_UP, 0x26},    {SDL_SCANCODE_DOWN, 0x28},
    };
    // Streaming the scancode's name into a failing expectation shows which row of the table broke.
    for (const Case& c : cases)
        EXPECT_EQ(ScancodeToVirtualKey(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(ScancodeToVirtualKey, EveryScancodeStaysInsideTheFlagTable)
{
    // Keycodes of SDL run far past 255; scancodes must never index by them.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        // The loop passes a plain int rather than an SDL_Scancode, so the function is exercised on
        // every value up to SDL_NUM_SCANCODES, including gaps SDL leaves unnamed.
        const int key = ScancodeToVirtualKey(sc);
        EXPECT_LT(key, 256);
    }
    // Scancodes with no mapping, whether unknown or real keys such as audio play, must yield
    // Key_None, not some leftover value.
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_UNKNOWN), Key_None);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_AUDIOPLAY), Key_None);
}

TEST(KeyFlags, TapBetweenTwoTestsReadsPressedOnce)
{
    KeyFlags keys;
    // Press and Release both happen before any Test, as with a quick tap inside one frame.
    keys.Press(Key_Space);
    keys.Release(Key_Space);
    // The first Test reports the latched press and consumes it, so the second Test sees the key as
    // up.
    EXPECT_TRUE(keys.Test(Key_Space));
    EXPECT_FALSE(keys.Test(Key_Space));
}

TEST(KeyFlags, HeldKeyReadsSetUntilReleased)
{
    KeyFlags keys;
    // While the key is still down, every Test reads true and nothing is consumed.
    keys.Press(Key_Home);
    EXPECT_TRUE(keys.Test(Key_Home));
    EXPECT_TRUE(keys.Test(Key_Home));
    keys.Release(Key_Home);
    // Already seen while down: the release takes effect at once.
    EXPECT_FALSE(keys.Test(Key_Home));
}

TEST(KeyFlags, ClearedKeyStaysDownUntilNextKeyDown)
{
    KeyFlags keys;
    keys.Press(Key_F2);
    ASSERT_TRUE(keys.Test(Key_F2));
    // Clear keeps the key physically held but suppresses it, so a held key does not trigger again
    // each frame.
    keys.Clear(Key_F2);
    EXPECT_FALSE(keys.Test(Key_F2)); // still held, but acted on
    // A repeated key-down event re-arms the flag even though no release came in between.
    keys.Press(Key_F2);              // auto-repeat
    EXPECT_TRUE(keys.Test(Key_F2));
    keys.Clear(Key_F2);
    // Clear followed by Release leaves nothing latched, so the next Test reads false.
    keys.Release(Key_F2);
    EXPECT_FALSE(keys.Test(Key_F2));
}

TEST(KeyFlags, TapThenClearAndSecondTapBeforeTest)
{
    KeyFlags keys;
    // Two full taps before one Test latch a single press, not a count of two.
    keys.Press(Key_Left);
    keys.Release(Key_Left);
    keys.Press(Key_Left);
    keys.Release(Key_Left);
    EXPECT_TRUE(keys.Test(Key_Left));
    keys.Clear(Key_Left);
    EXPECT_FALSE(keys.Test(Key_Left));
    // Peek on a key that was never touched reads false, and the calls on Key_Left do not leak into
    // Key_Right.
    EXPECT_FALSE(keys.Peek(Key_Right));
}

} // namespace

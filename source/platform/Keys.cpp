/*
 * Translates SDL scancodes to the Windows-style key numbers of Keys.h and keeps per-key flags that
 * latch short taps. Press sets a key's flag and marks it untested. A Release that arrives before
 * any Test only marks a pending release, which the next Test applies after it has returned true.
 * Clear drops the flag and any pending release; ClearAll also resets the tested marks.
 */
#include "platform/Keys.h"

#include <SDL.h>

namespace platform
{

uint8_t ScancodeToVirtualKey(int scancode)
{
    // Letters, digits 1 to 9, F1 to F12 and keypad 1 to 9 each map by their offset within a
    // contiguous scancode run. For example, SDL_SCANCODE_C is two past A, which gives 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<uint8_t>(Key_F1 + (scancode - SDL_SCANCODE_F1));
    // Keypad 1 to 9 map to a run starting at 0x61, with keypad 0 listed below at 0x60.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<uint8_t>(0x61 + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode) {
    // Both zero keys sit outside the runs above, so they are matched one by one.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_RETURN: return Key_Return;
    case SDL_SCANCODE_KP_ENTER: return Key_Return;
    case SDL_SCANCODE_ESCAPE: return Key_Escape;
    case SDL_SCANCODE_BACKSPACE: return Key_Back;
    case SDL_SCANCODE_TAB: return Key_Tab;
    case SDL_SCANCODE_SPACE: return Key_Space;
    case SDL_SCANCODE_PAUSE: return Key_Pause;
    case SDL_SCANCODE_CAPSLOCK: return Key_Capital;
    case SDL_SCANCODE_PAGEUP: return Key_Prior;
    case SDL_SCANCODE_PAGEDOWN: return Key_Next;
    case SDL_SCANCODE_END: return Key_End;
    case SDL_SCANCODE_HOME: return Key_Home;
    case SDL_SCANCODE_LEFT: return Key_Left;
    case SDL_SCANCODE_UP: return Key_Up;
    case SDL_SCANCODE_RIGHT: return Key_Right;
    case SDL_SCANCODE_DOWN: return Key_Down;
    case SDL_SCANCODE_INSERT: return Key_Insert;
    case SDL_SCANCODE_DELETE: return Key_Delete;
    // Left and right modifiers share one code each, so releasing either one clears the shared
    // flag.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return Key_Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return Key_Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return Key_Menu;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    default: return Key_None;
    }
}

void KeyFlags::Press(uint8_t key)
{
    flags[key] = true;
    tested[key] = false;
    releasePending[key] = false;
}

void KeyFlags::Release(uint8_t key)
{
    // Press then Release with no Test in between leaves the flag set with a pending release; the
    // next Test returns true and then clears it.
    if (flags[key] && !tested[key])
        releasePending[key] = true;
    else
        flags[key] = false;
}

bool KeyFlags::Test(uint8_t key)
{
    const bool set = flags[key];
    tested[key] = true;
    // The release is applied only after set has been read, so this call still reports the press.
    if (releasePending[key]) {
        flags[key] = false;
        releasePending[key] = false;
    }
    return set;
}

void KeyFlags::Clear(uint8_t key)
{
    // The tested mark is kept, so a Release before the next Press clears the flag directly.
    flags[key] = false;
    releasePending[key] = false;
}

void KeyFlags::ClearAll()
{
    for (int i = 0; i < 256; ++i) {
        flags[i] = false;
        tested[i] = false;
        releasePending[i] = false;
    }
}

} // namespace platform

#pragma once

#include <cstdint>

namespace platform
{

// Key codes as the player names them (the Windows virtual-key numbering).
enum VirtualKey : uint8_t
{
    Key_None = 0x00,
    Key_Back = 0x08,
    Key_Tab = 0x09,
    Key_Return = 0x0D,
    Key_Shift = 0x10,
    Key_Control = 0x11,
    Key_Menu = 0x12,
    Key_Pause = 0x13,
    Key_Capital = 0x14,
    Key_Escape = 0x1B,
    Key_Space = 0x20,
    Key_Prior = 0x21,
    Key_Next = 0x22,
    Key_End = 0x23,
    Key_Home = 0x24,
    Key_Left = 0x25,
    Key_Up = 0x26,
    Key_Right = 0x27,
    Key_Down = 0x28,
    Key_Insert = 0x2D,
    Key_Delete = 0x2E,
    Key_F1 = 0x70,
    Key_F2 = 0x71,
    Key_F3 = 0x72,
    Key_F4 = 0x73,
};

// Maps an SDL scancode to a virtual-key code; Key_None for keys without one.
uint8_t ScancodeToVirtualKey(int scancode);

// 256 key flags. A key-down sets its flag; a key-up clears it, except that a
// press the reader has not tested yet stays latched until one Test has seen
// it, so a short tap between two tests is never lost. A held key reads set
// on every test while it is down.
class KeyFlags
{
public:
    void Press(uint8_t key);
    void Release(uint8_t key);
    // Reads the flag; a latched release takes effect after this read.
    bool Test(uint8_t key);
    // The reader acted on the key: the flag is down until the next key-down.
    void Clear(uint8_t key);
    void ClearAll();
    // The flag as it stands, without counting as a test.
    bool Peek(uint8_t key) const { return flags[key]; }

private:
    bool flags[256] = {};
    bool tested[256] = {};
    bool releasePending[256] = {};
};

} // namespace platform

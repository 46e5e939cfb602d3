#pragma once

namespace platform
{
class SwapControl;
}

// Vertical sync: switched on at start-up when the window system offers swap
// control, put back as it was at teardown.
class CSwapInterval
{
public:
    CSwapInterval() {}
    ~CSwapInterval() {}

    // Binds the swap control (the system one unless a test passes its own).
    // Needs the window's context to be current.
    void Init(platform::SwapControl* source = nullptr);
    bool IsAvailable() const { return available; }
    void SetAvailable(bool value) { available = value; }
    void SaveCurrent();
    void SetVSync(bool on);
    void Restore();

    // Whether the window system offers swap control; this is the driver's
    // extension test.
    static bool ExtensionPresent(platform::SwapControl* source = nullptr);

    bool available = false;
    bool vsyncAtStart = false;
    platform::SwapControl* control = nullptr;
};

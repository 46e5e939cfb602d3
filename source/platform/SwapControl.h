#pragma once

// Vertical sync through the GL window system (GLX swap control). The interval
// belongs to the window on X11, so the platform re-applies the last value set
// whenever a window is created.
namespace platform
{

// Where the swap interval is read and written. The system one talks to GLX;
// tests put in their own.
class SwapControl
{
public:
    virtual ~SwapControl() = default;
    // The window system offers swap control (needs a current context).
    virtual bool Offered() = 0;
    // Reads the current interval; false when there is no way to read it.
    virtual bool Get(int& interval) = 0;
    // Sets the interval; false when it could not be set.
    virtual bool Set(int interval) = 0;
};

// The GLX swap control of the current window.
SwapControl& SystemSwapControl();

} // namespace platform

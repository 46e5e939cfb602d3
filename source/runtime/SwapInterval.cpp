/*
 * Wraps a swap control: Init picks one, SaveCurrent records whether vsync was on, and Restore
 * writes that back.
 */
#include "runtime/SwapInterval.h"

#include "platform/SwapControl.h"

void CSwapInterval::Init(platform::SwapControl* source)
{
    control = source ? source : &platform::SystemSwapControl();
}

void CSwapInterval::SaveCurrent()
{
    int interval = 0;
    // Vsync counts as on only when a control exists, Get succeeds and the interval is positive;
    // otherwise false.
    vsyncAtStart = control && control->Get(interval) && interval > 0;
}

void CSwapInterval::SetVSync(bool on)
{
    if (control)
        control->Set(on ? 1 : 0);
}

void CSwapInterval::Restore()
{
    SetVSync(vsyncAtStart);
}

bool CSwapInterval::ExtensionPresent(platform::SwapControl* source)
{
    platform::SwapControl& c = source ? *source : platform::SystemSwapControl();
    return c.Offered();
}

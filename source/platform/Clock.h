#pragma once

#include <cstdint>

namespace platform
{

// A monotonic tick counter. The system one counts nanoseconds; tests install
// their own to drive time by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual int64_t Counter() = 0;
    virtual int64_t Frequency() = 0;
};

// The clock in use: the one installed with SetClock, else the system clock.
Clock& CurrentClock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void SetClock(Clock* clock);

} // namespace platform

/*
 * Supplies the process-wide clock: a nanosecond monotonic counter by default, or whatever SetClock
 * installs until nullptr restores the default.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform
{

namespace
{

class MonotonicClock : public Clock
{
public:
    int64_t Counter() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Whole seconds are scaled to nanoseconds before adding the fraction, so the count matches
        // Frequency's 1e9 ticks per second.
        return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }
    int64_t Frequency() override { return 1000000000LL; }
};

MonotonicClock g_systemClock;
Clock* g_clock = nullptr;

} // namespace

Clock& CurrentClock()
{
    return g_clock ? *g_clock : g_systemClock;
}

void SetClock(Clock* clock)
{
    g_clock = clock;
}

} // namespace platform

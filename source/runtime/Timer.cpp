#include "runtime/Timer.h"

#include <cmath>

#include "platform/Clock.h"

CTimer::CTimer(platform::Clock* clock)
    : source(clock ? clock : &platform::CurrentClock())
{
    frequency = source->Frequency();
}

void CTimer::Start()
{
    start = source->Counter();
}

int CTimer::GetTime()
{
    current = source->Counter();
    double ms = static_cast<double>(current - start) * 1000.0 / static_cast<double>(frequency);
    // Truncate toward zero, then wrap to 32 bits as the integer result does;
    // a broken frequency must not turn into undefined behaviour.
    if (!std::isfinite(ms))
        ms = 0.0;
    ms = std::trunc(ms);
    int64_t whole;
    if (ms >= 9.2e18)
        whole = INT64_MAX;
    else if (ms <= -9.2e18)
        whole = INT64_MIN;
    else
        whole = static_cast<int64_t>(ms);
    const uint32_t sum = static_cast<uint32_t>(static_cast<uint64_t>(whole)) + static_cast<uint32_t>(offset);
    return static_cast<int32_t>(sum);
}

void CTimer::Pause()
{
    current = source->Counter();
    paused = current - start;
}

void CTimer::Resume()
{
    current = source->Counter();
    start = current - paused;
}

void CTimer::SetTime(int ms)
{
    offset = ms;
}

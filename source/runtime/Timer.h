#pragma once

#include <cstdint>

namespace platform
{
class Clock;
}

// The demo clock in milliseconds: elapsed counter ticks plus an offset.
class CTimer
{
public:
    // Counts with the given clock, or the platform's current one.
    explicit CTimer(platform::Clock* clock = nullptr);
    ~CTimer() {}

    void Start();
    int GetTime();
    void Pause();
    void Resume();
    void SetTime(int ms);

    int offset = 0;
    int64_t current = 0;
    int64_t start = 0;
    int64_t frequency = 0;
    int64_t paused = 0;

private:
    platform::Clock* source;
};

#pragma once

// Bounds on how much work a call takes, for inputs that would make the player
// hang. They count the process's CPU time (llvmpipe's threads included), not
// wall time: a machine loaded many times over stretches the wall clock of
// every test, never the work one test does.

#include <chrono>
#include <ctime>

class CpuStopwatch
{
public:
    CpuStopwatch() : start(Now()) {}

    std::chrono::nanoseconds Elapsed() const { return Now() - start; }

private:
    static std::chrono::nanoseconds Now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

    std::chrono::nanoseconds start;
};

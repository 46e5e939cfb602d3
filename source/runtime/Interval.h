#pragma once

#include <cstdint>

// The one reading of an interval value (milliseconds) as a period, for the
// effects' interval step and the generated textures' regeneration: truncated
// toward zero and taken as an unsigned 32-bit number, so -1000 is the very
// long period 2^32 - 1000. Values beyond the 32-bit range saturate (at
// 2^32 - 1 above, at 2^31 below, where a 32-bit integer ends). A value that
// truncates to 0, and NaN, count as 1: the phase then stays 0 and no interval
// begins after the first.
uint32_t IntervalPeriod(float interval);

/*
 * Example: 2.7 gives 2, -0.5 gives 1, and -1000.0 gives 2^32 - 1000 through the signed cast.
 */
#include "runtime/Interval.h"

#include <cmath>

uint32_t IntervalPeriod(float interval)
{
    if (std::isnan(interval) || (interval > -1.0f && interval < 1.0f))
        return 1;
    if (interval >= 4294967296.0f)
        return UINT32_MAX;
    if (interval >= 1.0f)
        return static_cast<uint32_t>(interval);
    if (interval <= -2147483648.0f)
        return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(interval));
}

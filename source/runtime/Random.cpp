/*
 * SeedRandom resets and Rand advances one shared state; RandomRange takes two Rand draws per
 * value.
 */
#include "runtime/Random.h"

namespace
{
uint32_t randomState = 1;
}

void SeedRandom(uint32_t seed)
{
    randomState = seed;
}

int32_t Rand()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

float RandomRange(float lo, float hi, float gap)
{
    const int32_t r = Rand() % 8192;
    // With lo 0, hi 10 and gap 2, h stays below 4, so the result lies in 0..4 or 6..10.
    const float h = static_cast<float>(r) * (((lo + hi) * 0.5f - gap * 0.5f - lo) * (1.0f / 8192.0f));
    if (Rand() % 2 == 0)
        return hi - h;
    return lo + h;
}

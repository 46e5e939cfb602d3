/*
 * Pins the seeded generator's sequence and checks RandomRange: how many draws it takes, that it
 * stays inside its bounds, and that it skips a band of width gap around the middle.
 */
#include <gtest/gtest.h>

#include "runtime/Random.h"

namespace
{

TEST(Random, SequenceOfTheSeededGenerator)
{
    SeedRandom(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t value : expected)
        EXPECT_EQ(Rand(), value);
    SeedRandom(1);
    EXPECT_EQ(Rand(), 41);
}

TEST(Random, RangeDrawsTwoValues)
{
    SeedRandom(1);
    // 41 gives h = 41 * 0.5 / 8192; 18467 is odd, so lo + h.
    EXPECT_EQ(RandomRange(0.0f, 1.0f, 0.0f), 0.00250244140625f);
    // The range call took exactly two draws, so the next one is the third value.
    EXPECT_EQ(Rand(), 6334);
}

TEST(Random, RangeAvoidsTheMiddleBand)
{
    SeedRandom(7);
    for (int i = 0; i < 5000; ++i)
    {
        const float v = RandomRange(-1.0f, 1.0f, 0.1f);
        EXPECT_TRUE(v >= -1.0f && v <= 1.0f) << v;
        EXPECT_FALSE(v > -0.05f && v < 0.05f) << v;
    }
}

TEST(Random, EqualBoundsGiveThatValue)
{
    SeedRandom(3);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RandomRange(2.5f, 2.5f, 0.0f), 2.5f);
}

} // namespace

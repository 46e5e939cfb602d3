#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "runtime/DemoFixture.h"

using namespace demo_test;

// Counts the program's own allocations while a test asks for it. The
// library's operator delete frees with free(), as its operator new took
// from malloc. A sanitizer build brings its own allocator, which must not be
// replaced, so the count is not taken there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLOR_COUNTING_NEW 0
#endif
#endif
#ifndef VEXLOR_COUNTING_NEW
#define VEXLOR_COUNTING_NEW 1
#endif

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

#if VEXLOR_COUNTING_NEW
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
#endif

namespace
{

class FrameAllocation : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VEXLOR_COUNTING_NEW)
            GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(PrepareFrames(demo, 320, 240, false));
    }
    void TearDown() override { platform::SetMessageBoxes(nullptr); }
    RecordingBoxes boxes;
    CDemo demo;
};

TEST_F(FrameAllocation, FramesAllocateNothingOnceTheActiveListIsAtItsLargest)
{
    // Many effects, of which up to 20 overlap: more than the 16 of the small sort.
    for (int i = 0; i < 3000; ++i)
    {
        const std::string name = "e" + std::to_string(i);
        demo.effects[name] = new ProbeEffect(&demo, name, i * 10, i * 10 + 200, (i * 7) % 5);
    }
    std::size_t largest = 0;
    for (int32_t time = 0; time < 30000; time += 5)
    {
        demo.currentTime = time;
        demo.RenderFrame();
        largest = std::max(largest, demo.activeEffects.size());
    }
    EXPECT_GT(largest, 16u);
    allocations = 0;
    counting = true;
    for (int32_t time = 0; time < 30000; time += 5)
    {
        demo.currentTime = time;
        demo.RenderFrame();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace

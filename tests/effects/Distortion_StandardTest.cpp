#include "effects/DistortionFixture.h"
#include "effects/screen/Distortion_Standard.h"
#include "effects/screen/System_Scissor.h"

using namespace distortion_test;

namespace
{

using StandardGl = DistortionGl;

const std::vector<PaintEffect::Patch> kPicture = {{0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.2f, 0.2f},
                                                  {0.1f, 0.1f, 0.45f, 0.9f, 1, 0.5f, 0},
                                                  {0.55f, 0.2f, 0.9f, 0.6f, 0, 0.4f, 1}};

TEST_P(StandardGl, RangesZeroIsNearTheIdentity)
{
    auto standard = Make<Distortion_Standard>(
        "numQuadsX = 16 numQuadsY = 12 interval = 100 aspectRatio = 1.333 heightRange = 0 horizontalRange = 0 "
        "verticalRange = 0");
    StartFrame(kPicture);
    const auto input = Frame();
    standard->Render(0);
    const auto out = Frame();
    // 1 unit high at 1.2 fills the view: 0.6% larger, so only edges move.
    for (const auto& [fx, fy] : {std::pair{0.3f, 0.5f}, {0.7f, 0.4f}, {0.5f, 0.95f}, {0.05f, 0.5f}, {0.5f, 0.5f}})
    {
        const int x = static_cast<int>(fx * W), y = static_cast<int>(fy * H);
        EXPECT_TRUE(Same(Pixel(out, x, y), Pixel(input, x, y))) << fx << "," << fy;
    }
}

TEST_P(StandardGl, JittersOncePerIntervalFromTheSeededSequence)
{
    // Three ranges apart, so that no range stands in for another.
    const std::string keys = "numQuadsX = 8 numQuadsY = 6 interval = 100 aspectRatio = 1.333 heightRange = 0.1 "
                             "horizontalRange = 0.2 verticalRange = 0.3";
    auto standard = Make<Distortion_Standard>(keys);
    SeedRandom(1);
    StartFrame(kPicture);
    standard->Render(0);
    EXPECT_TRUE(DrewExactly(1, 3 * 7 * 5)) << "z, x and y of every inner vertex";
    // 41, 18467, 6334: z then x then y, from -r/2 in steps of r/100.
    const std::size_t v = standard->grid.Vertex(1, 1);
    EXPECT_NEAR(standard->heightOffsets[v], 41 * 0.001f - 0.05f, 1e-6);
    EXPECT_NEAR(standard->horizontalOffsets[v], 67 * 0.002f - 0.1f, 1e-6);
    EXPECT_NEAR(standard->verticalOffsets[v], 34 * 0.003f - 0.15f, 1e-6);
    EXPECT_EQ(standard->heightOffsets[standard->grid.Vertex(8, 3)], 0.0f) << "the border stays";
    const auto first = Frame();

    StartFrame(kPicture);
    standard->Render(99);
    EXPECT_TRUE(SameFrame(Frame(), first)) << "inside one interval";
    StartFrame(kPicture);
    standard->Render(100);
    EXPECT_FALSE(SameFrame(Frame(), first)) << "a new interval rolls again";

    // The same seed gives the same picture.
    auto again = Make<Distortion_Standard>(keys);
    SeedRandom(1);
    StartFrame(kPicture);
    again->Render(0);
    EXPECT_TRUE(SameFrame(Frame(), first));
}

TEST_P(StandardGl, FixedOutlineLeavesNoHoles)
{
    auto standard = Make<Distortion_Standard>(
        "numQuadsX = 10 numQuadsY = 10 interval = 100 aspectRatio = 1.333 heightRange = 0.2 horizontalRange = 0.08 "
        "verticalRange = 0.08");
    auto box = Make<System_Scissor>("x = 0 y = 0 width = 1 height = 1 status = true");
    StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 0, 1, 0}});
    box->Render(0);
    const int depth = ModelViewDepth();
    standard->Render(0);
    const auto out = Frame();
    for (int y = 0; y < H; y += 3)
        for (int x = 0; x < W; x += 3)
            ASSERT_TRUE(Same(Pixel(out, x, y), (Rgb{0, 255, 0}))) << x << "," << y;
    ExpectBlendOffDepthOn();
    ExpectLeftState(*standard->textureBuffer, depth);
}

INSTANTIATE_TEST_SUITE_P(Targets, StandardGl, ::testing::ValuesIn(kTargets), TargetLabel);

} // namespace

#include <cmath>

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

TEST_P(StandardGl, InnerVertexMovesAlongItsOwnAxis)
{
    // Quadrants: red marks the right half, green the upper half, so the two
    // edges through the middle tell an x offset from a y offset.
    const std::vector<PaintEffect::Patch> quadrants = {{0.0f, 0.0f, 0.5f, 0.5f, 0, 0, 1},
                                                       {0.5f, 0.0f, 1.0f, 0.5f, 1, 0, 1},
                                                       {0.0f, 0.5f, 0.5f, 1.0f, 0, 1, 1},
                                                       {0.5f, 0.5f, 1.0f, 1.0f, 1, 1, 1}};
    // The one inner vertex draws z, x, y; from -range / 2 in steps of range / 100.
    const auto values = Sequence(1, 3);
    const float range = 0.5f;
    const float x = static_cast<float>(values[1] % 100) * range * 0.01f - range * 0.5f;
    const float y = static_cast<float>(values[2] % 100) * range * 0.01f - range * 0.5f;
    const struct
    {
        const char* keys;
        float dx, dy; // the centre vertex's offset in view units
    } cases[] = {{"horizontalRange = 0.5 verticalRange = 0", x, 0}, {"horizontalRange = 0 verticalRange = 0.5", 0, y}};

    // View units to pixels at distance 1.2 under 45 degrees and aspect 1.333.
    const float halfHeight = 1.2f * std::tan(22.5f * 3.14159265f / 180.0f);
    const float perUnitX = static_cast<float>(W) / (2 * halfHeight * 1.333f);
    const float perUnitY = static_cast<float>(H) / (2 * halfHeight);
    // A middle edge runs from one fixed border midpoint (-half) to the other
    // (+half) through the centre vertex, which lies `along` it and `across`
    // from it; this is how far across the edge lies at s.
    const auto across = [](float s, float half, float along, float offset) {
        return offset * (s < along ? (s + half) / (along + half) : (half - s) / (half - along));
    };
    for (const auto& row : cases)
    {
        auto standard = Make<Distortion_Standard>(
            std::string("numQuadsX = 2 numQuadsY = 2 interval = 1000 aspectRatio = 1.333 heightRange = 0 ") + row.keys);
        SeedRandom(1);
        StartFrame(quadrants);
        standard->Render(0);
        const auto out = Frame();
        for (const float f : {-0.375f, -0.125f, 0.125f, 0.375f})
        {
            // The left/right edge in a row: the first red pixel.
            const int py = H / 2 + static_cast<int>(f * static_cast<float>(H));
            const float ey = (static_cast<float>(py) + 0.5f - 0.5f * static_cast<float>(H)) / perUnitY;
            int red = 0;
            while (red < W && Pixel(out, red, py).r < 128)
                ++red;
            EXPECT_NEAR(red, 0.5f * static_cast<float>(W) + perUnitX * across(ey, 0.5f, row.dy, row.dx), 1.5)
                << row.keys << ", row " << py;

            // The lower/upper edge in a column: the first green pixel.
            const int px = W / 2 + static_cast<int>(f * static_cast<float>(W));
            const float ex = (static_cast<float>(px) + 0.5f - 0.5f * static_cast<float>(W)) / perUnitX;
            int green = 0;
            while (green < H && Pixel(out, px, green).g < 128)
                ++green;
            EXPECT_NEAR(green, 0.5f * static_cast<float>(H) + perUnitY * across(ex, 0.5f * 1.333f, row.dx, row.dy), 1.5)
                << row.keys << ", column " << px;
        }
    }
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

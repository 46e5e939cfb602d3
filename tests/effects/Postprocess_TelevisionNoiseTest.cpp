/*
 * Pixel tests of the television-noise screen effect, run once per texture target. Each test builds
 * the effect from a key string whose defaults switch every layer off, draws a known frame of
 * patches, renders, and compares the read-back pixels with the frame taken before. The tests cover
 * the screen roll's wrapping or clamping, the noise band's edges and grey values, and noise that
 * refreshes once per interval from the program's random generator. They also cover scissor limits,
 * the GL state left behind, and Init's rejection of noise sizes the texture target cannot hold.
 */
#include <set>

#include "effects/PostEffectFixture.h"
#include "effects/screen/Postprocess_TelevisionNoise.h"
#include "effects/screen/System_Scissor.h"
#include "resources/TextureEntry.h"
#include "runtime/Random.h"

using namespace post_test;

namespace
{

// One patch over the whole frame in mid grey, so any noise shows against a single flat value.
const std::vector<PaintEffect::Patch> kGrey = {{0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}};
const std::vector<PaintEffect::Patch> kRedBelowBlue = {
    {0.0f, 0.0f, 1.0f, 0.5f, 1, 0, 0},
    {0.0f, 0.5f, 1.0f, 1.0f, 0, 0, 1},
};

// Noise texture 64 x 32 with a 100 ms interval; every alpha, displacement and height is zero, so
// no layer changes a pixel unless the changes turn it on.
std::string Keys(const std::string& changes)
{
    // Later keys win, so the changes override these quiet defaults.
    return "noiseSizeX = 64 noiseSizeY = 32 interval = 100 screenAlpha = 0 screenDisplacement = 0 "
           "noiseLineAlpha = 0 noiseLineDisplacement = 0 noiseLineHeight = 0 " +
           changes;
}

// Counts the pixels at which Same sees a difference; b must be at least as long as a. A result of
// 0 means the render left the frame untouched.
std::size_t Differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += Same(a[i], b[i]) ? 0 : 1;
    return count;
}

class TelevisionNoiseGl : public PostEffectGl
{
};

TEST_P(TelevisionNoiseGl, QuietLayersRedrawTheFrameUnchanged)
{
    auto noise = Make<Postprocess_TelevisionNoise>(Keys(""));
    StartFrame(kRedBelowBlue);
    const std::vector<Rgb> before = Frame();
    noise->Render(10);
    EXPECT_EQ(Differing(before, Frame()), 0u);
}

TEST_P(TelevisionNoiseGl, RollWrapsOnlyWithPowerOfTwoTextures)
{
    auto half = Make<Postprocess_TelevisionNoise>(Keys("screenDisplacement = 0.5"));
    StartFrame(kRedBelowBlue);
    half->Render(10);
    // The bottom half shows the frame's top half.
    EXPECT_TRUE(Same(At(W / 2, H / 4), {0, 0, 255})) << demo_test::Show(At(W / 2, H / 4));
    // Above it: the bottom half again where the buffer repeats, the smeared top row where it clamps.
    const Rgb top = At(W / 2, H * 3 / 4);
    if (demo.textureTarget == GL_TEXTURE_2D)
    {
        EXPECT_TRUE(Same(top, {255, 0, 0})) << demo_test::Show(top);
    }
    else
    {
        EXPECT_TRUE(Same(top, {0, 0, 255})) << demo_test::Show(top);
    }

    // A roll of the full height moves each row by one whole period of a repeating texture, so
    // every pixel lands on itself; only the wrapping target is checked this way.
    if (demo.textureTarget == GL_TEXTURE_2D)
    {
        auto whole = Make<Postprocess_TelevisionNoise>(Keys("screenDisplacement = 1"));
        StartFrame(kRedBelowBlue);
        const std::vector<Rgb> before = Frame();
        whole->Render(10);
        EXPECT_EQ(Differing(before, Frame()), 0u);
    }

    // The roll is drawn in the current colour: transparent, it leaves the frame.
    StartFrame(kRedBelowBlue);
    const std::vector<Rgb> before = Frame();
    // Alpha 0 in the current colour; the roll is drawn with it, so nothing should blend in.
    glColor4f(1, 1, 1, 0);
    half->Render(10);
    EXPECT_EQ(Differing(before, Frame()), 0u);
}

TEST_P(TelevisionNoiseGl, BandHoldsGreyNoiseBetweenItsTruncatedEdges)
{
    auto noise = Make<Postprocess_TelevisionNoise>(
        Keys("noiseLineAlpha = 1 noiseLineDisplacement = 0.25 noiseLineHeight = 0.1"));
    StartFrame(kGrey);
    const std::vector<Rgb> before = Frame();
    noise->Render(10);
    const std::vector<Rgb> after = Frame();
    // The band's rows are truncated the way the effect truncates them: with H = 480, y0 = 120 and
    // y1 = int(120 + 48) = 168, so rows 120..167 hold noise.
    const float lineY = 0.25f * static_cast<float>(H);
    const int y0 = static_cast<int>(lineY);
    const int y1 = static_cast<int>(lineY + 0.1f * static_cast<float>(H));
    std::set<int> values;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; x += 3)
        {
            const Rgb& got = after[static_cast<std::size_t>(y) * W + x];
            if (y < y0 || y >= y1)
            {
                ASSERT_TRUE(Same(got, before[static_cast<std::size_t>(y) * W + x])) << x << "," << y;
            }
            else
            {
                // The band replaces mid grey with grey noise, so each band pixel keeps r == g ==
                // b.
                ASSERT_TRUE(got.r == got.g && got.g == got.b) << x << "," << y << " " << demo_test::Show(got);
                values.insert(got.r);
            }
        }
    // More than 50 distinct levels shows real noise rather than a flat fill.
    EXPECT_GT(values.size(), 50u);
}

TEST_P(TelevisionNoiseGl, NoiseChangesOncePerIntervalFromTheProgramsGenerator)
{
    auto noise = Make<Postprocess_TelevisionNoise>(Keys("screenAlpha = 1 interval = 100"));
    // One Rand draw per texel of the 64 x 32 noise texture.
    const std::size_t draws = 64 * 32;
    // Reseeds, skips `skipped` draws and checks the next one against `next`. The caller's Rand()
    // argument runs before the body, right after Render, so a match proves Render took exactly
    // `skipped` numbers.
    auto expectNext = [](uint32_t seed, std::size_t skipped, int32_t next, const char* when) {
        SeedRandom(seed);
        for (std::size_t i = 0; i < skipped; ++i)
            Rand();
        EXPECT_EQ(next, Rand()) << when;
    };

    SeedRandom(5);
    StartFrame(kGrey);
    noise->Render(0); // the first frame already shows noise
    const std::vector<Rgb> first = Frame();
    expectNext(5, draws, Rand(), "first frame");

    SeedRandom(5);
    StartFrame(kGrey);
    // Time 50 is still in the 0..99 interval: the frame matches the first one and no number is
    // drawn.
    noise->Render(50);
    EXPECT_EQ(Differing(first, Frame()), 0u);
    expectNext(5, 0, Rand(), "same interval");

    SeedRandom(9);
    StartFrame(kGrey);
    // 210 falls in a later interval than 0 and 50, so the noise is drawn afresh from seed 9: 2048
    // draws, and more than half the pixels differ.
    noise->Render(210); // phase 10 after 50: a new interval
    EXPECT_GT(Differing(first, Frame()), static_cast<std::size_t>(W * H / 2));
    expectNext(9, draws, Rand(), "next interval");

    // Full screen alpha leaves grey noise over the grey frame, so the centre stays grey.
    const Rgb centre = At(W / 2, H / 2);
    EXPECT_TRUE(centre.r == centre.g && centre.g == centre.b);
}

TEST_P(TelevisionNoiseGl, ScissorFlagLimitsAllThreeLayers)
{
    // The box covers the middle half of the frame in each direction, a quarter of its area.
    auto box = Make<System_Scissor>("x = 0.25 y = 0.25 width = 0.5 height = 0.5 status = true");
    auto noise = Make<Postprocess_TelevisionNoise>(
        Keys("screenAlpha = 1 screenDisplacement = 0.5 noiseLineAlpha = 1 noiseLineHeight = 1"));
    StartFrame(kRedBelowBlue);
    const std::vector<Rgb> before = Frame();
    box->Render(10);
    noise->Render(10);
    const std::vector<Rgb> after = Frame();
    std::size_t outsideChanged = 0, insideChanged = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * W + x;
            // The same box in pixels: x in [W/4, 3W/4) and y in [H/4, 3H/4).
            const bool inside = x >= W / 4 && x < W * 3 / 4 && y >= H / 4 && y < H * 3 / 4;
            (inside ? insideChanged : outsideChanged) += Same(before[i], after[i]) ? 0 : 1;
        }
    EXPECT_EQ(outsideChanged, 0u);
    // More than an eighth of the frame changes, so well over half the box is covered by the
    // layers.
    EXPECT_GT(insideChanged, static_cast<std::size_t>(W * H / 8));
    // After both renders the scissor switch is off again.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_P(TelevisionNoiseGl, LeavesTheBandColourAndTheNoiseBound)
{
    auto noise = Make<Postprocess_TelevisionNoise>(Keys("noiseLineAlpha = 0.375"));
    StartFrame(kGrey);
    // Moves the model-view by z = -2 so that the check below shows whether the effect restores it.
    glTranslatef(0, 0, -2);
    noise->Render(10);
    GLfloat colour[4], modelView[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // The current colour keeps the band's alpha of 0.375.
    EXPECT_FLOAT_EQ(colour[3], 0.375f);
    // Element 14 of the column-major matrix is the z translation set above.
    EXPECT_FLOAT_EQ(modelView[14], -2.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    GLint bound = 0;
    glGetIntegerv(demo.textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB,
                  &bound);
    // The target is switched off, yet the noise texture stays bound to it.
    EXPECT_EQ(static_cast<GLuint>(bound), noise->noiseTexture->GetTextureId());
}

TEST_P(TelevisionNoiseGl, InitRefusesANoiseSizeTheTextureCannotHave)
{
    GLint side = 0;
    // The largest side depends on the target, so the expected range is read from the driver.
    glGetIntegerv(demo.textureTarget == GL_TEXTURE_2D ? GL_MAX_TEXTURE_SIZE : GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &side);
    const std::string range = " is outside 1.." + std::to_string(side);
    const struct
    {
        const char* size;
        std::string message;
    } cases[] = {
        {"noiseSizeX = 0", "noiseSizeX 0" + range},
        {"noiseSizeY = -1", "noiseSizeY -1 (4294967295)" + range},
        {"noiseSizeX = 1000000", "noiseSizeX 1000000" + range},
    };
    for (const auto& c : cases)
    {
        Postprocess_TelevisionNoise noise(&demo);
        // A script block with a name and a closing brace, as the factory hands it to Parse.
        Block block("name = \"static\" " + Keys(c.size) + " }");
        // Parse takes any size; the range check happens only in Init, which throws a std::string
        // led by the class and the quoted name.
        ASSERT_TRUE(noise.Parse(block.tokenizer));
        try
        {
            noise.Init();
            ADD_FAILURE() << c.size << " accepted";
        }
        catch (const std::string& message)
        {
            EXPECT_EQ(message, "Postprocess_TelevisionNoise \"static\": " + c.message);
        }
    }
}

// One run per entry of kTargets, each labelled by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, TelevisionNoiseGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace

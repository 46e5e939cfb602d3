/*
 * Tests Flare_LensFlare and Flare_Vortex on both texture targets with the SceneGl fixture. Lens
 * builds a flare whose curves are constants, and Vortex builds a one-ray vortex on a 512 x 256
 * area with the generator seeded before Init, so the ray's angle and velocity are known. The lens
 * tests check the covered square of pixels, its squareness on a wide area, texture and opacity,
 * the GL state left behind, the use of only the first texture, and a generated texture left at
 * phase zero. The vortex tests check when the ray turns, the kernel's offset and the state left
 * for any ray count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/scene/Flare_LensFlare.h"
#include "effects/scene/Flare_Vortex.h"
#include "effects/ParticleFixture.h"
#include "resources/GeneratedTexture.h"
#include "runtime/Random.h"

using namespace particle_test;

namespace
{

class FlareGl : public SceneGl
{
protected:
    // Each call replaces the flare held in lens, so a reference from an earlier call no longer
    // refers to a live object.
    Flare_LensFlare& Lens(const std::string& texture, float cx, float cy, float radius, float alpha)
    {
        lens = std::make_unique<Flare_LensFlare>(&demo);
        lens->name = "lens";
        lens->texture01 = texture;
        Constant(lens->flareCenterX, cx);
        Constant(lens->flareCenterY, cy);
        Constant(lens->flareRadius, radius);
        Constant(lens->alpha, alpha);
        // EXPECT is used here because gtest's ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(lens->Init());
        return *lens;
    }
    // One ray of length 200 and a kernel of side 20 at the centre of a
    // 512 x 256 process area (kCentre), from the generator's state 1: angle
    // 0.9009, velocity 55.206. The area is not square, so that its width and
    // height cannot stand in for each other.
    Flare_Vortex& Vortex(int32_t rays, float interval, float kernelOffset = 0)
    {
        // The effect's process height and the GL viewport are both set to 256, so that the two
        // agree.
        demo.processHeight = kAreaHeight;
        demo.processViewport->height = kAreaHeight;
        glViewport(0, 0, kSide, kAreaHeight);
        vortex = std::make_unique<Flare_Vortex>(&demo);
        vortex->name = "vortex";
        vortex->texture = "white";
        vortex->numParticles = rays;
        Constant(vortex->interval, interval);
        Constant(vortex->centerX, 0.5f);
        Constant(vortex->centerY, 0.5f);
        vortex->maxVelocity = 90;
        vortex->kernelOffset = kernelOffset;
        // Equal minimum and maximum sizes fix the kernel and the ray, which leaves only the angle
        // and velocity to the generator.
        vortex->kernelSizeMin = vortex->kernelSizeMax = 20;
        vortex->raySizeMin = vortex->raySizeMax = 200;
        // The seed must come before Init, since Init draws each particle's values.
        SeedRandom(1);
        EXPECT_TRUE(vortex->Init());
        return *vortex;
    }
    static constexpr int kAreaHeight = 256;
    // The centre of the 512 x 256 area, in pixels.
    static constexpr int kCentre[2] = {256, 128};
    // Whether the point at distance r along angle degrees from the centre is lit.
    static bool LitAlong(float degrees, float r)
    {
        // The angle is converted to radians and the point is rounded to the nearest pixel; for
        // example, LitAlong(90, 64) reads pixel (256, 192).
        const double a = degrees * M_PI / 180;
        const Rgb got = Pixel(int(std::lround(kCentre[0] + r * std::cos(a))),
                              int(std::lround(kCentre[1] + r * std::sin(a))));
        return Near(got, kLit);
    }

    // The effects are held as members so that they outlive the helper calls and can be rendered
    // again later in a test.
    std::unique_ptr<Flare_LensFlare> lens;
    std::unique_ptr<Flare_Vortex> vortex;
};

TEST_P(FlareGl, LensFlareIsASquareOfWholePixelsAboutItsCentre)
{
    SolidTexture("red", kRed);
    const struct
    {
        float cx, radius;
        int first, last; // covered columns and rows
    } table[] = {
        {0.5f, 0.05f, 230, 280},                  // centre 256, half size 25.6
        {100 / 512.0f, 10.7f / 512.0f, 89, 109},  // 89.3 .. 110.7 truncated
        {0.0f, 8 / 512.0f, -8, 7},                // left of the area: truncated toward zero as well
    };
    for (const auto& row : table)
    {
        StartFrame();
        Lens("red", row.cx, row.cx, row.radius, 1).Render(0);
        // The corners of the covered square, with a negative first column clamped to the area's
        // edge.
        const int inside[] = {std::max(row.first, 0), row.last};
        for (int x : inside)
            for (int y : inside)
                EXPECT_TRUE(Near(Pixel(x, y), {255, 0, 0})) << row.cx << ": " << x << ", " << y;
        // These are the columns and rows just outside the square; a negative one lies off the area
        // and is skipped. In the second check x serves as a row.
        for (int x : {row.first - 1, row.last + 1})
            if (x >= 0)
            {
                EXPECT_TRUE(Near(Pixel(x, (row.first + row.last) / 2 + 1), kBlack)) << row.cx << ": column " << x;
                EXPECT_TRUE(Near(Pixel(std::max(row.first, 0) + 1, x), kBlack)) << row.cx << ": row " << x;
            }
    }
}

TEST_P(FlareGl, LensFlareStaysSquareOnAWideArea)
{
    SolidTexture("red", kRed);
    Flare_LensFlare& flare = Lens("red", 0.5f, 0.5f, 0.05f, 1);
    // A 512 x 256 process area: both half sizes come from the width.
    flare.processHeight = 256;
    glViewport(0, 0, 512, 256);
    flare.Render(0);
    EXPECT_TRUE(Near(Pixel(256, 102), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(256, 152), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(256, 101), kBlack));
    EXPECT_TRUE(Near(Pixel(256, 153), kBlack));
    EXPECT_TRUE(Near(Pixel(230, 128), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(229, 128), kBlack));
}

TEST_P(FlareGl, LensFlareShowsTheWholeTextureAtItsOpacity)
{
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    Lens("quarters", 0.5f, 0.5f, 0.2f, 1).Render(0);
    EXPECT_TRUE(Near(Pixel(220, 220), {255, 0, 0})) << Show(Pixel(220, 220));
    EXPECT_TRUE(Near(Pixel(292, 220), {0, 255, 0})) << Show(Pixel(292, 220));
    EXPECT_TRUE(Near(Pixel(220, 292), {0, 0, 255})) << Show(Pixel(220, 292));
    EXPECT_TRUE(Near(Pixel(292, 292), {255, 255, 255})) << Show(Pixel(292, 292));

    // Half opacity blends over the frame; alpha 0 leaves every pixel as it was.
    StartFrame(0, 0, 1);
    Lens("quarters", 0.5f, 0.5f, 0.2f, 0.5f).Render(0);
    EXPECT_TRUE(Near(Pixel(220, 220), {128, 0, 128})) << Show(Pixel(220, 220));
    StartFrame(0, 0, 1);
    Lens("quarters", 0.5f, 0.5f, 0.2f, 0).Render(0);
    for (const Rgba& p : Frame())
        ASSERT_EQ(p, (Rgba{0, 0, 255, 255}));
    EXPECT_FALSE(glIsEnabled(demo.textureTarget)); // still bound and unbound
}

TEST_P(FlareGl, LensFlareLeavesItsStateAndIgnoresTheScissorFlag)
{
    SolidTexture("white", kWhite);
    // A non-identity model-view matrix, so that a reset by the effect would show.
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const std::array<float, 16> modelView = Matrix(GL_MODELVIEW_MATRIX);
    const std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
    SpoilSpriteState();
    // The scissor flag and box are set, yet the flare still lights the centre pixel outside the
    // 100 x 100 box and leaves the test off.
    demo.scissorActive = true;
    glScissor(0, 0, 100, 100);
    Lens("white", 0.5f, 0.5f, 0.1f, 0.75f).Render(0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Three quarters of white over black gives 191.
    EXPECT_TRUE(Near(Pixel(256, 256), {191, 191, 191}));
    ExpectSpriteState(demo.textureTarget);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), modelView);
    EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.75f}));

    // A scissor test already on stays on and clips the flare.
    StartFrame();
    // When the test is already on, the 100 x 100 box excludes (256, 256), so the centre stays
    // black.
    glEnable(GL_SCISSOR_TEST);
    lens->Render(0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(Near(Pixel(256, 256), kBlack));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(FlareGl, LensFlareDrawsOnlyItsFirstTexture)
{
    SolidTexture("red", kRed);
    SolidTexture("green", kGreen);
    Flare_LensFlare& flare = Lens("red", 0.5f, 0.5f, 0.1f, 1);
    // The other six textures are set to green after the first Init, then resolved by a second
    // Init.
    for (std::string* name : {&flare.texture02, &flare.texture03, &flare.texture04, &flare.texture05,
                              &flare.texture06, &flare.texture07})
        *name = "green";
    ASSERT_TRUE(flare.Init());
    // The seventh entry does resolve to the green texture, yet no pixel below has any green.
    ASSERT_EQ(flare.textureEntries[6], demo.textures["green"]);
    flare.Render(0);
    for (const Rgba& p : Frame())
        ASSERT_EQ(p.g, 0);
    EXPECT_TRUE(Near(Pixel(256, 256), {255, 0, 0}));
}

TEST_P(FlareGl, LensFlareBindsItsTextureAtTimeZero)
{
    // The generated texture lives on the stack, so its name is erased from demo.textures before
    // the test returns.
    CTextureEntry generated(CTextureEntry::kGenerated, demo.textureTarget);
    generated.SetName("noise");
    CCurveValue interval;
    Constant(interval, 100);
    generated.generated->SetParameters(16, 16, 3, interval);
    ASSERT_TRUE(generated.generated->Init());
    demo.textures["noise"] = &generated;
    Flare_LensFlare& flare = Lens("noise", 0.5f, 0.5f, 0.1f, 1);
    // Relative timing with begin 100 would give these times distant phases, yet the phase stays at
    // 0.
    flare.relativeTiming = true;
    flare.begin = 100;
    for (int32_t time : {750, 1230, 99999})
    {
        flare.Render(time);
        EXPECT_EQ(generated.generated->phase, 0u) << time;
    }
    demo.textures.erase("noise");
}

TEST_P(FlareGl, VortexRayAndKernelTurnOncePerInterval)
{
    SolidTexture("white", kWhite);
    Flare_Vortex& v = Vortex(1, 1000);
    ASSERT_NEAR(v.particles[0].angle, 0.9009f, 1e-4);
    const float start = v.particles[0].angle;
    const float velocity = v.particles[0].velocity;

    // The first frame does not step.
    v.Render(990);
    EXPECT_EQ(v.particles[0].angle, start);
    EXPECT_TRUE(LitAlong(start, 0));
    EXPECT_TRUE(LitAlong(start, 80));
    EXPECT_TRUE(LitAlong(start + 180, 80));
    EXPECT_FALSE(LitAlong(start, 105));
    EXPECT_FALSE(LitAlong(90, 64)); // beside the bar, above the kernel
    EXPECT_FALSE(LitAlong(start + 56, 80));

    // A step happens when the phase, time % 1000, falls below the previous frame's phase. For
    // example, 990 to 5 steps, 500 to 995 does not, and 900 to 200 does.
    const struct
    {
        int32_t time;
        int steps; // total so far
    } frames[] = {
        {1005, 1}, // 990 -> 5: a new interval
        {1500, 1},
        {2995, 1}, // 500 -> 995: two intervals began, the phase did not fall
        {3001, 2},
        {3001, 2}, // the same phase again
        {3900, 2},
        {1200, 3}, // back in time to a smaller phase
    };
    for (const auto& f : frames)
    {
        StartFrame();
        v.Render(f.time);
        EXPECT_FLOAT_EQ(v.particles[0].angle, start + float(f.steps) * velocity) << f.time;
    }
    // After one step the ray lies at 56.107 degrees.
    StartFrame();
    // A fresh vortex is reseeded, then renders 990 and 1005 for one step: 0.9009 + 55.206 = 56.107
    // degrees.
    Vortex(1, 1000).Render(990);
    StartFrame();
    vortex->Render(1005);
    EXPECT_NEAR(vortex->particles[0].angle, 56.107f, 1e-3);
    EXPECT_TRUE(LitAlong(56.107f, 80));
    EXPECT_FALSE(LitAlong(start, 80));
}

TEST_P(FlareGl, VortexKernelShiftsAlongTheTurnedDiagonal)
{
    SolidTexture("white", kWhite);
    Flare_Vortex& v = Vortex(1, 1000, 10);
    // At angle 0 the kernel is offset by (+10, +10) from the centre; turned 90 degrees, that
    // diagonal becomes (-10, +10), which covers 236 to 256 across.
    v.particles[0].angle = 0;
    v.particles[0].offset = 10;
    v.Render(0);
    // Kernel 256..276 across and 128..148 up; the bar 156..356 by 124..132.
    EXPECT_TRUE(Near(Pixel(270, 144), kLit));
    EXPECT_TRUE(Near(Pixel(250, 144), kBlack));
    EXPECT_TRUE(Near(Pixel(278, 144), kBlack));
    // The ray is 200 long through the centre, so it spans 156 to 356 and is 8 pixels thick.
    EXPECT_TRUE(Near(Pixel(200, 128), kLit));
    EXPECT_TRUE(Near(Pixel(200, 134), kBlack));

    // Turned 90 degrees, the kernel moves to (-10, 10) from the centre.
    StartFrame();
    v.particles[0].angle = 90;
    v.Render(0);
    EXPECT_TRUE(Near(Pixel(243, 142), kLit));
    EXPECT_TRUE(Near(Pixel(270, 142), kBlack));
}

TEST_P(FlareGl, VortexLeavesItsStateWithAndWithoutRays)
{
    SolidTexture("white", kWhite);
    // A negative count gives an empty particle list, the same as 0.
    for (int32_t rays : {0, -4, 3})
    {
        StartFrame();
        glLoadIdentity();
        glTranslatef(0, 0, -3);
        const std::array<float, 16> modelView = Matrix(GL_MODELVIEW_MATRIX);
        const std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
        glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
        SpoilSpriteState();
        SeedRandom(1);
        Flare_Vortex& v = Vortex(rays, 40);
        EXPECT_EQ(v.particles.size(), std::size_t(std::max(rays, 0)));
        v.Render(0);
        EXPECT_EQ(LitBounds().Empty(), rays <= 0) << rays;
        ExpectSpriteState(demo.textureTarget);
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), modelView);
        EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), projection);
        // The current colour ends as opaque white whatever colour was set before the render.
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 1}));
    }
}

// The bool parameter chooses the texture target, and TargetLabel names each instance.
INSTANTIATE_TEST_SUITE_P(Targets, FlareGl, testing::Values(false, true), TargetLabel);

} // namespace

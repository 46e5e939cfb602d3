/*
 * Pixel and state tests of the explosion and linear-path particle systems, instantiated for both
 * parameter values of the SceneGl fixture. Burst and Stream build a system with a seed, a particle
 * count, sizes, constant curves and a position of (0, 0, -10), then call Init. Each keeps the
 * system in a member that its next call replaces. Tests change curves or fields, render at a time,
 * and read the frame back with At, Frame and LitBounds. They compare what they read with centres
 * and edges worked out from the first particle's recorded size, direction, phase and deviation,
 * and some also check the GL state each system leaves behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "effects/ParticleFixture.h"
#include "effects/scene/ParticleSystem_Explosion.h"
#include "effects/scene/ParticleSystem_LinearPath.h"
#include "runtime/Random.h"

using namespace particle_test;

namespace
{

// Seed 1 with sizes 0.5..2: the first particle's values.
constexpr float kBurstSize = 1.781555f;
// The tests place the explosion particle's centre at this direction times evolution times size, so
// evolution 0 leaves it at the system origin.
const CVector3 kBurstDirection{0.660034f, 0.226807f, -0.994995f};
constexpr float kStreamSize = 1.745026f;
// The linear-path particle's starting phase, asserted in
// LinearPathParticleStandsAtItsScaledDeviation and added to speed times evolution in the path
// table.
constexpr float kStreamPhase = 0.002502f;
// Scaled by kStreamSize, this gives the stream particle's centre around (0, 0, -10) while the path
// has no length.
const CVector3 kStreamDeviation{0.598877f, 1.417480f, -0.910767f};

// Every test gets a fresh demo per parameter; a reference from an earlier Burst or Stream call is
// no longer valid once the next call replaces the member.
class ParticleSystemGl : public SceneGl
{
protected:
    // The texture name must already be registered, which each test does with SolidTexture or
    // QuadrantTexture before building.
    ParticleSystem_Explosion& Burst(uint32_t count, uint32_t seed, const std::string& texture = "white")
    {
        burst = std::make_unique<ParticleSystem_Explosion>(&demo);
        burst->name = "burst";
        burst->texture = texture;
        burst->numParticles = count;
        burst->seed = seed;
        burst->particleMinSize = 0.5f;
        burst->particleMaxSize = 2.0f;
        // The constant curves give full alpha, no evolution, and a system at (0, 0, -10) with no
        // turn, so each test changes only the curve it studies.
        Constant(burst->alpha, 1);
        Constant(burst->evolution, 0);
        Constant(burst->systemPosX, 0), Constant(burst->systemPosY, 0), Constant(burst->systemPosZ, -10);
        Constant(burst->systemRotX, 0), Constant(burst->systemRotY, 0), Constant(burst->systemRotZ, 0);
        // Init runs after count, seed and sizes are set; tests that change sizes later call Init
        // again.
        EXPECT_TRUE(burst->Init());
        return *burst;
    }
    // Seed 1, speeds 0.2..3, deviations -1..1, -2..2 and -3..3, a path of
    // zero length at the system's origin (0, 0, -10).
    ParticleSystem_LinearPath& Stream(uint32_t count, uint32_t seed)
    {
        stream = std::make_unique<ParticleSystem_LinearPath>(&demo);
        stream->name = "stream";
        stream->texture = "white";
        stream->numParticles = count;
        stream->seed = seed;
        stream->minSpeed = 0.2f, stream->maxSpeed = 3;
        stream->particleMinSize = 0.5f, stream->particleMaxSize = 2;
        stream->minXDeviation = -1, stream->maxXDeviation = 1;
        stream->minYDeviation = -2, stream->maxYDeviation = 2;
        stream->minZDeviation = -3, stream->maxZDeviation = 3;
        Constant(stream->alpha, 1);
        Constant(stream->evolution, 0);
        Constant(stream->systemPosX, 0), Constant(stream->systemPosY, 0), Constant(stream->systemPosZ, -10);
        // All six path ends at 0 give the path zero length, so only the deviation and size place
        // the particle.
        for (CCurveValue* v : {&stream->XPositionBegin, &stream->YPositionBegin, &stream->ZPositionBegin,
                               &stream->XPositionEnd, &stream->YPositionEnd, &stream->ZPositionEnd})
            Constant(*v, 0);
        EXPECT_TRUE(stream->Init());
        return *stream;
    }
    // One particle of speed 0.5 without deviation, on a path along x.
    ParticleSystem_LinearPath& StraightStream(float xEnd, float evolution)
    {
        // Stream already ran Init with spread speeds and deviations, so Init runs again below to
        // rebuild the one particle with speed 0.5 and no deviation.
        ParticleSystem_LinearPath& s = Stream(1, 1);
        s.minSpeed = s.maxSpeed = 0.5f;
        s.minXDeviation = s.maxXDeviation = s.minYDeviation = s.maxYDeviation = 0;
        s.minZDeviation = s.maxZDeviation = 0;
        EXPECT_TRUE(s.Init());
        // The end and evolution are curves read at render time, so they can be set after Init.
        Constant(s.XPositionEnd, xEnd);
        Constant(s.evolution, evolution);
        return s;
    }

    std::unique_ptr<ParticleSystem_Explosion> burst;
    std::unique_ptr<ParticleSystem_LinearPath> stream;
};

// Evolution -1 puts the square behind the origin along its direction and 2 twice as far as 1; each
// value gets a fresh frame and system.
TEST_P(ParticleSystemGl, ExplosionSquareFliesAlongItsDirection)
{
    SolidTexture("white", kWhite);
    const float evolutions[] = {0, 1, -1, 2};
    for (float e : evolutions)
    {
        StartFrame();
        ParticleSystem_Explosion& b = Burst(1, 1);
        Constant(b.evolution, e);
        b.Render(0);
        // The size scales the centre as well as the square.
        const CVector3 c = kBurstDirection * (e * kBurstSize);
        const float z = c.z - 10;
        EXPECT_TRUE(Near(At(c.x, c.y, z), kLit)) << e;
        // Lit just inside the upper-left corner and black just past the left and top edges: the
        // square reaches out one size from its centre on each side.
        EXPECT_TRUE(Near(At(c.x - kBurstSize + 0.1, c.y + kBurstSize - 0.1, z), kLit)) << e;
        EXPECT_TRUE(Near(At(c.x - kBurstSize - 0.1, c.y, z), kBlack)) << e;
        EXPECT_TRUE(Near(At(c.x, c.y + kBurstSize + 0.1, z), kBlack)) << e;
    }
}

TEST_P(ParticleSystemGl, ExplosionSquaresTurnBackAgainstTheSystem)
{
    // The texture's four quadrants, red, green, blue and white, show which way the drawn square is
    // turned and mirrored.
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    const struct
    {
        float rx, ry, rz;
    } table[] = {{0, 0, 0},   {90, 0, 0},  {0, 90, 0},   {35, 0, 0},   {0, -50, 0}, {0, 0, 90},
                 // Two or three turns at once: the squares no longer face the viewer.
                 {30, 40, 0}, {0, 35, 60}, {-40, 0, 25}, {25, -30, 40}};
    for (const auto& row : table)
    {
        StartFrame();
        ParticleSystem_Explosion& b = Burst(1, 1, "quarters");
        Constant(b.systemRotX, row.rx), Constant(b.systemRotY, row.ry), Constant(b.systemRotZ, row.rz);
        b.Render(0);
        // The corner (u, v) of the unit square is turned by Ry(-ry) Rx(-rx) Rz(rz),
        // scaled by the size, then turned by the system's Rx(rx) Ry(ry) Rz(rz)
        // and moved to (0, 0, -10): one turn about x or y alone cancels, one
        // about z alone doubles.
        const STurn square = STurn::About(1, -row.ry) * STurn::About(0, -row.rx) * STurn::About(2, row.rz);
        const STurn system = STurn::Xyz(row.rx, row.ry, row.rz);
        const auto at = [&](double u, double v) {
            const std::array<double, 3> local = square * std::array<double, 3>{u * kBurstSize, v * kBurstSize, 0};
            const std::array<double, 3> eye = system * local;
            return At(eye[0], eye[1], eye[2] - 10);
        };
        const std::string turns = std::to_string(row.rx) + " " + std::to_string(row.ry) + " " + std::to_string(row.rz);
        const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int k = 0; k < 4; ++k)
        {
            // turnedCorners holds the unit corners after the square's own turn and before scaling,
            // in the order (-1, -1), (-1, 1), (1, 1), (1, -1).
            const std::array<double, 3> turned = square * std::array<double, 3>{corners[k][0], corners[k][1], 0};
            EXPECT_NEAR(b.turnedCorners[std::size_t(k)].x, turned[0], 1e-5) << turns << " corner " << k;
            EXPECT_NEAR(b.turnedCorners[std::size_t(k)].y, turned[1], 1e-5) << turns << " corner " << k;
            EXPECT_NEAR(b.turnedCorners[std::size_t(k)].z, turned[2], 1e-5) << turns << " corner " << k;
        }
        // Each quadrant's centre, half a size from the square's centre, must show its own colour
        // wherever the turns carry it on screen.
        EXPECT_TRUE(Near(at(-0.5, -0.5), {255, 0, 0})) << turns << Show(at(-0.5, -0.5));
        EXPECT_TRUE(Near(at(0.5, -0.5), {0, 255, 0})) << turns << Show(at(0.5, -0.5));
        EXPECT_TRUE(Near(at(-0.5, 0.5), {0, 0, 255})) << turns << Show(at(-0.5, 0.5));
        EXPECT_TRUE(Near(at(0.5, 0.5), {255, 255, 255})) << turns << Show(at(0.5, 0.5));
        // Points at 1.2 sizes along each square axis lie outside the square and must stay black.
        for (const auto& [u, v] : {std::pair{1.2, 0.0}, {-1.2, 0.0}, {0.0, 1.2}, {0.0, -1.2}})
            EXPECT_TRUE(Near(at(u, v), kBlack)) << turns << " outside at " << u << "," << v;
    }
    // The corners as the matrix turns them: (-1, 1) to (-1, 0, -1) under x 90,
    // (-1, -1) to (1, -1, 0) under z 90.
    const auto expectCorner = [](const CVector4& got, float x, float y, float z) {
        EXPECT_NEAR(got.x, x, 1e-6);
        EXPECT_NEAR(got.y, y, 1e-6);
        EXPECT_NEAR(got.z, z, 1e-6);
        // The corners are homogeneous points whose w stays exactly 1.
        EXPECT_EQ(got.w, 1.0f);
    };
    // This reuses the system left by the last table row and sets all three turns again, so no
    // earlier turn leaks into the two checks.
    Constant(burst->systemRotY, 0);
    Constant(burst->systemRotZ, 0);
    Constant(burst->systemRotX, 90);
    burst->Render(0);
    expectCorner(burst->turnedCorners[1], -1, 0, -1);
    Constant(burst->systemRotX, 0);
    Constant(burst->systemRotZ, 90);
    burst->Render(0);
    expectCorner(burst->turnedCorners[0], 1, -1, 0);
}

// The drawn colour is the colour's rgb times the alpha curve over black: 0.2 * 255 = 51 at alpha
// 1, 25.5 rounded to 26 at 0.5, and 0 at 0.
TEST_P(ParticleSystemGl, SystemsDrawInTheirColourAtTheirOpacity)
{
    SolidTexture("white", kWhite);
    const struct
    {
        float alpha;
        Rgb colour;
    } table[] = {{1, {51, 102, 204}}, {0.5f, {26, 51, 102}}, {0, {0, 0, 0}}};
    for (const auto& row : table)
    {
        // The colour's own alpha is not drawn.
        StartFrame();
        ParticleSystem_Explosion& b = Burst(1, 1);
        b.color = CColor(0.2f, 0.4f, 0.8f, 0.1f);
        Constant(b.alpha, row.alpha);
        b.Render(0);
        EXPECT_TRUE(Near(At(0, 0, -10), row.colour)) << row.alpha << ": " << Show(At(0, 0, -10));
        // The GL current colour is left as the colour's rgb with the curve's alpha in place of the
        // colour's own 0.1.
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{0.2f, 0.4f, 0.8f, row.alpha}));

        StartFrame();
        ParticleSystem_LinearPath& s = Stream(1, 1);
        s.color = CColor(0.2f, 0.4f, 0.8f, 0.1f);
        Constant(s.alpha, row.alpha);
        s.Render(0);
        // The stream's path has no length, so its particle sits at deviation times size, as in
        // LinearPathParticleStandsAtItsScaledDeviation.
        const CVector3 c = kStreamDeviation * kStreamSize;
        EXPECT_TRUE(Near(At(c.x, c.y, c.z - 10), row.colour)) << row.alpha;
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{0.2f, 0.4f, 0.8f, row.alpha}));
    }
}

TEST_P(ParticleSystemGl, SystemsHonourTheScissorFlagAndLeaveTheirState)
{
    SolidTexture("white", kWhite);
    // Each lambda builds a fresh 20-particle system with seed 3, so every pass starts from the
    // same particles.
    const std::function<void()> renders[] = {[&] { Burst(20, 3).Render(0); }, [&] { Stream(20, 3).Render(0); }};
    for (const auto& render : renders)
    {
        StartFrame();
        glLoadIdentity();
        // A model view moved 0.5 in x, unlike the identity, shows whether the system restores the
        // matrix it was given rather than resetting it.
        glTranslatef(0.5f, 0, 0);
        const std::array<float, 16> modelView = Matrix(GL_MODELVIEW_MATRIX);
        // Spoiling the state first means ExpectSpriteState can only pass if the render itself sets
        // the blend and depth state it leaves.
        SpoilSpriteState();
        // A box over the left half, x 0 to 255, with the flag set: lit pixels must stop at column
        // 255, and the test is switched off again afterwards.
        glScissor(0, 0, 256, kSide);
        demo.scissorActive = true;
        render();
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        const SBounds clipped = LitBounds();
        EXPECT_FALSE(clipped.Empty());
        EXPECT_LE(clipped.x1, 255);
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), modelView);
        ExpectSpriteState(demo.textureTarget);

        // The flag clear: a test already on stays on.
        StartFrame();
        // With the flag clear the system leaves the scissor test alone, so the one switched on
        // here is still on after the render.
        demo.scissorActive = false;
        glEnable(GL_SCISSOR_TEST);
        render();
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glDisable(GL_SCISSOR_TEST);
    }
}

TEST_P(ParticleSystemGl, TheSameSeedGivesTheSamePictureWhateverCameBefore)
{
    SolidTexture("white", kWhite);
    const std::function<void(uint32_t)> renders[] = {
        [&](uint32_t seed) {
            ParticleSystem_Explosion& b = Burst(40, seed);
            Constant(b.evolution, 3);
            // Smaller particles with evolution 3 spread 40 of them apart, so a change of seed
            // changes the picture; Init rebuilds them with the new sizes.
            b.particleMinSize = 0.1f, b.particleMaxSize = 0.3f;
            b.Init();
            b.Render(0);
        },
        [&](uint32_t seed) {
            ParticleSystem_LinearPath& s = Stream(40, seed);
            s.particleMinSize = 0.1f, s.particleMaxSize = 0.3f;
            s.Init();
            s.Render(0);
        }};
    for (const auto& render : renders)
    {
        StartFrame();
        render(5);
        const std::vector<Rgba> first = Frame();
        StartFrame();
        // Reseeding the shared generator and drawing one value before the render must not change
        // the picture made from seed 5.
        SeedRandom(12345);
        Rand();
        render(5);
        EXPECT_TRUE(Frame() == first);
        StartFrame();
        // A different seed must give a different picture, so the equal frames above come from the
        // seed and not from chance.
        render(6);
        EXPECT_FALSE(Frame() == first);
    }
}

TEST_P(ParticleSystemGl, LinearPathParticleStandsAtItsScaledDeviation)
{
    SolidTexture("white", kWhite);
    ParticleSystem_LinearPath& s = Stream(1, 1);
    // Stream ran Init with seed 1, so the first particle's phase must match the recorded value
    // before any pixel check means anything.
    ASSERT_NEAR(s.particles[0].phase, kStreamPhase, 1e-6);
    s.Render(0);
    const CVector3 c = kStreamDeviation * kStreamSize;
    const float z = c.z - 10, r = kStreamSize;
    EXPECT_TRUE(Near(At(c.x, c.y, z), kLit));
    EXPECT_TRUE(Near(At(c.x - r + 0.1, c.y - r + 0.1, z), kLit));
    EXPECT_TRUE(Near(At(c.x - r - 0.1, c.y, z), kBlack));
    EXPECT_TRUE(Near(At(c.x, c.y - r - 0.1, z), kBlack));

    // A constant evolution freezes the stream: every time shows the same picture.
    const std::vector<Rgba> first = Frame();
    // Times later, much later and negative all show the same frame, because every curve here is
    // constant.
    for (int32_t t : {1, 5000, -300})
    {
        StartFrame();
        s.Render(t);
        EXPECT_TRUE(Frame() == first) << t;
    }
}

TEST_P(ParticleSystemGl, LinearPathRunsTowardIncreasingCoordinates)
{
    SolidTexture("white", kWhite);
    // Speed 0.5 and phase 0.0025; the centre lands at size * p * extent.
    const struct
    {
        float xEnd, evolution;
        double along; // p * extent
    } table[] = {
        {2, 1, 0.5025 * 2},
        {-2, 1, 0.5025 * 2}, // the end below the beginning: still toward +x
        {-2.7f, 1, 0.5025 * 2},
        {0.9f, 1, 0},           // truncated to no length
        {2, -1, -0.4975 * 2},   // a negative sum: before the beginning
        {2, 1 + 2, 0.5025 * 2}, // a whole path later: the same place
    };
    // Each row's particle sits at (phase + 0.5 * evolution) times the extent: 0.0025 + 0.5 =
    // 0.5025 for evolution 1, -0.4975 for -1. The extent is 2 for ends of 2, -2 and -2.7, and 0
    // for 0.9.
    for (const auto& row : table)
    {
        StartFrame();
        StraightStream(row.xEnd, row.evolution).Render(0);
        // The size scales the position along the path as well as the square: 0.5025 * 2 * 1.745026
        // is about 1.75 in x.
        const float x = float(row.along) * kStreamSize;
        EXPECT_TRUE(Near(At(x, 0, -10), kLit)) << row.xEnd << " " << row.evolution;
        EXPECT_TRUE(Near(At(x - kStreamSize + 0.1, 0, -10), kLit)) << row.xEnd << " " << row.evolution;
        EXPECT_TRUE(Near(At(x - kStreamSize - 0.1, 0, -10), kBlack)) << row.xEnd << " " << row.evolution;
        EXPECT_TRUE(Near(At(x + kStreamSize + 0.1, 0, -10), kBlack)) << row.xEnd << " " << row.evolution;
    }
    StartFrame();
    StraightStream(2, 1).Render(0);
    const std::vector<Rgba> forward = Frame();
    StartFrame();
    // Ends of +2 and -2 give identical frames, so the path's direction does not depend on the
    // end's sign.
    StraightStream(-2, 1).Render(0);
    EXPECT_TRUE(Frame() == forward);
}

TEST_P(ParticleSystemGl, RelativeTimingCountsTheCurvesFromBegin)
{
    SolidTexture("white", kWhite);
    // Reference frames for constant evolutions 0 and 1, drawn by a system with the same count and
    // seed as the parsed one below.
    std::vector<std::vector<Rgba>> constant;
    for (float e : {0.0f, 1.0f})
    {
        StartFrame();
        ParticleSystem_Explosion& b = Burst(20, 9);
        Constant(b.evolution, e);
        b.Render(0);
        constant.push_back(Frame());
    }
    ParticleSystem_Explosion& b = Burst(20, 9);
    // The curve runs from 0 at time 0 to 1 at time 1000; counted from begin 5000, rendering at
    // 5000 and 6000 must match the constant 0 and 1 frames.
    Block block("begin = 5000 relativeTiming = true "
                "evolution = curve(\"Linear\") { value = (0, 0) value = (1000, 1) } }");
    ASSERT_TRUE(b.Parse(block.tokenizer));
    StartFrame();
    b.Render(5000);
    EXPECT_TRUE(Frame() == constant[0]);
    StartFrame();
    b.Render(6000);
    EXPECT_TRUE(Frame() == constant[1]);
}

// Each test runs once with the parameter false and once with true, named by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, ParticleSystemGl, testing::Values(false, true), TargetLabel);

} // namespace

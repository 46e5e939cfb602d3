/*
 * Pixel and GL-state tests for the falling-particle effects: rain drawn as lines, snow as textured
 * squares, and the water effect. SetBox fills a CFallingBox with constant curves so every test
 * starts from a known box. The WeatherGl fixture builds a fresh rain or snow effect on each call
 * and runs Init; tests then overwrite particles by hand and call Render. Tests that check
 * placement reseed the shared random generator and repeat the same RandomRange calls, so they
 * depend on the order in which Init and Render draw values. Both GL suites run once for each
 * texture target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/scene/Bitmap_Standard.h"
#include "effects/scene/Nature_Rain.h"
#include "effects/scene/Nature_Snow.h"
#include "effects/scene/Nature_Water.h"
#include "effects/SceneFixture.h"
#include "effects/ScenePixels.h"
#include "runtime/Random.h"

using namespace scene_test;

namespace
{

// Every box and quad sits at this depth, in front of the viewer; Project and At take it as the
// third coordinate.
constexpr float kDepth = -5;

// A box at (0, 0, -5) of the given edge length, no turns, falling by `fall`
// per step; the turn of each particle lies in minTurn..maxTurn.
void SetBox(CFallingBox& box, uint32_t count, float size, float fall, float minTurn = 0, float maxTurn = 0)
{
    box.name = "box";
    box.numParticles = count;
    // The step test's times rely on an interval of 100: 99 and 105 fall in different intervals,
    // 105 and 150 in the same one.
    Constant(box.interval, 100);
    Constant(box.translationX, 0);
    Constant(box.translationY, 0);
    Constant(box.translationZ, kDepth);
    for (CCurveValue* value : {&box.rotationX, &box.rotationY, &box.rotationZ})
        Constant(*value, 0);
    for (CCurveValue* value : {&box.boxSizeX, &box.boxSizeY, &box.boxSizeZ})
        Constant(*value, size);
    // The drop test expects the tail one unit above the head, as in Project(0, 1, kDepth).
    Constant(box.dropLength, 1);
    // A range of one value gives every particle the same fall; Init stores it negated, so a fall
    // of 0.5 gives velocity.y = -0.5.
    box.minVelocity = box.maxVelocity = fall;
    Constant(box.velocityMultiplier, 1);
    Constant(box.minRotation, minTurn);
    Constant(box.maxRotation, maxTurn);
    Constant(box.alpha, 1);
}

// Draws taken since the generator was seeded with `seed`.
int DrawsSince(uint32_t seed, int32_t nextValue)
{
    // Reseeds, then counts Rand calls until one returns nextValue, or gives -1 after 100000.
    // Example: if Init drew 30 values after seeding 21, the caller's Rand() returns the 31st and
    // the loop finds it at n = 30, unless an earlier draw happens to equal it.
    SeedRandom(seed);
    for (int n = 0; n < 100000; ++n)
        if (Rand() == nextValue)
            return n;
    return -1;
}

class WeatherGl : public SceneGl
{
protected:
    void TearDown() override
    {
        // Rain's Render switches GL_FOG on and leaves it on, so it is turned off before the base
        // teardown.
        glDisable(GL_FOG);
        SceneGl::TearDown();
    }

    // Replaces any earlier rain, so a reference returned by an earlier call dangles after the next
    // one; a failed Init is only recorded and the test goes on.
    Nature_Rain& Rain(uint32_t count, float size, float fall, float minTurn = 0, float maxTurn = 0)
    {
        rain = std::make_unique<Nature_Rain>(&demo);
        SetBox(*rain, count, size, fall, minTurn, maxTurn);
        EXPECT_TRUE(rain->Init());
        return *rain;
    }
    // A texture named "flake" must exist before Init. With equal minimum and maximum every flake
    // gets flakeSize.
    Nature_Snow& Snow(uint32_t count, float size, float fall, float flakeSize)
    {
        snow = std::make_unique<Nature_Snow>(&demo);
        SetBox(*snow, count, size, fall);
        snow->textureName = "flake";
        snow->minFlakeSize = snow->maxFlakeSize = flakeSize;
        EXPECT_TRUE(snow->Init());
        return *snow;
    }

    std::unique_ptr<Nature_Rain> rain;
    std::unique_ptr<Nature_Snow> snow;
};

TEST_P(WeatherGl, DropIsALineUpFromItsHeadFadingToItsTail)
{
    // A box of size 0: the drop sits at the box centre.
    Rain(1, 0, 0).Render(0);
    const FramePixels frame;
    const std::array<int, 2> head = Project(0, 0, kDepth);
    const std::array<int, 2> tail = Project(0, 1, kDepth);
    // Rows are counted from the bottom, so the head has the lowest lit y and the tail the highest.
    // top starts at 0 and bottom at kSide so the first lit pixel sets both.
    int lit = 0, top = 0, bottom = kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!frame.Dark(x, y))
            {
                ++lit;
                EXPECT_LE(std::abs(x - head[0]), 1) << x << "," << y;
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
    EXPECT_NEAR(bottom, head[1], 1);
    EXPECT_NEAR(top, tail[1], 2);
    // The line is about one pixel wide, so the lit count is close to the rows between head and
    // tail.
    EXPECT_NEAR(lit, tail[1] - head[1], 3);
    // The line takes one of the columns beside the centre.
    const int column = !frame.Dark(head[0], head[1] + 2) ? head[0] : !frame.Dark(head[0] - 1, head[1] + 2) ? head[0] - 1 : head[0] + 1;
    const Rgb nearHead = frame.At(column, head[1] + 2);
    const Rgb middle = frame.At(column, (head[1] + tail[1]) / 2);
    const Rgb nearTail = frame.At(column, tail[1] - 3);
    EXPECT_GT(nearHead.r, 245) << Show(nearHead);
    // Alpha falls from full at the head to zero at the tail, so halfway the white is about half of
    // 255.
    EXPECT_NEAR(middle.r, 128, 4) << Show(middle);
    EXPECT_LT(nearTail.r, 12) << Show(nearTail);
    EXPECT_EQ(middle.r, middle.b);
}

TEST_P(WeatherGl, EachDropTurnsAboutTheBoxAxisWithItsPosition)
{
    // The box turned about x, then y, then z, and moved; the drop's own turn
    // of 90 degrees about the box's z axis takes its head at (1, 0.5, 0.3) to
    // (-0.5, 1, 0.3), its line pointing to box -x.
    const struct
    {
        float rx, ry, rz;
        float tx, ty;
    } boxes[] = {{0, 0, 0, 0, 0}, {30, 40, 0, 0.5f, 0}, {-20, 35, 50, 0, -0.4f}, {0, -30, 70, -0.3f, 0.2f}};
    for (const auto& box : boxes)
    {
        StartFrame();
        // A turn range of 90..90 makes Init give the drop a turn of exactly 90; its position is
        // then set by hand.
        Nature_Rain& r = Rain(1, 10, 0, 90, 90);
        EXPECT_FLOAT_EQ(r.particles[0].rotation, 90);
        r.particles[0].position.Set(1, 0.5f, 0.3f);
        Constant(r.rotationX, box.rx);
        Constant(r.rotationY, box.ry);
        Constant(r.rotationZ, box.rz);
        Constant(r.translationX, box.tx);
        Constant(r.translationY, box.ty);
        r.Render(0);
        const FramePixels frame;
        // The expected transform: the box's turns about x, y and z, then the drop's own 90 degrees
        // about z (axis 2).
        const STurn turn = STurn::Xyz(box.rx, box.ry, box.rz) * STurn::About(2, 90);
        // Maps a point of the unturned drop, with y along the line, through the turns and the
        // box's move to the screen; head is y = 0.5 and tail y = 1.5, one drop length on.
        const auto onScreen = [&](double y) {
            const std::array<double, 3> eye = turn * std::array<double, 3>{1, y, 0.3};
            return Project(eye[0] + box.tx, eye[1] + box.ty, eye[2] + kDepth);
        };
        const std::array<int, 2> head = onScreen(0.5), tail = onScreen(1.5);
        const std::string turns = std::to_string(box.rx) + " " + std::to_string(box.ry) + " " + std::to_string(box.rz);
        // The bright part of the line, from the head on, is drawn ...
        for (const double along : {0.1, 0.25, 0.4})
        {
            // The bright part lies near the head, so samples stop at 40 percent; a 3 x 3
            // neighbourhood absorbs rasterisation offsets.
            const int x = int(std::lround(head[0] + along * (tail[0] - head[0])));
            const int y = int(std::lround(head[1] + along * (tail[1] - head[1])));
            int lit = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    lit += !frame.Dark(x + dx, y + dy);
            EXPECT_GT(lit, 0) << turns << " at " << along;
        }
        // ... and nothing off it.
        const double lx = tail[0] - head[0], ly = tail[1] - head[1];
        const double length2 = lx * lx + ly * ly;
        // Above 100 the projected line is more than 10 pixels long; a drop seen nearly end-on
        // would make the distance test meaningless.
        ASSERT_GT(length2, 100) << turns << ": the line must not point at the viewer";
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (!frame.Dark(x, y))
                {
                    // f is the pixel's position projected onto the head-to-tail segment, clamped
                    // to its ends; off is then the distance to the nearest point of the segment.
                    const double f = std::clamp(((x - head[0]) * lx + (y - head[1]) * ly) / length2, 0.0, 1.0);
                    const double off = std::hypot(x - head[0] - f * lx, y - head[1] - f * ly);
                    ASSERT_LE(off, 2.0) << turns << ": lit at " << x << "," << y;
                }
    }
}

TEST_P(WeatherGl, FogStaysOnForEveryLaterDraw)
{
    SolidTexture("red", {255, 0, 0, 255});
    Bitmap_Standard quad(&demo);
    quad.texture = "red";
    Constant(quad.z, kDepth);
    Constant(quad.width, 1);
    Constant(quad.height, 1);
    Constant(quad.alpha, 1);
    ASSERT_TRUE(quad.Init());

    quad.Render(0);
    // No rain has rendered yet, so there is no fog and the quad is plain red.
    EXPECT_TRUE(Near(At(0, 0, kDepth), {255, 0, 0})) << Show(At(0, 0, kDepth));
    // Later in the frame of the rain, then in a frame without it: exp(-(0.2 x 5)^2)
    // of the red, the rest the white of the fog.
    StartFrame();
    Rain(0, 0, 0).Render(0);
    quad.Render(0);
    // e^-1 is about 0.37; red stays 255 because quad and fog both have full red, while green and
    // blue get 255 x 0.63, about 161.
    EXPECT_TRUE(Near(At(0, 0, kDepth), {255, 161, 161})) << Show(At(0, 0, kDepth));
    StartFrame();
    // StartFrame does not reset fog, so a frame without rain is still fogged.
    quad.Render(0);
    EXPECT_TRUE(Near(At(0, 0, kDepth), {255, 161, 161})) << Show(At(0, 0, kDepth));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(Integer(GL_FOG_MODE), GL_EXP2);
    EXPECT_EQ(Integer(GL_FOG_HINT), GL_NICEST);
    GLfloat density = 0, colour[4] = {};
    glGetFloatv(GL_FOG_DENSITY, &density);
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_FLOAT_EQ(density, 0.2f);
    EXPECT_EQ((std::array<float, 4>{colour[0], colour[1], colour[2], colour[3]}), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_P(WeatherGl, RainLeavesBlendingOffAndTheMatrixAsItWas)
{
    // An empty box must leave the same state as one with drops.
    for (const uint32_t count : {0u, 3u})
    {
        glLoadIdentity();
        glTranslatef(0, 1, 0);
        const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
        glEnable(GL_BLEND);
        // With scissorActive set and a scissor box, Render is expected to leave the scissor test
        // off.
        demo.scissorActive = true;
        glScissor(0, 0, 10, 10);
        Rain(count, 4, 0).Render(0);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << count;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << count;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << count;
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA) << count;
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA) << count;
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before) << count;
        EXPECT_TRUE(glIsEnabled(GL_FOG)) << count;
    }
    // Render leaves white with zero alpha as the current colour.
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0}));
    // Restores the full-window scissor box that this test narrowed.
    glScissor(0, 0, kSide, kSide);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(WeatherGl, ParticlesStepOnlyWhenANewIntervalBegins)
{
    SolidTexture("flake", {255, 255, 255, 255});
    for (bool isSnow : {false, true})
    {
        CFallingBox& box = isSnow ? static_cast<CFallingBox&>(Snow(1, 10, 0.5f, 0.1f))
                                  : static_cast<CFallingBox&>(Rain(1, 10, 0.5f));
        box.particles[0].position.Set(1, 2, 3);
        // A step happens when the phase, t modulo the interval, is lower than the last frame's
        // phase, and it moves y by the velocity once: 99 to 105 drops the phase from 99 to 5, 40
        // after 299 from 99 to 40, and 1000 after 40 from 40 to 0.
        const struct
        {
            int32_t t;
            float y;
        } frames[] = {
            {50, 2.0f},   // the first frame takes no step
            {99, 2.0f},
            {105, 1.5f},  // phase 5 after 99: a new interval
            {150, 1.5f},
            {260, 1.5f},  // phase 60 after 50: no step, although 200 has passed
            {299, 1.5f},
            {40, 1.0f},   // back in time: the phase falls, one step
            {1000, 0.5f}, // many intervals later: still one step
        };
        for (const auto& frame : frames)
        {
            box.Render(frame.t);
            EXPECT_FLOAT_EQ(box.particles[0].position.y, frame.y) << isSnow << " at " << frame.t;
            EXPECT_FLOAT_EQ(box.particles[0].position.x, 1.0f);
            EXPECT_FLOAT_EQ(box.particles[0].position.z, 3.0f);
        }
    }
}

TEST_P(WeatherGl, ParticlesLeavingTheBoxComeBackOnItsTopFace)
{
    SolidTexture("flake", {255, 255, 255, 255});
    for (bool isSnow : {false, true})
    {
        CFallingBox& box = isSnow ? static_cast<CFallingBox&>(Snow(2, 4, 0.5f, 0.1f))
                                  : static_cast<CFallingBox&>(Rain(2, 4, 0.5f));
        // Box size 4 puts the faces at +-2; a step of 0.5 takes this one from -1.5 to -2.0, and
        // the other from -1.8 to -2.3, below the bottom face.
        box.particles[0].position.Set(0.5f, -1.5f, 0.25f); // stays: -2.0 is on the face
        box.particles[1].position.Set(-1, -1.8f, 1);        // leaves
        // Sets the phase to 99, so the render at 101 (phase 1) steps once.
        box.Render(99);
        // Seeding just before the stepping render makes the respawn's draws reproducible: z first,
        // then x.
        SeedRandom(11);
        box.Render(101);
        const int32_t next = Rand();
        SeedRandom(11);
        const float z = RandomRange(-2, 2, 0);
        const float x = RandomRange(-2, 2, 0);
        // After the two RandomRange calls the generator is where Render left it, so the respawn
        // took exactly the draws of those two calls.
        EXPECT_EQ(Rand(), next) << "four values for one respawn";
        EXPECT_FLOAT_EQ(box.particles[0].position.y, -2.0f) << isSnow;
        EXPECT_FLOAT_EQ(box.particles[1].position.x, x) << isSnow;
        EXPECT_FLOAT_EQ(box.particles[1].position.y, 2.0f) << isSnow;
        EXPECT_FLOAT_EQ(box.particles[1].position.z, z) << isSnow;
        EXPECT_FLOAT_EQ(box.particles[1].velocity.y, -0.5f) << isSnow;
    }
}

TEST_P(WeatherGl, IntervalsBelowOneNeverDivideByZero)
{
    SolidTexture("flake", {255, 255, 255, 255});
    // 0, a fraction and a negative interval all lie below one; every pair of effects is rebuilt
    // and rendered at several times.
    for (const float interval : {0.0f, 0.5f, -3.0f})
    {
        Nature_Rain& r = Rain(2, 2, 0.1f);
        Nature_Snow& s = Snow(2, 2, 0.1f, 0.2f);
        Constant(r.interval, interval);
        Constant(s.interval, interval);
        for (const int32_t t : {0, 1, 7, 1000})
        {
            r.Render(t);
            s.Render(t);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(WeatherInit, DrawsInTheirOrder)
{
    // No GL here: a bare CDemo with a texture entry registered so snow's Init finds "flake".
    CDemo demo;
    CTextureEntry flake(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    demo.textures["flake"] = &flake;
    Nature_Rain rain(&demo);
    SetBox(rain, 3, 4, 0);
    Nature_Snow snow(&demo);
    SetBox(snow, 3, 4, 0);
    snow.minFlakeSize = 0.1f;
    snow.maxFlakeSize = 0.3f;
    snow.textureName = "flake";
    for (CFallingBox* box : {static_cast<CFallingBox*>(&rain), static_cast<CFallingBox*>(&snow)})
    {
        const bool isSnow = box == &snow;
        // A height of 8 gives y the range -4..4 against -2..2 for x and z, so a swapped axis
        // shows.
        Constant(box->boxSizeY, 8);
        box->minVelocity = 0.2f;
        box->maxVelocity = 0.6f;
        Constant(box->minRotation, -10);
        Constant(box->maxRotation, 20);
        SeedRandom(21);
        ASSERT_TRUE(box->Init());
        // Rand() is evaluated before DrawsSince reseeds, so it returns the first value after
        // Init's draws: 30 for three drops, 36 for three flakes.
        EXPECT_EQ(DrawsSince(21, Rand()), isSnow ? 36 : 30) << "ten values a drop, twelve a flake";
        SeedRandom(21);
        // Per particle Init draws z, y, x, the fall and the turn, then for snow its size, particle
        // by particle.
        for (std::size_t i = 0; i < 3; ++i)
        {
            const float z = RandomRange(-2, 2, 0);
            const float y = RandomRange(-4, 4, 0);
            const float x = RandomRange(-2, 2, 0);
            const float fall = RandomRange(-0.2f, -0.6f, 0);
            const float turn = RandomRange(-10, 20, 0);
            const CFallingBox::Particle& p = box->particles[i];
            EXPECT_EQ(p.position.x, x) << isSnow << i;
            EXPECT_EQ(p.position.y, y) << isSnow << i;
            EXPECT_EQ(p.position.z, z) << isSnow << i;
            EXPECT_EQ(p.velocity.x, 0) << isSnow << i;
            EXPECT_EQ(p.velocity.y, fall) << isSnow << i;
            EXPECT_EQ(p.velocity.z, 0) << isSnow << i;
            EXPECT_EQ(p.rotation, turn) << isSnow << i;
            if (isSnow)
            {
                EXPECT_EQ(snow.sizes[i], RandomRange(0.1f, 0.3f, 0)) << i;
            }
        }
    }
    // The map holds the address of the local flake, which ends with this test.
    demo.textures.clear();
}

class SnowGl : public WeatherGl
{
protected:
    void SetUp() override
    {
        WeatherGl::SetUp();
        // A skipped or failed base setup leaves no context to make a texture in.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The flake's four quadrants get distinct colours so the tests can tell which corner lands
        // where.
        QuadrantTexture("flake", {Texel{255, 0, 0, 255}, Texel{0, 255, 0, 255}, Texel{0, 0, 255, 255},
                                  Texel{255, 255, 0, 255}});
    }
    // The colour at the point on a circle of the given radius about (cx, 0), at kDepth, with the
    // angle in degrees.
    static Rgb AtAngle(double degrees, double radius, double cx = 0)
    {
        const double a = degrees * M_PI / 180;
        return At(cx + radius * std::cos(a), radius * std::sin(a), kDepth);
    }
};

TEST_P(SnowGl, FlakeIsASquareOfHalfSideSizeFacingTheViewer)
{
    Snow(1, 0, 0, 0.5f).Render(0);
    // Size 0.5 gives corners at +-0.5: red lower left, green lower right, blue upper left, yellow
    // upper right, and black beyond 0.55.
    EXPECT_TRUE(Near(At(-0.25, -0.25, kDepth), {255, 0, 0})) << Show(At(-0.25, -0.25, kDepth));
    EXPECT_TRUE(Near(At(0.25, -0.25, kDepth), {0, 255, 0}));
    EXPECT_TRUE(Near(At(-0.25, 0.25, kDepth), {0, 0, 255}));
    EXPECT_TRUE(Near(At(0.4, 0.4, kDepth), {255, 255, 0}));
    for (const auto& outside : {std::array<double, 2>{0.55, 0}, {-0.55, 0}, {0, 0.55}, {0, -0.55}})
        EXPECT_TRUE(Near(At(outside[0], outside[1], kDepth), {0, 0, 0})) << outside[0] << "," << outside[1];
}

// The flake's scale applies to its position: at (1, 0, 0) a flake of size s
// is centred at s.
TEST_P(SnowGl, PositionsAreScaledByTheFlakeSize)
{
    for (const float size : {0.5f, 1.0f})
    {
        StartFrame();
        Nature_Snow& s = Snow(1, 10, 0, size);
        s.particles[0].position.Set(1, 0, 0);
        s.Render(0);
        // Example: size 0.5 puts the centre at 0.5 and the edges at 0 and 1, so 0.05 and 0.95 are
        // lit while -0.05 and 1.05 are dark.
        EXPECT_FALSE(Near(At(size - 0.9 * size, 0, kDepth), {0, 0, 0})) << size;
        EXPECT_FALSE(Near(At(size + 0.9 * size, 0, kDepth), {0, 0, 0})) << size;
        EXPECT_TRUE(Near(At(size - 1.1 * size, 0, kDepth), {0, 0, 0})) << size;
        EXPECT_TRUE(Near(At(size + 1.1 * size, 0, kDepth), {0, 0, 0})) << size;
    }
}

// The corners are turned back against the box's turns about x and y; its
// turn about z is applied a second time.
TEST_P(SnowGl, FlakesTurnBackAgainstTheBox)
{
    const struct
    {
        float rx, ry, rz;
        double turn; // of the square on the screen
    } table[] = {{0, 0, 0, 0}, {30, 0, 0, 0}, {0, 40, 0, 0}, {25, -35, 0, 0}, {0, 0, 30, 60}, {0, 0, 45, 90}};
    for (const auto& row : table)
    {
        StartFrame();
        Nature_Snow& s = Snow(1, 0, 0, 0.5f);
        Constant(s.rotationX, row.rx);
        Constant(s.rotationY, row.ry);
        Constant(s.rotationZ, row.rz);
        s.Render(0);
        // A diagonal reaches 0.71 from the centre, a side 0.5.
        EXPECT_FALSE(Near(AtAngle(row.turn + 45, 0.65), {0, 0, 0})) << row.rx << " " << row.ry << " " << row.rz;
        EXPECT_FALSE(Near(AtAngle(row.turn - 45, 0.65), {0, 0, 0})) << row.rx << " " << row.ry << " " << row.rz;
        EXPECT_TRUE(Near(AtAngle(row.turn, 0.6), {0, 0, 0})) << row.rx << " " << row.ry << " " << row.rz;
        EXPECT_TRUE(Near(AtAngle(row.turn + 90, 0.6), {0, 0, 0})) << row.rx << " " << row.ry << " " << row.rz;
    }
}

// The probes check the flake's own GL state, which differs from rain's: fog off and the texture
// target unbound.
TEST_P(SnowGl, SnowLeavesTheDepthTestOnAndItsTextureUnbound)
{
    for (const uint32_t count : {0u, 2u})
    {
        glLoadIdentity();
        const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
        // Depth test off and a half-transparent red colour before Render show that Render turns
        // the test back on and resets the colour to opaque white.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 0, 0, 0.5f);
        Snow(count, 1, 0, 0.2f).Render(0);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << count;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << count;
        EXPECT_FALSE(glIsEnabled(demo.textureTarget)) << count;
        EXPECT_FALSE(glIsEnabled(GL_FOG)) << count;
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before) << count;
        // Model-view was loaded as identity, so equality shows the texture matrix is the identity.
        EXPECT_EQ(Matrix(GL_TEXTURE_MATRIX), Matrix(GL_MODELVIEW_MATRIX)) << count; // identity again
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW) << count;
    }
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(WeatherGl, WaterDrawsNothingAndChangesNoState)
{
    glColor4f(0.3f, 0.2f, 0.1f, 0.5f);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    const FramePixels frameBefore;
    Nature_Water water(&demo);
    // An interval of 0 must not fault here either.
    Constant(water.interval, 0);
    EXPECT_TRUE(water.Init());
    water.Render(0);
    water.Render(100);
    // Two renders leave the frame byte for byte as it was.
    EXPECT_TRUE(FramePixels() == frameBefore);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{0.3f, 0.2f, 0.1f, 0.5f}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Each suite runs once per texture target, false and true, named by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, WeatherGl, testing::Values(false, true), TargetLabel);
INSTANTIATE_TEST_SUITE_P(Targets, SnowGl, testing::Values(false, true), TargetLabel);

} // namespace

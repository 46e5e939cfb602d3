/*
 * Pixel and state tests of the expansion and fire particle effects, instantiated for both
 * parameter values of the SceneGl fixture. Expansion and Fire build an effect with a constant
 * interval and seed the shared generator with 1 before Init, so each test starts from the same
 * particles. Each keeps the effect in a member that its next call replaces. Tests edit particles
 * directly, render at chosen times, and check where lit pixels fall, how many generator values a
 * step draws, and the GL state left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/ParticleFixture.h"
#include "effects/scene/Particle_Expansion.h"
#include "effects/scene/Particle_Fire.h"
#include "runtime/Random.h"

using namespace particle_test;

namespace
{

// The value the generator gives after `skipped` values from seed.
int32_t ValueAfter(uint32_t seed, int skipped)
{
    // This reseeds the shared generator, so callers reseed before relying on it again;
    // ValueAfter(31, 0) is the first value after seeding 31.
    SeedRandom(seed);
    for (int i = 0; i < skipped; ++i)
        Rand();
    return Rand();
}

class ParticleGl : public SceneGl
{
protected:
    Particle_Expansion& Expansion(float interval)
    {
        expansion = std::make_unique<Particle_Expansion>(&demo);
        expansion->name = "stars";
        expansion->texture = "white";
        Constant(expansion->interval, interval);
        // With the same seed before Init, the particles these tests move by hand start from the
        // same values in every test.
        SeedRandom(1);
        EXPECT_TRUE(expansion->Init());
        return *expansion;
    }
    Particle_Fire& Fire(float interval)
    {
        fire = std::make_unique<Particle_Fire>(&demo);
        fire->name = "flame";
        fire->texture = "white";
        Constant(fire->interval, interval);
        SeedRandom(1);
        EXPECT_TRUE(fire->Init());
        return *fire;
    }
    // Every particle but the first beyond the far plane.
    void OnlyTheFirst(Particle_Expansion& e)
    {
        // Every particle, the first included, goes to z -5000 with no z speed; callers then set
        // particle 0's position themselves.
        for (Particle_Expansion::Particle& p : e.particles)
        {
            p.position.z = -5000;
            p.velocity.z = 0;
        }
    }

    std::unique_ptr<Particle_Expansion> expansion;
    std::unique_ptr<Particle_Fire> fire;
};

TEST_P(ParticleGl, ExpansionStartsSmallAroundTheCentre)
{
    SolidTexture("white", kWhite);
    Particle_Expansion& e = Expansion(1e6f);
    e.Render(0);
    // With an interval of a million, time 100 is still in the first interval, so no particle
    // steps.
    e.Render(100); // no new interval
    const SBounds b = LitBounds();
    ASSERT_FALSE(b.Empty());
    // All lit pixels stay within 22 pixels of the centre column and row 256.
    EXPECT_GE(b.x0, 256 - 22);
    EXPECT_LE(b.x1, 256 + 22);
    EXPECT_GE(b.y0, 256 - 22);
    EXPECT_LE(b.y1, 256 + 22);
}

TEST_P(ParticleGl, ExpansionTurnsEachPositionAboutTheViewAxis)
{
    SolidTexture("white", kWhite);
    Particle_Expansion& e = Expansion(1e6f);
    OnlyTheFirst(e);
    e.particles[0].position = CVector3(3, 0, -10);
    // A 90-degree turn about the view axis carries (3, 0) to (0, 3).
    e.particles[0].angle = 90;
    e.Render(0);
    EXPECT_TRUE(Near(At(0, 3, -10), kLit)) << Show(At(0, 3, -10));
    // Lit 0.8 from the centre but black 1.2 from it, so the sprite's half-width lies between those
    // two.
    EXPECT_TRUE(Near(At(0, 2.2, -10), kLit));
    EXPECT_TRUE(Near(At(0, 1.8, -10), kBlack));
    EXPECT_TRUE(Near(At(3, 0, -10), kBlack));

    // The model view keeps the last particle's turn.
    glPushMatrix();
    glLoadIdentity();
    // The expected matrix is the last particle's turn alone from identity, so the effect leaves
    // that turn as the model view.
    glRotatef(e.particles.back().angle, 0, 0, 1);
    const std::array<float, 16> turned = Matrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), turned);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 1}));
    ExpectSpriteState(demo.textureTarget);
}

TEST_P(ParticleGl, ExpansionStepsOncePerIntervalAndRespawnsPastTheViewer)
{
    SolidTexture("white", kWhite);
    Particle_Expansion& e = Expansion(1000);
    // 0..9 pass the viewer; 10 reaches 0 exactly and stays; 11 sits behind
    // the viewer (as a respawn up to +255 leaves it) and starts again though
    // it does not move; the rest move on.
    for (std::size_t i = 0; i < e.particles.size(); ++i)
    {
        Particle_Expansion::Particle& p = e.particles[i];
        p.position = CVector3(2, -3, i < 10 ? -0.5f : i == 10 ? -1.0f : i == 11 ? 100.0f : -300.0f);
        p.velocity.z = i == 11 ? 0.0f : i < 11 ? 1.0f : 0.5f;
        p.angle = float(i);
    }
    // The first render at 990 only fixes the interval, so particle 20 keeps z -300.
    e.Render(990);
    EXPECT_EQ(e.particles[20].position.z, -300.0f) << "the first frame takes no step";
    // Seeding 31 just before the stepping render lets the test count the values the step draws.
    SeedRandom(31);
    e.Render(1005);
    // Six values for each of the 11 restarts, nothing else.
    const int32_t next = Rand();
    EXPECT_EQ(next, ValueAfter(31, 6 * 11));
    for (std::size_t i = 0; i < e.particles.size(); ++i)
    {
        const Particle_Expansion::Particle& p = e.particles[i];
        // Every particle's angle grows by one per step, whether or not it restarted.
        EXPECT_EQ(p.angle, float(i) + 1) << i;
        if (i < 10 || i == 11)
        {
            // The ten particles that passed the viewer and number 11 restarted: z in -512..255 and
            // x and y at 9.5 to 10 from the axis.
            EXPECT_TRUE(p.position.z >= -512 && p.position.z <= 255) << i << ": " << p.position.z;
            for (float v : {p.position.x, p.position.y})
                EXPECT_TRUE(std::fabs(v) >= 9.5f && std::fabs(v) <= 10) << i << ": " << v;
        }
        else
        {
            EXPECT_EQ(p.position.x, 2.0f) << i;
            EXPECT_EQ(p.position.y, -3.0f) << i;
            // Particle 10 moves from -1 by 1 to exactly 0; the others move from -300 by 0.5.
            EXPECT_EQ(p.position.z, i == 10 ? 0.0f : -299.5f) << i;
        }
    }
    // The first restart's draws: z, then y, then x.
    SeedRandom(31);
    // Redrawing from seed 31 in the order z, y, x reproduces particle 0's restart position
    // exactly.
    const float z = RandomRange(-512, 255, 0), y = RandomRange(-10, 10, 19), x = RandomRange(-10, 10, 19);
    EXPECT_EQ(e.particles[0].position.z, z);
    EXPECT_EQ(e.particles[0].position.y, y);
    EXPECT_EQ(e.particles[0].position.x, x);

    // More time passing yields no further step until the phase falls again.
    const float before = e.particles[20].position.z;
    for (int32_t t : {1500, 1999, 1999})
        e.Render(t);
    EXPECT_EQ(e.particles[20].position.z, before);
    // Jumping from 1999 to 9003 crosses several intervals yet takes one step: z grows by one
    // velocity, 0.5.
    e.Render(9003);
    EXPECT_EQ(e.particles[20].position.z, before + 0.5f);
}

TEST_P(ParticleGl, ExpansionRestartsReachBehindTheViewer)
{
    SolidTexture("white", kWhite);
    Particle_Expansion& e = Expansion(1000);
    // All particles at -0.5 moving by 1 pass the viewer on the first step and restart.
    for (Particle_Expansion::Particle& p : e.particles)
        p.position.z = -0.5f, p.velocity.z = 1;
    e.Render(990);
    e.Render(1005);
    int behind = 0;
    for (Particle_Expansion::Particle& p : e.particles)
    {
        EXPECT_TRUE(p.position.z >= -512 && p.position.z <= 255);
        behind += p.position.z > 0;
        // With every velocity zeroed, only a restart can move a particle at the next step.
        p.velocity.z = 0;
    }
    // About a third of them land behind the viewer and start again at their
    // next step; the others stay where they are.
    EXPECT_GT(behind, 40);
    std::vector<CVector3> placed;
    for (const Particle_Expansion::Particle& p : e.particles)
        placed.push_back(p.position);
    // 2001 starts a new interval; exactly the particles with z above 0 must have moved.
    e.Render(2001);
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        const bool moved = e.particles[i].position.z != placed[i].z || e.particles[i].position.x != placed[i].x;
        EXPECT_EQ(moved, placed[i].z > 0) << i;
    }
}

TEST_P(ParticleGl, FireStartsAsANearWhiteBaseInFrontOfTheViewer)
{
    SolidTexture("white", kWhite);
    Particle_Fire& f = Fire(1e6f);
    glLoadIdentity();
    // The caller's model view is moved away from identity, so the lit area and the matrix left
    // behind show whether the effect replaces it.
    glTranslatef(5, 5, 5);
    f.Render(0);
    // x within +-0.3 and y within +-0.2 at z = -10.
    const SBounds b = LitBounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.x0, 241);
    EXPECT_LE(b.x1, 271);
    EXPECT_GE(b.y0, 242);
    EXPECT_LE(b.y1, 270);
    // Near-white centre: the particles start with a near-white colour.
    EXPECT_TRUE(Near(Pixel(256, 256), {251, 255, 240})) << Show(Pixel(256, 256));

    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    const std::array<float, 16> placed = Matrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    // The model view left is a move to z -10 from identity; the caller's translate is gone.
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), placed);
    const CColor& last = f.particles.back().color;
    // The GL current colour stays as the last particle's colour.
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{last.r, last.g, last.b, last.a}));
    ExpectSpriteState(demo.textureTarget);
}

TEST_P(ParticleGl, FireColoursFollowTheHeight)
{
    SolidTexture("white", kWhite);
    Particle_Fire& f = Fire(1e6f);
    // One particle, so each pixel read comes from it alone.
    f.particles.resize(1);
    // One step from each height; the colour comes from the height before the move.
    const struct
    {
        float y;
        Rgb colour;
    } table[] = {{0.0f, {255, 255, 240}}, {1.5f, {168, 128, 127}}, {3.0f, {82, 0, 14}}};
    for (const auto& row : table)
    {
        StartFrame();
        Particle_Fire::Particle& p = f.particles[0];
        p.position = CVector4(0, row.y, 0, 1);
        // Zero velocity keeps the particle at its height, so it is drawn at y and nothing lies
        // 0.25 above it.
        p.velocity = CVector4(0, 0, 0, 1);
        p.color = CColor(0.9843f, 1, 0.9412f, 1);
        // The colour update runs before the render, so each row's colour comes from the step taken
        // at that height.
        f.UpdateParticles();
        f.Render(0);
        const Rgb got = At(0, row.y, -10);
        EXPECT_TRUE(Near(got, row.colour)) << row.y << ": " << Show(got);
        EXPECT_TRUE(Near(At(0, row.y + 0.25, -10), kBlack)) << row.y;
    }
}

TEST_P(ParticleGl, FireRisesOneMoveAtEachNewInterval)
{
    SolidTexture("white", kWhite);
    Particle_Fire& f = Fire(50);
    // With interval 50, time 10 falls in the first interval; 52, 101 and 152 each start a new one,
    // while 70 and 149 do not.
    f.Render(10);
    const int top = LitBounds().y1;
    int previous = top;
    const struct
    {
        int32_t time;
        bool steps;
    } frames[] = {{52, true}, {70, false}, {101, true}, {149, false}, {152, true}};
    for (const auto& frame : frames)
    {
        StartFrame();
        f.Render(frame.time);
        const int now = LitBounds().y1;
        if (frame.steps)
            EXPECT_GT(now, previous + 5) << frame.time;
        else
            EXPECT_EQ(now, previous) << frame.time;
        previous = now;
    }
}

TEST_P(ParticleGl, FireHonoursTheScissorFlag)
{
    SolidTexture("white", kWhite);
    Particle_Fire& f = Fire(1e6f);
    // A box over the left half with the flag set: nothing lit may reach column 256, and the test
    // is off afterwards.
    glScissor(0, 0, 256, kSide);
    demo.scissorActive = true;
    f.Render(0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_LE(LitBounds().x1, 255);
    EXPECT_FALSE(LitBounds().Empty());

    // The flag clear: a test already on stays on.
    StartFrame();
    // With the flag clear the effect leaves the scissor test on.
    glEnable(GL_SCISSOR_TEST);
    f.Render(0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
}

INSTANTIATE_TEST_SUITE_P(Targets, ParticleGl, testing::Values(false, true), TargetLabel);

} // namespace

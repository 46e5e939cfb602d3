/*
 * Renders six sprite and particle effects with extreme script values (zero, fractional, negative,
 * NaN, infinite or huge intervals, counts, radii, opacities and positions) and checks that each
 * render leaves the GL sprite state as ExpectSpriteState requires. Each table row builds its
 * effect through one of the helpers below, which fill its fields, call Init and return it with a
 * motion lambda that reads one value per particle. Every row is rendered at six times, with the
 * state spoiled before each render. Rows marked frozen must give the same motion readings after
 * the renders as before. The whole table runs once for each of the two fixture parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "effects/ParticleFixture.h"
#include "effects/scene/Flare_LensFlare.h"
#include "effects/scene/Flare_Vortex.h"
#include "effects/scene/ParticleSystem_Explosion.h"
#include "effects/scene/ParticleSystem_LinearPath.h"
#include "effects/scene/Particle_Expansion.h"
#include "effects/scene/Particle_Fire.h"

using namespace particle_test;

// Script values a player meets in hand-written data: each renders a defined
// picture, or nothing, and leaves the GL state as always.
namespace
{

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Empty subclass that gives the parameterised suite its own name over the SceneGl fixture.
class HostileGl : public SceneGl
{
};

// An effect set up by a row, and the state that must not move when the row's
// interval never lets a step happen.
struct SHostile
{
    std::unique_ptr<CEffect> effect;
    // Effects built without a motion lambda read as an empty list.
    std::function<std::vector<float>()> motion = [] { return std::vector<float>(); };
};

// Ray count, interval and the size, velocity and kernel ranges are fixed, except for the values
// the row passes.
SHostile Vortex(CDemo& demo, float interval, int32_t rays)
{
    auto v = std::make_unique<Flare_Vortex>(&demo);
    v->texture = "white";
    v->numParticles = rays;
    Constant(v->interval, interval);
    // The comma operator runs both calls in one statement; each Constant call sets one curve.
    Constant(v->centerX, 0.5f), Constant(v->centerY, 0.5f);
    v->maxVelocity = 30, v->raySizeMin = 50, v->raySizeMax = 300, v->kernelSizeMin = 4, v->kernelSizeMax = 16;
    v->Init();
    // The raw pointer is valid for the lambda only while the returned unique_ptr keeps the effect
    // alive, so motion must not outlive effect.
    Flare_Vortex* raw = v.get();
    return {std::move(v), [raw] {
                std::vector<float> angles;
                for (const Flare_Vortex::Particle& ray : raw->particles)
                    angles.push_back(ray.angle);
                return angles;
            }};
}

SHostile Expansion(CDemo& demo, float interval)
{
    auto e = std::make_unique<Particle_Expansion>(&demo);
    e->texture = "white";
    Constant(e->interval, interval);
    e->Init();
    Particle_Expansion* raw = e.get();
    return {std::move(e), [raw] {
                std::vector<float> z;
                for (const Particle_Expansion::Particle& p : raw->particles)
                    z.push_back(p.position.z);
                return z;
            }};
}

SHostile Fire(CDemo& demo, float interval)
{
    auto f = std::make_unique<Particle_Fire>(&demo);
    f->texture = "white";
    Constant(f->interval, interval);
    f->Init();
    Particle_Fire* raw = f.get();
    return {std::move(f), [raw] {
                std::vector<float> y;
                for (const Particle_Fire::Particle& p : raw->particles)
                    y.push_back(p.position.y);
                return y;
            }};
}

// No motion lambda here: lens flare rows only check the state left after rendering.
SHostile Lens(CDemo& demo, float cx, float radius, float alpha)
{
    auto l = std::make_unique<Flare_LensFlare>(&demo);
    l->texture01 = "white";
    Constant(l->flareCenterX, cx), Constant(l->flareCenterY, 0.5f);
    Constant(l->flareRadius, radius), Constant(l->alpha, alpha);
    l->Init();
    return {std::move(l)};
}

SHostile Burst(CDemo& demo, float evolution, float rotation, float size)
{
    auto b = std::make_unique<ParticleSystem_Explosion>(&demo);
    b->texture = "white";
    b->numParticles = 30;
    // The minimum size comes from the row and the maximum is 1, so a NaN minimum leaves the size
    // range undefined.
    b->particleMinSize = size, b->particleMaxSize = 1;
    Constant(b->alpha, 1), Constant(b->evolution, evolution);
    Constant(b->systemPosZ, -10);
    Constant(b->systemRotX, rotation), Constant(b->systemRotY, rotation), Constant(b->systemRotZ, 0);
    b->Init();
    return {std::move(b)};
}

SHostile Stream(CDemo& demo, float begin, float end, float evolution, float speed)
{
    auto s = std::make_unique<ParticleSystem_LinearPath>(&demo);
    s->texture = "white";
    s->numParticles = 30;
    s->minSpeed = 0.5f, s->maxSpeed = speed;
    s->particleMinSize = 0.2f, s->particleMaxSize = 0.5f;
    Constant(s->alpha, 1), Constant(s->evolution, evolution);
    Constant(s->systemPosZ, -20);
    Constant(s->XPositionBegin, begin), Constant(s->XPositionEnd, end);
    s->Init();
    return {std::move(s)};
}

TEST_P(HostileGl, WildValuesDrawADefinedPictureAndLeaveTheState)
{
    SolidTexture("white", kWhite);
    const struct
    {
        const char* label;
        std::function<SHostile(CDemo&)> make;
        bool frozen; // the interval never lets a step happen
    } table[] = {
        // Negative, huge and infinite intervals are very long periods: they
        // step only when the time runs back (the -5 below), so only the state
        // they leave is checked.
        {"vortex, interval 0", [](CDemo& d) { return Vortex(d, 0, 5); }, true},
        {"vortex, interval 0.9", [](CDemo& d) { return Vortex(d, 0.9f, 5); }, true},
        {"vortex, negative interval", [](CDemo& d) { return Vortex(d, -250, 5); }, false},
        {"vortex, NaN interval", [](CDemo& d) { return Vortex(d, kNaN, 5); }, true},
        {"vortex, interval past 32 bits", [](CDemo& d) { return Vortex(d, 1e20f, 5); }, false},
        {"vortex, negative count", [](CDemo& d) { return Vortex(d, 40, -1); }, false},
        {"expansion, interval 0", [](CDemo& d) { return Expansion(d, 0); }, true},
        {"expansion, infinite interval", [](CDemo& d) { return Expansion(d, kInf); }, false},
        {"fire, interval -infinity", [](CDemo& d) { return Fire(d, -kInf); }, false},
        {"fire, interval 0.5", [](CDemo& d) { return Fire(d, 0.5f); }, true},
        {"lens flare, centre far out", [](CDemo& d) { return Lens(d, 1e30f, 0.1f, 1); }, false},
        {"lens flare, NaN radius", [](CDemo& d) { return Lens(d, 0.5f, kNaN, 1); }, false},
        {"lens flare, huge radius", [](CDemo& d) { return Lens(d, 0.5f, 1e30f, 1); }, false},
        {"lens flare, -infinite opacity", [](CDemo& d) { return Lens(d, -kInf, -kInf, -kInf); }, false},
        {"explosion, infinite evolution", [](CDemo& d) { return Burst(d, kInf, 0, 0.5f); }, false},
        {"explosion, huge turn and NaN sizes", [](CDemo& d) { return Burst(d, 1, 1e30f, kNaN); }, false},
        {"linear path, path past 32 bits", [](CDemo& d) { return Stream(d, 1e30f, -1e30f, 0.5f, 1); }, false},
        {"linear path, NaN evolution", [](CDemo& d) { return Stream(d, 0, 5, kNaN, 1); }, false},
        {"linear path, huge evolution", [](CDemo& d) { return Stream(d, 0, 5, 1e30f, 1); }, false},
        {"linear path, infinite speed", [](CDemo& d) { return Stream(d, -3, 3, 2, kInf); }, false},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.label);
        // The effect is built fresh for each row and destroyed at the end of its iteration, and
        // its motion is read before the first render.
        SHostile h = row.make(demo);
        const std::vector<float> before = h.motion();
        // Times jump forward, then back to -5, then forward again; the step back is what lets the
        // long-period rows step at all.
        for (int32_t time : {0, 17, 1003, 999999, -5, 40})
        {
            StartFrame();
            // Spoiling the state before each render means the check after it sees what Render set,
            // not what an earlier render left.
            SpoilSpriteState();
            h.effect->Render(time);
            ExpectSpriteState(demo.textureTarget);
        }
        if (row.frozen)
        {
            EXPECT_EQ(h.motion(), before);
        }
    }
}

// Runs the table once for each of the two boolean parameters, labelled by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, HostileGl, testing::Values(false, true), TargetLabel);

} // namespace
